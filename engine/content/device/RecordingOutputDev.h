#pragma once
#include <string>

#include "engine/content/device/OutputDev.h"

class GfxGraphicsState;

// A device that writes one line per call it receives (with the values that matter for the
// call) into a text, for traces and golden tests. Numbers are printed with %g. Devices that
// keep another record of the same calls take each line apart through recordCall.
class RecordingOutputDev : public OutputDev {
public:
  RecordingOutputDev() = default;

  const std::string& getText() const { return text; }
  void clear() { text.clear(); }
  long long getCallCount() const { return calls; }
  // Stop recording text beyond this many bytes (calls are still counted).
  void setTextLimit(size_t limit) { textLimit = limit; }

  bool isTopDown() override { return true; }
  bool drawsGlyphs() override { return true; }
  bool runsType3Procs() override { return true; }

  bool acceptPageSlice(PdfPage* page, const PageRenderParams& params, RenderCancel* cancel) override;
  void setDefaultMatrix(const double* m) override;
  void beginPage(int pageNum, GfxGraphicsState* state) override;
  void endPage() override;
  void flush() override;
  void saveState(GfxGraphicsState* state) override;
  void restoreState(GfxGraphicsState* state) override;
  void stateChanged(GfxGraphicsState* state) override;
  void matrixChanged(GfxGraphicsState* state, double m11, double m12, double m21, double m22, double m31,
                     double m32) override;
  void dashChanged(GfxGraphicsState* state) override;
  void flatnessChanged(GfxGraphicsState* state) override;
  void lineJoinChanged(GfxGraphicsState* state) override;
  void lineCapChanged(GfxGraphicsState* state) override;
  void miterLimitChanged(GfxGraphicsState* state) override;
  void lineWidthChanged(GfxGraphicsState* state) override;
  void strokeAdjustChanged(GfxGraphicsState* state) override;
  void fillColorSpaceChanged(GfxGraphicsState* state) override;
  void strokeColorSpaceChanged(GfxGraphicsState* state) override;
  void fillColorChanged(GfxGraphicsState* state) override;
  void strokeColorChanged(GfxGraphicsState* state) override;
  void blendModeChanged(GfxGraphicsState* state) override;
  void fillOpacityChanged(GfxGraphicsState* state) override;
  void strokeOpacityChanged(GfxGraphicsState* state) override;
  void fillOverprintChanged(GfxGraphicsState* state) override;
  void strokeOverprintChanged(GfxGraphicsState* state) override;
  void overprintModeChanged(GfxGraphicsState* state) override;
  void transferChanged(GfxGraphicsState* state) override;
  void fontChanged(GfxGraphicsState* state) override;
  void textMatrixChanged(GfxGraphicsState* state) override;
  void charSpacingChanged(GfxGraphicsState* state) override;
  void textRenderModeChanged(GfxGraphicsState* state) override;
  void textRiseChanged(GfxGraphicsState* state) override;
  void wordSpacingChanged(GfxGraphicsState* state) override;
  void horizScalingChanged(GfxGraphicsState* state) override;
  void textPositionChanged(GfxGraphicsState* state) override;
  void strokePath(GfxGraphicsState* state) override;
  void fillPath(GfxGraphicsState* state) override;
  void fillPathEvenOdd(GfxGraphicsState* state) override;
  void clipToPath(GfxGraphicsState* state) override;
  void clipToPathEvenOdd(GfxGraphicsState* state) override;
  void clipToStrokeOutline(GfxGraphicsState* state) override;
  void beginTextOperator(GfxGraphicsState* state) override;
  void endTextOperator(GfxGraphicsState* state) override;
  void drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy, double originX,
                 double originY, unsigned int code, int nBytes, const unsigned int* unicode,
                 int unicodeLength) override;
  void endTextObject(GfxGraphicsState* state) override;
  void drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                 GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) override;
  void drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                       bool inlineImg) override;
  void beginFormContent(GfxGraphicsState* state, PdfObject* formStream, const double* matrix,
                        const double* bbox, int flag) override;
  void endFormContent(GfxGraphicsState* state, PdfObject* formStream, int flag) override;
  void clearSoftMask(GfxGraphicsState* state) override;

protected:
  // Receives each call recorded within the text limit: its name, and the values the line
  // shows after it ("" when none). The base appends "name values" as a line of the text.
  virtual void recordCall(const char* name, const char* values);

private:
  std::string text;
  size_t textLimit = (size_t)-1;
  long long calls = 0;

  void line(const char* name);
  void line(const char* name, const char* format, ...);
  void path(const char* name, GfxGraphicsState* state);
};
