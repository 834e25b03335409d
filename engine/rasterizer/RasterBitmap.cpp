/*
 * Allocates and frees the colour rows and the alpha plane of a pixel buffer and reads single
 * pixels from it. The constructor handles bottom-up storage by pointing data at the last stored
 * row and negating rowSize; code that needs the real start of the block has to undo that. Two
 * pointers track the alpha: when alpha equals a non-null plane, the block of makeAlphaPlane is in
 * use; a null alpha beside a plane means it is set aside; a non-null alpha that differs from plane
 * came from the constructor.
 */
#include "engine/rasterizer/RasterBitmap.h"

#include <cstdlib>

#include "engine/core/base/Memory.h"
#include "platform/os/PageMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define KV_ALPHA_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ALPHA_ON_HEAP 1
#endif
#endif
#ifdef KV_ALPHA_ON_HEAP
#include <sanitizer/asan_interface.h>
#endif

int RasterBitmap::unpaddedRowSize(int width, RasterPixelMode mode) {
  if (width <= 0) return -1;
  switch (mode) {
    case mono1:
      // Widened first, as width + 7 can pass the int range.
      return (int)(((long long)width + 7) / 8);
    case mono8:
      return width;
    case rgb8:
    case bgr8:
      // 3 * 715827882 = 2147483646 is the longest three-byte row that fits an int.
      return width > 715827882 ? -1 : 3 * width;
  }
  return -1;
}

RasterBitmap::RasterBitmap(int width, int height, int rowPad, RasterPixelMode mode, bool withAlpha,
                           bool topDown, bool dense)
    : width(width), height(height), rowSize(0), mode(mode), data(nullptr), alpha(nullptr) {
  long long size = unpaddedRowSize(width, mode);
  if (size > 0 && rowPad > 1) {
    // Rounds up: 10 bytes with rowPad 4 give 13 - 13 % 4 = 12. A size of -1 skips this and reaches
    // the allocator unchanged.
    size = (size + rowPad - 1) - ((size + rowPad - 1) % rowPad);
    if (size > 0x7FFFFFFF) size = -1;
  }
  rowSize = (int)size;
  data = (unsigned char*)(dense ? memAllocLargeDenseArray(height, rowSize)
                                : memAllocLargeArray(height, rowSize));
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
  dropAlphaPlane();
}

void RasterBitmap::expectWholeColorWrites() {
  if (!data || height <= 0) return;
  unsigned char* block = rowSize < 0 ? data + (long long)(height - 1) * rowSize : data;
  osExpectWholeWrites(block, (size_t)height * (size_t)(rowSize < 0 ? -rowSize : rowSize));
}

// Under the address sanitizer discarded rows are poisoned as well: a read of one before it is
// written again is caught by the tests.
void RasterBitmap::makeAlphaPlane() {
  if (plane && !alpha) {
#ifdef KV_ALPHA_ON_HEAP
    // Rows discarded earlier may still be poisoned, and the plane taken back must be writable
    // again.
    ASAN_UNPOISON_MEMORY_REGION(plane, (size_t)width * height);
#endif
    alpha = plane;
    return;
  }
  dropAlphaPlane();
  if (width <= 0 || height <= 0) return;
  plane = (unsigned char*)memAllocLargeArray(height, width);
  // Blocks this large are pages of their own (memAllocLarge), whose stretches can go back.
  planeInPages = (size_t)width * (size_t)height >= memLargeMinSize;
  alpha = plane;
}

void RasterBitmap::setAlphaPlaneAside() {
  if (alpha && alpha == plane) {
    alpha = nullptr;
  } else {
    dropAlphaPlane();
  }
}

void RasterBitmap::dropAlphaPlane() {
  // When both pointers name the same block, it is freed once, through plane below.
  if (alpha != plane) memFreeLarge(alpha);
#ifdef KV_ALPHA_ON_HEAP
  if (plane) ASAN_UNPOISON_MEMORY_REGION(plane, (size_t)width * height);
#endif
  memFreeLarge(plane);
  alpha = nullptr;
  plane = nullptr;
  planeInPages = false;
}

void RasterBitmap::discardAlphaRows(int y0, int y1) {
  if (!alpha || alpha != plane) return;
  if (y0 < 0) y0 = 0;
  if (y1 >= height) y1 = height - 1;
  if (y0 > y1) return;
  unsigned char* start = alpha + (size_t)y0 * width;
  const size_t bytes = (size_t)(y1 - y0 + 1) * width;
  if (planeInPages) osDiscardPages(start, bytes);
#ifdef KV_ALPHA_ON_HEAP
  ASAN_POISON_MEMORY_REGION(start, bytes);
#endif
}

void RasterBitmap::getPixel(int x, int y, RasterPixelColor out) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  const unsigned char* p = row(y);
  switch (mode) {
    case mono1:
      // The leftmost pixel is the top bit: x = 10 reads byte 1 with mask 0x20.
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
