// The book's page images: rendering pages, slices, annotation layers, image XObjects and
// thumbnails into the three memory caches under their keys, finding them again, and dropping
// those that an edit made stale.
#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "book/BookManagers.h"
#include "book/BookPageImage.h"
#include "book/BookRects.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/render/RenderGeometry.h"
#include "book/render/RenderKeys.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "services/settings/ViewerPreferences.h"
#include "text/CTextService.h"

namespace {

// Holds renderLock for a scope when asked to.
class RenderLockHold {
public:
  RenderLockHold(CCriticalSection* lock, bool take) : lock(take ? lock : nullptr) {
    if (this->lock) this->lock->Lock();
  }
  ~RenderLockHold() {
    if (lock) lock->Unlock();
  }
  RenderLockHold(const RenderLockHold&) = delete;
  RenderLockHold& operator=(const RenderLockHold&) = delete;

private:
  CCriticalSection* lock;
};

bool useGdiplus() { return g_viewerPreferences.UseGdiplsDev != 0; }

bool aborted(RenderAbortFn fn, RenderRequest* data) { return fn && fn(data) != 0; }

SliceRect toSlice(const RECT& r) { return SliceRect{(int)r.left, (int)r.top, (int)r.right, (int)r.bottom}; }

}  // namespace

float BookResolution(CPDFBook* book, int zoom) {
  if (zoom <= 0) return book->pdf->dpi;
  float device = g_viewerPreferences.DeviceResolution > 0 ? g_viewerPreferences.DeviceResolution : 96.0f;
  return ZoomResolution(std::min(zoom, 6400), (int)device);
}

namespace {

// A page the engine can render now: a document, the page in range, no failed download.
bool renderablePage(CPDFBook* book, int page) {
  PdfDocument* doc = book->pdf ? book->pdf->GetDocument() : nullptr;
  if (!doc || page < 1 || page > book->pageCount || page > book->pdf->GetPageCount()) return false;
  BaseStream* stream = doc->getBaseStream();
  return !(stream && stream->getErrorCode() != 0);
}

// The player modes and a document still arriving load a page's annotations when it renders.
bool loadsAnnotsOnRender(CPDFBook* book) {
  return book->mode == kClearModeText || book->mode == kBookModeText || book->streamState == 1;
}

void loadPageAnnots(CPDFBook* book, int page) {
  if (book->annotManager) book->annotManager->LoadPageAnnots(book->annotEditor, page);
}

// A page object of a streamed document that is still missing: fetched now (its group of bytes by
// one ranged read), as the annotation load would have fetched it. Without that, a page that no
// annotation manager loads, or one still missing when the download ended, would stay blank.
void loadMissingPage(CPDFBook* book, int page) {
  PdfDocument* doc = book->pdf ? book->pdf->GetDocument() : nullptr;
  if (doc && !book->IsPageLoaded(page)) doc->preloadPage(page);
}

// The engine's render of a page or slice for the screen, outside the print state.
GpBitmap* renderForView(CPDFBook* book, const CMyPDF::PageRenderParams& p, float dpi) {
  std::shared_lock<std::shared_mutex> gate(book->RenderPipeline()->visibilityGate);
  return book->pdf->RenderPage(p, dpi);
}

PageImage* lookup(CPageImageCache* cache, const std::wstring& key, int keepLocked) {
  PageImage* image = cache->Lookup(key);
  if (image && !keepLocked) cache->Unlock();
  return image;
}

// A whole page or a slice found under key, or rendered for the screen and stored there. A render
// that yields nothing is remembered; an aborted one is no failure and leaves the cache alone.
PageImage* renderIntoPageCache(CPDFBook* book, const std::wstring& key, int page, float dpi,
                               const SliceRect* slice, RenderAbortFn abortCheck, RenderRequest* abortData,
                               int keepLocked) {
  if (PageImage* image = lookup(book->pageImageCache, key, keepLocked)) return image;
  if (loadsAnnotsOnRender(book)) loadPageAnnots(book, page);
  loadMissingPage(book, page);
  CMyPDF::PageRenderParams p;
  p.useGdiplus = useGdiplus() ? 1 : 0;
  p.page = page;
  p.rotation = 0;
  p.printMode = 0;
  p.slice = slice;
  p.annotMode = book->writer ? 1 : 0;
  p.abortCheck = abortCheck;
  p.abortData = abortData;
  BookPageImage* image = BookPageImage::Wrap(renderForView(book, p, dpi));
  if (aborted(abortCheck, abortData)) {
    delete image;
    return nullptr;
  }
  if (!image) {
    // A page whose object has not arrived yet has not failed: it is asked for again once it
    // is there.
    if (book->IsPageLoaded(page)) book->RenderPipeline()->failures.Note(key);
    return nullptr;
  }
  return book->pageImageCache->Add(key, image, keepLocked != 0);
}

}  // namespace

