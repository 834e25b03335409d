/*
 * Runs render jobs on worker threads and keeps a list of those that have not ended. A request
 * method takes requestLock, cancels entries no longer worth their time, accepts an identical live
 * job as the answer, and otherwise starts a worker. The worker asks the host for images, has the
 * view repainted for what was stored, and ends through Finish, which takes the request off the
 * list, wakes the waiters and deletes it. A cancelled request therefore stays listed until its
 * worker ends it. Slices that form a rectangle can share one worker, led by the first of them.
 */
#include "book/render/RenderQueue.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "book/render/RenderGeometry.h"
#include "platform/os/ThreadPriority.h"

// Copies the rectangle, so the caller's need not outlive the call. book is left for the caller to
// set, and deleteWhenDone and sizeGuarded get values that the caller may change afterwards.
void RenderRequest::Init(RenderQueue* q, int first, int last, int invalidate, int zoomA, int priorityA,
                         int kindA, const RenderRect* rectA) {
  queue = q;
  firstPage = first;
  lastPage = last;
  invalidateWhenDone = invalidate;
  deleteWhenDone = 1;
  priority = priorityA;
  zoom = zoomA;
  sizeGuarded = 0;
  thread = nullptr;
  kind = kindA;
  rect = rectA ? *rectA : RenderRect();
  groupMembers.clear();
}

int RenderRequest::PollCancel(void* self) {
  RenderRequest* request = static_cast<RenderRequest*>(self);
  // Gives way to other threads once in about a thousand polls. Relaxed order is enough, because
  // the counter guards no other data.
  if (request->polls.fetch_add(1, std::memory_order_relaxed) + 1 > 1000) {
    request->polls.store(0, std::memory_order_relaxed);
    std::this_thread::yield();
  }
  if (!request->IsCancelled()) return 0;
  // One render makes the slices of the whole group, so it stops only when the leader and its
  // members are all cancelled. If two of three slices scroll out of view, the answer stays 0 for
  // the sake of the third.
  for (const RenderRequest* member : request->groupMembers)
    if (!member->IsCancelled()) return 0;
  return 1;
}

namespace {

class StdThreadStarter : public RenderThreadStarter {
public:
  bool Start(int (*proc)(void*), void* arg, int priority) override {
    try {
      // The lambda copies its values because the thread outlives this call. Nobody joins the
      // thread; the queue learns of its end from the request list.
      std::thread([proc, arg, priority] {
        if (priority <= -2) osLowerThreadPriority();
        proc(arg);
      }).detach();
      return true;
    } catch (...) {
      return false;  // no thread to be had: the request is dropped
    }
  }
  void* Current() override {
    // Each running thread has its own copy of this variable, so its address tells the threads
    // apart.
    static thread_local char mark;
    return &mark;
  }
};

}  // namespace

RenderThreadStarter* DefaultRenderThreadStarter() {
  static StdThreadStarter starter;
  return &starter;
}

RenderQueue::RenderQueue(RenderHost* hostA, RenderThreadStarter* starterA)
    : host(hostA), starter(starterA ? starterA : DefaultRenderThreadStarter()) {}

// Workers hold a pointer to this queue, so it has to stay until the last request has left the
// list. Cancelling first shortens that wait.
RenderQueue::~RenderQueue() {
  CancelRenderRequests(2);
  WaitRenderIdle();
}

template <class CancelRule, class Identical>
bool RenderQueue::ScanLocked(CancelRule cancel, Identical identical) {
  // The caller holds requestLock. Cancelled requests are passed over, and the cancel rule comes
  // before the comparison, so a request that is on its way out never counts as the identical one
  // and a fresh one gets queued.
  bool found = false;
  for (RenderRequest* r : requests) {
    if (r->IsCancelled()) continue;
    if (cancel(r)) {
      r->Cancel();
      continue;
    }
    if (identical(r)) found = true;
  }
  return found;
}

