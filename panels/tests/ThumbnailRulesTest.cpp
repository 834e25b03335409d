// The thumbnail strips' grids and the page commands' sequencing over a page list.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "panels/ThumbnailRules.h"

using namespace kv::panels;

namespace {

StripGrid Strip(int size, int clientWidth, int clientHeight, int pages, bool rtl = false) {
  StripGrid g;
  g.cellWidth = stripCellWidth(size);
  g.cellHeight = stripCellHeight(size);
  const StripLayout l = layoutStrip(clientWidth, clientHeight, g.cellWidth, g.cellHeight, pages);
  g.columns = l.columns;
  g.rows = l.rows;
  g.pageCount = pages;
  g.rightToLeft = rtl;
  return g;
}

// A document's page order as a list of page ids (1..n at the start), edited the way the book's
// page composer edits its page tree: a move takes page n out and puts it behind the page that
// was m; a page cannot move behind itself or its predecessor.
class PageList : public PageEditor {
public:
  explicit PageList(int n) : ids(n) { std::iota(ids.begin(), ids.end(), 1); }
  std::vector<int> ids;
  std::vector<int> rotation = std::vector<int>(100, 0);
  int nextId = 100;
  int failMoves = 0;  // moves refused from the n-th on (0: none)
  int moves = 0;

  int PageCount() override { return int(ids.size()); }
  int DeletePage(int page) override {
    if (ids.size() < 2) return 0;
    page = std::clamp(page, 1, PageCount());
    ids.erase(ids.begin() + page - 1);
    return 1;
  }
  int InsertBlankPage(int behind) override {
    behind = std::clamp(behind, 0, PageCount());
    ids.insert(ids.begin() + behind, nextId++);
    return 1;
  }
  int MovePage(int n, int m) override {
    const int count = PageCount();
    n = std::clamp(n, 1, count);
    m = std::clamp(m, 0, count);
    if (n == m || n == m + 1) return 0;
    if (failMoves && ++moves >= failMoves) return 0;
    const int id = ids[n - 1];
    ids.erase(ids.begin() + n - 1);
    if (n < m) --m;
    ids.insert(ids.begin() + m, id);
    return 1;
  }
  int CopyPage(int n, int m) override {
    const int id = ids[std::clamp(n, 1, PageCount()) - 1];
    ids.insert(ids.begin() + std::clamp(m, 0, PageCount()), id + 1000);
    return 1;
  }
  int RotatePage(int page, int delta) override {
    int& r = rotation[ids[page - 1] % 100];
    r = ((r + delta) % 360 + 360) % 360;
    return 1;
  }
  int PageObjectNumber(int page) override { return page >= 1 && page <= PageCount() ? ids[page - 1] : 0; }
  int FindPageByObjectNumber(int number) override {
    auto it = std::find(ids.begin(), ids.end(), number);
    return it == ids.end() ? 0 : int(it - ids.begin()) + 1;
  }
};

std::vector<uint32_t> Sel(std::initializer_list<uint32_t> pages) { return pages; }

}  // namespace

TEST(ThumbnailRules, StripLayoutColumnsRowsCacheAndScrollSizes) {
  // 160: cells 170 x 190.
  StripLayout l = layoutStrip(520, 600, 170, 190, 300);
  EXPECT_EQ(l.columns, 3);
  EXPECT_EQ(l.rows, 100);
  EXPECT_EQ(l.visibleRows, 3);
  EXPECT_EQ(l.cacheLimit, 300);
  EXPECT_EQ(l.scroll.totalWidth, 510);
  EXPECT_EQ(l.scroll.totalHeight, 19000);
  EXPECT_EQ(l.scroll.pageHeight, 570);
  EXPECT_EQ(l.scroll.lineWidth, 21);
  EXPECT_EQ(l.scroll.lineHeight, 23);
  // A window narrower than one cell still has a column; a big one raises the cache's limit.
  EXPECT_EQ(layoutStrip(50, 600, 170, 190, 7).columns, 1);
  EXPECT_EQ(layoutStrip(90 * 40, 110 * 20, 90, 110, 1000).cacheLimit, 40 * 20 * 3 / 2);
  // No pages: the empty 100 x 100 area.
  l = layoutStrip(520, 600, 170, 190, 0);
  EXPECT_EQ(l.columns, 0);
  EXPECT_EQ(l.rows, 0);
  EXPECT_EQ(l.scroll.totalWidth, 100);
  EXPECT_EQ(l.scroll.totalHeight, 100);
  EXPECT_EQ(clampThumbnailSize(79), 80);
  EXPECT_EQ(clampThumbnailSize(401), 400);
  EXPECT_EQ(clampThumbnailSize(180), 180);
}

