/*
 * Decides where a bar's rows break, what size the bar asks for and where each button lands. A size
 * query goes through CalcDynamicLayout or CalcFixedLayout into CalcLayout, which has SizeToolBar
 * set the wrap bits and then lets CalcSize read them back. Wrap bits, measured sizes and
 * visibility live in the ToolBarItems and outlast a call, so a floating bar must be wrapped before
 * RecalcButtonPositions places it, and GetMinSize relies on earlier measuring and placing. The
 * bar's description is copied at construction, so a bar that docks or floats anew needs a new
 * ToolBarLayout.
 */
#include "toolkit/bars/rules/ToolBarLayout.h"

#include <algorithm>
#include <cstdint>

namespace kv::toolkit {

namespace {

// Positions and sizes stay well inside int after any sum of them.
constexpr int64_t kTbClampLimit = INT32_MAX / 4;

int TbClamp(int64_t v) { return int(std::clamp<int64_t>(v, -kTbClampLimit, kTbClampLimit)); }

// Each edge is clamped by itself, so a rectangle pushed past the limit shrinks there instead of
// overflowing.
IntRect TbOffset(IntRect r, int dx, int dy) {
  return {TbClamp(int64_t(r.left) + dx), TbClamp(int64_t(r.top) + dy), TbClamp(int64_t(r.right) + dx),
          TbClamp(int64_t(r.bottom) + dy)};
}

// A button's extent along the bar.
int TbAlong(const IntRect& r, bool horizontal) { return horizontal ? r.width() : r.height(); }

}  // namespace

// The order matters: a standalone or floating bar answers 2 even when a docked flag is set as
// well.
int ToolBarLayoutBar::LayoutKind() const {
  if (standalone || !hasWindow || floating) return 2;
  return dockedVertically ? 1 : 0;
}

IntSize ToolBarLayout::MeasureItem(int i, bool horizontal) {
  ++measurements_;
  return items_.Measure(i, horizontal);
}

// Half the default width, 11 for 23. The floor of 1 keeps the height search in SizeToolBar moving
// for a tiny default size.
int ToolBarLayout::Step() const { return std::max(1, bar_.defaultSize.cx / 2); }

IntSize ToolBarLayout::CalcFixedLayout(bool stretch, bool horz, ToolBarRemembered& remembered) {
  return CalcLayout((stretch ? uint32_t(kTbLmStretch) : 0u) | (horz ? uint32_t(kTbLmHorz) : 0u), -1,
                    remembered);
}

IntSize ToolBarLayout::CalcDynamicLayout(int length, uint32_t mode, ToolBarRemembered& remembered) {
  // A query that names a dock side but no length, remembered width or commit is a fixed one. Only
  // the stretch bit is carried over, and the horizontal side wins if both are set.
  if (length == -1 && !(mode & (kTbLmMruWidth | kTbLmCommit)) && (mode & (kTbLmHorzDock | kTbLmVertDock)))
    return CalcFixedLayout((mode & kTbLmStretch) != 0, (mode & kTbLmHorzDock) != 0, remembered);
  return CalcLayout(mode, length, remembered);
}

IntSize ToolBarLayout::CalcLayout(uint32_t mode, int length, ToolBarRemembered& remembered) {
  IntSize result = bar_.defaultSize;
  // An empty bar keeps the default size without insets, base size or caption, but the remembering
  // below still takes place.
  if (items_.Count() > 0) {
    // Without a limit the buttons stay in one row; a width of 0 breaks before each button that
    // follows another one.
    const int fixedWrap = (mode & kTbLmHorz) ? kTbNoLimit : 0;
    int64_t wrap = fixedWrap;
    bool byHeight = false;
    // Only a dynamically sized bar lets the query choose the width, in this order of precedence:
    // remembered width, horizontal dock, vertical dock, given length, and last the remembered
    // width of a floating bar. Other bars ignore the length.
    if (bar_.style & kTbCbrsSizeDynamic) {
      if (mode & kTbLmMruWidth) {
        wrap = remembered.mruWidth;
      } else if (mode & kTbLmHorzDock) {
        wrap = kTbNoLimit;
      } else if (mode & kTbLmVertDock) {
        wrap = 0;
      } else if (length != -1) {
        // The inside rectangle of an empty one is negative by the border allowance.
        byHeight = (mode & kTbLmLengthY) != 0;
        // Buttons get what the insets leave: a length of 200 with 3 on either side wraps at 194.
        wrap = int64_t(length) -
               (byHeight ? bar_.insetTop + bar_.insetBottom : bar_.insetLeft + bar_.insetRight);
      } else if (bar_.floating) {
        wrap = remembered.mruWidth;
      }
    }
    // This has to run before CalcSize, which finds the row ends only through the wrap bits set
    // here.
    SizeToolBar(TbClamp(wrap), byHeight);
    result = CalcSize(!(mode & kTbLmHorz));
    // Stored before the insets are added, because a later query uses it directly as the wrap
    // width. Stored afterwards, it would give the buttons more room than they had.
    if ((mode & kTbLmCommit) && (mode & kTbLmHorz) && (bar_.style & (kTbCbrsFloating | kTbCbrsSizeDynamic)))
      remembered.mruWidth = result.cx;
    result.cx = TbClamp(int64_t(result.cx) + bar_.insetLeft + bar_.insetRight);
    result.cy = TbClamp(int64_t(result.cy) + bar_.insetTop + bar_.insetBottom);
    const IntSize base = !(mode & kTbLmStretch) ? bar_.baseFixed
                         : (mode & kTbLmHorz)   ? bar_.baseStretchHorz
                                                : bar_.baseStretchVert;
    result.cx = std::max(result.cx, base.cx);
    result.cy = std::max(result.cy, base.cy);
    // The smaller side is the caption's thickness whichever way it lies: 120 by 14 adds 14.
    if (bar_.floating && bar_.gripperWhenFloating)
      result.cy = TbClamp(int64_t(result.cy) + std::min(bar_.caption.width(), bar_.caption.height()));
  }
  if (bar_.dockedHorizontally && !bar_.floating) {
    remembered.horzLength = result.cx;
    remembered.horzThickness = result.cy;
    remembered.ncExtentX = result.cy;
  } else if (bar_.dockedVertically && !bar_.floating) {
    remembered.vertThickness = result.cx;
    remembered.vertLength = result.cy;
    remembered.ncExtentY = result.cx;
  } else if (bar_.floating) {
    // A floating bar is at least two default buttons wide, 46 for a default of 23, and that
    // widened value is the one remembered.
    result.cx = std::max(result.cx, 2 * bar_.defaultSize.cx);
    remembered.floatWidth = result.cx;
    remembered.floatHeight = result.cy;
  }
  // Added after the sizes were remembered, so the remembered values don't contain these 4 pixels.
  if (!bar_.hasDockSite) {
    if (bar_.OrientHorz())
      result.cy += 4;
    else
      result.cx += 4;
  }
  return result;
}

void ToolBarLayout::SizeToolBar(int length, bool vert) {
  if (items_.Count() == 0) return;
  // A docked bar needs no search. A length across the bar goes in as a height, which makes
  // WrapToolBar clear the bits without breaking rows.
  if (!bar_.floating) {
    if (vert)
      WrapToolBar(kTbNoLimit, length);
    else
      WrapToolBar(length, kTbNoLimit);
    return;
  }
  const int step = Step();
  if (vert) {
    // The narrowest width, in steps, whose rows fit the height; never wider than the monitor.
    int width = kTbNoLimit;
    if (length < kTbNoLimit) {
      // Bounds the search: a work area of 1000 and a step of 11 give a limit of 1011, so 1001 is
      // the last width tried. If even that is too tall, the bits of that last try stay.
      const int64_t limit = int64_t(std::clamp(bar_.workAreaWidth, 0, 1 << 20)) + step;
      int64_t w = step;
      for (;;) {
        WrapToolBar(int(w), kTbNoLimit);
        width = int(w);
        if (CalcSize(false).cy <= length) break;
        w += step;
        if (w > limit) return;
      }
    }
    WrapToolBar(width, kTbNoLimit);
    return;
  }
  // The narrowest width that keeps the rows the given width gives.
  const int target = WrapToolBar(length, kTbNoLimit);
  // Halves the range while low misses the target row count and high meets it. With length 100,
  // step 11 and 50 as the narrowest fit, it tries 55, 33, 44, 49, 52, 50 and 49 again, then stops
  // at 50. If one step already gives the target, the search is skipped and the bits of that wrap
  // stand.
  int low = step, high = length;
  if (WrapToolBar(step, kTbNoLimit) != target && step < length) {
    while (low < high) {
      const int middle = int((int64_t(low) + high) / 2);
      if (WrapToolBar(middle, kTbNoLimit) == target) {
        high = middle;
      } else {
        if (low == middle) {
          // The last try was the failing middle and left its bits behind, so the wrap is repeated
          // at the width that fits.
          WrapToolBar(high, kTbNoLimit);
          break;
        }
        low = middle;
      }
    }
  }
  // Wraps once more at the width the chosen rows take, with padding and borders included.
  WrapToolBar(CalcSize(false).cx, kTbNoLimit);
}

int ToolBarLayout::WrapToolBar(int width, int height) {
  const bool vertical = !bar_.OrientHorz();
  // With a real height on a docked bar no row is broken, and the loop only clears old bits.
  const bool wrapping = bar_.floating || height == kTbNoLimit;
  const int n = items_.Count();
  int64_t avail = width;
  if (!vertical && !wrapping && items_.HasExpand()) avail -= MeasureItem(n - 1, true).cx;
  const int kind = bar_.LayoutKind();
  int rows = 1, prev = -1;
  int64_t pos = 0;
  for (int i = 0; i < n; ++i) {
    // Cleared before the skips below, so that hidden buttons and the expand button don't keep a
    // bit from an earlier width. The bits of the other layout kinds are untouched.
    items_.SetWrap(i, kind, false);
    if (i == n - 1 && items_.IsExpand(i)) break;
    if (items_.IsHidden(i) || items_.IsSeparatorBeforeHidden(i)) continue;
    int64_t w = MeasureItem(i, !vertical).cx;
    const bool separator = items_.IsSeparator(i);
    // A separator at the start of a row takes no room, matching CalcSize.
    if (separator && pos == 0) w = 0;
    // The bit goes on the last button laid out, which ends its row. Three buttons of 23 in a width
    // of 50 reach 23, 46 and 69, so the second gets the bit and the result is 2 rows. A separator
    // never starts a row, and a first button wider than the bar stays where it is.
    if (wrapping && prev >= 0 && pos + w > avail && !separator) {
      items_.SetWrap(prev, kind, true);
      ++rows;
      pos = 0;
    }
    pos = std::min<int64_t>(pos + w, kTbClampLimit);
    prev = i;
  }
  return rows;
}

// Walks the items as placing does, but without hiding any for lack of room. Four buttons of 23 by
// 22 in two floating rows, with the default gap and borders, measure 46 by 50 and come out as 52
// by 51 after the padding.
IntSize ToolBarLayout::CalcSize(bool vertical) {
  const int n = items_.Count();
  if (n == 0) return bar_.defaultSize;
  const int kind = bar_.LayoutKind();
  int64_t width = bar_.defaultSize.cx, height = bar_.defaultSize.cy, rowHeight = bar_.defaultSize.cy;
  int64_t x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    if (items_.IsHidden(i) || items_.IsSeparatorBeforeHidden(i)) continue;
    const IntSize s = MeasureItem(i, !vertical);
    // A floating bar doesn't show its expand button, so only a docked one counts it.
    if (i == n - 1 && items_.IsExpand(i) && bar_.floating) break;
    int64_t w = s.cx, h = s.cy;
    // A separator that starts or ends a row has nothing to part there and adds no size. Its wrap
    // bit still ends the row below.
    if (!vertical && items_.IsSeparator(i) && (x == 0 || items_.IsWrap(i, kind))) w = h = 0;
    rowHeight = std::max(rowHeight, h);
    height = std::max(height, y + h);
    width = std::max(width, x + w);
    x = std::min(x + w, kTbClampLimit);
    if (vertical) {
      x = 0;
      y = std::min(y + h, kTbClampLimit);
    } else if (items_.IsWrap(i, kind)) {
      y = std::min(y + rowHeight + bar_.rowGap, kTbClampLimit);
      x = 0;
      rowHeight = bar_.defaultSize.cy;
    }
  }
  if (vertical) {
    width += 1;
    height += bar_.borderTop + bar_.borderBottom + bar_.rowGap;
  } else {
    width += bar_.rowGap / 2 + bar_.borderLeft + bar_.borderRight;
  }
  if (bar_.floating) {
    width += 1;
    height += 1;
  }
  return {TbClamp(width), TbClamp(height)};
}