PageImage* CPDFBook::FindPageImage(int page) {
  if (!pageImageCache || !pdf) return nullptr;
  return pageImageCache->Lookup(PageImageKey(page, layerRevision, ZoomNumber(pdf->dpi), writer != nullptr));
}

PageImage* CPDFBook::FindPageImageNearestZoom(int page) {
  if (!pageImageCache || !pdf) return nullptr;
  return pageImageCache->LookupNearestZoom(PageZoomPrefix(page, layerRevision), ZoomNumber(pdf->dpi));
}

PageImage* CPDFBook::FindPageSliceImage(int page, int left, int top, int right, int bottom) {
  if (!pageImageCache || !pdf) return nullptr;
  return pageImageCache->Lookup(PageSliceKey(page, layerRevision, ZoomNumber(pdf->dpi), 0,
                                             RenderRect{left, top, right, bottom}, writer != nullptr));
}

void CPDFBook::ReleasePageImage(PageImage* image) {
  if (pageImageCache && image) pageImageCache->Unlock();
}

void CPDFBook::ReleaseOverlayImage(PageImage* image) {
  if (overlayCache && image) overlayCache->Unlock();
}

PageImage* CPDFBook::RenderPageImage(int page, int zoom, RenderAbortFn abortCheck, RenderRequest* abortData,
                                     int keepLocked) {
  if (zoom <= 0 && !renderable) return nullptr;
  if (!pageImageCache || !renderablePage(this, page)) return nullptr;
  RenderLockHold hold(&renderLock, useGdiplus());
  if (aborted(abortCheck, abortData)) return nullptr;
  float dpi = BookResolution(this, zoom);
  bool withWriter = writer != nullptr;
  std::wstring key = PageImageKey(page, layerRevision, ZoomNumber(dpi), withWriter);
  // The guard measures the page being rendered: a large page must not pass on the size of
  // another one.
  int w = 0, h = 0;
  pdf->GetPagePixelSize(dpi, &w, &h, page, 0);
  if (!PageImageFits(w, h, g_viewerPreferences.MaxPageImageSizeMB)) {
    RenderPipeline()->failures.Note(key);
    return nullptr;
  }
  return renderIntoPageCache(this, key, page, dpi, nullptr, abortCheck, abortData, keepLocked);
}

PageImage* CPDFBook::RenderPageSlice(int page, int zoom, RenderAbortFn abortCheck, RenderRequest* abortData,
                                     int keepLocked, const RECT* slice) {
  if (!slice || !pageImageCache || !renderablePage(this, page)) return nullptr;
  RenderRect s = ToRenderRect(*slice);
  if (s.IsEmpty()) return nullptr;
  RenderLockHold hold(&renderLock, useGdiplus());
  if (aborted(abortCheck, abortData)) return nullptr;
  float dpi = BookResolution(this, zoom);
  bool withWriter = writer != nullptr;
  std::wstring key = PageSliceKey(page, layerRevision, ZoomNumber(dpi), 0, s, withWriter);
  SliceRect sr = toSlice(*slice);
  return renderIntoPageCache(this, key, page, dpi, &sr, abortCheck, abortData, keepLocked);
}