bool RenderQueue::QueueLocked(int first, int last, int invalidate, int zoom, int priority, int kind,
                              const RenderRect* rect, int sizeGuarded) {
  int (*proc)(void*) = nullptr;
  switch (kind) {
    case kRenderPages:
      proc = RenderPagesThreadProc;
      break;
    case kRenderSlice:
      proc = RenderSliceThreadProc;
      break;
    case kRenderThumbnails:
      proc = RenderThumbnailsThreadProc;
      break;
    case kLoadAllAnnots:
      proc = LoadAllAnnotsThreadProc;
      break;
    default:
      if (kind >= kRenderAnnotLayer && kind <= kRenderAnnotLayerLast) proc = RenderAnnotLayerThreadProc;
      break;
  }
  // A kind without a procedure is refused before anything is allocated or listed.
  if (!proc) return false;
  RenderRequest* r = new RenderRequest;
  r->Init(this, first, last, invalidate, zoom, priority, kind, rect);
  r->book = book;
  r->sizeGuarded = sizeGuarded;
  requests.push_back(r);
  // Started under the lock: the worker's removal waits for it, so the request is in the list
  // for the whole life of its thread.
  if (!starter->Start(proc, r, priority)) {
    // The lock is still held, so r is the last entry and the list is as it was before the call.
    requests.pop_back();
    delete r;
    return false;
  }
  ++started;
  return true;
}

// The host is asked while requestLock is held, so its answer must not come through a queue method
// that takes that lock again.
bool RenderQueue::LowOrHidden(RenderRequest* r) {
  return r->priority <= -2 || (r->priority == -1 && !host->IsPageVisible(r->firstPage));
}

RenderRequest* RenderQueue::Begin(void* arg) {
  RenderRequest* r = static_cast<RenderRequest*>(arg);
  r->thread = r->queue->starter->Current();
  return r;
}

int RenderQueue::GuardedZoom(int page) {
  int maxMB = host->GetMaxPageImageSizeMB();
  return ChooseGuardedZoom(
      [this, page](int zoom, int* w, int* h) { host->GetPagePixelSize(page, zoom, w, h); }, maxMB);
}

int RenderQueue::RequestPageRender(int first, int last, int invalidate, int queued, int zoom) {
  if (!host->IsUsable()) return 0;
  int priority = -1, guarded = 0;
  // Zoom 0 asks for a background render. The zoom that fits the first page serves to recognise an
  // identical request; the worker measures each page anew.
  if (zoom == 0) {
    zoom = GuardedZoom(first);
    if (zoom == 0) return 0;
    priority = -2;
    guarded = 1;
  }
  // Runs on the caller's thread with a request on the stack. It is never listed, so the cancelling
  // methods do not reach it, and deleteWhenDone must be 0 so that the procedure does not delete
  // it.
  if (!queued) {
    RenderRequest r;
    r.Init(this, first, last, invalidate, zoom, priority, kRenderPages, nullptr);
    r.book = book;
    r.deleteWhenDone = 0;
    r.sizeGuarded = guarded;
    RenderPagesThreadProc(&r);
    return 1;
  }
  std::lock_guard<std::mutex> g(requestLock);
  bool same = ScanLocked(
      [&](RenderRequest* r) {
        // A request at -1 cancels background work at -2 as well as requests at -1 whose first page
        // is out of sight, while a background request leaves those at -1 alone.
        return r->priority < priority || (r->priority == priority && !host->IsPageVisible(r->firstPage));
      },
      [&](RenderRequest* r) {
        return r->kind == kRenderPages && r->firstPage == first && r->lastPage == last && r->zoom == zoom;
      });
  if (same) return 1;
  return QueueLocked(first, last, invalidate, zoom, priority, kRenderPages, nullptr, guarded) ? 1 : 0;
}

int RenderQueue::RequestSliceRender(int page, int invalidate, const RenderRect& slice) {
  return QueueSlices(page, invalidate, std::vector<RenderRect>{slice}, 1);
}

int RenderQueue::RequestSliceRenders(int page, int invalidate, const std::vector<RenderRect>& slices,
                                     int workers) {
  return QueueSlices(page, invalidate, slices, workers);
}

