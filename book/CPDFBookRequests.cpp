// The book's render requests: the request list with its workers (book/render) over the book's
// renders, view and document, started on the class library's threads.
#include <windows.h>

#include <algorithm>
#include <thread>

#include "book/BookManagers.h"
#include "book/BookRects.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PaintGeometry.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/CWinThread.h"
#include "services/settings/ViewerPreferences.h"

namespace {

// The workers run on the class library's threads, below normal or at the lowest priority.
class AfxRenderThreadStarter : public RenderThreadStarter {
public:
  bool Start(int (*proc)(void*), void* arg, int priority) override {
    Job* job = new Job{proc, arg};
    int nPriority = priority <= -2 ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL;
    if (AfxBeginThread(&AfxRenderThreadStarter::Run, job, nPriority)) return true;
    delete job;
    return false;
  }
  void* Current() override { return AfxGetThread(); }

private:
  struct Job {
    int (*proc)(void*);
    void* arg;
  };
  static UINT Run(LPVOID p) {
    Job job = *static_cast<Job*>(p);
    delete static_cast<Job*>(p);
    return (UINT)job.proc(job.arg);
  }
};

AfxRenderThreadStarter* afxStarter() {
  static AfxRenderThreadStarter starter;
  return &starter;
}

}  // namespace

BookRenderHost::BookRenderHost(CPDFBook* b) : book(b), queue(this, afxStarter()) { queue.SetBook(b); }

BookRenderHost::~BookRenderHost() {
  // The workers call back into this object: none may outlive it.
  queue.CancelRenderRequests(2);
  queue.WaitRenderIdle();
}

bool BookRenderHost::IsUsable() { return book->pdf && book->pdf->GetDocument() && book->pageCount > 0; }

int BookRenderHost::GetPageCount() { return book->pageCount; }

bool BookRenderHost::IsPageVisible(int page) {
  std::lock_guard<std::mutex> g(visibleLock);
  return page >= visibleFirst && page <= visibleLast;
}

void BookRenderHost::NoteVisiblePages() {
  std::lock_guard<std::mutex> g(visibleLock);
  NoteVisiblePagesLocked();
}

void BookRenderHost::NoteVisiblePagesLocked() {
  int first = 0, last = -1;
  if (book->IsOpen() && book->pageCount > 0) {
    book->GetVisiblePageRange(&first, &last);
    // The screen read ahead is wanted as much as the one shown.
    int aheadFirst = 1, aheadLast = 0;
    book->GetPageRangeMeeting(book->readAheadRect, &aheadFirst, &aheadLast);
    if (aheadFirst <= aheadLast) {
      first = std::min(first, aheadFirst);
      last = std::max(last, aheadLast);
    }
  }
  visibleFirst = first;
  visibleLast = last;
  shownRects.clear();
  shownTurning = book->pageTurnTool != nullptr;
  if (last < first) return;
  // Document pixels less the scroll position are client pixels in every mode: the continuous
  // ones subtract it while drawing, the others draw with the host's origin moved by it.
  const int scrollX = book->view ? book->view->GetScrollX() : 0;
  const int scrollY = book->view ? book->view->GetScrollY() : 0;
  shownRects.reserve((size_t)(last - first + 1));
  for (int page = first; page <= last; ++page) {
    // Where the page's images lie, which a repaint for one of its slices must cover.
    RECT r = book->PageImageRect(page, book->GetPageLayoutRect(page));
    shownRects.push_back(RenderRect{(int)r.left - scrollX, (int)r.top - scrollY, (int)r.right - scrollX,
                                    (int)r.bottom - scrollY});
  }
  shownRotation = book->pdf ? ((book->pdf->defaultRotation % 360) + 360) % 360 : 0;
}

void BookRenderHost::BeginViewMove() { visibleLock.lock(); }

void BookRenderHost::EndViewMove() {
  NoteVisiblePagesLocked();
  visibleLock.unlock();
}

int BookRenderHost::GetStreamState() { return book->streamState; }

