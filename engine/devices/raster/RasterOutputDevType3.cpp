// Type 3 glyphs: a glyph that declares its box is drawn once into a small coverage bitmap, kept
// in a cache per font and glyph matrix, and later painted from there in the fill colour
// without running its procedure again. Glyphs that declare only a width paint straight onto
// the page in their own colours.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/content/font/GfxFont.h"
#include "engine/core/base/Memory.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/devices/raster/RasterGroupFrame.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/content/device/Type3GlyphCache.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/Rasterizer.h"

// One glyph whose procedure is running; innermost first.
struct Type3GlyphFrame {
  int code;
  Type3GlyphCache* cache;     // one open-glyph hold
  Type3GlyphTag* tag;         // the slot being filled, or a stand-alone tag, or null
  bool standAlone;            // tag is not in the cache (and is freed at the end); its data, once
                              // set, is the glyph bitmap's pixels (memFreeLarge)
  RasterBitmap* savedBitmap;  // non-null while the glyph draws into a bitmap of its own
  Rasterizer* savedRasterizer;
  double savedTx, savedTy;
  RasterGroupFrame* groupsBelow;  // the groups open when the glyph's bitmap was made
  bool savedMetrics;              // the enclosing glyph's metrics flag
  Type3GlyphFrame* next;
};

namespace {

// Cached glyph bitmaps are at most this large; larger glyphs are drawn once, clipped to the
// page, and not kept.
const long long maxCachedGlyphBytes = 102400;

int clampToInt(long long v) { return (int)(v < -0x7fffffff ? -0x7fffffff : v > 0x7fffffff ? 0x7fffffff : v); }

// The integer glyph box of a device box relative to the glyph origin (xt, yt): two pixels of
// margin on every side.
void glyphBoxOf(double xMin, double yMin, double xMax, double yMax, double xt, double yt, int* x, int* y,
                int* w, int* h) {
  *x = clampToInt((long long)floorToInt(xMin - xt) - 2);
  *y = clampToInt((long long)floorToInt(yMin - yt) - 2);
  *w = clampToInt((long long)ceilToInt(xMax) - floorToInt(xMin) + 4);
  *h = clampToInt((long long)ceilToInt(yMax) - floorToInt(yMin) + 4);
}

}  // namespace

bool RasterOutputDev::drawingType3Coverage() const {
  for (const Type3GlyphFrame* f = type3GlyphStack; f; f = f->next) {
    if (!f->savedBitmap) continue;
    // A soft mask the glyph sets is made from its group's colours, whatever the glyph's
    // own colours are.
    for (const RasterGroupFrame* g = groupStack; g && g != f->groupsBelow; g = g->next) {
      if (g->forSoftMask) return false;
    }
    return true;
  }
  return false;
}

void RasterOutputDev::releaseType3Caches() { Type3GlyphCache::unlistAll(type3Caches, &type3CacheCount); }

void RasterOutputDev::popType3Frame() {
  Type3GlyphFrame* f = type3GlyphStack;
  if (!f) return;
  if (f->savedBitmap) {
    // A glyph that never finished (its procedure was cut short): its bitmap goes, with the
    // groups opened on it.
    dropGroupsAbove(f->groupsBelow);
    delete rasterizer;
    delete bitmap;
    rasterizer = f->savedRasterizer;
    bitmap = f->savedBitmap;
  }
  if (f->tag) {
    if (f->standAlone) {
      memFreeLarge(f->tag->data);
      delete f->tag;
    } else {
      f->tag->filling = 0;
      f->tag->age &= 0x7fff;  // never filled: it holds no glyph
    }
  }
  haveType3Metrics = f->savedMetrics;
  type3GlyphStack = f->next;
  Type3GlyphCache::release(f->cache);
  delete f;
}

void RasterOutputDev::closeType3Frames() {
  while (type3GlyphStack) popType3Frame();
}

bool RasterOutputDev::beginType3Glyph(GfxGraphicsState* state, double, double, double, double,
                                      unsigned int code, const unsigned int*, int) {
  GfxFont* font = state->font;
  if (!font) return false;
  const double* c = state->ctm;
  double xt = c[4], yt = c[5];
  PdfRef ref = font->getID();

  int found = Type3GlyphCache::find(type3Caches, type3CacheCount, ref, c);
  if (found > 0) {
    Type3GlyphCache* cache = type3Caches[found];
    if (cache->boxValid &&
        !rasterizer->isPixelBoxVisible(cache->glyphX, cache->glyphY, cache->glyphW, cache->glyphH)) {
      return true;
    }
    Type3GlyphCache::moveToFront(type3Caches, found);
  } else if (found < 0) {
    double xMin, yMin, xMax, yMax;
    bool valid = Type3GlyphCache::fontDeviceBox(c, font->fontBBox, &xMin, &yMin, &xMax, &yMax);
    int x, y, w, h;
    glyphBoxOf(xMin, yMin, xMax, yMax, xt, yt, &x, &y, &w, &h);
    if (valid && !rasterizer->isPixelBoxVisible(x, y, w, h)) return true;
    Type3GlyphCache::addInFront(type3Caches, &type3CacheCount, maxType3Caches,
                                new Type3GlyphCache(ref, c, x, y, w, h, valid, colorMode != mono1));
  }

  Type3GlyphCache* cache = type3Caches[0];
  if (Type3GlyphTag* tag = cache->lookup((int)code)) {
    drawType3Glyph(tag, tag->data);
    return true;
  }
  Type3GlyphFrame* f = new Type3GlyphFrame();
  f->code = (int)code;
  f->cache = cache;
  cache->retain();
  f->savedMetrics = haveType3Metrics;
  f->next = type3GlyphStack;
  type3GlyphStack = f;
  haveType3Metrics = false;
  return false;
}

