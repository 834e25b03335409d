// The book's page images: rendering pages, slices, annotation layers, image XObjects and
// thumbnails into the three memory caches under their keys, finding them again, and dropping
// those that an edit made stale.
#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/BookPageImage.h"
#include "book/BookRects.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"
#include "book/render/RenderGeometry.h"
#include "book/render/RenderKeys.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/geometry/LineGeometry.h"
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

SliceRect toSlice(const RenderRect& r) { return SliceRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

float BookResolution(CPDFBook* book, int zoom) {
  if (zoom <= 0) return book->GetViewDpi();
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

// A page object of a streamed document that is still missing: fetched now (its group of bytes by
// one ranged read), as the annotation load would have fetched it. Without that, a page that no
// annotation manager loads, or one still missing when the download ended, would stay blank.
void loadMissingPage(CPDFBook* book, int page) {
  PdfDocument* doc = book->pdf ? book->pdf->GetDocument() : nullptr;
  if (doc && !book->IsPageLoaded(page)) doc->preloadPage(page);
}

// A render of page at dpi for the engine document, in the book's view, unturned (the view turns
// the images as it draws them).
BookPageRender renderOf(CPDFBook* book, int page, float dpi, RenderCancel* cancel) {
  BookPageRender r;
  r.page = page;
  r.dpi = dpi;
  r.rotation = 0;
  r.view = book->ViewState();
  r.cancel = cancel;
  return r;
}

// The engine's render of a page or slice for the screen, outside the print state.
GpBitmap* renderForView(CPDFBook* book, const BookPageRender& render) {
  std::shared_lock<std::shared_mutex> gate(book->RenderPipeline()->visibilityGate);
  return book->pdf->RenderPage(render);
}

PageImage* lookup(CPageImageCache* cache, const std::wstring& key, bool keepLocked) {
  PageImage* image = cache->Lookup(key);
  if (image && !keepLocked) cache->Unlock();
  return image;
}

// A render that lost bytes to a fetch the server failed: the page shows the failure's text and is
// asked for again after a pause (the paints that show the text do not ask again meanwhile). What
// was parsed from the short bytes is dropped, so that the next try reads the page whole.
void noteFetchFailure(CPDFBook* book, int page, const std::wstring& key) {
  BookRenderHost* pipeline = book->RenderPipeline();
  pipeline->failures.Note(key);
  CString reason = CPDFBook::LastFetchFailureOnThisThread();
  if (reason.IsEmpty()) reason = L"The server did not send the page's data";
  pipeline->fetchFailures.Note(page, static_cast<LPCWSTR>(reason), GetTickCount());
  if (book->pdf) book->pdf->DropPartlyReadObjects();
  pipeline->InvalidateView(page, nullptr);
}

// A whole page or a slice found under key, or rendered for the screen and stored there. A render
// that yields nothing is remembered; an aborted one is no failure and leaves the cache alone.
PageImage* renderIntoPageCache(CPDFBook* book, const std::wstring& key, const PageImageRequest& image,
                               float dpi, const SliceRect* slice) {
  if (PageImage* found = lookup(book->pageImageCache, key, image.keepLocked)) return found;
  const unsigned failedFetches = CachedBlockStream::failedFetchesOnThisThread();
  if (loadsAnnotsOnRender(book)) book->LoadViewerAnnots(image.page);
  loadMissingPage(book, image.page);
  BookPageRender render = renderOf(book, image.page, dpi, image.cancel);
  render.useGdiplus = useGdiplus();
  render.printMode = 0;
  render.slice = slice;
  render.annotMode = book->writer ? 1 : 0;
  BookPageImage* made = BookPageImage::Wrap(renderForView(book, render));
  if (renderAborted(image.cancel)) {
    delete made;
    return nullptr;
  }
  if (CachedBlockStream::failedFetchesOnThisThread() != failedFetches) {
    delete made;
    noteFetchFailure(book, image.page, key);
    return nullptr;
  }
  if (!made) {
    // A page whose object has not arrived yet has not failed: it is asked for again once it
    // is there.
    if (book->IsPageLoaded(image.page)) book->RenderPipeline()->failures.Note(key);
    return nullptr;
  }
  book->RenderPipeline()->fetchFailures.Forget(image.page);
  // The classroom tests' marks are part of the cached image.
  if (book->GetTestManager()) {
    const SliceRect region = slice ? *slice : SliceRect{0, 0, made->GetWidth(), made->GetHeight()};
    book->GetTestManager()->DrawTestMarks(made->Bitmap(), image.page, region.left, region.top, region.right,
                                          region.bottom, dpi);
  }
  return book->pageImageCache->Add(key, made, image.keepLocked);
}

PageImage* renderWholePage(CPDFBook* book, const PageImageRequest& image) {
  if (image.zoom <= 0 && !Internals(book).renderable) return nullptr;
  if (!book->pageImageCache || !renderablePage(book, image.page)) return nullptr;
  RenderLockHold hold(&Internals(book).renderLock, useGdiplus());
  if (renderAborted(image.cancel)) return nullptr;
  float dpi = BookResolution(book, image.zoom);
  bool withWriter = book->writer != nullptr;
  std::wstring key = PageImageKey(image.page, Internals(book).layerRevision, ZoomNumber(dpi), withWriter);
  // The guard measures the page being rendered: a large page must not pass on the size of
  // another one.
  int w = 0, h = 0;
  book->pdf->GetPagePixelSize(dpi, &w, &h, image.page, 0);
  if (!PageImageFits(w, h, g_viewerPreferences.MaxPageImageSizeMB)) {
    book->RenderPipeline()->failures.Note(key);
    return nullptr;
  }
  return renderIntoPageCache(book, key, image, dpi, nullptr);
}

PageImage* renderSlice(CPDFBook* book, const PageImageRequest& image) {
  if (!book->pageImageCache || !renderablePage(book, image.page)) return nullptr;
  if (image.slice.IsEmpty()) return nullptr;
  RenderLockHold hold(&Internals(book).renderLock, useGdiplus());
  if (renderAborted(image.cancel)) return nullptr;
  float dpi = BookResolution(book, image.zoom);
  bool withWriter = book->writer != nullptr;
  std::wstring key =
      PageSliceKey(image.page, Internals(book).layerRevision, ZoomNumber(dpi), 0, image.slice, withWriter);
  SliceRect sr = toSlice(image.slice);
  return renderIntoPageCache(book, key, image, dpi, &sr);
}

PageImage* renderAnnotLayer(CPDFBook* book, const PageImageRequest& image) {
  if (!Internals(book).overlayCache || !renderablePage(book, image.page)) return nullptr;
  RenderLockHold hold(&Internals(book).renderLock, useGdiplus());
  if (renderAborted(image.cancel)) return nullptr;
  float dpi = BookResolution(book, image.zoom);
  const bool part = !image.slice.IsEmpty();
  std::wstring key = AnnotLayerKey(image.page, image.annotNum, ZoomNumber(dpi), image.ignoreNoZoom,
                                   image.background, part ? &image.slice : nullptr);
  if (PageImage* found = lookup(Internals(book).overlayCache, key, image.keepLocked)) return found;
  SliceRect sr = toSlice(image.slice);
  BookPageRender render = renderOf(book, image.page, dpi, image.cancel);
  render.slice = part ? &sr : nullptr;
  GpBitmap* bitmap;
  {
    std::shared_lock<std::shared_mutex> gate(book->RenderPipeline()->visibilityGate);
    bitmap = book->pdf->RenderAnnotLayer(render, image.annotNum, image.ignoreNoZoom, image.background);
  }
  ++Internals(book).annotLayerRenders;
  BookPageImage* made = BookPageImage::Wrap(bitmap);
  if (!made) return nullptr;
  if (renderAborted(image.cancel)) {
    delete made;
    return nullptr;
  }
  return Internals(book).overlayCache->Add(key, made, image.keepLocked);
}

// Never locked; with useCache the cache keeps it, else the caller deletes it.
PageImage* renderThumbnail(CPDFBook* book, const PageImageRequest& image) {
  const int page = image.page;
  if (!Internals(book).thumbnailCache || !renderablePage(book, page)) return nullptr;
  RenderLockHold hold(&Internals(book).renderLock, useGdiplus() || image.forPrint);
  std::wstring key = ThumbnailKey(page);
  if (image.useCache)
    if (PageImage* found = lookup(Internals(book).thumbnailCache, key, false)) return found;
  int annotMode = image.withAnnots ? 1 : 0;
  if (loadsAnnotsOnRender(book)) {
    book->LoadViewerAnnots(page);
    annotMode = 2;
  }
  int w72 = 0, h72 = 0;
  book->GetPagePixelSize(page, 72.0f, &w72, &h72);
  int zoom = ThumbnailZoom(w72, h72, image.width, image.height, book->pdf->CanCopy());
  BookPageRender render = renderOf(book, page, zoom * 72.0f / 100.0f, image.cancel);
  render.useGdiplus = useGdiplus();
  render.printMode = image.forPrint ? -1 : 0;
  render.slice = nullptr;
  render.annotMode = annotMode;
  GpBitmap* bitmap;
  OptionalContent* oc = image.forPrint ? book->pdf->GetDocument()->getOptContent() : nullptr;
  if (oc) {
    // Alone while the document shows its print state: view renders wait outside.
    std::unique_lock<std::shared_mutex> gate(book->RenderPipeline()->visibilityGate);
    oc->applyUsageEvent("Print");
    bitmap = book->pdf->RenderPage(render);
    oc->applyUsageEvent("View");
  } else if (image.forPrint) {
    bitmap = book->pdf->RenderPage(render);
  } else {
    bitmap = renderForView(book, render);
  }
  BookPageImage* made = BookPageImage::Wrap(bitmap);
  if (!made) return nullptr;
  if (renderAborted(image.cancel)) {
    delete made;
    return nullptr;
  }
  if (!image.useCache) return made;
  return Internals(book).thumbnailCache->Add(key, made, false);
}

}  // namespace

bool CPDFBook::HasPages() { return pdf && pdf->GetDocument() && pageCount > 0; }

void CPDFBook::LoadViewerAnnots(int page) {
  if (annotManager) annotManager->LoadPageAnnots(annotEditor, page);
}

PageImage* CPDFBook::FindPageImage(int page) {
  if (!pageImageCache || !pdf) return nullptr;
  return pageImageCache->Lookup(PageImageKey(page, layerRevision, ZoomNumber(viewDpi), writer != nullptr));
}

PageImage* CPDFBook::FindPageImageNearestZoom(int page) {
  if (!pageImageCache || !pdf) return nullptr;
  return pageImageCache->LookupNearestZoom(PageZoomPrefix(page, layerRevision), ZoomNumber(viewDpi));
}

PageImage* CPDFBook::FindPageSliceImage(int page, int left, int top, int right, int bottom) {
  if (!pageImageCache || !pdf) return nullptr;
  return pageImageCache->Lookup(PageSliceKey(page, layerRevision, ZoomNumber(viewDpi), 0,
                                             RenderRect{left, top, right, bottom}, writer != nullptr));
}

void CPDFBook::ReleasePageImage(PageImage* image) {
  if (pageImageCache && image) pageImageCache->Unlock();
}

void CPDFBook::ReleaseOverlayImage(PageImage* image) {
  if (overlayCache && image) overlayCache->Unlock();
}

PageImage* CPDFBook::RenderPageImage(const PageImageRequest& image) {
  switch (image.kind) {
    case PageImageKind::kPage:
      return renderWholePage(this, image);
    case PageImageKind::kSlice:
      return renderSlice(this, image);
    case PageImageKind::kAnnotLayer:
      return renderAnnotLayer(this, image);
    case PageImageKind::kThumbnail:
      return renderThumbnail(this, image);
  }
  return nullptr;
}

bool CPDFBook::RenderPageSlices(int page, int zoom, const std::vector<RECT>& slices,
                                std::vector<char>* stored, RenderCancel* cancel) {
  // The GDI+ road draws through one device at a time: its slices gain nothing from a union.
  if (useGdiplus() || slices.size() < 2 || !pageImageCache || !renderablePage(this, page)) return false;
  if (renderAborted(cancel)) return false;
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
    if (lookup(pageImageCache, keys.back(), false)) {
      (*stored)[i] = 1;
      continue;
    }
    SliceRect sr = toSlice(s);
    if (missing.empty()) box = sr;
    box = SliceRect{std::min(box.left, sr.left), std::min(box.top, sr.top), std::max(box.right, sr.right),
                    std::max(box.bottom, sr.bottom)};
    missing.push_back(i);
  }
  if (missing.empty()) return true;
  if (!PageImageFits((long long)box.right - box.left, (long long)box.bottom - box.top,
                     g_viewerPreferences.MaxPageImageSizeMB))
    return false;
  const unsigned failedFetches = CachedBlockStream::failedFetchesOnThisThread();
  if (loadsAnnotsOnRender(this)) LoadViewerAnnots(page);
  loadMissingPage(this, page);
  BookPageRender render = renderOf(this, page, dpi, cancel);
  render.printMode = 0;
  render.slice = &box;
  render.annotMode = writer ? 1 : 0;
  std::vector<SliceRect> parts;
  for (size_t i : missing) parts.push_back(toSlice(ToRenderRect(slices[i])));
  std::vector<GpBitmap*> bitmaps;
  {
    std::shared_lock<std::shared_mutex> gate(RenderPipeline()->visibilityGate);
    bitmaps = pdf->RenderPageParts(render, parts);
  }
  std::vector<std::unique_ptr<BookPageImage>> images;
  for (GpBitmap* b : bitmaps) images.emplace_back(BookPageImage::Wrap(b));
  // The server failed a range of the page: each slice alone would ask it again at once.
  if (!renderAborted(cancel) && CachedBlockStream::failedFetchesOnThisThread() != failedFetches) {
    for (size_t i : missing) noteFetchFailure(this, page, keys[i]);
    return true;
  }
  // Nothing made (a page that yields nothing, or is not there yet): each slice finds out alone,
  // as it always did, whether it failed.
  if (renderAborted(cancel) || images.size() != missing.size()) return false;
  for (size_t j = 0; j < missing.size(); ++j)
    if (pageImageCache->Add(keys[missing[j]], images[j].release(), false)) (*stored)[missing[j]] = 1;
  return true;
}

