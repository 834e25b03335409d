// The thumbnail strips' plain rules: the page strip's grid (cells, hit tests, the visible range,
// rubber bands, scrolling to the marked cell), the card strip's grid (cells, picture boxes,
// centring, selection frames, badges), the selection list, page runs, and the sequencing of the
// thumbnails panel's page commands over any page editor (the book, or a page list in tests).
// Built and tested in both builds.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::panels {

struct ThumbRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Meets(const ThumbRect& other) const;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const ThumbRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

constexpr int kThumbSizeMin = 80;
constexpr int kThumbSizeMax = 400;
constexpr int kStripDefaultSize = 160;
constexpr int kCardDefaultSize = 240;
constexpr int kThumbSizeStep = 20;  // the panel's Enlarge and Reduce
constexpr int kCardWheelStep = 8;   // Ctrl and the wheel over the card strip
int clampThumbnailSize(int size);

// Scroll sizes of a strip (MM_TEXT pixels).
struct StripScrollSizes {
  int totalWidth = 100, totalHeight = 100;
  int pageWidth = 0, pageHeight = 0;  // 0: the scroll view's defaults
  int lineWidth = 0, lineHeight = 0;
};

// --- The page strip ---

// The grid as the page strip holds it: cells of thumbnail size + 10 by + 30.
struct StripGrid {
  int cellWidth = kStripDefaultSize + 10;
  int cellHeight = kStripDefaultSize + 30;
  int columns = 0;
  int rows = 0;
  int pageCount = 0;
  bool rightToLeft = false;
};
inline int stripCellWidth(int size) { return size + 10; }
inline int stripCellHeight(int size) { return size + 30; }

struct StripLayout {
  int columns = 0, rows = 0, visibleRows = 0;
  // The thumbnail cache's item limit: max(300, columns x visible rows x 3 / 2).
  int cacheLimit = 300;
  StripScrollSizes scroll;
};
// The layout for a client area and page count (no pages: an empty grid).
StripLayout layoutStrip(int clientWidth, int clientHeight, int cellWidth, int cellHeight, int pageCount);

// A page's cell in document coordinates; empty for an empty grid or a page outside 1..count.
ThumbRect stripCellRect(const StripGrid& grid, int page);
// The picture's area of a cell: inset 5 left, top and right, 25 at the bottom.
ThumbRect stripImageArea(const ThumbRect& cell);
// The page of a cell: the column and row clamped to the grid (the column mirrored for
// right-to-left books); the page count is not checked.
int stripPageFromCell(const StripGrid& grid, int column, int row);
// The page under a point in document coordinates, 0 outside the grid or past the last page.
int stripHitTest(const StripGrid& grid, int x, int y);
// The pages the visible rectangle (document coordinates) shows, first..last within 1..count
// (first > last when there are none).
struct PageSpan {
  int first = 1, last = 0;
};
PageSpan stripVisibleRange(const StripGrid& grid, const ThumbRect& visible);
// The pages a rubber band (document coordinates, normalised) covers, row by row.
std::vector<int> stripBandPages(const StripGrid& grid, const ThumbRect& band);
// Where the label's text starts under an image area, for a text of that width.
struct TextOrigin {
  int x = 0, y = 0;
};
TextOrigin stripLabelOrigin(const ThumbRect& imageArea, int textWidth);
// The vertical scroll position that brings the cell into the visible rectangle, -1 to stay.
int stripScrollToCell(const ThumbRect& visible, const ThumbRect& cell, int cellHeight);

// --- Selection ---

// Appends the page, or removes it when it is there and toggle is set; the new size.
int selectPage(std::vector<uint32_t>& selection, int page, bool toggle);
// Shift-click: every page from the marked page to the clicked one (both included, within
// 1..pageCount) is added. Without a marked page only the clicked one is.
void selectPageRun(std::vector<uint32_t>& selection, int marked, int clicked, int pageCount);
// The runs of consecutive pages of a selection (sorted and deduplicated first) as (first, last)
// pairs: 3, 4, 5, 9 give (3, 5), (9, 9). Pages outside 1..pageCount are left out.
std::vector<int> pageRunPairs(std::vector<uint32_t> selection, int pageCount);
// The selection sorted ascending in place, as every page command starts.
void sortSelection(std::vector<uint32_t>& selection);

// --- The card strip ---

struct CardGrid {
  int cellWidth = kCardDefaultSize + 10;
  int cellHeight = kCardDefaultSize + 30;
  int columns = 0;
  int rows = 0;
  int pageCount = 0;
  int offset = 0;  // added to every card's x
  bool landscape = false;
};
// Portrait cells are size + 10 by size + 30, landscape ones size + 30 by size + 10.
void cardCellSize(int size, bool landscape, int* width, int* height);

struct CardLayout {
  int columns = 0, rows = 0, offset = 0;
  StripScrollSizes scroll;
};
// The layout for a client area: a margin of a fifteenth of the width each side, as many columns
// as fit the rest (one without the multi-column flag), the first row centred.
CardLayout layoutCards(int clientWidth, int clientHeight, int cellWidth, int cellHeight, int pageCount,
                       bool multiColumn, bool landscape);
// A page's cell in document coordinates (without the offset).
ThumbRect cardCellRect(const CardGrid& grid, int page);
inline ThumbRect cardInner(const ThumbRect& cell) {
  return {cell.left + 5, cell.top + 5, cell.right - 5, cell.bottom - 5};
}
// The picture box of an inner rectangle: 300 x 400 (400 x 300 landscape) scaled to fit,
// centred, then moved right by the offset.
ThumbRect cardImageBox(const ThumbRect& inner, bool landscape, int offset);
// The box a card's picture is drawn into (10 in at the top and the bottom).
inline ThumbRect cardPictureRect(const ThumbRect& box) {
  return {box.left, box.top + 10, box.right, box.bottom - 10};
}
// The page under a point in document coordinates, 0 outside.
int cardHitTest(const CardGrid& grid, bool multiColumn, int x, int y);
// The selection frame of a selected page's cell.
ThumbRect cardSelectionFrame(const ThumbRect& cell, bool landscape, int offset);
// The label badge under a picture box: 49 x 26.
ThumbRect cardBadge(const ThumbRect& box);

// --- The page commands ---

// What the commands need of a book: its page operations (each above 0 on success and then
// done; 0 or less when nothing changed).
class PageEditor {
public:
  virtual ~PageEditor() = default;
  virtual int PageCount() = 0;
  virtual int DeletePage(int page) = 0;
  virtual int InsertBlankPage(int behindPage) = 0;
  virtual int MovePage(int page, int behindPage) = 0;
  virtual int CopyPage(int page, int behindPage) = 0;
  virtual int RotatePage(int page, int delta) = 0;
  virtual int PageObjectNumber(int page) = 0;
  virtual int FindPageByObjectNumber(int number) = 0;
};

// The outcome of a command: how many operations succeeded and the page to go to afterwards
// (when done > 0).
struct PageEditResult {
  int done = 0;
  int goTo = 0;
};

// Each takes the selection sorted ascending; pages outside the document are left out.
PageEditResult insertBlankPageBehind(PageEditor& editor, int page);
PageEditResult deleteSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current);
PageEditResult duplicateSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current);
PageEditResult rotateSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current,
                                   int delta);
// Exactly two pages.
PageEditResult swapSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int current);
// The selected pages in ascending order in front of target; the page shown first (spreadFirst)
// is followed by its page object.
PageEditResult moveSelectedPages(PageEditor& editor, const std::vector<uint32_t>& sorted, int target,
                                 int spreadFirst);

}  // namespace kv::panels
