#include "engine/content/device/OutputDev.h"

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/stream/Stream.h"

OutputDev::OutputDev() : cancel(nullptr) {
  for (int i = 0; i < 6; ++i) {
    defaultMatrix[i] = defaultInverse[i] = (i == 0 || i == 3) ? 1 : 0;
  }
}

OutputDev::~OutputDev() {}

bool OutputDev::fillsTilingPatterns() { return false; }
bool OutputDev::fillsShadings() { return false; }
bool OutputDev::drawsForms() { return false; }
bool OutputDev::takesImageObjects() { return false; }
bool OutputDev::needsNonText() { return true; }
bool OutputDev::needsCharCount() { return false; }

void OutputDev::setDefaultMatrix(const double* m) {
  for (int i = 0; i < 6; ++i) defaultMatrix[i] = m[i];
  double det = 1 / (m[0] * m[3] - m[1] * m[2]);
  defaultInverse[0] = m[3] * det;
  defaultInverse[1] = -m[1] * det;
  defaultInverse[2] = -m[2] * det;
  defaultInverse[3] = m[0] * det;
  defaultInverse[4] = (m[2] * m[5] - m[3] * m[4]) * det;
  defaultInverse[5] = (m[1] * m[4] - m[0] * m[5]) * det;
}

bool OutputDev::acceptPageSlice(PdfPage*, const PageRenderParams&, RenderCancel*) { return true; }

void OutputDev::beginPage(int, GfxGraphicsState*) {}
void OutputDev::endPage() {}
void OutputDev::flush() {}

void OutputDev::deviceToUser(double dx, double dy, double* ux, double* uy) {
  const double* i = defaultInverse;
  *ux = i[0] * dx + i[2] * dy + i[4];
  *uy = i[1] * dx + i[3] * dy + i[5];
}

void OutputDev::userToDevice(double ux, double uy, int* dx, int* dy) {
  const double* m = defaultMatrix;
  // The conversion saturates instead of leaving the int range (a huge or not-a-number
  // coordinate must not reach an undefined conversion).
  auto toInt = [](double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 0x7FFFFFFF;
    if (v <= -2147483648.0) return (int)0x80000000u;
    return (int)v;
  };
  *dx = toInt(m[0] * ux + m[2] * uy + m[4] + 0.5);
  *dy = toInt(m[1] * ux + m[3] * uy + m[5] + 0.5);
}

void OutputDev::saveState(GfxGraphicsState*) {}
void OutputDev::restoreState(GfxGraphicsState*) {}

void OutputDev::stateChanged(GfxGraphicsState* state) {
  dashChanged(state);
  flatnessChanged(state);
  lineJoinChanged(state);
  lineCapChanged(state);
  miterLimitChanged(state);
  lineWidthChanged(state);
  strokeAdjustChanged(state);
  fillColorSpaceChanged(state);
  fillColorChanged(state);
  strokeColorSpaceChanged(state);
  strokeColorChanged(state);
  blendModeChanged(state);
  fillOpacityChanged(state);
  strokeOpacityChanged(state);
  fillOverprintChanged(state);
  strokeOverprintChanged(state);
  overprintModeChanged(state);
  transferChanged(state);
  fontChanged(state);
}

