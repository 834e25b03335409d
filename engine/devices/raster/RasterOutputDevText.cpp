// Text: the font of the current PDF font at the current size and matrix (rebuilt when the
// interpreter says the font changed), each glyph filled from the font's glyph rasters or
// outlines, stroked, recoloured, or collected into the clip of a clipping render mode. Type 3
// glyphs are in RasterOutputDevType3.cpp.

#include <cstdlib>
#include <cstring>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/fontengine/RasterFont.h"
#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/content/fontengine/RasterFontLoader.h"
#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"
#include "platform/os/Lock.h"

// Draws glyphs with a font that is rebuilt lazily: a state change only sets a flag, and the next
// glyph that is not invisible calls updateFont. Fonts come from the shared font manager and are
// made and released under its lock. Clipping render modes gather outlines in glyphClipPath, which
// endTextObject turns into the clip.
void RasterOutputDev::releaseFonts() {
  releaseCurrentFont();
  delete glyphClipPath;
  glyphClipPath = nullptr;
  releaseType3Caches();
}

// Takes the manager's lock itself, so updateFont calls it before locking.
void RasterOutputDev::releaseCurrentFont() {
  if (currentFont && fontManager) {
    OsLockGuard guard(&fontManager->lock);
    fontManager->releaseFont(currentFont);
  }
  currentFont = nullptr;
}

void RasterOutputDev::updateFont(GfxGraphicsState* state) {
  // Cleared before anything can fail: if no font results, later glyphs are skipped without another
  // attempt until the next change.
  fontChangePending = false;
  releaseCurrentFont();
  GfxFont* font = state->font;
  if (!font || font->getType() == gfxFontType3 || !fontManager) return;
  if (!RasterFontLoader::sizeIsDrawable(state)) return;
  OsLockGuard guard(&fontManager->lock);
  RasterFontFile* file = RasterFontLoader::loadFontFile(fontManager, font, xref);
  if (!file) return;
  double m[4];
  RasterFontLoader::textFontMatrix(state, m);
  int substitute = file->key->extra;
  // Scales only the horizontal part of the matrix: a factor of 0.9 narrows glyphs to 90% and keeps
  // their height.
  if (substitute >= 0 && substitute < 12) {
    double k = RasterFontLoader::substituteWidthScale(font, substitute);
    m[0] *= k;
    m[1] *= k;
  }
  currentFont = fontManager->makeFont(file, m, rasterizer->state->matrix);
  fontManager->releaseFontFile(file);
}

// Serves only composite fonts that are not embedded. The caller must release the result under the
// manager's lock.
RasterFont* RasterOutputDev::makeFallbackFont(GfxGraphicsState* state) {
  GfxFont* font = state->font;
  if (!font || font->getType() == gfxFontType3 || !fontManager || font->embeddedRef.num >= 0 ||
      !font->isCIDFont() || !RasterFontLoader::sizeIsDrawable(state)) {
    return nullptr;
  }
  OsLockGuard guard(&fontManager->lock);
  RasterFontFile* file = RasterFontLoader::loadFallbackFontFile(fontManager, font, xref);
  if (!file) return nullptr;
  double m[4];
  RasterFontLoader::textFontMatrix(state, m);
  RasterFont* fallback = fontManager->makeFont(file, m, rasterizer->state->matrix);
  fontManager->releaseFontFile(file);
  return fallback;
}

void RasterOutputDev::drawGlyph(GfxGraphicsState* state, double x, double y, double, double, double originX,
                                double originY, unsigned int code, int, const unsigned int* unicode,
                                int unicodeLength) {
  int mode = state->renderMode;
  // Leaves before the font update, so a pending change waits for the next glyph.
  if (mode == 3) return;
  if (fontChangePending) updateFont(state);
  if (!currentFont) return;

  // A glyph a non-embedded composite font lacks comes from the fallback font, when there is
  // one; spaces are never looked up there.
  RasterFont* font = currentFont;
  RasterFont* fallback = nullptr;
  if (unicodeLength > 0 && unicode[0] != 0x20 && !font->hasGlyph((int)code)) {
    fallback = makeFallbackFont(state);
    if (!fallback) return;
    font = fallback;
  }

  double gx = x - originX, gy = y - originY;
  // Even modes fill, modes 1, 2, 5 and 6 stroke, and 4 to 7 clip: mode 6 does all three, mode 7
  // only clips.
  bool fill = !(mode & 1) && !(state->fillColorSpace && state->fillColorSpace->isNonMarking());
  bool stroke = (mode == 1 || mode == 2 || mode == 5 || mode == 6) &&
                !(state->strokeColorSpace && state->strokeColorSpace->isNonMarking());
  bool clip = (mode & 4) != 0;
  // Clipping modes skip this test, since an unseen glyph still belongs to the clip.
  if (mode <= 3 && !rasterizer->isGlyphVisible(gx, gy, font)) {
    fill = stroke = false;
  }

  RasterVectorPath* path = nullptr;
  if (stroke || clip) {
    path = font->glyphOutline((int)code);
    if (path) path->offset(gx, gy);
  }
  RasterDrawState* ds = rasterizer->state;
  int savedStrokeAdjust = ds->strokeAdjust;
  // Adjustment is off for glyph strokes only and is put back at the end, so no return may be added
  // in between.
  if (stroke) ds->strokeAdjust = 0;

  RasterPixelColor savedFill, savedStroke;
  memcpy(savedFill, ds->fillColor, sizeof savedFill);
  memcpy(savedStroke, ds->strokeColor, sizeof savedStroke);
  bool recolouredFill = false, recolouredStroke = false;
  if (textRecolor) {
    auto isBlack = [](const RasterPixelColor c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; };
    if (fill && (!textRecolorOnlyBlack || isBlack(ds->fillColor))) {
      // The colours saved above are restored after painting, which confines the recolouring to
      // this glyph.
      rasterizer->setFillColor(*textRecolor);
      recolouredFill = true;
    }
    if (stroke && (!textRecolorOnlyBlack || isBlack(ds->strokeColor))) {
      memcpy(ds->strokeColor, *textRecolor, sizeof(RasterPixelColor));
      recolouredStroke = true;
    }
  }

  if (fill && stroke) {
    // Both operations use one outline; a glyph without an outline paints nothing here.
    if (path) {
      rasterizer->fill(path, false);
      rasterizer->stroke(path);
    }
  } else if (fill) {
    rasterizer->fillChar(gx, gy, (int)code, font);
  } else if (stroke && path) {
    rasterizer->stroke(path);
  }

  if (recolouredStroke) memcpy(ds->strokeColor, savedStroke, sizeof savedStroke);
  if (recolouredFill) rasterizer->setFillColor(savedFill);

  if (clip && path) {
    // The first outline becomes the clip path itself and is nulled here so that the delete below
    // spares it; later ones are appended and then freed.
    if (glyphClipPath) {
      glyphClipPath->append(*path);
    } else {
      glyphClipPath = path;
      path = nullptr;
    }
  }
  ds->strokeAdjust = savedStrokeAdjust;
  delete path;
  if (fallback) {
    OsLockGuard guard(&fontManager->lock);
    fontManager->releaseFont(fallback);
  }
}

void RasterOutputDev::endTextObject(GfxGraphicsState*) {
  // Batched glyphs must be painted before the clip narrows, or the new clip would cut them.
  rasterizer->flushGlyphBatch();
  if (glyphClipPath) {
    rasterizer->clipToPath(*glyphClipPath, false);
    delete glyphClipPath;
    glyphClipPath = nullptr;
  }
}
