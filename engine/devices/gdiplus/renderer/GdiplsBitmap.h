#pragma once
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"

// A GDI+ bitmap the device draws into or hands over: kind 1 is 8 bits per pixel indexed with a
// grey-and-alpha palette (entry i has alpha, red, green and blue all i), kind 2 is 32-bit
// ARGB. Other kinds hold no bitmap.
class GdiplsBitmap {
public:
  int width;
  int height;
  int kind;
  Gdiplus::ColorPalette* palette;  // kind 1 only, owned
  GpBitmap* bitmap;                // owned

  // The largest bitmap made, in bytes of pixels.
  static constexpr long long maxBytes = 1LL << 29;

  GdiplsBitmap(int width, int height, int kind);
  ~GdiplsBitmap();
  GdiplsBitmap(const GdiplsBitmap&) = delete;
  GdiplsBitmap& operator=(const GdiplsBitmap&) = delete;

  // The GDI+ bitmap for kinds 1 and 2, else null.
  GpBitmap* getBitmap() const { return (kind == 1 || kind == 2) ? bitmap : nullptr; }
  // Kind 2 only: 255 - (blue + green + red) / 3 of every pixel into out (width x height bytes,
  // top row first): the coverage of a glyph drawn black on white.
  void readInvertedGray(unsigned char* out);
  // Whether GDI+ made the bitmap at the size asked for.
  bool isOk() const;
  // The GDI+ bitmap, which from now on belongs to the caller.
  GpBitmap* takeBitmap();
};
