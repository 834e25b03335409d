// Shadings, patterns, XObjects and extended graphics states from a small PDF in memory: every
// object that looks like one is parsed as one, and the first page is run on a recording device
// so that the drawing of images, forms, inline images and marked content is reached too.
#include <cstddef>
#include <cstdint>

#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/content/graphics/GfxXObject.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/SharedObject.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

// Objects looked at per input, so that a table claiming millions of entries stays quick.
const int maxObjects = 2000;

void parseEach(CrossRefTable* xref) {
  forEachDictObject(xref, maxObjects, [xref](PdfObject* ref, PdfObject* obj, PdfDict* dict) {
    PdfObject kind;
    if (!dict->lookup("ShadingType", &kind)->isNone() && !kind.isNull()) {
      if (SharedObject* s = GfxShading::parse(ref, xref)) ReleaseSharedObject(s);
    }
    kind.release();
    if (!dict->lookup("PatternType", &kind)->isNone() && !kind.isNull()) {
      if (SharedObject* p = GfxPattern::parse(ref, xref)) ReleaseSharedObject(p);
    }
    kind.release();
    if (obj->isStream() && dict->lookup("Subtype", &kind)->isName()) {
      ReleaseSharedObject(GfxXObject::parse(ref, xref, nullptr));
    }
    kind.release();
    if (dict->lookup("Type", &kind)->isName("ExtGState")) {
      if (SharedObject* g = GfxExtGState::parse(ref, xref)) ReleaseSharedObject(g);
    }
    kind.release();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 18)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  parseEach(doc.getXRef());
  if (doc.getNumPages() > 0) {
    RecordingOutputDev device;
    device.setTextLimit(1 << 16);
    renderPage(&doc, 1, &device, PageRenderParams(), nullptr);
  }
  return 0;
}
