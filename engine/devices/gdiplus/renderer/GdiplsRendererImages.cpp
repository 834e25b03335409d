// Image placement and drawing of the GDI+ renderer: images snapped to whole pixels through the
// image matrix, opacity and colour keys through image attributes, blend modes through a blend
// layer, large images in pieces, and in the collecting print modes the areas of images that
// need transparency recorded instead of drawn.
#include <algorithm>

#include "engine/core/base/PtrList.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/renderer/GdiplsBlendLayer.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"

// Places images by their matrix and draws them with opacity, colour keys and blending.
// getImagePlacement turns the matrix into corner points and a clipped box, and setUpImageDraw then
// either records that box or settles the target Graphics and the attributes. The two drawers send
// their GDI+ calls to that target, whole or tile by tile, and finish the blend layer after the
// last call. In draw modes above 2 the low-quality paths go through drawImageInTiles, which cuts
// large images into pieces.
void setAlphaColorMatrix(GpImageAttributes* attributes, float alpha) {
  Gdiplus::ColorMatrix m = {};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
  // The other diagonal entries stay 1, so only alpha is scaled: 0.5 turns an alpha of 200 into
  // 100.
  m.m[3][3] = alpha;
  gdip::GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeBitmap, TRUE, &m, nullptr,
                                          Gdiplus::ColorMatrixFlagsDefault);
}

namespace {

Gdiplus::Point gp(const GdiplsPoint& p) { return Gdiplus::Point(p.x, p.y); }

// Asks the Graphics passed in, which may be a blend layer's and not the renderer's own. If the
// call fails, v keeps FALSE and the rectangle counts as hidden.
bool visibleIn(GpGraphics* g, const GdiplsRect& r) {
  BOOL v = FALSE;
  gdip::GdipIsVisibleRectI(g, r.x, r.y, r.w, r.h, &v);
  return v != FALSE;
}

int imageBitsPerPixel(GpImage* image) {
  Gdiplus::PixelFormat f = 0;
  gdip::GdipGetImagePixelFormat(image, &f);
  // Bits 8 to 15 of a GDI+ pixel format hold its bits per pixel: 0x21808, the 24-bit RGB format,
  // gives 0x18 = 24. If the format can't be read, f stays 0 and 32 is assumed.
  int bpp = (f >> 8) & 0xFF;
  return bpp > 0 ? bpp : 32;
}

// The four corners of cell (k, r) of a grid over the parallelogram of points.
void cellCorners(const GdiplsPoint* pts, int k, int r, int columns, int rows, GdiplsPoint* c) {
  // The first three corners come in the order GDI+ expects for a parallelogram: top left, top
  // right, bottom left. Neighbouring cells ask for the same grid corners, so their edges meet
  // exactly.
  c[0] = gridCorner(pts, k, r, columns, rows);
  c[1] = gridCorner(pts, k + 1, r, columns, rows);
  c[2] = gridCorner(pts, k, r + 1, columns, rows);
  c[3] = gridCorner(pts, k + 1, r + 1, columns, rows);
}

}  // namespace