int RenderQueue::QueueSlices(int page, int invalidate, const std::vector<RenderRect>& slices, int workers) {
  if (!host->IsUsable() || slices.empty()) return 0;
  int zoom = host->GetCurrentZoom();
  // One hold of the lock for the whole set: a leader's worker cannot begin before its group is
  // complete.
  std::lock_guard<std::mutex> g(requestLock);
  // Counts the slices that have a live request after the call, whether it was there before or is
  // queued now; a slice repeated in the band counts again.
  int n = 0;
  for (const std::vector<RenderRect>& band : SplitSlicesIntoBands(slices, workers)) {
    std::vector<RenderRect> fresh;
    for (const RenderRect& slice : band) {
      bool same = ScanLocked(
          [&](RenderRequest* r) {
            // Background work gives way, and priorities other than -1 are kept. At -1, work for a
            // hidden page goes, and on a visible page the slices of another zoom or outside the
            // view.
            if (r->priority <= -2) return true;
            if (r->priority != -1) return false;
            if (!host->IsPageVisible(r->firstPage)) return true;
            return r->kind == kRenderSlice &&
                   (r->zoom != zoom || !host->SliceMeetsView(r->firstPage, r->rect));
          },
          [&](RenderRequest* r) {
            return r->kind == kRenderSlice && r->firstPage == page && r->lastPage == page &&
                   r->zoom == zoom && r->rect == slice;
          });
      // A repeat within the same band is not listed yet, so the scan cannot find it and fresh has
      // to be searched too.
      if (same || std::find(fresh.begin(), fresh.end(), slice) != fresh.end())
        ++n;
      else
        fresh.push_back(slice);
    }
    // Slices already under way have been taken out, so the rest may no longer form a rectangle: a
    // block of four tiles with one missing covers three tiles of its box, and those three are
    // queued one by one.
    n += QueueBandLocked(page, invalidate, zoom, fresh);
  }
  return n;
}

int RenderQueue::QueueBandLocked(int page, int invalidate, int zoom, const std::vector<RenderRect>& slices) {
  if (slices.empty()) return 0;
  RenderRect box = slices[0];
  long long area = 0;
  for (const RenderRect& s : slices) {
    box.left = std::min(box.left, s.left);
    box.top = std::min(box.top, s.top);
    box.right = std::max(box.right, s.right);
    box.bottom = std::max(box.bottom, s.bottom);
    // An empty slice lowers the sum by one, so the area falls short of the box and the band is not
    // rendered together.
    area += s.IsEmpty() ? -1 : (long long)(s.right - s.left) * (s.bottom - s.top);
  }
  // Only slices that cover their bounding rectangle exactly (the grid's tiles never overlap):
  // the render makes no pixel that nobody asked for. And no larger than a whole-page image may
  // be, or the slices render one by one.
  const long long w = box.right - box.left, h = box.bottom - box.top;
  // Two tiles of 256 x 256 side by side have a box of 512 x 256 = 131,072 pixels, equal to their
  // summed area. With a tile's gap between them the box has 196,608 and the test fails.
  const bool together =
      slices.size() > 1 && w * h == area && PageImageFits(w, h, host->GetMaxPageImageSizeMB());
  // If no thread could be started for the leader, each slice still gets its own try, and only
  // those that start are counted.
  if (!together || !QueueLocked(page, page, invalidate, zoom, -1, kRenderSlice, &slices[0], 0)) {
    int n = 0;
    for (const RenderRect& s : slices)
      n += QueueLocked(page, page, invalidate, zoom, -1, kRenderSlice, &s, 0);
    return n;
  }
  // QueueLocked has just appended the leader and the lock is still held, so it is the last entry.
  RenderRequest* leader = requests.back();
  // Members get no thread of their own. They are listed so that scans can match or cancel them
  // singly and waits count them; the leader's worker ends them.
  for (size_t i = 1; i < slices.size(); ++i) {
    RenderRequest* member = new RenderRequest;
    member->Init(this, page, page, invalidate, zoom, -1, kRenderSlice, &slices[i]);
    member->book = book;
    requests.push_back(member);
    leader->groupMembers.push_back(member);
  }
  return (int)slices.size();
}

