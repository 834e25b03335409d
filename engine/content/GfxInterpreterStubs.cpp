// Placeholders for the handlers of the text, pattern and shading
// groups, so that the interpreter links before those groups are in. Each does nothing.
#include "engine/content/GfxInterpreter.h"
#include "engine/content/GfxResources.h"

// Resource parsers.

// Extended graphics states and pattern fills.

// Shadings.

// Operator lists are not recorded yet.
GfxOpList* GfxInterpreter::getOpList(const PdfRef*, PdfObject*, GfxResources*) { return nullptr; }
