#include "engine/document/PdfCatalog.h"

#include <algorithm>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PageArena.h"
#include "engine/document/PageTreeNode.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"
#include "platform/os/Volume.h"

// Page trees nest far less deeply than this; deeper chains are refused before the stack is.
static const int maxTreeDepth = 256;

bool (*PdfCatalog::opticalDiscProbe)(const char* utf8Path) = osIsOnOpticalDisc;

PdfCatalog::PdfCatalog(PdfDocument* docA)
    : doc(docA),
      xref(docA->getXRef()),
      pagesRoot(nullptr),
      numPages(0),
      ok(true),
      lazy(false),
      onCdrom(false),
      pageLoadCount(0),
      pageOrdered(false),
      baseURI(nullptr) {
  lazy = xref->baseStream && xref->baseStream->getStreamKind() == streamKindHttp;
  ByteString* fileName = doc ? doc->getFileName() : nullptr;
  onCdrom = !lazy && xref->baseStream && xref->baseStream->getStreamKind() == streamKindFile && fileName &&
            opticalDiscProbe && opticalDiscProbe(fileName->data);
  PdfObject root;
  xref->fetch(xref->rootNum, xref->rootGen, &root);
  if (!root.isDict()) {
    reportError(errSyntaxError, -1, "Catalog object is wrong type ({0:s})", pdfObjectTypeName(root.type));
    ok = false;
  } else if (!readPages()) {
    ok = false;
  } else {
    readEntries(root.getDict());
  }
  root.release();
}

PdfCatalog::~PdfCatalog() {
  delete pagesRoot;
  for (PdfPage* page : pages) PdfPage::destroy(page);
  for (PdfPage* page : removedPages) PdfPage::destroy(page);
  entryMemo.reset();
  dests.release();
  nameTreeDests.release();
  delete baseURI;
  metadata.release();
  structTreeRoot.release();
  outlines.release();
  acroForm.release();
  threads.release();
  ocProperties.release();
  if (embeddedFiles)
    for (EmbeddedFileEntry* entry : *embeddedFiles) delete entry;
  freePageLabels();
}

int PdfCatalog::boundPageCount(long long count, CrossRefTable* xref) {
  // Every page is an object of its own, so a count above the number of objects is a lie
  // that must not size an allocation.
  long long limit = xref ? (long long)xref->highestObjNum + 1 : 1;
  if (limit < 1) limit = 1;
  if (count < 0) return 0;
  return (int)(count < limit ? count : limit);
}

bool PdfCatalog::readPages() {
  PdfObject root, pagesRef, pagesObj;
  xref->fetch(xref->rootNum, xref->rootGen, &root);
  root.getDict()->lookupRaw("Pages", &pagesRef);
  root.release();
  if (!pagesRef.isRef()) {
    reportError(errSyntaxError, -1, "Top-level pages reference is wrong type ({0:s})",
                pdfObjectTypeName(pagesRef.type));
    pagesRef.release();
    return false;
  }
  pagesRef.fetch(xref, &pagesObj);
  if (!pagesObj.isDict()) {
    reportError(errSyntaxError, -1, "Top-level pages object is wrong type ({0:s})",
                pdfObjectTypeName(pagesObj.type));
    pagesObj.release();
    return false;
  }
  PdfObject countObj;
  pagesObj.getDict()->lookup("Count", &countObj);
  long long rawCount = countObj.isInt() ? countObj.getInt() : 1;
  countObj.release();
  if (onCdrom) {
    // Only the root is read now; a Count of 0 is counted from the tree instead.
    if (rawCount == 0) {
      std::set<long long> seen;
      seen.insert(((long long)pagesRef.getRefNum() << 32) | (unsigned)pagesRef.getRefGen());
      rawCount = countPageTree(&pagesObj, &seen, 0);
    }
    pagesObj.release();
    if (rawCount < 0) {
      reportError(errSyntaxError, -1, "Invalid page count");
      pagesRef.release();
      numPages = 0;
      return false;
    }
    numPages = boundPageCount(rawCount, xref);
    pages.assign(numPages, nullptr);
    pageRefs.assign(numPages, PdfRef{-1, -1});
    pagesRoot = new PageTreeNode(pagesRef.getRefNum(), pagesRef.getRefGen(), numPages, nullptr);
    pagesRef.release();
    return numPages > 0;
  }
  pagesObj.release();
  if (rawCount < 0) reportError(errSyntaxError, -1, "Invalid page count");
  int c = boundPageCount(rawCount, xref);
  pages.assign(c, nullptr);
  pageRefs.assign(c, PdfRef{-1, -1});
  if (readPageIndex(c)) {
    numPages = c;
    pagesRoot = new PageTreeNode(pagesRef.getRefNum(), pagesRef.getRefGen(), numPages, nullptr);
    getPage(1);
  } else if (lazy) {
    numPages = c;
    pagesRoot = new PageTreeNode(pagesRef.getRefNum(), pagesRef.getRefGen(), numPages, nullptr);
  } else {
    std::vector<char> visited((size_t)xref->highestObjNum + 1, 0);
    if (pagesRef.getRefNum() >= 0 && pagesRef.getRefNum() <= xref->highestObjNum)
      visited[pagesRef.getRefNum()] = 1;
    entryMemo.reset(new PageEntryMemo);
    int n = readPageTree(&pagesRef, nullptr, 0, &visited, 0, entryMemo.get());
    numPages = n < 0 ? 0 : n;
    // A failed read leaves the pages it had already made behind the count.
    for (size_t i = (size_t)numPages; i < pages.size(); ++i) PdfPage::destroy(pages[i]);
    pages.resize(numPages);
    pageRefs.resize(numPages);
    // The memo stays only while a page has its Resources still to read.
    bool deferred = false;
    for (PdfPage* p : pages) deferred = deferred || (p && p->getAttrs()->hasDeferredResources());
    if (!deferred) entryMemo.reset();
  }
  pagesRef.release();
  if (rawCount != numPages)
    reportError(errSyntaxError, -1, "Page count in top-level pages object is incorrect");
  return numPages > 0;
}

