#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "book/render/PageImageRequest.h"
#include "book/render/RenderRequest.h"

// What the workers need of the book: its document, its view and its renderers. The book
// implements it over its caches; the tests implement it with recording doubles.
class RenderHost {
public:
  virtual ~RenderHost() = default;

  // A document is open and usable.
  virtual bool IsUsable() = 0;
  virtual int GetPageCount() = 0;
  virtual bool IsPageVisible(int page) = 0;
  // 1 while a document from the network is still arriving.
  virtual int GetStreamState() = 0;
  virtual bool IsPageLoaded(int page) = 0;
  // The zoom percentage of the view and the size guard's inputs: the page's pixel size at a
  // zoom (with the view rotation) and the budget of one whole-page image.
  virtual int GetCurrentZoom() = 0;
  virtual void GetPagePixelSize(int page, int zoom, int* width, int* height) = 0;
  virtual int GetMaxPageImageSizeMB() = 0;
  // Whether a slice of page, placed on the page's layout rectangle with the view rotation,
  // meets the visible area (the client area at the scroll position, 10 pixels wider all round).
  virtual bool SliceMeetsView(int page, const RenderRect& slice) = 0;

  // The renders. Each answers whether an image is now in its cache (an aborted or failed
  // render answers false): only then is the view repainted for it. The image's cancel object is
  // its request's.
  virtual bool Render(const PageImageRequest& image) = 0;
  // Several slices of page at zoom cut from one render of the rectangle that bounds them, each
  // stored under its own key as a slice's render stores it; stored[i] tells whether slices[i] is
  // now in the cache. False when the host does not render them together: each then renders alone.
  virtual bool RenderSlices(int page, int zoom, const std::vector<RenderRect>& slices,
                            std::vector<char>* stored, RenderCancel* cancel) {
    (void)page, (void)zoom, (void)slices, (void)stored, (void)cancel;
    return false;
  }
  virtual void LoadPageAnnots(int page) = 0;

  // The host window: repaint without erasing, or post a notification. Never synchronous. A
  // repaint covers only where page's slice shows (the whole page for a null slice): the rest of
  // the window still shows what it should, and painting it again would cost as much as the
  // first paint.
  virtual bool HasView() = 0;
  virtual void InvalidateView(int page, const RenderRect* slice) = 0;
  virtual void PostNotify(int code, unsigned int value) = 0;
};

// Starts one worker thread: proc(arg) at priority (-1 below normal, -2 lowest), detached.
// The book starts its workers through the class library; the tests through their own.
class RenderThreadStarter {
public:
  virtual ~RenderThreadStarter() = default;
  virtual bool Start(int (*proc)(void*), void* arg, int priority) = 0;
  // The calling thread's handle, stored by each worker in its request.
  virtual void* Current() = 0;
};
// Plain threads of the C++ library, the lowest priority where the system allows it.
RenderThreadStarter* DefaultRenderThreadStarter();

// The book's pending render requests under requestLock, one worker thread each. A newer request
// cancels older ones it makes useless, and an identical pending request is not queued twice.
// Cancelling never removes a request: its worker stops early and removes it.
class RenderQueue {
public:
  // Notification posted to the host by the workers.
  static constexpr int kThumbnailReady = 5;
  static constexpr int kAnnotsLoaded = 11;
  static constexpr unsigned int kAllAnnotsLoaded = 0xA0000001u;
  static constexpr unsigned int kNotAllAnnotsLoaded = 0xA0000000u;

  RenderQueue(RenderHost* host, RenderThreadStarter* starter = nullptr);
  // Cancels every request and waits for the workers: none runs after it.
  ~RenderQueue();
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // The owning book, handed to every request.
  void SetBook(CPDFBook* b) { book = b; }

