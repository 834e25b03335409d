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

bool BookRenderHost::IsUsable() { return book->HasPages(); }

int BookRenderHost::GetPageCount() { return book->GetPageCount(); }

bool BookRenderHost::IsPageVisible(int page) {
  std::lock_guard<std::mutex> g(visibleLock);
  return page >= shown.first && page <= shown.last;
}

void BookRenderHost::NoteVisiblePages() {
  std::lock_guard<std::mutex> g(visibleLock);
  NoteVisiblePagesLocked();
}

void BookRenderHost::NoteVisiblePagesLocked() { shown = book->ShownPages(); }

void BookRenderHost::BeginViewMove() { visibleLock.lock(); }

void BookRenderHost::EndViewMove() {
  NoteVisiblePagesLocked();
  visibleLock.unlock();
}

int BookRenderHost::GetStreamState() { return book->GetStreamState(); }

bool BookRenderHost::IsPageLoaded(int page) {
  return page >= 1 && page <= book->GetPageCount() && book->IsPageLoaded(page);
}

int BookRenderHost::GetCurrentZoom() { return book->CurrentZoom(); }

void BookRenderHost::GetPagePixelSize(int page, int zoom, int* width, int* height) {
  book->GetPagePixelSize(page, BookResolution(book, zoom), width, height);
}

int BookRenderHost::GetMaxPageImageSizeMB() { return g_viewerPreferences.MaxPageImageSizeMB; }

// Asked by the cancel rules of a slice request, which the painting thread makes.
bool BookRenderHost::SliceMeetsView(int page, const RenderRect& slice) {
  RECT client;
  if (!book->GetViewArea(&client)) return false;
  InflateRect(&client, 10, 10);
  RECT pageRect = book->PageImageRect(page, book->GetPageLayoutRect(page));
  RenderRect placed = TileToView(slice, book->GetViewRotation(), ToRenderRect(pageRect));
  RECT r = ToRECT(placed), meet;
  const RECT ahead = book->GetReadAheadRect();
  return IntersectRect(&meet, &r, &client) != 0 || IntersectRect(&meet, &r, &ahead) != 0;
}

bool BookRenderHost::Render(const PageImageRequest& image) { return book->RenderPageImage(image) != nullptr; }

bool BookRenderHost::RenderSlices(int page, int zoom, const std::vector<RenderRect>& slices,
                                  std::vector<char>* stored, RenderCancel* cancel) {
  std::vector<RECT> rects;
  rects.reserve(slices.size());
  for (const RenderRect& s : slices) rects.push_back(ToRECT(s));
  return book->RenderPageSlices(page, zoom, rects, stored, cancel);
}

void BookRenderHost::LoadPageAnnots(int page) { book->LoadViewerAnnots(page); }

bool BookRenderHost::HasView() { return book->GetViewWindow() != nullptr; }

void BookRenderHost::InvalidateView(int page, const RenderRect* slice) {
  // Under the record's lock: the painting thread cannot move the window's pixels between the
  // reading of the record and the repaint.
  std::lock_guard<std::mutex> g(visibleLock);
  HWND host = book->GetViewWindow();
  if (!host) return;
  // A page no longer shown needs no repaint; a page turning is drawn by its tool, whole.
  if (page < shown.first || page > shown.last || (size_t)(page - shown.first) >= shown.rects.size()) return;
  if (shown.turning) {
    InvalidateRect(host, nullptr, FALSE);
    return;
  }
  const RenderRect& where = shown.rects[(size_t)(page - shown.first)];
  RECT r = ToRECT(slice && !slice->IsEmpty() ? TileToView(*slice, shown.rotation, where) : where);
  InvalidateRect(host, &r, FALSE);
}

void BookRenderHost::PostNotify(int code, unsigned int value) { book->PostToView(code, value); }

BookRenderHost* CPDFBook::RenderPipeline() {
  if (!renderHost) renderHost = new BookRenderHost(this);
  return renderHost;
}

void CPDFBook::ReleaseRenderPipeline() {
  delete renderHost;
  renderHost = nullptr;
}

int CPDFBook::RequestPageImage(const PageImageRequest& image) {
  BookRenderHost* pipeline = RenderPipeline();
  pipeline->NoteVisiblePages();
  RenderQueue& queue = pipeline->queue;
  const int last = image.lastPage > 0 ? image.lastPage : image.page;
  switch (image.kind) {
    case PageImageKind::kPage:
      // The queue's zoom 0 is the size guard's, below 0 the view's.
      return queue.RequestPageRender(image.page, last, image.repaint ? 1 : 0, 1,
                                     image.sizeGuarded ? 0
                                     : image.zoom > 0  ? image.zoom
                                                       : -1);
    case PageImageKind::kSlice:
      return queue.RequestSliceRender(image.page, image.repaint ? 1 : 0, image.slice);
    case PageImageKind::kAnnotLayer:
      return queue.RequestAnnotLayerRender(image.page, image.annotNum, image.zoom,
                                           image.slice.IsEmpty() ? nullptr : &image.slice, image.ignoreNoZoom,
                                           image.background);
    case PageImageKind::kThumbnail:
      return queue.RequestThumbnailRender(image.page, last, image.width);
  }
  return 0;
}

int CPDFBook::RequestSliceRenders(int page, bool repaint, const std::vector<RECT>& slices) {
  if (slices.empty()) return 0;
  RenderPipeline()->NoteVisiblePages();
  std::vector<RenderRect> rects;
  rects.reserve(slices.size());
  for (const RECT& s : slices) rects.push_back(ToRenderRect(s));
  return RenderPipeline()->queue.RequestSliceRenders(page, repaint ? 1 : 0, rects);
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
