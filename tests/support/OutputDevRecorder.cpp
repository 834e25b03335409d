/*
 * Writes a text trace of the calls made on an output device. In each method the name and chosen
 * plain arguments go to record first, and then the base OutputDev does its own work, so a call's
 * entry comes before whatever the base does. Three questions, on orientation, glyphs and Type 3
 * procedures, are answered from the recorder's fields instead. Pointers such as the state, the
 * matrix and box arrays and the colour maps are handed on but not traced, and neither are return
 * values.
 */
#include "tests/support/OutputDevRecorder.h"

#include <cstdio>

#include "engine/core/base/ByteString.h"

namespace {

std::string fmt(double v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 72.0 prints as 72, 0.1 + 0.2 as 0.3
  // and 1234567 as 1.23457e+06. Differences beyond the sixth digit therefore do not show in a
  // trace. Integers are converted to double and take the same path.
  snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

bool OutputDevRecorder::isTopDown() {
  record("isTopDown");
  // The answer is the topDown field; the base is not asked, so a trace can be made for either
  // orientation.
  return topDown;
}

bool OutputDevRecorder::drawsGlyphs() {
  record("drawsGlyphs");
  // Answered from the glyphs field, whatever the base would say.
  return glyphs;
}

bool OutputDevRecorder::fillsTilingPatterns() {
  // The entry tells that the question was put, not what was answered. The answer is the base's
  // own, as it is for shadings, forms and image objects below.
  record(std::string("fillsTilingPatterns"));
  return OutputDev::fillsTilingPatterns();
}

bool OutputDevRecorder::fillsShadings() {
  record(std::string("fillsShadings"));
  return OutputDev::fillsShadings();
}

bool OutputDevRecorder::drawsForms() {
  record(std::string("drawsForms"));
  return OutputDev::drawsForms();
}

bool OutputDevRecorder::takesImageObjects() {
  record(std::string("takesImageObjects"));
  return OutputDev::takesImageObjects();
}

bool OutputDevRecorder::runsType3Procs() {
  record("runsType3Procs");
  // Answered from the type3 field, not by the base.
  return type3;
}

bool OutputDevRecorder::needsNonText() {
  record(std::string("needsNonText"));
  return OutputDev::needsNonText();
}

bool OutputDevRecorder::needsCharCount() {
  record(std::string("needsCharCount"));
  return OutputDev::needsCharCount();
}

void OutputDevRecorder::setDefaultMatrix(const double* m) {
  // The matrix values are left out, so two traces that differ just there read the same.
  record(std::string("setDefaultMatrix"));
  OutputDev::setDefaultMatrix(m);
}

bool OutputDevRecorder::acceptPageSlice(PdfPage* page, const PageRenderParams& params, RenderCancel* cancel) {
  // Resolutions, rotation, slice origin and slice size, then the printing flag: a slice of 200 by
  // 100 at the origin, unrotated at 72 dpi, reads "acceptPageSlice 72 72 0 0 0 200 100 false".
  record(std::string("acceptPageSlice") + " " + fmt(params.hDPI) + " " + fmt(params.vDPI) + " " +
         fmt(params.rotate) + " " + fmt(params.sliceX) + " " + fmt(params.sliceY) + " " + fmt(params.sliceW) +
         " " + fmt(params.sliceH) + std::string(params.printing ? " true" : " false"));
  return OutputDev::acceptPageSlice(page, params, cancel);
}

void OutputDevRecorder::beginPage(int pageNum, GfxGraphicsState* state) {
  record(std::string("beginPage") + " " + fmt(pageNum));
  OutputDev::beginPage(pageNum, state);
}

void OutputDevRecorder::deviceToUser(double dx, double dy, double* ux, double* uy) {
  // The input point is traced; ux and uy are outputs that the base has not been asked for yet when
  // the entry is made.
  record(std::string("deviceToUser") + " " + fmt(dx) + " " + fmt(dy));
  OutputDev::deviceToUser(dx, dy, ux, uy);
}

void OutputDevRecorder::userToDevice(double ux, double uy, int* dx, int* dy) {
  // As in deviceToUser, the input is traced and the resulting device coordinates are not.
  record(std::string("userToDevice") + " " + fmt(ux) + " " + fmt(uy));
  OutputDev::userToDevice(ux, uy, dx, dy);
}

void OutputDevRecorder::stateChanged(GfxGraphicsState* state) {
  // No detail of the state is noted, so a trace shows when this call came but not what the state
  // held.
  record(std::string("stateChanged"));
  OutputDev::stateChanged(state);
}

void OutputDevRecorder::matrixChanged(GfxGraphicsState* state, double m11, double m12, double m21, double m22,
                                      double m31, double m32) {
  // The six numbers are the ones passed in, not read back from the state: an identity reads
  // "matrixChanged 1 0 0 1 0 0".
  record(std::string("matrixChanged") + " " + fmt(m11) + " " + fmt(m12) + " " + fmt(m21) + " " + fmt(m22) +
         " " + fmt(m31) + " " + fmt(m32));
  OutputDev::matrixChanged(state, m11, m12, m21, m22, m31, m32);
}

void OutputDevRecorder::textShifted(GfxGraphicsState* state, double shift) {
  record(std::string("textShifted") + " " + fmt(shift));
  OutputDev::textShifted(state, shift);
}

void OutputDevRecorder::saveTextPosition(GfxGraphicsState* state) {
  // The save and restore entries carry no position, so a trace can prove their order and pairing
  // but not the place restored.
  record(std::string("saveTextPosition"));
  OutputDev::saveTextPosition(state);
}

void OutputDevRecorder::restoreTextPosition(GfxGraphicsState* state) {
  record(std::string("restoreTextPosition"));
  OutputDev::restoreTextPosition(state);
}

void OutputDevRecorder::fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter,
                                          PdfObject* patternStream, int paintType, GfxResources* resources,
                                          const double* matrix, const double* bbox, int x0, int y0, int x1,
                                          int y1, double xStep, double yStep) {
  // Paint type, the tile range x0 y0 x1 y1, then the two steps: type 1 over 0 0 2 1 with steps of
  // 10 reads "fillTilingPattern 1 0 0 2 1 10 10". matrix and bbox are left out.
  record(std::string("fillTilingPattern") + " " + fmt(paintType) + " " + fmt(x0) + " " + fmt(y0) + " " +
         fmt(x1) + " " + fmt(y1) + " " + fmt(xStep) + " " + fmt(yStep));
  OutputDev::fillTilingPattern(state, interpreter, patternStream, paintType, resources, matrix, bbox, x0, y0,
                               x1, y1, xStep, yStep);
}

bool OutputDevRecorder::fillFunctionShading(GfxGraphicsState* state, GfxShading* shading) {
  record(std::string("fillFunctionShading"));
  // The base's bool goes back to the caller untraced, so an accepted and a refused fill give the
  // same entry. The same holds for the axial, radial, Gouraud and patch mesh fills.
  return OutputDev::fillFunctionShading(state, shading);
}

bool OutputDevRecorder::fillAxialShading(GfxGraphicsState* state, GfxShading* shading) {
  record(std::string("fillAxialShading"));
  return OutputDev::fillAxialShading(state, shading);
}

bool OutputDevRecorder::fillRadialShading(GfxGraphicsState* state, GfxShading* shading) {
  record(std::string("fillRadialShading"));
  return OutputDev::fillRadialShading(state, shading);
}

bool OutputDevRecorder::fillGouraudShading(GfxGraphicsState* state, GfxShading* shading) {
  record(std::string("fillGouraudShading"));
  return OutputDev::fillGouraudShading(state, shading);
}

bool OutputDevRecorder::fillPatchMeshShading(GfxGraphicsState* state, GfxShading* shading) {
  record(std::string("fillPatchMeshShading"));
  return OutputDev::fillPatchMeshShading(state, shading);
}

void OutputDevRecorder::fillMeshShadingDirect(GfxGraphicsState* state, GfxShading* shading) {
  // Unlike the fills above, this call has no result to hand back.
  record(std::string("fillMeshShadingDirect"));
  OutputDev::fillMeshShadingDirect(state, shading);
}

void OutputDevRecorder::endPatternGroup(GfxGraphicsState* state, int word) {
  record(std::string("endPatternGroup") + " " + fmt(word));
  OutputDev::endPatternGroup(state, word);
}

void OutputDevRecorder::beginTextString(GfxGraphicsState* state, ByteString* s) {
  // A null string prints as empty parentheses, the same as an empty one; the base still receives
  // the null.
  record(std::string("beginTextString") + " (" + std::string(s ? s->data : "") + ")");
  OutputDev::beginTextString(state, s);
}

void OutputDevRecorder::endTextString(GfxGraphicsState* state) {
  record(std::string("endTextString"));
  OutputDev::endTextString(state);
}

void OutputDevRecorder::drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                                  double originX, double originY, unsigned int code, int nBytes,
                                  const unsigned int* unicode, int unicodeLength) {
  // The last three numbers are the code, its byte count and the Unicode length: code 65, one byte,
  // mapped to one value at 10 20 with dx 5 reads "drawGlyph 10 20 5 0 0 0 65 1 1". The Unicode
  // values are left out, so a different mapping of the same length does not show.
  record(std::string("drawGlyph") + " " + fmt(x) + " " + fmt(y) + " " + fmt(dx) + " " + fmt(dy) + " " +
         fmt(originX) + " " + fmt(originY) + " " + fmt(code) + " " + fmt(nBytes) + " " + fmt(unicodeLength));
  OutputDev::drawGlyph(state, x, y, dx, dy, originX, originY, code, nBytes, unicode, unicodeLength);
}