// Returns the status of the last piece drawn, so an earlier failure is not reported. Ok also comes
// back when no piece was visible.
GpStatus drawImageInTiles(GpGraphics* graphics, GpImage* image, const GdiplsPoint* pts,
                          GpImageAttributes* attributes) {
  UINT w = 0, h = 0;
  gdip::GdipGetImageWidth(image, &w);
  gdip::GdipGetImageHeight(image, &h);
  GdiplsTileSplit split = imageDrawSplit(imageBitsPerPixel(image), (int)w, (int)h);
  Gdiplus::Point dest[3] = {gp(pts[0]), gp(pts[1]), gp(pts[2])};
  if (split.columns * split.rows <= 1)
    return gdip::GdipDrawImagePointsRectI(graphics, image, dest, 3, 0, 0, (int)w, (int)h, Gdiplus::UnitPixel,
                                          attributes, nullptr, nullptr);
  GpStatus last = Gdiplus::Ok;
  for (int r = 0; r < split.rows; ++r) {
    for (int k = 0; k < split.columns; ++k) {
      // Each piece ends where the next begins, and the remainder is spread over them: 1000 pixels
      // in 3 columns are cut at 0, 333, 666 and 1000. The 64-bit product keeps large sizes from
      // overflowing.
      int sx0 = (int)((long long)k * w / split.columns), sx1 = (int)((long long)(k + 1) * w / split.columns);
      int sy0 = (int)((long long)r * h / split.rows), sy1 = (int)((long long)(r + 1) * h / split.rows);
      GdiplsPoint c[4];
      cellCorners(pts, k, r, split.columns, split.rows, c);
      if (!visibleIn(graphics, boundsOfPoints(c))) continue;
      Gdiplus::Point d[3] = {gp(c[0]), gp(c[1]), gp(c[2])};
      last = gdip::GdipDrawImagePointsRectI(graphics, image, d, 3, sx0, sy0, sx1 - sx0, sy1 - sy0,
                                            Gdiplus::UnitPixel, attributes, nullptr, nullptr);
    }
  }
  return last;
}

// False means there is nothing to draw. In that case points is left untouched, though box may
// already be written; both pointers may be null.
bool GdiplsRenderer::getImagePlacement(const double* m, GdiplsPoint* points, GdiplsRect* box) {
  GdiplsPoint c[4];
  if (!imagePlacementCorners(m, c, nullptr)) return false;
  GdiplsRect b = boundsOfPoints(c);
  // The caller's box is clipped to the page, while the visibility test below uses the unclipped
  // bounds.
  if (box) *box = intersectRects(b, GdiplsRect{0, 0, width, height});
  if (!isVisible(b.x, b.y, b.w, b.h)) return false;
  if (points) {
    points[0] = c[0];
    points[1] = c[1];
    points[2] = c[2];
  }
  return true;
}

namespace {

// What drawGdiplusImage and drawTiledGdiplusImage share: the checks before drawing, the
// opacity and colour key, the blend layer and the image attributes.
struct ImageDrawSetup {
  bool draw = false;
  double opacity = 1;
  bool keyed = false;
  Gdiplus::ARGB keyLow = 0, keyHigh = 0;
  // Owned by this struct; null when the image goes straight to the renderer's Graphics.
  GdiplsBlendLayer* layer = nullptr;
  // Borrowed from the layer or the renderer, so the destructor leaves it alone.
  GpGraphics* target = nullptr;
  // Owned; null when neither opacity nor a key applies, which lets the drawers pick the plainer
  // GDI+ calls.
  GdipImageAttributes* attributes = nullptr;
  ~ImageDrawSetup() {
    delete attributes;
    delete layer;
  }
};

// Packs red, green and blue bytes under the alpha: 255, 128, 0 with alpha 255 gives 0xFFFF8000.
Gdiplus::ARGB keyColor(const unsigned char* c, int alpha) {
  return (Gdiplus::ARGB)alpha << 24 | (Gdiplus::ARGB)c[0] << 16 | (Gdiplus::ARGB)c[1] << 8 | c[2];
}

}  // namespace

