// Type 3 glyphs of the GDI+ device: each glyph procedure that declares its box is drawn once,
// black on white, into a bitmap of its own, read back as coverage into the font's glyph cache
// and painted from there in the fill colour; later glyphs of the same code, font and matrix are
// painted from the cache without running the procedure.
#include <cmath>
#include <cstdlib>

#include "engine/content/font/GfxFont.h"
#include "engine/content/fontengine/GlyphBitmap.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/devices/gdiplus/device/GdiplsType3GlyphFrame.h"
#include "engine/content/device/Type3GlyphCache.h"
#include "engine/rasterizer/RasterMath.h"

namespace {

// Glyph boxes up to this many pixels are kept in the cache.
const long long maxCachedGlyphPixels = 102400;

int truncToInt(double v) { return (int)std::trunc(std::fmax(-1e9, std::fmin(1e9, v))); }

}  // namespace

void GdiplsOutputDev::deleteType3Caches() { Type3GlyphCache::unlistAll(type3Caches, &type3CacheCount); }

bool GdiplsOutputDev::beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                                      unsigned int code, const unsigned int* unicode, int unicodeLength) {
  GfxFont* gfxFont = state->font;
  if (!gfxFont || !renderer) return false;
  const double* c = state->ctm;
  double xt = c[4], yt = c[5];
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool valid = Type3GlyphCache::fontDeviceBox(c, gfxFont->fontBBox, &xMin, &yMin, &xMax, &yMax);
  // Only a real font box may cull: the stand-in box says nothing of where glyphs reach.
  if (valid && !renderer->isVisible(truncToInt(xMin), truncToInt(yMin), truncToInt(xMax) - truncToInt(xMin),
                                    truncToInt(yMax) - truncToInt(yMin)))
    return true;

  PdfRef ref = gfxFont->getID();
  int found = Type3GlyphCache::find(type3Caches, type3CacheCount, ref, c);
  if (found > 0) {
    Type3GlyphCache::moveToFront(type3Caches, found);
  } else if (found < 0) {
    long long w = (long long)ceilToInt(xMax) - floorToInt(xMin) + 3;
    long long h = (long long)ceilToInt(yMax) - floorToInt(yMin) + 3;
    Type3GlyphCache::addInFront(type3Caches, &type3CacheCount, 8,
                                new Type3GlyphCache(ref, c, floorToInt(xMin - xt), floorToInt(yMin - yt),
                                                    (int)std::min<long long>(w, 0x7fffffff),
                                                    (int)std::min<long long>(h, 0x7fffffff), valid, true));
  }
  Type3GlyphCache* cache = type3Caches[0];
  if (Type3GlyphTag* tag = cache->lookup((int)code)) {
    drawType3Glyph(cache, tag, tag->data, xt, yt);
    return true;
  }
  GdiplsType3GlyphFrame* frame = new GdiplsType3GlyphFrame();
  frame->code = (int)code;
  frame->x = xt;
  frame->y = yt;
  frame->cache = cache;
  cache->retain();
  frame->next = type3GlyphStack;
  type3GlyphStack = frame;
  return false;
}

