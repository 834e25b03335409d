// Painting, eight render workers, invalidation and zoom changes at once, through the raster and
// the GDI+ device: the book's lock order (renderLock before a cache lock; a holder of a cache
// lock never waits for renderLock) must let every thread go on. KAVIRO_BOOK_STRESS_SECONDS
// makes each run longer (the default keeps the suite quick).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"
#include "book/tests/PaintTestSupport.h"
#include "services/settings/ViewerPreferences.h"

namespace {

int stressSeconds() {
  const char* s = getenv("KAVIRO_BOOK_STRESS_SECONDS");
  int n = s ? atoi(s) : 0;
  return n > 0 ? n : 3;
}

void stress(bool gdiplus, bool tiles) {
  kv::settings::ViewerPreferenceRecord saved = g_viewerPreferences;
  g_viewerPreferences.UseGdiplsDev = gdiplus ? 1 : 0;
  g_viewerPreferences.TileWidth = 160;
  g_viewerPreferences.TileHeight = 120;
  PaintBook pb(FixturePath("paint.pdf"), 3, 100, 0);
  CPDFBook* b = pb.book;
  Internals(b).deferRendering = 1;
  Internals(b).renderable = tiles ? 0 : 1;
  pb.Relayout();
  std::unique_ptr<Canvas> canvas(pb.NewCanvas());
  std::atomic<long> progress{0};
  std::atomic<bool> done{false};
  // A watchdog: no progress for 20 s is a deadlock, reported instead of hanging the suite.
  std::thread watchdog([&] {
    long last = -1;
    auto since = std::chrono::steady_clock::now();
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      long now = progress.load();
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(20)) {
        fprintf(stderr, "no progress for 20 s: deadlock (gdiplus %d, tiles %d)\n", gdiplus, tiles);
        fflush(stderr);
        _exit(3);
      }
    }
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(stressSeconds());
  int round = 0;
  const float zooms[] = {96.0f, 120.0f, 72.0f, 144.0f};
  // A few rounds however slow the machine, then as many as the time allows.
  while (round < 4 || std::chrono::steady_clock::now() < end) {
    ++round;
    for (int page = 1; page <= 8; ++page) {
      PageImageRequest image = PageImageRequest::Page(page);
      image.sizeGuarded = round % 3 == 0;
      b->RequestPageImage(image);
    }
    pb.Paint(*canvas);
    b->InvalidatePageArea(1 + round % 10, round % 2, 10, 10, 100 + round % 50, 100);
    if (round % 5 == 0) {
      Internals(b).viewDpi = zooms[(round / 5) % 4];
      pb.Relayout();
    }
    if (round % 7 == 0) b->InvalidatePageArea(0, 1, 0, 0, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    ++progress;
  }
  b->CancelRenderRequests(2);
  b->WaitRenderIdle();
  done = true;
  watchdog.join();
  g_viewerPreferences = saved;
}

TEST(CPDFBookStress, RasterWholePages) { stress(false, false); }
TEST(CPDFBookStress, RasterTiles) { stress(false, true); }
TEST(CPDFBookStress, GdiplusWholePages) { stress(true, false); }
TEST(CPDFBookStress, GdiplusTiles) { stress(true, true); }

}  // namespace