void OutputDevRecorder::drawTextString(GfxGraphicsState* state, ByteString* s) {
  // Same form as beginTextString, null included; the name alone tells the two entries apart.
  record(std::string("drawTextString") + " (" + std::string(s ? s->data : "") + ")");
  OutputDev::drawTextString(state, s);
}

bool OutputDevRecorder::beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                                        unsigned int code, const unsigned int* unicode, int unicodeLength) {
  // Unlike drawGlyph this has no origin and no byte count, so the number after dy is the code and
  // the last one the Unicode length.
  record(std::string("beginType3Glyph") + " " + fmt(x) + " " + fmt(y) + " " + fmt(dx) + " " + fmt(dy) + " " +
         fmt(code) + " " + fmt(unicodeLength));
  return OutputDev::beginType3Glyph(state, x, y, dx, dy, code, unicode, unicodeLength);
}

void OutputDevRecorder::endType3Glyph(GfxGraphicsState* state) {
  record(std::string("endType3Glyph"));
  OutputDev::endType3Glyph(state);
}

void OutputDevRecorder::countChars(int count) {
  record(std::string("countChars") + " " + fmt(count));
  OutputDev::countChars(count);
}

void OutputDevRecorder::beginActualText(GfxGraphicsState* state, const unsigned int* unicode, int length) {
  // The length alone is traced: "beginActualText 2" stands for any replacement text of two values.
  record(std::string("beginActualText") + " " + fmt(length));
  OutputDev::beginActualText(state, unicode, length);
}

