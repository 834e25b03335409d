// Path painting and clipping of the GDI+ device: the state's path in device pixels handed to
// the renderer.
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/arith/GdiplsPathConversion.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/rasterizer/RasterVectorPath.h"

// Turns the current path into device pixels and has the renderer stroke it, fill it or clip to it.
// Every operation follows one pattern: convertPath applies the ctm, the renderer uses the result,
// and the caller deletes it. Colours are not converted here; fills use what the renderer's current
// state already holds, so colour updates must have arrived before.
RasterVectorPath* GdiplsOutputDev::convertPath(GfxGraphicsState* state, bool dropOnePoint) {
  return convertGfxPath(state->ctm, state->path, dropOnePoint);
}

namespace {

// A missing colour space counts as marking.
bool nonMarking(GfxColorSpace* space) { return space && space->isNonMarking(); }

}  // namespace

void GdiplsOutputDev::strokePath(GfxGraphicsState* state) {
  if (drawOption || !renderer || nonMarking(state->strokeColorSpace)) return;
  // Strokes pass false and fills true: a one-point subpath can leave a dot when stroked, but has
  // no area to fill.
  RasterVectorPath* path = convertPath(state, false);
  renderer->strokePath(path);
  delete path;
}

void GdiplsOutputDev::fillPath(GfxGraphicsState* state) {
  if (drawOption || !renderer || nonMarking(state->fillColorSpace)) return;
  RasterVectorPath* path = convertPath(state, true);
  renderer->fillPath(path, false, renderer->state->fillColor);
  delete path;
}

void GdiplsOutputDev::fillPathEvenOdd(GfxGraphicsState* state) {
  if (drawOption || !renderer || nonMarking(state->fillColorSpace)) return;
  RasterVectorPath* path = convertPath(state, true);
  renderer->fillPath(path, true, renderer->state->fillColor);
  delete path;
}

void GdiplsOutputDev::clipToPath(GfxGraphicsState* state) {
  // Unlike painting, clipping ignores drawOption and the colour space, because the clip also
  // governs what is drawn later.
  if (!renderer) return;
  RasterVectorPath* path = convertPath(state, true);
  renderer->clipToPath(path, false);
  delete path;
}

void GdiplsOutputDev::clipToPathEvenOdd(GfxGraphicsState* state) {
  if (!renderer) return;
  RasterVectorPath* path = convertPath(state, true);
  renderer->clipToPath(path, true);
  delete path;
}

void GdiplsOutputDev::clipToStrokeOutline(GfxGraphicsState* state) {
  if (!renderer) return;
  RasterVectorPath* path = convertPath(state, false);
  renderer->clipToStrokeOutline(path);
  delete path;
}
