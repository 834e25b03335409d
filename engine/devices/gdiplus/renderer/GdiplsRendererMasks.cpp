// Stencil masks of the GDI+ renderer: a 1-bit bitmap whose palette holds a transparent entry
// and the fill colour (or an 8-bit coverage bitmap from the cache), placed by GDI+, or on
// Windows 7 placed in software straight into the target bitmap; on a printer its set samples
// as filled rectangles.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/base/PtrList.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskPlacement.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskSource.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"

namespace {

// The Graphics' quality modes, put back when the holder goes.
class SavedQuality {
public:
  // Reads the current modes, and the destructor writes them back, so the Graphics must outlive
  // this object. A mode that can't be read keeps the default value of its field.
  explicit SavedQuality(GpGraphics* g) : g(g) {
    gdip::GdipGetSmoothingMode(g, &smoothing);
    gdip::GdipGetInterpolationMode(g, &interpolation);
    gdip::GdipGetPixelOffsetMode(g, &offset);
  }
  ~SavedQuality() {
    gdip::GdipSetSmoothingMode(g, smoothing);
    gdip::GdipSetInterpolationMode(g, interpolation);
    gdip::GdipSetPixelOffsetMode(g, offset);
  }

private:
  GpGraphics* g;
  Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeDefault;
  Gdiplus::InterpolationMode interpolation = Gdiplus::InterpolationModeDefault;
  Gdiplus::PixelOffsetMode offset = Gdiplus::PixelOffsetModeDefault;
};

Gdiplus::Point gdipPoint(const GdiplsPoint& p) { return Gdiplus::Point(p.x, p.y); }

// Gives 0 if the format can't be read. Callers here compare with 1 or 8, so there is no fallback
// depth.
int bitsOf(GpBitmap* b) {
  Gdiplus::PixelFormat f = 0;
  gdip::GdipGetImagePixelFormat(b, &f);
  return (f >> 8) & 0xFF;
}

// A mask held in locked 1-bit tiles, placed side by side in row-major order.
class TiledMask : public GdiplsMaskAccess {
public:
  // Locks each tile that has a bitmap and keeps it locked for the life of the object. Positions
  // are running sums: two tiles 100 and 60 wide start at x = 0 and 100, and the next row starts
  // below the tallest tile of this one.
  TiledMask(int columns, int rows, PtrList* tiles, int width, int height)
      : columns(columns), rows(rows), w(width), h(height), line(width > 0 ? width : 1) {
    int y = 0;
    for (int r = 0; r < rows; ++r) {
      int x = 0, bandHeight = 0;
      for (int k = 0; k < columns; ++k) {
        int index = r * columns + k;
        GdiplsImageCacheEntry* t =
            index < tiles->length ? (GdiplsImageCacheEntry*)tiles->items[index] : nullptr;
        Tile tile;
        tile.x = x;
        tile.y = y;
        tile.w = t ? t->width : 0;
        tile.h = t ? t->height : 0;
        if (t && t->bitmap) {
          tile.lock =
              new GdipBitmapLock(t->bitmap, 0, 0, t->width, t->height, gdipLockRead, PixelFormat1bppIndexed);
          // One failed lock makes the whole mask unusable, but the loop goes on so that parts
          // stays complete for the destructor.
          if (!tile.lock->locked) ok = false;
        }
        x += tile.w;
        if (tile.h > bandHeight) bandHeight = tile.h;
        parts.push_back(tile);
      }
      y += bandHeight;
    }
  }
  ~TiledMask() override {
    for (Tile& t : parts) delete t.lock;
  }
  // A copy would hold the same lock pointers and delete them a second time.
  TiledMask(const TiledMask&) = delete;
  TiledMask& operator=(const TiledMask&) = delete;

