/*
 * Holds the bytes of a font program, borrowed or owned, and decodes big-endian values after
 * testing each position against length. A failed read clears the caller's ok flag but a good one
 * never sets it, so a run of reads can share one flag, set to true beforehand and tested at the
 * end.
 */
#include "engine/content/fontfile/FontFileBase.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/Memory.h"

// A negative length becomes 0, so later bounds tests fail instead of passing.
FontFileBase::FontFileBase(const unsigned char* bytes, int length, bool ownsBuffer)
    : data(bytes),
      buffer(ownsBuffer ? const_cast<unsigned char*>(bytes) : nullptr),
      length(length < 0 ? 0 : length),
      ownsBuffer(ownsBuffer ? 1 : 0) {}

FontFileBase::~FontFileBase() {
  if (ownsBuffer) free(buffer);
}

void FontFileBase::takeBuffer(unsigned char* newBuffer, int newLength) {
  // The old buffer is freed first, so newBuffer must not be the one already owned.
  if (ownsBuffer) free(buffer);
  buffer = newBuffer;
  data = newBuffer;
  length = newLength;
  ownsBuffer = 1;
}

unsigned char* FontFileBase::readFile(const char* path, int* length) {
  FILE* f = openFileUtf8(path, "rb");
  if (!f) return nullptr;
  unsigned char* buf = nullptr;
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  // Font programs are far below 2 GB; anything else is refused rather than allocated.
  if (size >= 0 && size < 0x7FFFFFFF && fseek(f, 0, SEEK_SET) == 0) {
    // An empty file still gets one byte, which keeps success with length 0 apart from the null of
    // a failure.
    buf = (unsigned char*)memAlloc(size > 0 ? (int)size : 1);
    if ((long)fread(buf, 1, (size_t)size, f) != size) {
      free(buf);
      buf = nullptr;
    } else {
      *length = (int)size;
    }
  }
  fclose(f);
  return buf;
}

int FontFileBase::readU8(int position, bool* ok) const {
  if (position < 0 || position >= length) {
    *ok = false;
    return 0;
  }
  return data[position];
}

int FontFileBase::readS16BE(int position, bool* ok) const {
  int v = readU16BE(position, ok);
  // 0xFFFE reads as 65534 and becomes -2; a failed read stays 0.
  return v >= 0x8000 ? v - 0x10000 : v;
}

int FontFileBase::readU16BE(int position, bool* ok) const {
  // Ruling out 0x7FFFFFFF first keeps position + 1 from overflowing.
  if (position < 0 || position == 0x7FFFFFFF || position + 1 >= length) {
    *ok = false;
    return 0;
  }
  return (data[position] << 8) | data[position + 1];
}

unsigned FontFileBase::readU32BE(int position, bool* ok) const {
  if (position < 0 || position > 0x7FFFFFFC || position + 3 >= length) {
    *ok = false;
    return 0;
  }
  return ((unsigned)data[position] << 24) | ((unsigned)data[position + 1] << 16) |
         ((unsigned)data[position + 2] << 8) | (unsigned)data[position + 3];
}

unsigned FontFileBase::readUVarBE(int position, int size, bool* ok) const {
  if (size < 1 || size > 4 || !checkRegion(position, size)) {
    *ok = false;
    return 0;
  }
  unsigned v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | data[position + i];
  return v;
}

bool FontFileBase::checkRegion(int position, int size) const {
  if (position < 0 || size < 0) return false;
  long long end = (long long)position + size;
  return end <= length;
}