bool CPDFBook::RenderPageSlices(int page, int zoom, RenderAbortFn abortCheck, RenderRequest* abortData,
                                const std::vector<RECT>& slices, std::vector<char>* stored) {
  // The GDI+ road draws through one device at a time: its slices gain nothing from a union.
  if (useGdiplus() || slices.size() < 2 || !pageImageCache || !renderablePage(this, page)) return false;
  if (aborted(abortCheck, abortData)) return false;
  float dpi = BookResolution(this, zoom);
  bool withWriter = writer != nullptr;
  stored->assign(slices.size(), 0);
  std::vector<std::wstring> keys;
  std::vector<size_t> missing;
  SliceRect box{0, 0, 0, 0};
  for (size_t i = 0; i < slices.size(); ++i) {
    RenderRect s = ToRenderRect(slices[i]);
    if (s.IsEmpty()) return false;
    keys.push_back(PageSliceKey(page, layerRevision, ZoomNumber(dpi), 0, s, withWriter));
    if (lookup(pageImageCache, keys.back(), 0)) {
      (*stored)[i] = 1;
      continue;
    }
    SliceRect sr = toSlice(slices[i]);
    if (missing.empty()) box = sr;
    box = SliceRect{std::min(box.left, sr.left), std::min(box.top, sr.top), std::max(box.right, sr.right),
                    std::max(box.bottom, sr.bottom)};
    missing.push_back(i);
  }
  if (missing.empty()) return true;
  if (!PageImageFits((long long)box.right - box.left, (long long)box.bottom - box.top,
                     g_viewerPreferences.MaxPageImageSizeMB))
    return false;
  if (loadsAnnotsOnRender(this)) loadPageAnnots(this, page);
  loadMissingPage(this, page);
  CMyPDF::PageRenderParams p;
  p.page = page;
  p.rotation = 0;
  p.printMode = 0;
  p.slice = &box;
  p.annotMode = writer ? 1 : 0;
  p.abortCheck = abortCheck;
  p.abortData = abortData;
  std::vector<SliceRect> parts;
  for (size_t i : missing) parts.push_back(toSlice(slices[i]));
  std::vector<GpBitmap*> bitmaps;
  {
    std::shared_lock<std::shared_mutex> gate(RenderPipeline()->visibilityGate);
    bitmaps = pdf->RenderPageParts(p, dpi, parts);
  }
  std::vector<std::unique_ptr<BookPageImage>> images;
  for (GpBitmap* b : bitmaps) images.emplace_back(BookPageImage::Wrap(b));
  // Nothing made (a page that yields nothing, or is not there yet): each slice finds out alone,
  // as it always did, whether it failed.
  if (aborted(abortCheck, abortData) || images.size() != missing.size()) return false;
  for (size_t j = 0; j < missing.size(); ++j)
    if (pageImageCache->Add(keys[missing[j]], images[j].release(), false)) (*stored)[missing[j]] = 1;
  return true;
}

PageImage* CPDFBook::RenderAnnotLayer(int page, int annotNum, int zoom, int option1, int option2,
                                      RenderAbortFn abortCheck, RenderRequest* abortData, int keepLocked,
                                      const RECT* rect) {
  if (!overlayCache || !renderablePage(this, page)) return nullptr;
  RenderLockHold hold(&renderLock, useGdiplus());
  if (aborted(abortCheck, abortData)) return nullptr;
  float dpi = BookResolution(this, zoom);
  RenderRect r = rect ? ToRenderRect(*rect) : RenderRect();
  std::wstring key = AnnotLayerKey(page, annotNum, ZoomNumber(dpi), option1, option2, rect ? &r : nullptr);
  if (PageImage* image = lookup(overlayCache, key, keepLocked)) return image;
  SliceRect sr = rect ? toSlice(*rect) : SliceRect{0, 0, 0, 0};
  GpBitmap* bitmap;
  {
    std::shared_lock<std::shared_mutex> gate(RenderPipeline()->visibilityGate);
    bitmap = pdf->RenderAnnotLayer(dpi, page, annotNum, option1 != 0, option2 != 0, abortCheck, abortData,
                                   rect ? &sr : nullptr);
  }
  BookPageImage* image = BookPageImage::Wrap(bitmap);
  if (!image) return nullptr;
  if (aborted(abortCheck, abortData)) {
    delete image;
    return nullptr;
  }
  return overlayCache->Add(key, image, keepLocked != 0);
}