int RenderQueue::RequestThumbnailRender(int first, int last, int size) {
  if (!host->IsUsable()) return 0;
  // This takes requestLock itself, so it must come before the lock below: a std::mutex may not be
  // locked twice by one thread. It cancels earlier thumbnail runs and background pages.
  CancelRenderRequests(-2);
  std::lock_guard<std::mutex> g(requestLock);
  // The thumbnail size travels in the zoom field, from which the worker takes it again.
  return QueueLocked(first, last, 1, size, -2, kRenderThumbnails, nullptr, 0) ? 1 : 0;
}

int RenderQueue::RequestAnnotLayerRender(int page, int annotNum, int zoom, const RenderRect* rect,
                                         bool ignoreNoZoom, bool background) {
  if (!host->IsUsable()) return 0;
  // The two options are added to the kind as bits, so both together give the base plus 3. The
  // worker subtracts the base to read them, and the annotation number travels as the last page.
  int kind = kRenderAnnotLayer + (ignoreNoZoom ? 1 : 0) + (background ? 2 : 0);
  std::lock_guard<std::mutex> g(requestLock);
  bool same = ScanLocked([this](RenderRequest* r) { return LowOrHidden(r); },
                         [&](RenderRequest* r) {
                           return r->kind == kind && r->firstPage == page && r->lastPage == annotNum &&
                                  r->zoom == zoom;
                         });
  if (same) return 1;
  return QueueLocked(page, annotNum, 1, zoom, -1, kind, rect, 0) ? 1 : 0;
}

int RenderQueue::RequestLoadAllAnnots(int lastPage) {
  if (!host->IsUsable()) return 0;
  std::lock_guard<std::mutex> g(requestLock);
  bool same = ScanLocked([this](RenderRequest* r) { return LowOrHidden(r); },
                         [&](RenderRequest* r) {
                           return r->kind == kLoadAllAnnots && r->firstPage == 1 && r->lastPage == lastPage &&
                                  r->zoom == -1;
                         });
  if (same) return 1;
  return QueueLocked(1, lastPage, 1, -1, -1, kLoadAllAnnots, nullptr, 0) ? 1 : 0;
}

int RenderQueue::CancelRenderRequests(int highest) {
  std::lock_guard<std::mutex> g(requestLock);
  int n = 0;
  for (RenderRequest* r : requests)
    if (r->priority <= highest) {
      r->Cancel();
      ++n;
    }
  return n;
}

int RenderQueue::CancelPageRenderRequests(int page) {
  std::lock_guard<std::mutex> g(requestLock);
  int n = 0;
  for (RenderRequest* r : requests)
    if (r->priority <= 2 && (page <= 0 || r->firstPage == page)) {
      r->Cancel();
      ++n;
    }
  return n;
}

// A worker must not call this, since its own request would keep the list from emptying.
void RenderQueue::WaitRenderIdle() {
  std::unique_lock<std::mutex> g(requestLock);
  while (!requests.empty()) idle.wait_for(g, std::chrono::milliseconds(100));
}

bool RenderQueue::WaitRenderIdleFor(int ms) {
  std::unique_lock<std::mutex> g(requestLock);
  return idle.wait_for(g, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return requests.empty(); });
}

int RenderQueue::GetPendingRenderCount() {
  std::lock_guard<std::mutex> g(requestLock);
  return (int)requests.size();
}

int RenderQueue::GetEndedCount() {
  std::lock_guard<std::mutex> g(requestLock);
  return ended;
}

int RenderQueue::WaitForEndAfter(int seen, int ms) {
  std::unique_lock<std::mutex> g(requestLock);
  // Comparing with a count the caller read earlier means an end between that reading and this wait
  // is not missed: with seen at 7 and ended already at 8, it returns at once.
  idle.wait_for(g, std::chrono::milliseconds(ms < 0 ? 0 : ms), [&] { return ended != seen; });
  return ended;
}

