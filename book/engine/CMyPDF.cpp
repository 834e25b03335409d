/*
 * Opens and closes the engine document behind the book and keeps what hangs on it: devices,
 * caches, link lists and permissions. Open and OpenStream first close the old document, then build
 * the new one under docLock and finish in OpenDone, which makes the devices and then the caches. A
 * document that failed to open is kept without devices, so that its error can still be asked for.
 * Close takes everything down with the document last, since the devices were set up over it.
 */
#include "book/engine/CMyPDF.h"

#include "book/cache/CImageFileCache.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/security/SecurityHandler.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/links/PdfLinkList.h"

namespace {
// Counts over all CMyPDF objects. Each has its own docLock, so the counter must be atomic.
std::atomic<int> liveDeviceSets{0};

// The converted string belongs to this function, which copies it by its length and frees it.
std::string utf8Of(const wchar_t* text) {
  ByteString* converted = wideToUtf8(text);
  std::string out(converted->data, converted->length);
  delete converted;
  return out;
}
}  // namespace

const wchar_t* const CMyPDF::damagedText = L"Cannot open: Damaged document.";
const wchar_t* const CMyPDF::encryptedText = L"Cannot open: Encrypted document.";

// The GDI+ device exists only in the Windows build; these are its hooks there
// (CMyPDFGdiplus_win.cpp) and do nothing elsewhere.
void createGdiDevice(GdiplsOutputDev** device, PdfDocument* doc, RasterOutputDev* rasterDevice);
void setGdiSourceName(GdiplsOutputDev* device, const std::string& name);
void deleteGdiDevice(GdiplsOutputDev** device);

CMyPDF::CMyPDF() = default;

CMyPDF::~CMyPDF() { Close(); }

int CMyPDF::LiveDeviceSets() { return liveDeviceSets; }

int CMyPDF::Open(const wchar_t* path, const char* password, const wchar_t* tempFolder, int cipher) {
  Close();
  OsLockGuard guard(&docLock);
  std::string folder = tempFolder ? utf8Of(tempFolder) : std::string();
  ByteString cacheDir(folder.c_str());
  PdfOpenOptions options;
  options.password = password;
  // A missing folder is passed on as null, not as an empty name.
  options.cacheDir = folder.empty() ? nullptr : &cacheDir;
  doc = new PdfDocument(new ByteString(utf8Of(path ? path : L"").c_str()), options);
  return OpenDone(folder, cipher) ? 1 : 0;
}

int CMyPDF::OpenStream(CachedBlockStream* stream, const char* password, const wchar_t* tempFolder) {
  Close();
  // The previous document is already closed here, so after a null stream GetOpenErrorText has
  // nothing to report.
  if (!stream) return 0;
  OsLockGuard guard(&docLock);
  std::string folder = tempFolder ? utf8Of(tempFolder) : std::string();
  ByteString cacheDir(folder.c_str());
  PdfOpenOptions options;
  options.password = password;
  options.cacheDir = folder.empty() ? nullptr : &cacheDir;
  doc = new PdfDocument(stream, options);
  return OpenDone(folder, 1) ? 1 : 0;
}

// The common end of both opens, under the document lock.
bool CMyPDF::OpenDone(const std::string& folder, int cipher) {
  securityHandler = doc->getSecurityHandler();
  openError = doc->getErrorCode();
  // A stream that failed while the document was read (a broken download) makes it unusable,
  // whatever the parser made of the bytes it had; its own code tells why.
  if (StreamFailed()) openError = doc->getBaseStream()->getErrorCode();
  // The document is kept on failure but gets no devices or caches, so a non-null doc alone does
  // not mean a usable one.
  if (!doc->isOk() || StreamFailed()) {
    pageCount = 0;
    return false;
  }
  // The devices come first, because CreateCaches attaches the image cache to the raster device and
  // the source name to the GDI+ one.
  CreateOutputDevices();
  std::string name = !folder.empty() ? folder : std::string(tempDirPath);
  CreateCaches(name, cipher);
  return true;
}

