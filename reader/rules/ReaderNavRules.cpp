/*
 * Computes, without touching any window, where a skinned scroll bar's thumb goes and what pointer
 * and wheel input does to it, and how a folding button bar is laid out, moved and shaped.
 * ScrollBarGeometryFor comes first: its result is handed to the functions that turn positions into
 * thumb pixels and back, and tracking and wheel steps work on thumb pixels before ending in a
 * position. For the quick bar, QuickLayout combines the column, the background height and the open
 * groups, and QuickWindowRect turns that layout into a window rectangle. QuickOpaqueRuns feeds
 * QuickJoinRows. Nothing is remembered between calls, so the caller keeps the thumb, the drag
 * start and the open groups.
 */
#include "reader/rules/ReaderNavRules.h"

#include <algorithm>
#include <climits>

namespace kv::reader {

namespace {

// Saturates instead of wrapping, so a product too large for an int stays at the far end and keeps
// its sign for the range checks that follow.
int ToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

// ---- The scroll bar

ScrollRangeAction ScrollRangeActionFor(int oldTotal, int oldPage, int total, int page) {
  // An unchanged range is answered before the disable test, so setting the same unusable range
  // twice reports kUnchanged the second time.
  if (total == oldTotal && page == oldPage) return ScrollRangeAction::kUnchanged;
  if (page >= total || total <= kScrollBarLineSize) return ScrollRangeAction::kDisable;
  return ScrollRangeAction::kApply;
}

ScrollBarGeometry ScrollBarGeometryFor(int total, int page, int trackLength) {
  ScrollBarGeometry g;
  // An empty range leaves every figure 0. This also keeps total from being a zero divisor below,
  // and the conversions test it again for the same reason.
  if (total <= 0) return g;
  g.total = total;
  g.page = std::clamp(page, 0, total);
  g.maximum = total - g.page;
  g.trackLength = std::max(trackLength, 0);
  const int64_t length = g.trackLength;
  // Travel and thumb are the track's shares of the maximum and the page. Total 1000, page 100 and
  // track 200 give maximum 900, travel 180, thumb 20 and a line step of 4 pixels.
  g.travel = ToInt(length * g.maximum / total);
  g.thumbLength = ToInt(length * g.page / total);
  g.lineStep = ToInt(length * kScrollBarLineSize / total);
  // A track shorter than the minimum thumb caps the minimum, so the thumb never outgrows its track
  // and travel cannot go negative.
  const int minimum = std::min<int>(kScrollBarMinThumb, g.trackLength);
  if (g.thumbLength < minimum) {
    g.thumbLength = minimum;
    // The raised thumb takes pixels from the travel, so the plain share of the track no longer
    // fits. Total 100000, page 500 and track 200 give a thumb of 1, raised to 8, and a travel of
    // 192 that now stands for the whole maximum of 99500.
    g.travel = g.trackLength - g.thumbLength;
    g.thumbRaised = true;
    if (g.maximum > 0 && g.travel > 0) g.lineStep = ToInt(int64_t(g.travel) * kScrollBarLineSize / g.maximum);
  }
  return g;
}

int ScrollClampPosition(const ScrollBarGeometry& g, int position) {
  return std::clamp(position, 0, std::max(g.maximum, 0));
}

int ScrollThumbFor(const ScrollBarGeometry& g, int position) {
  if (g.total <= 0) return 0;
  const int64_t p = ScrollClampPosition(g, position);
  // The scale must match the one ScrollPositionFor inverts: travel over maximum for a raised
  // thumb, track over total otherwise. With travel 192 and maximum 99500, position 49750 lands on
  // pixel 96.
  if (g.thumbRaised) return g.maximum > 0 ? ToInt(int64_t(g.travel) * p / g.maximum) : 0;
  return ToInt(int64_t(g.trackLength) * p / g.total);
}

int ScrollPositionFor(const ScrollBarGeometry& g, int thumb) {
  if (g.total <= 0) return 0;
  // The end of travel is matched exactly because rounding down would fall short of it. Total 1000,
  // page 100 and track 333 give travel 299, and 299 * 1000 / 333 is 897, not the maximum of 900.
  if (thumb == g.travel) return g.maximum;
  if (thumb <= 0) return 0;
  if (g.trackLength <= 0) return 0;
  int64_t p;
  if (g.thumbRaised)
    p = g.travel > 0 ? int64_t(thumb) * g.maximum / g.travel : 0;
  else
    p = int64_t(thumb) * g.total / g.trackLength;
  return ScrollClampPosition(g, ToInt(p));
}

int64_t ScrollTrackThumb(const ScrollBarGeometry& g, ScrollTrackMode mode, int thumb, int cursor,
                         int dragStartThumb, int dragStartCursor) {
  const int64_t t = thumb;
  switch (mode) {
    case ScrollTrackMode::kLineUp:
      return t - g.lineStep;
    case ScrollTrackMode::kLineDown:
      return t + g.lineStep;
    case ScrollTrackMode::kPageUp:
      return t - g.thumbLength;
    case ScrollTrackMode::kPageDown:
      return t + g.thumbLength;
    case ScrollTrackMode::kDrag:
      // The distance between the pointer and the thumb's start is kept during a drag: a thumb at
      // 50 pressed at 60 goes to 65 when the pointer reaches 75.
      return int64_t(dragStartThumb) + cursor - dragStartCursor;
    case ScrollTrackMode::kTop:
      return 0;
    case ScrollTrackMode::kBottom:
      return g.travel;
    default:
      return t;
  }
}

int ScrollTrackPosition(const ScrollBarGeometry& g, ScrollTrackMode mode, int thumb, int cursor,
                        int dragStartThumb, int dragStartCursor) {
  const int64_t t = ScrollTrackThumb(g, mode, thumb, cursor, dragStartThumb, dragStartCursor);
  // A thumb past the end of travel is at the end: exactly the maximum.
  if (t >= g.travel) return g.maximum;
  // A step above the top arrives here as a negative pixel, which ScrollPositionFor turns into
  // position 0.
  return ScrollPositionFor(g, ToInt(t));
}

ScrollTrackMode ScrollPressMode(const ScrollBarGeometry& g, int thumb, int cursor) {
  if (cursor < thumb) return ScrollTrackMode::kPageUp;
  // The thumb's end is exclusive: for a thumb at 50 of length 20, a press at 69 drags and one at
  // 70 pages down. ScrollRepeatTick uses the same bounds.
  if (int64_t(cursor) >= int64_t(thumb) + g.thumbLength) return ScrollTrackMode::kPageDown;
  return ScrollTrackMode::kDrag;
}

ScrollRepeat ScrollRepeatTick(const ScrollBarGeometry& g, ScrollTrackMode mode, int thumb, int cursor) {
  ScrollRepeat r;
  const int64_t end = int64_t(thumb) + g.thumbLength;
  if (cursor >= thumb && cursor < end) {
    r.stop = true;
    return r;
  }
  // Paging goes on while the pointer is still on the side the mode moves towards. Once the thumb
  // has jumped past the pointer, the tick neither steps nor stops.
  if (mode == ScrollTrackMode::kPageUp && cursor < thumb) r.step = true;
  if (mode == ScrollTrackMode::kPageDown && cursor >= end) r.step = true;
  return r;
}

bool ScrollRepeatAtEnd(const ScrollBarGeometry& g, ScrollTrackMode mode, int position) {
  if (mode == ScrollTrackMode::kPageUp) return position <= 0;
  if (mode == ScrollTrackMode::kPageDown) return position >= g.maximum;
  return false;
}

std::optional<int> ScrollWheelPosition(const ScrollBarGeometry& g, int thumb, int delta, int wheelLines) {
  if (delta == 0 || g.travel <= 0) return std::nullopt;
  // Multiplying before dividing by the 120 units of a notch keeps partial notches: a delta of 40
  // at 3 lines a notch is one line. A positive delta moves the thumb towards the top.
  const int64_t lines = int64_t(delta) * wheelLines / 120;
  const int64_t t = int64_t(thumb) - lines * g.lineStep;
  if (t >= g.travel) return g.maximum;
  if (t < 0) return 0;
  return ScrollPositionFor(g, ToInt(t));
}

bool ScrollPictureUsable(int width, int height) {
  // The lowest row ScrollThumbSlices cuts is 2 * width, hence the 2 * width + 1 rows. A width of
  // at least 2 keeps the half-width end pieces from being empty.
  return width >= 2 && width <= 4096 && height >= 2 * width + 1 && height <= 65536;
}

std::vector<ScrollSlice> ScrollThumbSlices(int w, int length) {
  std::vector<ScrollSlice> s;
  if (w < 2 || length <= 0) return s;
  const int half = w / 2;
  if (w < length) {
    s.push_back({0, half, false, 0, half});
    s.push_back({0, half, true, length - half, half});
    if (4 * w < length) {
      // This filler runs on beneath the piece drawn at w, so the order of the pieces matters. With
      // w 20 and length 100 it covers rows 10 to 29, and the piece at 20 then overdraws its second
      // half.
      s.push_back({half, 1, false, half, w});
      s.push_back({half, 1, false, length - w, half});
      s.push_back({w, w, false, w, w});
      s.push_back({w, w, true, length - 2 * w, w});
      s.push_back({2 * w, 1, false, 2 * w, length - 4 * w});
    } else {
      s.push_back({half, 1, false, half, length - w});
    }
  } else {
    // A thumb no longer than the picture is wide has no room for a middle, so the two ends are
    // scaled to share it: length 15 splits into 7 and 8. At length 1 the upper part is empty and
    // is left out.
    const int top = length / 2;
    if (top > 0) s.push_back({0, half, false, 0, top});
    s.push_back({0, half, true, top, length - top});
  }
  return s;
}

std::vector<ScrollSlice> ScrollChannelSlices(int w, int height, int length, bool caps) {
  std::vector<ScrollSlice> s;
  if (w < 2 || length <= 0 || height < 2 * w + 1) return s;
  const int half = w / 2;
  // The cap is the picture's last half-width of rows and the body the single row above it: width
  // 20 and height 60 give body row 49 and cap rows 50 to 59.
  const int body = height - half - 1;
  const int cap = height - half;
  if (w < length) {
    if (caps) {
      s.push_back({body, 1, false, half, length - w});
      s.push_back({cap, half, false, length - half, half});
      s.push_back({cap, half, true, 0, half});
    } else {
      s.push_back({body, 1, false, 0, length});
    }
  } else {
    // A track this short gets both ends whatever caps says.
    const int top = length / 2;
    // The top end is the cap turned over, the bottom end the cap as it is.
    if (top > 0) s.push_back({cap, half, true, 0, top});
    s.push_back({cap, half, false, top, length - top});
  }
  return s;
}

// ---- The quick bar

const std::vector<QuickButtonInfo>& QuickButtons() {
  // Built once and never changed, so the pointers FindQuickButton returns stay valid. The order is
  // not the order on screen: 41016 stands after 41015 here but belongs to group B in the column.
  static const std::vector<QuickButtonInfo> buttons = {
      {41001, L"Quick\\QuickBtn_01.bmp", 40},    {41002, L"Quick\\QuickBtn_02.bmp", 40},
      {41003, L"Quick\\QuickBtn_03.bmp", 40},    {41009, L"Quick\\QuickBtn_03_1.bmp", 28},
      {41010, L"Quick\\QuickBtn_03_2.bmp", 28},  {41011, L"Quick\\QuickBtn_03_3.bmp", 28},
      {41004, L"Quick\\QuickBtn_04.bmp", 40},    {41005, L"Quick\\QuickBtn_04_2.bmp", 28},
      {41006, L"Quick\\QuickBtn_04_3.bmp", 28},  {41007, L"Quick\\QuickBtn_04_4.bmp", 28},
      {41008, L"Quick\\QuickBtn_04_5.bmp", 28},  {41012, L"Quick\\QuickBtn_05.bmp", 40},
      {41013, L"Quick\\QuickBtn_06.bmp", 40},    {41014, L"Quick\\QuickBtn_07.bmp", 40},
      {41015, L"Quick\\QuickBtn_08.bmp", 40},    {41016, L"Quick\\QuickBtn_04_1.bmp", 28},
      {41017, L"Quick\\QuickBtn_09.bmp", 40},    {41018, L"Quick\\QuickBtn_10.bmp", 40},
      {41019, L"Quick\\quick_btn_7_sl.bmp", 40}, {41020, L"Quick\\quick_btn_8_ppt.bmp", 40},
  };
  return buttons;
}

const QuickButtonInfo* FindQuickButton(int id) {
  for (const QuickButtonInfo& b : QuickButtons())
    if (b.id == id) return &b;
  return nullptr;
}

std::optional<std::vector<QuickColumnEntry>> QuickColumn(int kind) {
  using P = QuickPlace;
  const std::vector<QuickColumnEntry> groupA = {
      {41009, P::kGroupA}, {41010, P::kGroupA}, {41011, P::kGroupA}};
  std::vector<QuickColumnEntry> groupB = {{41016, P::kGroupB},
                                          {41005, P::kGroupB},
                                          {41006, P::kGroupB},
                                          {41007, P::kGroupB},
                                          {41008, P::kGroupB}};
  // Kind 12 moves 41016 from the front of group B to its end.
  if (kind == 12) std::rotate(groupB.begin(), groupB.begin() + 1, groupB.end());
  std::vector<int> head, tail;
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 12:
      head = {41001, 41002};
      break;
    case 4:
    case 10:
      head = {41017, 41018, 41001, 41002};
      break;
    case 8:
    case 9:
      head = {41001, 41002, 41015};
      break;
    case 11:
      head = {41013, 41014, 41001, 41002};
      break;
    default:
      return std::nullopt;
  }
  // These additions depend on the head chosen above: kind 10 ends up as 41017, 41018, 41001,
  // 41002, 41015, and kind 12 as 41014, 41001, 41002.
  if (kind == 10) head.push_back(41015);
  if (kind == 12) head.insert(head.begin(), 41014);
  tail = {41012};
  if (kind == 6 || kind == 7) tail.push_back(41019);
  if (kind == 7) tail.push_back(41020);

