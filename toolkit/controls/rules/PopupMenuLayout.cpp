/*
 * Computes the geometry of a popup menu from plain numbers, from single items up to the window's
 * place on the screen. Items are measured first, then SyncMenuItems evens out their icon columns,
 * marks what is displayed and fills the layout state. The size, rectangle, scroll and navigation
 * functions read those marks and sums, so they give stale answers if the pass has not run after a
 * change. The measured size then goes into CalcMenuTrackRect, which fits the window into its limit
 * and, where possible, joins it to the exclude rectangle.
 */
#include "toolkit/controls/rules/PopupMenuLayout.h"

#include <algorithm>

namespace kv::toolkit {

namespace {

void Offset(IntRect& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

bool Overlaps(const IntRect& a, const IntRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

IntRect Union(const IntRect& a, const IntRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Answers -1 when nothing is displayed. The last displayed item matters because MenuItemRect takes
// one pixel off its bottom margin.
int LastDisplayed(const std::vector<MenuLayoutItem>& items) {
  for (int i = int(items.size()) - 1; i >= 0; --i)
    if (items[size_t(i)].IsDisplayed()) return i;
  return -1;
}

}  // namespace

// The icon column follows the final height, so height must be settled first. A plain command with
// text 50 x 15 gets height 22 (19 raised to the minimum), iconArea 24 and width 50 + 26 + 24 + 16
// = 116. With a click hook the column holds two cells: 22 * 2 + 4 + 2 = 50. A push button of the
// same text is 20 high and 86 wide.
void MeasureMenuItem(MenuLayoutItem& item, int textWidth, int textHeight, const MenuMetrics& m) {
  item.iconArea = 16;
  if (item.kind == MenuLayoutItem::Separator) {
    item.width = 0;
    item.height = m.separator;
    return;
  }
  item.width = std::max(0, textWidth);
  item.height = std::max(0, textHeight) + 4;
  int iconSize = 0;
  if (!item.pushButton && item.hasIcon) {
    iconSize = 16;
    item.height = std::max(item.height, 20);
    item.iconArea = std::max(item.iconArea, 16);
  }
  item.height = std::max(item.height, 22);
  if (item.pushButton) item.height -= 2;
  item.iconArea = std::max(iconSize, item.height);
  if (item.kind == MenuLayoutItem::Command && item.clickHook) item.iconArea = item.iconArea * 2 + 4;
  item.iconArea += 2;
  item.width += 26;
  if (item.inplaceEditWidth >= 0) {
    item.width += item.inplaceEditWidth + 12;
    item.height -= 2;
  } else if (item.pushButton) {
    item.width += 10;
  } else {
    item.width += item.iconArea + 16;
  }
}

// Needs measured items. It may run again on the same items without measuring: a widened item
// already has iconArea equal to the column, so its width does not grow twice.
int SyncMenuItems(std::vector<MenuLayoutItem>& items, MenuLayoutState& state) {
  int column = 22;
  for (const MenuLayoutItem& item : items) column = std::max(column, item.iconArea);
  for (MenuLayoutItem& item : items) {
    if (item.pushButton || item.iconArea >= column) continue;
    // The width included the item's own icon column, so only the difference is added: columns of
    // 24 and 50 make the first item 26 wider.
    if (item.kind != MenuLayoutItem::Separator) item.width += column - item.iconArea;
    item.iconArea = column;
  }

  state.hasHidden = false;
  state.contentWidth = 0;
  state.contentHeight = 0;
  // Index of a displayed separator that no displayed item has followed yet, or -1. It suppresses
  // the next separator and, if still set after the loop, names the trailing one.
  int pending = -1;
  bool anyDisplayed = false;
  for (MenuLayoutItem& item : items) {
    switch (item.kind) {
      case MenuLayoutItem::Popup:
        item.displayed = state.expanded || !item.bound || !item.subAllRarelyUsed;
        break;
      case MenuLayoutItem::Command:
        item.displayed = state.expanded || !item.bound || item.clickHook || !item.rarelyUsed;
        break;
      case MenuLayoutItem::Separator:
        // Separators never lead, end or follow one another, expanded or not: the hidden
        // commands between two of them, or the list a menu inserts beside its own
        // separator, would otherwise leave doubled lines.
        item.displayed = anyDisplayed && pending < 0;
        break;
    }
    if (item.kind == MenuLayoutItem::Separator) {
      if (item.displayed) pending = int(&item - items.data());
    } else if (item.IsDisplayed()) {
      pending = -1;
      anyDisplayed = true;
    }
  }
  for (const MenuLayoutItem& item : items) {
    if (item.IsDisplayed()) {
      state.contentHeight += item.height + item.MarginTop() + item.MarginBottom();
      state.contentWidth = std::max(state.contentWidth, item.width + item.MarginLeft() + item.MarginRight());
    } else if (item.kind != MenuLayoutItem::Separator) {
      // Only hidden commands give the expand button something to show.
      state.hasHidden = true;
    }
  }
  int hiddenTrailing = -1;
  // The trailing separator was still marked as displayed while the heights were summed, so its
  // share is taken back here. One with alwaysDisplayed stays visible and counted, and the answer
  // is then -1.
  if (pending >= 0) {
    MenuLayoutItem& sep = items[size_t(pending)];
    sep.displayed = false;
    if (!sep.alwaysDisplayed) {
      state.contentHeight -= sep.height + sep.MarginTop() + sep.MarginBottom();
      hiddenTrailing = pending;
    }
  }
  state.contentWidth = std::max(state.contentWidth, 80);
  return hiddenTrailing;
}

// Reads the marks of the last layout pass, so it must run after SyncMenuItems. An empty list
// counts as all rarely used.
bool AllItemsRarelyUsed(const std::vector<MenuLayoutItem>& items) {
  for (const MenuLayoutItem& item : items) {
    if (item.IsDisplayed()) return false;
    if (item.kind == MenuLayoutItem::Command && item.clickHook) return false;
  }
  return true;
}

// With border 1, shadow 4 and content 100 x 69 the size is 106 x 76, or 106 x 92 with an expand
// button. The extra pixel in height matches the one MenuItemRect leaves above the first item. The
// final minimum keeps room for the shadow when there is hardly any content.
IntSize MeasureMenuSize(const std::vector<MenuLayoutItem>& items, const MenuLayoutState& state,
                        const MenuMetrics& m) {
  IntSize size;
  size.cx = state.contentWidth + state.leftArea + 2 * m.border + m.shadow;
  size.cy = state.contentHeight + (state.hasHidden ? m.checkHeight : 0) + 2 * m.border + m.shadow + 1;
  if (LastDisplayed(items) < 0) size.cy += 1;
  size.cx = std::max(size.cx, 2 * m.shadow + 10);
  size.cy = std::max(size.cy, 2 * m.shadow + 10);
  return size;
}

// Positions are not stored: the top is the sum of the displayed items before this one. With border
// 1, no scrolling and two items of height 22 with default margins, the second spans 25 to 47 below
// content.top, its bottom margin of 1 having been cut to 0.
IntRect MenuItemRect(const std::vector<MenuLayoutItem>& items, int index, bool inner, int scrollOffset,
                     const IntRect& content, const MenuLayoutState& state, const MenuMetrics& m) {
  if (index < 0 || index >= int(items.size()) || !items[size_t(index)].IsDisplayed()) return {};
  const MenuLayoutItem& item = items[size_t(index)];
  IntRect r;
  r.left = m.border;
  r.right = item.pushButton ? m.border + item.width + item.MarginLeft() + item.MarginRight()
                            : m.border + state.contentWidth;
  int y = m.border + scrollOffset + 1;
  for (int i = 0; i < index; ++i) {
    const MenuLayoutItem& before = items[size_t(i)];
    if (before.IsDisplayed()) y += before.height + before.MarginTop() + before.MarginBottom();
  }
  int bottomMargin = item.MarginBottom();
  if (index == LastDisplayed(items)) bottomMargin -= 1;
  r.top = y;
  r.bottom = y + item.height + item.MarginTop() + bottomMargin;
  if (inner) {
    r.left += item.MarginLeft();
    r.top += item.MarginTop();
    r.right -= item.MarginRight();
    // A last item with bottom margin 0 arrives here with -1, and subtracting that would make the
    // inner rectangle reach below the outer one.
    r.bottom -= std::max(0, bottomMargin);
  }
  Offset(r, content.left + state.leftArea, content.top);
  return r;
}

MenuServiceRects MenuServiceRectsOf(const IntRect& c, const MenuLayoutState& state, bool scrolling,
                                    const MenuMetrics& m) {
  MenuServiceRects s;
  const int b = m.border, h = m.checkHeight;
  if (state.hasHidden) {
    s.expand = {c.left + b + state.leftArea, c.bottom - b - h, c.right - b, c.bottom - b};
    Offset(s.expand, 0, -1);
  }
  if (scrolling) {
    const int left = c.left + b + state.leftArea + 1, right = c.right - b - 1;
    s.scrollUp = {left, c.top + b, right, c.top + b + h};
    Offset(s.scrollUp, 0, 1);
    s.scrollDown = {left, c.bottom - b - h, right, c.bottom - b};
    // The scroll-down button moves above the expand button when both exist. With content 0 to 200,
    // border 1 and button height 16, expand takes 182 to 198 and scroll-down 166 to 182.
    Offset(s.scrollDown, 0, -(state.hasHidden ? h : 0) - 1);
  }
  return s;
}

// Content 300 high in a rectangle of 200, with shadow 4 and border 1, gives -106, or -122 with the
// expand button. A menu that fits gives 0, which also keeps the clamp range in ScrollOffsetToShow
// valid.
int MenuMinScrollPos(const IntRect& content, const MenuLayoutState& state, const MenuMetrics& m) {
  int pos = -(m.shadow + state.contentHeight + 2 * m.border - content.height());
  if (state.hasHidden) pos -= m.checkHeight;
  return std::min(pos, 0);
}

int ScrollOffsetToShow(const std::vector<MenuLayoutItem>& items, int index, int scrollOffset,
                       const IntRect& content, const MenuLayoutState& state, const MenuMetrics& m) {
  const IntRect r = MenuItemRect(items, index, false, scrollOffset, content, state, m);
  if (IsEmpty(r)) return scrollOffset;
  // Scrolling is passed as true because the positions of both buttons bound the free space.
  const MenuServiceRects s = MenuServiceRectsOf(content, state, true, m);
  const int top = s.scrollUp.bottom + 2 * m.border;
  const int bottom = s.scrollDown.top - 2 * m.border;
  int offset = scrollOffset;
  if (r.bottom > bottom) offset -= r.bottom - bottom;
  // The top is checked last, against the already adjusted offset, so an item taller than the free
  // space shows its beginning.
  if (r.top + (offset - scrollOffset) < top) offset += top - (r.top + (offset - scrollOffset));
  return std::clamp(offset, MenuMinScrollPos(content, state, m), 0);
}

// A negative current, which includes the scroll and expand codes, starts at the first selectable
// item whatever the direction. Down past the end stops at the expand button if there is one and
// wraps otherwise; up wraps straight to the last selectable item. The page kinds answer -1 once
// there is a current item.
int NextMenuItem(const std::vector<MenuLayoutItem>& items, const MenuLayoutState& state, int current,
                 int kind) {
  const int n = int(items.size());
  if (state.hasHidden && !state.expanded && AllItemsRarelyUsed(items)) return kExpandItem;
  auto selectable = [&](int i) { return items[size_t(i)].IsSelectable(); };
  auto firstIn = [&](int from, int to) {  // [from, to)
    for (int i = from; i < to; ++i)
      if (selectable(i)) return i;
    return -1;
  };
  auto lastIn = [&](int from, int to) {  // [from, to), searched backwards
    for (int i = to - 1; i >= from; --i)
      if (selectable(i)) return i;
    return -1;
  };
  if (current < 0 || current >= n) return firstIn(0, n);
  switch (kind) {
    case 1:
      return current;
    case 2: {
      if (n < 2) return -1;
      const int next = firstIn(current + 1, n);
      if (next >= 0) return next;
      if (state.hasHidden) return kExpandItem;
      return firstIn(0, current);
    }
    case 3: {
      if (n < 2) return -1;
      const int prev = lastIn(0, current);
      if (prev >= 0) return prev;
      return lastIn(current + 1, n);
    }
    default:
      return -1;
  }
}

// Alignments 2 and 5 shift the point passed in by half the menu, so x and y must be set
// beforehand. The four side alignments overwrite both from the exclude rectangle.
void AlignTrackPoint(int alignment, const IntRect& e, IntSize size, int& x, int& y) {
  switch (alignment) {
    case 1:
      x = e.right, y = e.top;
      break;
    case 2:
      x -= size.cx / 2;
      break;
    case 3:
      x = e.left - size.cx, y = e.top;
      break;
    case 4:
      x = e.left, y = e.bottom;
      break;
    case 5:
      y -= size.cy / 2;
      break;
    case 6:
      x = e.left, y = e.top - size.cy;
      break;
    default:
      break;
  }
}

namespace {

// Builds the rectangle at the track point, moves it into the limit, snaps it back beside the
// exclude rectangle and finally derives the window parts. It may call itself again with another
// alignment or with combined off. That ends because the flip to alignment 6 happens at depth 0
// only and a call with combined off returns before the side test.
TrackRectResult PlaceOnce(TrackRectInput in, int depth) {
  TrackRectResult res;
  const IntRect& w = in.limit;
  const IntRect& e = in.exclude;
  const int s = in.metrics.shadow, b = in.metrics.border;
  const int cx = in.size.cx, cy = in.size.cy;
  if (IsEmpty(w) || cx <= 0 || cy <= 0) return res;
  bool hasExclude = in.hasExclude;
  bool combined = in.combined && hasExclude;
  IntRect r{in.x, in.y, in.x + cx, in.y + cy};
  // A combined popup overlaps its partner by one pixel so that the borders coincide. Above and to
  // the left the shadow lies between the two, so the move is s + 1 there.
  if (combined) {
    switch (in.alignment) {
      case 4:
        Offset(r, 0, -1);
        break;
      case 1:
        Offset(r, -1, 0);
        break;
      case 6:
        Offset(r, 0, s + 1);
        break;
      case 3:
        if (!(in.rightToLeft && in.subPopup)) Offset(r, s + 1, 0);
        break;
      default:
        break;
    }
  }
  // In right-to-left layout the right edges line up, with the shadow left sticking out.
  if (in.rightToLeft && (in.alignment == 4 || in.alignment == 6)) Offset(r, e.right - (r.right - s), 0);

  if (r.bottom > w.bottom) {
    if (hasExclude) {
      Offset(r, 0, e.bottom + (combined ? s : s + b) - r.bottom);
      if (r.bottom > w.bottom) Offset(r, 0, w.bottom - r.bottom);
    } else {
      // Without an exclude rectangle the menu opens upwards from the point: 900 to 1100 against a
      // limit of 1000 becomes 700 to 900.
      Offset(r, 0, -cy);
    }
  }
  if (r.top < w.top) Offset(r, 0, w.top - r.top);
  if (r.right > w.right) {
    // A submenu changes to the other side of its parent item. With the item at 500 to 700 and a
    // width of 150, left goes from 700 to 350 and right lands on 500.
    if (in.subPopup && hasExclude) Offset(r, -(e.width() + cx), 0);
    if (r.right > w.right) {
      if (hasExclude)
        Offset(r, w.right - r.right, 0);
      else
        Offset(r, -cx, 0);
    }
  }
  if (r.left < w.left) {
    if (in.subPopup && hasExclude) Offset(r, e.width() + cx, 0);
    if (r.left < w.left) Offset(r, w.left - r.left, 0);
  }

  // The moves above can push the popup over the exclude rectangle, so it is put back on its side
  // if there is room. Below is the one side with an alternative: with 100 pixels below and a
  // height of 200 it is placed again above.
  if ((hasExclude || combined) && (Overlaps(r, e) || combined)) {
    const int spaceLeft = e.left - w.left, spaceRight = w.right - e.right;
    const int spaceAbove = e.top - w.top, spaceBelow = w.bottom - e.bottom;
    switch (in.alignment) {
      case 1:
        if (cx <= spaceRight) Offset(r, e.right - (combined ? 1 : 0) - r.left, 0);
        break;
      case 3:
        if (cx <= spaceLeft) Offset(r, e.left - cx + (combined ? s + 1 : 0) - r.left, 0);
        break;
      case 6:
        if (cy <= spaceAbove) Offset(r, 0, e.top - cy + (combined ? s + 1 : 0) - r.top);
        break;
      case 4:
        if (spaceBelow > cy) {
          Offset(r, 0, e.bottom - (combined ? 1 : 0) - r.top);
        } else if (depth == 0) {
          TrackRectInput again = in;
          again.alignment = 6;
          AlignTrackPoint(6, e, in.size, again.x, again.y);
          return PlaceOnce(again, depth + 1);
        }
        break;
      default:
        break;
    }
  }

  bool clamped = false;
  // Right goes before left and bottom before top, so an oversized popup keeps its left and top
  // edges inside the limit.
  if (r.right > w.right) Offset(r, w.right - r.right, 0), clamped = true;
  if (r.left < w.left) Offset(r, w.left - r.left, 0), clamped = true;
  if (r.bottom > w.bottom) Offset(r, 0, w.bottom - r.bottom), clamped = true;
  if (r.top < w.top) Offset(r, 0, w.top - r.top), clamped = true;
  if (clamped && in.root) hasExclude = combined = false;
  if (r.height() > w.height()) {
    res.scrolling = true;
    r.bottom = w.bottom;
  }
  res.alignment = in.alignment;
  res.hasExclude = hasExclude;

  if (!combined) {
    res.window = r;
    res.popupPart = {0, 0, r.width(), r.height()};
    res.content = {0, 0, r.width() - s, r.height() - s};
    return res;
  }

  // The popup stays combined only if the one-pixel overlap survived the moves. Otherwise it is
  // placed again as a separate window.
  int side = 0;
  if (r.top == e.bottom - 1)
    side = 1;
  else if (r.bottom - s - 1 == e.top)
    side = 2;
  else if (r.left == e.right - 1)
    side = 4;
  else if (r.right - s - 1 == e.left)
    side = 3;
  if (side == 0 || depth > 1) {
    TrackRectInput again = in;
    again.combined = false;
    return PlaceOnce(again, depth + 2);
  }
  IntRect ex = e;
  if (!in.subPopup || side == 3 || side == 4) ex.right += s;
  if (!in.subPopup || side == 1 || side == 2) ex.bottom += s;
  // The window covers both shapes and the parts are stored relative to its corner. For E (100, 10,
  // 150, 30), a root popup of 120 x 90 below it and shadow 4, the window is (100, 10, 220, 119),
  // popupPart (0, 19, 120, 109) and excludePart (0, 0, 54, 24).
  IntRect win = Union(r, ex);
  res.combined = true;
  res.combinedSide = side;
  res.popupPart = r;
  Offset(res.popupPart, -win.left, -win.top);
  res.excludePart = ex;
  Offset(res.excludePart, -win.left, -win.top);
  res.content = {res.popupPart.left, res.popupPart.top, res.popupPart.right - s, res.popupPart.bottom - s};
  // Only the window moves here; the parts are relative to it and stay valid.
  if (in.subPopup && side == 3) Offset(win, s + 1, 0);
  if (in.subPopup && side == 4) Offset(win, -2, 0);
  res.window = win;
  return res;
}

}  // namespace

TrackRectResult CalcMenuTrackRect(TrackRectInput in) { return PlaceOnce(in, 0); }

// The drop area is taken out of the edit width, not added beside it: with item.right 200,
// editWidth 60 and thumbWidth 12 the edit spans 139 to 187. Widths that do not fit collapse to an
// empty rectangle instead of an inverted one.
IntRect InplaceEditRect(const IntRect& item, int editWidth, bool rightToLeft, bool popupItem,
                        int thumbWidth) {
  IntRect r = item;
  r.top += 2;
  r.bottom -= 2;
  editWidth = std::max(0, editWidth);
  if (rightToLeft) {
    r.left = item.left + 1;
    r.right = r.left + editWidth;
  } else {
    r.right = item.right - 1;
    r.left = r.right - editWidth;
  }
  if (popupItem) r.right -= std::max(0, thumbWidth);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace kv::toolkit
