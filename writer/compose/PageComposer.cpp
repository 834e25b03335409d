/*
 * Edits the pages of an open document through its update layer, and builds new documents from an
 * embedded one-page file. A single-page edit clamps its page numbers, works on the page object
 * held by the writer and, where pages come, go or move, has the updater change the page tree.
 * Inserting another file's pages and exporting pages share one path: blank pages are placed first,
 * then copyPagesFrom fills them. References are read before the tree changes, because page numbers
 * shift with it. Objects made for an edit that fails are taken out of the writer again.
 */
#include "writer/compose/PageComposer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDate.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// A complete one-page file: the starting point of every exported document. Its offsets are
// those of the cross-reference table below; the identifiers are replaced before any save.
const char skeletonBytes[] =
    "%PDF-1.4\n%\xE2\xE3\xCF\xD3\r\n"
    "3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 595.2 841.92]/Contents 4 0 R/Resources 5 0 R>>\nendobj\n"
    "4 0 obj\n<</Length 4>>\nstream\r\nq\nQ\n\r\nendstream\nendobj\n"
    "5 0 obj\n<</ProcSet[/PDF]>>\nendobj\n"
    "2 0 obj\n<</Type/Pages/Count 1/Kids[3 0 R]>>\nendobj\n"
    "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
    "6 0 obj\n<</Creator(Tavro Maker)/ModDate(D:20110807152334+09'00')/Producer(Tavro Maker)/"
    "CreationDate(D:20110807152334+09'00')>>\nendobj\n"
    "xref\n0 7 \n"
    "0000000000 65535 f\r\n"
    "0000000255 00000 n\r\n"
    "0000000204 00000 n\r\n"
    "0000000016 00000 n\r\n"
    "0000000117 00000 n\r\n"
    "0000000170 00000 n\r\n"
    "0000000300 00000 n\r\n"
    "trailer\n<</Size 7/Info 6 0 R/Root 1 0 R/ID[<4B415649524F534B454C45544F4E3031><4B4156494"
    "24F534B454C45544F4E3031>]>>\n"
    "startxref\n434\n%%EOF\n";

// The literal's closing zero byte is not part of the file, hence the 1 taken off: 434 bytes of
// header and objects, then 285 of table, trailer and end marker. The check stops a build when an
// edit changes the length, but not when bytes move within the same length.
static_assert(sizeof(skeletonBytes) - 1 == 719, "the skeleton's offsets are those of its table");

// Blank pages inserted in a row keep the tree balanced every so many pages, so that finding a
// page's place stays short however many are inserted.
const int rebuildEvery = 50;

// Selections larger than this are refused: every page becomes a writer object.
const int maxSelectedPages = 1 << 16;

// Holds the document's lock for a scope, so that an early return releases it too. A null document
// is accepted and nothing is locked.
class DocumentLock {
public:
  explicit DocumentLock(PdfDocument* d) : doc(d) {
    if (doc) doc->lock();
  }
  ~DocumentLock() {
    if (doc) doc->unlock();
  }
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

private:
  PdfDocument* doc;
};

AnnotsArrayCollector fallbackCollector;

}  // namespace

// Appends to ids and adds to widgets without resetting either, so a caller can total the widgets
// of several pages. The kind is not looked at, and a page number out of range adds nothing.
void AnnotsArrayCollector::collect(PdfDocument* doc, int pageNum, const char*, std::vector<PdfRef>* ids,
                                   int* widgets) {
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  PdfRef* ref =
      catalog && pageNum >= 1 && pageNum <= catalog->getNumPages() ? catalog->getPageRef(pageNum) : nullptr;
  if (!ref || ref->num <= 0) return;
  CrossRefTable* xref = doc->getXRef();
  PdfObject page, annots;
  xref->fetch(ref->num, ref->gen, &page);
  if (page.isDict() && page.getDict()->lookup("Annots", &annots)->isArray()) {
    PdfArray* a = annots.getArray();
    for (int i = 0; i < a->getLength(); ++i) {
      PdfObject raw, value, subtype;
      a->getRaw(i, &raw);
      PdfRef r;
      if (raw.isRef()) {
        ids->push_back(raw.getRef());
      } else if (raw.getSourceRef(&r)) {
        ids->push_back(r);
      } else {
        // A direct item has no object number, so its index is stored as a negative one: item 0
        // becomes -1 and item 2 becomes -3. No index can then be mistaken for a real object
        // number.
        ids->push_back(PdfRef{-i - 1, 0});
      }
      raw.fetch(xref, &value);
      if (value.isDict() && value.getDict()->lookup("Subtype", &subtype)->isName("Widget") && widgets)
        ++*widgets;
      subtype.release();
      value.release();
      raw.release();
    }
  }
  annots.release();
  page.release();
}