PageImage* CPDFBook::FindAnnotLayerImage(int page, int annotNum, int zoom) {
  if (!overlayCache || !pdf) return nullptr;
  return overlayCache->Lookup(
      AnnotLayerKey(page, annotNum, ZoomNumber(BookResolution(this, zoom)), 0, 0, nullptr));
}

int CPDFBook::PurgeAnnotLayerImages(int page, int annotNum) {
  if (!overlayCache) return 0;
  int cancelled = page > 0 ? CancelPageRenderRequests(page) : CancelRenderRequests(2);
  if (cancelled && view && view->host) InvalidateRect(view->host, nullptr, FALSE);
  RenderLockHold hold(&renderLock, true);
  return overlayCache->RemoveByPrefix(AnnotLayerPrefix(page, annotNum));
}

PageImage* CPDFBook::RenderXObjectImage(int objNum, int width, int height) {
  if (!overlayCache || !pdf || !pdf->GetDocument() || width <= 0 || height <= 0) return nullptr;
  RenderLockHold hold(&renderLock, useGdiplus());
  std::wstring key = XObjectImageKey(objNum, width, height);
  if (PageImage* image = overlayCache->Lookup(key)) return image;
  BookPageImage* image = BookPageImage::Wrap(pdf->RenderImageXObject(objNum, width, height));
  return image ? overlayCache->Add(key, image, true) : nullptr;
}

PageImage* CPDFBook::FindXObjectImage(int objNum, int width, int height) {
  if (!overlayCache) return nullptr;
  return overlayCache->Lookup(XObjectImageKey(objNum, width, height));
}

int CPDFBook::InvalidatePageArea(int page, int keepDiskAndText, double x0, double y0, double x1, double y1) {
  if (!pageImageCache) return 0;
  int cancelled = page > 0 ? CancelPageRenderRequests(page) : CancelRenderRequests(2);
  if (cancelled && view && view->host) InvalidateRect(view->host, nullptr, FALSE);
  RenderLockHold hold(&renderLock, true);
  if (!keepDiskAndText && pdf) {
    pdf->PurgePageFromDiskCache(page, x0, y0, x1, y1);
    if (textService) textService->InvalidatePage(page);
  }
  // What failed before may render now that the page changed.
  RenderPipeline()->failures.Clear();
  if (page <= 0) {
    int n = pageImageCache->GetCount();
    pageImageCache->Clear();
    return n;
  }
  if (x0 == x1 || y0 == y1)
    return pageImageCache->RemoveByPrefix(PageImagePrefix(page)) +
           pageImageCache->RemoveByPrefix(PageSlicePrefix(page));
  int removed = pageImageCache->RemoveByPrefix(PageImagePrefix(page));
  PdfDocument* doc = pdf ? pdf->GetDocument() : nullptr;
  if (!doc) return removed;
  std::vector<std::wstring> keys;
  pageImageCache->CollectKeysByPrefix(PageSlicePrefix(page), &keys);
  SliceMapper map = [&](double resolution, int, const RenderRect& s, PageArea* out) {
    // A page the engine cannot map (turned by an odd angle) loses all its slices.
    double r[4] = {-1e300, -1e300, 1e300, 1e300};
    if (!CMyPDF::DeviceRectToPage(SliceRect{s.left, s.top, s.right, s.bottom}, r, resolution / 72.0, doc,
                                  page))
      return false;
    *out = PageArea{r[0], r[1], r[2], r[3]};
    return true;
  };
  for (const std::wstring& key : SlicesMeetingArea(keys, PageArea{x0, y0, x1, y1}, 2.0, map))
    pageImageCache->RemoveByPrefix(key);  // its writer-suffixed twin goes too
  return removed;
}

