/*
 * Checks the rectangles, hit tests, point mapping, visible ranges and spreads that BookLayout
 * computes for small tables of pages. A test fills the fixture's pages and input, has it build a
 * layout, then reads f.result or queries the layout. Input counts as it stands when the layout is
 * made, so a test that changes a field afterwards lays out again. Most pages are 600 x 800 at 72
 * dpi with a gap of 4, so the expected coordinates can be added up by hand.
 */
#include "book/layout/BookLayout.h"

#include <gtest/gtest.h>

#include "book/layout/tests/TablePageSource.h"

namespace {

// Uses EXPECT, so one run reports all four edges. A failure names a line in this helper, not the
// caller's.
void expectRect(const LayoutRect& r, int l, int t, int rt, int b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

// Three 600 x 800 pages at 72 dpi (pixels are points), a gap of 4, no centring.
LayoutFixture threePages(int viewMode) {
  LayoutFixture f;
  f.pages = TablePageSource(3, 600, 800);
  // The tests use 0 for the article bead, 1 for a single page, 2 for a two-page spread, 3 for one
  // column and 4 for two columns.
  f.input.viewMode = viewMode;
  f.input.resolution = 72;
  f.input.pageGap = 4;
  f.input.centerInWindow = 0;
  return f;
}

TEST(BookLayout, OneColumnStacksPagesTwoGapsApart) {
  LayoutFixture f = threePages(3);
  BookLayout layout = f.LaidOut();
  ASSERT_EQ(f.result.pageRects.size(), 3u);
  // Each page has a gap of 4 above and below, so tops are 808 apart: 4, 812, 1620. Three times 808
  // gives the height 2424.
  expectRect(f.result.pageRects[0], 4, 4, 604, 804);
  expectRect(f.result.pageRects[1], 4, 812, 604, 1612);
  expectRect(f.result.pageRects[2], 4, 1620, 604, 2420);
  EXPECT_EQ(f.result.docWidth, 608);
  EXPECT_EQ(f.result.docHeight, 2424);
  int w, h;
  // This size leaves the gaps out: 3 x 800 = 2400, against 2424 in docHeight.
  layout.GetDocumentSize(0, 1, &w, &h);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 2400);
}

TEST(BookLayout, TwoColumnsWithoutStartAtLeftPutPageOneAloneInTheRightSlot) {
  LayoutFixture f = threePages(4);
  BookLayout layout = f.LaidOut();
  // Rows (none, 1), (2, 3); left slots end at 600, right slots start at 600 + 4 / 2.
  expectRect(f.result.pageRects[0], 606, 4, 1206, 804);
  expectRect(f.result.pageRects[1], 4, 812, 604, 1612);
  expectRect(f.result.pageRects[2], 606, 812, 1206, 1612);
  // 4 + 600 + 2 + 600 + 4 = 1210 across, and two rows of 808 down.
  EXPECT_EQ(f.result.docWidth, 1210);
  EXPECT_EQ(f.result.docHeight, 1616);
  // The empty left slot of the first row answers page 1, never 0.
  EXPECT_EQ(layout.HitTestPage(nullptr, 100, 100), 1);
  EXPECT_EQ(layout.HitTestPage(nullptr, 0, 0), 1);
}

// The right page starts at 606 and wins from 606 - 4 / 4 = 605 on. The first row's band ends at
// 804 + 4 = 808, and 808 itself already belongs to the second row.
TEST(BookLayout, TwoColumnsRightSlotWinsUnlessThePointIsAQuarterGapLeftOfIt) {
  LayoutFixture f = threePages(4);
  BookLayout layout = f.LaidOut();
  struct Case {
    int x, y, page;
  } cases[] = {
      {100, 900, 2},   // inside the left page
      {604, 900, 2},   // in the gap, more than G/4 left of the right page
      {605, 900, 3},   // G/4 = 1 from the right page's edge
      {1000, 900, 3},  // inside the right page
      {100, 2000, 3},  // below everything: the last page
      {100, 807, 1},   // between the rows: each row's band reaches G beyond its pages
      {100, 808, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(layout.HitTestPage(nullptr, c.x, c.y), c.page) << c.x << "," << c.y;
}

TEST(BookLayout, TwoPagesWithPageOneAloneCountItTwiceAndLayItIntoTheReadingSide) {
  for (int r2l : {0, 1}) {
    LayoutFixture f = threePages(2);
    f.input.startAtLeft = 0;
    // Spread (0, 1): slot 0 is empty but still takes a page's width, hence 2 x 600 = 1200. The
    // pages of a spread touch without a gap, so the right slot starts at 604. Right to left, page
    // 1 moves to the left slot.
    f.input.spreadFirstPage = 0;
    f.input.currentPage = 1;
    f.input.readingOrderR2L = r2l;
    BookLayout layout = f.LaidOut();
    int w, h;
    layout.GetDocumentSize(0, 1, &w, &h);
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 800);
    expectRect(f.result.docRect, 4, 4, 1204, 804);
    if (r2l)
      expectRect(f.result.pageRects[1], 4, 4, 604, 804);
    else
      expectRect(f.result.pageRects[1], 604, 4, 1204, 804);
    LayoutRect page1 = layout.GetPageLayoutRect(1);
    EXPECT_EQ(layout.HitTestPage(nullptr, page1.left + 10, 100), 1);
  }
}

TEST(BookLayout, SinglePageRectangleIsOnePixelNarrowerThanThePage) {
  LayoutFixture f = threePages(1);
  f.LaidOut();
  expectRect(f.result.docRect, 4, 4, 604, 804);
  // The page ends at 603 while docRect ends at 604; the heights agree.
  expectRect(f.result.pageRects[0], 4, 4, 603, 804);
}

// The bottom edge is exclusive: page rows run from 4 to 803. A miss answers the current page, not
// the nearest: (700, 804) lies under page 3 but gives 2. The column modes differ, where a point
// below everything gives the last page.
TEST(BookLayout, APointOnTheBottomEdgeBelongsToNoPageInPageModes) {
  struct Case {
    int mode, current, first, x, y, page;
  } cases[] = {
      {2, 3, 2, 100, 803, 2},  // inside the left page of spread (2, 3)
      {2, 3, 2, 100, 804, 3},  // its bottom edge: the current page
      {2, 2, 2, 700, 804, 2}, {1, 2, 2, 100, 804, 2}, {1, 2, 2, 100, 803, 2},
  };
  for (const Case& c : cases) {
    LayoutFixture f = threePages(c.mode);
    f.input.currentPage = c.current;
    f.input.spreadFirstPage = c.first;
    BookLayout layout = f.LaidOut();
    EXPECT_EQ(layout.HitTestPage(nullptr, c.x, c.y), c.page) << c.mode << " " << c.y;
  }
}

// 270 + 90 wraps to 0, so the size stays 600 x 800. Page points count upwards from the bottom, so
// 20 pixels below the top edge is y = 800 - 20 = 780.
TEST(BookLayout, ViewRotationAddsToThePageRotationModulo360) {
  LayoutFixture f;
  f.pages.Add(600, 800, 270);
  f.input.viewRotation = 90;
  f.input.resolution = 72;
  f.input.centerInWindow = 0;
  BookLayout layout = f.LaidOut();
  int w, h;
  layout.PageSize(1, 72, &w, &h);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 800);
  int page;
  float x, y;
  ASSERT_TRUE(layout.DocToPagePoint(4 + 10, 4 + 20, &page, &x, &y));
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 780);
}