TEST(ThumbnailRules, StripCellsHitTestsAndMirroring) {
  // 7 pages in 3 columns make 3 rows; the empty cells of the last row hit nothing.
  const StripGrid g = Strip(160, 520, 600, 7);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(stripCellRect(g, 1), (ThumbRect{0, 0, 170, 190}));
  EXPECT_EQ(stripCellRect(g, 5), (ThumbRect{170, 190, 340, 380}));
  EXPECT_EQ(stripImageArea(stripCellRect(g, 5)), (ThumbRect{175, 195, 335, 355}));
  EXPECT_TRUE(stripCellRect(g, 0).IsEmpty());
  EXPECT_TRUE(stripCellRect(g, 8).IsEmpty());
  struct {
    int x, y, page;
  } hits[] = {{0, 0, 1},     {169, 189, 1}, {170, 0, 2}, {5, 385, 7}, {345, 385, 0}, {200, 390, 0},
              {400, 390, 0}, {515, 10, 0},  {-1, 10, 0}, {10, -1, 0}, {10, 570, 0}};
  for (const auto& h : hits) EXPECT_EQ(stripHitTest(g, h.x, h.y), h.page) << h.x << "," << h.y;
  EXPECT_EQ(stripPageFromCell(g, 9, 9), 9);  // clamped; the count is not checked
  // Right to left: page 1 at the right of the first row.
  const StripGrid r = Strip(160, 520, 600, 7, true);
  EXPECT_EQ(stripCellRect(r, 1), (ThumbRect{340, 0, 510, 190}));
  EXPECT_EQ(stripCellRect(r, 7), (ThumbRect{340, 380, 510, 570}));
  EXPECT_EQ(stripHitTest(r, 400, 10), 1);
  EXPECT_EQ(stripHitTest(r, 10, 10), 3);
  EXPECT_EQ(stripHitTest(r, 10, 390), 0);
  EXPECT_EQ(stripPageFromCell(r, 0, 0), 3);
  // No book or no pages.
  EXPECT_EQ(stripHitTest(StripGrid{}, 10, 10), 0);
  EXPECT_EQ(stripPageFromCell(StripGrid{}, 0, 0), 0);
}

TEST(ThumbnailRules, StripVisibleRangeAndBands) {
  const StripGrid g = Strip(160, 520, 600, 300);
  // The first screen: rows 0..3 (the bottom edge reaches into row 3).
  PageSpan s = stripVisibleRange(g, {0, 0, 520, 600});
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.last, 12);
  s = stripVisibleRange(g, {0, 1900, 520, 2500});
  EXPECT_EQ(s.first, 31);
  EXPECT_EQ(s.last, 42);
  s = stripVisibleRange(g, {0, 18500, 520, 19100});
  EXPECT_EQ(s.last, 300);
  const StripGrid r = Strip(160, 520, 600, 300, true);
  s = stripVisibleRange(r, {0, 190, 520, 380});
  EXPECT_EQ(s.first, 4);
  EXPECT_EQ(s.last, 9);
  // A band over the second and third cells of the first two rows.
  EXPECT_EQ(stripBandPages(g, {200, 100, 400, 200}), (std::vector<int>{2, 3, 5, 6}));
  EXPECT_EQ(stripBandPages(r, {10, 10, 20, 20}), (std::vector<int>{3}));
  // Past the last page of a short book nothing is added.
  EXPECT_EQ(stripBandPages(Strip(160, 520, 600, 7), {0, 380, 520, 560}), (std::vector<int>{7}));
  EXPECT_EQ(stripLabelOrigin({175, 195, 335, 355}, 20).x, 245);
  EXPECT_EQ(stripLabelOrigin({175, 195, 335, 355}, 20).y, 360);
}

TEST(ThumbnailRules, StripScrollsTheMarkedCellIntoView) {
  struct {
    ThumbRect visible, cell;
    int y;
  } cases[] = {
      {{0, 0, 520, 600}, {0, 190, 170, 380}, -1},         // shown: stays
      {{0, 400, 520, 1000}, {0, 190, 170, 380}, 190},     // above: its top at the top
      {{0, 0, 520, 600}, {0, 760, 170, 950}, 950 - 570},  // below: whole rows end at its bottom
      {{0, 0, 520, 100}, {0, 0, 170, 190}, -1},           // lower than a cell, covered: stays
      {{0, 200, 520, 300}, {0, 0, 170, 190}, 0},          // lower than a cell, elsewhere
  };
  for (const auto& c : cases) EXPECT_EQ(stripScrollToCell(c.visible, c.cell, 190), c.y) << c.cell.top;
}