  std::vector<QuickColumnEntry> column;
  for (int id : head) column.push_back({id, P::kMain});
  column.push_back({41003, P::kMain});
  column.insert(column.end(), groupA.begin(), groupA.end());
  column.push_back({41004, P::kMain});
  column.insert(column.end(), groupB.begin(), groupB.end());
  for (int id : tail) column.push_back({id, P::kMain});
  return column;
}

int QuickBackgroundHeight(int kind) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
      // The height has to hold the kind's full column. Kind 0 has five buttons of 40 and groups of
      // 84 and 140, 424 rows in all, which end at 503 when started at 79.
      return 505;
    case 4:
    case 7:
    case 11:
      return 585;
    case 6:
    case 8:
    case 9:
    case 12:
      return 544;
    case 10:
      return 624;
    default:
      return 0;
  }
}

std::wstring QuickFamily(int kind) {
  switch (QuickBackgroundHeight(kind)) {
    case 505:
      return L"505";
    case 585:
      // The picture's name says 582 although the height is 585, so the name cannot be built from
      // the height.
      return L"582";
    case 544:
      return L"544";
    case 624:
      return L"624";
    default:
      return L"";
  }
}

std::wstring QuickBackgroundImage(int kind, bool collapsed, bool downward) {
  const std::wstring family = QuickFamily(kind);
  // Tested before the folded state, so an unknown kind gets no picture even when folded.
  if (family.empty()) return L"";
  if (collapsed) return L"Quick\\btn_plusmenu_off.bmp";
  return L"Quick\\btn_plusmenu_on" + family + (downward ? L"_1" : L"") + L".bmp";
}