void OutputDevRecorder::endActualText(GfxGraphicsState* state) {
  record(std::string("endActualText"));
  OutputDev::endActualText(state);
}

bool OutputDevRecorder::acceptImage(GfxGraphicsState* state, GfxImageXObject* image) {
  // Neither the image nor the base's answer is described, so the entry proves just that the
  // question was asked.
  record(std::string("acceptImage"));
  return OutputDev::acceptImage(state, image);
}

void OutputDevRecorder::drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                  GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) {
  // Width, height, then the inline flag: a 16 by 8 image that is not inline gives "drawImage 16 8
  // false". maskColors and colorMap are left out, so an image with mask colours reads like one
  // without.
  record(std::string("drawImage") + " " + fmt(width) + " " + fmt(height) +
         std::string(inlineImg ? " true" : " false"));
  OutputDev::drawImage(state, stream, width, height, colorMap, maskColors, inlineImg);
}

void OutputDevRecorder::takeImageObject(GfxGraphicsState* state, GfxImageXObject* image) {
  record(std::string("takeImageObject"));
  OutputDev::takeImageObject(state, image);
}

void OutputDevRecorder::drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                        bool invert, bool inlineImg) {
  // invert comes before inlineImg, so "drawStencilMask 8 8 true false" is an inverted mask that is
  // not inline.
  record(std::string("drawStencilMask") + " " + fmt(width) + " " + fmt(height) +
         std::string(invert ? " true" : " false") + std::string(inlineImg ? " true" : " false"));
  OutputDev::drawStencilMask(state, stream, width, height, invert, inlineImg);
}

