/*
 * Sets up a GDI+ drawing surface, keeps a linked stack of drawing states and switches drawing into
 * a layer while a soft mask is active. The current Graphics pointer is the shared piece: setting a
 * mask points it at the layer, and finishing the mask composites the layer and points it back at
 * the parent. Saved GDI+ states belong to the Graphics they were taken from, so a level's mask
 * must be finished before its saved state is restored. Teardown and page reset both unwind the
 * stack through the same restore step, which reports when the bottom level is reached.
 */
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/PtrList.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/GdiplsSoftMaskLayer.h"

GdiplsRenderer::GdiplsRenderer(int width, int height, int bitmapKind, GpGraphics* callerGraphics,
                               bool lowQuality, int drawMode)
    : target(nullptr),
      state(nullptr),
      ownsGraphics(false),
      width(width),
      height(height),
      bitmapKind(bitmapKind),
      lowQuality(lowQuality),
      drawMode(drawMode),
      graphics(nullptr) {
  // With a caller's Graphics no target exists, and a null target is what later marks drawing on a
  // foreign surface.
  if (!callerGraphics) target = new GdiplsBitmap(width, height, bitmapKind);
  init(callerGraphics);
}

// The bitmap belongs to the renderer from here on, and the destructor deletes it unless target has
// been nulled.
GdiplsRenderer::GdiplsRenderer(GdiplsBitmap* bitmap, int drawMode)
    : target(bitmap),
      state(nullptr),
      ownsGraphics(false),
      width(bitmap->width),
      height(bitmap->height),
      bitmapKind(bitmap->kind),
      lowQuality(drawMode != 0),
      drawMode(drawMode),
      graphics(nullptr) {
  init(nullptr);
}

void GdiplsRenderer::init(GpGraphics* callerGraphics) {
  state = new GdiplsDrawState();
  maskPalette = alphaRampPalette = monoGlyphPalette = nullptr;
  // Slots without a usable bold entry stay null, which the destructor can pass to free without
  // harm.
  for (auto& p : boldPalettes) p = nullptr;
  collectedRects = nullptr;
  ownGraphics = nullptr;
  antialiasSetting = gEngineSettings ? gEngineSettings->getAntialias() : true;

  if (callerGraphics) {
    // For other bitmap kinds, or when GDI+ can't make a Graphics, the pointer stays null; the
    // drawing methods test for that.
    graphics = callerGraphics;
  } else if (target && (bitmapKind == 1 || bitmapKind == 2) && target->getBitmap()) {
    gdip::GdipGetImageGraphicsContext(target->getBitmap(), &graphics);
    if (graphics) {
      ownsGraphics = true;
      // Kept apart from graphics, which changes under a soft mask. Comparing the two tells whether
      // drawing reaches the target directly.
      ownGraphics = graphics;
      gdip::GdipSetPageUnit(graphics, Gdiplus::UnitWorld);
    }
  }
  if (graphics) {
    // The best settings are applied first and then overridden. Switching anti-aliasing off also
    // makes text single-bit, while low quality alone lowers smoothing and interpolation and keeps
    // the text hint.
    gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeHighQuality);
    gdip::GdipSetInterpolationMode(graphics, (Gdiplus::InterpolationMode)gdiplsInterpolationMode);
    gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    gdip::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
    if (!antialiasSetting) {
      gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
      gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeLowQuality);
      gdip::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintSingleBitPerPixel);
      gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    }
    if (lowQuality) {
      gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
      gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeLowQuality);
    }
    // A caller's clip is left as it came.
    if (!callerGraphics) gdip::GdipSetClipRectI(graphics, 0, 0, width, height, Gdiplus::CombineModeReplace);
  }

  maskPalette = makeGdiplusPalette(2, Gdiplus::PaletteFlagsHasAlpha);
  // In both two-colour palettes index 0 is fully transparent and index 1 is opaque black.
  maskPalette->Entries[0] = 0x00FFFFFF;
  maskPalette->Entries[1] = 0xFF000000;
  monoGlyphPalette = makeGdiplusPalette(2, Gdiplus::PaletteFlagsHasAlpha);
  monoGlyphPalette->Entries[0] = 0x00FFFFFF;
  monoGlyphPalette->Entries[1] = 0xFF000000;
  alphaRampPalette = makeGdiplusPalette(256, Gdiplus::PaletteFlagsHasAlpha);
  // Index i becomes black with alpha i, so 128 gives 0x80000000 and an 8-bit coverage bitmap draws
  // as black ink.
  for (int i = 0; i < 256; ++i) alphaRampPalette->Entries[i] = (Gdiplus::ARGB)i << 24;

  // The table is shared by all renderers. One not loaded yet is filled with zeros, and the loop
  // below then makes no bold palettes.
  if (!boldGlyphTable.loaded) {
    for (BoldGlyphEntry& e : boldGlyphTable.entries) e = BoldGlyphEntry{0, 0};
    boldGlyphTable.loaded = true;
  }
  for (int i = 0; i < 10; ++i) {
    const BoldGlyphEntry& e = boldGlyphTable.entries[i];
    if (e.threshold < 1 || e.percent < 1) continue;
    boldPalettes[i] = makeGdiplusPalette(256, Gdiplus::PaletteFlagsHasAlpha);
    for (int j = 0; j < 256; ++j) boldPalettes[i]->Entries[j] = (Gdiplus::ARGB)boldAlpha(j, e.percent) << 24;
  }
  // Uses the globals that recordOsVersion fills, so it must run before a renderer is constructed
  // for this flag to reflect the system.
  isWindows7 = osMajorVersion == 6 && osMinorVersion == 1;
}

