#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "book/render/RenderQueue.h"

// A book for the request list: pages of a given pixel size, a visible set, and renders that it
// records (and that take as long as asked, polling their cancel object like the engine).
class FakeRenderHost : public RenderHost {
public:
  struct Made {
    int kind;  // the request kind that asked for it
    int page;
    int zoom;
    bool stored;
    bool afterClose;
    int slices = 1;  // how many slices one render made
  };

  int pageCount = 10;
  std::atomic<bool> usable{true};
  std::atomic<int> streamState{0};
  std::atomic<int> loadedPages{1 << 30};  // pages 1..loadedPages are loaded
  std::atomic<int> currentZoom{100};
  std::atomic<int> renderMs{0};                      // how long each render takes unless aborted
  std::atomic<bool> closed{false};                   // renders after this are recorded as such
  std::function<void(int kind, int page)> onRender;  // called at the start of each render
  std::function<void(int page)> onLoadAnnots;
  std::set<int> failingPages;   // renders of these yield no image
  bool rendersTogether = true;  // RenderSlices renders a group (else it declines)

  std::mutex lock;
  std::vector<Made> renders;
  std::vector<std::pair<int, unsigned>> notifications;
  std::atomic<int> invalidations{0};
  // What each repaint covered: the page and its slice (empty for the whole page).
  std::vector<std::pair<int, RenderRect>> invalidated;
  std::atomic<int> annotPagesLoaded{0};

  void SetVisible(int first, int last) {
    std::lock_guard<std::mutex> g(lock);
    visibleFirst = first, visibleLast = last;
  }
  // The square side of a page in pixels at 100 %.
  void SetPageSide(int page, int side) {
    std::lock_guard<std::mutex> g(lock);
    sides[page] = side;
  }
  std::vector<Made> Renders() {
    std::lock_guard<std::mutex> g(lock);
    return renders;
  }
  std::vector<int> RenderedPages(int kind) {
    std::vector<int> out;
    for (const Made& r : Renders())
      if (r.kind == kind) out.push_back(r.page);
    return out;
  }

  bool IsUsable() override { return usable; }
  int GetPageCount() override { return pageCount; }
  bool IsPageVisible(int page) override {
    std::lock_guard<std::mutex> g(lock);
    return page >= visibleFirst && page <= visibleLast;
  }
  int GetStreamState() override { return streamState; }
  bool IsPageLoaded(int page) override { return page <= loadedPages; }
  int GetCurrentZoom() override { return currentZoom; }
  void GetPagePixelSize(int page, int zoom, int* w, int* h) override {
    std::lock_guard<std::mutex> g(lock);
    auto it = sides.find(page);
    int side = it == sides.end() ? 800 : it->second;
    *w = *h = (int)((long long)side * zoom / 100);
  }
  int GetMaxPageImageSizeMB() override { return 5; }
  bool SliceMeetsView(int page, const RenderRect& slice) override { return slice.top < 2000; }

  bool Render(const PageImageRequest& image) override {
    switch (image.kind) {
      case PageImageKind::kPage:
        return Do(kRenderPages, image.page, image.zoom, image.cancel);
      case PageImageKind::kSlice:
        return Do(kRenderSlice, image.page, image.zoom, image.cancel);
      case PageImageKind::kThumbnail:
        return Do(kRenderThumbnails, image.page, image.width, image.cancel);
      case PageImageKind::kAnnotLayer:
        return Do(kRenderAnnotLayer, image.page, image.zoom, image.cancel);
    }
    return false;
  }
  bool RenderSlices(int page, int zoom, const std::vector<RenderRect>& slices, std::vector<char>* stored,
                    RenderCancel* cancel) override {
    if (!rendersTogether) return false;
    bool made = Do(kRenderSlice, page, zoom, cancel, (int)slices.size());
    stored->assign(slices.size(), made ? 1 : 0);
    return true;
  }
  void LoadPageAnnots(int page) override {
    if (onLoadAnnots) onLoadAnnots(page);
    ++annotPagesLoaded;
  }
  bool HasView() override { return true; }
  void InvalidateView(int page, const RenderRect* slice) override {
    ++invalidations;
    std::lock_guard<std::mutex> g(lock);
    invalidated.push_back({page, slice ? *slice : RenderRect()});
  }
  void PostNotify(int code, unsigned value) override {
    std::lock_guard<std::mutex> g(lock);
    notifications.push_back({code, value});
  }

private:
  bool Do(int kind, int page, int zoom, RenderCancel* cancel, int slices = 1) {
    bool late = closed;
    if (onRender) onRender(kind, page);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(renderMs);
    bool aborted = false;
    while (std::chrono::steady_clock::now() < end) {
      if (renderAborted(cancel)) {
        aborted = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (renderAborted(cancel)) aborted = true;
    bool stored = !aborted && !failingPages.count(page);
    std::lock_guard<std::mutex> g(lock);
    if (!aborted) renders.push_back(Made{kind, page, zoom, stored, late, slices});
    return stored;
  }

  int visibleFirst = 1, visibleLast = 1 << 30;
  std::map<int, int> sides;
};

// Counts the workers started; starts them as the book's default does.
class CountingStarter : public RenderThreadStarter {
public:
  std::atomic<int> started{0};
  std::mutex lock;
  std::vector<int> priorities;
  bool Start(int (*proc)(void*), void* arg, int priority) override {
    ++started;
    {
      std::lock_guard<std::mutex> g(lock);
      priorities.push_back(priority);
    }
    return DefaultRenderThreadStarter()->Start(proc, arg, priority);
  }
  void* Current() override { return DefaultRenderThreadStarter()->Current(); }
};