  // Pages first..last at zoom (0: the size guard chooses from 100 % down; below 0 the current
  // zoom). queued 0 renders on the calling thread to the end. 1 when queued or rendered.
  int RequestPageRender(int first, int last, int invalidate, int queued, int zoom);
  // One slice of page at the current zoom.
  int RequestSliceRender(int page, int invalidate, const RenderRect& slice);
  // Slices of page at the current zoom, queued together (one request each, under the same rules
  // as one by one) and split into at most workers bands of whole rows or columns
  // (SplitSlicesIntoBands): each band's new slices go to one worker, which makes them by one
  // render when they tile the rectangle that bounds them within the size guard, else they render
  // alone, a worker each. How many were queued or found pending. Every render interprets the
  // whole page and every worker is a thread started, so one band costs the least processor
  // time; bands side by side come sooner where processors are free: what a paint waits for is
  // asked for with a band for each processor.
  int RequestSliceRenders(int page, int invalidate, const std::vector<RenderRect>& slices, int workers = 1);
  // Thumbnails of first..last at size; stops every other lowest-priority job first.
  int RequestThumbnailRender(int first, int last, int size);
  // One annotation's layer; kind 3 to 6 by its options.
  int RequestAnnotLayerRender(int page, int annotNum, int zoom, const RenderRect* rect,
                              bool ignoreNoZoom = false, bool background = false);
  // Loads the viewer annotations of pages 1..lastPage.
  int RequestLoadAllAnnots(int lastPage);

  // Cancels the queued requests whose priority is at or below highest (2: all); how many.
  int CancelRenderRequests(int highest);
  // Cancels the queued requests of page (0 or less: all); how many.
  int CancelPageRenderRequests(int page);
  // Returns when no request is queued.
  void WaitRenderIdle();
  // Like WaitRenderIdle for at most ms milliseconds; whether the list is empty.
  bool WaitRenderIdleFor(int ms);
  int GetPendingRenderCount();
  // How many requests have ended (done or cancelled) since the queue was made.
  int GetEndedCount();
  // Waits until more than seen requests have ended, or ms milliseconds have passed, without
  // polling; answers the ended count. A caller that read the count before looking at what the
  // requests make misses no end.
  int WaitForEndAfter(int seen, int ms);
  // How many workers were started since the queue was made, how many page and slice workers
  // ended with their image in the cache, and how many requests ended cancelled: what a scroll
  // cost, and what it saved.
  int GetStartedCount() const { return started.load(); }
  int GetStoredCount() const { return stored.load(); }
  int GetCancelledCount() const { return cancelledEnds.load(); }
  void RemoveRenderRequest(RenderRequest* request);

  // The workers, public so that a synchronous request can run one on its caller's thread.
  static int RenderPagesThreadProc(void* request);
  static int RenderSliceThreadProc(void* request);
  static int RenderThumbnailsThreadProc(void* request);
  static int RenderAnnotLayerThreadProc(void* request);
  static int LoadAllAnnotsThreadProc(void* request);

  RenderHost* GetHost() const { return host; }

private:
  // Under requestLock: applies cancel to the pending requests and answers whether one of them
  // is identical to the new one.
  template <class CancelRule, class Identical>
  bool ScanLocked(CancelRule cancel, Identical identical);
  // Under requestLock: makes, appends and starts a request; false when the thread did not start.
  bool QueueLocked(int first, int last, int invalidate, int zoom, int priority, int kind,
                   const RenderRect* rect, int sizeGuarded);
  void Finish(RenderRequest* request);
  // The cancel rule of annotation jobs: lowest-priority jobs, and normal ones whose page left
  // the view.
  bool LowOrHidden(RenderRequest* request);
  // A worker's first step: its thread into its request.
  static RenderRequest* Begin(void* arg);
  int GuardedZoom(int page);
  // Takes requestLock: the slice requests of RequestSliceRender(s), in bands of workers.
  int QueueSlices(int page, int invalidate, const std::vector<RenderRect>& slices, int workers);
  // Under requestLock: one band's new slices, by one worker when they tile a rectangle that the
  // size guard allows (the first slice's request leads; the others are queued without a thread
  // of their own), else a worker each; how many were queued.
  int QueueBandLocked(int page, int invalidate, int zoom, const std::vector<RenderRect>& slices);
  // A slice request's end, on the worker of its group: rendered alone when its group's render
  // did not settle it, counted, repainted and finished.
  void EndSlice(RenderRequest* request, bool settled, bool made);

  RenderHost* host;
  RenderThreadStarter* starter;
  CPDFBook* book = nullptr;
  std::mutex requestLock;
  // Told at every end of a request: the list emptied, or one more ended.
  std::condition_variable idle;
  std::vector<RenderRequest*> requests;
  int ended = 0;  // under requestLock
  std::atomic<int> started{0};
  std::atomic<int> stored{0};
  std::atomic<int> cancelledEnds{0};
};