  // Must be checked after construction, before samples are read.
  bool ok = true;
  int width() const override { return w; }
  int height() const override { return h; }
  // Answers 255 for a set sample and 0 for a clear one or a position outside the tiles. The search
  // is linear in the number of tiles.
  int valueAt(int x, int y) const override {
    for (const Tile& t : parts) {
      if (x < t.x || y < t.y || x >= t.x + t.w || y >= t.y + t.h) continue;
      if (!t.lock || !t.lock->locked) return 0;
      int tx = x - t.x;
      // The leftmost sample is the highest bit of its byte: tx = 10 reads byte 1 with mask 0x20.
      return (t.lock->row(y - t.y)[tx >> 3] & (0x80 >> (tx & 7))) ? 255 : 0;
    }
    return 0;
  }
  // Expands one row to a byte per sample in a shared buffer, so the pointer is good only until the
  // next call.
  const unsigned char* row(int y) override {
    for (int x = 0; x < w; ++x) line[x] = (unsigned char)valueAt(x, y);
    return line.data();
  }

private:
  struct Tile {
    int x = 0, y = 0, w = 0, h = 0;
    // Deleted by TiledMask and not by Tile, because tiles are copied into the vector.
    GdipBitmapLock* lock = nullptr;
  };
  int columns, rows, w, h;
  std::vector<Tile> parts;
  // Holds at least one element, even for a mask of zero width.
  std::vector<unsigned char> line;
};

// Writes the mask into the target's pixels. Callers take 0 as not placed, which is also the answer
// when the target can't be locked or the area is empty.
int placeInTarget(GpBitmap* target, GpGraphics* graphics, GdiplsMaskAccess& mask, const double* m,
                  Gdiplus::ARGB fill, const GdiplsRect& box) {
  UINT tw = 0, th = 0;
  gdip::GdipGetImageWidth(target, &tw);
  gdip::GdipGetImageHeight(target, &th);
  // One pixel is added on each side, then the area is cut to the bitmap, since a lock can't reach
  // outside it. A box at (10, 10) of 20 by 20 becomes (9, 9) of 22 by 22.
  GdiplsRect work = intersectRects(GdiplsRect{box.x - 1, box.y - 1, box.w + 2, box.h + 2},
                                   GdiplsRect{0, 0, (int)tw, (int)th});
  if (work.isEmpty()) return 0;
  // Drawing that GDI+ still has queued must reach the bitmap before its pixels are read and
  // changed directly.
  gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  GdipBitmapLock bits(target, work.x, work.y, work.w, work.h, gdipLockReadWrite, PixelFormat32bppARGB);
  if (!bits.locked) return 0;
  GdiplsPixels px{(unsigned char*)bits.data.Scan0, bits.data.Stride, work.w, work.h, 32};
  // Direct pixel writes bypass GDI+ clipping, so the clip is asked point by point through this
  // callback. The work origin is passed along because px starts at the locked area and not at the
  // page corner.
  return placeMaskPixels(px, GdiplsPoint{work.x, work.y}, mask, m, fill, box, [graphics](int x, int y) {
    BOOL v = FALSE;
    gdip::GdipIsVisiblePointI(graphics, x, y, &v);
    return v != FALSE;
  });
}

}  // namespace

int placeMaskInBitmap(GpBitmap* target, GpGraphics* graphics, GpBitmap* mask, const double* m,
                      Gdiplus::ARGB fill, const GdiplsRect& box) {
  if (!target || !graphics || !mask) return 0;
  UINT mw = 0, mh = 0;
  gdip::GdipGetImageWidth(mask, &mw);
  gdip::GdipGetImageHeight(mask, &mh);
  int bits = bitsOf(mask);
  Gdiplus::PixelFormat format = bits == 1 ? PixelFormat1bppIndexed : PixelFormat8bppIndexed;
  // The view below points into this locked memory, so the lock has to last until the placement
  // returns.
  GdipBitmapLock maskBits(mask, 0, 0, (int)mw, (int)mh, gdipLockRead, format);
  if (!maskBits.locked) return 0;
  GdiplsMaskView view(GdiplsPixels{(unsigned char*)maskBits.data.Scan0, maskBits.data.Stride, (int)mw,
                                   (int)mh, bits == 1 ? 1 : 8});
  return placeInTarget(target, graphics, view, m, fill, box);
}

// The tile locks end with mask on return, which leaves the tiles free to be drawn by GDI+ if the
// caller falls back to that.
int placeTiledMaskInBitmap(GpBitmap* target, GpGraphics* graphics, int columns, int rows, PtrList* tiles,
                           int width, int height, const double* m, Gdiplus::ARGB fill,
                           const GdiplsRect& box) {
  if (!target || !graphics || !tiles) return 0;
  TiledMask mask(columns, rows, tiles, width, height);
  if (!mask.ok) return 0;
  return placeInTarget(target, graphics, mask, m, fill, box);
}