long long PdfCatalog::countPageTree(PdfObject* node, std::set<long long>* seen, int depth) {
  if (!node->isDict()) return 0;
  PdfObject kids;
  node->getDict()->lookup("Kids", &kids);
  if (!kids.isArray()) {
    kids.release();
    return 1;
  }
  const long long most = 2147483647;
  long long sum = 0;
  for (int i = 0; i < kids.getArray()->getLength() && depth < maxTreeDepth; ++i) {
    PdfObject raw, kid;
    kids.getArray()->getRaw(i, &raw);
    PdfRef ref;
    // A kid met before (a loop, or a subtree shared by two parents) is counted once: a small
    // file could otherwise describe an exponential number of pages.
    bool again =
        raw.getSourceRef(&ref) && !seen->insert(((long long)ref.num << 32) | (unsigned)ref.gen).second;
    if (!again) {
      raw.fetch(xref, &kid);
      long long count = countPageTree(&kid, seen, depth + 1);
      if (count >= most - sum) {
        reportError(errSyntaxError, -1, "Page tree contains too many pages");
        sum = most;
      } else {
        sum += count;
      }
    }
    kid.release();
    raw.release();
    if (sum == most) break;
  }
  kids.release();
  return sum;
}

void PdfCatalog::storePage(int index, PdfPage* page) {
  if (index >= (int)pages.size()) {
    pages.resize(index + 32, nullptr);
    pageRefs.resize(index + 32, PdfRef{-1, -1});
  }
  pages[index] = page;
}