PageImage* CPDFBook::FindAnnotLayerImage(int page, int annotNum, int zoom, bool ignoreNoZoom) {
  if (!overlayCache || !pdf) return nullptr;
  return overlayCache->Lookup(
      AnnotLayerKey(page, annotNum, ZoomNumber(BookResolution(this, zoom)), ignoreNoZoom, 0, nullptr));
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

RECT CPDFBook::GetThumbnailRect(const RECT& cell, int page) {
  RECT out = {0, 0, 0, 0};
  if (!pdf || page < 1 || page > pageCount) return out;
  int w72 = 0, h72 = 0;
  GetPagePixelSize(page, 72.0f, &w72, &h72);
  RenderRect r = ThumbnailRect(ToRenderRect(cell), w72, h72);
  out = {r.left, r.top, r.right, r.bottom};
  return out;
}

bool CPDFBook::DrawThumbnail(Gdiplus::GpGraphics* graphics, const RECT& cell, int page) {
  if (page > pageCount) return true;
  if (!thumbnailCache) return false;
  PageImage* image = thumbnailCache->Lookup(ThumbnailKey(page));
  if (!image) return false;
  int rotation = WrapDegrees(viewRotation);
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

void CPDFBook::ClearThumbnails() {
  if (thumbnailCache) thumbnailCache->Clear();
}

void CPDFBook::SetThumbnailLimit(int items) {
  if (!thumbnailCache) return;
  thumbnailCache->itemLimit = std::max(1, items);
  thumbnailCache->Trim();
}

int CPDFBook::GetThumbnailLimit() const { return thumbnailCache ? thumbnailCache->itemLimit : 0; }

int CPDFBook::GetThumbnailCount() { return thumbnailCache ? thumbnailCache->GetCount() : 0; }

void CPDFBook::ClearPageImages() {
  if (pageImageCache) pageImageCache->Clear();
  if (overlayCache) overlayCache->Clear();
  if (thumbnailCache) thumbnailCache->Clear();
  if (renderHost) {
    renderHost->failures.Clear();
    renderHost->fetchFailures.Clear();
  }
}