// Works in passes over local copies: reserve the expand button's place, place along the bar, trim
// separators, align across the bar, then write back. The later passes change only the copies, so
// the final write is needed for them to take effect.
void ToolBarLayout::RecalcButtonPositions(const IntRect& areaIn, IntSize client, std::vector<int>& hidden) {
  hidden.clear();
  const int count = items_.Count();
  if (!bar_.hasWindow || count == 0) return;
  IntRect area = areaIn;
  const bool horizontal = bar_.OrientHorz();
  const bool floating = bar_.floating;
  const int kind = bar_.LayoutKind();
  const bool hasExpand = items_.HasExpand();
  const int n = hasExpand ? count - 1 : count;

  // The expand button: hidden on a floating bar, at the far end of a docked one.
  if (hasExpand) {
    const int e = count - 1;
    const IntSize s = MeasureItem(e, horizontal);
    if (floating) {
      items_.SetVisible(e, false);
      items_.SetRect(
          e, {area.left, area.top, TbClamp(int64_t(area.left) + s.cx), TbClamp(int64_t(area.top) + s.cy)});
      if (n == 0) return;
    } else {
      items_.SetVisible(e, true);
      if (horizontal) {
        items_.SetRect(e, {TbClamp(int64_t(area.right) - s.cx), area.top, area.right, area.bottom});
        // Shortening the area here is what keeps the first pass from placing buttons under the
        // expand button.
        area.right = TbClamp(int64_t(area.right) - s.cx - bar_.expandSpacing.cx);
      } else {
        items_.SetRect(e, {area.left, TbClamp(int64_t(area.bottom) - s.cy), area.right, area.bottom});
        area.bottom = TbClamp(int64_t(area.bottom) - s.cy - bar_.expandSpacing.cy);
      }
    }
  }

  // First pass: place along the bar, hiding what does not fit.
  std::vector<bool> visible(n, false);
  std::vector<IntRect> rects(n);
  bool hasHidden = false;
  int64_t x = area.left, y = area.top, rowHeight = bar_.defaultSize.cy;
  bool lastWasSeparator = false;
  for (int i = 0; i < n; ++i) {
    const bool separator = items_.IsSeparator(i);
    bool vis = !items_.IsHidden(i) && !(i < n - 1 && items_.IsSeparatorBeforeHidden(i));
    if (vis) {
      items_.SetVerticalLayout(i, !horizontal);
      // The flag follows only items that show, so two separators with nothing but hidden buttons
      // between them also count as two in a row.
      if (separator && (i == 0 || lastWasSeparator)) vis = false;
    }
    // An item that isn't laid out keeps the rectangle it had.
    IntRect rect = items_.Rect(i);
    if (vis) {
      const IntSize s = MeasureItem(i, horizontal);
      rect = {TbClamp(x), TbClamp(y), TbClamp(x + s.cx), TbClamp(y + s.cy)};
      rowHeight = std::max<int64_t>(rowHeight, s.cy);
      const int64_t extent = horizontal ? s.cx : s.cy;
      if (floating && items_.IsWrap(i, kind)) {
        x = area.left;
        y = std::min(y + rowHeight + bar_.rowGap, kTbClampLimit);
        rowHeight = bar_.defaultSize.cy;
      } else {
        bool fits;
        int64_t overflow;
        if (horizontal) {
          x = std::min(x + extent, kTbClampLimit);
          fits = x <= area.right;
          overflow = x - area.right;
        } else {
          y = std::min(y + extent, kTbClampLimit);
          fits = y <= area.bottom;
          overflow = y - area.bottom;
        }
        if (!fits) {
          // Hide an earlier button instead when it frees the room with less left over.
          int64_t leftover = overflow - extent;
          int chosen = -1;
          for (int j = i - 1; j >= 0; --j) {
            if (!visible[j] || items_.IsSeparator(j)) continue;
            const int64_t e = TbAlong(rects[j], horizontal);
            if (e <= overflow && overflow - e < leftover) {
              leftover = overflow - e;
              chosen = j;
            }
          }
          if (chosen >= 0) {
            visible[chosen] = false;
            hidden.push_back(chosen);
            int64_t freed = TbAlong(rects[chosen], horizontal);
            if (chosen > 0 && chosen < count - 1 && items_.IsSeparator(chosen - 1) &&
                items_.IsSeparator(chosen + 1) && visible[chosen - 1]) {
              visible[chosen - 1] = false;
              freed += TbAlong(rects[chosen - 1], horizontal);
            }
            const int dx = horizontal ? -TbClamp(freed) : 0, dy = horizontal ? 0 : -TbClamp(freed);
            for (int j = chosen + 1; j < i; ++j)
              if (visible[j]) {
                rects[j] = TbOffset(rects[j], dx, dy);
                items_.SetRect(j, rects[j]);
              }
            rect = TbOffset(rect, dx, dy);
            if (horizontal)
              x -= freed;
            else
              y -= freed;
          } else {
            // The position had already moved past this button, so it steps back and a later,
            // narrower one may still fit. With the area ending at 100 and x at 90, a button of 23
            // reaches 113 and is hidden, and one of 10 then fits exactly.
            vis = false;
            if (horizontal)
              x -= extent;
            else
              y -= extent;
          }
          if (!floating) hasHidden = true;
        }
      }
    }
    visible[i] = vis;
    rects[i] = rect;
    items_.SetRect(i, rect);
    if (vis) lastWasSeparator = separator;
    // This also collects buttons hidden by their own style, which are taken out again near the
    // end. Separators are left out here and added later where they part two entries.
    if (!vis && !separator) hidden.push_back(i);
  }

  // No separator at either end of what shows once buttons went into the expand menu.
  if (hasHidden) {
    // A separator can come first when the buttons before it didn't fit. What follows moves back by
    // its extent; removing one at the end leaves no gap to close.
    int64_t leading = 0;
    for (int i = 0; i < n; ++i) {
      if (!visible[i]) continue;
      if (!items_.IsSeparator(i)) break;
      visible[i] = false;
      leading += TbAlong(rects[i], horizontal);
    }
    for (int i = n - 1; i >= 0; --i) {
      if (!visible[i]) continue;
      if (!items_.IsSeparator(i)) break;
      visible[i] = false;
    }
    if (leading != 0) {
      const int d = -TbClamp(leading);
      for (int i = 0; i < n; ++i)
        if (visible[i]) rects[i] = TbOffset(rects[i], horizontal ? d : 0, horizontal ? 0 : d);
    }
  }

  // Rows: a floating bar's end at its wrapping buttons, a docked bar has one.
  std::vector<std::pair<int, int>> rows;
  for (int i = 0, start = 0; i < n; ++i) {
    if (i == n - 1 || (floating && items_.IsWrap(i, kind))) {
      rows.emplace_back(start, i);
      start = i + 1;
    }
  }
  // A floating bar's rows run horizontally even if its style isn't a horizontal one.
  const bool rowsHorizontal = horizontal || floating;
  for (const auto& [first, last] : rows) {
    int extent = 0;
    for (int i = first; i <= last; ++i) {
      const IntSize s = items_.Size(i);
      extent = std::max(extent, rowsHorizontal ? s.cy : s.cx);
    }
    for (int i = first; i <= last; ++i) {
      items_.SetVisible(i, visible[i]);
      if (!visible[i]) continue;
      IntRect& r = rects[i];
      if (items_.IsSeparator(i)) {
        if (rowsHorizontal)
          r.bottom = TbClamp(int64_t(r.top) + extent);
        else
          r.left = TbClamp(int64_t(r.right) - extent);
      } else if (rowsHorizontal) {
        // Centres a button in its row: one 22 high in a row of 30 moves down by 4. Separators take
        // the full extent instead.
        r = TbOffset(r, 0, (extent - r.height()) / 2);
      } else {
        r = TbOffset(r, (extent - r.width()) / 2, 0);
      }
      if (floating) r = TbOffset(r, 0, 1);
    }
  }

  if (!floating) {
    // One row, centred across the client area.
    const int across = horizontal ? client.cy : client.cx;
    for (int i = 0; i < n; ++i) {
      if (!visible[i]) continue;
      IntRect& r = rects[i];
      if (items_.IsSeparator(i)) {
        if (horizontal) {
          r.top = bar_.borderTop;
          r.bottom = TbClamp(int64_t(bar_.borderBottom) + across);
        } else {
          r.left = bar_.borderLeft;
          r.right = TbClamp(int64_t(bar_.borderRight) + across);
        }
      } else if (horizontal) {
        const int h = r.height();
        r.top = (across - h) / 2;
        r.bottom = r.top + h;
      } else {
        const int w = r.width();
        r.left = (across - w) / 2;
        r.right = r.left + w;
      }
    }
  } else {
    // A floating row's separators span the row's buttons.
    for (const auto& [first, last] : rows) {
      int64_t lo = INT64_MAX, hi = INT64_MIN;
      for (int i = first; i <= last; ++i) {
        if (!visible[i]) continue;
        lo = std::min<int64_t>(lo, horizontal ? rects[i].top : rects[i].left);
        hi = std::max<int64_t>(hi, horizontal ? rects[i].bottom : rects[i].right);
      }
      // Nothing shows in this row, so there is no span to give its separators.
      if (lo > hi) continue;
      for (int i = first; i <= last; ++i) {
        if (!visible[i] || !items_.IsSeparator(i)) continue;
        if (horizontal) {
          rects[i].top = TbClamp(lo - 1);
          rects[i].bottom = TbClamp(hi + 1);
        } else {
          rects[i].left = TbClamp(lo - 1);
          rects[i].right = TbClamp(hi + 2);
        }
      }
    }
  }
  for (int i = 0; i < n; ++i)
    if (visible[i]) items_.SetRect(i, rects[i]);

  // A button hidden by its own style must not turn up in the expand menu. This comes before the
  // test for an empty list, so such buttons alone don't enable the expand button.
  std::erase_if(hidden, [&](int i) { return items_.IsHidden(i); });
  if (hasExpand && bar_.standalone) {
    const uint32_t style = items_.Style(count - 1);
    items_.SetStyle(count - 1, hidden.empty() ? (style | kTbbsDisabled) : (style & ~uint32_t(kTbbsDisabled)));
  }
  if (!floating) {
    // Buttons a separator parted are parted by it in the menu too.
    std::vector<int> withSeparators;
    for (size_t k = 0; k < hidden.size(); ++k) {
      withSeparators.push_back(hidden[k]);
      if (k + 1 == hidden.size()) break;
      // The entries may be out of bar order, hence the minimum and maximum. Hidden buttons 2 and 5
      // with a separator at 4 become 2, 4, 5, and one separator is enough however many lie
      // between.
      const int a = std::min(hidden[k], hidden[k + 1]), b = std::max(hidden[k], hidden[k + 1]);
      if (b - a <= 1) continue;
      for (int j = a + 1; j < b; ++j)
        if (items_.IsSeparator(j)) {
          withSeparators.push_back(j);
          break;
        }
    }
    hidden = std::move(withSeparators);
    // Comes after the final write, since it shifts the stored rectangles. The expand button lies
    // outside the loop and isn't shifted.
    if (bar_.buttonOffset.cx != 0 || bar_.buttonOffset.cy != 0)
      for (int i = 0; i < n; ++i)
        if (items_.IsVisible(i) && !items_.IsHidden(i))
          items_.SetRect(i, TbOffset(items_.Rect(i), bar_.buttonOffset.cx, bar_.buttonOffset.cy));
  }
}