void CMyPDF::CreateOutputDevices() {
  // The document and its cross-reference table share this object's lock; Close takes it back from
  // both before deleting the document.
  doc->setLock(&docLock);
  doc->getXRef()->externalLock = &docLock;
  if (doc->getOptContent()) doc->getOptContent()->applyUsageEvent("View");
  pageCount = doc->getNumPages();
  const unsigned char paper[3] = {255, 255, 255};
  rasterDevice = new RasterOutputDev(rgb8, paper, true, true);
  rasterDevice->startDoc(doc->getXRef(), nullptr);
  // A page's recorded operators serve the tiles of its renders and the pages read just before
  // or after it; the pages left behind keep their images in the caches, not their recordings,
  // which would otherwise grow with every page read.
  if (XRefObjectCache* opLists = doc->getXRef()->opListCache) opLists->maxCount = kRecordedPages;
  createGdiDevice(&gdiDevice, doc, rasterDevice);
  // Atomics can be neither copied nor moved, so the vector cannot be resized; a new one, with its
  // slots null, replaces it whole.
  pageLinks = std::vector<std::atomic<PdfLinkList*>>(pageCount > 0 ? pageCount : 0);
  ++liveDeviceSets;
}

void CMyPDF::CreateCaches(const std::string& name, int cipher) {
  if (gdiDevice) setGdiSourceName(gdiDevice, name.substr(0, 256));
  // The image cache is enciphered only when the document itself has a security handler; the disk
  // cache below gets cipher as it was passed.
  if (rasterDevice && !rasterDevice->imageCache)
    rasterDevice->imageCache = new RasterImageCache(name.c_str(), cipher && securityHandler ? 1 : 0);
  // Zero turns the disk cache off, and diskCache then stays null.
  if (diskCacheMaxEntries != 0) {
    // The shift is done in 64 bits, as 2048 MB would already overflow an int. With the default 4
    // MB it gives 4194304 bytes, divided into blocks.
    int blocks = (int)(((long long)diskCacheMemoryMB << 20) / CImageFileCache::blockSize);
    // Both opens already hold docLock when they get here, so the lock must allow the same thread
    // to take it again.
    OsLockGuard guard(&docLock);
    diskCache = new CPageImageFileCache(name.c_str(), diskCacheMaxEntries, blocks, cipher, diskCacheBudgetMB);
  }
}

void CMyPDF::FreeLinks() {
  // The exchange leaves null behind, so a second call finds nothing to delete.
  for (auto& slot : pageLinks) delete slot.exchange(nullptr);
}

// Can be called with nothing open, as both opens and the destructor do; it returns 1 then too.
int CMyPDF::Close() {
  OsLockGuard guard(&docLock);
  FreeLinks();
  pageLinks = std::vector<std::atomic<PdfLinkList*>>();
  // Must run while the device pointers still tell whether a set was made. After a failed open both
  // are null and the count is left alone.
  if (rasterDevice || gdiDevice) --liveDeviceSets;
  deleteGdiDevice(&gdiDevice);
  delete rasterDevice;
  rasterDevice = nullptr;
  delete diskCache;
  diskCache = nullptr;
  if (doc) {
    // The lock lives on with this object; the document must not leave it held.
    doc->setLock(nullptr);
    if (doc->getXRef()) doc->getXRef()->externalLock = nullptr;
  }
  delete doc;
  doc = nullptr;
  securityHandler = nullptr;
  pageCount = 0;
  openError = 0;
  return 1;
}

bool CMyPDF::ReopenFrom(const wchar_t* path) {
  OsLockGuard guard(&docLock);
  if (!doc || !doc->isOk() || !path) return false;
  // reopenAs reports success as 0.
  return doc->reopenAs(utf8Of(path).c_str()) == 0;
}

// No document, or one without a base stream, counts as not failed.
bool CMyPDF::StreamFailed() const {
  BaseStream* stream = doc ? doc->getBaseStream() : nullptr;
  return stream && stream->getErrorCode() != 0;
}

bool CMyPDF::ReadFailedSince(unsigned failedFetchesBefore) const {
  // The caller reads this thread's count before its work and passes it in: 7 before and 8 now
  // means a failed read. Comparing for inequality also holds if the unsigned count wraps.
  return StreamFailed() || CachedBlockStream::failedFetchesOnThisThread() != failedFetchesBefore;
}

