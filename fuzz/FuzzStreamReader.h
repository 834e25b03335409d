#pragma once
// Shared by the stream fuzz targets: a memory stream over the input and a reader that drives a
// filter through every way of reading it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

// The filter takes the stream over; the block outlives it inside the returned stream's owner.
inline Stream* fuzzMemStream(const uint8_t* data, size_t size) {
  char* block = (char*)malloc(size ? size : 1);
  if (size) memcpy(block, data, size);
  PdfObject none;
  none.makeNull();
  return new MemStream(block, 0, (int)size, &none, true);
}

// Reads at most limit bytes, switching between byte, peek and block reads by mode; a clone is
// read as well, then the stream is reset and read again in one go.
inline void fuzzDrain(Stream* stream, unsigned mode, int limit = 1 << 22) {
  static char buffer[70000];
  stream->reset();
  int total = 0;
  unsigned step = mode;
  while (total < limit) {
    int got;
    switch (step % 4) {
      case 0:
        got = stream->readChar() < 0 ? -1 : 1;
        break;
      case 1:
        stream->peekChar();
        got = stream->readChar() < 0 ? -1 : 1;
        break;
      case 2:
        got = stream->readBlock(buffer, 1 + (int)(step % 97));
        if (got == 0) got = -1;
        break;
      default:
        got = stream->readBlock(buffer, (int)sizeof(buffer));
        if (got < (int)sizeof(buffer)) got = -1;
        break;
    }
    if (got < 0) break;
    total += got;
    step = step * 1103515245u + 12345u;
  }
  if (mode & 0x100) {
    Stream* clone = stream->clone();
    clone->reset();
    for (int n = 0; n < limit && clone->readBlock(buffer, 4096) == 4096; n += 4096) {
    }
    delete clone;
  }
  ByteString* text = stream->getFilterText(3, " ");
  delete text;
  stream->isBinaryData(true);
  stream->close();
}
