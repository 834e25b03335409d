/*
 * Places pages as pixel rectangles for the view mode, and converts points and rectangles between
 * page units, layout pixels, window pixels and the image of a page. LayoutPages fills the result
 * object from the input and the page source; hit tests and the conversions that need a page's
 * place read its rectangles, so it has to run before them. Page y grows upwards and layout y
 * downwards, and window coordinates are layout coordinates less the scroll position. Layout and
 * conversions share one scale and one rotation rule, which must stay in step for a point to
 * survive the way there and back.
 */
#include "book/layout/BookLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/document/geometry/LineGeometry.h"

namespace {

// Running sums are kept in 64 bits and pass through here before they are cut to int.
long long clampCoordinate(long long v) {
  return std::max<long long>(-maxLayoutCoordinate, std::min<long long>(v, maxLayoutCoordinate));
}

// The order of the two edges doesn't matter, and an extent that is zero or not finite counts as
// one unit. 612 units at 96 dpi give 816 pixels. A negative or NaN scale ends as 0, a huge one at
// the upper limit.
int extentPixels(double from, double to, double pixelsPerUnit) {
  double units = to - from;
  if (!std::isfinite(units)) units = 1;
  units = std::fabs(units);
  if (units == 0) units = 1;
  double v = pixelsPerUnit * units + 0.5;
  if (!(v > 0)) return 0;
  return v < maxPageExtent ? (int)v : maxPageExtent;
}

// Floor makes halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int roundPixel(double v) { return TruncToInt(std::floor(v + 0.5)); }

// A pixel of the layout made from a position a document gives (an article bead): rounded and
// kept inside the layout's range, so that sizes and offsets made from it stay inside int.
int layoutPixel(double v) { return (int)clampCoordinate(roundPixel(v)); }

}  // namespace

// A page unit is 1/72 inch times the user unit, so 144 dpi with a user unit of 2 gives 4 pixels. A
// user unit that is zero, negative or not finite counts as 1.
double PagePixelsPerUnit(const PageGeometry& g, double dpi) {
  double unit = g.userUnit > 0 && std::isfinite(g.userUnit) ? g.userUnit : 1;
  return dpi / 72.0 * unit;
}

// Casting a double outside the int range is undefined in C++, so such values are settled before
// the cast; NaN becomes 0.
int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= (double)INT_MAX) return INT_MAX;
  if (v <= (double)INT_MIN) return INT_MIN;
  return (int)v;
}

int TotalRotation(int pageRotate, int viewRotation) {
  // Each wrapped first: their sum cannot overflow.
  return WrapDegrees(WrapDegrees(pageRotate) + WrapDegrees(viewRotation));
}

// The sides are swapped after rounding, so a page has the same two numbers in either position: 816
// x 1056 becomes 1056 x 816.
void PagePixelSize(const PageGeometry& g, float dpi, int viewRotation, int* width, int* height) {
  double k = PagePixelsPerUnit(g, dpi);
  int w = extentPixels(g.box[0], g.box[2], k), h = extentPixels(g.box[1], g.box[3], k);
  int turn = TotalRotation(g.rotate, viewRotation);
  if (turn == 90 || turn == 270) std::swap(w, h);
  *width = w;
  *height = h;
}

// A negative page count is taken as an empty book, and the gap is held to 0..10000 so that the
// sums made with it stay small.
BookLayout::BookLayout(const BookLayoutInput& input, const BookPageSource& src, BookLayoutResult& result)
    : in(input),
      source(src),
      out(result),
      count(std::max(0, src.PageCount())),
      gap(std::max(0, std::min(input.pageGap, 10000))) {}

// A page that does not exist or has no geometry gets size 0 x 0. The spread code takes width 0 as
// the sign of a missing page.
void BookLayout::PageSize(int page, float dpi, int* width, int* height) const {
  PageGeometry g;
  if (page < 1 || page > count || !source.GetPageGeometry(page, &g)) {
    *width = *height = 0;
    return;
  }
  PagePixelSize(g, dpi, in.viewRotation, width, height);
}

int BookLayout::TotalRotationOf(int page) const {
  PageGeometry g;
  if (page < 1 || page > count || !source.GetPageGeometry(page, &g)) return 0;
  return TotalRotation(g.rotate, in.viewRotation);
}

double BookLayout::PixelsPerUnitOf(int page, double dpi) const {
  PageGeometry g;
  if (page < 1 || page > count || !source.GetPageGeometry(page, &g)) return dpi / 72.0;
  return PagePixelsPerUnit(g, dpi);
}

