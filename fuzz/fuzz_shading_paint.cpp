// The interpreter's shading painters on every shading of a small PDF in memory: each object
// that looks like a shading is parsed and painted piece by piece, at page scale and zoomed,
// so that hostile geometry, colours and mesh data reach the subdivision code.
#include <cstddef>
#include <cstdint>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/SharedObject.h"
#include "engine/document/PdfDocument.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

// Objects looked at per input, and abort polls per shading: a mesh of a million triangles is
// bounded per piece, not in total, so a fuzzing run stops it as a render would be cancelled.
const int maxObjects = 2000;
const int maxPolls = 20000;

// Reads every filled path (so that the sanitizers see it) without formatting it.
class PieceSink : public RecordingOutputDev {
public:
  double sum = 0;
  void fillPath(GfxGraphicsState* state) override {
    GfxPathData* path = state->path;
    for (int i = 0; i < path->length; ++i) sum += path->points[i].x + path->points[i].y + path->flags[i];
    sum += state->fillColor.c[0];
  }
};

int pollLimit(void* data) {
  int* polls = (int*)data;
  return ++*polls > maxPolls ? 1 : 0;
}

void paint(GfxShading* shading, double scale) {
  PieceSink device;
  device.setTextLimit(1 << 12);
  int polls = 0;
  double page[4] = {0, 0, 200, 200};
  RenderCancel cancel(pollLimit, &polls);
  GfxPageSetup setup;
  setup.pageBox = page;
  setup.hDPI = setup.vDPI = 72 * scale;
  GfxInterpreter gfx(nullptr, &device, nullptr, setup, &cancel);
  sharedIncRef(shading->colorSpace);
  gfx.getState()->setFillColorSpace(shading->colorSpace);
  switch (shading->shadingType) {
    case 1:
      gfx.paintFunctionShading(shading);
      break;
    case 2:
      gfx.paintAxialShading(shading);
      break;
    case 3:
      gfx.paintRadialShading(shading);
      break;
    case 4:
    case 5:
      gfx.paintGouraudShading(shading);
      break;
    case 6:
    case 7:
      gfx.paintPatchMeshShading(shading);
      break;
    default:
      break;
  }
}

void paintEach(CrossRefTable* xref) {
  forEachDictObject(xref, maxObjects, [xref](PdfObject* ref, PdfObject*, PdfDict* dict) {
    PdfObject kind;
    if (!dict->lookup("ShadingType", &kind)->isNone() && !kind.isNull()) {
      if (GfxShading* s = GfxShading::parse(ref, xref)) {
        paint(s, 1);
        paint(s, 37.5);
        ReleaseSharedObject(s);
      }
    }
    kind.release();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 18)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (doc.isOk()) paintEach(doc.getXRef());
  return 0;
}