TEST(ThumbnailRules, SelectionTogglesRunsAndPrintPairs) {
  std::vector<uint32_t> sel;
  EXPECT_EQ(selectPage(sel, 9, false), 1);
  EXPECT_EQ(selectPage(sel, 3, false), 2);
  EXPECT_EQ(selectPage(sel, 4, false), 3);
  EXPECT_EQ(selectPage(sel, 4, false), 3);  // already there: kept
  EXPECT_EQ(pageRunPairs(sel, 12), (std::vector<int>{3, 4, 9, 9}));
  EXPECT_EQ(sel, Sel({9, 3, 4}));  // the pairs do not reorder the caller's list
  sortSelection(sel);
  EXPECT_EQ(sel, Sel({3, 4, 9}));
  EXPECT_EQ(selectPage(sel, 4, true), 2);  // Ctrl on a selected page removes it
  EXPECT_EQ(pageRunPairs(Sel({5, 3, 4, 9, 40}), 12), (std::vector<int>{3, 5, 9, 9}));
  sel.clear();
  selectPageRun(sel, 5, 2, 12);
  EXPECT_EQ(sel, Sel({2, 3, 4, 5}));
  sel.clear();
  selectPageRun(sel, 0, 7, 12);  // no marked page: the clicked one alone
  EXPECT_EQ(sel, Sel({7}));
  selectPageRun(sel, 11, 20, 12);
  EXPECT_EQ(sel, Sel({7, 11, 12}));
}

TEST(ThumbnailRules, CardGridBoxesCentringAndHits) {
  int w = 0, h = 0;
  cardCellSize(240, false, &w, &h);
  EXPECT_EQ(w, 250);
  EXPECT_EQ(h, 270);
  cardCellSize(240, true, &w, &h);
  EXPECT_EQ(w, 270);  // a landscape first page: 270 x 250 cells
  EXPECT_EQ(h, 250);
  EXPECT_EQ(cardImageBox({5, 5, 265, 245}, true, 0), (ThumbRect{5, 27, 265, 222}));   // 400:300
  EXPECT_EQ(cardImageBox({5, 5, 245, 265}, false, 7), (ThumbRect{34, 5, 229, 265}));  // 300:400

  // 7 pages in 3 columns make 3 rows: 1,000 pixels less two margins of 66 hold 3 cells of 250.
  CardLayout l = layoutCards(1000, 700, 250, 270, 7, true, false);
  EXPECT_EQ(l.columns, 3);
  EXPECT_EQ(l.rows, 3);
  CardGrid g{250, 270, l.columns, l.rows, 7, l.offset, false};
  const ThumbRect first = cardImageBox(cardInner(cardCellRect(g, 1)), false, l.offset);
  const ThumbRect last = cardImageBox(cardInner(cardCellRect(g, 3)), false, l.offset);
  EXPECT_LE(std::abs(first.left - (1000 - last.right)), 1);  // the row is centred
  EXPECT_EQ(cardHitTest(g, true, first.left + 5, 20), 1);
  EXPECT_EQ(cardHitTest(g, true, l.offset + 250 * 2 + 5, 280), 6);
  EXPECT_EQ(cardHitTest(g, true, l.offset + 250 + 5, 560), 0);     // empty cell of the last row
  EXPECT_EQ(cardHitTest(g, true, l.offset + 250 * 3 + 5, 20), 0);  // right of the last column
  EXPECT_EQ(cardHitTest(g, true, l.offset - 1, 20), 0);
  EXPECT_EQ(cardHitTest(g, false, 900, 280), 4);  // one column: the row decides

  // One page lays out from page 1 alone and is centred.
  l = layoutCards(1000, 700, 250, 270, 1, true, false);
  g = {250, 270, l.columns, l.rows, 1, l.offset, false};
  const ThumbRect only = cardImageBox(cardInner(cardCellRect(g, 1)), false, l.offset);
  EXPECT_LE(std::abs(only.left - (1000 - only.right)), 1);
  // Not multi-column: one column.
  EXPECT_EQ(layoutCards(1000, 700, 250, 270, 7, false, false).columns, 1);
  EXPECT_EQ(layoutCards(1000, 700, 250, 270, 0, true, false).columns, 0);

  EXPECT_EQ(cardSelectionFrame({0, 0, 250, 270}, false, 10), (ThumbRect{33, 11, 237, 260}));
  EXPECT_EQ(cardSelectionFrame({0, 0, 270, 250}, true, 0), (ThumbRect{2, 34, 268, 217}));
  EXPECT_EQ(cardBadge({34, 15, 229, 255}), (ThumbRect{106, 221, 155, 247}));
}

