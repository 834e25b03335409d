/*
 * Extracts page text through one shared device and hands it out under a recursive lock.
 * LockPageText answers from the cache or draws the page anew, adds lines and blocks when asked,
 * and leaves the lock held until UnlockPageText. ExtractPageText instead gives the caller an entry
 * of its own, outside the cache.
 */
#include "text/CTextService.h"

#include "engine/content/device/PageRenderParams.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "text/PageText.h"
#include "text/TextOutputDev.h"

CTextService::CTextService(PdfDocument* doc)
    : document(doc),
      pageCount(doc ? doc->getNumPages() : 0),
      device(nullptr),
      cache(nullptr),
      lock(new std::recursive_mutex()),
      uncachedEntry(nullptr),
      articles(nullptr),
      splitLinesByBead(true),
      recordOperatorLists(false) {}

CTextService::~CTextService() {
  if (lock) Release();
}

void CTextService::Release() {
  // The null lock marks a released service, so a second call does nothing. With pageCount at 0
  // every page is out of range afterwards.
  if (!lock) return;
  lock->lock();
  delete device;
  device = nullptr;
  delete cache;
  cache = nullptr;
  delete uncachedEntry;
  uncachedEntry = nullptr;
  document = nullptr;
  pageCount = 0;
  lock->unlock();
  delete lock;
  lock = nullptr;
}

int CTextService::Reset() {
  // Needs a service that has not been released. Entries handed out earlier become invalid, while
  // the device and document are kept.
  std::lock_guard<std::recursive_mutex> guard(*lock);
  delete cache;
  cache = nullptr;
  delete uncachedEntry;
  uncachedEntry = nullptr;
  return 1;
}

CTextPageCacheEntry* CTextService::extract(int page, int opListMode, bool removeDuplicates) {
  CrossRefTable* xref = document->getXRef();
  // The document is locked here unless its cross-reference table says the lock is held outside.
  // The same flag decides the unlock, so the two stay paired.
  bool docLocked = !xref || !xref->externalLock;
  if (docLocked) document->lock();
  CTextPageCacheEntry* entry = nullptr;
  PdfPage* pdfPage = document->getCatalog() ? document->getCatalog()->getPage(page) : nullptr;
  if (pdfPage) {
    // This drawing may keep characters drawn twice across runs when asked.
    device->setRemoveDuplicates(removeDuplicates);
    PageRenderParams params;
    params.annotMode = 0;
    params.opListMode = opListMode;
    pdfPage->render(device, params, nullptr);
    // The device serves later pages too, so the default is put back straight after drawing.
    device->setRemoveDuplicates(true);
    BaseStream* stream = document->getBaseStream();
    // The text is taken before the error check, so it can be freed when the stream reports an
    // error. A partly read page thus never becomes an entry.
    PageText* collected = device->takeText();
    if (!stream || stream->getErrorCode() == 0) {
      entry = new CTextPageCacheEntry(collected, page);
    } else {
      delete collected;
    }
  }
  if (docLocked) document->unlock();
  return entry;
}

void CTextService::buildLayout(CTextPageCacheEntry* entry) {
  // Lines come first because the block layout needs them. Parts already built are kept.
  if (!entry->lineStarts) entry->lineStarts = BuildLines(entry->pageNumber, entry);
  if (!entry->blocks) BuildBlocks(entry);
}

CTextPageCacheEntry* CTextService::LockPageText(int page, bool useCache, bool layout, bool removeDuplicates) {
  if (!lock || page < 1 || page > pageCount) return nullptr;
  lock->lock();
  // From here on a null answer still leaves the lock held, and the caller must call
  // UnlockPageText.
  if (document->preloadPage(page) < 0) return nullptr;
  if (!device) device = new TextOutputDev();
  if (!device->isOk()) {
    if (cache) cache->Clear();
    delete uncachedEntry;
    uncachedEntry = nullptr;
    return nullptr;
  }
  if (!cache) cache = new CTextPageCache();
  // A cached entry is used even when useCache is false, with whatever removeDuplicates it was
  // extracted with. Its layout may be added now.
  CTextPageCacheEntry* entry = cache->Find(page);
  if (entry) {
    if (layout) buildLayout(entry);
    return entry;
  }
  entry = extract(page, useCache && recordOperatorLists ? 1 : 0, removeDuplicates);
  if (!entry) return nullptr;
  if (layout) buildLayout(entry);
  if (useCache) {
    cache->Add(page, entry);
  } else {
    delete uncachedEntry;
    uncachedEntry = entry;
  }
  return entry;
}

int CTextService::UnlockPageText() {
  // An uncached entry lives only until here, and it is freed while the lock still guards it.
  delete uncachedEntry;
  uncachedEntry = nullptr;
  lock->unlock();
  return 0;
}

CTextPageCacheEntry* CTextService::ExtractPageText(int page) {
  if (!lock || page < 1 || page > pageCount) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(*lock);
  if (document->preloadPage(page) < 0) return nullptr;
  if (!device) device = new TextOutputDev();
  if (!device->isOk()) return nullptr;
  CTextPageCacheEntry* entry = extract(page, 0, true);
  if (entry) entry->lineStarts = BuildLines(page, entry);
  return entry;
}

int CTextService::InvalidatePage(int page) {
  if (!lock || page < 1 || page > pageCount) return 0;
  std::lock_guard<std::recursive_mutex> guard(*lock);
  if (cache) cache->Remove(page, true);
  return 0;
}
