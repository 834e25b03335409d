/*
 * Replays recorded path painting, clipping and shading by handing the stored object back to the
 * interpreter. The operator keeps its reference across replays and gives it up in its destructor.
 * Execution uses the state and device found in gi and ignores the ones passed in.
 */
#include "engine/content/interpreter/oplist/GfxOpPathOps.h"

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/core/base/SharedObject.h"

GfxOpPathBase::~GfxOpPathBase() { sharedPathRelease(path); }

// A null path counts as no points, so a stroke without a path costs 17 * (0 + 4) = 68.
int GfxOpPathBase::pointCount() const { return path ? path->length : 0; }

void GfxOpStroke::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->strokeRecordedPath(path, clipMode);
}

void GfxOpFill::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->fillRecordedPath(path, evenOdd, clipMode);
}

void GfxOpFillStroke::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->fillStrokeRecordedPath(path, evenOdd, clipMode);
}

void GfxOpClip::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  // Stands in for the state's own path while clipping; the state counts it meanwhile.
  GfxGraphicsState* state = gi->state;
  GfxPathData* own = state->path;
  path->incRef();
  state->path = path;
  state->clip();
  if (clipMode == 1)
    gi->device->clipToPath(state);
  else
    gi->device->clipToPathEvenOdd(state);
  // Balances the incRef above by releasing the path the state holds after the calls; only then
  // does the state's own path go back.
  sharedPathRelease(gi->state->path);
  gi->state->path = own;
}

GfxOpShFill::~GfxOpShFill() { ReleaseSharedObject(shading); }

void GfxOpShFill::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { gi->paintShading(shading); }
