#pragma once
// Helpers of the shading-painter tests: a recording device that also keeps every filled piece
// (colour and path), and a harness that parses a shading from PDF text and hands it to the
// interpreter's painter with a chosen matrix and clip box.
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/content/shading/GfxShading.h"
#include "tests/support/GfxTestSupport.h"
#include "tests/support/OutputDevRecorder.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/SharedObject.h"

namespace shadingtest {

struct Piece {
  std::vector<int> color;  // the first three fill components
  std::vector<double> xs, ys;
  std::vector<int> flags;

  int subpaths() const {
    int n = 0;
    for (int f : flags) n += (f & GfxPathData::flagFirst) ? 1 : 0;
    return n;
  }
  // Twice the signed area of the subpath that starts at point index first (positive when
  // anticlockwise with y up).
  double signedArea(size_t first = 0) const {
    double a = 0;
    size_t end = first;
    while (end < flags.size() && !(flags[end] & GfxPathData::flagLast)) ++end;
    for (size_t i = first; i <= end && end < xs.size(); ++i) {
      size_t k = i == end ? first : i + 1;
      a += xs[i] * ys[k] - xs[k] * ys[i];
    }
    return a;
  }
  size_t subpathStart(int index) const {
    int seen = -1;
    for (size_t i = 0; i < flags.size(); ++i) {
      if (flags[i] & GfxPathData::flagFirst) {
        if (++seen == index) return i;
      }
    }
    return flags.size();
  }
};

class PieceDevice : public OutputDevRecorder {
public:
  std::vector<Piece> pieces;
  bool paintsShadings = false;  // answers true to fillsShadings and every fill*Shading

  void fillPath(GfxGraphicsState* state) override {
    OutputDevRecorder::fillPath(state);
    Piece p;
    for (int i = 0; i < 3; ++i) p.color.push_back(state->fillColor.c[i]);
    GfxPathData* path = state->path;
    for (int i = 0; i < path->length; ++i) {
      p.xs.push_back(path->points[i].x);
      p.ys.push_back(path->points[i].y);
      p.flags.push_back(path->flags[i]);
    }
    pieces.push_back(p);
  }
  bool fillsShadings() override {
    OutputDevRecorder::fillsShadings();
    return paintsShadings;
  }
  bool fillFunctionShading(GfxGraphicsState* s, GfxShading* sh) override {
    OutputDevRecorder::fillFunctionShading(s, sh);
    return paintsShadings;
  }
  bool fillAxialShading(GfxGraphicsState* s, GfxShading* sh) override {
    OutputDevRecorder::fillAxialShading(s, sh);
    return paintsShadings;
  }
  bool fillRadialShading(GfxGraphicsState* s, GfxShading* sh) override {
    OutputDevRecorder::fillRadialShading(s, sh);
    return paintsShadings;
  }
  bool fillGouraudShading(GfxGraphicsState* s, GfxShading* sh) override {
    OutputDevRecorder::fillGouraudShading(s, sh);
    return paintsShadings;
  }
  bool fillPatchMeshShading(GfxGraphicsState* s, GfxShading* sh) override {
    OutputDevRecorder::fillPatchMeshShading(s, sh);
    return paintsShadings;
  }
  int count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c.compare(0, call.size(), call) == 0 ? 1 : 0;
    return n;
  }
};

// Colour component of a real value, as the shadings make them.
inline int comp(double v) { return (int)(v * 65536); }

class PainterHarness {
public:
  gfxtest::TestDocument doc;  // the shading is object 2; tests add further objects
  PieceDevice device;
  GfxInterpreter* gfx = nullptr;
  GfxShading* shading = nullptr;

  PainterHarness() { gfxtest::ensureEngine(); }
  ~PainterHarness() {
    delete gfx;
    if (shading) ReleaseSharedObject(shading);
  }
  PainterHarness(const PainterHarness&) = delete;
  PainterHarness& operator=(const PainterHarness&) = delete;

  // Parses object 2 (a dictionary, or a stream when asStream is set) as the shading.
  bool load(const std::string& dict, bool asStream = false, const std::string& data = "") {
    if (asStream)
      doc.stream(2, dict, data);
    else
      doc.object(2, "<< " + dict + " >>");
    CrossRefTable* xref = doc.open();
    if (!xref) return false;
    PdfObject ref;
    ref.makeRef(2, 0);
    shading = GfxShading::parse(&ref, xref);
    return shading != nullptr;
  }

  // Paints a shading parsed elsewhere; the harness takes over the caller's reference.
  void adopt(GfxShading* parsed) { shading = parsed; }