int PdfCatalog::readPageTree(PdfObject* kidRef, PdfPageAttrs* inherited, int start,
                             std::vector<char>* visited, int depth, PageEntryMemo* memo) {
  PdfObject kid;
  kidRef->fetch(xref, &kid);
  // A kid naming a free or absent object is null, as one past the table is: it holds no page,
  // and the pages after it keep their places.
  if (kid.isNull() && depth > 0 && depth <= maxTreeDepth) {
    reportError(errSyntaxError, -1, "Kid object (page {0:d}) is missing", start + 1);
    kid.release();
    return start;
  }
  if (!kid.isDict() || depth > maxTreeDepth) {
    reportError(errSyntaxError, -1, "Kid object (page {0:d}) is wrong type ({1:s})", start + 1,
                pdfObjectTypeName(kid.type));
    kid.release();
    ok = false;
    return -1;
  }
  PdfDict* dict = kid.getDict();
  PdfObject type, kids;
  // Both entries found in one pass over the keys: this runs for every page of the book.
  const PdfDictEntry *typeEntry = nullptr, *kidsEntry = nullptr;
  for (int i = 0; i < dict->getLength(); ++i) {
    const PdfDictEntry* e = &dict->entries[i];
    if (e->key[0] == 'T' && strcmp(e->key, "Type") == 0) typeEntry = e;
    if (e->key[0] == 'K' && strcmp(e->key, "Kids") == 0) kidsEntry = e;
  }
  if (typeEntry)
    typeEntry->value.fetch(dict->xref, &type);
  else
    type.makeNull();
  if (kidsEntry)
    kidsEntry->value.fetch(dict->xref, &kids);
  else
    kids.makeNull();
  int result = start;
  bool inner = type.isName("Pages") || (!type.isName() && kids.isArray() && kids.getArray()->getLength() > 0);
  bool page = type.isName("Page") || (!type.isName() && (kids.isNull() || kids.isNone()));
  if (inner) {
    PdfPageAttrs* attrs = new PdfPageAttrs(inherited, dict, memo);
    PdfArray* array = kids.isArray() ? kids.getArray() : nullptr;
    for (int i = 0; array && i < array->getLength(); ++i) {
      PdfObject raw;
      array->getRaw(i, &raw);
      if (raw.isRef()) {
        int num = raw.getRefNum();
        if (num >= 0 && num <= xref->highestObjNum) {
          if ((*visited)[num]) {
            reportError(errSyntaxError, -1, "Loop in Pages tree");
          } else {
            (*visited)[num] = 1;
            result = readPageTree(&raw, attrs, result, visited, depth + 1, memo);
          }
        }
      }
      raw.release();
      if (result < 0) {
        ok = false;
        break;
      }
    }
    delete attrs;
  } else if (page) {
    if (!pageArena) pageArena.reset(new PageArena);
    PdfPage* p = PdfPage::makeInArena(pageArena.get(), doc, start + 1, dict, inherited, memo);
    if (!p->isOk()) {
      PdfPage::destroy(p);
      ok = false;
      result = -1;
    } else {
      ++pageLoadCount;
      storePage(start, p);
      if (kidRef->isRef()) pageRefs[start] = kidRef->getRef();
      result = start + 1;
    }
  } else {
    reportError(errSyntaxError, -1, "Kid object (page {0:d}) is wrong type ({1:s})", start + 1,
                pdfObjectTypeName(kid.type));
  }
  type.release();
  kids.release();
  kid.release();
  return result;
}

// The range is checked under the lock: the update layer may insert or remove a page meanwhile.
PdfPage* PdfCatalog::getPage(int n) {
  std::lock_guard<std::recursive_mutex> guard(pageLock);
  if (n < 1 || n > numPages) return nullptr;
  // Checked again under the lock, so that two threads never load one page twice.
  if (!pages[n - 1] && onDemand()) loadPage(n);
  return pages[n - 1];
}

bool PdfCatalog::isPageLoaded(int n) {
  std::lock_guard<std::recursive_mutex> guard(pageLock);
  if (n < 1 || n > numPages) return false;
  return pages[n - 1] != nullptr;
}

PdfRef* PdfCatalog::getPageRef(int n) {
  std::lock_guard<std::recursive_mutex> guard(pageLock);
  if (n < 1 || n > numPages) return nullptr;
  if (onDemand() && !pageOrdered && pageRefs[n - 1].num < 0 && !pages[n - 1]) loadPage(n);
  return &pageRefs[n - 1];
}

int PdfCatalog::findPage(int num, int gen) {
  if (!onDemand() || pageOrdered) return knownPage(num, gen);
  std::lock_guard<std::recursive_mutex> guard(pageLock);
  int n = knownPage(num, gen);
  // Found from the object upwards, so that no other page has to be loaded.
  return n ? n : findPageInTree(num, gen);
}

const double* PdfCatalog::getPageCropBox(int n) {
  if (n < 1 || n > numPages) return nullptr;
  // The page-ordered head's boxes stand in for pages still on their way; once a page object is
  // there its own box is the page's size, the one it is drawn at, whatever the head said.
  if (isPageLoaded(n)) return pages[n - 1]->getCropBox();
  if (!cropBoxes.empty() && cropBoxes[n - 1]) return cropBoxes[n - 1].get();
  if (!mediaBoxes.empty() && mediaBoxes[n - 1]) return mediaBoxes[n - 1].get();
  PdfPage* page = getPage(n);
  return page ? page->getCropBox() : nullptr;
}

