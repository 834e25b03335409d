#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/base/RenderCancel.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterPageBudget.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "tests/support/ErrorCapture.h"

namespace {

struct BudgetCanvas {
  RasterBitmap bitmap;
  RasterPageBudget budget;
  std::unique_ptr<Rasterizer> r;
  BudgetCanvas(int w, int h, long long limit, RenderCancel* cancel = nullptr)
      : bitmap(w, h, 1, mono8, false, true), budget(limit) {
    r.reset(new Rasterizer(&bitmap, 1, (const RasterHalftoneParams*)nullptr, cancel));
    r->budget = &budget;
    const RasterPixelColor black = {0, 0, 0};
    r->clear(black);
    const RasterPixelColor white = {255, 255, 255};
    memcpy(r->state->fillColor, white, 3);
  }
  int at(int x, int y) const { return bitmap.row(y)[x]; }
};

void rect(RasterVectorPath& p, double x0, double y0, double x1, double y1) {
  p.moveTo(x0, y0);
  p.lineTo(x1, y0);
  p.lineTo(x1, y1);
  p.lineTo(x0, y1);
  p.close(false);
}

// A zigzag of n edges, each from the top of the box to its bottom: every scan row of the
// box meets all of them.
void zigzag(RasterVectorPath& p, double x0, double y0, double x1, double y1, int n) {
  p.moveTo(x0, y0);
  for (int i = 1; i <= n; ++i) p.lineTo(x0 + (x1 - x0) * i / n, i % 2 ? y1 : y0);
  p.lineTo(x0, y1);
  p.close(false);
}

}  // namespace

TEST(RasterPageBudget, NestedLevelsShareAClipScannerAndPayItBack) {
  BudgetCanvas c(200, 200, 64 << 20);
  RasterVectorPath clip;
  zigzag(clip, 0, 0, 200, 200, 200);
  c.r->clipToPath(clip, 0);
  long long one = c.budget.held();
  EXPECT_GT(one, 200 * 200 * 4);  // a crossing per edge and scan row
  // Each level that clips further by a rectangle copies the clip; the scanner stays one.
  for (int i = 0; i < 10; ++i) {
    c.r->saveState();
    c.r->clipToRect(i, i, 200 - i, 200 - i);
  }
  EXPECT_EQ(c.budget.held(), one);
  RasterVectorPath second;
  zigzag(second, 10, 10, 100, 120, 6);
  c.r->clipToPath(second, 0);
  long long two = c.budget.held();
  EXPECT_GT(two, one);
  c.r->restoreState();
  EXPECT_EQ(c.budget.held(), one);
  c.r.reset();
  EXPECT_EQ(c.budget.held(), 0);
}

TEST(RasterPageBudget, PathsBeyondWhatTheBudgetLeavesAreDroppedWithOneReport) {
  ErrorCapture errors;
  // 2,000 edges over 400 anti-aliased scan rows hold 800,000 crossings (12.8 MB); the page
  // may hold 4 MB.
  BudgetCanvas c(200, 100, 4 << 20);
  RasterVectorPath heavy;
  zigzag(heavy, 0, 0, 200, 100, 2000);
  c.r->fill(&heavy, false);
  c.r->fill(&heavy, true);
  EXPECT_EQ(c.at(100, 50), 0);
  EXPECT_EQ(errors.count("Path is beyond the page's memory budget"), 1) << errors.joined();
  // An ordinary path after them is drawn, and nothing stays charged.
  RasterVectorPath box;
  rect(box, 10, 10, 30, 30);
  c.r->fill(&box, false);
  EXPECT_EQ(c.at(20, 20), 255);
  EXPECT_EQ(c.budget.held(), 0);
  // A clip beyond it lets nothing through at its level only.
  c.r->saveState();
  c.r->clipToPath(heavy, 0);
  c.r->clipToPath(heavy, 0);
  EXPECT_EQ(errors.count("Clip path is beyond the page's memory budget"), 1);
  RasterVectorPath all;
  rect(all, 0, 0, 200, 100);
  c.r->fill(&all, false);
  EXPECT_EQ(c.at(100, 50), 0);
  c.r->restoreState();
  c.r->fill(&all, false);
  EXPECT_EQ(c.at(100, 50), 255);
}

TEST(RasterPageBudget, SoftMasksArePaidBackByTheLevelThatOwnsThem) {
  BudgetCanvas c(100, 100, 1 << 20);
  for (int i = 0; i < 5; ++i) {
    c.r->saveState();
    ASSERT_TRUE(c.budget.charge(100 * 100));
    c.r->setSoftMask(new RasterBitmap(100, 100, 1, mono8, false, true), 100 * 100);
  }
  EXPECT_EQ(c.budget.held(), 5 * 100 * 100);
  // Replacing a level's mask pays its old one back.
  ASSERT_TRUE(c.budget.charge(100 * 100));
  c.r->setSoftMask(new RasterBitmap(100, 100, 1, mono8, false, true), 100 * 100);
  EXPECT_EQ(c.budget.held(), 5 * 100 * 100);
  c.r->restoreState();
  c.r->restoreState();
  EXPECT_EQ(c.budget.held(), 3 * 100 * 100);
  c.r.reset();
  EXPECT_EQ(c.budget.held(), 0);
}

namespace {
int polls = 0;
int abortAfterFirstPoll(void*) { return ++polls > 1; }
}  // namespace

TEST(RasterPageBudget, AFillStopsAtAnAbortWhileItsCrossingsAreMade) {
  // Without a budget the limit is the fixed one: 20,000 edges over 4,000 scan rows would
  // make 80 million crossings. The abort is seen among the first of them.
  RenderCancel cancel(abortAfterFirstPoll, nullptr);
  polls = 0;
  RasterBitmap bitmap(1000, 1000, 1, mono8, false, true);
  Rasterizer r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, &cancel);
  RasterVectorPath heavy;
  zigzag(heavy, 0, 0, 1000, 1000, 20000);
  r.fill(&heavy, false);
  EXPECT_LE(polls, 3);
}
