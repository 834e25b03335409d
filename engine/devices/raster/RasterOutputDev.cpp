// The raster device itself: construction, documents, the page cycle and the bitmap handed
// to the owner.
#include "engine/devices/raster/RasterOutputDev.h"

#include <cstring>
#include <utility>

#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/devices/raster/RasterGroupFrame.h"
#include "engine/rasterizer/RasterBitmap.h"

namespace {

// The engine settings the device reads; their initial values when there are none (tests,
// tools that make no settings object).
bool settingVectorAntialias() { return gEngineSettings ? gEngineSettings->getVectorAntialias() : true; }
bool settingStrokeAdjust() { return gEngineSettings ? gEngineSettings->getStrokeAdjust() : false; }
double settingMinLineWidth() { return gEngineSettings ? gEngineSettings->getMinLineWidth() : 0.0; }

// A page extent in pixels: at least 1, and a value that is no number or does not fit an int
// becomes 1 as well (the size check after it refuses such pages anyway).
int pageExtent(double v) {
  double r = v + 0.5;
  if (!(r >= 1) || r > 2147483647.0) return r > 2147483647.0 ? 0x7FFFFFFF : 1;
  return (int)r;
}

}  // namespace

RasterOutputDev::RasterOutputDev(RasterPixelMode colorModeA, const unsigned char* paper, bool topDownRowsA,
                                 bool antialiasAllowedA)
    : clearOnBeginPage(true),
      transparentPage(false),
      imageCache(nullptr),
      textRecolor(nullptr),
      textRecolorOnlyBlack(true),
      colorMode(colorModeA),
      rowPad(1),
      topDownRows(topDownRowsA),
      antialiasAllowed(antialiasAllowedA),
      xref(nullptr),
      bitmap(nullptr),
      rasterizer(nullptr),
      fontManager(nullptr),
      currentFont(nullptr),
      fontChangePending(false),
      glyphClipPath(nullptr),
      type3Caches{},
      type3CacheCount(0),
      type3GlyphStack(nullptr),
      haveType3Metrics(false),
      groupStack(nullptr),
      pageByteBudget(defaultPageByteBudget),
      pageBudget(defaultPageByteBudget),
      paperPending(false) {
  memcpy(paperColor, paper, 3);
  memset(textRecolorColor, 0, 3);
  vectorAntialias = antialiasAllowed && settingVectorAntialias() && colorMode != mono1;
  updateHalftoneSettings();
  bitmap = new RasterBitmap(1, 1, rowPad, colorMode, false, topDownRows);
  rasterizer = makeRasterizer(bitmap, nullptr, nullptr);
  rasterizer->clear(paperColor);
}

RasterOutputDev::~RasterOutputDev() {
  dropGroups();
  releaseFonts();
  if (fontManager) fontManager->release();
  delete rasterizer;
  delete bitmap;
  if (imageCache) imageCache->decRef();
}

void RasterOutputDev::updateHalftoneSettings() {
  EngineSettings* s = gEngineSettings;
  halftoneSettings.size = s ? s->getScreenSize() : -1;
  halftoneSettings.dotRadius = s ? s->getScreenDotRadius() : -1;
  halftoneSettings.gamma = s ? s->getScreenGamma() : 1.0;
  halftoneSettings.blackThreshold = s ? s->getScreenBlackThreshold() : 0.0;
  halftoneSettings.whiteThreshold = s ? s->getScreenWhiteThreshold() : 1.0;
  switch (s ? s->getScreenType() : 0) {
    case 2:
      halftoneSettings.type = clustered;
      if (halftoneSettings.size < 0) halftoneSettings.size = 10;
      break;
    case 3:
      halftoneSettings.type = stochasticClustered;
      if (halftoneSettings.size < 0) halftoneSettings.size = 64;
      if (halftoneSettings.dotRadius < 0) halftoneSettings.dotRadius = 2;
      break;
    default:
      halftoneSettings.type = dispersed;
      if (halftoneSettings.size < 0) halftoneSettings.size = 4;
      break;
  }
}

Rasterizer* RasterOutputDev::makeRasterizer(RasterBitmap* target, RenderCancel* check) {
  Rasterizer* r = new Rasterizer(target, vectorAntialias, &halftoneSettings, check);
  r->minLineWidth = settingMinLineWidth();
  r->budget = &pageBudget;
  return r;
}

