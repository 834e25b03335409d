/*
 * Wraps a zlib inflate state that pulls compressed bytes from a stream and fills the caller's
 * buffer. Input left over from one call stays in the buffer for the next, so calls must keep using
 * the same source.
 */
#include "engine/core/filters/FlateInflater.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/Stream.h"

namespace {
// zlib's state and its 32 KiB window live as long as the stream is read: large blocks.
voidpf allocZlib(voidpf, uInt items, uInt size) { return memAllocLarge((size_t)items * size); }
// Must stay paired with allocZlib: zlib returns every block it got there through this function.
void freeZlib(voidpf, voidpf block) { memFreeLarge(block); }
}  // namespace

// With byteWise the buffer holds one byte, so the source is never read beyond the byte inflate
// needs next.
FlateInflater::FlateInflater(bool byteWise) : input(nullptr), inputSize(byteWise ? 1 : 32768) {
  memset(&zs, 0, sizeof(zs));
  zs.zalloc = allocZlib;
  zs.zfree = freeZlib;
  // The cleared fields and both allocator hooks must be in place first, as inflateInit uses them.
  initResult = inflateInit(&zs);
  ok = initResult == Z_OK;
  if (ok) input = (unsigned char*)memAllocLarge((size_t)inputSize);
}

FlateInflater::~FlateInflater() {
  if (ok) inflateEnd(&zs);
  memFreeLarge(input);
}

const char* FlateInflater::message() const {
  return zs.msg ? zs.msg : zError(ok ? Z_DATA_ERROR : initResult);
}

// Returns the number of bytes written, including those produced before an error. ended is only
// ever set to true, so the caller has to clear it first.
int FlateInflater::inflateInto(unsigned char* out, int room, Stream* source, bool* ended) {
  zs.next_out = out;
  zs.avail_out = (uInt)room;
  while (zs.avail_out > 0) {
    if (zs.avail_in == 0) {
      int got = source->readBlock((char*)input, inputSize);
      zs.next_in = input;
      // At the end of the source inflate still runs with no input, and reports Z_BUF_ERROR once it
      // can make no progress.
      zs.avail_in = got > 0 ? (uInt)got : 0;
    }
    int result = inflate(&zs, Z_SYNC_FLUSH);
    if (result == Z_OK) continue;
    *ended = true;
    if (result == Z_STREAM_END) break;
    failedWith =
        result == Z_BUF_ERROR ? "Flate data ends before the end of its zlib stream" : "Flate data is damaged";
    if (result == Z_BUF_ERROR) {
      reportError(errSyntaxWarning, source->getPos(), "Unexpected end of data in flate stream");
    } else if (result == Z_DATA_ERROR && zs.avail_in == 0) {
      reportError(errSyntaxWarning, source->getPos(), "Flate stream error: {0:s}",
                  zs.msg ? zs.msg : zError(result));
    } else {
      reportError(errSyntaxError, source->getPos(), "Flate stream error: {0:s}",
                  zs.msg ? zs.msg : zError(result));
    }
    break;
  }
  return room - (int)zs.avail_out;
}