// With the start at the left the spreads are 1-2, 3-4, so page 4 gives 3. Otherwise they are 2-3,
// 4-5, and page 1 gives 0: its spread begins with a page that doesn't exist.
int BookLayout::SpreadStart(int page) const {
  if (in.startAtLeft) return page % 2 == 0 ? page - 1 : page;
  return page / 2 * 2;
}

// A square page turns sideways under both orientation settings, as the comparisons are strict.
bool BookLayout::PageTurnsVertically(int w, int h) const {
  switch (in.pageTurnDir) {
    case kTurnByLandscape:
      return h < w;
    case kTurnByPortrait:
      return w < h;
    case kTurnVertical:
      return true;
    default:
      return false;
  }
}

// One page of the wrong shape is enough to turn the spread sideways. A square page counts as both
// portrait and landscape, and a missing one as neither, so it leaves the choice to its neighbour.
bool BookLayout::SpreadTurnsVertically(int w0, int h0, int w1, int h1) const {
  auto portrait = [](int w, int h) { return w != 0 && h >= w; };
  auto landscape = [](int w, int h) { return w != 0 && w >= h; };
  switch (in.pageTurnDir) {
    case kTurnByLandscape:
      return !(portrait(w0, h0) || portrait(w1, h1));
    case kTurnByPortrait:
      return !(landscape(w0, h0) || landscape(w1, h1));
    case kTurnVertical:
      return true;
    default:
      return false;
  }
}

// Without a start at the left, the first row holds page 1 alone: 4 pages make the rows 1, 2-3 and
// 4, which is 4 / 2 + 1 = 3.
int BookLayout::RowCount() const { return in.startAtLeft ? (count + 1) / 2 : count / 2 + 1; }

// Rows count from 0. A slot without a page gets 0, which PageSize turns into an empty size.
void BookLayout::RowPages(int row, int* lower, int* upper) const {
  int lo = in.startAtLeft ? 2 * row + 1 : 2 * row;
  int hi = lo + 1;
  *lower = lo >= 1 && lo <= count ? lo : 0;
  *upper = hi >= 1 && hi <= count ? hi : 0;
}

// The size is that of the pages alone, without gaps, which LayoutPageModes adds itself.
void BookLayout::GetDocumentSize(float dpi, int page, int* width, int* height, bool* verticalTurn) const {
  // With an article bead a dpi of 0 is used as it is and only a negative one means the current
  // resolution; elsewhere 0 means that too.
  bool current = in.viewMode == 0 && in.hasArticleBead ? dpi < 0 : dpi <= 0;
  if (current) dpi = in.resolution;
  if (page < 0) page = ShownFirstPage();
  long long w = 0, h = 0;
  bool turn = false;
  if (in.viewMode == 3) {
    for (int p = 1; p <= count; ++p) {
      int pw, ph;
      PageSize(p, dpi, &pw, &ph);
      w = std::max<long long>(w, pw);
      h += ph;
    }
  } else if (in.viewMode == 4) {
    // Each column is as wide as its widest page and each row as high as its taller one. Reading
    // from right to left puts the lower page number in the right column.
    long long left = 0, right = 0;
    bool r2l = in.readingOrderR2L;
    for (int row = 0, rows = RowCount(); row < rows; ++row) {
      int lower, upper, lw = 0, lh = 0, uw = 0, uh = 0;
      RowPages(row, &lower, &upper);
      PageSize(lower, dpi, &lw, &lh);
      PageSize(upper, dpi, &uw, &uh);
      left = std::max<long long>(left, r2l ? uw : lw);
      right = std::max<long long>(right, r2l ? lw : uw);
      h += std::max(lh, uh);
    }
    w = left + right;
  } else if (in.viewMode == 0 && in.hasArticleBead) {
    PageGeometry g;
    int p = std::max(1, std::min(page, count));
    if (count > 0 && source.GetPageGeometry(p, &g)) {
      double k = PagePixelsPerUnit(g, dpi);
      // The edges are rounded one by one and then subtracted, as LayoutArticle does, so the size
      // agrees with the bead's rectangle. The 64-bit difference can't overflow.
      w = std::abs((long long)roundPixel((in.articleBead[2] - g.box[0]) * k) -
                   roundPixel((in.articleBead[0] - g.box[0]) * k));
      h = std::abs((long long)roundPixel((in.articleBead[3] - g.box[1]) * k) -
                   roundPixel((in.articleBead[1] - g.box[1]) * k));
      int t = TotalRotation(g.rotate, in.viewRotation);
      if (t == 90 || t == 270) std::swap(w, h);
    }
  } else if (in.viewMode == 2) {
    int first = SpreadStart(page);
    int w0, h0, w1, h1;
    PageSize(first, dpi, &w0, &h0);
    PageSize(first + 1, dpi, &w1, &h1);
    turn = SpreadTurnsVertically(w0, h0, w1, h1);
    // The pages are stacked for a vertical turn and side by side otherwise. A missing page takes
    // the room of the other: page 1 alone, 816 wide, makes a sideways spread of 1632.
    if (turn) {
      w = w0 == 0 ? w1 : w1 == 0 ? w0 : std::max(w0, w1);
      h = w0 == 0 ? 2LL * h1 : w1 == 0 ? 2LL * h0 : (long long)h0 + h1;
    } else {
      w = w0 == 0 ? 2LL * w1 : w1 == 0 ? 2LL * w0 : (long long)w0 + w1;
      h = w0 == 0 ? h1 : w1 == 0 ? h0 : std::max(h0, h1);
    }
  } else {
    int pw, ph;
    PageSize(page, dpi, &pw, &ph);
    w = pw;
    h = ph;
    turn = PageTurnsVertically(pw, ph);
  }
  *width = (int)clampCoordinate(w);
  *height = (int)clampCoordinate(h);
  if (verticalTurn) *verticalTurn = turn;
}