void RasterOutputDev::setType3GlyphWidth(GfxGraphicsState*, double, double) { haveType3Metrics = true; }

void RasterOutputDev::setType3GlyphBox(GfxGraphicsState* state, double, double, double llx, double lly,
                                       double urx, double ury) {
  Type3GlyphFrame* f = type3GlyphStack;
  if (!f || haveType3Metrics) return;
  haveType3Metrics = true;
  const double* c = state->ctm;
  double xt = c[4], yt = c[5];
  double xMin, yMin, xMax, yMax;
  Type3GlyphCache::deviceBox(c, llx, lly, urx, ury, &xMin, &yMin, &xMax, &yMax);
  int x, y, w, h;
  glyphBoxOf(xMin, yMin, xMax, yMax, xt, yt, &x, &y, &w, &h);
  bool aa = colorMode != mono1;
  long long size = Type3GlyphCache::glyphBytes(w, h, aa);

  Type3GlyphTag* tag = nullptr;
  if (size > 0 && size <= maxCachedGlyphBytes) tag = f->cache->store(f->code, x, y, w, h, (int)size);
  if (!tag) {
    // Too large to keep (or its slot is an enclosing glyph's): drawn once, clipped to the
    // target, which bounds its bitmap.
    if (!rasterizer->isPixelBoxVisible(x, y, w, h)) return;
    double cx0 = xMin < 0 ? 0 : xMin, cy0 = yMin < 0 ? 0 : yMin;
    double cx1 = xMax > bitmap->width ? bitmap->width : xMax;
    double cy1 = yMax > bitmap->height ? bitmap->height : yMax;
    glyphBoxOf(cx0, cy0, cx1, cy1, xt, yt, &x, &y, &w, &h);
    if (w <= 0 || h <= 0) return;
    size = Type3GlyphCache::glyphBytes(w, h, aa);
    tag = new Type3GlyphTag();
    tag->code = (unsigned short)f->code;
    tag->x = x;
    tag->y = y;
    tag->w = w;
    tag->h = h;
    tag->byteSize = (int)(size > 0x7fffffff ? 0x7fffffff : size);
    f->standAlone = true;
  }
  tag->filling = 1;
  f->tag = tag;

  f->savedBitmap = bitmap;
  f->savedRasterizer = rasterizer;
  f->groupsBelow = groupStack;
  f->savedTx = xt;
  f->savedTy = yt;
  bitmap = new RasterBitmap(w, h, 1, aa ? mono8 : mono1, false, true);
  rasterizer = makeRasterizer(bitmap, f->savedRasterizer->state->screen, cancel);
  const RasterPixelColor clearColor = {0, 0, 0};
  const RasterPixelColor paint = {255, 255, 255};
  rasterizer->clear(clearColor);
  rasterizer->setFillColor(paint);
  memcpy(rasterizer->state->strokeColor, paint, sizeof paint);
  // The procedure strokes with the text's line style, as it would on the page.
  dashChanged(state);
  lineJoinChanged(state);
  lineCapChanged(state);
  miterLimitChanged(state);
  lineWidthChanged(state);
  state->setMatrix(c[0], c[1], c[2], c[3], -x, -y);
  matrixChanged(state, c[0], c[1], c[2], c[3], -x, -y);
}

void RasterOutputDev::endType3Glyph(GfxGraphicsState* state) {
  Type3GlyphFrame* f = type3GlyphStack;
  if (!f) return;
  if (f->tag && f->savedBitmap) {
    Type3GlyphTag* tag = f->tag;
    if (f->standAlone) {
      // The stand-alone glyph takes the bitmap's pixels over.
      tag->data = bitmap->data;
      bitmap->data = nullptr;
    } else {
      memcpy(tag->data, bitmap->data, (size_t)tag->byteSize);
    }
    delete rasterizer;
    delete bitmap;
    rasterizer = f->savedRasterizer;
    bitmap = f->savedBitmap;
    f->savedBitmap = nullptr;
    const double* c = state->ctm;
    state->setMatrix(c[0], c[1], c[2], c[3], f->savedTx, f->savedTy);
    matrixChanged(state, c[0], c[1], c[2], c[3], f->savedTx, f->savedTy);
    drawType3Glyph(tag, tag->data);
    if (f->standAlone) {
      memFreeLarge(tag->data);
      delete tag;
    } else {
      tag->filling = 0;
    }
    f->tag = nullptr;
  }
  popType3Frame();
}

void RasterOutputDev::drawType3Glyph(Type3GlyphTag* tag, unsigned char* data) {
  if (!data) return;
  const double* m = rasterizer->state->matrix;
  RasterGlyphImage glyph = {-tag->x, -tag->y, tag->w, tag->h, colorMode != mono1, data, false};
  // The bitmap was drawn with its origin on a whole pixel; it goes to the pixel nearest the
  // glyph's origin, so that glyphs land within half a pixel of where they belong.
  rasterizer->paintGlyphBitmap(roundToInt(m[4]), roundToInt(m[5]), &glyph);
}
