// Placeholders for the handlers of the text, XObject, image, marked-content and shading
// groups, so that the interpreter links before those groups are in. Each does nothing.
#include "engine/content/GfxInterpreter.h"
#include "engine/content/GfxResources.h"

// Resource parsers.
SharedObject* GfxResources::parseXObject(PdfObject*, CrossRefTable*, PtrList*) { return nullptr; }
SharedObject* GfxResources::parsePattern(PdfObject*, CrossRefTable*) { return nullptr; }
SharedObject* GfxResources::parseShading(PdfObject*, CrossRefTable*) { return nullptr; }
SharedObject* GfxResources::parseExtGState(PdfObject*, CrossRefTable*) { return nullptr; }

// Fonts and text.
GfxFont* GfxInterpreter::findFont(const char*) { return nullptr; }
GfxFont* GfxInterpreter::findFontByRef(int, int) { return nullptr; }
void GfxInterpreter::setFont(GfxFont*, double) {}
void GfxInterpreter::showText(ByteString*) {}
void GfxInterpreter::moveShowText(ByteString*) {}
void GfxInterpreter::moveSetShowText(double, double, ByteString*) {}
void GfxInterpreter::showSpacedText(PdfArray*) {}
void GfxInterpreter::showString(ByteString*) {}
void GfxInterpreter::showStringHidden(ByteString*) {}
void GfxInterpreter::opBeginText(PdfObject*, int) {}
void GfxInterpreter::opEndText(PdfObject*, int) {}
void GfxInterpreter::opSetCharSpacing(PdfObject*, int) {}
void GfxInterpreter::opSetFont(PdfObject*, int) {}
void GfxInterpreter::opSetTextLeading(PdfObject*, int) {}
void GfxInterpreter::opSetTextRender(PdfObject*, int) {}
void GfxInterpreter::opSetTextRise(PdfObject*, int) {}
void GfxInterpreter::opSetWordSpacing(PdfObject*, int) {}
void GfxInterpreter::opSetHorizScaling(PdfObject*, int) {}
void GfxInterpreter::opTextMove(PdfObject*, int) {}
void GfxInterpreter::opTextMoveSet(PdfObject*, int) {}
void GfxInterpreter::opSetTextMatrix(PdfObject*, int) {}
void GfxInterpreter::opTextNextLine(PdfObject*, int) {}
void GfxInterpreter::opShowText(PdfObject*, int) {}
void GfxInterpreter::opMoveShowText(PdfObject*, int) {}
void GfxInterpreter::opMoveSetShowText(PdfObject*, int) {}
void GfxInterpreter::opShowSpaceText(PdfObject*, int) {}
void GfxInterpreter::opSetCharWidth(PdfObject*, int) {}
void GfxInterpreter::opSetCacheDevice(PdfObject*, int) {}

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