void RenderQueue::RemoveRenderRequest(RenderRequest* request) {
  std::lock_guard<std::mutex> g(requestLock);
  for (auto it = requests.begin(); it != requests.end(); ++it)
    if (*it == request) {
      requests.erase(it);
      ++ended;
      break;
    }
  // Waiters are woken under the lock, so a destructor waiting for the empty list cannot go on and
  // destroy the condition variable during this call.
  idle.notify_all();
}

void RenderQueue::Finish(RenderRequest* r) {
  if (r->IsCancelled()) ++cancelledEnds;
  // The last touch of the queue: once the list is empty its owner may go.
  RemoveRenderRequest(r);
  delete r;
}

namespace {

// The walk of a page or thumbnail range: upwards or downwards, ending at last, at the first page
// outside 0..pageCount, at a cancel or a document no longer usable; with stopAtUnloaded also at
// the first page not loaded yet of a document still arriving (later jobs come for those).
template <class Each>
void walkPages(RenderRequest* r, bool stopAtUnloaded, Each each) {
  RenderHost* h = r->queue->GetHost();
  int step = r->lastPage >= r->firstPage ? 1 : -1;
  // The end is tested after the page is handled, so last is included: from 5 to 3 it visits 5, 4
  // and 3, and equal ends give one page.
  for (int page = r->firstPage;; page += step) {
    if (page < 0 || page > h->GetPageCount() || r->IsCancelled() || !h->IsUsable()) break;
    if (stopAtUnloaded && h->GetStreamState() == 1 && !h->IsPageLoaded(page)) break;
    each(page);
    if (page == r->lastPage) break;
  }
}

// An image a worker asks its host for, polled through the request's cancel object.
PageImageRequest polledBy(RenderRequest* r, PageImageRequest image) {
  // The image only points at the request's cancel object, so the request must outlive the render.
  image.cancel = &r->cancel;
  return image;
}

// Only a stored image is worth a repaint: a page that yields none would otherwise be asked for
// again by the next paint, without end. The repaint covers the slice made (null: the page).
void repaintFor(RenderRequest* r, int page, bool stored, const RenderRect* slice = nullptr) {
  RenderHost* h = r->queue->GetHost();
  if (stored && r->invalidateWhenDone && !r->IsCancelled() && h->HasView() && h->IsPageVisible(page))
    h->InvalidateView(page, slice);
}

}  // namespace

int RenderQueue::RenderPagesThreadProc(void* arg) {
  RenderRequest* r = Begin(arg);
  RenderQueue* q = r->queue;
  RenderHost* h = q->host;
  walkPages(r, false, [&](int page) {
    // A background job measures each page of its range: one large page later in the range must
    // not escape the image budget.
    int zoom = r->sizeGuarded ? q->GuardedZoom(page) : r->zoom;
    bool made = zoom != 0 && h->Render(polledBy(r, PageImageRequest::Page(page, zoom)));
    if (made) ++q->stored;
    repaintFor(r, page, made);
  });
  // A request run on the caller's thread belongs to that caller and was never listed, so only
  // queued ones are finished here.
  if (r->deleteWhenDone) q->Finish(r);
  return 0;
}

// settled says that the group's render has decided about this slice. Otherwise the slice is
// rendered alone if still wanted, or cancelled when its page is hidden. The repaint comes before
// Finish, which deletes the request and its rectangle.
void RenderQueue::EndSlice(RenderRequest* r, bool settled, bool made) {
  if (!settled && !made && !r->IsCancelled() && host->IsUsable()) {
    if (host->IsPageVisible(r->firstPage))
      made = host->Render(polledBy(r, PageImageRequest::Slice(r->firstPage, r->rect, r->zoom)));
    else
      r->Cancel();
  }
  if (made) ++stored;
  repaintFor(r, r->firstPage, made, &r->rect);
  Finish(r);
}