PageImage* CPDFBook::RenderThumbnail(int page, int width, int height, int useCache, int forPrint,
                                     int withAnnots, RenderAbortFn abortCheck, RenderRequest* abortData) {
  if (!thumbnailCache || !renderablePage(this, page)) return nullptr;
  RenderLockHold hold(&renderLock, useGdiplus() || forPrint);
  std::wstring key = ThumbnailKey(page);
  if (useCache)
    if (PageImage* image = lookup(thumbnailCache, key, 0)) return image;
  int annotMode = withAnnots ? 1 : 0;
  if (loadsAnnotsOnRender(this)) {
    loadPageAnnots(this, page);
    annotMode = 2;
  }
  int w72 = 0, h72 = 0;
  pdf->GetPagePixelSize(72.0f, &w72, &h72, page, pdf->defaultRotation);
  int zoom = ThumbnailZoom(w72, h72, width, height, pdf->CanCopy());
  float dpi = zoom * 72.0f / 100.0f;
  CMyPDF::PageRenderParams p;
  p.useGdiplus = useGdiplus() ? 1 : 0;
  p.page = page;
  p.rotation = 0;
  p.printMode = forPrint ? -1 : 0;
  p.slice = nullptr;
  p.annotMode = annotMode;
  p.abortCheck = abortCheck;
  p.abortData = abortData;
  GpBitmap* bitmap;
  OptionalContent* oc = forPrint ? pdf->GetDocument()->getOptContent() : nullptr;
  if (oc) {
    // Alone while the document shows its print state: view renders wait outside.
    std::unique_lock<std::shared_mutex> gate(RenderPipeline()->visibilityGate);
    oc->applyUsageEvent("Print");
    bitmap = pdf->RenderPage(p, dpi);
    oc->applyUsageEvent("View");
  } else if (forPrint) {
    bitmap = pdf->RenderPage(p, dpi);
  } else {
    bitmap = renderForView(this, p, dpi);
  }
  BookPageImage* image = BookPageImage::Wrap(bitmap);
  if (!image) return nullptr;
  if (aborted(abortCheck, abortData)) {
    delete image;
    return nullptr;
  }
  if (!useCache) return image;
  return thumbnailCache->Add(key, image, false);
}

RECT CPDFBook::GetThumbnailRect(const RECT& cell, int page) {
  RECT out = {0, 0, 0, 0};
  if (!pdf || page < 1 || page > pageCount) return out;
  int w72 = 0, h72 = 0;
  pdf->GetPagePixelSize(72.0f, &w72, &h72, page, pdf->defaultRotation);
  RenderRect r = ThumbnailRect(ToRenderRect(cell), w72, h72);
  out = {r.left, r.top, r.right, r.bottom};
  return out;
}

bool CPDFBook::DrawThumbnail(Gdiplus::GpGraphics* graphics, const RECT& cell, int page) {
  if (page > pageCount) return true;
  if (!thumbnailCache) return false;
  PageImage* image = thumbnailCache->Lookup(ThumbnailKey(page));
  if (!image) return false;
  int rotation = ((pdf->defaultRotation % 360) + 360) % 360;
  int w = image->GetWidth(), h = image->GetHeight();
  if (rotation == 90 || rotation == 270) std::swap(w, h);
  int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
  if (cw > 0 && ch > 0 && w > 0 && h > 0) {
    if (w - cw > w / 10 || h - ch > h / 10) {
      double scale = std::min((double)cw / w, (double)ch / h);
      w = (int)(w * scale);
      h = (int)(h * scale);
    } else {
      // Drawn at its own size, a dimension that overflows a little held by the cell.
      w = std::min(w, cw);
      h = std::min(h, ch);
    }
    DrawBookImage(graphics, image, rotation, cell.left + (cw - w) / 2, cell.bottom - h, w, h);
  }
  thumbnailCache->Unlock();
  return true;
}

void CPDFBook::ClearPageImages() {
  if (pageImageCache) pageImageCache->Clear();
  if (overlayCache) overlayCache->Clear();
  if (thumbnailCache) thumbnailCache->Clear();
  if (renderHost) renderHost->failures.Clear();
}