// The order matters: masks are composited while their parent Graphics still exists, the levels are
// popped, and the Graphics goes before the bitmap it draws on. The palettes are released with
// free, so they must come from malloc.
GdiplsRenderer::~GdiplsRenderer() {
  finishSoftMaskLayer();
  while (restoreState() == 0) {
  }
  popLevel();  // the bottom level
  if (ownsGraphics && graphics) gdip::GdipDeleteGraphics(graphics);
  delete target;
  free(maskPalette);
  free(alphaRampPalette);
  free(monoGlyphPalette);
  for (auto& p : boldPalettes) free(p);
}

// Four bytes are copied, not three, so the caller's colour must have a fourth readable byte.
void GdiplsRenderer::setStrokeColor(const unsigned char* rgb) { memcpy(state->strokeColor, rgb, 4); }

void GdiplsRenderer::setFillColor(const unsigned char* rgb) { memcpy(state->fillColor, rgb, 4); }

void GdiplsRenderer::setDash(double phase, const double* lengths, int count) {
  state->setDash(phase, lengths, count);
}

// What was drawn under a collecting mask reaches the raster patches: through the areas that
// transparency groups under it recorded themselves, or else through the mask's whole area.
void GdiplsRenderer::recordUncoveredMaskArea(GdiplsSoftMaskLayer* layer) {
  if (!layer || layer->collectMark < 0 || !collectedRects || !layer->mask) return;
  // collectMark holds the list's length from when the mask was set. An unchanged length means
  // nothing under the mask recorded an area, so the mask's whole rectangle is added.
  if (collectedRects->length == layer->collectMark)
    collectedRects->append(new GdiplsRect{layer->x, layer->y, layer->mask->width, layer->mask->height});
  // Resetting the mark keeps a later call for the same layer from adding the area twice.
  layer->collectMark = -1;
}

void GdiplsRenderer::finishSoftMaskLayer() {
  // Only the level that owns the mask may finish its layer; a level without ownership leaves it
  // running.
  if (!state || !state->ownsSoftMask || !state->softMaskLayer) return;
  GdiplsSoftMaskLayer* layer = state->softMaskLayer;
  recordUncoveredMaskArea(layer);
  // The parent takes over again even when compositing failed, so drawing goes on somewhere.
  layer->finish();
  graphics = layer->parent;
  delete layer;
  state->softMaskLayer = nullptr;
}

void GdiplsRenderer::setSoftMask(GdiplsBitmap* mask, int x, int y) {
  // The layer was built on the old mask, so it must be composited before that mask is deleted.
  finishSoftMaskLayer();
  if (state->ownsSoftMask) delete state->softMask;
  state->softMask = mask;
  state->softMaskX = x;
  state->softMaskY = y;
  // Set for a null mask too, which also means a mask this level didn't own is let go without being
  // deleted.
  state->ownsSoftMask = 1;
  state->softMaskLayer = nullptr;
  if (mask) {
    // Printing onto the printer's Graphics while collecting raster areas: a 32-bit layer
    // drawn onto a printer loses its alpha on the way (the masked content prints as a black
    // block), so what is drawn under the mask goes to the raster patches (the mask's area,
    // unless groups under it record their own, smaller areas) and the layer only swallows it.
    const bool collect = collectedRects && !target && lowQuality && drawMode >= 3;
    GdiplsSoftMaskLayer* layer = new GdiplsSoftMaskLayer(graphics, mask, x, y, collect);
    if (collect) layer->collectMark = collectedRects->length;
    state->softMaskLayer = layer;
    // If the layer has no Graphics, drawing carries on directly on the current one.
    if (layer->layerGraphics) graphics = layer->layerGraphics;
  }
}

