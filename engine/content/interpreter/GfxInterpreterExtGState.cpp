// "gs": the parameters of an extended graphics state applied to the state and the device.
#include <cstdlib>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/base/Memory.h"

void GfxInterpreter::applyExtGState(SharedObject* object) {
  GfxExtGState* gs = (GfxExtGState*)object;
  int has = gs->presence;
  // Applied from the lowest presence bit up, as the device expects to hear of them.
  if (has & GfxExtGState::hasLineWidth) {
    state->setLineWidth(gs->lineWidth);
    device->lineWidthChanged(state);
  }
  if (has & GfxExtGState::hasLineCap) {
    state->setLineCap(gs->lineCap);
    device->lineCapChanged(state);
  }
  if (has & GfxExtGState::hasLineJoin) {
    state->setLineJoin(gs->lineJoin);
    device->lineJoinChanged(state);
  }
  if (has & GfxExtGState::hasMiterLimit) {
    state->setMiterLimit(gs->miterLimit);
    device->miterLimitChanged(state);
  }
  if (has & GfxExtGState::hasLineDash) {
    // The state owns its dash array; the ExtGState's stays with it.
    double* dash = nullptr;
    int length = gs->lineDash ? gs->lineDashLength : 0;
    if (length > 0) {
      dash = (double*)memAllocArray(length, (int)sizeof(double));
      for (int i = 0; i < length; ++i) dash[i] = gs->lineDash[i];
    }
    state->setLineDash(dash, length, gs->lineDashStart);
    device->dashChanged(state);
  }
  if (has & GfxExtGState::hasFlatness) {
    state->setFlatness(gs->flatness);
    device->flatnessChanged(state);
  }
  if (has & GfxExtGState::hasFont) {
    GfxFont* font = gs->fontRef.isRef() ? findFontByRef(gs->fontRef.ref.num, gs->fontRef.ref.gen) : nullptr;
    setFont(font, gs->fontSize);
  }
  if (has & GfxExtGState::hasBlendMode) {
    state->setBlendMode(gs->blendMode);
    device->blendModeChanged(state);
  }
  if (has & GfxExtGState::hasFillOpacity) {
    state->setFillOpacity(gs->fillOpacity);
    device->fillOpacityChanged(state);
  }
  if (has & GfxExtGState::hasStrokeOpacity) {
    state->setStrokeOpacity(gs->strokeOpacity);
    device->strokeOpacityChanged(state);
  }
  if (has & GfxExtGState::hasFillOverprint) {
    state->setFillOverprint(gs->fillOverprint);
    device->fillOverprintChanged(state);
  }
  if (has & GfxExtGState::hasStrokeOverprint) {
    state->setStrokeOverprint(gs->strokeOverprint);
    device->strokeOverprintChanged(state);
  }
  if (has & GfxExtGState::hasOverprintMode) {
    state->setOverprintMode(gs->overprintMode);
    device->overprintModeChanged(state);
  }
  if (has & GfxExtGState::hasStrokeAdjust) {
    state->setStrokeAdjust(gs->strokeAdjust);
    device->strokeAdjustChanged(state);
  }
  if (has & GfxExtGState::hasTransfer) {
    // The state takes one reference of each new function and drops its old ones.
    Function* funcs[4];
    for (int i = 0; i < 4; ++i) {
      funcs[i] = gs->transfer[i];
      if (funcs[i]) sharedIncRefThird(funcs[i]);
    }
    state->setTransfer(funcs);
    device->transferChanged(state);
  }
  if (has & GfxExtGState::hasSoftMask) {
    if (gs->softMaskNone) {
      device->clearSoftMask(state);
    } else if (gs->softMaskGroup) {
      // A group whose content comes back to this ExtGState is stopped by the loop check of
      // form content and by the soft-mask nesting limit.
      drawSoftMaskGroup(gs->softMaskGroup, gs->softMaskAlpha != 0, gs->softMaskTransfer, &gs->backdrop);
    }
  }
}
