/*
 * Runs the life of the GDI+ device: it binds a document and its fonts, gives each page a renderer,
 * hands the finished bitmap over and records shadings it will not draw. The order is startDoc for
 * the fonts, setGraphics when the target or mode changes, beginPage, drawing, then finishPage. The
 * current renderer is shared state: open groups and Type 3 glyphs swap in their own and keep the
 * previous one in a stack frame, which teardown has to unwind.
 */
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"

#include <algorithm>
#include <cmath>

#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/PtrList.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/device/GdiplsGroupFrame.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/devices/gdiplus/device/GdiplsType3GlyphFrame.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/content/device/Type3GlyphCache.h"

// No renderer or font manager exists yet; startDoc and beginPage supply them, so other methods
// must cope with a null renderer.
GdiplsOutputDev::GdiplsOutputDev(const unsigned char* paper)
    : colorMode(rgb8),
      paperColor{paper[0], paper[1], paper[2]},
      xref(nullptr),
      renderer(nullptr),
      fontManager(nullptr),
      type3Caches{},
      type3CacheCount(0),
      type3GlyphStack(nullptr),
      font(nullptr),
      fontChangePending(0),
      glyphClipPath(nullptr),
      groupStack(nullptr),
      imageCache(nullptr),
      targetGraphics(nullptr),
      drawMode(0),
      drawOption(0),
      collectedRects(nullptr),
      maxBitmapGlyph(48),
      glyphImagesDrawn(0),
      glyphOutlinesDrawn(0),
      keepsBitmap(false) {
  imageCache = new GdiplsImageCache();
}

GdiplsOutputDev::~GdiplsOutputDev() {
  // The font goes back through the manager's lock, so this has to precede the manager's own
  // release.
  releaseFont();
  // Glyph procedures left open by an interrupted page.
  while (type3GlyphStack) {
    GdiplsType3GlyphFrame* frame = type3GlyphStack;
    type3GlyphStack = frame->next;
    // A saved renderer means the glyph was being drawn by one of its own, which is deleted before
    // the outer one returns.
    if (frame->savedRenderer) {
      delete renderer;
      renderer = frame->savedRenderer;
    }
    // A cache entry left half filled is unmarked, while a free-standing tag belongs to the frame
    // and is deleted with it.
    if (frame->tag && !frame->freeStanding) frame->tag->filling = 0;
    if (frame->freeStanding) delete frame->tag;
    Type3GlyphCache::release(frame->cache);
    delete frame;
  }
  deleteType3Caches();
  if (fontManager) fontManager->release();
  // Groups left open by an interrupted page.
  while (groupStack) {
    GdiplsGroupFrame* frame = groupStack;
    groupStack = frame->next;
    // After endGroup the current renderer already equals the saved one, and deleting it here would
    // free it twice. It is null inside a lost group.
    if (renderer && renderer != frame->savedRenderer) delete renderer;
    renderer = frame->savedRenderer;
    delete frame->bitmap;
    delete frame;
  }
  delete renderer;
  delete imageCache;
  delete glyphClipPath;
  if (collectedRects) {
    for (int i = 0; i < collectedRects->length; ++i) delete (GdiplsRect*)collectedRects->items[i];
    delete collectedRects;
  }
}

void GdiplsOutputDev::releaseFont() {
  if (!font) return;
  if (fontManager) {
    OsLockGuard guard(&fontManager->lock);
    fontManager->releaseFont(font);
  }
  font = nullptr;
}

void GdiplsOutputDev::startDoc(CrossRefTable* xrefIn, RasterFontManager* shared) {
  xref = xrefIn;
  // Raised first: the shared manager may be the one released next.
  if (shared) shared->addRef();
  // The old font belongs to the old manager, so it is returned before that manager is released or
  // replaced.
  releaseFont();
  if (fontManager) fontManager->release();
  if (shared) {
    fontManager = shared;
  } else {
    EngineSettings* s = gEngineSettings;
    fontManager =
        new RasterFontManager(s ? s->getEnableFreeType() : true, s ? s->getDisableFreeTypeHinting() : false,
                              s ? s->getAntialias() : true);
  }
  deleteType3Caches();
  fontChangePending = 1;
}

void GdiplsOutputDev::setGraphics(GpGraphics* graphics, int mode) {
  // Dropping the renderer forces beginPage to build one for the new target; a page of equal size
  // would otherwise keep drawing to the old one.
  delete renderer;
  renderer = nullptr;
  targetGraphics = graphics;
  drawMode = mode;
}