// Continuous modes get one rectangle per page, at index page - 1, and at least one even for an
// empty book. The other modes get two slots, of which the second stays empty unless a spread is
// shown. Centring comes last, since it needs the finished document rectangle.
void BookLayout::LayoutPages() {
  out.pageRects.clear();
  out.articleBeadRect = {0, 0, 0, 0};
  if (in.viewMode >= 3) {
    out.verticalTurn = false;
    out.pageRects.assign(std::max(count, 1), LayoutRect{0, 0, 0, 0});
    if (in.viewMode == 3)
      LayoutColumn();
    else
      LayoutTwoColumns();
    CentreContinuous();
  } else if (in.viewMode == 0 && in.hasArticleBead) {
    out.pageRects.assign(2, LayoutRect{0, 0, 0, 0});
    LayoutArticle();
  } else {
    out.pageRects.assign(2, LayoutRect{0, 0, 0, 0});
    LayoutPageModes();
  }
}

void BookLayout::LayoutArticle() {
  int page = std::max(1, std::min(in.currentPage, count));
  int w, h;
  PageSize(page, in.resolution, &w, &h);
  out.docRect = {0, 0, w, h};
  out.verticalTurn = false;
  PageGeometry g;
  LayoutRect bead = {0, 0, 0, 0};
  if (count > 0 && source.GetPageGeometry(page, &g)) {
    double k = PagePixelsPerUnit(g, in.resolution);
    int x[2], y[2];
    // Turns the two bead corners into pixels from the page's top left. w and h are the size after
    // rotation, so the mirrored cases subtract from the turned sides. Rotation can swap which
    // corner is left or top, hence the sorting afterwards.
    for (int i = 0; i < 2; ++i) {
      int bx = layoutPixel((in.articleBead[2 * i] - g.box[0]) * k);
      int by = layoutPixel((in.articleBead[2 * i + 1] - g.box[1]) * k);
      switch (TotalRotation(g.rotate, in.viewRotation)) {
        case 90:
          x[i] = by, y[i] = bx;
          break;
        case 180:
          x[i] = w - bx, y[i] = by;
          break;
        case 270:
          x[i] = w - by, y[i] = h - bx;
          break;
        default:
          x[i] = bx, y[i] = h - by;
          break;
      }
    }
    bead = {std::min(x[0], x[1]), std::min(y[0], y[1]), std::max(x[0], x[1]), std::max(y[0], y[1])};
  }
  out.docWidth = bead.Width() + 2 * gap;
  out.docHeight = bead.Height() + 2 * gap;
  if (in.centerInWindow) {
    // Moves the bead's corner to the gap, and the page with it: a bead starting at 200 with a gap
    // of 10 shifts everything by -190, so the page itself may begin at a negative place. A window
    // larger than the bead adds half the spare room.
    int dx = gap - bead.left, dy = gap - bead.top;
    if (out.docWidth < in.clientWidth) dx += (in.clientWidth - out.docWidth) / 2;
    if (out.docHeight < in.clientHeight) dy += (in.clientHeight - out.docHeight) / 2;
    out.docRect.Offset(dx, dy);
    bead.Offset(dx, dy);
  }
  out.articleBeadRect = bead;
  out.pageRects[0] = out.docRect;
}