TEST(ThumbnailRules, DeleteGoesToTheCurrentPageLoweredByTheDeletedBeforeIt) {
  PageList doc(12);
  PageEditResult r = deleteSelectedPages(doc, Sel({2, 3}), 5);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.goTo, 3);
  EXPECT_EQ(doc.ids, (std::vector<int>{1, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // The last page deleted while current: the new last page.
  r = deleteSelectedPages(doc, Sel({10}), 10);
  EXPECT_EQ(r.goTo, 9);
  // Pages that are no longer there are left alone (no clamping onto another page).
  PageList small(4);
  r = deleteSelectedPages(small, Sel({9}), 1);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(small.ids.size(), 4u);
  // The document keeps at least one page.
  PageList two(2);
  r = deleteSelectedPages(two, Sel({1, 2}), 1);
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(two.ids, (std::vector<int>{1}));
}

TEST(ThumbnailRules, SwapAndMoveGiveTheOrders) {
  struct {
    int pages;
    std::vector<uint32_t> sel;
    std::vector<int> order;
  } swaps[] = {
      {6, {2, 5}, {1, 5, 3, 4, 2, 6}},
      {4, {2, 3}, {1, 3, 2, 4}},
      {6, {1, 6}, {6, 2, 3, 4, 5, 1}},
  };
  for (auto& c : swaps) {
    PageList doc(c.pages);
    const PageEditResult r = swapSelectedPages(doc, c.sel, 4);
    EXPECT_GT(r.done, 0);
    EXPECT_EQ(r.goTo, 4);
    EXPECT_EQ(doc.ids, c.order);
  }
  // A first move refused: nothing else happens.
  PageList refused(6);
  refused.failMoves = 1;
  EXPECT_EQ(swapSelectedPages(refused, Sel({2, 5}), 1).done, 0);
  EXPECT_EQ(refused.ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  struct {
    int pages;
    std::vector<uint32_t> sel;
    int target;
    std::vector<int> order;
  } moves[] = {
      {8, {2, 3}, 7, {1, 4, 5, 6, 2, 3, 7, 8}},
      {8, {7, 8}, 3, {1, 2, 7, 8, 3, 4, 5, 6}},
      {5, {2, 5}, 4, {1, 3, 2, 5, 4}},
      {8, {1, 4, 8}, 6, {2, 3, 5, 1, 4, 8, 6, 7}},
      {4, {2}, 3, {1, 2, 3, 4}},  // already in front of it
  };
  for (auto& c : moves) {
    PageList doc(c.pages);
    moveSelectedPages(doc, c.sel, c.target, 1);
    EXPECT_EQ(doc.ids, c.order) << c.target;
  }
  // The page shown first is followed to its new place.
  PageList doc(8);
  PageEditResult r = moveSelectedPages(doc, Sel({2, 3}), 7, 2);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.goTo, 5);
  EXPECT_EQ(moveSelectedPages(doc, Sel({}), 3, 1).done, 0);
  EXPECT_EQ(moveSelectedPages(doc, Sel({2}), 0, 1).done, 0);
}

TEST(ThumbnailRules, DuplicateRotateAndInsertBlank) {
  PageList doc(4);
  PageEditResult r = duplicateSelectedPages(doc, Sel({1, 3}), 2);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.goTo, 3);
  EXPECT_EQ(doc.ids, (std::vector<int>{1, 1001, 2, 3, 1003, 4}));
  r = rotateSelectedPages(doc, Sel({3, 4}), 5, -90);
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.goTo, 5);
  EXPECT_EQ(doc.rotation[2], 270);
  EXPECT_EQ(doc.rotation[3], 270);
  r = insertBlankPageBehind(doc, 2);
  EXPECT_EQ(r.goTo, 3);
  EXPECT_EQ(doc.ids[2], 100);
  EXPECT_EQ(insertBlankPageBehind(doc, 0).done, 0);
  EXPECT_EQ(insertBlankPageBehind(doc, 99).done, 0);
}