// Packs the source's rows into a 1-bit bitmap, colours it through the palette, and draws it.
// Invisible, empty and oversized masks end early, also with 0.
int GdiplsRenderer::drawImageMask(const double* m, GdiplsMaskSource* source, int w, int h) {
  if (!graphics || w <= 0 || h <= 0) return 0;
  GdiplsPoint pts[3];
  GdiplsRect box;
  if (!getImagePlacement(m, pts, &box)) return 0;
  // The size checked is that of packed rows: 10 by 4 samples need 2 bytes a row, 8 in all.
  if (!imageBytesAllowed((unsigned long long)((w + 7) / 8) * h, 0)) return 0;
  Gdiplus::ARGB fill = makeArgb(state->fillColor, state->fillOpacity, state->fillColorSpaceKind);
  // This branch comes before any row is read, because fillMaskInk takes the rows from the same
  // source itself.
  if (drawsOnPrinter()) return fillMaskInk(pts, source, w, h, fill);
  GpBitmap* mask = nullptr;
  {
    GdipNewBitmap bits(w, h, PixelFormat1bppIndexed, gdipLockReadWrite);
    if (!bits.locked) return 0;
    std::vector<unsigned char> row(w);
    for (int y = 0; y < h; ++y) {
      unsigned char* d = bits.row(y);
      // Bits are only ever switched on below, so the row must start clear. A row the source can't
      // deliver stays transparent.
      memset(d, 0, (size_t)(w + 7) / 8);
      if (!source->nextRow(row.data())) continue;
      for (int x = 0; x < w; ++x)
        if (row[x]) d[x >> 3] |= (unsigned char)(0x80 >> (x & 7));
    }
    mask = bits.done();
  }
  // The palette is shared by all masks, so the colour of set samples is written anew before each
  // use.
  maskPalette->Entries[1] = fill;
  gdip::GdipSetImagePalette(mask, maskPalette);
  {
    SavedQuality saved(graphics);
    // Speed is preferred when both sides exceed 800 samples or in low quality; saved puts the
    // modes back at the end of the block.
    if ((w > 800 && h > 800) || lowQuality) {
      gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeHighSpeed);
      gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeLowQuality);
    }
    bool placed = false;
    // Software placement needs a mask larger than one sample both ways. If it is refused or fails,
    // placed stays false and GDI+ draws the mask.
    if (isWindows7 && !lowQuality && drawsStraightIntoTarget() && w > 1 && h > 1)
      placed = placeMaskInBitmap(target->getBitmap(), graphics, mask, m, fill, box) != 0;
    if (!placed) {
      Gdiplus::Point dest[3] = {gdipPoint(pts[0]), gdipPoint(pts[1]), gdipPoint(pts[2])};
      gdip::GdipDrawImagePointsRectI(graphics, mask, dest, 3, 0, 0, w, h, Gdiplus::UnitPixel, nullptr,
                                     nullptr, nullptr);
    }
  }
  gdip::GdipDisposeImage(mask);
  return 0;
}

int GdiplsRenderer::fillMaskInk(const GdiplsPoint* pts, GdiplsMaskSource* source, int w, int h,
                                Gdiplus::ARGB fill) {
  // A printer gets a 1-bit image with a transparent palette entry as an opaque box, so the set
  // samples go as filled rectangles in the mask's own sample space, placed by the world transform
  // that takes that space onto the image's parallelogram. Bands of rows keep the rectangles of a
  // large, busy mask within a band's worth.
  GpMatrix* place = nullptr;
  // The matrix takes sample (0, 0) to pts[0], (w, 0) to pts[1] and (0, h) to pts[2]. A mask 200
  // samples wide between x = 10 and x = 110 gets a scale of 0.5.
  if (gdip::GdipCreateMatrix2((float)(pts[1].x - pts[0].x) / w, (float)(pts[1].y - pts[0].y) / w,
                              (float)(pts[2].x - pts[0].x) / h, (float)(pts[2].y - pts[0].y) / h,
                              (float)pts[0].x, (float)pts[0].y, &place) != Gdiplus::Ok)
    return 0;
  Gdiplus::GraphicsState saved = 0;
  // The saved state undoes the transform below, so later drawing keeps its own coordinates.
  gdip::GdipSaveGraphics(graphics, &saved);
  // Prepending applies the sample-to-page step first and the transform already set on the Graphics
  // after it.
  gdip::GdipMultiplyWorldTransform(graphics, place, Gdiplus::MatrixOrderPrepend);
  GdipSolidBrush brush(fill);
  const int band = 64, rowBytes = (w + 7) / 8;
  std::vector<unsigned char> bits((size_t)rowBytes * band), row((size_t)w);
  std::vector<GdiplsRect> ink;
  std::vector<Gdiplus::Rect> rects;
  // A mask of 150 rows goes in bands of 64, 64 and 22.
  for (int top = 0; top < h; top += band) {
    const int rows = h - top < band ? h - top : band;
    // The buffer is reused, so the previous band's samples must be cleared.
    std::fill(bits.begin(), bits.end(), 0);
    for (int y = 0; y < rows; ++y) {
      // A row that can't be read stays blank but keeps its place, so the rows after it don't move
      // up.
      if (!source->nextRow(row.data())) continue;
      unsigned char* d = bits.data() + (size_t)y * rowBytes;
      for (int x = 0; x < w; ++x)
        if (row[(size_t)x]) d[x >> 3] |= (unsigned char)(0x80 >> (x & 7));
    }
    glyphInkRects(GdiplsPixels{bits.data(), rowBytes, w, rows, 1}, &ink);
    if (ink.empty()) continue;
    rects.clear();
    // Rectangles are relative to the band, so top is added: row 5 of the second band is mask row
    // 69.
    for (const GdiplsRect& r : ink) rects.emplace_back(r.x, top + r.y, r.w, r.h);
    gdip::GdipFillRectanglesI(graphics, brush.brush(), rects.data(), (INT)rects.size());
  }
  gdip::GdipRestoreGraphics(graphics, saved);
  gdip::GdipDeleteMatrix(place);
  return 0;
}