void GdiplsOutputDev::setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly,
                                       double urx, double ury) {
  GdiplsType3GlyphFrame* frame = type3GlyphStack;
  if (!frame || frame->boxSet) return;
  frame->boxSet = true;
  if (drawMode > 0 || !renderer) return;  // printing: the procedure draws straight onto the page
  const double* c = state->ctm;
  double xt = c[4], yt = c[5];
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Type3GlyphCache::deviceBox(c, llx, lly, urx, ury, &xMin, &yMin, &xMax, &yMax);
  long long w = (long long)ceilToInt(xMax) - floorToInt(xMin) + 3;
  long long h = (long long)ceilToInt(yMax) - floorToInt(yMin) + 3;
  Type3GlyphTag* tag = nullptr;
  if (w > 0 && h > 0 && w * h <= maxCachedGlyphPixels)
    tag = frame->cache->store(frame->code, floorToInt(xMin - xt), floorToInt(yMin - yt), (int)w, (int)h,
                              (int)(w * h));
  if (!tag) {
    // Too large to keep (or its slot is an enclosing glyph's): drawn once through a glyph
    // bitmap clipped to the page, which bounds its size.
    xMin = std::fmax(xMin, 0.0);
    yMin = std::fmax(yMin, 0.0);
    xMax = std::fmin(xMax, (double)renderer->width);
    yMax = std::fmin(yMax, (double)renderer->height);
    long long fw = (long long)ceilToInt(xMax) - floorToInt(xMin) + 4;
    long long fh = (long long)ceilToInt(yMax) - floorToInt(yMin) + 4;
    if (!(xMin <= xMax && yMin <= yMax) || fw <= 0 || fh <= 0 || fw > 0x7fffffff / fh) return;
    tag = new Type3GlyphTag();
    tag->code = (unsigned short)frame->code;
    tag->x = floorToInt(xMin - xt) - 2;
    tag->y = floorToInt(yMin - yt) - 2;
    tag->w = (int)fw;
    tag->h = (int)fh;
    tag->byteSize = (int)(fw * fh);
    tag->data = nullptr;
    frame->freeStanding = true;
  }
  tag->filling = 1;
  frame->tag = tag;
  frame->savedTx = xt;
  frame->savedTy = yt;
  frame->savedRenderer = renderer;
  GdiplsRenderer* glyph = new GdiplsRenderer(new GdiplsBitmap(tag->w, tag->h, 2), drawMode);
  glyph->clear(255, 255, 255, 255);
  const unsigned char black[4] = {0, 0, 0, 0};
  glyph->setFillColor(black);
  glyph->setStrokeColor(black);
  renderer = glyph;
  state->setMatrix(c[0], c[1], c[2], c[3], -tag->x, -tag->y);
  matrixChanged(state, c[0], c[1], c[2], c[3], -tag->x, -tag->y);
}

void GdiplsOutputDev::endType3Glyph(GfxGraphicsState* state) {
  GdiplsType3GlyphFrame* frame = type3GlyphStack;
  if (!frame) return;
  if (frame->tag && frame->savedRenderer) {
    Type3GlyphTag* tag = frame->tag;
    GdiplsRenderer* glyph = renderer;
    bool read = false;
    if (glyph && glyph->target && glyph->target->getBitmap()) {
      if (frame->freeStanding) tag->data = (unsigned char*)malloc((size_t)tag->byteSize);
      if (tag->data) {
        gdip::GdipFlush(glyph->graphics, Gdiplus::FlushIntentionSync);
        glyph->target->readInvertedGray(tag->data);
        read = true;
      }
    }
    delete glyph;
    renderer = frame->savedRenderer;
    const double* c = state->ctm;
    state->setMatrix(c[0], c[1], c[2], c[3], frame->savedTx, frame->savedTy);
    tag->filling = 0;
    if (read) drawType3Glyph(frame->cache, tag, tag->data, frame->x, frame->y);
    if (frame->freeStanding) {
      free(tag->data);
      delete tag;
    }
  }
  type3GlyphStack = frame->next;
  Type3GlyphCache::release(frame->cache);
  delete frame;
}

void GdiplsOutputDev::drawType3Glyph(Type3GlyphCache* cache, Type3GlyphTag* tag, unsigned char* data,
                                     double x, double y) {
  if (!renderer || !data) return;
  GlyphBitmap glyph{};
  glyph.x = -tag->x;
  glyph.y = -tag->y;
  glyph.w = tag->w;
  glyph.h = tag->h;
  glyph.antialias = 1;
  glyph.data = data;
  glyph.freeData = 0;
  renderer->drawGlyphBitmap(x, y, glyph);
}