QuickLayoutResult QuickLayout(int kind, bool collapsed, bool downward, bool groupA, bool groupB) {
  QuickLayoutResult r;
  for (const QuickButtonInfo& b : QuickButtons()) r.buttons.push_back({b.id, false, 0, b.height});
  const std::optional<std::vector<QuickColumnEntry>> column = QuickColumn(kind);
  if (!column) return r;
  r.valid = true;
  r.background = QuickBackgroundImage(kind, collapsed, downward);
  if (collapsed) {
    r.width = r.height = kQuickCollapsedSize;
    r.firstImageRow = 0;
    // Returning before the column is walked leaves every button hidden while the bar is folded.
    return r;
  }
  const int closedRows = (groupA ? 0 : kQuickGroupARows) + (groupB ? 0 : kQuickGroupBRows);
  int base = QuickBackgroundHeight(kind);
  if (base == 505) base = 504;
  r.width = kQuickWidth;
  r.height = base - closedRows;
  // Closed groups shorten the window, and upward the missing rows come off the picture's top. Kind
  // 0 with both groups closed is 504 - 224 = 280 high and starts at picture row 224, or at row 0
  // when downward.
  r.firstImageRow = downward ? 0 : closedRows;
  int y = downward ? kQuickColumnTopDown : kQuickColumnTopUp;
  for (const QuickColumnEntry& e : *column) {
    // A closed group's buttons take no height, so later ones move up: for kind 0 opening downward,
    // 41004 sits at 199 with group A closed and at 283 with it open.
    if ((e.place == QuickPlace::kGroupA && !groupA) || (e.place == QuickPlace::kGroupB && !groupB)) continue;
    for (QuickButtonPlace& p : r.buttons)
      if (p.id == e.id) {
        p.visible = true;
        p.y = y;
        y += p.height;
      }
  }
  return r;
}

