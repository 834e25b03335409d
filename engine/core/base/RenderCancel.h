#pragma once
#include <atomic>

// Stops a drawing early and reports how far it got. One object is handed to everything that
// draws a page (the page set-up, the content interpreter, the device and its rasterizers), so
// that every long loop asks the same place whether to go on.
//
// Two ways to stop: another thread calls requestAbort(), or the poll function (asked at every
// poll, with the counters up to date) answers nonzero; it is the place for deadlines and
// progress reports. The counters may be read from any thread while a page is drawn.
class RenderCancel {
public:
  typedef int (*PollFunc)(void* data);

  RenderCancel() = default;
  RenderCancel(PollFunc pollA, void* pollDataA) : poll(pollA), pollData(pollDataA) {}
  RenderCancel(const RenderCancel&) = delete;
  RenderCancel& operator=(const RenderCancel&) = delete;

  // Any thread; the drawing stops at its next poll and a page not begun yet is not drawn.
  void requestAbort() { abortFlag.store(true, std::memory_order_relaxed); }
  // Only what requestAbort() set (asks no poll function).
  bool abortRequested() const { return abortFlag.load(std::memory_order_relaxed); }
  // The poll: true when the drawing is to stop. The poll function's answer is kept only for
  // the page being drawn (stopSeen), so that it alone decides for each page (a deadline may
  // pass between two pages).
  bool aborted() {
    if (abortRequested() || (poll && poll(pollData))) {
      stopped.store(true, std::memory_order_relaxed);
      return true;
    }
    return false;
  }
  // Whether a poll during this page said stop, or an abort was requested; asks no poll
  // function, so a loop can check it at every step and stop at the next one after any poll
  // of the page (the device's, deep in a fill) said so.
  bool stopSeen() const { return abortRequested() || stopped.load(std::memory_order_relaxed); }
  // A page starts: earlier pages' answers no longer count.
  void pageStart() { stopped.store(false, std::memory_order_relaxed); }

  // Progress, counted by the drawing itself.
  void addOps(int n) { ops.fetch_add(n, std::memory_order_relaxed); }
  void pageDone() { pages.fetch_add(1, std::memory_order_relaxed); }
  long long opsRun() const { return ops.load(std::memory_order_relaxed); }
  int pagesDone() const { return pages.load(std::memory_order_relaxed); }

private:
  PollFunc poll = nullptr;
  void* pollData = nullptr;
  std::atomic<bool> abortFlag{false};
  std::atomic<bool> stopped{false};
  std::atomic<long long> ops{0};
  std::atomic<int> pages{0};
};

// The poll of an optional object: false without one.
inline bool renderAborted(RenderCancel* cancel) { return cancel && cancel->aborted(); }

// The drawing that runs on this thread, for the code it reaches without being handed its
// RenderCancel: the stream decoders, which may decode a whole page-size image of a few bytes
// before the first row is drawn. A scope installs it while a page is drawn; scopes nest.
class RenderCancelScope {
public:
  explicit RenderCancelScope(RenderCancel* cancel) : previous(slot()) { slot() = cancel; }
  ~RenderCancelScope() { slot() = previous; }
  RenderCancelScope(const RenderCancelScope&) = delete;
  RenderCancelScope& operator=(const RenderCancelScope&) = delete;
  static RenderCancel* current() { return slot(); }

private:
  static RenderCancel*& slot() {
    static thread_local RenderCancel* cancel = nullptr;
    return cancel;
  }
  RenderCancel* previous;
};

// A decoder's poll between rows or segments: true when the drawing on this thread is to stop
// (the decoder then ends its data there). Always false outside a drawing.
inline bool decodingAborted() { return renderAborted(RenderCancelScope::current()); }
