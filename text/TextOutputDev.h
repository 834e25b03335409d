#pragma once
#include "engine/content/device/OutputDev.h"
#include "text/PageText.h"

// The text-extraction device: draws nothing, turns every shown glyph into a PageChar and, at
// the end of the page, the page's characters into words. Device space: y down, one unit one
// point at 72 dpi. Not thread-safe: one display at a time.
class TextOutputDev : public OutputDev {
public:
  TextOutputDev();
  ~TextOutputDev() override;

  bool isTopDown() override { return true; }
  bool drawsGlyphs() override { return true; }
  bool fillsTilingPatterns() override { return true; }
  bool fillsShadings() override { return true; }
  bool takesImageObjects() override { return true; }
  bool runsType3Procs() override { return false; }
  bool needsNonText() override { return false; }

  void beginPage(int pageNum, GfxGraphicsState* state) override;
  void endPage() override;
  void restoreState(GfxGraphicsState* state) override;
  void fontChanged(GfxGraphicsState* state) override;
  void drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy, double originX,
                 double originY, unsigned int code, int nBytes, const unsigned int* unicode,
                 int unicodeLength) override;
  void beginActualText(GfxGraphicsState* state, const unsigned int* unicode, int length) override;
  void endActualText(GfxGraphicsState* state) override;
  void takeImageObject(GfxGraphicsState* state, GfxImageXObject* image) override;
  bool isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                    GfxGraphicsState* state, const PdfRef* ref) override;
  virtual bool isOk() { return ok; }

  // The collected page for the caller; the device starts a fresh one.
  PageText* takeText();
  // Whether the page being collected drops characters that repeat ones of earlier runs.
  void setRemoveDuplicates(bool on) { pageText->removeDuplicates = on; }

private:
  PageText* pageText;
  bool keepWords;
  bool ok;
};