void OutputDev::matrixChanged(GfxGraphicsState*, double, double, double, double, double, double) {}
void OutputDev::dashChanged(GfxGraphicsState*) {}
void OutputDev::flatnessChanged(GfxGraphicsState*) {}
void OutputDev::lineJoinChanged(GfxGraphicsState*) {}
void OutputDev::lineCapChanged(GfxGraphicsState*) {}
void OutputDev::miterLimitChanged(GfxGraphicsState*) {}
void OutputDev::lineWidthChanged(GfxGraphicsState*) {}
void OutputDev::strokeAdjustChanged(GfxGraphicsState*) {}
void OutputDev::fillColorSpaceChanged(GfxGraphicsState*) {}
void OutputDev::strokeColorSpaceChanged(GfxGraphicsState*) {}
void OutputDev::fillColorChanged(GfxGraphicsState*) {}
void OutputDev::strokeColorChanged(GfxGraphicsState*) {}
void OutputDev::blendModeChanged(GfxGraphicsState*) {}
void OutputDev::fillOpacityChanged(GfxGraphicsState*) {}
void OutputDev::strokeOpacityChanged(GfxGraphicsState*) {}
void OutputDev::fillOverprintChanged(GfxGraphicsState*) {}
void OutputDev::strokeOverprintChanged(GfxGraphicsState*) {}
void OutputDev::overprintModeChanged(GfxGraphicsState*) {}
void OutputDev::transferChanged(GfxGraphicsState*) {}
void OutputDev::fontChanged(GfxGraphicsState*) {}
void OutputDev::textMatrixChanged(GfxGraphicsState*) {}
void OutputDev::charSpacingChanged(GfxGraphicsState*) {}
void OutputDev::textRenderModeChanged(GfxGraphicsState*) {}
void OutputDev::textRiseChanged(GfxGraphicsState*) {}
void OutputDev::wordSpacingChanged(GfxGraphicsState*) {}
void OutputDev::horizScalingChanged(GfxGraphicsState*) {}
void OutputDev::textPositionChanged(GfxGraphicsState*) {}
void OutputDev::textShifted(GfxGraphicsState*, double) {}
void OutputDev::saveTextPosition(GfxGraphicsState*) {}
void OutputDev::restoreTextPosition(GfxGraphicsState*) {}

void OutputDev::strokePath(GfxGraphicsState*) {}
void OutputDev::fillPath(GfxGraphicsState*) {}
void OutputDev::fillPathEvenOdd(GfxGraphicsState*) {}
void OutputDev::fillTilingPattern(GfxGraphicsState*, GfxInterpreter*, PdfObject*, int, GfxResources*,
                                  const double*, const double*, int, int, int, int, double, double) {}
bool OutputDev::fillFunctionShading(GfxGraphicsState*, GfxShading*) { return false; }
bool OutputDev::fillAxialShading(GfxGraphicsState*, GfxShading*) { return false; }
bool OutputDev::fillRadialShading(GfxGraphicsState*, GfxShading*) { return false; }
bool OutputDev::fillGouraudShading(GfxGraphicsState*, GfxShading*) { return false; }
bool OutputDev::fillPatchMeshShading(GfxGraphicsState*, GfxShading*) { return false; }
void OutputDev::fillMeshShadingDirect(GfxGraphicsState*, GfxShading*) {}
void OutputDev::endPatternGroup(GfxGraphicsState*, int) {}
void OutputDev::clipToPath(GfxGraphicsState*) {}
void OutputDev::clipToPathEvenOdd(GfxGraphicsState*) {}
void OutputDev::clipToStrokeOutline(GfxGraphicsState*) {}

void OutputDev::beginTextOperator(GfxGraphicsState*) {}
void OutputDev::endTextOperator(GfxGraphicsState*) {}
void OutputDev::beginTextString(GfxGraphicsState*, ByteString*) {}
void OutputDev::endTextString(GfxGraphicsState*) {}
void OutputDev::drawGlyph(GfxGraphicsState*, double, double, double, double, double, double, unsigned int,
                          int, const unsigned int*, int) {}
void OutputDev::drawTextString(GfxGraphicsState*, ByteString*) {}
bool OutputDev::beginType3Glyph(GfxGraphicsState*, double, double, double, double, unsigned int,
                                const unsigned int*, int) {
  return false;
}
void OutputDev::endType3Glyph(GfxGraphicsState*) {}
void OutputDev::endTextObject(GfxGraphicsState*) {}
void OutputDev::countChars(int) {}
void OutputDev::beginActualText(GfxGraphicsState*, const unsigned int*, int) {}
void OutputDev::endActualText(GfxGraphicsState*) {}

