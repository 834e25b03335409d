// The "sh" operator: a shading painted over the whole current clip region, and the dispatch
// of a shading to the painter of its type.
#include <cmath>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/interpreter/oplist/GfxOpPathOps.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/core/base/SharedObject.h"

void GfxInterpreter::opShFill(PdfObject* args, int) { opShadingFill(args[0].getName()); }

void GfxInterpreter::opShadingFill(const char* name) {
  // The lookup reports a name that no resource level holds.
  SharedObject* shading = findShading(name);
  if (!shading) return;
  // While an operator list is recorded the shading goes into the list, which keeps this
  // reference, instead of being painted.
  if (opList) {
    opList->append(new GfxOpShFill((GfxShading*)shading));
    return;
  }
  paintShading((GfxShading*)shading);
  ReleaseSharedObject(shading);
}

void GfxInterpreter::clipToShadingAndTakeItsSpace(GfxShading* shading) {
  if (shading->hasBBox) {
    state->moveTo(shading->bboxXMin, shading->bboxYMin);
    state->lineTo(shading->bboxXMax, shading->bboxYMin);
    state->lineTo(shading->bboxXMax, shading->bboxYMax);
    state->lineTo(shading->bboxXMin, shading->bboxYMax);
    state->closePath();
    state->clip();
    device->clipToPath(state);
    state->clearPath();
  }
  if (shading->colorSpace) {
    sharedIncRef(shading->colorSpace);
    state->setFillColorSpace(shading->colorSpace);
    device->fillColorSpaceChanged(state);
  }
}

void GfxInterpreter::paintShading(GfxShading* shading) {
  double xMin, yMin, xMax, yMax;
  state->getUserClipBox(&xMin, &yMin, &xMax, &yMax);
  if (!device->isBoxVisible(xMin, yMin, xMax, yMax, outputDevBoxFill, nullptr, state, nullptr)) return;
  if (!device->needsNonText() || !contentVisible) return;
  if (shading->hasBBox) {
    // A BBox may name its corners in any order.
    xMin = fmax(xMin, fmin(shading->bboxXMin, shading->bboxXMax));
    yMin = fmax(yMin, fmin(shading->bboxYMin, shading->bboxYMax));
    xMax = fmin(xMax, fmax(shading->bboxXMin, shading->bboxXMax));
    yMax = fmin(yMax, fmax(shading->bboxYMin, shading->bboxYMax));
    if (!device->isBoxVisible(xMin, yMin, xMax, yMax, outputDevBoxFill, nullptr, state, nullptr)) return;
  }

  GfxGraphicsState* previous = saveStateChain();
  clipToShadingAndTakeItsSpace(shading);
  // Unlike a shading pattern, "sh" leaves the Background unpainted.
  paintShadingByType(shading);
  restoreStateChain(previous);
}

void GfxInterpreter::paintShadingByType(GfxShading* shading) {
  device->setInShading(true);
  switch (shading->shadingType) {
    case 1:
      paintFunctionShading(shading);
      break;
    case 2:
      paintAxialShading(shading);
      break;
    case 3:
      paintRadialShading(shading);
      break;
    case 4:
    case 5:
      paintGouraudShading(shading);
      break;
    case 6:
    case 7:
      paintPatchMeshShading(shading);
      break;
    default:
      break;
  }
  device->setInShading(false);
}
