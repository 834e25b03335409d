/*
 * Draws a one-page PDF through a tracing output device and hands back what the device was told, so
 * that tests can compare it as text. onePagePdf builds the document; runPage stores it in a
 * temporary file, renders it with a FillTraceDevice set up from the options, and returns the
 * trace, the errors and the call counts. The device's overrides add notes to the text its base
 * class records, and merged weaves the two together by position.
 */
#include "tests/support/GfxFillTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace filltest {

namespace {

std::string num(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%g", v == 0 ? 0 : v);  // no "-0"
  return buf;
}

// Joins n numbers with single spaces, so an identity matrix reads "[1 0 0 1 0 0]"; v must hold at
// least n values.
std::string list(const double* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + num(v[i]);
  return "[" + s + "]";
}

}  // namespace

std::string stream(const std::string& dict, const std::string& data) { return streamObject(dict, data); }

// The fixed bodies take object numbers 1 to 4, so the first entry of more is 5 0 R, the next 6 0
// R; resources and the other bodies refer to them by those numbers.
std::string onePagePdf(const std::string& content, const std::string& resources,
                       const std::vector<std::string>& more) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + " >>", stream("", content)};
  bodies.insert(bodies.end(), more.begin(), more.end());
  return makePdf(bodies, "", "%PDF-1.5\n");
}

std::string FillTraceDevice::merged() const {
  std::string out = getText();
  // Each note carries its offset in the recorded text. Inserting from the last back keeps the
  // earlier offsets valid: with notes at 5 and 9, the one at 9 goes in first and does not shift 5.
  // Notes at the same offset come out in the order they were made.
  for (size_t i = notes.size(); i-- > 0;) out.insert(notes[i].first, notes[i].second);
  return out;
}

// The notes' offsets point into the recorded text, so the two must be emptied together.
void FillTraceDevice::clearAll() {
  clear();
  notes.clear();
}

void FillTraceDevice::fillTilingPattern(GfxGraphicsState*, GfxInterpreter*, PdfObject*, int paintType,
                                        GfxResources* resources, const double* matrix, const double* bbox,
                                        int x0, int y0, int x1, int y1, double xStep, double yStep) {
  ++tilingCalls;
  note("fillTilingPattern paint=" + std::to_string(paintType) + " matrix=" + list(matrix, 6) + " box=" +
       list(bbox, 4) + " cells=" + std::to_string(x0) + "," + std::to_string(y0) + ".." + std::to_string(x1) +
       "," + std::to_string(y1) + " step=" + num(xStep) + "," + num(yStep) + (resources ? " resources" : ""));
}

// Shared by the five shading overrides: counts the call, notes its name, and gives the test's
// shades setting as the device's answer.
bool FillTraceDevice::shadingAnswer(const char* name) {
  ++shadingCalls;
  note(std::string(name) + (shades ? " painted" : ""));
  return shades;
}

bool FillTraceDevice::fillFunctionShading(GfxGraphicsState*, GfxShading*) {
  return shadingAnswer("fillFunctionShading");
}
bool FillTraceDevice::fillAxialShading(GfxGraphicsState*, GfxShading*) {
  return shadingAnswer("fillAxialShading");
}
bool FillTraceDevice::fillRadialShading(GfxGraphicsState*, GfxShading*) {
  return shadingAnswer("fillRadialShading");
}
bool FillTraceDevice::fillGouraudShading(GfxGraphicsState*, GfxShading*) {
  return shadingAnswer("fillGouraudShading");
}
bool FillTraceDevice::fillPatchMeshShading(GfxGraphicsState*, GfxShading*) {
  return shadingAnswer("fillPatchMeshShading");
}

void FillTraceDevice::setInShading(bool inShading) {
  note(inShading ? "setInShading true" : "setInShading false");
}

void FillTraceDevice::transferChanged(GfxGraphicsState* state) {
  RecordingOutputDev::transferChanged(state);
  std::string funcs;
  // One mark for each of the four transfer slots, so a state with just the first one set gives
  // "f---".
  for (int i = 0; i < 4; ++i) funcs += state->transfer[i] ? "f" : "-";
  note("transfer " + funcs);
}