// The writer and document are borrowed from the updater here and ownsDocument stays 0, so the
// destructor leaves them alone. Without an updater both stay null and the page edits answer 0.
PageComposer::PageComposer(XPDUpdater* updaterA, int ownsUpdaterA)
    : updater(updaterA), ownsUpdater(ownsUpdaterA) {
  writer = updater ? updater->writer : nullptr;
  doc = writer ? writer->doc : nullptr;
}

PageComposer::~PageComposer() {
  // The document is closed before the updater is deleted, because closing still calls into the
  // updater.
  if (ownsDocument) closeDocument();
  if (ownsUpdater) delete updater;
}

std::string PageComposer::skeleton() { return std::string(skeletonBytes, sizeof(skeletonBytes) - 1); }

int PageComposer::pageCount() const {
  return doc && doc->getCatalog() ? doc->getCatalog()->getNumPages() : 0;
}

// With 6 pages, {2, 3, 5, 0} gives 2, 3, 5, 6. Pairs are taken in the order given and overlapping
// ones repeat their pages; a last number without a partner is ignored.
std::vector<int> PageComposer::selectPages(const std::vector<int>* ranges, int count) {
  std::vector<int> pages;
  if (!ranges) return pages;
  for (size_t i = 0; i + 1 < ranges->size(); i += 2) {
    int first = std::max((*ranges)[i], 1);
    int last = (*ranges)[i + 1];
    if (last <= 0 || last > count) last = count;
    if (first > last) continue;
    // Checked before the range is added, and in a wider type so that the sum cannot overflow. One
    // range too many empties the whole selection rather than cutting it short.
    if ((long long)pages.size() + (last - first + 1) > maxSelectedPages) return std::vector<int>();
    for (int p = first; p <= last; ++p) pages.push_back(p);
  }
  return pages;
}

int PageComposer::createDocument() {
  // Refuses a composer that already has a document or a writer, so that neither is overwritten.
  if (!ownsUpdater || !updater || doc || writer) return 0;
  CachedBlockStream* s = updater->createTempStream(nullptr, 1);
  if (!s) return 0;
  int length = (int)sizeof(skeletonBytes) - 1;
  if (!s->isUsable() || s->write(skeletonBytes, length) != length) {
    delete s;
    return 0;
  }
  s->seek(0);
  ByteString* prefix = updater->getTempPrefix();
  PdfDocument* d = new PdfDocument(s, prefix);
  XTavroWriter* w = new XTavroWriter();
  w->setTempPath(prefix->data);
  delete prefix;
  if (!d->isOk() || w->open(d) != xtwOk) {
    // The writer lets go of the document first, since the two are deleted separately below.
    w->detachDocument();
    delete w;
    delete d;
    return 0;
  }
  d->getXRef()->writer = w;
  updater->attachWriter(w, 0);
  doc = d;
  writer = w;
  ownsDocument = 1;
  saveThroughUpdater = 0;
  // One value serves both entries, so a new document's creation and modification dates are equal.
  ByteString* now = currentPdfDate();
  updater->setInfoEntry("ModDate", now);
  updater->setInfoEntry("CreationDate", now);
  delete now;
  // Room for 32 hexadecimal digits and the closing zero. Both identifiers get the same value, as
  // is usual for a file that has not been changed since it was made.
  char hex[33];
  QzEncRandomHex32(hex);
  delete w->id1;
  delete w->id2;
  w->id1 = new ByteString(hex);
  w->id2 = new ByteString(hex);
  return 1;
}

int PageComposer::closeDocument() {
  if (!ownsDocument) return 0;
  // The updater drops its copy marks and its writer while the writer and document still exist.
  if (updater) {
    updater->clearCopyMarks();
    updater->detach();
  }
  PdfDocument* d = writer ? writer->detachDocument() : doc;
  delete writer;
  delete d;
  writer = nullptr;
  doc = nullptr;
  ownsDocument = 0;
  return 1;
}