// Unrotated, the top is 800 - 500 = 300 and the bottom 800 - 200 = 600. A quarter turn swaps the
// axes: at 90 the bead's y range 200 to 500 becomes the horizontal one. 270 + 360 must give the
// same rectangle as 180 + 90.
TEST(BookLayout, ArticleModeShowsTheBeadAtEveryTotalRotation) {
  // A bead of 200 x 300 points at (100, 200) on a 600 x 800 page.
  struct Case {
    int pageRotate, viewRotation;
    int l, t, r, b;
  } cases[] = {
      {0, 0, 100, 300, 300, 600},    {90, 0, 200, 100, 500, 300},    {0, 180, 300, 200, 500, 500},
      {180, 90, 300, 300, 600, 500}, {270, 360, 300, 300, 600, 500},
  };
  for (const Case& c : cases) {
    LayoutFixture f;
    f.pages.Add(600, 800, c.pageRotate);
    f.input.viewMode = 0;
    f.input.hasArticleBead = true;
    f.input.articleBead[0] = 100, f.input.articleBead[1] = 200;
    f.input.articleBead[2] = 300, f.input.articleBead[3] = 500;
    f.input.viewRotation = c.viewRotation;
    f.input.resolution = 72;
    f.input.centerInWindow = 0;
    BookLayout layout = f.LaidOut();
    SCOPED_TRACE(c.pageRotate + c.viewRotation);
    expectRect(f.result.articleBeadRect, c.l, c.t, c.r, c.b);
    // The document is the bead plus a gap of 4 on each side.
    EXPECT_EQ(f.result.docWidth, c.r - c.l + 8);
    EXPECT_EQ(f.result.docHeight, c.b - c.t + 8);
    // The bead's centre maps back to the bead's centre on the page.
    int page;
    float x, y;
    const LayoutRect& bead = f.result.articleBeadRect;
    layout.DocToPagePoint((bead.left + bead.right) / 2, (bead.top + bead.bottom) / 2, &page, &x, &y);
    EXPECT_NEAR(x, 200, 1);
    EXPECT_NEAR(y, 350, 1);
    // Centred in the window, the bead starts one gap in.
    f.input.centerInWindow = 1;
    f.LaidOut();
    expectRect(f.result.articleBeadRect, 4, 4, 4 + c.r - c.l, 4 + c.b - c.t);
  }
}