int PdfCatalog::getPageRotate(int n) {
  if (n < 1 || n > numPages) return 0;
  if (!rotates.empty()) return rotates[n - 1];
  PdfPage* page = getPage(n);
  return page ? page->getRotate() : 0;
}

double PdfCatalog::getPageUserUnit(int n) {
  if (n < 1 || n > numPages) return 1;
  if (!isPageLoaded(n) && (!cropBoxes.empty() || !mediaBoxes.empty())) return 1;
  PdfPage* page = getPage(n);
  return page && page->getAttrs() ? page->getAttrs()->userUnit : 1;
}

void PdfCatalog::makeEmptyPage(int n) {
  if (!pages[n - 1]) pages[n - 1] = new PdfPage(doc, n);
}

void PdfCatalog::loadPage(int n) {
  // Bytes that did not arrive leave the page missing; the stream keeps the error.
  if (requestPageBytes(n) < 0) return;
  // An edit of the page tree dropped the nodes: start again from the catalog's Pages entry,
  // which the update layer may hold.
  if (!pagesRoot) {
    PdfObject root, pagesRef;
    xref->fetch(xref->rootNum, xref->rootGen, &root);
    if (root.isDict()) root.getDict()->lookupRaw("Pages", &pagesRef);
    PdfRef ref;
    if (pagesRef.getSourceRef(&ref)) pagesRoot = new PageTreeNode(ref.num, ref.gen, numPages, nullptr);
    pagesRef.release();
    root.release();
  }
  if (!pagesRoot) return;
  // A part of the tree whose bytes did not arrive leaves the page missing (not a placeholder):
  // it is asked for again later.
  if (!loadPageFromTree(n, n - 1, pagesRoot, 0)) return;
  makeEmptyPage(n);
}

bool PdfCatalog::bytesMissing(int num) {
  if (!lazy) return false;
  CachedBlockStream* blocks = dynamic_cast<CachedBlockStream*>(xref->baseStream);
  if (!blocks) return false;
  if (blocks->getErrorCode() != 0) return true;
  CrossRefEntry* entry = xref->getEntry(num);
  if (entry && entry->type == xrefEntryCompressed) entry = xref->getEntry(entry->offset);
  if (!entry || entry->type != xrefEntryUncompressed || entry->offset < 0) return false;
  long long at = (long long)xref->start + entry->offset;
  return at < blocks->getLength() && !blocks->hasBlock((int)(at / blocks->getBlockSize()));
}

bool PdfCatalog::arrivedWhole(int num) {
  CachedBlockStream* blocks = dynamic_cast<CachedBlockStream*>(xref->baseStream);
  if (!blocks) return true;
  if (blocks->getErrorCode() != 0) return false;
  CrossRefEntry* entry = xref->getEntry(num);
  // An object of an object stream: the stream's bytes (a stream read short is not kept).
  if (entry && entry->type == xrefEntryCompressed) entry = xref->getEntry(entry->offset);
  if (!entry || entry->type != xrefEntryUncompressed || entry->offset < 0) return true;
  // The object ends where the next object in the file begins (a failed fetch only after it, as
  // the parser looks one token past an object, cuts nothing of it). Looked for only after a
  // failure, so the walk over the table costs nothing otherwise.
  long long from = entry->offset, to = xref->getDataLength();
  for (int i = 0; i < xref->size; ++i) {
    const CrossRefEntry& e = xref->entries[i];
    if (e.type == xrefEntryUncompressed && e.offset > from && e.offset < to) to = e.offset;
  }
  const int blockSize = blocks->getBlockSize();
  const long long first = (xref->start + from) / blockSize;
  const long long end = std::min<long long>(xref->start + to, blocks->getLength());
  for (long long b = first; b * blockSize < end; ++b)
    if (!blocks->hasBlock((int)b)) return false;
  return true;
}