// Steps shared by the two image drawers; answers false when the image is done (invisible or
// recorded instead of drawn).
static bool setUpImageDraw(GdiplsRenderer* r, int w, int h, const GdiplsRect& box,
                           const unsigned char* colorKey, bool masked, double opacity, ImageDrawSetup* s) {
  BlendFunction blend = r->state->blendFunction;
  // Mode 3 records blended, keyed, translucent and masked images; mode 4 records only blended and
  // masked ones. A plain image at opacity 0.5 is therefore recorded in mode 3 but drawn in mode 4.
  if (r->lowQuality && !r->target && r->collectedRects) {
    bool collect = r->drawMode == 3   ? (blend || colorKey || opacity < 1 || masked)
                   : r->drawMode == 4 ? (blend || masked)
                                      : false;
    if (collect) {
      // The list stores pointers, and box lives on the drawer's stack, so it gets a heap copy.
      r->collectedRects->append(new GdiplsRect(box));
      return false;
    }
  }
  // Very faint images are raised to a tenth here, so 0.02 becomes 0.1.
  if (r->lowQuality && r->drawMode != 2 && !r->target && opacity < 0.1) opacity = 0.1;
  int alpha = opacity < 1 ? (int)(opacity * 255) : 255;
  // Images of at most three samples in either direction are drawn fully opaque in low quality.
  // This comes before the keys are built, because they carry the alpha.
  if (r->lowQuality && (w <= 3 || h <= 3)) {
    alpha = 255;
    opacity = 1;
  }
  if (colorKey) {
    s->keyed = true;
    s->keyLow = keyColor(colorKey, alpha);
    // The upper key colour starts four bytes after the lower one; the byte between them is
    // skipped.
    s->keyHigh = keyColor(colorKey + 4, alpha);
  }
  if (blend) {
    if (r->target) {
      s->layer = new GdiplsBlendLayer(blend, r->graphics, r->target->getBitmap(), box);
    } else if (r->lowQuality && r->drawMode == 2) {
      s->layer = new GdiplsBlendLayer(blend, r->graphics, nullptr, box);
    } else {
      // No backdrop to read: the blend is approximated by a fainter image whose near-white
      // pixels are left out.
      opacity = std::max(opacity * 0.6, 0.1);
      alpha = opacity < 1 ? (int)(opacity * 255) : 255;
      if (!colorKey) {
        s->keyed = true;
        s->keyLow = (Gdiplus::ARGB)alpha << 24 | 0xF0F0F0;
        s->keyHigh = 0xFFFFFFFF;
      }
    }
  } else if (r->lowQuality && colorKey && opacity < 1) {
    // Without a blend function, a low-quality image that has both a key and opacity still goes
    // through a layer.
    s->layer = new GdiplsBlendLayer(nullptr, r->graphics, nullptr, box);
  }
  // A layer that has no Graphics of its own falls back to drawing directly.
  s->target = s->layer && s->layer->layerGraphics ? s->layer->layerGraphics : r->graphics;
  s->opacity = opacity;
  if (s->keyed || opacity < 1) {
    s->attributes = new GdipImageAttributes();
    if (opacity < 1) setAlphaColorMatrix(s->attributes->handle, (float)opacity);
    if (s->keyed)
      gdip::GdipSetImageAttributesColorKeys(s->attributes->handle, Gdiplus::ColorAdjustTypeBitmap, TRUE,
                                            s->keyLow, s->keyHigh);
  }
  s->draw = true;
  return true;
}

// The size w by h is the source area in image pixels; the matrix alone decides the size on the
// page. masked only affects whether the image is recorded.
int GdiplsRenderer::drawGdiplusImage(GpImage* image, int w, int h, const double* m,
                                     const unsigned char* colorKey, bool masked, double opacity) {
  if (!graphics || !image) return 0;
  GdiplsPoint pts[3];
  GdiplsRect box;
  if (!getImagePlacement(m, pts, &box)) return 0;
  ImageDrawSetup s;
  if (!setUpImageDraw(this, w, h, box, colorKey, masked, opacity, &s)) return 0;
  Gdiplus::Point dest[3] = {gp(pts[0]), gp(pts[1]), gp(pts[2])};
  if (s.attributes) {
    if (lowQuality && drawMode >= 3)
      drawImageInTiles(s.target, image, pts, s.attributes->handle);
    else
      gdip::GdipDrawImagePointsRectI(s.target, image, dest, 3, 0, 0, w, h, Gdiplus::UnitPixel,
                                     s.attributes->handle, nullptr, nullptr);
  } else if (!lowQuality) {
    // A level top edge and an upright left edge mean no rotation or skew, so a plain rectangle
    // will do. Corners (10, 20), (110, 20) and (10, 70) give 100 by 50.
    if (pts[1].y == pts[0].y && pts[2].x == pts[0].x)
      gdip::GdipDrawImageRectRectI(s.target, image, pts[0].x, pts[0].y, pts[1].x - pts[0].x,
                                   pts[2].y - pts[0].y, 0, 0, w, h, Gdiplus::UnitPixel, nullptr, nullptr,
                                   nullptr);
    else
      gdip::GdipDrawImagePointsI(s.target, image, dest, 3);
  } else if (drawMode >= 3) {
    drawImageInTiles(s.target, image, pts, nullptr);
  } else {
    gdip::GdipDrawImagePointsI(s.target, image, dest, 3);
  }
  // The layer is finished after the drawing and before s deletes it on return.
  if (s.layer) s.layer->finish(true);
  return 0;
}

