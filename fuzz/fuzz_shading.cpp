// Shadings, patterns, XObjects and extended graphics states from a small PDF in memory: every
// object that looks like one is parsed as one, and the first page is run on a recording device
// so that the drawing of images, forms, inline images and marked content is reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/content/graphics/GfxXObject.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"

namespace {

// Objects looked at per input, so that a table claiming millions of entries stays quick.
const int maxObjects = 2000;

PdfDict* dictOf(PdfObject* obj) {
  if (obj->isDict()) return obj->getDict();
  if (obj->isStream()) return obj->getStream()->getDictionary();
  return nullptr;
}

void parseEach(CrossRefTable* xref) {
  int last = xref->size < maxObjects ? xref->size : maxObjects;
  for (int num = 1; num < last; ++num) {
    CrossRefEntry* e = xref->getEntry(num);
    if (e->type == xrefEntryFree) continue;
    PdfObject ref;
    ref.makeRef(num, e->type == xrefEntryCompressed ? 0 : e->gen);
    PdfObject obj;
    ref.fetch(xref, &obj);
    PdfDict* dict = dictOf(&obj);
    if (dict) {
      PdfObject kind;
      if (!dict->lookup("ShadingType", &kind)->isNone() && !kind.isNull()) {
        if (SharedObject* s = GfxShading::parse(&ref, xref)) ReleaseSharedObject(s);
      }
      kind.release();
      if (!dict->lookup("PatternType", &kind)->isNone() && !kind.isNull()) {
        if (SharedObject* p = GfxPattern::parse(&ref, xref)) ReleaseSharedObject(p);
      }
      kind.release();
      if (obj.isStream() && dict->lookup("Subtype", &kind)->isName()) {
        ReleaseSharedObject(GfxXObject::parse(&ref, xref, nullptr));
      }
      kind.release();
      if (dict->lookup("Type", &kind)->isName("ExtGState")) {
        if (SharedObject* g = GfxExtGState::parse(&ref, xref)) ReleaseSharedObject(g);
      }
      kind.release();
    }
    obj.release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    createRefCountLock();
    return true;
  }();
  (void)once;
  if (size > (1 << 18)) return 0;
  errorCallback = nullptr;
  char* bytes = (char*)malloc(size ? size : 1);
  for (size_t i = 0; i < size; ++i) bytes[i] = (char)data[i];
  PdfDocument* doc = new PdfDocument(new MemStream(bytes, 0, (int)size, nullptr), nullptr);
  if (doc->isOk()) {
    parseEach(doc->getXRef());
    if (doc->getNumPages() > 0) {
      RecordingOutputDev device;
      device.setTextLimit(1 << 16);
      doc->displayPage(&device, 1, 0, false, true, -1, -1, nullptr, nullptr, 72, 72);
    }
  }
  delete doc;
  free(bytes);
  return 0;
}
