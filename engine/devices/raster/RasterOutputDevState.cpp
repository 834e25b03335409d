// Graphics-state updates of the raster device: the interpreter's state is copied into the
// rasterizer's current draw state as it changes.
#include <cstring>

#include "engine/content/device/StateFanOut.h"
#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBlend.h"

namespace {

// The rasterizer keeps this many dash lengths; longer arrays are cut.
const int maxDashEntries = 20;

bool usableTransfer(Function* f) { return f && f->getInputSize() == 1 && f->getOutputSize() == 1; }

unsigned char transferByte(Function* f, int i) {
  double in = i / 255.0, out = 0;
  f->transform(&in, &out);
  double v = out * 255 + 0.5;
  // Functions clip their outputs to their range, which a file may set beyond 0..1.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : (unsigned char)v;
}

}  // namespace

void RasterOutputDev::convertColor(GfxColorSpace* space, const GfxColorValue* color, RasterPixelMode mode,
                                   RasterPixelColor out) {
  memset(out, 0, 3);
  if (!space) return;
  if (mode == mono1 || mode == mono8) {
    GfxColorComponent gray = 0;
    space->toGray(color, &gray);
    out[0] = colorToByte(gray);
  } else {
    GfxRGBValue rgb = {0, 0, 0};
    space->toRGB(color, &rgb);
    out[0] = colorToByte(rgb.r);
    out[1] = colorToByte(rgb.g);
    out[2] = colorToByte(rgb.b);
  }
}

void RasterOutputDev::saveState(GfxGraphicsState*) { rasterizer->saveState(); }

void RasterOutputDev::restoreState(GfxGraphicsState*) {
  // Without a saved level the rasterizer stays as it is (unbalanced content).
  rasterizer->restoreState();
  fontChangePending = true;
}

void RasterOutputDev::stateChanged(GfxGraphicsState* state) {
  // The matrix, blend mode, opacities and transfer are not part of a plain state change:
  // their own notifications carry them.
  notifyLineStyleAndColors(this, state);
  fontChangePending = true;
}

void RasterOutputDev::matrixChanged(GfxGraphicsState* state, double, double, double, double, double, double) {
  memcpy(rasterizer->state->matrix, state->ctm, sizeof(state->ctm));
}

void RasterOutputDev::dashChanged(GfxGraphicsState* state) {
  double lengths[maxDashEntries];
  int n = state->lineDashLength;
  if (n > maxDashEntries) n = maxDashEntries;
  if (n < 0 || !state->lineDash) n = 0;
  for (int i = 0; i < n; ++i) {
    double v = state->lineDash[i];
    lengths[i] = v > 0 ? v : 0;  // negative (and not-a-number) lengths count as 0
  }
  rasterizer->setDash(state->lineDashStart, lengths, n);
}

void RasterOutputDev::lineJoinChanged(GfxGraphicsState* state) {
  rasterizer->state->lineJoin = state->lineJoin;
}

void RasterOutputDev::lineCapChanged(GfxGraphicsState* state) { rasterizer->state->lineCap = state->lineCap; }

void RasterOutputDev::miterLimitChanged(GfxGraphicsState* state) {
  rasterizer->state->miterLimit = state->miterLimit;
}

void RasterOutputDev::lineWidthChanged(GfxGraphicsState* state) {
  rasterizer->state->lineWidth = state->lineWidth;
}

void RasterOutputDev::fillColorChanged(GfxGraphicsState* state) {
  // A Type 3 glyph with a box paints coverage: its own colours do not count.
  if (drawingType3Coverage()) return;
  RasterPixelColor c;
  convertColor(state->fillColorSpace, &state->fillColor, colorMode, c);
  rasterizer->setFillColor(c);
}

void RasterOutputDev::strokeColorChanged(GfxGraphicsState* state) {
  if (drawingType3Coverage()) return;
  convertColor(state->strokeColorSpace, &state->strokeColor, colorMode, rasterizer->state->strokeColor);
}

void RasterOutputDev::blendModeChanged(GfxGraphicsState* state) {
  int mode = state->blendMode;
  RasterBlendFunction f = mode >= 0 && mode < 16 ? rasterBlendTable[mode] : nullptr;
  // Glyphs shown before the change keep the mode they were shown in.
  if (f != rasterizer->state->blendFunction) rasterizer->flushGlyphBatch();
  rasterizer->state->blendFunction = f;
}

void RasterOutputDev::fillOpacityChanged(GfxGraphicsState* state) {
  rasterizer->setFillAlpha(state->fillOpacity);
}

void RasterOutputDev::strokeOpacityChanged(GfxGraphicsState* state) {
  rasterizer->state->strokeAlpha = state->strokeOpacity;
}

void RasterOutputDev::transferChanged(GfxGraphicsState* state) {
  rasterizer->flushGlyphBatch();
  RasterDrawState* st = rasterizer->state;
  unsigned char* tables[4] = {st->transferRed, st->transferGreen, st->transferBlue, st->transferGray};
  Function** t = state->transfer;
  bool all = usableTransfer(t[0]) && usableTransfer(t[1]) && usableTransfer(t[2]) && usableTransfer(t[3]);
  for (int k = 0; k < 4; ++k) {
    Function* f = all ? t[k] : usableTransfer(t[0]) ? t[0] : nullptr;
    for (int i = 0; i < 256; ++i) tables[k][i] = f ? transferByte(f, i) : (unsigned char)i;
  }
}

void RasterOutputDev::fontChanged(GfxGraphicsState*) { fontChangePending = true; }

void RasterOutputDev::setInShading(bool inShading) { rasterizer->inShading = inShading; }

bool RasterOutputDev::isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                                   GfxGraphicsState* state, const PdfRef*) {
  if (state && (state->clipXMin > state->clipXMax || state->clipYMin > state->clipYMax)) return false;
  return rasterizer->isBoxVisible(kind == outputDevBoxStroke, matrix, x0, y0, x1, y1);
}