void BookLayout::LayoutPageModes() {
  int first = ShownFirstPage();
  int W, H;
  bool turn;
  GetDocumentSize(in.resolution, first, &W, &H, &turn);
  out.verticalTurn = turn;
  LayoutRect d = {gap, gap, W + gap, H + gap};
  out.docWidth = W + 2 * gap;
  out.docHeight = H + 2 * gap;
  if (in.centerInWindow) {
    d.Offset(out.docWidth < in.clientWidth ? (in.clientWidth - out.docWidth) / 2 : 0,
             out.docHeight < in.clientHeight ? (in.clientHeight - out.docHeight) / 2 : 0);
  }
  out.docRect = d;
  if (in.viewMode != 2) {
    out.pageRects[0] = d;
    out.pageRects[0].right -= 1;
    return;
  }
  // Both slots start as the whole spread and are then cut along the turning direction, and centred
  // across it.
  int start = SpreadStart(first);
  int w0, h0, w1, h1;
  PageSize(start, in.resolution, &w0, &h0);
  PageSize(start + 1, in.resolution, &w1, &h1);
  bool noFirst = w0 == 0, noSecond = w1 == 0;
  // A missing page leaves its slot empty but sized like the other page.
  int sw0 = noFirst ? w1 : w0, sh0 = noFirst ? h1 : h0;
  int sw1 = noSecond ? w0 : w1, sh1 = noSecond ? h0 : h1;
  LayoutRect r0 = d, r1 = d;
  if (turn) {
    // The first page is measured from the top and the second from the bottom. When one is missing,
    // the height is twice that of the other, so both formulas meet in the middle.
    r0.bottom = noFirst ? d.bottom - h1 : d.top + h0;
    r1.top = noSecond ? d.top + h0 : d.bottom - h1;
    auto centreX = [&](LayoutRect& r, int width) {
      if (width < d.Width()) {
        r.left += (d.Width() - width) / 2;
        r.right = r.left + width;
      }
    };
    centreX(r0, sw0);
    centreX(r1, sw1);
  } else {
    // Right to left puts the first page at the right edge, so its left side is the one that moves;
    // the second page mirrors it.
    if (in.readingOrderR2L) {
      r0.left = noFirst ? d.left + w1 : d.right - w0;
      r1.right = noSecond ? d.right - w0 : d.left + w1;
    } else {
      r0.right = noFirst ? d.right - w1 : d.left + w0;
      r1.left = noSecond ? d.left + w0 : d.right - w1;
    }
    auto centreY = [&](LayoutRect& r, int height) {
      if (height < d.Height()) {
        r.top += (d.Height() - height) / 2;
        r.bottom = r.top + height;
      }
    };
    centreY(r0, sh0);
    centreY(r1, sh1);
  }
  out.pageRects[0] = r0;
  out.pageRects[1] = r1;
}

// A gap goes above and below each page, so neighbours stand two gaps apart. Pages begin at x 0 in
// the first pass because the widest is not yet known. At the coordinate limit, later pages
// collapse to no height instead of overflowing.
void BookLayout::LayoutColumn() {
  long long y = 0;
  int widest = 0;
  for (int p = 1; p <= count; ++p) {
    int w, h;
    PageSize(p, in.resolution, &w, &h);
    y = clampCoordinate(y + gap);
    long long bottom = clampCoordinate(y + h);
    out.pageRects[p - 1] = {0, (int)y, w, (int)bottom};
    y = clampCoordinate(bottom + gap);
    widest = std::max(widest, w);
  }
  for (int p = 1; p <= count; ++p) {
    LayoutRect& r = out.pageRects[p - 1];
    // With a widest page of 800 and a gap of 10, a page 600 wide starts at 10 + 100 = 110.
    r.Offset(gap + (widest - r.Width()) / 2, 0);
  }
  out.docRect = {0, 0, widest + 2 * gap, (int)y};
}