bool BookRenderHost::IsPageLoaded(int page) {
  PdfDocument* doc = book->pdf ? book->pdf->GetDocument() : nullptr;
  return doc && doc->getCatalog() && page >= 1 && page <= book->pageCount &&
         doc->getCatalog()->isPageLoaded(page);
}

int BookRenderHost::GetCurrentZoom() { return book->CurrentZoom(); }

void BookRenderHost::GetPagePixelSize(int page, int zoom, int* width, int* height) {
  book->pdf->GetPagePixelSize(BookResolution(book, zoom), width, height, page, book->pdf->defaultRotation);
}

int BookRenderHost::GetMaxPageImageSizeMB() { return g_viewerPreferences.MaxPageImageSizeMB; }

// Asked by the cancel rules of a slice request, which the painting thread makes.
bool BookRenderHost::SliceMeetsView(int page, const RenderRect& slice) {
  if (!book->view || !book->view->host) return false;
  RECT client;
  if (!GetClientRect(book->view->host, &client)) return false;
  OffsetRect(&client, book->view->GetScrollX(), book->view->GetScrollY());
  InflateRect(&client, 10, 10);
  RECT pageRect = book->PageImageRect(page, book->GetPageLayoutRect(page));
  RenderRect placed = TileToView(slice, book->pdf->defaultRotation, ToRenderRect(pageRect));
  RECT r = ToRECT(placed), meet;
  return IntersectRect(&meet, &r, &client) != 0 || IntersectRect(&meet, &r, &book->readAheadRect) != 0;
}

bool BookRenderHost::RenderPage(int page, int zoom, RenderRequest* request) {
  return book->RenderPageImage(page, zoom, RenderAbortCheck, request, 0) != nullptr;
}

bool BookRenderHost::RenderSlice(int page, int zoom, const RenderRect& slice, RenderRequest* request) {
  RECT r = ToRECT(slice);
  return book->RenderPageSlice(page, zoom, RenderAbortCheck, request, 0, &r) != nullptr;
}

bool BookRenderHost::RenderSlices(int page, int zoom, const std::vector<RenderRect>& slices,
                                  std::vector<char>* stored, RenderRequest* request) {
  std::vector<RECT> rects;
  rects.reserve(slices.size());
  for (const RenderRect& s : slices) rects.push_back(ToRECT(s));
  return book->RenderPageSlices(page, zoom, RenderAbortCheck, request, rects, stored);
}

bool BookRenderHost::RenderThumbnail(int page, int size, RenderRequest* request) {
  return book->RenderThumbnail(page, size, 0, 1, 0, 0, RenderAbortCheck, request) != nullptr;
}

bool BookRenderHost::RenderAnnotLayer(int page, int annotNum, int zoom, int option1, int option2,
                                      const RenderRect* rect, RenderRequest* request) {
  RECT r = rect ? ToRECT(*rect) : RECT{0, 0, 0, 0};
  return book->RenderAnnotLayer(page, annotNum, zoom, option1, option2, RenderAbortCheck, request, 0,
                                rect ? &r : nullptr) != nullptr;
}

void BookRenderHost::LoadPageAnnots(int page) {
  if (book->annotManager) book->annotManager->LoadPageAnnots(book->annotEditor, page);
}

bool BookRenderHost::HasView() { return book->view && book->view->host; }

void BookRenderHost::InvalidateView(int page, const RenderRect* slice) {
  // Under the record's lock: the painting thread cannot move the window's pixels between the
  // reading of the record and the repaint.
  std::lock_guard<std::mutex> g(visibleLock);
  HWND host = book->view ? book->view->host : nullptr;
  if (!host) return;
  // A page no longer shown needs no repaint; a page turning is drawn by its tool, whole.
  if (page < visibleFirst || page > visibleLast || (size_t)(page - visibleFirst) >= shownRects.size()) return;
  if (shownTurning) {
    InvalidateRect(host, nullptr, FALSE);
    return;
  }
  const RenderRect& shown = shownRects[(size_t)(page - visibleFirst)];
  RECT r = ToRECT(slice && !slice->IsEmpty() ? TileToView(*slice, shownRotation, shown) : shown);
  InvalidateRect(host, &r, FALSE);
}