Rasterizer* RasterOutputDev::makeRasterizer(RasterBitmap* target, const RasterHalftoneScreen* screen,
                                            RenderCancel* check) {
  Rasterizer* r = new Rasterizer(target, vectorAntialias, screen, check);
  r->minLineWidth = settingMinLineWidth();
  r->budget = &pageBudget;
  return r;
}

void RasterOutputDev::startDoc(CrossRefTable* xrefA, RasterFontManager* sharedManager) {
  xref = xrefA;
  if (sharedManager) sharedManager->addRef();
  // Fonts made by the previous manager go with it.
  releaseFonts();
  if (fontManager) fontManager->release();
  if (sharedManager) {
    fontManager = sharedManager;
  } else {
    EngineSettings* s = gEngineSettings;
    bool antialias = antialiasAllowed && (s ? s->getAntialias() : true) && colorMode != mono1;
    fontManager = new RasterFontManager(s ? s->getEnableFreeType() : true,
                                        s ? s->getDisableFreeTypeHinting() : false, antialias);
  }
}

void RasterOutputDev::beginPage(int, GfxGraphicsState* state) {
  // A page that ended inside a group (broken content) leaves the page's own bitmap below
  // the group frames; go back to it before anything else.
  dropGroups();
  pageBudget.startPage(pageByteBudget);
  int w = 1, h = 1;
  if (state) {
    updateHalftoneSettings();
    w = pageExtent(state->pageWidth);
    h = pageExtent(state->pageHeight);
    if ((long long)w * h > maxPagePixels) {
      reportError(errSyntaxError, -1, "Page of {0:d} x {1:d} pixels is too large to render", w, h);
      w = h = 1;
    }
  }
  delete rasterizer;
  rasterizer = nullptr;
  // A bitmap of the page's size is kept, with or without an alpha plane: one the owner
  // installed to draw over, or the last page's, whose plane went at its flattening.
  bool keep = bitmap && bitmap->width == w && bitmap->height == h && bitmap->mode == colorMode;
  if (!keep) {
    delete bitmap;
    // Every row of a page is written in the end (its paper at its flattening at the latest).
    bitmap = new RasterBitmap(w, h, rowPad, colorMode, false, topDownRows, true);
    colorsHeld = false;
  }
  // A flattened page's alpha plane is set aside at its end (see endPage); a page that is
  // cleared takes it back, or a new one, whose rows are all cleared or pending before use.
  if (colorMode != mono1 && !bitmap->alpha && (!keep || clearOnBeginPage)) bitmap->makeAlphaPlane();
  rasterizer = makeRasterizer(bitmap, cancel);
  RasterDrawState* st = rasterizer->state;
  if (state) memcpy(st->matrix, state->ctm, sizeof(st->matrix));
  const RasterPixelColor black = {0, 0, 0};
  memcpy(st->strokeColor, black, 3);
  rasterizer->setFillColor(black);
  st->lineCap = 0;
  st->lineJoin = 0;
  rasterizer->setDash(0, nullptr, 0);
  st->miterLimit = 10.0;
  st->flatness = 1.0;
  st->strokeAdjust = settingStrokeAdjust();
  paperPending = false;
  if (clearOnBeginPage && flattensAtEnd() && bitmap->alpha) {
    // The page ends flattened onto its paper, so a row nothing draws on needs no clearing
    // at all: the page starts transparent, each row cleared to the paper where drawing first
    // reaches it (only where an earlier page left ink), and rows an earlier page left as bare
    // paper need no work until then.
    if (!keep || rowStates.size() != (size_t)h) {
      rowStates.assign((size_t)h, rasterRowUntouched);
      // Until a flattening says otherwise, a picture's ink may be anywhere in its row.
      rowInk.assign((size_t)h, RasterRowSpan{0, w - 1});
    }
    // Rows a page that never ended drew on hold whatever it left.
    for (unsigned char& f : rowStates) {
      if (f == rasterRowInUse) f = rasterRowUntouched;
    }
    rasterizer->setPendingRows(rowStates.data(), &paperColor, rowInk.data());
    paperPending = true;
    return;
  }
  rowStates.clear();
  if (clearOnBeginPage) {
    rasterizer->clear(paperColor);
  } else if (bitmap->alpha && !transparentPage) {
    // The picture already there counts as opaque, so that new drawing composites over it.
    memset(bitmap->alpha, 255, (size_t)bitmap->width * bitmap->height);
  }
}

