/*
 * Checks page turning, the choice of the current page from the scroll position, and the zoom and
 * rotation helpers, mostly through tables of cases. Turning tests start from book(), which gets
 * its current page and spread from GoToPageMove(), so an error there shows up in them too. They
 * then set the client area where it matters, lay out, and pass the layout to the function under
 * test. Page targets are page numbers, with 0 for no target. The clamping, rotation and zoom step
 * helpers work on plain numbers.
 */
#include "book/layout/BookNavigation.h"

#include <gtest/gtest.h>

#include <climits>

#include "book/layout/tests/TablePageSource.h"

namespace {

// count pages of 600 x 800 at 72 dpi, a gap of 4, no centring, horizontal turning.
LayoutFixture book(int viewMode, int count, int current, int startAtLeft = 1, int r2l = 0) {
  LayoutFixture f;
  f.pages = TablePageSource(count, 600, 800);
  f.input.viewMode = viewMode;
  f.input.resolution = 72;
  f.input.pageGap = 4;
  f.input.centerInWindow = 0;
  f.input.pageTurnDir = kTurnHorizontal;
  f.input.startAtLeft = startAtLeft;
  f.input.readingOrderR2L = r2l;
  // The current page and the spread's first page have to agree, so both come from one move. Mode 2
  // starting at the right with page 3 gives current 3 and spread 2.
  PageMove move = GoToPageMove(viewMode, startAtLeft, count, current);
  f.input.currentPage = move.current;
  f.input.spreadFirstPage = move.spreadFirst;
  return f;
}

// Pages are clamped to 1..7. In mode 2 the spread's first page is found from the start side: page
// 1 alone on the right gives 0, the empty left slot. Mode 4 does not pair here: page 5 gives 5,
// though its row is (4, 5).
TEST(BookNavigation, GoingToAPageClampsItAndFindsItsSpread) {
  struct Case {
    int mode, startAtLeft, page, current, first;
  } cases[] = {
      {1, 1, 0, 1, 1}, {1, 1, 99, 7, 7}, {1, 1, -5, 1, 1}, {2, 0, 1, 1, 0}, {2, 0, 3, 3, 2},
      {2, 0, 7, 7, 6}, {2, 1, 4, 4, 3},  {2, 1, 7, 7, 7},  {2, 1, 0, 1, 1}, {4, 0, 5, 5, 5},
  };
  for (const Case& c : cases) {
    PageMove m = GoToPageMove(c.mode, c.startAtLeft, 7, c.page);
    EXPECT_EQ(m.current, c.current) << c.mode << " " << c.startAtLeft << " " << c.page;
    EXPECT_EQ(m.spreadFirst, c.first) << c.mode << " " << c.startAtLeft << " " << c.page;
  }
}

// A target of 0 means there is nowhere to go. When both pages fit, exactly 1200 or 1210 being
// enough, a turn moves by a spread or row; one pixel less and it moves by a page. In columns, row
// (3, 4) goes back to 2, the end of row (1, 2), while row (4, 5) goes back to 2, the start of row
// (2, 3).
TEST(BookNavigation, PreviousAndNextTargets) {
  // Seven pages; two pages side by side are 1200 wide, two columns 1210 with their margins.
  struct Case {
    const char* what;
    int mode, startAtLeft, r2l, clientWidth;
    // Passed to PrevPageTarget(). From spread (3, 4), true leads to 1, the first page of the
    // previous spread, and false to 2, the page just before the current one.
    bool orodar;
    int current, prev, next;
  } cases[] = {
      {"single page", 1, 1, 0, 2000, true, 3, 2, 4},
      {"single page, first", 1, 1, 0, 2000, true, 1, 0, 2},
      {"single page, last", 1, 1, 0, 2000, true, 7, 6, 0},
      {"spread fits, two back", 2, 1, 0, 1200, true, 4, 1, 5},
      {"spread fits, one back", 2, 1, 0, 1200, false, 4, 2, 5},
      {"spread fits, right to left", 2, 1, 1, 1200, true, 3, 1, 5},
      {"spread fits, last spread alone", 2, 1, 0, 1200, true, 7, 5, 0},
      {"spread fits, next beyond the end", 2, 1, 0, 1200, true, 6, 3, 7},
      {"spread too wide: page by page", 2, 1, 0, 1199, true, 4, 3, 5},
      {"page one alone on the right", 2, 0, 0, 1200, true, 1, 0, 2},
      {"right page of the first full spread", 2, 0, 0, 1200, true, 3, 1, 4},
      {"left page of the first full spread", 2, 0, 1, 1200, true, 2, 1, 4},
      {"further spreads", 2, 0, 0, 1200, true, 5, 2, 6},
      {"columns, start at left, left slot", 4, 1, 0, 1210, true, 3, 2, 5},
      {"columns, start at left, right slot", 4, 1, 0, 1210, true, 4, 2, 5},
      {"columns, start at left, right to left", 4, 1, 1, 1210, true, 4, 2, 5},
      {"columns, start at right, left slot", 4, 0, 0, 1210, true, 4, 2, 6},
      {"columns, start at right, right slot", 4, 0, 0, 1210, true, 5, 2, 6},
      {"columns, start at right, first rows", 4, 0, 0, 1210, true, 2, 1, 4},
      {"columns too wide: page by page", 4, 1, 0, 1209, true, 4, 3, 5},
  };
  for (const Case& c : cases) {
    LayoutFixture f = book(c.mode, 7, c.current, c.startAtLeft, c.r2l);
    f.input.clientWidth = c.clientWidth;
    // Far taller than a page, which leaves the width to decide whether two pages fit.
    f.input.clientHeight = 5000;
    BookLayout layout = f.LaidOut();
    EXPECT_EQ(PrevPageTarget(layout, c.orodar), c.prev) << c.what;
    EXPECT_EQ(NextPageTarget(layout), c.next) << c.what;
  }
}

TEST(BookNavigation, SpreadFitIsMeasuredAlongTheTurn) {
  LayoutFixture f = book(2, 7, 4);
  f.input.pageTurnDir = kTurnVertical;  // the spread is 600 x 1600
  // Much narrower than a page, yet the spread still counts as fitting: in a vertical turn the
  // height alone decides, 1600 against 1599.
  f.input.clientWidth = 100;
  f.input.clientHeight = 1600;
  BookLayout layout = f.LaidOut();
  // Without a vertical turn the expectations below would not measure the height, so the test stops
  // here.
  ASSERT_TRUE(f.result.verticalTurn);
  EXPECT_EQ(PrevPageTarget(layout, true), 1);
  f.input.clientHeight = 1599;
  EXPECT_EQ(PrevPageTarget(f.LaidOut(), true), 3);
}

// Article mode offers first and last but not previous and next. On spread (6, 7) from page 6, last
// is off because that spread is already shown, while next stays available.
TEST(BookNavigation, AvailabilityOfTheCommands) {
  struct Case {
    int mode, startAtLeft, current;
    bool prev, next, first, last;
  } cases[] = {
      {0, 1, 3, false, false, true, true},
      {1, 1, 1, false, true, false, true},
      {1, 1, 7, true, false, true, false},
      // Already on the last spread: (7) with start-at-left, (6, 7) without.
      {2, 1, 7, true, false, true, false},
      {2, 0, 6, true, true, true, false},
      {2, 0, 4, true, true, true, true},
      {2, 0, 1, false, true, false, true},
      {3, 1, 7, true, false, true, false},
  };
  for (const Case& c : cases) {
    LayoutFixture f = book(c.mode, 7, c.current, c.startAtLeft);
    BookLayout layout = f.LaidOut();
    EXPECT_EQ(CanGoPrevPage(layout), c.prev) << c.mode << " " << c.current;
    EXPECT_EQ(CanGoNextPage(layout), c.next) << c.mode << " " << c.current;
    EXPECT_EQ(CanGoFirstPage(layout), c.first) << c.mode << " " << c.current;
    EXPECT_EQ(CanGoLastPage(layout), c.last) << c.mode << " " << c.current;
  }
}

// Spread (3, 4) reaches 1 and 2 by the previous command and 5 and 6 by the next; 7 is two spreads
// on and goes direct. One column goes direct even to the neighbouring page.
TEST(BookNavigation, TurningToAPageUsesTheCommandsForTheNeighbouringSpreads) {
  struct Case {
    int mode, current, page;
    TurnRoute route;
    int page_after;
  } cases[] = {
      {1, 3, 2, TurnRoute::previous, 2}, {1, 3, 4, TurnRoute::next, 4},     {1, 3, 5, TurnRoute::direct, 5},
      {1, 1, 0, TurnRoute::direct, 0},   {2, 3, 1, TurnRoute::previous, 1}, {2, 4, 2, TurnRoute::previous, 2},
      {2, 3, 5, TurnRoute::next, 5},     {2, 3, 6, TurnRoute::next, 6},     {2, 3, 7, TurnRoute::direct, 7},
      {0, 3, 6, TurnRoute::direct, 3},   {3, 3, 4, TurnRoute::direct, 4},
  };
  for (const Case& c : cases) {
    LayoutFixture f = book(c.mode, 7, c.current);
    BookLayout layout = f.LaidOut();
    // A copy, because the call can rewrite the page: article mode asked for 6 puts back the
    // current page 3.
    int page = c.page;
    EXPECT_EQ(TurnToPageRoute(layout, &page), c.route) << c.mode << " " << c.current << " " << c.page;
    EXPECT_EQ(page, c.page_after);
  }
}

// With page 3 current, mode 2 shows (3, 4), so turning to 4 is not animated but turning to 5 is. A
// target that cannot be rendered, turn mode 0 or a column mode also rules animation out.
TEST(BookNavigation, TurnsAreAnimatedOnlyToHiddenPagesInPageModes) {
  struct Case {
    int mode, target, renderable, turnMode;
    bool animated;
  } cases[] = {
      {2, 5, 1, 2, true},  {2, 4, 1, 2, false}, {2, 5, 0, 2, false},
      {2, 5, 1, 0, false}, {1, 2, 1, 1, true},  {3, 5, 1, 2, false},
  };
  for (const Case& c : cases) {
    LayoutFixture f = book(c.mode, 7, 3);
    EXPECT_EQ(TurnIsAnimated(f.LaidOut(), c.target, c.renderable, c.turnMode), c.animated)
        << c.mode << c.target;
  }
}

// The view sync: a client area of width x height at the scroll position.
struct SyncCase {
  const char* what;
  // pinned is the flag before the call and pinnedAfter the one expected after it, both as 0 or 1.
  int mode, startAtLeft, r2l, current, pinned;
  int scrollX, scrollY, width, height;
  int page, pinnedAfter;
};

// The largest part: a view of 1300..2200 shows 312 rows of page 2 and 580 of page 3. The tie:
// 1216..2016 shows 396 rows of each, so page 2 wins. In the spread, a view from 590 to 1000 has
// its centre at 795, on page 3, and the 14 columns left of page 2 do not hold it.
TEST(BookNavigation, SyncingTheCurrentPageToTheView) {
  // Pages 4..804, 812..1612, 1620..2420, ... in one column (x 4..604); in two columns the rows
  // are 808 apart, the left slots at 4..604 and the right at 606..1206.
  const SyncCase cases[] = {
      {"a point picks the page under it and pins it", 3, 1, 0, 1, 0, 100, 1000, 2, 2, 2, 1},
      {"the current page wholly inside stays", 3, 1, 0, 2, 0, 0, 700, 700, 1000, 2, 0},
      {"a pinned page still meeting the view stays", 3, 1, 0, 1, 1, 0, 700, 700, 1000, 1, 1},
      {"else the first page wholly inside", 3, 1, 0, 1, 0, 0, 700, 700, 1000, 2, 0},
      {"both corners on one page", 3, 1, 0, 1, 0, 0, 1650, 700, 700, 3, 0},
      {"the largest visible part", 3, 1, 0, 1, 0, 0, 1300, 700, 900, 3, 0},
      {"a tie goes to the earlier page", 3, 1, 0, 1, 0, 0, 1216, 700, 800, 2, 0},
      {"two columns from the top-left page", 4, 1, 0, 1, 0, 0, 700, 1210, 1000, 3, 0},
      {"two columns right to left from the top-right page", 4, 1, 1, 1, 0, 0, 700, 1210, 1000, 3, 0},
      {"two columns, only the right half", 4, 1, 0, 1, 0, 700, 700, 510, 1000, 4, 0},
      {"two columns right to left, only the right half", 4, 1, 1, 1, 0, 700, 700, 510, 1000, 3, 0},
      {"spread: the view at the left edge", 2, 0, 0, 3, 0, 0, 0, 500, 800, 2, 0},
      {"spread: the view at the right edge", 2, 0, 0, 2, 0, 750, 0, 500, 800, 3, 0},
      {"spread: the current page still meets the view", 2, 0, 0, 2, 0, 400, 0, 500, 800, 2, 0},
      {"spread: neither edge, the page under the centre", 2, 0, 0, 2, 0, 590, 0, 410, 800, 3, 0},
      {"spread right to left: the left edge is the end", 2, 0, 1, 2, 0, 0, 0, 500, 800, 3, 0},
      {"single page: the spread's page", 1, 1, 0, 3, 1, 100, 100, 300, 300, 3, 1},
  };
  for (const SyncCase& c : cases) {
    LayoutFixture f = book(c.mode, 7, c.current, c.startAtLeft, c.r2l);
    f.input.scrollX = c.scrollX;
    f.input.scrollY = c.scrollY;
    f.input.clientWidth = c.width;
    f.input.clientHeight = c.height;
    BookLayout layout = f.LaidOut();
    bool pinned = c.pinned != 0;
    // The rectangle is in client coordinates; the scroll position comes from the layout's input.
    // pinned is read and written, so each case needs its own variable.
    EXPECT_EQ(SyncPageToView(layout, {0, 0, c.width, c.height}, &pinned), c.page) << c.what;
    EXPECT_EQ(pinned, c.pinnedAfter != 0) << c.what;
  }
}

// Zoom is held to 10..6400. Rotation is brought into 0..359 and then rounded down to a quarter
// turn, so -1 becomes 359 and then 270. INT_MIN leaves -128, which is 232 and then 180; negating
// it first would overflow.
TEST(BookNavigation, ZoomAndRotationAreKeptInRange) {
  EXPECT_EQ(ClampZoom(5), 10);
  EXPECT_EQ(ClampZoom(10000), 6400);
  EXPECT_EQ(ClampZoom(125), 125);
  struct {
    int in, out;
  } rotations[] = {{-90, 270}, {450, 90}, {100, 90},      {359, 270},
                   {720, 0},   {-1, 270}, {INT_MIN, 180}, {INT_MAX, 90}};
  for (auto r : rotations) EXPECT_EQ(NormalizeRotation(r.in), r.out) << r.in;
}

// The nearest candidate beyond the current zoom wins: from 100 upwards, a fit width of 112 comes
// before the preset 125. The distance limit is exclusive: 10100 - 100 = 10000 is ignored, 20000 -
// 10001 = 9999 still counts.
TEST(BookNavigation, ZoomStepsGoToTheNearestPresetOrFitZoom) {
  struct Case {
    int mode;
    bool in;
    int current, fitWidth, fitHeight, fitOne, result;
  } cases[] = {
      {1, true, 100, 112, 80, 0, 112},
      {1, false, 112, 112, 80, 0, 100},
      {1, false, 100, 112, 80, 0, 80},
      {1, true, 6400, 112, 80, 0, 6400},  // nothing above
      {2, true, 100, 180, 160, 105, 105},
      {1, true, 100, 180, 160, 105, 125},    // fit one page counts only in modes 2 and 4
      {4, true, 100, 180, 160, 10100, 125},  // 10000 or more away: ignored
      {4, false, 20000, 180, 160, 10001, 10001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoomStep(c.mode, c.in, c.current, c.fitWidth, c.fitHeight, c.fitOne), c.result)
        << c.mode << " " << c.current;
}

TEST(BookNavigation, WholePageImagesAreMeasuredIn64Bits) {
  // The defaults are used, so changing them can move the results below.
  RenderLimits limits;
  LayoutFixture f = book(2, 7, 3);
  BookLayout layout = f.Layout();
  // 600 x 800 points at 100 % of 96 dpi: 800 x 1067 pixels, 2.5 MB.
  EXPECT_TRUE(CanRenderAtZoom(layout, 100, 96, 2, limits));
  // Doubling the zoom quadruples the image: 1600 x 2133 x 3 is about 10.2 MB, over the limit.
  EXPECT_FALSE(CanRenderAtZoom(layout, 200, 96, 2, limits));
  // Pages so large that width x height x 3 leaves 32 bits.
  f.pages = TablePageSource(7, 1e7, 1e7);
  // Cut to 32 bits, such a product could come out small and pass.
  EXPECT_FALSE(CanRenderAtZoom(f.Layout(), 6400, 96, 2, limits));
  // Without page turning the tile size decides.
  f.pages = TablePageSource(7, 600, 400);
  EXPECT_TRUE(CanRenderAtZoom(f.Layout(), 100, 72, 0, limits));
  // The edge is tight: 600 x 400 pixels pass, 606 x 404 do not.
  EXPECT_FALSE(CanRenderAtZoom(f.Layout(), 101, 72, 0, limits));
}

}  // namespace
