// Placeholders for the handlers of the text, XObject, image, marked-content and shading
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

// XObjects, images, forms, marked content, annotation appearances.
void GfxInterpreter::doXObject(SharedObject*) {}
void GfxInterpreter::drawImageObject(GfxImageXObject*) {}
void GfxInterpreter::fillImageMaskWithPattern(PdfObject*, int, int, bool, bool) {}
void GfxInterpreter::drawForm(SharedObject*) {}
void GfxInterpreter::drawSoftMaskGroup(SharedObject*, bool, Function*, GfxColorValue*) {}
void GfxInterpreter::drawFormContent(PdfObject*, GfxResources*, const double*, const double*,
                                     bool, bool, GfxColorSpace*, bool, bool, bool, Function*,
                                     GfxColorValue*) {}
void GfxInterpreter::drawInlineImage(Stream*) {}
void GfxInterpreter::drawRecordedInlineImage(SharedObject*) {}
void GfxInterpreter::pushMarkedContent(int, OCMembership*, unsigned int*, int) {}
void GfxInterpreter::popMarkedContent() {}
void GfxInterpreter::drawAnnotAppearance(PdfObject*, AnnotBorderStyle*, bool, double, double,
                                         double, double) {}
void GfxInterpreter::opXObject(PdfObject*, int) {}
void GfxInterpreter::opBeginImage(PdfObject*, int) {}
void GfxInterpreter::opImageData(PdfObject*, int) {}
void GfxInterpreter::opEndImage(PdfObject*, int) {}
void GfxInterpreter::opBeginMarkedContent(PdfObject*, int) {}
void GfxInterpreter::opEndMarkedContent(PdfObject*, int) {}
void GfxInterpreter::opMarkPoint(PdfObject*, int) {}

// Shadings.
void GfxInterpreter::opShFill(PdfObject*, int) {}
void GfxInterpreter::opShadingFill(const char*) {}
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

// Operator lists are not recorded yet.
GfxOpList* GfxInterpreter::getOpList(const PdfRef*, PdfObject*, GfxResources*) { return nullptr; }