// Draws a mask already in the cache, stored as one bitmap or as tiles, in the current fill colour.
// An unknown key draws nothing, and the result is 0 either way.
int GdiplsRenderer::drawCachedImageMask(GdiplsImageCache* cache, const char* key, int w, int h,
                                        const double* m) {
  if (!graphics || !cache || !key) return 0;
  GdiplsPoint pts[3];
  GdiplsRect box;
  if (!getImagePlacement(m, pts, &box)) return 0;
  // Held until return, because the entry's bitmaps get a new palette and are then drawn; another
  // thread using the cache must not come in between.
  OsLockGuard guard(&cache->lock);
  GdiplsImageCacheEntry* e = cache->lookupLocked(key);
  if (!e) return 0;
  // In low quality the opacity is passed to the image drawers as an argument, so the palette
  // colour stays opaque here; otherwise the opacity would count twice.
  Gdiplus::ARGB fill =
      makeArgb(state->fillColor, lowQuality ? 1.0 : state->fillOpacity, state->fillColorSpaceKind);
  // A palette for 8-bit coverage (alpha i in the fill colour), or the 1-bit mask palette.
  auto maskPaletteFor = [&](int bpp, Gdiplus::ColorPalette** made) {
    // Only a palette allocated here is reported through made, which tells the end of the method
    // what to free. The shared 1-bit palette belongs to the renderer.
    if (bpp == 8) {
      Gdiplus::ColorPalette* p = makeGdiplusPalette(256, Gdiplus::PaletteFlagsHasAlpha);
      // Coverage becomes alpha and the colour bits stay the same: a fill of 0xFF336699 gives
      // 0x80336699 at i = 128.
      for (int i = 0; i < 256; ++i) p->Entries[i] = (Gdiplus::ARGB)i << 24 | (fill & 0xFFFFFF);
      *made = p;
      return p;
    }
    maskPalette->Entries[1] = fill;
    return maskPalette;
  };
  Gdiplus::ColorPalette* made = nullptr;
  Gdiplus::Point dest[3] = {gdipPoint(pts[0]), gdipPoint(pts[1]), gdipPoint(pts[2])};
  if (e->tiles) {
    Gdiplus::ColorPalette* p = maskPaletteFor(e->bitsPerPixel, &made);
    for (int i = 0; i < e->tiles->length; ++i) {
      GdiplsImageCacheEntry* t = (GdiplsImageCacheEntry*)e->tiles->items[i];
      // All tiles are coloured before the first is drawn, as both ways of drawing below depend on
      // their palettes or bits being ready.
      if (t && t->bitmap) gdip::GdipSetImagePalette(t->bitmap, p);
    }
    bool done = false;
    // Software placement reads 1-bit tiles only; 8-bit coverage goes to the tiled image drawer.
    if (isWindows7 && !lowQuality && drawsStraightIntoTarget() && e->bitsPerPixel == 1 && e->width > 1 &&
        e->height > 1)
      done = placeTiledMaskInBitmap(target->getBitmap(), graphics, e->tileColumns, e->tileRows, e->tiles,
                                    e->width, e->height, m, fill, box) != 0;
    if (!done)
      drawTiledGdiplusImage(e->tileColumns, e->tileRows, e->tiles, e->width, e->height, m, nullptr, true,
                            lowQuality ? state->fillOpacity : 1.0);
  } else if (e->bitmap) {
    int bpp = bitsOf(e->bitmap);
    gdip::GdipSetImagePalette(e->bitmap, maskPaletteFor(bpp, &made));
    // Going through drawGdiplusImage, marked as masked, lets the collecting print modes record the
    // area instead of drawing it.
    if (lowQuality) {
      drawGdiplusImage(e->bitmap, e->width, e->height, m, nullptr, true, state->fillOpacity);
    } else {
      bool done = false;
      // The same conditions as for tiles; if the placement answers 0, GDI+ draws the bitmap with
      // the palette set above.
      if (isWindows7 && drawsStraightIntoTarget() && bpp == 1 && e->width > 1 && e->height > 1)
        done = placeMaskInBitmap(target->getBitmap(), graphics, e->bitmap, m, fill, box) != 0;
      if (!done)
        gdip::GdipDrawImagePointsRectI(graphics, e->bitmap, dest, 3, 0, 0, e->width, e->height,
                                       Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
    }
  }
  // Freed after the last draw; for a 1-bit mask made is still null and free does nothing.
  free(made);
  return 0;
}