void BookLayout::LayoutTwoColumns() {
  bool r2l = in.readingOrderR2L;
  long long y = 0;
  int leftMax = 0, rightMax = 0;
  for (int row = 0, rows = RowCount(); row < rows; ++row) {
    int lower, upper, lw = 0, lh = 0, uw = 0, uh = 0;
    RowPages(row, &lower, &upper);
    PageSize(lower, in.resolution, &lw, &lh);
    PageSize(upper, in.resolution, &uw, &uh);
    y = clampCoordinate(y + gap);
    int rowHeight = std::max(lh, uh);
    // The slot is stored in left, right for now: left-slot pages get their final place once
    // the widest left page is known.
    auto place = [&](int page, int w, int h) {
      if (page < 1) return;
      // The shorter page of a row is centred against the taller one.
      int top = (int)clampCoordinate(y + (rowHeight - h) / 2);
      out.pageRects[page - 1] = {0, top, w, (int)clampCoordinate((long long)top + h)};
    };
    place(lower, lw, lh);
    place(upper, uw, uh);
    leftMax = std::max(leftMax, r2l ? uw : lw);
    rightMax = std::max(rightMax, r2l ? lw : uw);
    y = clampCoordinate(y + rowHeight + gap);
  }
  // Left pages end at the common inner edge and right pages begin half a gap after it. With a
  // widest left page of 800 and a gap of 10, a left page of 600 covers 200 to 800 and right pages
  // start at 805, before the outer gap moves them by 10.
  for (int p = 1; p <= count; ++p) {
    LayoutRect& r = out.pageRects[p - 1];
    int w = r.Width();
    bool lowerOfRow = in.startAtLeft ? p % 2 == 1 : p % 2 == 0;
    bool leftSlot = lowerOfRow != r2l;
    if (leftSlot) {
      r.left = leftMax - w;
      r.right = leftMax;
    } else {
      r.left = leftMax + gap / 2;
      r.right = r.left + w;
    }
    r.Offset(gap, 0);
  }
  out.docRect = {0, 0, leftMax + rightMax + 2 * gap + gap / 2, (int)y};
}

// The recorded size is that of the content without the centring margin. The document and its pages
// have to move by the same amount, or hit tests would miss.
void BookLayout::CentreContinuous() {
  out.docWidth = out.docRect.Width();
  out.docHeight = out.docRect.Height();
  if (!in.centerInWindow) return;
  int dx = out.docWidth < in.clientWidth ? (in.clientWidth - out.docWidth) / 2 : 0;
  int dy = out.docHeight < in.clientHeight ? (in.clientHeight - out.docHeight) / 2 : 0;
  if (!dx && !dy) return;
  out.docRect.Offset(dx, dy);
  for (LayoutRect& r : out.pageRects) r.Offset(dx, dy);
}

// A page outside the range gets the nearest rectangle, not an empty one, so callers for which this
// matters test the page number themselves. In a spread, numbers past the second page give the
// second slot.
LayoutRect BookLayout::GetPageLayoutRect(int page) const {
  if (out.pageRects.empty()) return {0, 0, 0, 0};
  size_t index;
  if (IsPageMode()) {
    int first = ShownFirstPage();
    index = in.viewMode == 2 ? (size_t)std::max(0, std::min(page - first, 1)) : 0;
  } else {
    index = (size_t)(std::max(1, std::min(page, count)) - 1);
  }
  return index < out.pageRects.size() ? out.pageRects[index] : LayoutRect{0, 0, 0, 0};
}

bool BookLayout::IsPageVisible(int page) const {
  if (IsPageMode()) {
    int first = ShownFirstPage();
    return page == first || (in.viewMode == 2 && page == first + 1);
  }
  if (page < 1 || page > count || (size_t)page > out.pageRects.size()) return false;
  // The window in layout coordinates; the rectangles don't contain the scroll position.
  LayoutRect client = {in.scrollX, in.scrollY, in.scrollX + in.clientWidth, in.scrollY + in.clientHeight};
  return out.pageRects[page - 1].Meets(client);
}

// For current page 3 this gives 3-4 with the start at the left and 2-3 without, where page 1
// stands alone. The last page is held to the page count.
void BookLayout::GetSpreadPages(int* first, int* last) const {
  int current = in.currentPage;
  *first = *last = current;
  if ((in.viewMode != 2 && in.viewMode != 4) || count < 1) return;
  if (in.startAtLeft) {
    int d = (current - 1) / 2 * 2;
    *first = d + 1;
    *last = std::min(d + 2, count);
  } else if (current != 1) {
    int d = current / 2 * 2;
    *first = d;
    *last = std::min(d + 1, count);
  }
}

void BookLayout::GetVisiblePageRange(int* first, int* last) const {
  int current = in.currentPage;
  if (count < 1) {
    *first = *last = current;
    return;
  }
  int a, b;
  if (IsPageMode()) {
    a = ShownFirstPage();
    b = in.viewMode == 2 ? a + 1 : a;
  } else {
    // Outwards from the current page while pages are visible, over at most one invisible
    // page in a row; then each end back to its last visible page.
    auto scan = [&](int step) {
      int end = current, missed = 0;
      // In two columns a short page can lie outside the window while the tall one beside it is
      // still in view, so a single miss must not end the search.
      for (int p = current + step; p >= 1 && p <= count; p += step) {
        if (IsPageVisible(p)) {
          end = p;
          missed = 0;
        } else if (++missed == 2) {
          break;
        }
      }
      return end;
    };
    a = scan(-1);
    b = scan(1);
  }
  *first = std::max(1, std::min(a, count));
  *last = std::max(*first, std::min(b, count));
}