void GdiplsOutputDev::beginPage(int pageNum, GfxGraphicsState* state) {
  int w = 1, h = 1;
  if (state) {
    // Page sizes from a document: beyond any bitmap they stay in int range and fail to allocate.
    double pw = std::min(state->pageWidth + 0.5, 1e9), ph = std::min(state->pageHeight + 0.5, 1e9);
    // Rounds to the nearest pixel with a minimum of 1: 612.4 gives 612, 612.5 gives 613, and 0.3
    // gives 1. A NaN size fails the comparison and also gives 1.
    w = pw >= 1 ? (int)pw : 1;
    h = ph >= 1 ? (int)ph : 1;
  }
  if (!renderer || renderer->width != w || renderer->height != h) {
    delete renderer;
    renderer =
        new GdiplsRenderer(w, h, colorMode, targetGraphics, drawMode > 0, drawMode >= 2 ? drawMode : 0);
  }
  if (drawMode >= 3) {
    if (!collectedRects) collectedRects = new PtrList();
    renderer->collectedRects = collectedRects;
  }
  // A renderer that served the page before starts afresh: no levels, mask or clip left over,
  // and no opacity, blend mode or transfer of the last page's bottom level.
  renderer->resetForPage();
  GdiplsDrawState* s = renderer->state;
  s->strokeColor[0] = s->strokeColor[1] = s->strokeColor[2] = s->strokeColor[3] = 0;
  const unsigned char black[4] = {0, 0, 0, 0};
  renderer->setFillColor(black);
  // Butt caps, miter joins, a solid line and a miter limit of 10 are the initial values of a PDF
  // graphics state.
  s->lineCap = 0;
  s->lineJoin = 0;
  s->setDash(0, nullptr, 0);
  s->miterLimit = 10.0;
  s->flatness = 1.0;
  // The page starts as opaque paper, whereas tile and group bitmaps start at alpha 0.
  renderer->clear(paperColor[0], paperColor[1], paperColor[2], 255);
}

GdiplsBitmap* GdiplsOutputDev::finishPage() {
  if (!renderer) return nullptr;
  GdiplsBitmap* bitmap = nullptr;
  if (!keepsBitmap) {
    // Detaching the target keeps the renderer's deletion from taking the bitmap along; endGroup
    // does the same.
    bitmap = renderer->target;
    renderer->target = nullptr;
  }
  delete renderer;
  renderer = nullptr;
  return bitmap;
}

// Tests the box against the surface bounds only, not against the current clip.
bool GdiplsOutputDev::isTargetBoxVisible(GfxGraphicsState* state, const double* box) {
  if (!renderer) return false;
  GdiplsRect r = targetBoxRect(state->ctm, box[0], box[1], box[2], box[3], renderer->width, renderer->height);
  return r.w > 0 && r.h > 0;
}

bool GdiplsOutputDev::shadingFillCommon(GfxGraphicsState* state) {
  if (drawMode == 0 || drawMode == 2 || !renderer) return false;
  if (collectedRects && renderer->graphics) {
    Gdiplus::Rect r;
    gdip::GdipGetClipBoundsI(renderer->graphics, &r);
    // The entry bounds the whole clip, so it may cover more than the shading paints.
    collectedRects->append(new GdiplsRect{r.X, r.Y, r.Width, r.Height});
  }
  return true;
}

bool GdiplsOutputDev::fillsShadings() {
  if (drawMode == -1 || drawMode == 0 || drawMode == 2 || !renderer) return false;
  // Depends on the renderer's state at the moment of the call: an opaque fill without a blend
  // function gives false even in modes 3 and 4.
  return renderer->state->blendFunction || renderer->state->fillOpacity < 1.0;
}

// The kind of shading is irrelevant here and in the four methods below, since only the clip is
// recorded.
bool GdiplsOutputDev::fillFunctionShading(GfxGraphicsState* state, GfxShading*) {
  return shadingFillCommon(state);
}
bool GdiplsOutputDev::fillAxialShading(GfxGraphicsState* state, GfxShading*) {
  return shadingFillCommon(state);
}
bool GdiplsOutputDev::fillRadialShading(GfxGraphicsState* state, GfxShading*) {
  return shadingFillCommon(state);
}
bool GdiplsOutputDev::fillGouraudShading(GfxGraphicsState* state, GfxShading*) {
  return shadingFillCommon(state);
}
bool GdiplsOutputDev::fillPatchMeshShading(GfxGraphicsState* state, GfxShading*) {
  return shadingFillCommon(state);
}
