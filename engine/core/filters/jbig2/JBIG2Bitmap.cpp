#include "engine/core/filters/jbig2/JBIG2Bitmap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/RenderCancel.h"

namespace {
const long long maxBitmapBytes = 0x7FFFFFFE;
long long byteLimit = maxBitmapBytes;
// A 600 dpi page of the largest paper is 35 MB; a few of them decoded at once stay far below.
const long long defaultTotalLimit = 256LL << 20;
std::atomic<long long> totalLimit{defaultTotalLimit};
std::atomic<long long> live{0};

// Takes bytes from the shared budget; false (nothing taken) when they do not fit.
bool charge(long long bytes) {
  if (live.fetch_add(bytes) + bytes > totalLimit.load()) {
    live.fetch_sub(bytes);
    return false;
  }
  return true;
}
}  // namespace

void JBIG2Bitmap::setByteLimit(long long bytes) {
  byteLimit = bytes > 0 && bytes < maxBitmapBytes ? bytes : maxBitmapBytes;
}

void JBIG2Bitmap::setTotalLimit(long long bytes) { totalLimit = bytes > 0 ? bytes : defaultTotalLimit; }

long long JBIG2Bitmap::liveBytes() { return live.load(); }

bool JBIG2Bitmap::validSize(long long width, long long height) {
  if (width < 1 || width > 0x7FFFFFF8LL || height < 1) return false;
  long long line = (width + 7) >> 3;
  return height < maxBitmapBytes / line && height * line < byteLimit;
}

JBIG2Bitmap* JBIG2Bitmap::create(uint32_t number, int width, int height) {
  if (!validSize(width, height)) return nullptr;
  // Zeroed by the allocator: large blocks come as untouched zero pages, so that a huge region
  // whose data runs out early costs only the rows it really decoded.
  size_t bytes = (size_t)height * (size_t)((width + 7) >> 3) + 1;
  if (!charge((long long)bytes)) return nullptr;
  uint8_t* data = (uint8_t*)calloc(bytes, 1);
  if (!data) {
    live.fetch_sub((long long)bytes);
    return nullptr;
  }
  return new JBIG2Bitmap(number, width, height, data);
}

JBIG2Bitmap::JBIG2Bitmap(uint32_t number, int width, int height, uint8_t* data)
    : JBIG2Segment(number), width(width), height(height), line((width + 7) >> 3), data(data) {}

JBIG2Bitmap::~JBIG2Bitmap() {
  free(data);
  live.fetch_sub((long long)height * line + 1);
}

JBIG2Bitmap* JBIG2Bitmap::copy() const {
  JBIG2Bitmap* result = create(0, width, height);
  if (result) memcpy(result->data, data, (size_t)height * line + 1);
  return result;
}

void JBIG2Bitmap::fillZero() { memset(data, 0, (size_t)height * line); }

void JBIG2Bitmap::fillOne() { memset(data, 0xFF, (size_t)height * line); }

JBIG2Bitmap* JBIG2Bitmap::extract(int x, int y, int w, int h) const {
  JBIG2Bitmap* result = create(0, w, h);
  if (!result) return nullptr;
  result->compose(this, -x, -y, 4);
  return result;
}

bool JBIG2Bitmap::growTo(int newHeight, int pixel) {
  if (newHeight <= height) return true;
  if (line <= 0 || newHeight >= maxBitmapBytes / line || (long long)newHeight * line >= byteLimit)
    return false;
  size_t bytes = (size_t)newHeight * line + 1;
  long long more = (long long)(newHeight - height) * line;
  if (!charge(more)) return false;
  uint8_t* grown = (uint8_t*)realloc(data, bytes);
  if (!grown) {
    live.fetch_sub(more);
    return false;
  }
  data = grown;
  memset(data + (size_t)height * line, pixel ? 0xFF : 0x00, (size_t)(newHeight - height) * line);
  data[bytes - 1] = 0;
  height = newHeight;
  return true;
}

void JBIG2Bitmap::compose(const JBIG2Bitmap* source, int x, int y, unsigned op) {
  if (op > 4 || y == INT32_MIN || x == INT32_MIN) return;
  // Clip the source rectangle against this bitmap, in 64 bits so that no sum overflows.
  long long x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  long long x1 = (long long)x + source->width, y1 = (long long)y + source->height;
  if (x1 > width) x1 = width;
  if (y1 > height) y1 = height;
  if (x0 >= x1 || y0 >= y1) return;
  int firstByte = (int)(x0 >> 3), lastByte = (int)((x1 - 1) >> 3);
  uint8_t firstMask = (uint8_t)(0xFF >> (x0 & 7));
  uint8_t lastMask = (uint8_t)(0xFF << (7 - ((x1 - 1) & 7)));
  for (long long dy = y0; dy < y1; ++dy) {
    // A page-size region takes a second to place: the drawing is asked every 256 rows (symbols
    // are smaller and never ask).
    if (((dy - y0) & 255) == 255 && decodingAborted()) return;
    const uint8_t* srcRow = source->data + (dy - y) * source->line;
    uint8_t* dstRow = data + dy * line;
    for (int b = firstByte; b <= lastByte; ++b) {
      // The eight source pixels that land on destination byte b: source bit position of its
      // first pixel is 8 * b - x.
      long long s = 8LL * b - x;
      unsigned bits;
      if (s >= 0) {
        long long byteIndex = s >> 3;
        int shift = (int)(s & 7);
        unsigned hi = byteIndex < source->line ? srcRow[byteIndex] : 0;
        unsigned lo = byteIndex + 1 < source->line ? srcRow[byteIndex + 1] : 0;
        bits = ((hi << 8 | lo) >> (8 - shift)) & 0xFF;
      } else {
        // Only the first destination byte can start left of the source.
        int shift = (int)(-s);
        bits = shift >= 8 ? 0 : (unsigned)(srcRow[0] >> shift);
      }
      uint8_t mask = 0xFF;
      if (b == firstByte) mask &= firstMask;
      if (b == lastByte) mask &= lastMask;
      uint8_t d = dstRow[b], v;
      switch (op) {
        case 0:
          v = (uint8_t)(d | bits);
          break;
        case 1:
          v = (uint8_t)(d & bits);
          break;
        case 2:
          v = (uint8_t)(d ^ bits);
          break;
        case 3:
          v = (uint8_t) ~(d ^ bits);
          break;
        default:
          v = (uint8_t)bits;
          break;
      }
      dstRow[b] = (uint8_t)((d & ~mask) | (v & mask));
    }
  }
}

void JBIG2Bitmap::cursorAt(int x, int y, JBIG2PixelCursor* cursor) const {
  cursor->x = x;
  if (y < 0 || y >= height || x >= width) {
    cursor->p = nullptr;
    cursor->shift = 7;
  } else if (x < 0) {
    cursor->p = data + (size_t)y * line;
    cursor->shift = 7;
  } else {
    cursor->p = data + (size_t)y * line + (x >> 3);
    cursor->shift = 7 - (x & 7);
  }
}