void BookRenderHost::PostNotify(int code, unsigned int value) {
  if (book->view) book->view->Post((WPARAM)code, (LPARAM)value);
}

BookRenderHost* CPDFBook::RenderPipeline() {
  if (!renderHost) renderHost = new BookRenderHost(this);
  return renderHost;
}

void CPDFBook::ReleaseRenderPipeline() {
  delete renderHost;
  renderHost = nullptr;
}

int CPDFBook::RequestPageRender(int first, int last, int invalidate, int queued, int zoom) {
  RenderPipeline()->NoteVisiblePages();
  return RenderPipeline()->queue.RequestPageRender(first, last, invalidate, queued, zoom);
}

int CPDFBook::RequestSliceRender(int page, int invalidate, const RECT& slice) {
  RenderPipeline()->NoteVisiblePages();
  return RenderPipeline()->queue.RequestSliceRender(
      page, invalidate, RenderRect{(int)slice.left, (int)slice.top, (int)slice.right, (int)slice.bottom});
}

int CPDFBook::RequestSliceRenders(int page, int invalidate, const std::vector<RECT>& slices) {
  if (slices.empty()) return 0;
  RenderPipeline()->NoteVisiblePages();
  std::vector<RenderRect> rects;
  rects.reserve(slices.size());
  for (const RECT& s : slices) rects.push_back(ToRenderRect(s));
  return RenderPipeline()->queue.RequestSliceRenders(page, invalidate, rects);
}

int CPDFBook::RequestWaitedSlices(int page, const std::vector<RECT>& slices) {
  // A slice the paint found missing may have come meanwhile, its request ended with its band:
  // asked again, it would only start a worker that finds it made.
  std::vector<RenderRect> rects;
  rects.reserve(slices.size());
  for (const RECT& s : slices) {
    if (PageImage* image = FindPageSliceImage(page, s.left, s.top, s.right, s.bottom)) {
      ReleasePageImage(image);
      continue;
    }
    rects.push_back(ToRenderRect(s));
  }
  if (rects.empty()) return 0;
  RenderPipeline()->NoteVisiblePages();
  // The processors this process may run on (the system answers for its affinity).
  const int processors = std::max(1, (int)std::thread::hardware_concurrency());
  return RenderPipeline()->queue.RequestSliceRenders(page, 0, rects, processors);
}

int CPDFBook::RequestThumbnailRender(int first, int last, int size) {
  RenderPipeline()->NoteVisiblePages();
  return RenderPipeline()->queue.RequestThumbnailRender(first, last, size);
}

int CPDFBook::RequestAnnotLayerRender(int page, int annotNum, int zoom, const RECT* rect) {
  RenderRect r =
      rect ? RenderRect{(int)rect->left, (int)rect->top, (int)rect->right, (int)rect->bottom} : RenderRect();
  RenderPipeline()->NoteVisiblePages();
  return RenderPipeline()->queue.RequestAnnotLayerRender(page, annotNum, zoom, rect ? &r : nullptr);
}

int CPDFBook::RequestLoadAllAnnots(int lastPage) {
  RenderPipeline()->NoteVisiblePages();
  return RenderPipeline()->queue.RequestLoadAllAnnots(lastPage);
}

int CPDFBook::CancelRenderRequests(int highest) {
  return renderHost ? renderHost->queue.CancelRenderRequests(highest) : 0;
}

int CPDFBook::CancelPageRenderRequests(int page) {
  return renderHost ? renderHost->queue.CancelPageRenderRequests(page) : 0;
}

void CPDFBook::WaitRenderIdle() {
  if (renderHost) renderHost->queue.WaitRenderIdle();
}

void CPDFBook::BeginViewMove() { RenderPipeline()->BeginViewMove(); }

void CPDFBook::EndViewMove() { RenderPipeline()->EndViewMove(); }

int CPDFBook::GetPendingRenderCount() { return renderHost ? renderHost->queue.GetPendingRenderCount() : 0; }
