/*
 * Does the arithmetic of two thumbnail strips, the bookkeeping of the page selection and the order
 * of steps of the page commands. A strip first gets its columns, rows and scroll sizes from
 * layoutStrip or layoutCards; a grid filled with those then drives the cell rectangles and hit
 * tests, which must mirror and round alike to agree on a page. Pages count from 1, and a hit test
 * answers 0 for no page. Selection lists keep the order in which pages were added, while the
 * commands at the end need them ascending. Nothing is kept between calls.
 */
#include "panels/ThumbnailRules.h"

#include <algorithm>

namespace kv::panels {

// Right and bottom edges are exclusive, so rectangles that only touch do not meet: 0..10 and
// 10..20 share no pixel. An empty rectangle meets nothing, even when it lies inside the other.
bool ThumbRect::Meets(const ThumbRect& other) const {
  if (IsEmpty() || other.IsEmpty()) return false;
  return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

int clampThumbnailSize(int size) { return std::clamp(size, kThumbSizeMin, kThumbSizeMax); }

// --- The page strip ---

StripLayout layoutStrip(int clientWidth, int clientHeight, int cellWidth, int cellHeight, int pageCount) {
  StripLayout out;
  // The defaults returned here have no columns or rows, which the strip functions below take as an
  // empty grid.
  if (pageCount <= 0 || cellWidth <= 0 || cellHeight <= 0) return out;
  // A window narrower than one cell still gets a column, so the division for the rows below never
  // has a zero divisor.
  out.columns = std::max(1, clientWidth / cellWidth);
  // Rounds up so that a partly filled last row counts: 10 pages in 3 columns give 12 / 3 = 4 rows.
  out.rows = (pageCount + out.columns - 1) / out.columns;
  // Only rows that fit whole count. In a window lower than a cell this is 0, and so is the page
  // scroll height below.
  out.visibleRows = std::max(0, clientHeight / cellHeight);
  // Columns and rows of a window are small; the product is kept in 64 bits all the same.
  const long long screen = (long long)out.columns * out.visibleRows * 3 / 2;
  // The upper bound is applied in 64 bits before the cast to int. 4 columns and 3 visible rows
  // give 18, which is raised to 300.
  out.cacheLimit = (int)std::max<long long>(300, std::min<long long>(screen, 1 << 20));
  out.scroll.totalWidth = cellWidth * out.columns;
  // A total height beyond the int range stays at the largest int instead of wrapping to a negative
  // one.
  out.scroll.totalHeight = (int)std::min<long long>((long long)cellHeight * out.rows, 0x7FFFFFFF);
  out.scroll.pageWidth = cellWidth;
  out.scroll.pageHeight = cellHeight * out.visibleRows;
  out.scroll.lineWidth = cellWidth / 8;
  out.scroll.lineHeight = cellHeight / 8;
  return out;
}

// Page 5 in 3 columns of 170 x 190 cells lies in row 1, column 1: left 170, top 190, right 340,
// bottom 380. Right-to-left grids mirror the column only, so page 4 then stands in column 2
// instead of 0.
ThumbRect stripCellRect(const StripGrid& grid, int page) {
  if (grid.columns <= 0 || grid.rows <= 0 || grid.pageCount <= 0 || page < 1 || page > grid.pageCount)
    return {};
  const int row = (page - 1) / grid.columns;
  int column = (page - 1) % grid.columns;
  if (grid.rightToLeft) column = grid.columns - 1 - column;
  return {column * grid.cellWidth, row * grid.cellHeight, (column + 1) * grid.cellWidth,
          (row + 1) * grid.cellHeight};
}

ThumbRect stripImageArea(const ThumbRect& cell) {
  return {cell.left + 5, cell.top + 5, cell.right - 5, cell.bottom - 25};
}

// The column is clamped before it is mirrored, so a place beyond either edge ends in the nearest
// column on screen. Blank cells of the last row give numbers past the last page: with 10 pages in
// 3 columns, column 2 of row 3 gives 12, so callers have to check the count.
int stripPageFromCell(const StripGrid& grid, int column, int row) {
  if (grid.columns <= 0 || grid.rows <= 0) return 0;
  column = std::clamp(column, 0, grid.columns - 1);
  if (grid.rightToLeft) column = grid.columns - 1 - column;
  row = std::clamp(row, 0, grid.rows - 1);
  return grid.columns * row + column + 1;
}

int stripHitTest(const StripGrid& grid, int x, int y) {
  if (grid.pageCount <= 0 || grid.columns <= 0 || grid.cellWidth <= 0 || grid.cellHeight <= 0) return 0;
  // A point left of or above the grid is outside it (the division would round it into the
  // first column or row).
  if (x < 0 || y < 0) return 0;
  int column = x / grid.cellWidth;
  const int row = y / grid.cellHeight;
  // Without this test a point right of the grid would name a page of another row: column 3 of row
  // 0 in a 3-column grid would give page 4, the first of row 1.
  if (column >= grid.columns || row >= grid.rows) return 0;
  if (grid.rightToLeft) column = grid.columns - 1 - column;
  const int page = grid.columns * row + column + 1;
  return page <= grid.pageCount ? page : 0;
}

// The span runs from the first page of the top row in view to the last of the bottom row. Being
// one run of numbers, it also holds pages of the rows between that are scrolled out at the sides.
PageSpan stripVisibleRange(const StripGrid& grid, const ThumbRect& visible) {
  PageSpan span;
  if (grid.pageCount <= 0 || grid.columns <= 0 || grid.rows <= 0) return span;
  const int leftColumn = std::max(0, visible.left) / grid.cellWidth;
  const int rightColumn = std::max(0, visible.right) / grid.cellWidth;
  const int topRow = std::max(0, visible.top) / grid.cellHeight;
  const int bottomRow = std::max(0, visible.bottom) / grid.cellHeight;
  // In a right-to-left grid the lowest page of a row stands at the right, so the two columns
  // change roles.
  if (grid.rightToLeft) {
    span.first = stripPageFromCell(grid, rightColumn, topRow);
    span.last = stripPageFromCell(grid, leftColumn, bottomRow);
  } else {
    span.first = stripPageFromCell(grid, leftColumn, topRow);
    span.last = stripPageFromCell(grid, rightColumn, bottomRow);
  }
  span.first = std::max(span.first, 1);
  // Only the last page is cut to the count. If just blank cells of the last row are in view, first
  // stays above last: with 10 pages, cells 11 and 12 give 11..10, an empty span.
  span.last = std::min(span.last, grid.pageCount);
  return span;
}

std::vector<int> stripBandPages(const StripGrid& grid, const ThumbRect& band) {
  std::vector<int> pages;
  if (grid.pageCount <= 0 || grid.columns <= 0 || grid.rows <= 0) return pages;
  // The far edges are cut to the grid because stripPageFromCell clamps: columns beyond the last
  // one would add that column's page again and again.
  const int lastColumn = std::min(grid.columns - 1, band.right / grid.cellWidth);
  const int lastRow = std::min(grid.rows - 1, band.bottom / grid.cellHeight);
  for (int row = std::max(0, band.top) / grid.cellHeight; row <= lastRow; ++row)
    for (int column = std::max(0, band.left) / grid.cellWidth; column <= lastColumn; ++column) {
      // Columns are walked from left to right on screen, so a right-to-left row yields its pages
      // highest first.
      const int page = stripPageFromCell(grid, column, row);
      if (page >= 1 && page <= grid.pageCount) pages.push_back(page);
    }
  return pages;
}

// Centres the text under the picture: an area from 5 to 165 and a text 40 wide start at 5 + 120 /
// 2 = 65. A text wider than the area sticks out at both sides.
TextOrigin stripLabelOrigin(const ThumbRect& imageArea, int textWidth) {
  return {imageArea.left + (imageArea.right - textWidth - imageArea.left) / 2, imageArea.bottom + 5};
}

int stripScrollToCell(const ThumbRect& visible, const ThumbRect& cell, int cellHeight) {
  const int height = visible.Height();
  if (cellHeight > 0 && height > cellHeight) {
    if (cell.top < visible.top) return cell.top;
    // Scrolls by whole rows so that the cell becomes the last complete row: bottom 950, cells of
    // 190 and a view of 500 give 950 - 190 * 2 = 570, which keeps a row's top at the view's top.
    if (cell.bottom > visible.bottom) return std::max(0, cell.bottom - cellHeight * (height / cellHeight));
    return -1;
  }
  // The view is no higher than a cell here. It stays while the cell covers it fully, else the
  // marked cell's top is brought to the view's top.
  if (cell.top <= visible.top && cell.bottom >= visible.bottom) return -1;
  return cell.top;
}

// --- Selection ---

int selectPage(std::vector<uint32_t>& selection, int page, bool toggle) {
  // A page is held at most once, and a new one goes to the end, so the list is not sorted by page.
  // Without toggle a page already there stays selected.
  auto it = std::find(selection.begin(), selection.end(), uint32_t(page));
  if (it != selection.end()) {
    if (toggle) selection.erase(it);
  } else {
    selection.push_back(uint32_t(page));
  }
  return int(selection.size());
}

void selectPageRun(std::vector<uint32_t>& selection, int marked, int clicked, int pageCount) {
  if (marked <= 0) {
    if (clicked >= 1 && clicked <= pageCount) selectPage(selection, clicked, false);
    return;
  }
  // Marked and clicked may come in either order: 7 and then 4 adds 4 to 7. Pages selected before
  // stay selected.
  const int from = std::max(1, std::min(marked, clicked));
  const int to = std::min(pageCount, std::max(marked, clicked));
  for (int page = from; page <= to; ++page) selectPage(selection, page, false);
}

void sortSelection(std::vector<uint32_t>& selection) { std::sort(selection.begin(), selection.end()); }

// Works on a copy, so the caller's list keeps its order.
std::vector<int> pageRunPairs(std::vector<uint32_t> selection, int pageCount) {
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  std::vector<int> pairs;
  for (uint32_t page : selection) {
    if (page < 1 || page > uint32_t(pageCount)) continue;
    // The last number stored is the end of the open run; a page right behind it moves that end,
    // any other opens a new pair. 3 stores 3, 3 and a following 4 turns it into 3, 4.
    if (!pairs.empty() && uint32_t(pairs.back()) + 1 == page) {
      pairs.back() = int(page);
    } else {
      pairs.push_back(int(page));
      pairs.push_back(int(page));
    }
  }
  return pairs;
}

// --- The card strip ---

void cardCellSize(int size, bool landscape, int* width, int* height) {
  *width = landscape ? size + 30 : size + 10;
  *height = landscape ? size + 10 : size + 30;
}

ThumbRect cardCellRect(const CardGrid& grid, int page) {
  // A grid not laid out yet has 0 columns; it counts as one column, which avoids a division by
  // zero.
  const int columns = grid.columns > 0 ? grid.columns : 1;
  const int left = ((page - 1) % columns) * grid.cellWidth;
  const int top = ((page - 1) / columns) * grid.cellHeight;
  return {left, top, left + grid.cellWidth, top + grid.cellHeight};
}

ThumbRect cardImageBox(const ThumbRect& inner, bool landscape, int offset) {
  const double boxWidth = landscape ? 400 : 300;
  const double boxHeight = landscape ? 300 : 400;
  // The smaller ratio makes both sides fit. A portrait inner rectangle of 240 x 260 gives
  // min(0.65, 0.8), so the box is 195 x 260 and has 22 pixels free on its left.
  const double scale = std::min(inner.Height() / boxHeight, inner.Width() / boxWidth);
  const int width = std::max(0, (int)(boxWidth * scale));
  const int height = std::max(0, (int)(boxHeight * scale));
  const int left = inner.left + (inner.Width() - width) / 2 + offset;
  const int top = inner.top + (inner.Height() - height) / 2;
  return {left, top, left + width, top + height};
}

// Centres by the picture boxes instead of the cells, since a box is often narrower than its cell.
// The first row is measured with the margin as a provisional offset, which is then corrected by
// half the difference of the gaps at the two ends.
CardLayout layoutCards(int clientWidth, int clientHeight, int cellWidth, int cellHeight, int pageCount,
                       bool multiColumn, bool landscape) {
  CardLayout out;
  if (pageCount <= 0 || cellWidth <= 0 || cellHeight <= 0) return out;
  const int margin = clientWidth / 15;
  const int spanLeft = margin, spanRight = clientWidth - margin;
  out.offset = margin;
  out.columns = multiColumn ? std::max(1, (spanRight - spanLeft) / cellWidth) : 1;
  out.rows = (pageCount + out.columns - 1) / out.columns;
  out.scroll.totalWidth = out.columns * cellWidth;
  out.scroll.totalHeight = (int)std::min<long long>((long long)out.rows * cellHeight, 0x7FFFFFFF);
  out.scroll.pageWidth = cellWidth;
  out.scroll.pageHeight = cellHeight * std::max(0, clientHeight / cellHeight);
  out.scroll.lineWidth = cellWidth / 8;
  out.scroll.lineHeight = cellHeight / 8;
  CardGrid grid;
  grid.cellWidth = cellWidth;
  grid.cellHeight = cellHeight;
  grid.columns = out.columns;
  grid.rows = out.rows;
  grid.pageCount = pageCount;
  const ThumbRect first = cardImageBox(cardInner(cardCellRect(grid, 1)), landscape, out.offset);
  // A single page is centred alone; otherwise a full row is measured, even when there are fewer
  // pages than columns.
  const int lastOfRow = pageCount == 1 ? 1 : out.columns;
  const ThumbRect last = cardImageBox(cardInner(cardCellRect(grid, lastOfRow)), landscape, out.offset);
  // With a width of 600 and portrait cells of 250 x 270 the span is 40..560 and holds 2 columns.
  // The boxes reach from 67 to 512, leaving gaps of 27 and 48, so the offset grows by 10 to 50.
  out.offset += ((spanRight - last.right) - (first.left - spanLeft)) / 2;
  return out;
}

// Cells are stored without the offset, so it is taken off x before dividing. With a single column
// x is not looked at, and a click anywhere beside the card hits its row.
int cardHitTest(const CardGrid& grid, bool multiColumn, int x, int y) {
  if (grid.pageCount <= 0 || grid.cellWidth <= 0 || grid.cellHeight <= 0 || y < 0) return 0;
  const int row = y / grid.cellHeight;
  if (row >= grid.rows) return 0;
  const int columns = grid.columns > 0 ? grid.columns : 1;
  int column = 0;
  if (multiColumn) {
    // Left of the first card or right of the last column lies in no cell (the division alone
    // would give the row's first page, or the next row's).
    if (x < grid.offset) return 0;
    column = (x - grid.offset) / grid.cellWidth;
    if (column >= columns) return 0;
  }
  const int page = row * columns + column + 1;
  return page <= grid.pageCount ? page : 0;
}

// The insets are fixed pixels that do not grow with the cell. The offset is added here because the
// cell comes without it.
ThumbRect cardSelectionFrame(const ThumbRect& cell, bool landscape, int offset) {
  ThumbRect r = landscape ? ThumbRect{cell.left + 2, cell.top + 34, cell.right - 2, cell.bottom - 33}
                          : ThumbRect{cell.left + 23, cell.top + 11, cell.right - 23, cell.bottom - 10};
  r.left += offset;
  r.right += offset;
  return r;
}

// The badge starts 34 pixels above the box's bottom edge and ends 8 above it. A box from 27 to 222
// with its bottom at 265 gives 99..148 by 231..257.
ThumbRect cardBadge(const ThumbRect& box) {
  const int x = box.left + box.Width() / 2 - 25;
  const int y = box.bottom - 34;
  return {x, y, x + 49, y + 26};
}

// --- The page commands ---

namespace {

// The selected pages that name pages of the document now.
std::vector<int> pagesInDocument(const std::vector<uint32_t>& sorted, int count) {
  // Duplicates are found by comparing with the last page kept, which works only because the input
  // is ascending.
  std::vector<int> pages;
  for (uint32_t page : sorted)
    if (page >= 1 && page <= uint32_t(count) && (pages.empty() || pages.back() != int(page)))
      pages.push_back(int(page));
  return pages;
}

}  // namespace

PageEditResult insertBlankPageBehind(PageEditor& editor, int page) {
  PageEditResult out;
  if (page < 1 || page > editor.PageCount()) return out;
  if (editor.InsertBlankPage(page) > 0) out = {1, page + 1};
  return out;
}

PageEditResult deleteSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current) {
  PageEditResult out;
  const std::vector<int> pages = pagesInDocument(sorted, editor.PageCount());
  // Goes from the last page to the first, so a deletion does not renumber the pages still to be
  // deleted.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    if (editor.DeletePage(*it) <= 0) continue;
    ++out.done;
    // Each page removed ahead of the current one moves it down by one. Deleting 2, 3 and 5 while 5
    // is current gives 3, where the former page 6 now stands.
    if (*it < current) --current;
  }
  // The current page may have been the last one, and deleted.
  out.goTo = std::clamp(current, 1, std::max(1, editor.PageCount()));
  return out;
}