// Pages count from 1, and the catalog is asked only about a page inside the range.
bool CMyPDF::PageReady(int page) const {
  return doc && page >= 1 && page <= pageCount && doc->getCatalog() && doc->getCatalog()->isPageLoaded(page);
}

PdfLinkList* CMyPDF::GetPageLinks(int page) {
  if (page < 1 || page > (int)pageLinks.size() || !PageReady(page)) return nullptr;
  // The common case takes no lock: page 1 is slot 0, and a list once stored stays until
  // FlushCaches or Close. These delete it, so callers must not keep the pointer beyond them.
  PdfLinkList* list = pageLinks[page - 1].load();
  if (list) return list;
  OsLockGuard guard(&docLock);
  // Another thread may have built it while this one waited.
  list = pageLinks[page - 1].load();
  if (list) return list;
  PdfPage* p = doc->getCatalog()->getPage(page);
  // Nothing is stored for a page that could not be had, so a later call tries again.
  if (!p) return nullptr;
  list = p->getLinks();
  pageLinks[page - 1].store(list);
  return list;
}

void CMyPDF::GetDocInfo(PdfObject* out) {
  // Done first, so that the early return and a trailer that is no dictionary both leave a null
  // object.
  out->makeNull();
  if (!doc || !doc->getXRef()) return;
  PdfObject* trailer = &doc->getXRef()->trailer;
  if (trailer->isDict()) trailer->lookupInDict("Info", out);
}

void CMyPDF::FlushCaches() {
  OsLockGuard guard(&docLock);
  if (!doc) return;
  // The count must be read again before the link slots are sized. They go by page position, so a
  // mere move makes them wrong even when the count stays the same.
  pageCount = doc->getNumPages();
  FreeLinks();
  pageLinks = std::vector<std::atomic<PdfLinkList*>>(pageCount > 0 ? pageCount : 0);
  if (diskCache) diskCache->Clear();
}

void CMyPDF::DropPartlyReadObjects() {
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  if (xref) {
    // Each cache lets go of its own reference only: a render holding an item keeps it.
    XRefObjectCache* caches[] = {xref->objStreamCache,  xref->fontCache,    xref->shadingCache,
                                 xref->colorSpaceCache, xref->patternCache, xref->extGStateCache,
                                 xref->functionCache,   xref->xObjectCache, xref->opListCache,
                                 xref->renditionCache};
    for (XRefObjectCache* cache : caches)
      if (cache) cache->clear();
  }
  // Decoded images hang on the raster device, not on the cross-reference table, so they need a
  // step of their own.
  if (rasterDevice && rasterDevice->imageCache) rasterDevice->imageCache->clear();
}

bool CMyPDF::Permitted(int bit) {
  if (!doc || !doc->isOk()) return false;
  // The owner password allows everything, whatever the permission bits say.
  if (securityHandler && securityHandler->isOwnerAuthorized()) return true;
  // With a security handler its answer is final and the raw flags are not read; 0x20, the notes
  // bit, takes the default branch.
  if (securityHandler) {
    switch (bit) {
      case 4:
        return securityHandler->canPrint();
      case 8:
        return securityHandler->canModify();
      case 0x10:
        return securityHandler->canCopy();
      default:
        return securityHandler->canAnnotate();
    }
  }
  CrossRefTable* xref = doc->getXRef();
  // Without a handler the flag bits decide: permFlags 0x14 grants 4 and 0x10 but not 8.
  return xref && (xref->ownerPasswordOk || (xref->permFlags & bit) != 0);
}

bool CMyPDF::CanPrint() { return Permitted(4); }
bool CMyPDF::CanModify() { return Permitted(8); }
bool CMyPDF::CanCopy() { return Permitted(0x10); }
bool CMyPDF::CanAddNotes() { return Permitted(0x20); }

// Meant for use after a failed open, since it does not check whether the document is usable.
// Either pointer may be null, and errors other than pdfErrEncrypted, a failed download included,
// get the damaged text.
int CMyPDF::GetOpenErrorText(std::wstring* text, int* code) {
  if (!doc) return 0;
  int error = openError;
  if (code) *code = -error;
  if (text) *text = error == pdfErrEncrypted ? encryptedText : damagedText;
  return 1;
}
