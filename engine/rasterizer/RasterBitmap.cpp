#include "engine/rasterizer/RasterBitmap.h"

#include <cstdlib>

#include "engine/core/base/Memory.h"

int RasterBitmap::unpaddedRowSize(int width, RasterPixelMode mode) {
  if (width <= 0) return -1;
  switch (mode) {
    case mono1:
      return (int)(((long long)width + 7) / 8);
    case mono8:
      return width;
    case rgb8:
    case bgr8:
      return width > 715827882 ? -1 : 3 * width;
  }
  return -1;
}

RasterBitmap::RasterBitmap(int width, int height, int rowPad, RasterPixelMode mode, bool withAlpha,
                           bool topDown)
    : width(width), height(height), rowSize(0), mode(mode), data(nullptr), alpha(nullptr) {
  long long size = unpaddedRowSize(width, mode);
  if (size > 0 && rowPad > 1) {
    size = (size + rowPad - 1) - ((size + rowPad - 1) % rowPad);
    if (size > 0x7FFFFFFF) size = -1;
  }
  rowSize = (int)size;
  data = (unsigned char*)memAllocLargeArray(height, rowSize);
  if (!topDown && data) {
    data += (long long)(height - 1) * rowSize;
    rowSize = -rowSize;
  }
  if (withAlpha) alpha = (unsigned char*)memAllocLargeArray(height, width);
}

RasterBitmap::~RasterBitmap() {
  if (data) {
    unsigned char* block = rowSize < 0 ? data + (long long)(height - 1) * rowSize : data;
    memFreeLarge(block);
  }
  memFreeLarge(alpha);
}

void RasterBitmap::getPixel(int x, int y, RasterPixelColor out) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  const unsigned char* p = row(y);
  switch (mode) {
    case mono1:
      out[0] = (p[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      break;
    case mono8:
      out[0] = p[x];
      break;
    case rgb8:
      p += 3 * x;
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      break;
    case bgr8:
      p += 3 * x;
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      break;
  }
}