// Tiles are stored row by row. Opacity, key and layer are set up once for the whole image, so all
// tiles share them.
int GdiplsRenderer::drawTiledGdiplusImage(int columns, int rows, PtrList* tiles, int w, int h,
                                          const double* m, const unsigned char* colorKey, bool masked,
                                          double opacity) {
  if (!graphics || !tiles || columns <= 0 || rows <= 0) return 0;
  GdiplsPoint pts[3];
  GdiplsRect box;
  if (!getImagePlacement(m, pts, &box)) return 0;
  ImageDrawSetup s;
  if (!setUpImageDraw(this, w, h, box, colorKey, masked, opacity, &s)) return 0;
  bool rotated = !(pts[1].y == pts[0].y && pts[2].x == pts[0].x);
  // Signed 64-bit extents: a mirrored image gives negative values, and the products with k and r
  // below can't overflow.
  long long W = pts[1].x - (long long)pts[0].x, H = pts[2].y - (long long)pts[0].y;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      int index = r * columns + k;
      GdiplsImageCacheEntry* tile =
          index < tiles->length ? (GdiplsImageCacheEntry*)tiles->items[index] : nullptr;
      // A missing tile leaves its cell empty, and the others are still drawn in their own places.
      if (!tile || !tile->bitmap) continue;
      GdiplsPoint c[4];
      cellCorners(pts, k, r, columns, rows, c);
      if (!visibleIn(s.target, boundsOfPoints(c))) continue;
      Gdiplus::Point dest[3] = {gp(c[0]), gp(c[1]), gp(c[2])};
      if (s.attributes) {
        if (lowQuality && drawMode > 2)
          drawImageInTiles(s.target, tile->bitmap, c, s.attributes->handle);
        else
          gdip::GdipDrawImagePointsRectI(s.target, tile->bitmap, dest, 3, 0, 0, tile->width, tile->height,
                                         Gdiplus::UnitPixel, s.attributes->handle, nullptr, nullptr);
      } else if (lowQuality || rotated) {
        if (drawMode > 2)
          drawImageInTiles(s.target, tile->bitmap, c, nullptr);
        else
          gdip::GdipDrawImagePointsI(s.target, tile->bitmap, dest, 3);
      } else {
        // Both edges are computed from the full extent, so rounding leaves neither gap nor overlap
        // between tiles: a width of 100 in 3 columns gives offsets 0, 33, 66 and 100.
        int x0 = (int)(pts[0].x + k * W / columns), x1 = (int)(pts[0].x + (k + 1) * W / columns);
        int y0 = (int)(pts[0].y + r * H / rows), y1 = (int)(pts[0].y + (r + 1) * H / rows);
        gdip::GdipDrawImageRectRectI(s.target, tile->bitmap, x0, y0, x1 - x0, y1 - y0, 0, 0, tile->width,
                                     tile->height, Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
      }
    }
  }
  if (s.layer) s.layer->finish(true);
  return 0;
}
