// Edits and incremental saves of hostile documents: the document opened from the input gets
// content appended to its first page, an image placed there and its history record, and is
// saved as an incremental update to a temporary file; a save that succeeds must reopen in our
// parser with the source's page count.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "fuzz/FuzzDocumentInput.h"
#include "fuzz/FuzzUpdateSession.h"
#include "writer/encoders/CEncoder.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Appends content to page 1 and stores its dictionary, as the annotation editor does.
void appendToFirstPage(XPDUpdater* updater, PdfDocument* doc, const char* content, XPDObj* image) {
  const PdfRef* ref = doc->getCatalog()->getPageRef(1);
  if (!ref || ref->num <= 0) return;
  PdfObject page;
  doc->getXRef()->fetch(ref->num, ref->gen, &page);
  if (page.isDict()) {
    if (image) {
      PdfObject resources, xobjects, link;
      resources.makeDict(doc->getXRef());
      xobjects.makeDict(doc->getXRef());
      xobjects.getDict()->set("Im0", link.makeXPDObj(image));
      resources.getDict()->set("XObject", &xobjects);
      page.getDict()->set("Resources", &resources);
    }
    if (updater->appendPageContent(1, page.getDict(), new ByteString(content))) {
      XPDObj* held = updater->writer->getObject(ref->num, ref->gen);
      if (held) held->setValue(&page);
    }
  }
  page.release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk() || doc.getNumPages() < 1) return 0;
  int pages = doc.getNumPages();
  FuzzUpdateSession session(input);
  if (!session.ok()) return 0;
  XPDUpdater& updater = session.updater();

  appendToFirstPage(&updater, &doc, "0 0 1 rg 10 10 40 40 re f", nullptr);
  XPDObj* image = nullptr;
  if (CEncoder* chain = updater.addImage(4, 2, 24, 0, nullptr, 0, 0)) {
    static const char pixels[24] = "abcdefghijklmnopqrstuvw";
    chain->write(pixels, 24);
    if (Stream* s = updater.finishStream(chain)) {
      image = session.writer().newObject();
      PdfObject v;
      image->setValue(v.makeStream(s));
    }
  }
  appendToFirstPage(&updater, &doc, "q 40 0 0 20 50 50 cm /Im0 Do Q", image);

  session.saveAndCheck("fuzz_update", 1, pages);
  return 0;
}
