#include "book/render/RenderQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "book/render/tests/FakeRenderHost.h"

namespace {

using Pages = std::vector<int>;

TEST(RenderQueue, PageRangesWalkInOrder) {
  struct Case {
    int first, last, queued;
    Pages want;
  } cases[] = {
      {5, 2, 1, {5, 4, 3, 2}}, {5, 2, 0, {5, 4, 3, 2}},
      {2, 4, 1, {2, 3, 4}},    {8, 12, 1, {8, 9, 10}},  // the first page past the end ends the walk
      {12, 8, 1, {}},
  };
  for (const Case& c : cases) {
    FakeRenderHost host;
    RenderQueue queue(&host);
    queue.RequestPageRender(c.first, c.last, 1, c.queued, 100);
    queue.WaitRenderIdle();
    EXPECT_EQ(host.RenderedPages(kRenderPages), c.want) << c.first << ".." << c.last;
  }
}

TEST(RenderQueue, SizeGuardChoosesTheZoomOfEachPage) {
  FakeRenderHost host;
  host.SetPageSide(3, 2000);   // fits at 65 %
  host.SetPageSide(4, 30000);  // fits nowhere
  host.SetPageSide(6, 1400);   // fits at 90 %
  CountingStarter starter;
  RenderQueue queue(&host, &starter);
  EXPECT_EQ(queue.RequestPageRender(3, 3, 0, 1, 0), 1);
  EXPECT_EQ(queue.RequestPageRender(4, 4, 0, 1, 0), 0);  // nothing queued
  queue.WaitRenderIdle();
  EXPECT_EQ(starter.started, 1);
  EXPECT_EQ(starter.priorities, std::vector<int>{-2});
  // A range is guarded page by page: the large page later in it gets its own smaller zoom, the
  // one that fits nowhere is left out.
  queue.RequestPageRender(5, 7, 0, 1, 0);
  queue.WaitRenderIdle();                    // a normal request would stop this background job
  queue.RequestPageRender(4, 4, 0, 1, 100);  // a given zoom is not guarded here
  queue.WaitRenderIdle();
  std::map<int, std::set<int>> zooms;
  for (const auto& r : host.Renders()) zooms[r.page].insert(r.zoom);
  EXPECT_EQ(zooms[3], std::set<int>{65});
  EXPECT_EQ(zooms[5], std::set<int>{100});
  EXPECT_EQ(zooms[6], std::set<int>{90});
  EXPECT_EQ(zooms[7], std::set<int>{100});
  EXPECT_EQ(zooms[4], std::set<int>{100});
}

TEST(RenderQueue, IdenticalPendingRequestsStartOneWorker) {
  FakeRenderHost host;
  host.renderMs = 10000;
  // The load-all job holds its first page until the end: a job that has ended is no longer
  // pending, and an identical request after it rightly starts another.
  std::atomic<bool> release{false};
  host.onLoadAnnots = [&](int) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!release && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  CountingStarter starter;
  RenderQueue queue(&host, &starter);
  RenderRect slice{0, 0, 256, 256};
  EXPECT_EQ(queue.RequestSliceRender(2, 1, slice), 1);
  EXPECT_EQ(queue.RequestSliceRender(2, 1, slice), 1);
  EXPECT_EQ(starter.started, 1);
  queue.RequestPageRender(3, 3, 1, 1, 100);
  queue.RequestPageRender(3, 3, 1, 1, 100);
  queue.RequestAnnotLayerRender(3, 12, 100, nullptr);
  queue.RequestAnnotLayerRender(3, 12, 100, nullptr);
  queue.RequestLoadAllAnnots(10);
  queue.RequestLoadAllAnnots(10);
  EXPECT_EQ(starter.started, 4);
  // Another rectangle, zoom or layer option is another request.
  queue.RequestSliceRender(2, 1, RenderRect{256, 0, 512, 256});
  queue.RequestPageRender(3, 3, 1, 1, 50);
  queue.RequestAnnotLayerRender(3, 12, 100, nullptr, true, false);
  EXPECT_EQ(starter.started, 7);
  // The requests of a band without a worker of their own are pending all the same: asked again,
  // together or alone (or twice in one ask), they start nothing.
  const RenderRect left{0, 256, 256, 512}, right{256, 256, 512, 512};
  EXPECT_EQ(queue.RequestSliceRenders(2, 1, {left, right}), 2);
  EXPECT_EQ(starter.started, 8);
  EXPECT_EQ(queue.RequestSliceRenders(2, 1, {right, left, right}), 3);
  EXPECT_EQ(queue.RequestSliceRender(2, 1, right), 1);
  EXPECT_EQ(starter.started, 8);
  queue.CancelRenderRequests(2);
  release = true;
  queue.WaitRenderIdle();
}

TEST(RenderQueue, CancelRulesOfNewRequests) {
  FakeRenderHost host;
  host.renderMs = 5000;
  RenderQueue queue(&host);
  host.SetVisible(1, 2);
  queue.RequestPageRender(1, 1, 1, 1, 0);    // background job of a visible page: -2
  queue.RequestPageRender(2, 2, 1, 1, 100);  // visible, -1
  queue.RequestThumbnailRender(1, 10, 96);   // -2; stops the background job
  auto start = std::chrono::steady_clock::now();
  while (queue.GetPendingRenderCount() > 2 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(queue.GetPendingRenderCount(), 2);
  host.SetVisible(5, 6);
  // A normal page request stops the lowest-priority jobs and those of pages now out of view.
  queue.RequestPageRender(5, 5, 1, 1, 100);
  queue.RequestPageRender(6, 6, 1, 1, 100);  // page 5 is still visible: it goes on
  start = std::chrono::steady_clock::now();
  while (queue.GetPendingRenderCount() > 2 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(queue.GetPendingRenderCount(), 2);
  EXPECT_EQ(queue.CancelRenderRequests(-2), 0);
  EXPECT_EQ(queue.CancelPageRenderRequests(5), 1);
  EXPECT_EQ(queue.CancelRenderRequests(2), 2);  // cancelled ones stay listed until they end
  queue.WaitRenderIdle();
  EXPECT_TRUE(host.Renders().empty());
}

TEST(RenderQueue, SliceRequestsStopSlicesOfAnotherZoomOrOutOfView) {
  FakeRenderHost host;
  host.renderMs = 5000;
  RenderQueue queue(&host);
  queue.RequestSliceRender(1, 1, RenderRect{0, 0, 256, 256});
  queue.RequestSliceRender(1, 1, RenderRect{0, 4096, 256, 4352});  // scrolled away later
  host.currentZoom = 150;
  queue.RequestSliceRender(1, 1, RenderRect{0, 256, 256, 512});
  // The first two are of the old zoom; the second also lies out of view.
  auto start = std::chrono::steady_clock::now();
  while (queue.GetPendingRenderCount() > 1 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(queue.GetPendingRenderCount(), 1);
  queue.CancelRenderRequests(2);
  queue.WaitRenderIdle();
}

TEST(RenderQueue, NewThumbnailJobCancelsAnOverlappingOne) {
  FakeRenderHost host;
  host.renderMs = 30;
  host.pageCount = 40;
  RenderQueue queue(&host);
  queue.RequestThumbnailRender(1, 40, 120);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  queue.RequestThumbnailRender(20, 25, 120);
  queue.WaitRenderIdle();
  Pages pages = host.RenderedPages(kRenderThumbnails);
  // The first job stopped early; the second made its six.
  EXPECT_LT(pages.size(), 40u + 6u);
  EXPECT_LT(std::count(pages.begin(), pages.end(), 30), 1);
  for (int p = 20; p <= 25; ++p) EXPECT_GE(std::count(pages.begin(), pages.end(), p), 1) << p;
  // Each made thumbnail was announced with its page.
  std::lock_guard<std::mutex> g(host.lock);
  EXPECT_EQ(host.notifications.size(), pages.size());
  for (auto& n : host.notifications) EXPECT_EQ(n.first, RenderQueue::kThumbnailReady);
}

TEST(RenderQueue, StreamedThumbnailsStopAtTheFirstPageNotLoaded) {
  FakeRenderHost host;
  host.streamState = 1;
  host.loadedPages = 4;
  RenderQueue queue(&host);
  queue.RequestThumbnailRender(2, 9, 120);
  queue.WaitRenderIdle();
  EXPECT_EQ(host.RenderedPages(kRenderThumbnails), (Pages{2, 3, 4}));
  // An annotation layer of a page not loaded waits too.
  queue.RequestAnnotLayerRender(7, 30, 100, nullptr);
  queue.RequestAnnotLayerRender(3, 30, 100, nullptr);
  queue.WaitRenderIdle();
  EXPECT_EQ(host.RenderedPages(kRenderAnnotLayer), (Pages{3}));
}

TEST(RenderQueue, SynchronousRequestRunsThroughCancel) {
  FakeRenderHost host;
  RenderQueue queue(&host);
  host.onRender = [&](int, int page) {
    if (page == 2) {
      EXPECT_EQ(queue.CancelRenderRequests(2), 0);
    }
  };
  queue.RequestPageRender(1, 5, 1, 0, 100);
  EXPECT_EQ(host.RenderedPages(kRenderPages), (Pages{1, 2, 3, 4, 5}));
}

TEST(RenderQueue, CancelPageZeroCancelsEveryRequest) {
  FakeRenderHost host;
  host.renderMs = 5000;
  RenderQueue queue(&host);
  queue.RequestPageRender(1, 1, 1, 1, 100);
  queue.RequestPageRender(2, 2, 1, 1, 100);
  queue.RequestSliceRender(3, 1, RenderRect{0, 0, 10, 10});
  queue.RequestAnnotLayerRender(4, 9, 100, nullptr);
  queue.RequestThumbnailRender(1, 3, 100);
  EXPECT_EQ(queue.CancelPageRenderRequests(0), 5);
  auto start = std::chrono::steady_clock::now();
  queue.WaitRenderIdle();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(host.Renders().empty());
}

TEST(RenderQueue, LoadAllJobReportsWhetherItFinished) {
  for (bool cancelHalfway : {false, true}) {
    FakeRenderHost host;
    RenderQueue queue(&host);
    if (cancelHalfway) {
      host.onLoadAnnots = [&](int page) {
        if (page == 5) queue.CancelRenderRequests(2);
      };
    }
    queue.RequestLoadAllAnnots(10);
    queue.WaitRenderIdle();
    std::lock_guard<std::mutex> g(host.lock);
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0].first, RenderQueue::kAnnotsLoaded);
    EXPECT_EQ(host.notifications[0].second, cancelHalfway ? 0xA0000000u : 0xA0000001u);
    EXPECT_EQ(host.annotPagesLoaded, cancelHalfway ? 5 : 10);
  }
}

// A page that yields no image (hostile content, a broken download, the size guard) is not
// repainted for: the repaint would ask for it again without end.
TEST(RenderQueue, OnlyStoredImagesRepaint) {
  FakeRenderHost host;
  host.failingPages = {2, 4};
  RenderQueue queue(&host);
  queue.RequestPageRender(1, 5, 1, 1, 100);
  queue.RequestSliceRender(2, 1, RenderRect{0, 0, 10, 10});
  queue.RequestSliceRender(3, 1, RenderRect{0, 0, 10, 10});
  queue.WaitRenderIdle();
  EXPECT_EQ(host.invalidations, 3 + 1);
  // Without the invalidate flag nothing repaints.
  queue.RequestPageRender(1, 5, 0, 1, 100);
  queue.WaitRenderIdle();
  EXPECT_EQ(host.invalidations, 4);
}

// A repaint covers what arrived: a slice's own rectangle, a whole page's page. Repainting the
// whole window for every tile would scale the still-missing tiles' substitute again each time.
TEST(RenderQueue, RepaintsCoverTheSliceOrPageThatArrived) {
  FakeRenderHost host;
  RenderQueue queue(&host);
  const RenderRect tile{600, 400, 1200, 800};
  queue.RequestSliceRender(3, 1, tile);
  queue.WaitRenderIdle();
  queue.RequestPageRender(5, 5, 1, 1, 100);
  queue.WaitRenderIdle();
  std::lock_guard<std::mutex> g(host.lock);
  ASSERT_EQ(host.invalidated.size(), 2u);
  EXPECT_EQ(host.invalidated[0].first, 3);
  EXPECT_TRUE(host.invalidated[0].second == tile);
  EXPECT_EQ(host.invalidated[1].first, 5);
  EXPECT_TRUE(host.invalidated[1].second.IsEmpty());
}

TEST(RenderQueue, NoWorkWithoutUsableDocument) {
  FakeRenderHost host;
  host.usable = false;
  CountingStarter starter;
  RenderQueue queue(&host, &starter);
  EXPECT_EQ(queue.RequestPageRender(1, 2, 1, 1, 100), 0);
  EXPECT_EQ(queue.RequestSliceRender(1, 1, RenderRect{0, 0, 1, 1}), 0);
  EXPECT_EQ(queue.RequestThumbnailRender(1, 2, 100), 0);
  EXPECT_EQ(queue.RequestAnnotLayerRender(1, 2, 100, nullptr), 0);
  EXPECT_EQ(queue.RequestLoadAllAnnots(2), 0);
  EXPECT_EQ(starter.started, 0);
}

TEST(RenderQueue, TheCancelObjectAnswersTheCancelFlag) {
  EXPECT_FALSE(renderAborted(nullptr));
  RenderRequest r;
  r.Init(nullptr, 1, 1, 0, 100, -1, kRenderPages, nullptr);
  for (int i = 0; i < 2500; ++i) ASSERT_FALSE(r.cancel.aborted());
  EXPECT_LE(r.PollsSinceYield(), 1000);
  r.Cancel();
  EXPECT_TRUE(r.cancel.aborted());
}

// Closing: cancel everything and wait. Twenty workers busy at once all end, and none renders
// afterwards.
TEST(RenderQueue, CloseWaitsForEveryWorker) {
  FakeRenderHost host;
  host.pageCount = 40;
  host.renderMs = 10000;
  std::atomic<int> running{0};
  host.onRender = [&](int, int) { ++running; };
  {
    RenderQueue queue(&host);
    for (int page = 1; page <= 20; ++page) queue.RequestPageRender(page, page + 19, 1, 1, 100);
    auto start = std::chrono::steady_clock::now();
    while (running < 20 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(running, 20);
    EXPECT_EQ(queue.CancelRenderRequests(2), 20);
    queue.WaitRenderIdle();
    host.closed = true;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(running, 20);
  EXPECT_TRUE(host.Renders().empty());
}

// The tiles of a 2 x 3 grid, 600 x 400 each, of a page 1200 x 1200 pixels.
std::vector<RenderRect> gridTiles() {
  std::vector<RenderRect> tiles;
  for (int y = 0; y < 1200; y += 400)
    for (int x = 0; x < 1200; x += 600) tiles.push_back(RenderRect{x, y, x + 600, y + 400});
  return tiles;
}

// Slices of one page asked for together are made by one render on one worker; each keeps its own
// request (counted as stored) and repaints its own rectangle.
TEST(RenderQueue, SlicesAskedForTogetherRenderOnce) {
  FakeRenderHost host;
  CountingStarter starter;
  RenderQueue queue(&host, &starter);
  const std::vector<RenderRect> tiles = gridTiles();
  EXPECT_EQ(queue.RequestSliceRenders(2, 1, tiles), 6);
  queue.WaitRenderIdle();
  EXPECT_EQ(starter.started, 1);
  std::vector<FakeRenderHost::Made> renders = host.Renders();
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_EQ(renders[0].page, 2);
  EXPECT_EQ(renders[0].slices, 6);
  EXPECT_EQ(queue.GetStoredCount(), 6);
  std::lock_guard<std::mutex> g(host.lock);
  ASSERT_EQ(host.invalidated.size(), 6u);
  for (const RenderRect& tile : tiles) {
    int repaints = 0;
    for (const auto& r : host.invalidated) repaints += r.first == 2 && r.second == tile;
    EXPECT_EQ(repaints, 1);
  }
}

// What each case renders, as the number of slices of each render: together, or alone when a
// render together would not do. A page that yields nothing fails once for the whole group.
TEST(RenderQueue, SlicesRenderAloneWhenTogetherWouldNotDo) {
  struct Case {
    const char* what;
    std::vector<RenderRect> slices;
    bool hostRendersTogether;
    bool pageFails;
    std::multiset<int> renders;  // slices made by each render
  };
  const std::vector<RenderRect> grid = gridTiles();
  const std::vector<Case> cases = {
      {"a grid", grid, true, false, {6}},
      {"one slice", {grid[0]}, true, false, {1}},
      // (No two of them tile a rectangle either, whichever worker begins first.)
      {"tiles apart leave gaps in the rectangle that bounds them",
       {grid[0], grid[3], grid[4]},
       true,
       false,
       {1, 1, 1}},
      {"two tiles in a row", {grid[2], grid[3]}, true, false, {2}},
      {"over the size guard (5 MB)",
       {RenderRect{0, 0, 1000, 1000}, RenderRect{1000, 0, 2000, 1000}},
       true,
       false,
       {1, 1}},
      {"a host that declines", grid, false, false, {1, 1, 1, 1, 1, 1}},
      {"a page that yields nothing", grid, true, true, {6}},
  };
  for (const Case& c : cases) {
    FakeRenderHost host;
    host.rendersTogether = c.hostRendersTogether;
    if (c.pageFails) host.failingPages = {4};
    RenderQueue queue(&host);
    queue.RequestSliceRenders(4, 1, c.slices);
    queue.WaitRenderIdle();
    std::multiset<int> made;
    for (const FakeRenderHost::Made& r : host.Renders()) made.insert(r.slices);
    EXPECT_EQ(made, c.renders) << c.what;
    EXPECT_EQ(queue.GetStoredCount(), c.pageFails ? 0 : (int)c.slices.size()) << c.what;
    EXPECT_EQ(host.invalidations, c.pageFails ? 0 : (int)c.slices.size()) << c.what;
  }
}

// Slices asked for in bands (a paint's, with a band for each processor): one worker and one render
// for each band, none repainting; a worker and a render each when there are as many bands as
// slices. The grid is 2 columns x 3 rows: two bands are its columns, three its rows.
TEST(RenderQueue, SlicesInBandsRenderOncePerBandOnAWorkerEach) {
  struct Case {
    int workers;
    std::multiset<int> renders;  // slices made by each render
  };
  const Case cases[] = {{1, {6}}, {2, {3, 3}}, {3, {2, 2, 2}}, {4, {2, 2, 2}}, {6, {1, 1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    FakeRenderHost host;
    CountingStarter starter;
    RenderQueue queue(&host, &starter);
    EXPECT_EQ(queue.RequestSliceRenders(2, 0, gridTiles(), c.workers), 6) << c.workers;
    queue.WaitRenderIdle();
    std::multiset<int> made;
    for (const FakeRenderHost::Made& r : host.Renders()) made.insert(r.slices);
    EXPECT_EQ(made, c.renders) << c.workers;
    EXPECT_EQ(starter.started, (int)c.renders.size()) << c.workers;
    EXPECT_EQ(queue.GetStoredCount(), 6) << c.workers;
    EXPECT_EQ(host.invalidations, 0) << c.workers;
  }
}

// Slices asked for one by one never wait for each other: each renders alone, side by side.
TEST(RenderQueue, SlicesAskedForOneByOneRenderAlone) {
  FakeRenderHost host;
  RenderQueue queue(&host);
  for (const RenderRect& tile : gridTiles()) queue.RequestSliceRender(2, 1, tile);
  queue.WaitRenderIdle();
  std::multiset<int> made;
  for (const FakeRenderHost::Made& r : host.Renders()) made.insert(r.slices);
  EXPECT_EQ(made, (std::multiset<int>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(queue.GetStoredCount(), 6);
}

// Slices of another page or zoom, or asked for while others of the page already render, are
// never made by another group's render.
TEST(RenderQueue, GroupsHoldOnePageAtOneZoom) {
  FakeRenderHost host;
  host.renderMs = 30;
  std::atomic<bool> pageOneRenders{false};
  host.onRender = [&](int, int page) {
    if (page == 1) pageOneRenders = true;
  };
  RenderQueue queue(&host);
  const std::vector<RenderRect> grid = gridTiles();
  queue.RequestSliceRenders(1, 1, {grid[0], grid[1]});
  queue.RequestSliceRenders(2, 1, {grid[2], grid[3]});
  while (!pageOneRenders) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  queue.RequestSliceRenders(1, 1, {grid[2], grid[3]});
  queue.WaitRenderIdle();
  std::multiset<std::pair<int, int>> made;
  for (const FakeRenderHost::Made& r : host.Renders()) made.insert({r.page, r.slices});
  EXPECT_EQ(made, (std::multiset<std::pair<int, int>>{{1, 2}, {1, 2}, {2, 2}}));
}

// The group's render stops only when every request of it is cancelled; a member cancelled on its
// own (its slice scrolled away) neither stops the others nor repaints.
TEST(RenderQueue, GroupRenderStopsWhenAllItsRequestsAreCancelled) {
  {
    FakeRenderHost host;
    host.renderMs = 10000;
    std::atomic<bool> rendering{false};
    host.onRender = [&](int, int) { rendering = true; };
    RenderQueue queue(&host);
    queue.RequestSliceRenders(2, 1, gridTiles());
    while (!rendering) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.CancelPageRenderRequests(2), 6);
    queue.WaitRenderIdle();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(host.Renders().empty());
    EXPECT_EQ(queue.GetStoredCount(), 0);
    EXPECT_EQ(host.invalidations, 0);
  }
  {
    FakeRenderHost host;
    host.renderMs = 300;
    std::atomic<bool> pageTwoRenders{false};
    host.onRender = [&](int, int page) {
      if (page == 2) pageTwoRenders = true;
    };
    RenderQueue queue(&host);
    const RenderRect kept{0, 1600, 600, 2000}, away{0, 2000, 600, 2400};
    queue.RequestSliceRenders(2, 1, {kept, away});
    while (!pageTwoRenders) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A new slice request cancels the pending slice that left the view (the fake's view ends at
    // 2000 pixels down).
    queue.RequestSliceRender(3, 1, RenderRect{0, 0, 600, 400});
    queue.WaitRenderIdle();
    std::multiset<std::pair<int, int>> made;
    for (const FakeRenderHost::Made& r : host.Renders()) made.insert({r.page, r.slices});
    EXPECT_EQ(made, (std::multiset<std::pair<int, int>>{{2, 2}, {3, 1}}));
    std::lock_guard<std::mutex> g(host.lock);
    ASSERT_EQ(host.invalidated.size(), 2u);
    for (const auto& r : host.invalidated) EXPECT_FALSE(r.first == 2 && r.second == away);
  }
}

// Scrolling a 500-page document from the first page to the last in 25 jumps of 20 pages,
// without waiting: the renders that complete stay within twice the pages ever shown, never
// cover the document, and the jobs of pages scrolled away are cancelled.
TEST(RenderQueue, FastScrollRendersLittleMoreThanWhatWasShown) {
  FakeRenderHost host;
  host.pageCount = 500;
  host.renderMs = 15;
  CountingStarter starter;
  RenderQueue queue(&host, &starter);
  std::set<int> shown;
  for (int jump = 0; jump < 25; ++jump) {
    int first = 1 + jump * 20, last = first + 2;  // three pages visible at a time
    host.SetVisible(first, last);
    for (int page = first; page <= last; ++page) {
      shown.insert(page);
      queue.RequestPageRender(page, page, 1, 1, -1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  queue.WaitRenderIdle();
  int completed = (int)host.Renders().size();
  EXPECT_LE(completed, 2 * (int)shown.size());
  EXPECT_LT(completed, 500);
  EXPECT_LT(completed, starter.started);  // some were cancelled
  // The last view's pages are all there.
  Pages pages = host.RenderedPages(kRenderPages);
  for (int page = 481; page <= 483; ++page)
    EXPECT_GE(std::count(pages.begin(), pages.end(), page), 1) << page;
}

}  // namespace