void OutputDevRecorder::setSoftMaskFromStencil(GfxGraphicsState* state, PdfObject* stream, int width,
                                               int height, bool invert, bool inlineImg) {
  // The flags stand in the same order as for drawStencilMask; they carry no labels, so swapping
  // them would go unnoticed when both are equal.
  record(std::string("setSoftMaskFromStencil") + " " + fmt(width) + " " + fmt(height) +
         std::string(invert ? " true" : " false") + std::string(inlineImg ? " true" : " false"));
  OutputDev::setSoftMaskFromStencil(state, stream, width, height, invert, inlineImg);
}

void OutputDevRecorder::drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int width,
                                                 int height, GfxImageColorTable* colorMap,
                                                 PdfObject* maskStream, int maskWidth, int maskHeight,
                                                 bool maskInvert) {
  // The image's size comes first, the mask's second, then the flag: a 16 by 8 image with a 32 by
  // 32 mask that is not inverted reads "drawImageWithStencilMask 16 8 32 32 false".
  record(std::string("drawImageWithStencilMask") + " " + fmt(width) + " " + fmt(height) + " " +
         fmt(maskWidth) + " " + fmt(maskHeight) + std::string(maskInvert ? " true" : " false"));
  OutputDev::drawImageWithStencilMask(state, stream, width, height, colorMap, maskStream, maskWidth,
                                      maskHeight, maskInvert);
}

void OutputDevRecorder::drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width,
                                              int height, GfxImageColorTable* colorMap, PdfObject* maskStream,
                                              int maskWidth, int maskHeight, GfxImageColorTable* maskColorMap,
                                              GfxColorValue* matte) {
  // No flag follows the two sizes. matte and the mask's colour map are handed on untraced, so a
  // matte colour makes no difference to the entry.
  record(std::string("drawImageWithSoftMask") + " " + fmt(width) + " " + fmt(height) + " " + fmt(maskWidth) +
         " " + fmt(maskHeight));
  OutputDev::drawImageWithSoftMask(state, stream, width, height, colorMap, maskStream, maskWidth, maskHeight,
                                   maskColorMap, matte);
}

void OutputDevRecorder::setType3GlyphWidth(GfxGraphicsState* state, double wx, double wy) {
  record(std::string("setType3GlyphWidth") + " " + fmt(wx) + " " + fmt(wy));
  OutputDev::setType3GlyphWidth(state, wx, wy);
}

void OutputDevRecorder::setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx,
                                         double lly, double urx, double ury) {
  // The two widths come first, then the box from lower left to upper right, which makes six
  // numbers against the two of setType3GlyphWidth.
  record(std::string("setType3GlyphBox") + " " + fmt(wx) + " " + fmt(wy) + " " + fmt(llx) + " " + fmt(lly) +
         " " + fmt(urx) + " " + fmt(ury));
  OutputDev::setType3GlyphBox(state, wx, wy, llx, lly, urx, ury);
}

void OutputDevRecorder::drawFormByRef(int num, int gen) {
  // Object number, then generation: the reference 12 0 R reads "drawFormByRef 12 0".
  record(std::string("drawFormByRef") + " " + fmt(num) + " " + fmt(gen));
  OutputDev::drawFormByRef(num, gen);
}

void OutputDevRecorder::beginFormContent(GfxGraphicsState* state, PdfObject* formStream, const double* matrix,
                                         const double* bbox, int flag) {
  // The flag is traced here and in endFormContent, so begin and end can be compared on it; the
  // form stream, matrix and bbox are left out.
  record(std::string("beginFormContent") + " " + fmt(flag));
  OutputDev::beginFormContent(state, formStream, matrix, bbox, flag);
}

