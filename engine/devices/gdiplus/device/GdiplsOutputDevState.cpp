// State updates of the GDI+ device: each converts one piece of the interpreter's graphics
// state into device terms in the renderer's current level.
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/device/StateFanOut.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"

// Copies the interpreter's graphics state into the renderer's current level, one property per
// callback. Lengths such as dashes and line width are scaled by the ctm on the way, and colours
// become RGB bytes, so painting code can use the renderer's state as it stands. Saving and
// restoring move the renderer between levels. The font is not converted here: callbacks only set
// fontChangePending, and the next glyph drawn loads it. Without a renderer, nothing is converted.
void GdiplsOutputDev::saveState(GfxGraphicsState* state) {
  if (renderer) renderer->saveState();
}

void GdiplsOutputDev::restoreState(GfxGraphicsState* state) {
  if (renderer) renderer->restoreState();
  // The loaded font belongs to the device and not to the renderer's levels, so after a restore it
  // may be that of the inner level.
  fontChangePending = 1;
}

void GdiplsOutputDev::stateChanged(GfxGraphicsState* state) {
  notifyLineStyleAndColors(this, state);
  fontChangePending = 1;
}

void GdiplsOutputDev::matrixChanged(GfxGraphicsState* state, double, double, double, double, double, double) {
  // Dash and width are stored in device units and go stale when the matrix changes. The new matrix
  // is read from state->ctm; the six arguments are not used.
  dashChanged(state);
  lineJoinChanged(state);
  lineCapChanged(state);
  lineWidthChanged(state);
}

void GdiplsOutputDev::dashChanged(GfxGraphicsState* state) {
  if (!renderer) return;
  double lengths[gdiplsMaxDashes], phase = 0;
  int n = scaleDashToDevice(state->lineDash, state->lineDashLength, state->lineDashStart,
                            lineScaleFactor(state->ctm), lengths, &phase);
  renderer->setDash(phase, lengths, n);
}

void GdiplsOutputDev::flatnessChanged(GfxGraphicsState* state) {
  if (renderer) renderer->state->flatness = deviceFlatness(state->flatness);
}

void GdiplsOutputDev::lineJoinChanged(GfxGraphicsState* state) {
  if (renderer) renderer->state->lineJoin = state->lineJoin;
}

void GdiplsOutputDev::lineCapChanged(GfxGraphicsState* state) {
  if (renderer) renderer->state->lineCap = state->lineCap;
}

void GdiplsOutputDev::miterLimitChanged(GfxGraphicsState* state) {
  // The limit is a ratio of miter length to line width, so it needs no scaling.
  if (renderer) renderer->state->miterLimit = state->miterLimit;
}

void GdiplsOutputDev::lineWidthChanged(GfxGraphicsState* state) {
  // A width of 2 under a scale factor of 1.5 is stored as 3.
  if (renderer) renderer->state->lineWidth = state->lineWidth * lineScaleFactor(state->ctm);
}

namespace {

void colorBytes(GfxColorSpace* space, const GfxColorValue* color, unsigned char* out) {
  GfxRGBValue rgb = {0, 0, 0};
  // Without a colour space the components stay zero, which is black.
  if (space) space->toRGB(color, &rgb);
  out[0] = colorComponentByte(rgb.r);
  out[1] = colorComponentByte(rgb.g);
  out[2] = colorComponentByte(rgb.b);
  out[3] = 0;
}

}  // namespace

void GdiplsOutputDev::fillColorChanged(GfxGraphicsState* state) {
  if (!renderer) return;
  unsigned char rgb[4];
  colorBytes(state->fillColorSpace, &state->fillColor, rgb);
  renderer->setFillColor(rgb);
}

void GdiplsOutputDev::strokeColorChanged(GfxGraphicsState* state) {
  if (!renderer) return;
  unsigned char rgb[4];
  colorBytes(state->strokeColorSpace, &state->strokeColor, rgb);
  renderer->setStrokeColor(rgb);
}

void GdiplsOutputDev::blendModeChanged(GfxGraphicsState* state) {
  if (!renderer) return;
  int mode = state->blendMode;
  // A mode outside 0 to 15 must not index the table; it selects no blend function.
  renderer->state->blendFunction = (mode >= 0 && mode < 16) ? blendFunctionTable[mode] : nullptr;
}

void GdiplsOutputDev::fillOpacityChanged(GfxGraphicsState* state) {
  if (!renderer) return;
  GdiplsDrawState* s = renderer->state;
  // The result depends on the blend function already stored and on the previous opacity, so a
  // blend mode set together with an opacity has to be applied first.
  s->fillOpacity = blendedOpacity(s->blendFunction, s->fillOpacity, state->fillOpacity);
}

void GdiplsOutputDev::strokeOpacityChanged(GfxGraphicsState* state) {
  if (!renderer) return;
  GdiplsDrawState* s = renderer->state;
  s->strokeOpacity = blendedOpacity(s->blendFunction, s->strokeOpacity, state->strokeOpacity);
}

void GdiplsOutputDev::fillColorSpaceChanged(GfxGraphicsState* state) {
  // A missing space leaves the previous kind in place.
  if (renderer && state->fillColorSpace)
    renderer->state->fillColorSpaceKind = state->fillColorSpace->getKind();
}

void GdiplsOutputDev::strokeColorSpaceChanged(GfxGraphicsState* state) {
  if (renderer && state->strokeColorSpace)
    renderer->state->strokeColorSpaceKind = state->strokeColorSpace->getKind();
}

void GdiplsOutputDev::transferChanged(GfxGraphicsState* state) {
  if (renderer) renderer->state->setTransfer(state->transfer);
}

void GdiplsOutputDev::fontChanged(GfxGraphicsState* state) { fontChangePending = 1; }