// Needs at least one page and rectangles in page order. Points above the first page give page 1,
// and those below the last give the last page.
int BookLayout::HitTestColumn(int y) const {
  const std::vector<LayoutRect>& r = out.pageRects;
  if (y < r[0].bottom) return 1;
  // Each page's rectangle extended by the gap above and below: the extended ranges follow
  // each other without holes, so the first that reaches below y is the answer.
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if ((long long)r[mid].bottom + gap > y)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo < count && (long long)r[lo].top - gap <= y) return lo + 1;
  return count;
}

int BookLayout::HitTestTwoColumns(int x, int y) const {
  const std::vector<LayoutRect>& r = out.pageRects;
  // The vertical reach of a row, in 64 bits because the gap is added at the coordinate limit. An
  // empty slot is left out.
  auto band = [&](int row, long long* top, long long* bottom) {
    int lower, upper;
    RowPages(row, &lower, &upper);
    *top = LLONG_MAX;
    *bottom = LLONG_MIN;
    for (int p : {lower, upper}) {
      if (p < 1) continue;
      *top = std::min<long long>(*top, (long long)r[p - 1].top - gap);
      *bottom = std::max<long long>(*bottom, (long long)r[p - 1].bottom + gap);
    }
  };
  // A row's band is its taller page extended by the gap, and the bands follow each other, so
  // the first row reaching below y is the only one that can match.
  int lo = 0, hi = RowCount();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    long long top, bottom;
    band(mid, &top, &bottom);
    if (bottom > y)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo < RowCount()) {
    int lower, upper;
    RowPages(lo, &lower, &upper);
    auto matches = [&](int p) {
      return p >= 1 && (long long)r[p - 1].top - gap <= y && y < (long long)r[p - 1].bottom + gap;
    };
    bool r2l = in.readingOrderR2L;
    int leftPage = r2l ? upper : lower, rightPage = r2l ? lower : upper;
    bool l = matches(leftPage), rt = matches(rightPage);
    // The space between the columns is half a gap wide, so the border lies a quarter gap before
    // the right page: with a gap of 20, the last 5 pixels before it already belong to it.
    if (l && rt) return (long long)x + gap / 4 < r[rightPage - 1].left ? leftPage : rightPage;
    if (rt) return rightPage;
    if (l) return leftPage;
  }
  // No page of a row matched: the point is above the first row or below the last.
  return y >= r[0].bottom ? count : 1;
}

// A page passed in can settle the answer without a test. In page modes it has to be on show, else
// the current page is used; in continuous modes a positive number is taken, and 0 counts as none.
// The result is held to the page range, with 1 for an empty book, and is also written back.
int BookLayout::HitTestPage(int* page, int x, int y) const {
  int result;
  int given = page ? *page : -1;
  if (IsPageMode()) {
    int first = ShownFirstPage();
    if (given >= 0) {
      result = given == first || (in.viewMode == 2 && given == first + 1) ? given : in.currentPage;
    } else {
      result = in.currentPage;
      int slots = in.viewMode == 2 ? 2 : 1;
      for (int i = 0; i < slots && (size_t)i < out.pageRects.size(); ++i) {
        if (out.pageRects[i].Contains(x, y)) {
          result = first + i;
          break;
        }
      }
    }
  } else if (given > 0) {
    result = given;
  } else if (count < 1 || out.pageRects.size() < (size_t)count) {
    result = 1;
  } else {
    result = in.viewMode == 3 ? HitTestColumn(y) : HitTestTwoColumns(x, y);
  }
  result = std::max(1, std::min(result, std::max(count, 1)));
  if (page) *page = result;
  return result;
}

// Undoes the rotation: at 90 degrees the page's x runs down the rectangle and its y to the right.
// Without rotation at 96 dpi, 80 pixels from the left edge are 60 units. Points outside the
// rectangle are converted too, and an angle that isn't a quarter turn leaves 0, 0.
bool BookLayout::PointInRectToPage(int page, const LayoutRect& r, int x, int y, double* px,
                                   double* py) const {
  PageGeometry g;
  *px = *py = 0;
  if (!source.GetPageGeometry(page, &g)) return false;
  double k = PagePixelsPerUnit(g, in.resolution);
  // Guards the divisions below against a zero, negative or NaN scale.
  if (!(k > 0)) return false;
  double cx = g.box[0], cy = g.box[1];
  switch (TotalRotation(g.rotate, in.viewRotation)) {
    case 0:
      *px = cx + (x - r.left) / k, *py = cy + (r.bottom - y) / k;
      break;
    case 90:
      *px = cx + (y - r.top) / k, *py = cy + (x - r.left) / k;
      break;
    case 180:
      *px = cx + (r.right - x) / k, *py = cy + (y - r.top) / k;
      break;
    case 270:
      *px = cx + (r.bottom - y) / k, *py = cy + (r.right - x) / k;
      break;
    default:
      break;
  }
  return true;
}