int PageComposer::rotatePage(int n, int rotation) {
  int count = pageCount();
  if (!writer || count < 1) return 0;
  DocumentLock lock(doc);
  n = std::clamp(n, 1, count);
  // Brings a negative angle into 0 to 359 without negating the smallest int: -90 gives 359 - 89 =
  // 270, -450 gives 359 - 449 % 360 = 270, and -1 gives 359, which the next step lowers to 270.
  if (rotation < 0) rotation = 359 - (int)((-(long long)rotation - 1) % 360);
  // Rounds down to a quarter turn and drops full turns: 45 gives 0, and 450 gives 5 quarters, so
  // 1, so 90.
  rotation = (rotation / 90) % 4 * 90;
  PdfPage* page = doc->getCatalog()->getPage(n);
  PdfRef* ref = doc->getCatalog()->getPageRef(n);
  if (!page || !ref) return 0;
  // Answers success before the writer is asked for the object, so that a rotation already in force
  // does not cause the page to be rewritten.
  if (page->getAttrs()->rotate == rotation) return 1;
  XPDObj* held = writer->getObject(ref->num, ref->gen);
  if (!held || !held->value || !held->value->isDict()) return 0;
  // The loaded page and its dictionary both carry the rotation. Neither is changed until the
  // dictionary is known to be there, so they cannot disagree after a failure.
  page->getAttrs()->rotate = rotation;
  PdfObject v;
  held->value->getDict()->set("Rotate", v.makeInt(rotation));
  return 1;
}

int PageComposer::deletePage(int n) {
  int count = pageCount();
  if (!writer || !updater || count < 2) return 0;
  DocumentLock lock(doc);
  n = std::clamp(n, 1, count);
  // Copied out before the removal, because afterwards page n is another page and the old object is
  // still needed.
  PdfRef ref = *doc->getCatalog()->getPageRef(n);
  if (!updater->removePageRef(n)) return 0;
  // Destinations, outline items, links and widgets elsewhere may still name the page. Freeing
  // its number would leave them pointing at a free entry; a null object in its place keeps
  // every such reference sound and reads as the missing page it now is.
  XPDObj* held = writer->getObject(ref.num, ref.gen);
  if (held) {
    PdfObject none;
    held->setValue(none.makeNull());
  }
  return 1;
}

int PageComposer::insertBlankPage(int n) {
  int count = pageCount();
  if (!writer || !updater || count < 1) return 0;
  DocumentLock lock(doc);
  int p = std::clamp(n, 0, count);
  // A page put at the front has none before it, so for n = 0 the present first page serves as the
  // model.
  PdfPage* neighbour = doc->getCatalog()->getPage(std::max(p, 1));
  if (!neighbour) return 0;
  PdfPageAttrs* attrs = neighbour->getAttrs();
  CrossRefTable* xref = doc->getXRef();
  PdfObject page, v, box, item, resources, procSet;
  page.makeDict(xref);
  page.getDict()->set("Type", v.makeName("Page"));
  for (const char* key : {"MediaBox", "CropBox"}) {
    // The boxes and the rotation are written into the page itself, so it does not depend on what
    // its new parent node hands down.
    const double* b = strcmp(key, "MediaBox") == 0 ? attrs->mediaBox : attrs->cropBox;
    box.makeArray(xref);
    for (int i = 0; i < 4; ++i) box.getArray()->add(item.makeReal(b[i]));
    page.getDict()->set(key, &box);
  }
  page.getDict()->set("Rotate", v.makeInt(attrs->rotate));
  resources.makeDict(xref);
  procSet.makeArray(xref);
  procSet.getArray()->add(item.makeName("PDF"));
  resources.getDict()->set("ProcSet", &procSet);
  page.getDict()->set("Resources", &resources);
  XPDObj* o = writer->newObject();
  o->setValue(&page);
  // New objects are addressed with generation -1. If the tree refuses the page, its object is
  // removed so that no unreferenced page stays in the writer.
  if (!updater->insertPageRef(p, o->origNum, -1)) {
    writer->removeObject(o->origNum, -1);
    return 0;
  }
  return 1;
}