void OutputDevRecorder::endFormContent(GfxGraphicsState* state, PdfObject* formStream, int flag) {
  record(std::string("endFormContent") + " " + fmt(flag));
  OutputDev::endFormContent(state, formStream, flag);
}

void OutputDevRecorder::drawPostScriptObject(PdfObject* psStream, PdfObject* level1Stream) {
  record(std::string("drawPostScriptObject"));
  OutputDev::drawPostScriptObject(psStream, level1Stream);
}

void OutputDevRecorder::beginGroup(GfxGraphicsState* state, const double* bbox,
                                   GfxColorSpace* blendingColorSpace, bool isolated, bool knockout,
                                   bool forSoftMask) {
  // Three flags without labels, in the order isolated, knockout, forSoftMask: an isolated group
  // made for a soft mask reads "beginGroup true false true".
  record(std::string("beginGroup") + std::string(isolated ? " true" : " false") +
         std::string(knockout ? " true" : " false") + std::string(forSoftMask ? " true" : " false"));
  OutputDev::beginGroup(state, bbox, blendingColorSpace, isolated, knockout, forSoftMask);
}

void OutputDevRecorder::endGroup(GfxGraphicsState* state) {
  record(std::string("endGroup"));
  OutputDev::endGroup(state);
}

void OutputDevRecorder::paintGroup(GfxGraphicsState* state, const double* bbox) {
  // bbox is not traced, so the entry shows where painting falls among the other group calls but
  // not the area painted.
  record(std::string("paintGroup"));
  OutputDev::paintGroup(state, bbox);
}

void OutputDevRecorder::setSoftMask(GfxGraphicsState* state, const double* bbox, bool alpha,
                                    Function* transferFunc, GfxColorValue* backdropColor) {
  // alpha is the one argument traced; a transfer function or a backdrop colour leaves the entry
  // unchanged.
  record(std::string("setSoftMask") + std::string(alpha ? " true" : " false"));
  OutputDev::setSoftMask(state, bbox, alpha, transferFunc, backdropColor);
}

bool OutputDevRecorder::setEmptySoftMask(GfxGraphicsState* state) {
  record(std::string("setEmptySoftMask"));
  return OutputDev::setEmptySoftMask(state);
}

void OutputDevRecorder::unusedHook(void* data) {
  record(std::string("unusedHook"));
  OutputDev::unusedHook(data);
}

void OutputDevRecorder::setInShading(bool inShading) {
  // The flag tells entering from leaving, as both calls share the name.
  record(std::string("setInShading") + std::string(inShading ? " true" : " false"));
  OutputDev::setInShading(inShading);
}

bool OutputDevRecorder::isBoxVisible(double x0, double y0, double x1, double y1, int kind,
                                     const double* matrix, GfxGraphicsState* state, const PdfRef* ref) {
  // The box is traced as passed, without matrix applied, and kind comes last. Questions about one
  // box under different matrices or references therefore read alike.
  record(std::string("isBoxVisible") + " " + fmt(x0) + " " + fmt(y0) + " " + fmt(x1) + " " + fmt(y1) + " " +
         fmt(kind));
  return OutputDev::isBoxVisible(x0, y0, x1, y1, kind, matrix, state, ref);
}

bool OutputDevRecorder::wantsOperatorHook() {
  record(std::string("wantsOperatorHook"));
  return OutputDev::wantsOperatorHook();
}

int OutputDevRecorder::onOperator(GfxGraphicsState* state, const char* name, PdfObject* args, int nArgs,
                                  bool visible) {
  // name is copied into a std::string and so must not be null. Operands are counted, not printed:
  // a visible re with four of them reads "onOperator re 4 true".
  record(std::string("onOperator") + " " + std::string(name) + " " + fmt(nArgs) +
         std::string(visible ? " true" : " false"));
  // The base's int goes back unchanged, so recording does not alter what the caller is told.
  return OutputDev::onOperator(state, name, args, nArgs, visible);
}
