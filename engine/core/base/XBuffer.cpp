/*
 * Takes bytes into growable memory, a file or a caller's sink, with kind choosing the branch.
 * Strings and formatted text end in putData, which advances position by what was taken, stretches
 * length to match and records a shortfall in the sticky error. Memory grows through reserve, so a
 * write or a seek may move the block and pointers into data do not stay valid across them.
 */
#include "engine/core/base/XBuffer.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "platform/os/File.h"
#include "platform/os/TempFile.h"

void XBuffer::init(int kindA) {
  kind = kindA;
  data = nullptr;
  file = nullptr;
  sink = nullptr;
  capacity = 0;
  length = 0;
  position = 0;
  step = 4096;
  error = 0;
  progress = nullptr;
  progressUser = nullptr;
  perObject = nullptr;
  perObjectUser = nullptr;
  encryptString = nullptr;
  encryptStringUser = nullptr;
  encryptStream = nullptr;
  encryptStreamUser = nullptr;
}

XBuffer::XBuffer(unsigned initialSize, int growStep) {
  init(kindMemory);
  step = growStep > 0 ? growStep : 1;
  // Above 64 MiB (64 << 20) data stays null, and the block grows only as bytes arrive.
  if (initialSize > 0 && initialSize <= (unsigned)(64 << 20)) {
    data = (unsigned char*)memAlloc((int)initialSize);
    capacity = (int)initialSize;
  }
}

XBuffer::XBuffer(const char* path) {
  init(kindFile);
  if (path) file = openFileUtf8(path, "w+b");
}

XBuffer::XBuffer(FILE* openFile) {
  init(kindFile);
  file = openFile;
}

XBuffer::XBuffer(XBufferSink* sinkA) {
  init(kindSink);
  sink = sinkA;
}

XBuffer::~XBuffer() {
  free(data);
  if (file) fclose(file);
  // The record must come from new, since the buffer deletes it; what its user field points to is
  // left alone.
  delete sink;
}

void XBuffer::fail() {
  // Only the first failure is reported; later ones find error already set.
  if (error == 0) reportError(errIOError, -1, "XBuffer PutData Failed");
  error = 10;
}

bool XBuffer::reserve(int n) {
  if (n < 0 || (long long)position + n > INT_MAX) return false;
  int needed = position + n;
  if (needed > length) length = needed;
  if (kind == kindMemory && needed > capacity) {
    // Rounds up to whole steps: 5000 bytes needed with a step of 4096 give 8192.
    long long grown = ((long long)needed + step - 1) / step * step;
    if (grown > INT_MAX) grown = INT_MAX;
    data = (unsigned char*)memRealloc(data, (int)grown);
    capacity = (int)grown;
  }
  return true;
}

int XBuffer::putData(const void* bytes, int count) {
  if (count <= 0 || !bytes) {
    if (count < 0) fail();
    return 0;
  }
  int start = position;
  int taken = 0;
  switch (kind) {
    case kindMemory:
      // Leaving the switch with taken still 0 leads to fail() below.
      if (!reserve(count)) break;
      memcpy(data + start, bytes, (size_t)count);
      taken = count;
      break;
    case kindFile: {
      if (!file || (long long)position + count > INT_MAX) break;
      size_t written = osWriteFile(file, bytes, (size_t)count);
      taken = (int)written;
      break;
    }
    case kindSink:
      if (!sink || !sink->write || (long long)position + count > INT_MAX) break;
      taken = sink->write(sink->user, bytes, count);
      // The sink's answer is held to 0..count, so position can neither move back nor pass the
      // bytes offered.
      if (taken < 0) taken = 0;
      if (taken > count) taken = count;
      break;
  }
  position = start + taken;
  if (position > length) length = position;
  if (taken < count) fail();
  return taken;
}

int XBuffer::putString(const char* text) { return text ? putData(text, (int)strlen(text)) : 0; }

int XBuffer::printf(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return 0;
  // n leaves out the closing NUL: 255 characters still fit, 256 go to the heap.
  if (n < (int)sizeof small) return putData(small, n);
  // Texts of any length: a source's identifiers may be thousands of bytes long.
  char* big = (char*)memAlloc(n + 1);
  // The first pass used up the argument list, so it is started again.
  va_start(args, format);
  vsnprintf(big, (size_t)n + 1, format, args);
  va_end(args);
  int put = putData(big, n);
  free(big);
  return put;
}

int XBuffer::seek(int pos) {
  if (kind == kindSink || pos < 0) return -1;
  if (kind == kindFile) {
    if (!file || !osSeekFile64(file, pos)) return -1;
  }
  position = pos;
  // Seeking past the end raises length to the new position, and for memory the block too.
  reserve(0);
  return position;
}

int XBuffer::truncate(int n) {
  if (kind != kindMemory || n < 0) return -1;
  if (n <= length) {
    position = n;
    length = n;
  }
  return position;
}

void XBuffer::reset() {
  // The memory block and its capacity are kept for reuse, and an earlier error stays set.
  position = 0;
  length = 0;
  if (kind == kindFile && file) {
    rewind(file);
  } else if (kind == kindSink && sink && sink->reset) {
    sink->reset(sink->user);
  }
}

bool XBuffer::flush() {
  if (kind != kindFile || !file) return error == 0;
  if (fflush(file) != 0) fail();
  return error == 0;
}

bool XBuffer::closeFile() {
  if (kind != kindFile || !file) return error == 0;
  if (fflush(file) != 0) fail();
  if (fclose(file) != 0) fail();
  // Null keeps the destructor from closing the file twice and makes later writes fail.
  file = nullptr;
  return error == 0;
}
