// Text of the GDI+ device: glyphs of ordinary fonts from the font manager shared with the
// raster device, drawn as glyph images or outlines; outlines of clipping render modes gathered
// until the text object ends.
#include <cmath>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/fontengine/RasterFont.h"
#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/content/fontengine/RasterFontLoader.h"
#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/rasterizer/RasterVectorPath.h"

// Draws text glyph by glyph, loading the font only when a glyph needs it. A font or state change
// sets fontChangePending; drawGlyph then calls updateFont, which releases the old font and builds
// one for the current text and device matrices. Each glyph is painted as an image or an outline
// according to its size and render mode. Clipping modes also collect outlines in glyphClipPath,
// which endTextObject turns into the clip. If no font can be made, drawGlyph draws nothing.
void GdiplsOutputDev::updateFont(GfxGraphicsState* state) {
  fontChangePending = 0;
  releaseFont();
  GfxFont* gfxFont = state->font;
  if (!gfxFont || gfxFont->getType() == gfxFontType3 || !fontManager || !renderer) return;
  if (!RasterFontLoader::sizeIsDrawable(state)) return;
  // The font manager is shared, so its lock is held until this method returns.
  OsLockGuard guard(&fontManager->lock);
  RasterFontFile* file = RasterFontLoader::loadFontFile(fontManager, gfxFont, xref);
  if (!file) return;
  double m11, m12, m21, m22;
  state->getFontMatrix(&m11, &m12, &m21, &m22);
  // A standard font standing in for a missing one is narrowed to the document's widths.
  int substitute = file->key ? file->key->extra : -1;
  if (substitute >= 0 && substitute < 12) {
    double scale = RasterFontLoader::substituteWidthScale(gfxFont, substitute);
    m11 *= scale;
    m12 *= scale;
  }
  double textMatrix[4] = {m11, -m12, m21, -m22};
  // A nearly flat matrix is replaced by a tiny upright one: 0.05 0 0 0.05 has a determinant of
  // 0.0025 and becomes 0.01 0 0 0.01. The negated comparison also catches a NaN.
  if (!(std::fabs(textMatrix[0] * textMatrix[3] - textMatrix[1] * textMatrix[2]) >= 0.01)) {
    textMatrix[0] = textMatrix[3] = 0.01;
    textMatrix[1] = textMatrix[2] = 0;
  }
  const double* m = renderer->state->matrix;
  double deviceMatrix[4] = {m[0], m[1], m[2], m[3]};
  font = fontManager->makeFont(file, textMatrix, deviceMatrix);
  fontManager->releaseFontFile(file);
}

namespace {

bool marks(GfxColorSpace* space) { return !space || !space->isNonMarking(); }

// The font's outline of a code in device pixels at (px, py), y downwards; null without one.
RasterVectorPath* deviceGlyphOutline(RasterFont* font, int code, double px, double py) {
  RasterVectorPath* outline = font->glyphOutline(code);
  if (!outline) return nullptr;
  // The flipped copy is a separate path, so the font's outline is deleted here and the caller owns
  // the result.
  RasterVectorPath* placed = RasterVectorPath::copyFlipped(*outline);
  delete outline;
  if (placed) placed->offset(px, py);
  return placed;
}

}  // namespace

void GdiplsOutputDev::drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                                double originX, double originY, unsigned int code, int nBytes,
                                const unsigned int* unicode, int unicodeLength) {
  int mode = state->renderMode;
  if (mode == 3 || drawOption || !renderer) return;
  if (fontChangePending) updateFont(state);
  if (!font) return;
  // The low two bits choose the painting: 0 fills, 1 strokes, 2 does both, 3 neither. Bit 4 adds
  // clipping, so mode 6 does all three and mode 7 only clips.
  bool fill = !(mode & 1) && marks(state->fillColorSpace);
  bool stroke = ((mode & 3) == 1 || (mode & 3) == 2) && marks(state->strokeColorSpace);
  bool clip = (mode & 4) != 0;
  if (!fill && !stroke && !clip) return;
  double px, py;
  state->transform(x - originX, y - originY, &px, &py);
  // With y downwards the top edge is py - yMax: 300 and 12 give row 288. Clipping glyphs skip the
  // test, as their outlines count towards the clip even off the page.
  if (!clip && !renderer->isVisible((int)(font->xMin + px), (int)(py - font->yMax), font->xMax - font->xMin,
                                    font->yMax - font->yMin))
    return;
  if (fill || stroke) {
    if (!font->hasGlyphImages() || font->pixelSize > maxBitmapGlyph) {
      ++glyphOutlinesDrawn;
      renderer->drawGlyphOutline((int)code, font, mode, px, py);
    } else {
      ++glyphImagesDrawn;
      bool bold = (mode & 3) == 2 && renderer->fillMatchesStroke();
      if (fill) {
        if (bold) renderer->strokeGlyphOutline((int)code, font, drawMode <= 0 ? 100 : 255, px, py);
        drawFontGlyph((int)code, font, px, py, renderer);
      }
      if (!bold && stroke) {
        RasterVectorPath* path = deviceGlyphOutline(font, (int)code, px, py);
        if (path) renderer->strokePath(path);
        delete path;
      }
    }
  }
  if (clip) {
    RasterVectorPath* path = deviceGlyphOutline(font, (int)code, px, py);
    if (path) {
      // The first outline becomes the collected path itself; later ones are appended to it and
      // deleted.
      if (!glyphClipPath) {
        glyphClipPath = path;
      } else {
        glyphClipPath->appendForGdiplus(*path);
        delete path;
      }
    }
  }
}

// The clip waits for the end of the text object because it is the union of all glyphs; clipping to
// each in turn would leave only their overlap.
void GdiplsOutputDev::endTextObject(GfxGraphicsState* state) {
  if (!glyphClipPath) return;
  if (renderer) renderer->clipToPath(glyphClipPath, false);
  delete glyphClipPath;
  glyphClipPath = nullptr;
}