// Measures nothing itself, so it reflects the sizes and visibility of the last layout. An expand
// button of 11, a narrowest button of 23 and a non-client extent of 4 give 38 along the bar; the
// other dimension is the expand button's alone.
IntSize ToolBarLayout::GetMinSize(bool horz, IntSize ncExtent) const {
  const int count = items_.Count();
  const bool hasExpand = items_.HasExpand();
  IntSize s = hasExpand ? items_.Size(count - 1) : IntSize{};
  // Stays -1 until a button is found, so that a real extent of 0 isn't taken for none.
  int smallest = -1;
  for (int i = 0; i < (hasExpand ? count - 1 : count); ++i) {
    if (!items_.IsVisible(i) || items_.IsHidden(i) || items_.IsSeparator(i)) continue;
    const IntSize b = items_.Size(i);
    const int along = horz ? b.cx : b.cy;
    if (smallest < 0 || along < smallest) smallest = along;
  }
  if (smallest < 0) smallest = 0;
  if (horz)
    s.cx = TbClamp(int64_t(s.cx) + smallest + ncExtent.cx);
  else
    s.cy = TbClamp(int64_t(s.cy) + smallest + ncExtent.cy);
  return s;
}

std::vector<int> ExpandMenuEntries(const ToolBarItems& items, const std::vector<int>& hidden) {
  std::vector<int> out;
  for (size_t k = 0; k < hidden.size(); ++k) {
    if (k == 0 && items.IsSeparator(hidden[k])) continue;
    out.push_back(hidden[k]);
  }
  return out;
}