bool OutputDev::acceptImage(GfxGraphicsState*, GfxImageXObject*) { return true; }

long long OutputDev::inlineDataLength(long long height, long long bytesPerRow) {
  if (height <= 0 || bytesPerRow <= 0) return 0;
  // Beyond what any stream holds; the skip stops at the data's end anyway.
  if (bytesPerRow > (1LL << 40) || height > (1LL << 20)) return 1LL << 60;
  return height * bytesPerRow;
}

void OutputDev::skipInlineData(PdfObject* stream, long long count) {
  if (!stream || !stream->isStream() || count <= 0) return;
  Stream* s = stream->getStream();
  s->reset();
  // The data may be shorter than its dictionary says; the end of the stream ends the skip.
  for (long long i = 0; i < count; ++i) {
    if (s->readChar() < 0) break;
  }
  s->close();
}

void OutputDev::drawImage(GfxGraphicsState*, PdfObject* stream, int width, int height,
                          GfxImageColorTable* colorMap, int*, bool inlineImg) {
  if (!inlineImg || !colorMap) return;
  long long bitsPerRow = (long long)width * colorMap->getComponentCount() * colorMap->getBits();
  skipInlineData(stream, inlineDataLength(height, (bitsPerRow + 7) / 8));
}

void OutputDev::takeImageObject(GfxGraphicsState*, GfxImageXObject*) {}

void OutputDev::drawStencilMask(GfxGraphicsState*, PdfObject* stream, int width, int height, bool,
                                bool inlineImg) {
  if (!inlineImg) return;
  skipInlineData(stream, inlineDataLength(height, ((long long)width + 7) / 8));
}

void OutputDev::setSoftMaskFromStencil(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                       bool invert, bool inlineImg) {
  drawStencilMask(state, stream, width, height, invert, inlineImg);
}

void OutputDev::drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                         GfxImageColorTable* colorMap, PdfObject*, int, int, bool) {
  drawImage(state, stream, width, height, colorMap, nullptr, false);
}

void OutputDev::drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                      GfxImageColorTable* colorMap, PdfObject*, int, int, GfxImageColorTable*,
                                      GfxColorValue*) {
  drawImage(state, stream, width, height, colorMap, nullptr, false);
}

void OutputDev::setType3GlyphWidth(GfxGraphicsState*, double, double) {}
void OutputDev::setType3GlyphBox(GfxGraphicsState*, double, double, double, double, double, double) {}
void OutputDev::drawFormByRef(int, int) {}
void OutputDev::beginFormContent(GfxGraphicsState*, PdfObject*, const double*, const double*, int) {}
void OutputDev::endFormContent(GfxGraphicsState*, PdfObject*, int) {}
void OutputDev::drawPostScriptObject(PdfObject*, PdfObject*) {}
void OutputDev::beginGroup(GfxGraphicsState*, const double*, GfxColorSpace*, bool, bool, bool) {}
void OutputDev::endGroup(GfxGraphicsState*) {}
void OutputDev::paintGroup(GfxGraphicsState*, const double*) {}
void OutputDev::setSoftMask(GfxGraphicsState*, const double*, bool, Function*, GfxColorValue*) {}
void OutputDev::clearSoftMask(GfxGraphicsState*) {}
bool OutputDev::setEmptySoftMask(GfxGraphicsState*) { return false; }
void OutputDev::unusedHook(void*) {}
void OutputDev::setInShading(bool) {}
bool OutputDev::isBoxVisible(double, double, double, double, int, const double*, GfxGraphicsState*,
                             const PdfRef*) {
  return true;
}
bool OutputDev::wantsOperatorHook() { return false; }
int OutputDev::onOperator(GfxGraphicsState*, const char*, PdfObject*, int, bool) { return 0; }
