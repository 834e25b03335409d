// The document's navigation structures from hostile bytes: open the bytes as a document (the
// optional content is read while opening), then ask every membership the page resources name,
// switch the usage events and reset the states, walk the whole outline (opening each item,
// recounting, inserting and removing one), format every page's label, read the article
// threads, look up named destinations, and run the form-value formatters over the input's
// first line. The trailing bytes after a NUL, when present, are a format script.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/content/graphics/OCMembership.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/forms/AnnotValueFormat.h"
#include "engine/document/labels/PageLabelRange.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "engine/document/threads/ArticleList.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

const int maxItems = 2000;
int itemBudget = 0;

void walk(std::vector<PdfOutlineItem*>* items, int depth) {
  if (!items || depth > 64) return;
  for (size_t i = 0; i < items->size() && itemBudget-- > 0; ++i) {
    PdfOutlineItem* item = (*items)[i];
    item->open();
    item->recount();
    walk(item->getKids(), depth + 1);
  }
}

void formats(const std::string& script) {
  ByteString text(script.data(), (int)script.size());
  AnnotValueFormat* f = AnnotValueFormat::create(&text);
  if (!f) return;
  for (const wchar_t* value : {L"1234.5678", L"-0.5", L"", L"9.9999", L"abc.999"}) {
    delete f->format(value);
    f->isNegativeRed();
  }
  delete f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  startDocumentInput();
  const char* nul = (const char*)memchr(data, 0, size);
  if (nul) formats(std::string(nul + 1, (const char*)data + size));
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  CrossRefTable* xref = doc.getXRef();
  OptionalContent* oc = doc.getOptContent();
  for (int num = 1; num <= 64 && num <= xref->highestObjNum; ++num) {
    PdfObject ref;
    ref.makeRef(num, 0);
    OCMembership* m = oc->getMembership(&ref);
    if (m) {
      m->isVisible();
      m->decRef();
    }
  }
  oc->applyUsageEvent("View");
  oc->applyUsageEvent("Print");
  oc->resetStates();
  PdfOutline* outline = doc.getOutline();
  itemBudget = maxItems;
  walk(outline->getItems(), 0);
  outline->getVisibleCount();
  if (outline->getItems() && !outline->getItems()->empty()) {
    PdfOutlineItem* first = outline->getItems()->front();
    if (first->getKids() && !first->getKids()->empty()) {
      PdfOutlineItem* kid = first->getKids()->back();
      first->removeKid(kid);
      first->insertKid(1, kid);
    }
  }
  PdfCatalog* catalog = doc.getCatalog();
  wchar_t label[32];
  for (int p = 1; p <= doc.getNumPages() && p <= 64; ++p) {
    PageLabelRange* range = catalog->findPageLabelRange(p);
    if (range) {
      range->formatLabel(p, label, 32);
      range->formatLabel(p, nullptr, 0);
    }
  }
  ArticleList threads(catalog->getThreads(), catalog);
  for (const char* name : {"a", "chapter1", "Doc-Start", "page.1"}) {
    ByteString key(name);
    PdfObject dest;
    catalog->findDestObject(&key, &dest);
    dest.release();
  }
  return 0;
}
