#include "book/render/RememberedTiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "book/render/tests/FakeRenderHost.h"

namespace {

std::vector<RememberedTile> tilesOf(int n) {
  std::vector<RememberedTile> tiles(n);
  for (int i = 0; i < n; ++i) tiles[i].page = i + 1;
  return tiles;
}

TEST(RememberedTiles, DrawsTilesAsTheyArrive) {
  FakeRenderHost host;
  host.renderMs = 30;
  RenderQueue queue(&host);
  for (int page = 1; page <= 3; ++page) queue.RequestPageRender(page, page, 0, 1, 100);
  std::vector<int> drawn;
  auto left = WaitForRememberedTiles(
      &queue, tilesOf(3),
      [&](const RememberedTile& t) {
        for (const auto& r : host.Renders())
          if (r.page == t.page) {
            drawn.push_back(t.page);
            return true;
          }
        return false;
      },
      [](const RememberedTile&) { return true; });
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(drawn.size(), 3u);
}

// A tile is drawn when its render ends, not at the next step: with a step of a minute the wait
// still ends as soon as the renders are done.
TEST(RememberedTiles, RenderEndWakesTheWait) {
  FakeRenderHost host;
  host.renderMs = 20;
  RenderQueue queue(&host);
  for (int page = 1; page <= 2; ++page) queue.RequestPageRender(page, page, 0, 1, 100);
  const auto start = std::chrono::steady_clock::now();
  auto left = WaitForRememberedTiles(
      &queue, tilesOf(2),
      [&](const RememberedTile& t) {
        for (const auto& r : host.Renders())
          if (r.page == t.page && r.stored) return true;
        return false;
      },
      [](const RememberedTile&) { return true; }, 120000, 60000);
  EXPECT_TRUE(left.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  queue.WaitRenderIdle();
}

// A page that renders for ever holds the window for the limit only; its tile is answered as
// still missing. Tiles scrolled away are forgotten.
TEST(RememberedTiles, WaitIsBounded) {
  FakeRenderHost host;
  host.renderMs = 60000;
  RenderQueue queue(&host);
  queue.RequestPageRender(1, 1, 0, 1, 100);
  auto start = std::chrono::steady_clock::now();
  auto left = WaitForRememberedTiles(
      &queue, tilesOf(2), [](const RememberedTile&) { return false; },
      [](const RememberedTile& t) { return t.page == 1; }, 300);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].page, 1);
  queue.CancelRenderRequests(2);
  queue.WaitRenderIdle();
}

TEST(RememberedTiles, NoWaitWithoutQueuedRequests) {
  FakeRenderHost host;
  RenderQueue queue(&host);
  auto start = std::chrono::steady_clock::now();
  auto left = WaitForRememberedTiles(
      &queue, tilesOf(4), [](const RememberedTile&) { return false; },
      [](const RememberedTile&) { return true; });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(left.size(), 4u);
}

}  // namespace
