#pragma once

// A rendered glyph: its offset from the glyph origin (x to the left, y up to the top row),
// its size and its pixels, one byte per pixel (antialiased, 0..255) or one bit per pixel
// (rows padded to whole bytes, most significant bit first).
struct GlyphBitmap {
  int x;
  int y;
  int w;
  int h;
  int antialias;
  unsigned char* data;
  int freeData;  // the receiver frees data (with free)

  int rowBytes() const { return antialias ? w : (w + 7) / 8; }
  long long byteCount() const { return (long long)rowBytes() * h; }
};