bool PdfCatalog::expandNode(PageTreeNode* node, int n) {
  // A read that a failed fetch cut short may parse as a smaller dictionary than the object is:
  // such a node stays unexpanded and is read again when its page is asked for again.
  const unsigned failedBefore = CachedBlockStream::failedFetchesOnThisThread();
  PdfObject obj;
  xref->fetch(node->objNum, node->objGen, &obj);
  if (CachedBlockStream::failedFetchesOnThisThread() != failedBefore && !arrivedWhole(node->objNum)) {
    obj.release();
    return false;
  }
  if (!obj.isDict()) {
    const char* type = pdfObjectTypeName(obj.type);
    obj.release();
    if (bytesMissing(node->objNum)) return false;
    node->expanded = true;
    reportError(errSyntaxError, -1, "Page tree object is wrong type ({0:s})", type);
    return true;
  }
  node->expanded = true;
  PdfDict* dict = obj.getDict();
  PdfPageAttrs* attrs = new PdfPageAttrs(node->parent ? node->parent->attrs : nullptr, dict);
  PdfObject kids;
  dict->lookup("Kids", &kids);
  if (kids.isArray()) {
    node->attrs = attrs;
    PdfArray* array = kids.getArray();
    for (int i = 0; i < array->getLength(); ++i) {
      PdfObject raw;
      array->getRaw(i, &raw);
      // A kid is a reference, or an object the update layer holds (known by its number).
      PdfRef ref;
      if (!raw.getSourceRef(&ref)) {
        reportError(errSyntaxError, -1, "Page tree reference is wrong type ({0:s})",
                    pdfObjectTypeName(raw.type));
        raw.release();
        continue;
      }
      // The index names it as a page; any other kid is read only when a walk needs its count
      // (resolveKidCount). Reading every kid here would fetch page objects from all over a
      // remote file before its first page could show.
      const bool page = pageOrdered && knownPage(ref.num, ref.gen) > 0;
      node->kids.push_back(new PageTreeNode(ref.num, ref.gen, page ? 1 : PageTreeNode::unknownCount, node));
      raw.release();
    }
  } else {
    // A leaf: the node is page n. (A search by reference expands only inner nodes and passes
    // no page number.)
    if (n < 1) {
      delete attrs;
      kids.release();
      obj.release();
      return true;
    }
    pageRefs[n - 1] = PdfRef{node->objNum, node->objGen};
    PdfPage* page = new PdfPage(doc, n, dict, attrs);
    ++pageLoadCount;
    if (page->isOk()) {
      pages[n - 1] = page;
    } else {
      delete page;
    }
  }
  kids.release();
  obj.release();
  return true;
}

bool PdfCatalog::resolveKidCount(PageTreeNode* kid) {
  if (kid->count != PageTreeNode::unknownCount) return true;
  const unsigned failedBefore = CachedBlockStream::failedFetchesOnThisThread();
  PdfObject obj;
  xref->fetch(kid->objNum, kid->objGen, &obj);
  // Bytes that have not arrived leave the count unknown: counting the kid as anything would
  // move every later page onto the wrong object.
  if ((CachedBlockStream::failedFetchesOnThisThread() != failedBefore && !arrivedWhole(kid->objNum)) ||
      (!obj.isDict() && bytesMissing(kid->objNum))) {
    obj.release();
    return false;
  }
  if (obj.isDict()) {
    PdfObject count;
    obj.getDict()->lookup("Count", &count);
    kid->count = count.isInt() ? boundPageCount(count.getInt(), xref) : 1;
    count.release();
  } else {
    // Holds no page: the walk passes over it.
    reportError(errSyntaxError, -1, "Page tree object is wrong type ({0:s})", pdfObjectTypeName(obj.type));
    kid->count = 0;
  }
  obj.release();
  return true;
}

bool PdfCatalog::loadPageFromTree(int n, int i, PageTreeNode* node, int depth) {
  if (i >= node->count || depth > maxTreeDepth) {
    reportError(errSyntaxError, -1, "Internal error in page tree");
    return true;
  }
  if (!node->expanded) {
    for (PageTreeNode* up = node->parent; up; up = up->parent) {
      if (up->objNum == node->objNum && up->objGen == node->objGen) {
        reportError(errSyntaxError, -1, "Loop in Pages tree");
        node->expanded = true;  // stays a dead end
        return true;
      }
    }
    if (!expandNode(node, n)) return false;
    if (node->kids.empty()) return true;
  }
  for (PageTreeNode* kid : node->kids) {
    if (!resolveKidCount(kid)) return false;
    if (kid->count > i) return loadPageFromTree(n, i, kid, depth + 1);
    i -= kid->count;
  }
  reportError(errSyntaxError, -1, "Invalid page count in page tree");
  return true;
}