int PageComposer::movePage(int n, int m) {
  int count = pageCount();
  if (!writer || !updater || count < 1) return 0;
  DocumentLock lock(doc);
  n = std::clamp(n, 1, count);
  m = std::clamp(m, 0, count);
  // Behind itself or behind the page before it is where page n already stands: page 3 behind page
  // 2 changes nothing.
  if (n == m || n == m + 1) return 0;
  PdfCatalog* catalog = doc->getCatalog();
  PdfPage* page = catalog->getPage(n);
  catalog->getPage(std::max(m, 1));
  PdfRef* pr = catalog->getPageRef(n);
  PdfRef* ar = catalog->getPageRef(std::max(m, 1));
  if (!page || !pr || !ar) return 0;
  PdfRef ref = *pr, anchor = *ar;
  updater->reparentPage(page, ref.num, ref.gen, anchor.num, anchor.gen);
  if (!updater->removePageRef(n)) return 0;
  // The removal moved the later pages up by one. Moving page 1 behind page 3 of three leaves two
  // pages, so it goes in behind page 2 of those.
  if (n < m) --m;
  if (updater->insertPageRef(m, ref.num, ref.gen)) return 1;
  // Put it back where it was rather than lose it.
  updater->insertPageRef(n - 1, ref.num, ref.gen);
  return 0;
}

int PageComposer::copyPage(int n, int m) {
  int count = pageCount();
  if (!writer || !updater || count < 1) return 0;
  DocumentLock lock(doc);
  n = std::clamp(n, 1, count);
  m = std::clamp(m, 0, count);
  PdfCatalog* catalog = doc->getCatalog();
  PdfPage* page = catalog->getPage(n);
  catalog->getPage(std::max(m, 1));
  PdfRef* pr = catalog->getPageRef(n);
  PdfRef* ar = catalog->getPageRef(std::max(m, 1));
  if (!page || !pr || !ar) return 0;
  PdfRef anchor = *ar;
  CrossRefTable* xref = doc->getXRef();
  PdfObject source, copy;
  xref->fetch(pr->num, pr->gen, &source);
  if (!source.isDict()) {
    source.release();
    return 0;
  }
  // The shallow copy still shares what the page refers to; the two duplicate calls below then give
  // the new page its own contents and annotations.
  updater->copyObjectShallow(xref, &source, &copy);
  XPDObj* o = writer->newObject();
  o->setValue(&copy);
  updater->reparentPage(page, o->origNum, -1, anchor.num, anchor.gen);
  bool ok = updater->duplicatePageContents(&source, o) != 0;
  if (ok) updater->duplicatePageAnnots(&source, o);
  source.release();
  if (ok) ok = updater->insertPageRef(m, o->origNum, -1) != 0;
  if (!ok) writer->removeObject(o->origNum, -1);
  return ok ? 1 : 0;
}

// Expects the target pages to be in the tree already. The order is: mark, copy the pages, copy
// their annotations, merge the form if there are widgets, rebuild the tree. A failure leaves
// partial work for the caller to discard.
bool PageComposer::copyPagesFrom(PdfDocument* src, const std::vector<int>& pages, int first) {
  PdfCatalog* catalog = doc->getCatalog();
  PdfCatalog* srcCatalog = src->getCatalog();
  CrossRefTable* srcXref = src->getXRef();
  updater->clearCopyMarks();
  // Every chosen source page leads to its copy, so that links between copied pages stay.
  for (size_t i = 0; i < pages.size(); ++i) {
    srcCatalog->getPage(pages[i]);
    PdfRef* s = srcCatalog->getPageRef(pages[i]);
    PdfRef* d = catalog->getPageRef(first + (int)i);
    XPDObj* target = d ? writer->getObject(d->num, d->gen) : nullptr;
    if (!s || s->num <= 0 || !target) return false;
    PdfObject v;
    v.makeRef(s->num, s->gen);
    updater->markCopied(srcXref, &v, target, false);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!updater->copyPage(first + (int)i, src, pages[i])) return false;
  }
  PageAnnotCollector* c = collector ? collector : &fallbackCollector;
  int widgets = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    std::vector<PdfRef> ids;
    c->collect(src, pages[i], "ALL", &ids, &widgets);
    if (!ids.empty() && !updater->copyPageAnnots(first + (int)i, src, pages[i], &ids)) return false;
  }
  if (widgets > 0 && !updater->mergeFormFields(src)) return false;
  return updater->rebuildPageTree() != 0;
}

