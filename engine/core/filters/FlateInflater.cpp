#include "engine/core/filters/FlateInflater.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/Stream.h"

FlateInflater::FlateInflater(bool byteWise) : input(nullptr), inputSize(byteWise ? 1 : 32768) {
  memset(&zs, 0, sizeof(zs));
  initResult = inflateInit(&zs);
  ok = initResult == Z_OK;
  if (ok) input = (unsigned char*)memAlloc(inputSize);
}

FlateInflater::~FlateInflater() {
  if (ok) inflateEnd(&zs);
  free(input);
}

const char* FlateInflater::message() const {
  return zs.msg ? zs.msg : zError(ok ? Z_DATA_ERROR : initResult);
}

int FlateInflater::inflateInto(unsigned char* out, int room, Stream* source, bool* ended) {
  zs.next_out = out;
  zs.avail_out = (uInt)room;
  while (zs.avail_out > 0) {
    if (zs.avail_in == 0) {
      int got = source->readBlock((char*)input, inputSize);
      zs.next_in = input;
      zs.avail_in = got > 0 ? (uInt)got : 0;
    }
    int result = inflate(&zs, Z_SYNC_FLUSH);
    if (result == Z_OK) continue;
    *ended = true;
    if (result == Z_STREAM_END) break;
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
