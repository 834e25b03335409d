// Placeholders for the handlers of the text, pattern and shading
// groups, so that the interpreter links before those groups are in. Each does nothing.
#include "engine/content/GfxInterpreter.h"
#include "engine/content/GfxOpList.h"
#include "engine/content/GfxOpPathOps.h"
#include "engine/content/GfxResources.h"
#include "engine/content/GfxShading.h"
#include "engine/core/SharedObject.h"

// Resource parsers.

// Extended graphics states and pattern fills.
void GfxInterpreter::applyExtGState(SharedObject*) {}
void GfxInterpreter::fillWithPattern(bool) {}
void GfxInterpreter::strokeWithPattern() {}
void GfxInterpreter::fillWithTilingPattern(SharedObject*, bool, bool, bool) {}
void GfxInterpreter::fillWithShadingPattern(SharedObject*, bool, bool, bool) {}

// Shadings.
void GfxInterpreter::opShFill(PdfObject* args, int) { opShadingFill(args[0].getName()); }
void GfxInterpreter::opShadingFill(const char* name) {
  GfxShading* shading = (GfxShading*)findShading(name);
  if (!shading) return;
  if (opList) {
    opList->append(new GfxOpShFill(shading));
    return;
  }
  paintShading(shading);
  ReleaseSharedObject(shading);
}
void GfxInterpreter::paintShading(GfxShading*) {}
void GfxInterpreter::paintFunctionShading(GfxShading*) {}
void GfxInterpreter::paintFunctionShadingCell(GfxShading*, double, double, double, double,
                                              GfxColorValue*, int) {}
void GfxInterpreter::paintAxialShading(GfxShading*) {}
void GfxInterpreter::paintRadialShading(GfxShading*) {}
void GfxInterpreter::paintGouraudShading(GfxShading*) {}
void GfxInterpreter::paintGouraudTriangle(GfxShading*, const double*, const GfxColorValue*, int) {}
void GfxInterpreter::paintPatchMeshShading(GfxShading*) {}
void GfxInterpreter::paintPatch(GfxShading*, const double*, const GfxColorValue*, int) {}
