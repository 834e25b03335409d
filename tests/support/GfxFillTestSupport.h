#pragma once
// Helpers of the pattern, shading and ExtGState tests: one-page documents written as PDF
// text, and a trace device that also reports the pattern, shading and soft-mask calls.
#include <string>
#include <utility>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/RenderCancel.h"

namespace filltest {

// A PDF file whose objects 1, 2, 3 are catalog, page tree and page 1 (MediaBox 0 0 200 100,
// Contents 4 0 R, the given Resources); further objects are numbered from 5 in order.
std::string onePagePdf(const std::string& content, const std::string& resources,
                       const std::vector<std::string>& more = {});
// A stream object's text with its Length.
std::string stream(const std::string& dict, const std::string& data);

// The recording device with the calls it leaves out noted in place. Its answers to the
// "can you do this yourself" questions are set by the test; isBoxVisible answers whether
// the box (through matrix and ctm) meets the clip box, as a real device would.
class FillTraceDevice : public RecordingOutputDev {
public:
  bool tiles = false;       // fillsTilingPatterns
  bool shades = false;      // fillsShadings, and the answer of every fill...Shading
  bool noteBoxes = false;   // note isBoxVisible questions too
  bool allVisible = false;  // answer true to every isBoxVisible, as the base device does
  int tilingCalls = 0;
  int shadingCalls = 0;

  std::string merged() const;
  void clearAll();

  bool fillsTilingPatterns() override { return tiles; }
  bool fillsShadings() override { return shades; }
  void fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter, PdfObject* patternStream,
                         int paintType, GfxResources* resources, const double* matrix, const double* bbox,
                         int x0, int y0, int x1, int y1, double xStep, double yStep) override;
  bool fillFunctionShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillAxialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillRadialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillGouraudShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillPatchMeshShading(GfxGraphicsState* state, GfxShading* shading) override;
  void setInShading(bool inShading) override;
  // Also notes which transfer functions the state holds ("-" for the identity).
  void transferChanged(GfxGraphicsState* state) override;
  bool isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                    GfxGraphicsState* state, const PdfRef* ref) override;
  void beginGroup(GfxGraphicsState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                  bool isolated, bool knockout, bool forSoftMask) override;
  void endGroup(GfxGraphicsState* state) override;
  void paintGroup(GfxGraphicsState* state, const double* bbox) override;
  void setSoftMask(GfxGraphicsState* state, const double* bbox, bool alpha, Function* transferFunc,
                   GfxColorValue* backdropColor) override;

private:
  std::vector<std::pair<size_t, std::string>> notes;
  void note(const std::string& s) { notes.push_back({getText().size(), s + "\n"}); }
  bool shadingAnswer(const char* name);
};

struct PageRun {
  std::string trace;  // the device's merged trace between the page set-up and "flush"
  std::vector<std::string> errors;
  int tilingCalls = 0;
  int shadingCalls = 0;
};

// Whether one of the run's errors reads exactly text.
inline bool hasError(const PageRun& run, const std::string& text) {
  for (const std::string& e : run.errors)
    if (e == text) return true;
  return false;
}

// How often what stands in trace (overlapping places counted).
inline int countOf(const std::string& trace, const std::string& what) {
  int n = 0;
  for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1)) ++n;
  return n;
}

struct RunOptions {
  bool tiles = false;
  bool shades = false;
  bool noteBoxes = false;
  bool allVisible = false;
  // The drawing's cancel object; null for none.
  RenderCancel* cancel = nullptr;
};

// Writes the file (named per process), opens it and draws page 1 at 72 dpi.
PageRun runPage(const std::string& pdf, const RunOptions& options = RunOptions());

}  // namespace filltest
