// Random books: page sizes, boxes, margins, modes, reading orders and rotations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "book/layout/BookLayout.h"
#include "book/layout/tests/TablePageSource.h"

namespace {

// A laid-out book's fixture with its drawn settings as text, which the tests trace so that a
// failure names the book that caused it.
struct RandomBook {
  LayoutFixture f;
  std::string description;
};

// Every pick advances the generator shared with the test, so adding, removing or reordering one
// changes all the books that follow.
RandomBook makeBook(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RandomBook b;
  BookLayoutInput& in = b.f.input;
  int count = pick(1, 12);
  for (int i = 0; i < count; ++i) {
    // The origin may be negative, which catches conversions that assume a box starting at 0,0; the
    // sides are at least 50 points, so no box is empty.
    double x0 = pick(-100, 100), y0 = pick(-100, 100);
    b.f.pages.AddBox(x0, y0, x0 + pick(50, 900), y0 + pick(50, 900), 90 * pick(0, 3));
  }
  in.viewMode = pick(0, 4);
  in.pageGap = pick(0, 20);
  in.startAtLeft = pick(0, 1);
  in.readingOrderR2L = pick(0, 1);
  in.pageTurnDir = static_cast<PageTurnDirection>(pick(0, 3));
  in.viewRotation = 90 * pick(0, 3);
  const float resolutions[] = {36, 72, 96, 150.5f, 300};
  in.resolution = resolutions[pick(0, 4)];
  in.centerInWindow = pick(0, 1);
  in.clientWidth = pick(0, 3000);
  in.clientHeight = pick(0, 3000);
  in.currentPage = pick(1, count);
  // Must agree with currentPage by the spread rule: page 5 gives 5 with start-at-left and 4
  // without, page 4 gives 3 and 4, and page 1 without start-at-left gives 0, an empty place beside
  // it.
  in.spreadFirstPage = in.viewMode != 2 ? in.currentPage
                       : in.startAtLeft ? (in.currentPage % 2 ? in.currentPage : in.currentPage - 1)
                                        : in.currentPage / 2 * 2;
  in.scrollX = pick(0, 500);
  in.scrollY = pick(0, 2000);
  b.description = "mode " + std::to_string(in.viewMode) + " pages " + std::to_string(count) + " gap " +
                  std::to_string(in.pageGap) + " sal " + std::to_string(in.startAtLeft) + " r2l " +
                  std::to_string(in.readingOrderR2L) + " view " + std::to_string(in.viewRotation) + " dpi " +
                  std::to_string(in.resolution);
  return b;
}

// The continuous modes' hit test as a scan over the pages in layout order.
int hitTestByScan(const BookLayout& layout, int x, int y) {
  const BookLayoutInput& in = layout.Input();
  const std::vector<LayoutRect>& r = layout.Result().pageRects;
  int n = layout.PageCount(), g = in.pageGap;
  // A page's band is widened by the gap at both ends, top included and bottom excluded. Numbers
  // outside the book never match, which covers the empty half of a spread.
  auto matches = [&](int p) { return p >= 1 && p <= n && r[p - 1].top - g <= y && y < r[p - 1].bottom + g; };
  if (in.viewMode == 3) {
    // Everything above page 1's bottom belongs to it, however far up. In the loop the first match
    // wins: with gap 10, page 1 ending at 100 and page 2 starting at 110, y 105 lies in both bands
    // and gives page 1.
    if (y < r[0].bottom) return 1;
    for (int p = 1; p <= n; ++p)
      if (matches(p)) return p;
    return n;
  }
  bool sal = in.startAtLeft == 1, r2l = in.readingOrderR2L == 1;
  // Without start-at-left the pairs are 0-1, 2-3 and so on, leaving page 1 alone; with it they are
  // 1-2, 3-4.
  for (int lower = sal ? 1 : 0; lower <= n; lower += 2) {
    int upper = lower + 1;
    int left = r2l ? upper : lower, right = r2l ? lower : upper;
    bool l = matches(left), rt = matches(right);
    // The border lies a quarter of the gap before the right page: with gap 20 and that page
    // starting at 500, x 494 goes left and 495 right.
    if (l && rt) return x + g / 4 < r[right - 1].left ? left : right;
    if (rt) return right;
    if (l) return left;
  }
  return y >= r[0].bottom ? n : 1;
}

class BookLayoutProperty : public ::testing::Test {
protected:
  // The seed is fixed and gtest builds a new fixture for each test, so each test starts from the
  // same sequence whichever tests ran before it.
  std::mt19937 rng{20261213};
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
};

TEST_F(BookLayoutProperty, HitTestAnswersAPageOfTheBookAsTheScanDoes) {
  for (int book = 0; book < 400; ++book) {
    RandomBook b = makeBook(rng);
    BookLayout layout = b.f.LaidOut();
    SCOPED_TRACE(b.description);
    const LayoutRect& d = b.f.result.docRect;
    for (int i = 0; i < 60; ++i) {
      // Reaches 50 pixels beyond the document on each side, since points outside it must give a
      // page too.
      int x = pick(d.left - 50, d.right + 50), y = pick(d.top - 50, d.bottom + 50);
      int page = layout.HitTestPage(nullptr, x, y);
      ASSERT_GE(page, 1);
      ASSERT_LE(page, layout.PageCount());
      // The scan models the continuous modes only; for page modes the range check above is the
      // whole test.
      if (!layout.IsPageMode()) {
        ASSERT_EQ(page, hitTestByScan(layout, x, y)) << x << "," << y;
      }
    }
  }
}

// Pages of the book that have a layout rectangle of their own.
std::vector<int> laidOutPages(const BookLayout& layout) {
  std::vector<int> pages;
  if (!layout.IsPageMode()) {
    for (int p = 1; p <= layout.PageCount(); ++p) pages.push_back(p);
    return pages;
  }
  // A spread starting at 0 yields page 1 alone, and one starting at the last page yields just that
  // page.
  int first = layout.ShownFirstPage();
  if (first >= 1) pages.push_back(first);
  if (layout.Input().viewMode == 2 && first + 1 <= layout.PageCount()) pages.push_back(first + 1);
  return pages;
}

TEST_F(BookLayoutProperty, DocumentToPageAndBackLandsOnTheStartPixelOrOneUpOrLeft) {
  for (int book = 0; book < 400; ++book) {
    RandomBook b = makeBook(rng);
    BookLayout layout = b.f.LaidOut();
    SCOPED_TRACE(b.description);
    for (int page : laidOutPages(layout)) {
      LayoutRect r = layout.GetPageLayoutRect(page);
      for (int i = 0; i < 20; ++i) {
        int x = pick(r.left, r.right - 1), y = pick(r.top, r.bottom - 1);
        int hit;
        float px, py;
        ASSERT_TRUE(layout.DocToPagePoint(x, y, &hit, &px, &py));
        // Checked before going back, since the return trip is only meaningful with the geometry of
        // the same page.
        ASSERT_EQ(hit, page);
        LayoutPoint back = layout.PageToDocPoint(page, px, py);
        EXPECT_TRUE(back.x == x || back.x == x - 1) << x << " -> " << back.x;
        EXPECT_TRUE(back.y == y || back.y == y - 1) << y << " -> " << back.y;
      }
    }
  }
}

TEST_F(BookLayoutProperty, CropBoxMapsOntoTheLayoutRectangleWithinAPixel) {
  for (int book = 0; book < 400; ++book) {
    RandomBook b = makeBook(rng);
    BookLayout layout = b.f.LaidOut();
    SCOPED_TRACE(b.description);
    for (int page : laidOutPages(layout)) {
      LayoutRect r = layout.GetPageLayoutRect(page);
      // The box goes in with its own origin and the page's rotation applies, so an error in either
      // shows as a shift beyond the slack.
      LayoutRect mapped = layout.PageRectToDoc(page, b.f.pages.pages[page - 1].box);
      // The single-page rectangle is a pixel narrower than the page, and a turned page is
      // measured from that right edge: one more pixel there.
      int slack = b.f.input.viewMode <= 1 ? 2 : 1;
      EXPECT_NEAR(mapped.left, r.left, slack) << page;
      EXPECT_NEAR(mapped.top, r.top, 1) << page;
      EXPECT_NEAR(mapped.right, r.right, slack) << page;
      EXPECT_NEAR(mapped.bottom, r.bottom, 1) << page;
    }
  }
}

// Compares two independent routes to the same place, through page-image pixels and through
// document coordinates, which differ by the scroll position.
TEST_F(BookLayoutProperty, ClientPageImageAndPdfConversionsAgree) {
  for (int book = 0; book < 400; ++book) {
    RandomBook b = makeBook(rng);
    BookLayout layout = b.f.LaidOut();
    const BookLayoutInput& in = b.f.input;
    SCOPED_TRACE(b.description);
    // The page image fills the whole page, the single-page rectangle is a pixel narrower.
    int slack = in.viewMode <= 1 ? 2 : 1;
    for (int page : laidOutPages(layout)) {
      const double* box = b.f.pages.pages[page - 1].box;
      for (int i = 0; i < 10; ++i) {
        // Thousandths of the box, both ends included, so points exactly on its edges occur.
        double pt[2] = {box[0] + (box[2] - box[0]) * pick(0, 1000) / 1000.0,
                        box[1] + (box[3] - box[1]) * pick(0, 1000) / 1000.0};
        // Through page-image pixels to the client, and straight to the document.
        LayoutPoint view = layout.PageToViewPoint(page, (float)pt[0], (float)pt[1]);
        LayoutPoint doc = layout.PageToDocPoint(page, pt[0], pt[1]);
        EXPECT_NEAR(view.x, doc.x - in.scrollX, slack);
        EXPECT_NEAR(view.y, doc.y - in.scrollY, 1);
        // And back from the client to the page.
        LayoutRect r = layout.GetPageLayoutRect(page);
        // A point on the box's edge can land a pixel outside the page, where the hit could be
        // another page; it is drawn back inside first.
        int cx = std::min(std::max(view.x, r.left - in.scrollX), r.right - in.scrollX - 1);
        int cy = std::min(std::max(view.y, r.top - in.scrollY), r.bottom - in.scrollY - 1);
        int hit = page;
        float px, py;
        layout.ViewToPagePoint(cx, cy, &hit, &px, &py);
        // Pixels per point, so the tolerance is two pixels in points: 4 at 36 dpi, 0.48 at 300.
        double k = in.resolution / 72.0;
        EXPECT_NEAR(px, pt[0], 2 / k + 0.01);
        EXPECT_NEAR(py, pt[1], 2 / k + 0.01);
      }
      // A rectangle: to the client through the image, and to the document.
      double rect[4] = {box[0] + (box[2] - box[0]) / 4, box[1] + (box[3] - box[1]) / 3,
                        box[0] + (box[2] - box[0]) / 2, box[1] + (box[3] - box[1]) / 2};
      LayoutRect view = layout.PageToViewRect(page, rect);
      LayoutRect doc = layout.PageRectToDoc(page, rect);
      EXPECT_NEAR(view.left, doc.left - in.scrollX, slack + 1);
      EXPECT_NEAR(view.top, doc.top - in.scrollY, 2);
      EXPECT_NEAR(view.right, doc.right - in.scrollX, slack + 1);
      EXPECT_NEAR(view.bottom, doc.bottom - in.scrollY, 2);
      // The image rectangle is the image points' box.
      double corners[4] = {rect[0], rect[1], rect[2], rect[3]};
      LayoutPoint im[2];
      // The four numbers are read as two opposite corners, each converted as a point.
      layout.PagePointsToImage(page, corners, im, 2, in.resolution);
      LayoutRect imageRect = layout.PageRectToImage(page, rect, in.resolution);
      // Rotation can swap which corner is left or lower, hence the minimum and maximum; image y
      // grows downwards, so the bottom is the larger one.
      EXPECT_NEAR(imageRect.left, std::min(im[0].x, im[1].x), 1);
      EXPECT_NEAR(imageRect.bottom, std::max(im[0].y, im[1].y), 1);
    }
  }
}

}  // namespace