  // An interpreter with the matrix ctm and the device clip box (x0, y0, x1, y1), the shading's
  // colour space installed as fill colour space; the trace starts empty.
  void start(const double* ctm, const double* clip, RenderCancel* cancel = nullptr) {
    double page[4] = {0, 0, 1000, 1000};
    device.topDown = false;
    GfxPageSetup setup;
    setup.pageBox = page;
    gfx = new GfxInterpreter(nullptr, &device, nullptr, setup, cancel);
    GfxGraphicsState* state = gfx->getState();
    state->setMatrix(ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]);
    state->clipXMin = clip[0];
    state->clipYMin = clip[1];
    state->clipXMax = clip[2];
    state->clipYMax = clip[3];
    sharedIncRef(shading->colorSpace);
    state->setFillColorSpace(shading->colorSpace);
    device.calls.clear();
    device.pieces.clear();
  }

  void paint() {
    switch (shading->shadingType) {
      case 1:
        gfx->paintFunctionShading(shading);
        break;
      case 2:
        gfx->paintAxialShading(shading);
        break;
      case 3:
        gfx->paintRadialShading(shading);
        break;
      case 4:
      case 5:
        gfx->paintGouraudShading(shading);
        break;
      default:
        gfx->paintPatchMeshShading(shading);
        break;
    }
  }
};

const double identity[6] = {1, 0, 0, 1, 0, 0};

// Big-endian fields of the given widths; align pads to a byte, as each vertex or patch is.
class BitWriter {
public:
  std::string bytes;
  void put(unsigned long long value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc = (acc << 1) | ((value >> i) & 1);
      if (++count == 8) {
        bytes += (char)acc;
        acc = 0;
        count = 0;
      }
    }
  }
  void align() {
    while (count != 0) put(0, 1);
  }

private:
  unsigned acc = 0;
  int count = 0;
};

// Mesh data with 16-bit coordinates (Decode 0 to 65535, so raw values are user units).
const char* const meshDecodeGray16 = "/Decode [0 65535 0 65535 0 1]";

// A type 4 vertex: 8-bit flag, 16-bit x and y, one 16-bit component per value in comps.
inline void putVertex(BitWriter* w, int flag, double x, double y, std::vector<unsigned> comps,
                      bool withFlag = true) {
  if (withFlag) w->put((unsigned)flag, 8);
  w->put((unsigned)x, 16);
  w->put((unsigned)y, 16);
  for (unsigned c : comps) w->put(c, 16);
  w->align();
}

// Patch (flag 0) of a square from (0, 0) to (size, size) with p[i][j] at (j, i) * size / 3;
// corners holds the 16-bit values of p[0][0], p[0][3], p[3][3], p[3][0] (one component each).
inline void putPatch(BitWriter* w, double size, const unsigned* corners, bool tensor = false) {
  static const int order[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                   {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
  static const int inner[4][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
  w->put(0, 8);
  for (const auto& p : order) {
    w->put((unsigned)(p[1] * size / 3), 16);
    w->put((unsigned)(p[0] * size / 3), 16);
  }
  if (tensor) {
    for (const auto& p : inner) {
      w->put((unsigned)(p[1] * size / 3), 16);
      w->put((unsigned)(p[0] * size / 3), 16);
    }
  }
  for (int i = 0; i < 4; ++i) w->put(corners[i], 16);
  w->align();
}

// A small shading of each type (1 to 7) in DeviceGray whose colours vary, as object 2 with
// its function as object 3.
inline bool loadSample(PainterHarness* h, int type) {
  const std::string mesh =
      std::string("/ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 16 ") + meshDecodeGray16 +
      " ";
  BitWriter w;
  switch (type) {
    case 1:
      h->doc.stream(3, "/FunctionType 4 /Domain [0 100 0 100] /Range [0 1]", "{add 200 div}");
      return h->load("/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 100 0 100] /Function 3 0 R");
    case 2:
    case 3:
      h->doc.object(3, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
      return h->load(
          type == 2 ? "/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 100] /Function 3 0 R"
                    : "/ShadingType 3 /ColorSpace /DeviceGray /Coords [20 50 5 80 50 30] /Function 3 0 R");
    case 4:
      putVertex(&w, 0, 0, 0, {0});
      putVertex(&w, 0, 100, 0, {65535});
      putVertex(&w, 0, 0, 100, {0});
      return h->load("/ShadingType 4 /BitsPerFlag 8 " + mesh, true, w.bytes);
    case 5:
      putVertex(&w, 0, 0, 0, {0}, false);
      putVertex(&w, 0, 100, 0, {65535}, false);
      putVertex(&w, 0, 0, 100, {65535}, false);
      putVertex(&w, 0, 100, 100, {0}, false);
      return h->load("/ShadingType 5 /VerticesPerRow 2 " + mesh, true, w.bytes);
    default: {
      const unsigned corners[4] = {0, 65535, 65535, 0};
      putPatch(&w, 100, corners, type == 7);
      return h->load("/ShadingType " + std::to_string(type) + " /BitsPerFlag 8 " + mesh, true, w.bytes);
    }
  }
}

}  // namespace shadingtest
