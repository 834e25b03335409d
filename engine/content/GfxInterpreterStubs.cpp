// Placeholders for the handlers of the text, pattern and shading
// groups, so that the interpreter links before those groups are in. Each does nothing.
#include "engine/content/GfxInterpreter.h"
#include "engine/content/GfxResources.h"

// Resource parsers.

// Extended graphics states and pattern fills.
void GfxInterpreter::applyExtGState(SharedObject*) {}
void GfxInterpreter::fillWithPattern(bool) {}
void GfxInterpreter::strokeWithPattern() {}
void GfxInterpreter::fillWithTilingPattern(SharedObject*, bool, bool, bool) {}
void GfxInterpreter::fillWithShadingPattern(SharedObject*, bool, bool, bool) {}

// Shadings.
void GfxInterpreter::opShFill(PdfObject*, int) {}
void GfxInterpreter::opShadingFill(const char*) {}
void GfxInterpreter::paintShading(GfxShading*) {}

// Operator lists are not recorded yet.
GfxOpList* GfxInterpreter::getOpList(const PdfRef*, PdfObject*, GfxResources*) { return nullptr; }