int RenderQueue::RenderSliceThreadProc(void* arg) {
  RenderRequest* r = Begin(arg);
  RenderQueue* q = r->queue;
  RenderHost* h = q->host;
  std::vector<RenderRequest*> members;
  {
    // The group was complete before this lock was let go.
    std::lock_guard<std::mutex> g(q->requestLock);
    // Copied because the leader is deleted before the members are ended.
    members = r->groupMembers;
  }
  std::vector<char> made;
  bool together = false;
  if (!members.empty() && !r->cancel.aborted() && h->IsUsable() && h->IsPageVisible(r->firstPage)) {
    // The leader's slice goes first, so made[0] is its result and made[i + 1] that of member i.
    // The size check below keeps those indexes in range.
    std::vector<RenderRect> slices{r->rect};
    for (RenderRequest* m : members) slices.push_back(m->rect);
    together =
        h->RenderSlices(r->firstPage, r->zoom, slices, &made, &r->cancel) && made.size() == slices.size();
  }
  // A slice that the group's render did not make would fail the same way alone; one that the
  // render did not settle (declined or cancelled) renders alone here. The last member's end is
  // this worker's last touch of the queue.
  q->EndSlice(r, together, together && made[0]);
  // Members end after the leader, because its cancel poll looks at them for as long as it may
  // still be rendering alone.
  for (size_t i = 0; i < members.size(); ++i) q->EndSlice(members[i], together, together && made[i + 1]);
  return 0;
}

int RenderQueue::RenderThumbnailsThreadProc(void* arg) {
  RenderRequest* r = Begin(arg);
  RenderQueue* q = r->queue;
  RenderHost* h = q->host;
  walkPages(r, true, [&](int page) {
    // Each finished thumbnail is announced singly by its page number, and the view is not
    // invalidated from here.
    if (h->Render(polledBy(r, PageImageRequest::Thumbnail(page, r->zoom))) && r->invalidateWhenDone &&
        !r->IsCancelled())
      h->PostNotify(kThumbnailReady, (unsigned int)page);
  });
  q->Finish(r);
  return 0;
}

int RenderQueue::RenderAnnotLayerThreadProc(void* arg) {
  RenderRequest* r = Begin(arg);
  RenderQueue* q = r->queue;
  RenderHost* h = q->host;
  bool stored = false;
  // An annotation of a page still arriving waits until the page object is there.
  if ((h->GetStreamState() != 1 || h->IsPageLoaded(r->firstPage)) && !r->IsCancelled() && h->IsUsable()) {
    int flags = r->kind - kRenderAnnotLayer;
    // For this kind lastPage holds the annotation number, as the request method passed it.
    PageImageRequest layer = PageImageRequest::AnnotLayer(r->firstPage, r->lastPage, r->zoom, r->rect);
    layer.ignoreNoZoom = (flags & 1) != 0;
    layer.background = (flags & 2) != 0;
    stored = h->Render(polledBy(r, layer));
  }
  repaintFor(r, r->firstPage, stored);
  q->Finish(r);
  return 0;
}

int RenderQueue::LoadAllAnnotsThreadProc(void* arg) {
  RenderRequest* r = Begin(arg);
  RenderQueue* q = r->queue;
  RenderHost* h = q->host;
  // The page count is read again on every round, so the walk follows a document whose count
  // changes meanwhile.
  for (int page = r->firstPage; page <= r->lastPage && page <= h->GetPageCount(); ++page) {
    if (r->IsCancelled() || !h->IsUsable()) break;
    h->LoadPageAnnots(page);
    std::this_thread::yield();
  }
  bool all = !r->IsCancelled() && h->IsUsable();
  // Posted after a cancel too, with the other value, so the receiver learns that the run is over.
  // It must precede Finish, after which the queue's owner may go.
  h->PostNotify(kAnnotsLoaded, all ? kAllAnnotsLoaded : kNotAllAnnotsLoaded);
  q->Finish(r);
  return 0;
}
