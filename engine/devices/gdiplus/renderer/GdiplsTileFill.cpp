/*
 * Cuts incoming image rows into a grid of bitmaps and packs them as a cache entry. The constructor
 * fixes the pixel and byte range of the tiles, putRow copies rows into the locked band, and
 * finish() moves the bitmaps out. Rows must arrive in ascending order, since the band only
 * advances. One failure to create or lock a bitmap clears a shared flag, after which rows are
 * ignored and finish() gives null.
 */
#include "engine/devices/gdiplus/renderer/GdiplsTileFill.h"

#include <cstring>

#include "engine/core/base/PtrList.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"

GdiplsTileFill::GdiplsTileFill(int width, int height, int bitsPerPixel, Gdiplus::PixelFormat format, int rows,
                               int columns, int rowBytes)
    : width(width),
      height(height),
      bpp(bitsPerPixel),
      rows(rows),
      columns(columns),
      rowBytes(rowBytes),
      format(format),
      band(-1),
      okay(true) {
  tiles.resize((size_t)rows * columns);
  for (int r = 0; r < rows; ++r) {
    for (int j = 0; j < columns; ++j) {
      Tile& t = tiles[(size_t)r * columns + j];
      cacheTileRow(r, rows, height, &t.y0, &t.y1);
      cacheTileColumn(j, columns, width, bpp, rowBytes, &t.x0, &t.x1);
      if (bpp == 1 || bpp == 4) {
        // Pixels here are smaller than a byte, so the row's bytes are divided instead: 100 bytes
        // over 3 columns give 0 to 33, 33 to 66 and 66 to 100, without gaps.
        t.byte0 = (int)((long long)j * rowBytes / columns);
        t.byte1 = (int)((long long)(j + 1) * rowBytes / columns);
      } else {
        int b = bpp / 8;
        t.byte0 = t.x0 * b;
        t.byte1 = t.x1 * b;
      }
      if (t.x1 <= t.x0 || t.y1 <= t.y0) continue;  // an empty tile keeps no bitmap
      gdip::GdipCreateBitmapFromScan0(t.x1 - t.x0, t.y1 - t.y0, 0, format, nullptr, &t.bitmap);
      if (!t.bitmap) okay = false;
    }
  }
}

GdiplsTileFill::~GdiplsTileFill() {
  // Bits must be unlocked before their bitmaps are disposed of. Bitmaps moved out by finish() are
  // null by now.
  unlockBand();
  for (Tile& t : tiles)
    if (t.bitmap) gdip::GdipDisposeImage(t.bitmap);
}

void GdiplsTileFill::unlockBand() {
  for (GdipBitmapLock* l : locks) delete l;
  locks.clear();
  band = -1;
}

void GdiplsTileFill::lockBand(int r) {
  unlockBand();
  band = r;
  for (int j = 0; j < columns; ++j) {
    Tile& t = tiles[(size_t)r * columns + j];
    GdipBitmapLock* l = nullptr;
    if (t.bitmap) {
      l = new GdipBitmapLock(t.bitmap, 0, 0, t.x1 - t.x0, t.y1 - t.y0, gdipLockWrite, format);
      if (!l->locked) okay = false;
    }
    // Empty tiles add a null, so that locks[j] still belongs to column j.
    locks.push_back(l);
  }
}

void GdiplsTileFill::putRow(int y, const unsigned char* row) {
  if (!okay || y < 0 || y >= height) return;
  // The search starts at the current band, or at 0 before the first row. The end y1 is exclusive:
  // with a band ending at 100, row 100 moves to the next.
  int r = band < 0 ? 0 : band;
  while (r < rows - 1 && y >= tiles[(size_t)r * columns].y1) ++r;
  if (r != band) lockBand(r);
  for (int j = 0; j < columns; ++j) {
    Tile& t = tiles[(size_t)r * columns + j];
    GdipBitmapLock* l = locks[j];
    if (!l || !l->locked) continue;
    int tileBytes = (int)(((long long)(t.x1 - t.x0) * bpp + 7) / 8);
    int n = t.byte1 - t.byte0;
    // The copy is limited to what the tile's own width needs, so a wider byte range cannot overrun
    // its row: 13 pixels of 1 bit allow 2 bytes.
    if (n > tileBytes) n = tileBytes;
    memcpy(l->row(y - t.y0), row + t.byte0, (size_t)n);
  }
}

GdiplsImageCacheEntry* GdiplsTileFill::finish(const std::function<Gdiplus::ColorPalette*()>& makePalette) {
  unlockBand();
  if (!okay) return nullptr;
  // Called per bitmap, so entries do not share a palette they each hold a pointer to.
  auto paletteFor = [&](GpBitmap* b) {
    Gdiplus::ColorPalette* p = makePalette ? makePalette() : nullptr;
    if (p) gdip::GdipSetImagePalette(b, p);
    return p;
  };
  GdiplsImageCacheEntry* e = new GdiplsImageCacheEntry();
  e->width = width;
  e->height = height;
  e->bitsPerPixel = bpp;
  if (rows * columns == 1) {
    e->bitmap = tiles[0].bitmap;
    // Clearing the pointer passes ownership to the entry; otherwise the destructor would dispose
    // of the bitmap too.
    tiles[0].bitmap = nullptr;
    e->palette = paletteFor(e->bitmap);
    return e;
  }
  e->tileRows = rows;
  e->tileColumns = columns;
  e->tiles = new PtrList();
  for (Tile& t : tiles) {
    // An empty tile also gets an entry, with a null bitmap, so positions in the list still match
    // the grid.
    GdiplsImageCacheEntry* te = new GdiplsImageCacheEntry();
    te->bitmap = t.bitmap;
    t.bitmap = nullptr;
    te->width = t.x1 - t.x0;
    te->height = t.y1 - t.y0;
    te->bitsPerPixel = bpp;
    if (te->bitmap) te->palette = paletteFor(te->bitmap);
    e->tiles->append(te);
  }
  return e;
}