QuickRect QuickWindowRect(const QuickRect& old, const QuickLayoutResult& layout, bool collapsed,
                          bool downward, bool keepHorizontal) {
  QuickRect r;
  int left = old.left;
  // 55 is half the difference between the widths 174 and 64, so the bar keeps its centre: 100 to
  // 274 folds to 155 to 219. A relayout that stays unfolded needs keepHorizontal, or the bar
  // drifts left.
  if (collapsed)
    left += 55;
  else if (!keepHorizontal)
    left -= 55;
  r.left = left;
  r.right = left + layout.width;
  r.top = downward ? old.top : old.bottom - layout.height;
  r.bottom = r.top + layout.height;
  return r;
}

// 32 is half the folded size, so the bar's centre is compared with the desktop's middle. On a
// height of 1080, top 507 opens downward and 508 upward.
bool QuickOpensDownward(int top, int desktopHeight) { return int64_t(top) + 32 < int64_t(desktopHeight) / 2; }

QuickRect QuickClampMoving(const QuickRect& proposed, const QuickRect& parent, bool collapsed) {
  // A folded bar keeps 55 pixels more than the margin of 14, the room it needs on either side to
  // unfold.
  const int side = collapsed ? 69 : 14;
  const int64_t width = int64_t(proposed.right) - proposed.left;
  const int64_t height = int64_t(proposed.bottom) - proposed.top;
  int64_t left = proposed.left, top = proposed.top;
  if (left + width > int64_t(parent.right) - side) left = int64_t(parent.right) - side - width;
  // The left and top edges are corrected last, so they win when the parent is too small for both
  // margins. The size never changes here.
  if (left < int64_t(parent.left) + side) left = int64_t(parent.left) + side;
  if (top + height > int64_t(parent.bottom) - 14) top = int64_t(parent.bottom) - 14 - height;
  if (top < int64_t(parent.top) + 14) top = int64_t(parent.top) + 14;
  QuickRect r;
  r.left = ToInt(left);
  r.top = ToInt(top);
  r.right = ToInt(left + width);
  r.bottom = ToInt(top + height);
  return r;
}

