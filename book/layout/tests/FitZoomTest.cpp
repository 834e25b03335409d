/*
 * Checks the zoom percentages that FitZoom and FitRectZoom return for tables of page, client and
 * scroll-bar sizes. Each case fills a LayoutFixture with pages and input, builds a layout over it
 * and compares the result with a fixed percentage, at 72 dpi so that a point is a pixel. FitZoom
 * runs on a finished layout and takes the window from a FitZoomHost; FitRectZoom takes the client
 * size from the layout's input and is called without LayoutPages.
 */
#include <gtest/gtest.h>

#include "book/layout/BookNavigation.h"
#include "book/layout/tests/TablePageSource.h"

namespace {

// Pages of 600 x 800 points; at a device resolution of 72 dpi, 100 % is 600 x 800 pixels.
struct FitCase {
  const char* what;
  int mode, count;
  // The client size excludes bars already shown: 1188 beside a shown bar of 20 becomes 1208 once
  // the bar goes away, which lifts the width fit from 1180 / 600 = 196 % to 1200 / 600 = 200 %.
  int width, height;
  int scrollBar;  // the system's scroll-bar size in a scrolling view, else 0
  bool vShown, hShown;
  // Fit types are 1 page, 2 width, 3 height, 4 the width of one page. The zoom is rounded down:
  // 893 / 800 gives 111.
  int fitType, zoom;
};

TEST(FitZoom, EveryFitTypeAndModeOverClientSizes) {
  const FitCase cases[] = {
      // Margins of 2 x 4: 1200 x 893 available.
      {"width", 1, 1, 1208, 901, 0, false, false, 2, 200},
      {"height, lowered until the page fits", 1, 1, 1208, 901, 0, false, false, 3, 111},
      {"page", 1, 1, 1208, 901, 0, false, false, 1, 111},
      {"one page of the spread is the page's width here", 1, 1, 1208, 901, 0, false, false, 4, 400},
      {"width: the shown bar would stay, so its room is lost", 1, 1, 1188, 901, 20, true, false, 2, 196},
      {"width: the page fits below, the bar goes away", 1, 1, 1188, 2000, 20, true, false, 2, 200},
      {"width without a scrolling view", 1, 1, 1188, 2000, 0, true, false, 2, 196},
      {"height: a horizontal bar would appear", 1, 1, 300, 901, 20, false, false, 3, 109},
      {"height: no bar needed", 1, 1, 1000, 901, 20, false, false, 3, 111},
      {"page: both corrections", 1, 1, 300, 901, 20, false, false, 1, 48},
      {"spread width", 2, 3, 1208, 901, 0, false, false, 2, 100},
      {"spread: one page", 2, 3, 1208, 901, 0, false, false, 4, 200},
      {"column width, the pages scroll", 3, 3, 1208, 901, 20, false, false, 2, 196},
      {"column height of one page", 3, 3, 1208, 901, 20, false, false, 3, 111},
      {"column: the page's width", 3, 3, 1208, 901, 20, false, false, 4, 200},
      {"two columns width", 4, 3, 1210, 901, 0, false, false, 2, 100},
      {"too small for 10 %: width", 1, 1, 20, 20, 17, true, true, 2, 10},
      {"too small for 10 %: height", 2, 3, 20, 20, 17, true, true, 3, 10},
      {"too small for 10 %: one page", 3, 3, 20, 20, 0, false, false, 4, 10},
      {"too small for 10 %: page", 4, 3, 20, 20, 0, false, false, 1, 10},
      {"no client area", 1, 1, 0, 901, 0, false, false, 2, 0},
  };
  for (const FitCase& c : cases) {
    // The layout works on the fixture's pages and result, so the fixture must outlive it; a new
    // one per row keeps rows independent.
    LayoutFixture f;
    f.pages = TablePageSource(c.count, 600, 800);
    f.input.viewMode = c.mode;
    f.input.pageGap = 4;
    f.input.pageTurnDir = kTurnHorizontal;
    f.input.resolution = 72;
    f.input.startAtLeft = c.mode == 2 ? 1 : 0;
    BookLayout layout = f.LaidOut();
    FitZoomHost host;
    host.clientWidth = c.width;
    host.clientHeight = c.height;
    host.vScrollWidth = host.hScrollHeight = c.scrollBar;
    host.vScrollShown = c.vShown;
    host.hScrollShown = c.hShown;
    EXPECT_EQ(FitZoom(layout, 1, c.fitType, host, 72), c.zoom) << c.what;
  }
}

TEST(FitZoom, PagesThatMeasureNothingCountAsOnePoint) {
  LayoutFixture f;
  // Both corners coincide, so the box is 0 x 0 points. Counted as one point, it would need a zoom
  // far above the limit, and the result is cut to maxZoom.
  f.pages.AddBox(10, 10, 10, 10, 0);
  f.input.resolution = 72;
  BookLayout layout = f.LaidOut();
  FitZoomHost host;
  host.clientWidth = 1000;
  host.clientHeight = 800;
  for (int type : {1, 2, 3, 4}) EXPECT_EQ(FitZoom(layout, 1, type, host, 72), maxZoom) << type;
  // A page outside the book measures 0 x 0.
  for (int type : {1, 2, 3, 4}) EXPECT_EQ(FitZoom(layout, 5, type, host, 72), maxZoom) << type;
}

TEST(FitZoom, RectangleZoomFillsTheClientAndFollowsTheTurn) {
  struct Case {
    double rect[4];
    int rotate, zoom;
  } cases[] = {
      {{0, 0, 200, 100}, 0, 246},   // (500 - 8) / 200 against (300 - 8) / 100
      {{0, 0, 200, 100}, 90, 146},  // turned: 200 high
      {{5, 5, 5, 5}, 0, 29200},     // a point counts as one point square, and is not clamped
      {{200, 100, 0, 0}, 0, 246},   // corners in any order
  };
  for (const Case& c : cases) {
    LayoutFixture f;
    f.pages.Add(600, 800, c.rotate);
    f.input.resolution = 72;
    f.input.clientWidth = 500;
    f.input.clientHeight = 300;
    // The tighter side decides: 492 / 200 = 246 % beats 292 / 100 = 292 %. Turned by 90, the sides
    // swap and 292 / 200 = 146 % wins.
    EXPECT_EQ(FitRectZoom(f.Layout(), c.rect, 72), c.zoom) << c.rotate;
  }
}

}  // namespace