TEST(BookLayout, CentringMovesTheDocumentAndItsPagesByHalfTheSpareRoom) {
  LayoutFixture f = threePages(3);
  f.input.centerInWindow = 1;
  f.input.clientWidth = 1008;  // 400 more than the document
  f.input.clientHeight = 500;  // less than the document: no vertical move
  f.LaidOut();
  // The spare width is 1008 - 608 = 400, so everything moves right by 200. In column modes docRect
  // includes the outer gaps, so the page starts at 200 + 4.
  expectRect(f.result.docRect, 200, 0, 808, 2424);
  expectRect(f.result.pageRects[1], 204, 812, 804, 1612);
}

TEST(BookLayout, VisibleRangeFollowsTheClientAreaAndToleratesOneHiddenPage) {
  LayoutFixture f = threePages(3);
  f.pages = TablePageSource(50, 600, 800);
  f.input.clientWidth = 600;
  f.input.clientHeight = 1000;
  struct Case {
    int current, scrollY, first, last;
  } cases[] = {
      {1, 0, 1, 2},
      {10, 808 * 9, 10, 11},  // page 10 at the top
      // A current page just off screen finds the visible ones above it and stays the last.
      {12, 808 * 9, 10, 12},
      {50, 808 * 49, 50, 50},
  };
  // Page n starts at 4 + 808 x (n - 1). Scrolled to 7272, the view ends at 8272: page 11 (from
  // 8084) shows, page 12 (from 8892) does not, yet as the current page it remains the last of the
  // range.
  for (const Case& c : cases) {
    f.input.currentPage = c.current;
    f.input.scrollY = c.scrollY;
    BookLayout layout = f.LaidOut();
    int first, last;
    layout.GetVisiblePageRange(&first, &last);
    EXPECT_EQ(first, c.first) << c.current;
    EXPECT_EQ(last, c.last) << c.current;
  }
}

// Starting at the left pairs (1, 2), (3, 4), (5); otherwise (1), (2, 3), (4, 5). A page without a
// partner is both first and last, as is the current page in one column.
TEST(BookLayout, SpreadPagesFollowTheStartSide) {
  struct Case {
    int mode, startAtLeft, current, count, first, last;
  } cases[] = {
      {2, 1, 1, 5, 1, 2}, {2, 1, 4, 5, 3, 4}, {2, 1, 5, 5, 5, 5}, {2, 0, 1, 5, 1, 1},
      {2, 0, 2, 5, 2, 3}, {2, 0, 3, 5, 2, 3}, {4, 0, 5, 5, 4, 5}, {3, 0, 4, 5, 4, 4},
  };
  for (const Case& c : cases) {
    LayoutFixture f;
    f.pages = TablePageSource(c.count, 100, 100);
    f.input.viewMode = c.mode;
    f.input.startAtLeft = c.startAtLeft;
    f.input.currentPage = c.current;
    int first, last;
    f.Layout().GetSpreadPages(&first, &last);
    EXPECT_EQ(first, c.first) << c.mode << c.startAtLeft << c.current;
    EXPECT_EQ(last, c.last) << c.mode << c.startAtLeft << c.current;
  }
}

TEST(BookLayout, HugePagesAndCountsStayInsideInt) {
  LayoutFixture f;
  f.pages = TablePageSource(2000, 1e9, 1e9);
  f.input.viewMode = 3;
  // 6144 dpi would make a page of 1e9 points about 8.5e10 pixels wide, far beyond int, so extents
  // have to be limited before they are converted or summed.
  f.input.resolution = 6400 * 0.96f;
  BookLayout layout = f.LaidOut();
  EXPECT_LE(f.result.docHeight, maxLayoutCoordinate);
  EXPECT_GE(layout.HitTestPage(nullptr, 10, maxLayoutCoordinate), 1);
  f.input.viewMode = 4;
  f.LaidOut();
  EXPECT_LE(f.result.docWidth, 2 * maxPageExtent + 20);
}

TEST(BookLayout, EmptyDocumentAnswersPageOneAndNoRectangles) {
  LayoutFixture f;
  for (int mode = 0; mode <= 4; ++mode) {
    f.input.viewMode = mode;
    BookLayout layout = f.LaidOut();
    EXPECT_EQ(layout.HitTestPage(nullptr, 5, 5), 1);
    int page;
    float x, y;
    // On false, page, x and y must not be read. The hit test still answers 1, so a page number
    // from it does not prove that the page exists.
    EXPECT_FALSE(layout.DocToPagePoint(5, 5, &page, &x, &y));
    int first, last;
    layout.GetVisiblePageRange(&first, &last);
    EXPECT_EQ(first, 1);
  }
}

}  // namespace