// Takes the box through the optional matrix and the state's transform, then compares its
// device-space bounds with the clip. Touching the clip's edge counts as visible; a box with x0 >
// x1 or y0 > y1 does not, unless allVisible is set.
bool FillTraceDevice::isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                                   GfxGraphicsState* state, const PdfRef*) {
  double xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
  double dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
  // All four corners are needed because a rotation changes which ones are extreme: matrix 0 1 -1 0
  // 20 0 takes the box 0 0 10 10 to x 10..20, y 0..10. The first corner seeds the bounds, as the
  // initial zeros would otherwise stretch them to the origin.
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    if (matrix) {
      double tx = matrix[0] * x + matrix[2] * y + matrix[4];
      double ty = matrix[1] * x + matrix[3] * y + matrix[5];
      x = tx;
      y = ty;
    }
    double dx, dy;
    state->transform(x, y, &dx, &dy);
    if (i == 0 || dx < dx0) dx0 = dx;
    if (i == 0 || dx > dx1) dx1 = dx;
    if (i == 0 || dy < dy0) dy0 = dy;
    if (i == 0 || dy > dy1) dy1 = dy;
  }
  bool visible = allVisible || (x0 <= x1 && y0 <= y1 && dx1 >= state->clipXMin && dx0 <= state->clipXMax &&
                                dy1 >= state->clipYMin && dy0 <= state->clipYMax);
  if (noteBoxes) {
    double box[4] = {x0, y0, x1, y1};
    note("isBoxVisible " + list(box, 4) + " kind=" + std::to_string(kind) + (visible ? " yes" : " no"));
  }
  return visible;
}

void FillTraceDevice::beginGroup(GfxGraphicsState*, const double*, GfxColorSpace*, bool isolated,
                                 bool knockout, bool forSoftMask) {
  note("beginGroup isolated=" + std::to_string(isolated) + " knockout=" + std::to_string(knockout) +
       " softMask=" + std::to_string(forSoftMask));
}

void FillTraceDevice::endGroup(GfxGraphicsState*) { note("endGroup"); }

void FillTraceDevice::paintGroup(GfxGraphicsState*, const double*) { note("paintGroup"); }

void FillTraceDevice::setSoftMask(GfxGraphicsState*, const double* bbox, bool alpha, Function* transferFunc,
                                  GfxColorValue* backdropColor) {
  // Colour components are fixed point with 65536 as 1, so 32768 is noted as 0.5; -1 marks a
  // missing backdrop.
  note("setSoftMask box=" + list(bbox, 4) + " alpha=" + std::to_string(alpha) +
       (transferFunc ? " transfer" : "") +
       " backdrop=" + num(backdropColor ? backdropColor->c[0] / 65536.0 : -1));
}

PageRun runPage(const std::string& pdf, const RunOptions& options) {
  createRefCountLock();
  TempFile file(pdf);
  PageRun run;
  {
    // Declared before the document, so it is still receiving reports while the document is opened,
    // drawn and destroyed.
    ErrorCapture errors;
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    EXPECT_TRUE(doc.isOk());
    FillTraceDevice device;
    device.tiles = options.tiles;
    device.shades = options.shades;
    device.noteBoxes = options.noteBoxes;
    device.allVisible = options.allVisible;
    renderPage(&doc, 1, &device, PageRenderParams(), options.cancel);
    // Notes are merged before the trace is cut, since their offsets count from the start of the
    // whole text.
    std::string trace = device.merged();
    // The page set-up ends with the interpreter's first saveState; the page ends with flush.
    const std::string from = "stateChanged\nsaveState\n";
    size_t a = trace.find(from);
    size_t b = trace.rfind("flush\n");
    // Keeps what lies between the first set-up marker and the last flush. The last test stops the
    // unsigned length from wrapping when the flush comes before the marker's end; if a marker is
    // missing, the trace stays whole.
    if (a != std::string::npos && b != std::string::npos && b >= a + from.size())
      trace = trace.substr(a + from.size(), b - a - from.size());
    run.trace = trace;
    run.errors = errors.texts();
    run.tilingCalls = device.tilingCalls;
    run.shadingCalls = device.shadingCalls;
  }
  return run;
}

}  // namespace filltest