PageEditResult duplicateSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current) {
  PageEditResult out;
  const std::vector<int> pages = pagesInDocument(sorted, editor.PageCount());
  // Each copy goes right behind its original. Working backwards keeps the numbers of the earlier
  // pages valid.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if (editor.CopyPage(*it, *it) > 0) ++out.done;
  out.goTo = current + 1;
  return out;
}

PageEditResult rotateSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current,
                                   int delta) {
  PageEditResult out;
  const std::vector<int> pages = pagesInDocument(sorted, editor.PageCount());
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if (editor.RotatePage(*it, delta) > 0) ++out.done;
  out.goTo = current;
  return out;
}

PageEditResult swapSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current) {
  PageEditResult out;
  const std::vector<int> pages = pagesInDocument(sorted, editor.PageCount());
  // Counted after the filter, so a selection of three with one page outside the document still
  // swaps.
  if (pages.size() != 2) return out;
  const int a = pages[0], b = pages[1];
  // Swapping 2 and 5 first moves 5 behind 2, which pushes the old 3 and 4 to 4 and 5; page 2 then
  // goes behind 5 and takes the free place. Neighbours need only the second move.
  if (a + 1 < b) {
    // Without the first move the second would only carry page a behind page b.
    if (editor.MovePage(b, a) <= 0) return out;
    ++out.done;
  }
  if (editor.MovePage(a, b) > 0) ++out.done;
  out.goTo = current;
  return out;
}

PageEditResult moveSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int target,
                                 int spreadFirst) {
  PageEditResult out;
  const int count = editor.PageCount();
  if (target < 1 || target > count + 1) return out;
  const std::vector<int> pages = pagesInDocument(sorted, count);
  if (pages.empty()) return out;
  // Remembered by object number before anything moves, because the moves below change page
  // numbers.
  const int shown = editor.PageObjectNumber(spreadFirst);
  const int anchor = target - 1;
  int behind = anchor, shift = 0;
  for (int s : pages) {
    if (s < anchor) {
      // Each page taken from ahead of the anchor lets the later ones slip down by one, which shift
      // makes up for. Moving 1 and 2 in front of 5 calls MovePage(1, 4) twice. A failed move
      // changes neither shift nor the count.
      if (editor.MovePage(s + shift, anchor) > 0) {
        --shift;
        ++out.done;
      }
    } else if (editor.MovePage(s, behind) > 0) {
      ++behind;
      ++out.done;
    }
  }
  const int found = shown > 0 ? editor.FindPageByObjectNumber(shown) : 0;
  out.goTo = found > 0 ? found : 1;
  return out;
}

}  // namespace kv::panels