bool BookLayout::DocToPagePoint(int x, int y, int* page, float* px, float* py) const {
  // No page is passed in, so the place alone decides.
  int p = HitTestPage(nullptr, x, y);
  double dx, dy;
  PointInRectToPage(p, GetPageLayoutRect(p), x, y, &dx, &dy);
  *page = count > 0 ? p : 0;
  *px = (float)dx;
  *py = (float)dy;
  return *page > 0;
}

// The inverse of PointInRectToPage, case by case; a change to one needs the same change in the
// other. Fractions are cut off towards zero.
LayoutPoint BookLayout::PageToDocPoint(int page, double x, double y) const {
  PageGeometry g;
  LayoutRect r = GetPageLayoutRect(page);
  if (page < 1 || page > count || !source.GetPageGeometry(page, &g)) return {0, 0};
  double k = PagePixelsPerUnit(g, in.resolution);
  double dx = (x - g.box[0]) * k, dy = (y - g.box[1]) * k;
  switch (TotalRotation(g.rotate, in.viewRotation)) {
    case 0:
      return {TruncToInt(r.left + dx), TruncToInt(r.bottom - dy)};
    case 90:
      return {TruncToInt(r.left + dy), TruncToInt(r.top + dx)};
    case 180:
      return {TruncToInt(r.right - dx), TruncToInt(r.top + dy)};
    case 270:
      return {TruncToInt(r.right - dy), TruncToInt(r.bottom - dx)};
    default:
      return {0, 0};
  }
}