IntSize ToolBarBoxes::Measure(int i, bool horizontal) {
  ToolBarBox& b = boxes[i];
  // Tested before the separator bit and the given sizes, so an expand box has its fixed extent
  // whatever else is set. The result is stored because Size answers from it.
  if (b.expand)
    b.size = horizontal ? IntSize{kTbExpandExtent, kTbDefaultButtonSize.cy}
                        : IntSize{kTbDefaultButtonSize.cx, kTbExpandExtent};
  else if (b.style & kTbbsSeparator)
    b.size = horizontal ? IntSize{kTbSeparatorExtent, kTbDefaultButtonSize.cy}
                        : IntSize{kTbDefaultButtonSize.cx, kTbSeparatorExtent};
  else
    b.size = horizontal ? b.horz : b.vert;
  return b.size;
}

bool ToolBarBoxes::IsWrap(int i, int kind) const { return (boxes[i].wrap & ToolBarWrapBit(kind)) != 0; }

// Each layout kind has its own bit, so wrapping a floating bar leaves the breaks of its docked
// layout in place.
void ToolBarBoxes::SetWrap(int i, int kind, bool on) {
  if (on)
    boxes[i].wrap |= ToolBarWrapBit(kind);
  else
    boxes[i].wrap &= uint8_t(~ToolBarWrapBit(kind));
}

}  // namespace kv::toolkit