bool QuickPressIsClick(int64_t ticks, int64_t frequency) {
  // Without a usable frequency the time cannot be told, so the press counts as a click and the
  // division by zero is avoided.
  if (frequency <= 0) return true;
  // ticks / frequency <= 400 seconds, without the division's rounding.
  return ticks / frequency < 400 || (ticks / frequency == 400 && ticks % frequency == 0);
}

std::vector<QuickRect> QuickOpaqueRuns(const uint32_t* pixels, int width, int height, int firstRow) {
  std::vector<QuickRect> runs;
  if (!pixels || width <= 0 || height <= 0) return runs;
  firstRow = std::clamp(firstRow, 0, height);
  for (int y = firstRow; y < height; ++y) {
    // Rows are taken as exactly width pixels apart, so the buffer must hold width * height pixels
    // without padding.
    const uint32_t* row = pixels + size_t(y) * size_t(width);
    int x = 0;
    while (x < width) {
      while (x < width && QuickTransparent(row[x])) ++x;
      const int start = x;
      while (x < width && !QuickTransparent(row[x])) ++x;
      // The right and bottom edges are exclusive. The test drops the empty run left when a row
      // ends in see-through pixels.
      if (x > start) runs.push_back({start, y - firstRow, x, y - firstRow + 1});
    }
  }
  return runs;
}

std::vector<QuickRect> QuickJoinRows(const std::vector<QuickRect>& runs) {
  std::vector<QuickRect> joined;
  joined.reserve(runs.size());
  // The rectangles that end at the row before the current one, by their place in `joined`.
  std::vector<size_t> open, next;
  size_t i = 0;
  while (i < runs.size()) {
    // Runs must come sorted by row and then from left to right, as QuickOpaqueRuns makes them,
    // because both lists are walked forward just once per row.
    const int row = runs[i].top;
    next.clear();
    size_t o = 0;
    for (; i < runs.size() && runs[i].top == row; ++i) {
      const QuickRect& r = runs[i];
      // Runs of a row come left to right, as do the open rectangles.
      while (o < open.size() && joined[open[o]].left < r.left) ++o;
      if (o < open.size() && joined[open[o]].left == r.left && joined[open[o]].right == r.right &&
          joined[open[o]].bottom == row) {
        // A rectangle grows when both edges match and it ends at this row, so nothing joins across
        // an empty row. Runs 2 to 5 on rows 0 and 1 become one rectangle two rows high, and a run
        // 2 to 6 on row 2 starts a new one.
        joined[open[o]].bottom = r.bottom;
        next.push_back(open[o]);
        ++o;
      } else {
        joined.push_back(r);
        next.push_back(joined.size() - 1);
      }
    }
    open.swap(next);
  }
  return joined;
}

}  // namespace kv::reader