LayoutRect BookLayout::PageRectToDoc(int page, const double* rect) const {
  PageGeometry g;
  if (page < 1 || page > count || !source.GetPageGeometry(page, &g)) return {0, 0, 0, 0};
  int t = TotalRotation(g.rotate, in.viewRotation);
  if (t % 90 != 0) return {0, 0, 0, 0};
  // Two opposite corners are enough for quarter turns, but rotation may exchange them, so they are
  // sorted again.
  LayoutPoint a = PageToDocPoint(page, rect[0], rect[1]), b = PageToDocPoint(page, rect[2], rect[3]);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The hit test wants layout coordinates, so the scroll position is added. The page's rectangle is
// then moved the other way, which lets the window point be used unchanged for the conversion.
int BookLayout::ViewToPagePoint(int x, int y, int* page, float* px, float* py) const {
  int p = HitTestPage(page, (int)clampCoordinate((long long)x + in.scrollX),
                      (int)clampCoordinate((long long)y + in.scrollY));
  LayoutRect r = GetPageLayoutRect(p);
  r.Offset(-in.scrollX, -in.scrollY);
  double dx, dy;
  PointInRectToPage(p, r, x, y, &dx, &dy);
  *px = (float)dx;
  *py = (float)dy;
  return p;
}

// The centre of the rectangle chooses the page, and both corners are converted in that page, even
// where they reach over a neighbour. The sums are made in 64 bits.
int BookLayout::ViewToPageRect(const LayoutRect& client, int* page, double* rect) const {
  long long cx = ((long long)client.left + client.right) / 2,
            cy = ((long long)client.top + client.bottom) / 2;
  int p = HitTestPage(page, (int)clampCoordinate(cx + in.scrollX), (int)clampCoordinate(cy + in.scrollY));
  LayoutRect r = GetPageLayoutRect(p);
  r.Offset(-in.scrollX, -in.scrollY);
  double x0, y0, x1, y1;
  PointInRectToPage(p, r, client.left, client.top, &x0, &y0);
  PointInRectToPage(p, r, client.right, client.bottom, &x1, &y1);
  rect[0] = std::min(x0, x1);
  rect[1] = std::min(y0, y1);
  rect[2] = std::max(x0, x1);
  rect[3] = std::max(y0, y1);
  return p;
}

// Gives pixels from the top left of the page's own image. The page's rotation is applied but the
// view's is left out, and the distances are taken from the box edges, so no layout is needed.
bool BookLayout::ImagePoint(const PageGeometry& g, double k, double x, double y, double* ix,
                            double* iy) const {
  switch (TotalRotation(g.rotate, 0)) {
    case 0:
      *ix = (x - g.box[0]) * k, *iy = (g.box[3] - y) * k;
      return true;
    case 90:
      *ix = (y - g.box[1]) * k, *iy = (x - g.box[0]) * k;
      return true;
    case 180:
      *ix = (g.box[2] - x) * k, *iy = (y - g.box[1]) * k;
      return true;
    case 270:
      *ix = (g.box[3] - y) * k, *iy = (g.box[2] - x) * k;
      return true;
    default:
      *ix = *iy = 0;
      return false;
  }
}

// Points are pairs of x and y. For a page that doesn't exist the outputs are still written, as 0,
// 0.
void BookLayout::PagePointsToImage(int page, const double* points, LayoutPoint* outPoints, int n,
                                   float dpi) const {
  PageGeometry g;
  bool have = page >= 1 && page <= count && source.GetPageGeometry(page, &g);
  for (int i = 0; i < n; ++i) {
    double ix = 0, iy = 0;
    if (have) ImagePoint(g, PagePixelsPerUnit(g, dpi), points[2 * i], points[2 * i + 1], &ix, &iy);
    outPoints[i] = {TruncToInt(ix + 0.5), TruncToInt(iy + 0.5)};
  }
}

void BookLayout::PagePointsToImageF(int page, const float* points, LayoutPoint* outPoints, int n,
                                    float dpi) const {
  for (int i = 0; i < n; ++i) {
    double p[2] = {points[2 * i], points[2 * i + 1]};
    PagePointsToImage(page, p, &outPoints[i], 1, dpi);
  }
}

LayoutRect BookLayout::PageRectToImage(int page, const double* rect, float dpi) const {
  PageGeometry g;
  if (page < 1 || page > count || !source.GetPageGeometry(page, &g)) return {0, 0, 0, 0};
  double k = PagePixelsPerUnit(g, dpi), x0, y0, x1, y1;
  ImagePoint(g, k, rect[0], rect[1], &x0, &y0);
  ImagePoint(g, k, rect[2], rect[3], &x1, &y1);
  // Edges are floored where single points are rounded: 10.7 becomes 10 here and 11 there. Two
  // rectangles that share an edge on the page share it in pixels too.
  return {TruncToInt(std::floor(std::min(x0, x1))), TruncToInt(std::floor(std::min(y0, y1))),
          TruncToInt(std::floor(std::max(x0, x1))), TruncToInt(std::floor(std::max(y0, y1)))};
}

// Works in two steps: to the image with the page's rotation, then by the view's rotation into the
// rectangle, which already has the turned size. At 90 degrees the image's top left corner lands at
// the top right.
void BookLayout::PageToViewPoints(int page, const double* points, LayoutPoint* outPoints, int n) const {
  LayoutRect r = GetPageLayoutRect(page);
  r.Offset(-in.scrollX, -in.scrollY);
  int view = TotalRotation(in.viewRotation, 0);
  for (int i = 0; i < n; ++i) {
    LayoutPoint im;
    PagePointsToImage(page, &points[2 * i], &im, 1, in.resolution);
    switch (view) {
      case 90:
        outPoints[i] = {r.right - im.y, r.top + im.x};
        break;
      case 180:
        outPoints[i] = {r.right - im.x, r.bottom - im.y};
        break;
      case 270:
        outPoints[i] = {r.left + im.y, r.bottom - im.x};
        break;
      default:
        outPoints[i] = {r.left + im.x, r.top + im.y};
        break;
    }
  }
}

LayoutPoint BookLayout::PageToViewPoint(int page, float x, float y) const {
  double p[2] = {x, y};
  LayoutPoint result;
  PageToViewPoints(page, p, &result, 1);
  return result;
}

// Turns the rectangle as a whole. At 90 degrees the image's bottom edge becomes the left one and
// the sides change places: an area from 10, 20 to 110, 70 becomes 50 wide and 100 high, starting
// 70 left of the page's right edge.
LayoutRect BookLayout::PageToViewRect(int page, const double* rect) const {
  LayoutRect im = PageRectToImage(page, rect, in.resolution);
  LayoutRect r = GetPageLayoutRect(page);
  r.Offset(-in.scrollX, -in.scrollY);
  int w = im.Width(), h = im.Height();
  switch (TotalRotation(in.viewRotation, 0)) {
    case 90:
      return {r.right - im.bottom, r.top + im.left, r.right - im.bottom + h, r.top + im.left + w};
    case 180:
      return {r.right - im.right, r.bottom - im.bottom, r.right - im.right + w, r.bottom - im.bottom + h};
    case 270:
      return {r.left + im.top, r.bottom - im.right, r.left + im.top + h, r.bottom - im.right + w};
    default:
      return {r.left + im.left, r.top + im.top, r.left + im.left + w, r.top + im.top + h};
  }
}
