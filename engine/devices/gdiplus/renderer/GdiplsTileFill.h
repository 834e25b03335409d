#pragma once
#include <functional>
#include <vector>

#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"

class GdiplsImageCacheEntry;

// Builds the bitmaps of a cache entry row by row: one bitmap, or a grid of tiles whose row
// bands are locked one band at a time while the image's rows pass through once.
class GdiplsTileFill {
public:
  // rowBytes: bytes of one whole image row in the bitmap's own layout.
  GdiplsTileFill(int width, int height, int bitsPerPixel, Gdiplus::PixelFormat format, int rows, int columns,
                 int rowBytes);
  ~GdiplsTileFill();
  GdiplsTileFill(const GdiplsTileFill&) = delete;
  GdiplsTileFill& operator=(const GdiplsTileFill&) = delete;

  bool ok() const { return okay; }
  // Image row y (rows in order), cut into the tiles of its band.
  void putRow(int y, const unsigned char* row);
  // The entry (a bitmap, or tiles in row-major order), each bitmap with its own palette from
  // makePalette (when it gives one); null when a bitmap could not be made or locked.
  GdiplsImageCacheEntry* finish(const std::function<Gdiplus::ColorPalette*()>& makePalette);

private:
  struct Tile {
    GpBitmap* bitmap = nullptr;
    int x0, x1, y0, y1;  // pixels
    int byte0, byte1;    // bytes of an image row
  };
  int width, height, bpp, rows, columns, rowBytes;
  Gdiplus::PixelFormat format;
  std::vector<Tile> tiles;
  std::vector<GdipBitmapLock*> locks;  // the current band's
  int band;
  bool okay;
  void lockBand(int r);
  void unlockBand();
};