bool RasterOutputDev::flattensAtEnd() const {
  return clearOnBeginPage && !transparentPage && colorMode != mono1;
}

void RasterOutputDev::endPage() {
  dropGroups();
  // Content that ends inside a text object still shows its last glyphs.
  rasterizer->flushGlyphBatch();
  if (flattensAtEnd()) {
    // Leaves the row states for the next page, when the page had pending rows. The page is
    // opaque from here on: its alpha plane is set aside for the next page, left as it is
    // (rows no page drew on never take memory). The first flattening of a bitmap writes its
    // colours in full for the first time, so it gives back the alpha of the rows it has
    // passed as it goes: the colours and the alpha are never both held in full. Later pages
    // find the colours held already and keep their alpha's memory, which the next page
    // would otherwise take back a page fault at a time.
    rasterizer->compositeOverPaper(
        paperColor, colorsHeld ? Rasterizer::FlattenAlpha::unspecified : Rasterizer::FlattenAlpha::givenBack);
    bitmap->setAlphaPlaneAside();
    colorsHeld = true;
    if (!paperPending) rowStates.clear();
  } else if (paperPending) {
    rasterizer->readyAllRows();
    rasterizer->setPendingRows(nullptr);
    rowStates.clear();
    // The owner changed its mind during the page: the untouched pixels get the paper colour
    // they would have been cleared to.
    RasterBitmap* b = bitmap;
    int nc = rasterComponents(b->mode);
    unsigned char p[3] = {paperColor[0], paperColor[1], paperColor[2]};
    if (b->mode == bgr8) std::swap(p[0], p[2]);
    for (int y = 0; y < b->height; ++y) {
      unsigned char* row = b->row(y);
      const unsigned char* a = b->alpha + (size_t)y * b->width;
      for (int x = 0; x < b->width; ++x)
        if (!a[x]) memcpy(row + (size_t)x * nc, p, nc);
    }
  }
  paperPending = false;
  // The drawing's cancel object may not outlive its page.
  rasterizer->cancel = nullptr;
  if (fontManager) fontManager->dropIdleOutlines();
}

const RasterBitmap* RasterOutputDev::getBitmap() {
  if (rasterizer && rasterizer->bitmap == bitmap) rasterizer->readyAllRows();
  return bitmap;
}

RasterBitmap* RasterOutputDev::detachBitmap() {
  dropGroups();
  // A page detached before it ended: its rows must all be real for the new owner.
  if (rasterizer && rasterizer->bitmap == bitmap) {
    rasterizer->readyAllRows();
    rasterizer->setPendingRows(nullptr);
  }
  rowStates.clear();
  RasterBitmap* page = bitmap;
  // The new owner has no use for an alpha plane set aside for the next page.
  if (!page->alpha) page->dropAlphaPlane();
  bitmap = new RasterBitmap(1, 1, rowPad, colorMode, false, topDownRows);
  colorsHeld = false;
  clearOnBeginPage = true;
  return page;
}

void RasterOutputDev::setBitmap(RasterBitmap* bitmapA) {
  dropGroups();
  if (bitmapA == bitmap) return;
  // The rasterizer may still point at the old bitmap: it is replaced at the next page.
  delete rasterizer;
  rasterizer = nullptr;
  delete bitmap;
  bitmap = bitmapA;
  rowStates.clear();
  colorsHeld = true;
  colorMode = bitmap->mode;
  rasterizer = makeRasterizer(bitmap, cancel);
}

void RasterOutputDev::setTextRecolor(const unsigned char* rgb, bool onlyBlack) {
  memcpy(textRecolorColor, rgb, 3);
  textRecolor = &textRecolorColor;
  textRecolorOnlyBlack = onlyBlack;
}

unsigned char RasterOutputDev::colorToByte(int v) {
  long long b = ((long long)v * 255 + 0x8000) >> 16;
  return (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
}

int RasterOutputDev::getGroupDepth() const {
  int n = 0;
  for (RasterGroupFrame* f = groupStack; f; f = f->next) ++n;
  return n;
}
