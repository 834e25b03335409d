// Fonts, glyphs and Type 3 glyphs of the raster device. Not drawn yet: glyphs of ordinary
// fonts are skipped, and Type 3 glyph procedures run as plain content (beginType3Glyph
// answers false).
#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/raster/device/RasterOutputDev.h"
#include "engine/raster/rasterizer/RasterVectorPath.h"

void RasterOutputDev::releaseFonts() {
  if (currentFont && fontManager) {
    OsLockGuard guard(&fontManager->lock);
    fontManager->releaseFont(currentFont);
  }
  currentFont = nullptr;
  delete glyphClipPath;
  glyphClipPath = nullptr;
}

void RasterOutputDev::drawGlyph(GfxGraphicsState*, double, double, double, double, double,
                                double, unsigned int, int, const unsigned int*, int) {}

bool RasterOutputDev::beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx,
                                      double dy, unsigned int code, const unsigned int* unicode,
                                      int unicodeLength) {
  return OutputDev::beginType3Glyph(state, x, y, dx, dy, code, unicode, unicodeLength);
}

void RasterOutputDev::endType3Glyph(GfxGraphicsState*) {}

void RasterOutputDev::setType3GlyphWidth(GfxGraphicsState*, double, double) {}

void RasterOutputDev::setType3GlyphBox(GfxGraphicsState*, double, double, double, double,
                                       double, double) {}

void RasterOutputDev::endTextObject(GfxGraphicsState*) { rasterizer->flushGlyphBatch(); }
