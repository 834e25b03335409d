#pragma once
#include <cstdint>

#include "engine/core/filters/jbig2/JBIG2Segment.h"

// Reads consecutive pixels of one row. p is null when the row lies outside the bitmap or has
// been read to its end; x is negative while left of the bitmap.
struct JBIG2PixelCursor {
  const uint8_t* p;
  int shift;
  int x;
};

// A one-bit bitmap, 1 for black, rows of (width + 7) / 8 bytes, pixel x in bit 7 - x % 8 of
// byte x / 8, followed by one zero guard byte.
class JBIG2Bitmap : public JBIG2Segment {
public:
  // False for sizes this type cannot hold (width 1 to 0x7FFFFFF8, height * line < 0x7FFFFFFE).
  static bool validSize(long long width, long long height);
  // Lowers the byte limit of one bitmap below the size limit (the fuzz target keeps within its
  // memory budget this way); 0 restores the full limit.
  static void setByteLimit(long long bytes);
  // The bytes that all bitmaps alive in the process may hold together: a few kilobytes of a
  // file can describe a page, its regions and dictionaries of gigabytes. A bitmap beyond it is
  // not made (create answers null, and the segment asking for it fails with its one report).
  // 0 restores the default.
  static void setTotalLimit(long long bytes);
  static long long liveBytes();
  // All pixels 0. Null when the size is invalid or the memory cannot be had: the caller fails
  // its segment.
  static JBIG2Bitmap* create(uint32_t number, int width, int height);
  ~JBIG2Bitmap() override;

  JBIG2SegmentKind segmentKind() override { return jbig2SegmentBitmap; }
  JBIG2Bitmap* copy() const;

  int getWidth() const { return width; }
  int getHeight() const { return height; }
  int getLine() const { return line; }
  uint8_t* getData() { return data; }
  const uint8_t* getData() const { return data; }

  int pixelAt(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    return (data[y * line + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
  void setPixelOn(int x, int y) { data[y * line + (x >> 3)] |= (uint8_t)(0x80 >> (x & 7)); }
  void setPixelOff(int x, int y) { data[y * line + (x >> 3)] &= (uint8_t) ~(0x80 >> (x & 7)); }
  void fillZero();
  void fillOne();
  JBIG2Bitmap* extract(int x, int y, int w, int h) const;
  // Grows the height, filling new rows with the pixel; false (unchanged) past the size limit
  // or when memory cannot be had.
  bool growTo(int newHeight, int pixel);
  void compose(const JBIG2Bitmap* source, int x, int y, unsigned combinationOperator);

  void cursorAt(int x, int y, JBIG2PixelCursor* cursor) const;
  int nextCursorPixel(JBIG2PixelCursor* cursor) const {
    int bit;
    if (!cursor->p) {
      bit = 0;
    } else if (cursor->x < 0) {
      bit = 0;
    } else {
      bit = (*cursor->p >> cursor->shift) & 1;
      if (cursor->shift == 0) {
        ++cursor->p;
        cursor->shift = 7;
      } else {
        --cursor->shift;
      }
    }
    if (++cursor->x >= width) cursor->p = nullptr;
    return bit;
  }

private:
  JBIG2Bitmap(uint32_t number, int width, int height, uint8_t* data);

  int width, height, line;
  uint8_t* data;
};
