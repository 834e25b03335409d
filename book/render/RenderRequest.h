#pragma once
#include <atomic>
#include <vector>

#include "book/render/RenderKeys.h"
#include "engine/core/base/RenderCancel.h"

class CPDFBook;
class RenderQueue;

// What a render request does; the value selects its worker.
enum RenderRequestKind {
  kRenderPages = 0,       // pages firstPage..lastPage at zoom into the page-image cache
  kRenderSlice = 1,       // the slice rect of page firstPage at zoom
  kRenderThumbnails = 2,  // thumbnails of firstPage..lastPage, zoom is their size
  // One annotation's layer (object number in lastPage) of page firstPage at zoom; kinds 4 to 6
  // carry the layer's two options (4: a NoZoom annotation follows the zoom, 5: what lies under
  // the annotation, 6: both).
  kRenderAnnotLayer = 3,
  kRenderAnnotLayerLast = 6,
  kLoadAllAnnots = 7,  // the viewer annotations of pages firstPage..lastPage
};

// One job of the book's render workers. Queued requests live in the queue's list from the
// moment their worker starts until it ends; a synchronous one lives on its caller's stack.
class RenderRequest {
public:
  RenderRequest() : cancel(&RenderRequest::PollCancel, this) {}
  RenderRequest(const RenderRequest&) = delete;
  RenderRequest& operator=(const RenderRequest&) = delete;

  // Fills the fields of a new request: queued (deleteWhenDone 1), no thread yet; a null rect
  // gives the empty rectangle.
  void Init(RenderQueue* queue, int first, int last, int invalidate, int zoom, int priority, int kind,
            const RenderRect* rect);

  CPDFBook* book = nullptr;
  RenderQueue* queue = nullptr;
  int firstPage = 0;
  // The range may run backwards. For an annotation layer: the annotation's object number.
  int lastPage = 0;
  int invalidateWhenDone = 0;
  int deleteWhenDone = 1;
  // -1 below normal, -2 lowest: the worker thread's priority and the rank of the cancel rules.
  int priority = -1;
  // Percent for pages and slices (0 or less: the current zoom), size for thumbnails, -1 for
  // the annotation-loading job.
  int zoom = 0;
  // The zoom of a background page job was chosen by the size guard, which then measures every
  // page of its range again before rendering it.
  int sizeGuarded = 0;
  void* thread = nullptr;  // the worker's thread, stored by the worker
  int kind = kRenderPages;
  RenderRect rect;

  // Slice requests of one page at one zoom asked for together are made by one render of the
  // rectangle that bounds them, on the worker of the first of them (the leader); the others have
  // no thread of their own, and the leader ends them too. Set under the queue's lock when they are
  // queued, before the leader's worker can begin, and unchanged after (its cancel polls read it).
  std::vector<RenderRequest*> groupMembers;  // on a leader: the others it renders

  // The request is no longer wanted. Set once under the queue's lock (or by its own worker), never
  // taken back; read without the lock by the worker and the polls of its renders.
  void Cancel() { cancelled.store(true, std::memory_order_relaxed); }
  bool IsCancelled() const { return cancelled.load(std::memory_order_relaxed); }

  // The cancel object of every render the request asks for, handed down to the engine. Its poll
  // stops a render once the request is cancelled; a leader's render stops only once the leader
  // and every member are (the others still want the render). Every 1001st poll yields the
  // processor, so that many low-priority workers leave the window responsive.
  RenderCancel cancel;
  // The polls since the worker last gave up the processor.
  int PollsSinceYield() const { return polls.load(std::memory_order_relaxed); }

private:
  static int PollCancel(void* request);

  std::atomic<bool> cancelled{false};
  std::atomic<int> polls{0};
};