void PageComposer::undoInsertion(int first, int count, int firstNew) {
  // Backwards, so that the numbers of the pages still to be removed do not shift.
  for (int i = count - 1; i >= 0; --i) updater->removePageRef(first + i);
  // Also from the end, since removeObject may shorten the list being walked. Three conditions
  // together spare objects that were there before the insertion.
  for (int i = writer->objects.length - 1; i >= 0; --i) {
    XPDObj* o = (XPDObj*)writer->objects.items[i];
    if (o->state == xpdObjNew && o->origGen < 0 && o->origNum >= firstNew)
      writer->removeObject(o->origNum, -1);
  }
}

int PageComposer::insertPagesFromFile(int m, const char* path, const std::vector<int>* ranges) {
  int count = pageCount();
  if (!writer || !updater || count < 1 || !path) return 0;
  ByteString* prefix = updater->getTempPrefix();
  PdfOpenOptions options;
  options.cacheDir = prefix;
  PdfDocument* other = new PdfDocument(new ByteString(path), options);
  delete prefix;
  int otherCount = other->isOk() && other->getCatalog() ? other->getNumPages() : 0;
  std::vector<int> all = {1, 0};
  // A file that did not open counts 0 pages, which makes the selection empty and ends the call
  // before the target is touched.
  std::vector<int> pages = selectPages(ranges && ranges->size() >= 2 ? ranges : &all, otherCount);
  if (pages.empty()) {
    delete other;
    return 0;
  }
  // insertBlankPage takes this lock again, so it must be one that a thread may hold twice.
  DocumentLock lock(doc);
  int p = std::clamp(m, 0, count);
  int firstNew = writer->nextNewNumber;
  int inserted = 0;
  bool ok = true;
  for (size_t i = 0; i < pages.size() && ok; ++i) {
    ok = insertBlankPage(p + (int)i) != 0;
    // The count goes up as soon as a page is in, before the rebuild can fail, so undoInsertion
    // knows exactly how many pages to remove.
    if (ok && ++inserted % rebuildEvery == 0) ok = updater->rebuildPageTree() != 0;
  }
  if (ok) ok = copyPagesFrom(other, pages, p + 1);
  updater->clearCopyMarks();  // they name objects of the other document
  if (!ok) undoInsertion(p + 1, inserted, firstNew);
  delete other;
  return ok ? 1 : 0;
}

int PageComposer::extractPages(const std::vector<int>* ranges, const char* path) {
  if (!writer || !updater || !ranges || ranges->size() < 2 || pageCount() < 1) return 0;
  std::vector<int> pages = selectPages(ranges, pageCount());
  if (pages.empty()) return 0;
  XPDUpdater* made = new XPDUpdater(updater->tempPrefix);
  PageComposer* target = new PageComposer(made, 1);
  target->collector = collector;
  bool ok = target->createDocument() != 0;
  // Starts at 1 because the skeleton brings the first page: three chosen pages need two blank
  // ones.
  for (size_t i = 1; i < pages.size() && ok; ++i) {
    ok = target->insertBlankPage((int)i) != 0;
    if (ok && i % rebuildEvery == 0) ok = made->rebuildPageTree() != 0;
  }
  if (ok) {
    DocumentLock lock(doc);
    ok = target->copyPagesFrom(doc, pages, 1);
    made->clearCopyMarks();
  }
  int result = 0;
  if (ok && path) {
    result = target->writer->writeToFile(path) == xtwOk ? 1 : 0;
  } else if (ok) {
    // The stream comes from this composer's updater, not the new one, because the handle has to
    // outlive the target deleted below.
    CachedBlockStream* s = updater->createTempStream(nullptr, 1);
    target->writer->setOutput(updater->makeStreamBuffer(s));
    bool saved = target->writer->save() == xtwOk;
    // The flush stands first so that it runs even when the save failed. The writer lets go of the
    // buffer before the stream is rewound or deleted.
    if (XPDUpdater::flushStreamBuffer(target->writer->out) && saved) {
      target->writer->setOutput(nullptr);
      s->seek(0);
      result = updater->registerEncoder(s);
    } else {
      target->writer->setOutput(nullptr);
      delete s;
    }
  }
  delete target;
  return result;
}
