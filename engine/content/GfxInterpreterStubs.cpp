// Placeholders for the handlers of the text, pattern and shading
// groups, so that the interpreter links before those groups are in. Each does nothing.
#include "engine/content/GfxInterpreter.h"
#include "engine/content/GfxResources.h"

// Resource parsers.

// Extended graphics states and pattern fills.

// Shadings.
void GfxInterpreter::paintFunctionShading(GfxShading*) {}
void GfxInterpreter::paintFunctionShadingCell(GfxShading*, double, double, double, double,
                                              GfxColorValue*, int) {}
void GfxInterpreter::paintAxialShading(GfxShading*) {}
void GfxInterpreter::paintRadialShading(GfxShading*) {}
void GfxInterpreter::paintGouraudShading(GfxShading*) {}
void GfxInterpreter::paintGouraudTriangle(GfxShading*, const double*, const GfxColorValue*, int) {}
void GfxInterpreter::paintPatchMeshShading(GfxShading*) {}
void GfxInterpreter::paintPatch(GfxShading*, const double*, const GfxColorValue*, int) {}

// Operator lists are not recorded yet.
GfxOpList* GfxInterpreter::getOpList(const PdfRef*, PdfObject*, GfxResources*) { return nullptr; }