void GdiplsRenderer::saveState() {
  GdiplsDrawState* level = new GdiplsDrawState(state);
  level->next = state;
  state = level;
  Gdiplus::GraphicsState token = 0;
  if (graphics) gdip::GdipSaveGraphics(graphics, &token);
  // The token is stored in the new level, so restoreState must use it before popping that level.
  state->savedGraphicsState = token;
}

void GdiplsRenderer::popLevel() {
  GdiplsDrawState* level = state;
  if (!level) return;
  state = level->next;
  if (level->ownsSoftMask) {
    // The layer is deleted here without being composited, so callers finish it first.
    recordUncoveredMaskArea(level->softMaskLayer);
    delete level->softMaskLayer;
    delete level->softMask;
  }
  delete level;
}

int GdiplsRenderer::restoreState() {
  finishSoftMaskLayer();
  // Finishing the mask has put back the Graphics that was current when the mask was set; the token
  // would not be valid on the layer's Graphics.
  if (state->savedGraphicsState && graphics) gdip::GdipRestoreGraphics(graphics, state->savedGraphicsState);
  // The bottom level is never popped here, and this result ends the unwinding loops.
  if (!state->next) return 4;
  popLevel();
  return 0;
}

void GdiplsRenderer::resetForPage() {
  while (restoreState() == 0) {
  }
  if (state->softMask) setSoftMask(nullptr, 0, 0);
  state->blendFunction = nullptr;
  state->fillOpacity = state->strokeOpacity = 1.0;
  state->fillColorSpaceKind = state->strokeColorSpaceKind = 2;
  state->setTransfer(nullptr);
  if (graphics && target) gdip::GdipSetClipRectI(graphics, 0, 0, width, height, Gdiplus::CombineModeReplace);
}

void GdiplsRenderer::clear(unsigned char r, unsigned char g, unsigned char b, unsigned char alpha) {
  // Painting with a transparent brush would leave the pixels as they were, so a clear to alpha 0
  // writes them directly, in blue, green, red, alpha order and regardless of the clip.
  if (alpha == 0 && target && target->getBitmap()) {
    GdipBitmapLock lock(target->getBitmap(), 0, 0, width, height, gdipLockReadWrite, PixelFormat32bppARGB);
    if (lock.locked) {
      for (int y = 0; y < height; ++y) {
        unsigned char* p = lock.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
          p[0] = b;
          p[1] = g;
          p[2] = r;
          p[3] = 0;
        }
      }
      return;
    }
  }
  if (!graphics) return;
  GdipSolidBrush brush(((Gdiplus::ARGB)alpha << 24) | ((Gdiplus::ARGB)r << 16) | ((Gdiplus::ARGB)g << 8) | b);
  gdip::GdipFillRectangleI(graphics, brush.brush(), 0, 0, width, height);
}

Gdiplus::ARGB GdiplsRenderer::makeArgb(const unsigned char* rgb, double opacity, int colorSpaceKind) const {
  double a = opacity * 255.0;
  // The opacity is clamped and the fraction dropped: 0.5 gives 127.5 and so alpha 127. The
  // transfer tables below change only the colours, not the alpha.
  unsigned int alpha = a >= 255 ? 255 : a > 0 ? (unsigned int)(int)a : 0;
  unsigned int r = rgb[0], g = rgb[1], b = rgb[2];
  if (state->appliesTransfer(colorSpaceKind)) {
    r = state->transferTables[0][r];
    g = state->transferTables[1][g];
    b = state->transferTables[2][b];
  }
  return alpha << 24 | r << 16 | g << 8 | b;
}

bool GdiplsRenderer::isVisible(int x, int y, int w, int h) const {
  if (!graphics) return false;
  // Starts as FALSE so that a failed query counts as not visible.
  BOOL visible = FALSE;
  gdip::GdipIsVisibleRectI(graphics, x, y, w, h, &visible);
  return visible != FALSE;
}
