/*
 * Lays out a tab strip along one axis, horizontal or vertical, and answers hit tests, scrolling
 * and selection questions about it. LayoutTabStrip turns measured items into lengths, areas,
 * button rectangles and a scroll range, and writes each visible item's rectangle back into the
 * item. Those rectangles ignore the scroll shift and start at 0 along the axis, so HitTestTabStrip
 * and TabItemClientRect convert between them and client coordinates. The scroll helpers compute
 * new shifts or distances without storing them; a new shift takes effect when it is passed into
 * the next layout.
 */
#include "toolkit/controls/rules/TabLayoutRules.h"

#include <algorithm>

namespace kv::toolkit {
namespace {

// The gap goes into both the total and the item positions in LayoutTabStrip; the two sums must
// treat it alike or the scroll range no longer matches the items.
constexpr int kGroupGap = 20;
constexpr int kMinItemLength = 6;
constexpr int kMinThickness = 20;
constexpr int kButtonGap = 2;

// These three map a size to the strip's axis, so the layout code is written once for both
// directions.
int LengthOf(const TabSize& s, bool horizontal) { return horizontal ? s.cx : s.cy; }
int CrossOf(const TabSize& s, bool horizontal) { return horizontal ? s.cy : s.cx; }
void SetLength(TabSize& s, bool horizontal, int length) { (horizontal ? s.cx : s.cy) = length; }

// Group mode: a run from a group start (or the walk's first item) to the item before the
// next group start.
int GroupEnd(const std::vector<TabItemGeometry>& items, size_t first) {
  size_t i = first + 1;
  while (i < items.size() && !(items[i].style & kTabItemGroupStart)) ++i;
  return int(i);
}

}  // namespace

// In a vertical strip the text runs along the y axis, so its width feeds the item's height. Text
// 40 x 13 with a 16 x 16 icon measures 66 x 20 horizontally (16 + 40 + 3 + 7) and 20 x 76
// vertically (40 + 10 + 16 + 3 + 7).
TabMeasure MeasureTabItem(bool horizontal, TabSize text, TabSize icon) {
  const bool hasIcon = icon.cx > 0 || icon.cy > 0;
  const int iconGap = hasIcon ? 3 : 0;
  TabMeasure m;
  if (horizontal) {
    m.text = text;
    m.item.cx = std::max(icon.cx + text.cx + iconGap + 3 + 4, kMinItemLength);
    m.item.cy = std::max(std::max(text.cy, icon.cy) + 4, kMinThickness);
  } else {
    m.text = {text.cx + 10, text.cy + 2};
    m.item.cx = std::max(std::max(text.cy + 2, icon.cx) + 4, kMinThickness);
    m.item.cy = std::max(text.cx + 10 + icon.cy + iconGap + 7, kMinItemLength);
  }
  return m;
}

// A small caption button of 20 x 18 gives 19; 12 is the lower bound.
int TabButtonSize(int smallCaptionWidth, int smallCaptionHeight) {
  return std::max(std::min(smallCaptionWidth, smallCaptionHeight) + 1, 12);
}

int TabLayout::itemAreaLength() const { return horizontal() ? itemArea.width() : itemArea.height(); }

TabMargins TabItemMargins(uint32_t tabStyle) {
  TabMargins m;
  if (tabStyle & kTabGroupMode) m.edge = 0;
  return m;
}

// The first button brings one extra gap. With s 15 and g 2, close alone takes 19, and close with
// the two scroll buttons 53. Those two are counted even when kTabHideIdleScrollButtons later hides
// them, so the item area does not depend on the scroll range that is computed from it.
int TabButtonsExtent(uint32_t style, int s, int g) {
  int extent = 0;
  bool first = true;
  auto add = [&](bool shown) {
    if (!shown) return;
    extent += s + g + (first ? g : 0);
    first = false;
  };
  add(style & kTabCloseButton);
  add(style & kTabHelpButton);
  add(style & kTabListButton);
  if (style & kTabFit) return extent;
  add(style & kTabHomeButton);
  add(true);
  add(true);
  add(style & kTabEndButton);
  return extent;
}

// Sizes come first, then the areas, the range and shift, fitting, buttons and finally item
// rectangles; each stage uses results of the ones before it. An empty available rectangle returns
// early and leaves the items as they were.
TabLayout LayoutTabStrip(const TabLayoutInput& in, std::vector<TabItemGeometry>& items) {
  TabLayout out;
  // The scroll-enabled bits passed in are discarded and set again from the new shift and range.
  out.tabStyle = in.tabStyle & ~(kTabPrevEnabled | kTabNextEnabled | kTabHomeEnabled | kTabEndEnabled);
  out.shift = std::max(in.shift, 0);
  const IntRect& avail = in.available;
  if (IsEmpty(avail)) {
    out.shift = 0;
    return out;
  }
  const bool horizontal = IsHorizontalTabStyle(in.tabStyle);
  const bool group = in.tabStyle & kTabGroupMode;
  const bool fit = (in.tabStyle & kTabFit) && !group;

  // Extent along the axis and the breadth across it.
  int64_t total = group ? 10 : 0;
  int breadth = 0;
  // An earlier layout may have shortened the sizes, so each run starts again from the measured
  // ones.
  for (auto& item : items) {
    item.size = item.measured;
    item.textCut = false;
  }
  bool firstVisibleSeen = false;
  if (!group || (in.tabStyle & kTabGroupsExpanded)) {
    for (auto& item : items) {
      if (!item.visible()) continue;
      if (group && (item.style & kTabItemGroupStart) && firstVisibleSeen) total += kGroupGap;
      firstVisibleSeen = true;
      total += LengthOf(item.size, horizontal);
      breadth = std::max(breadth, CrossOf(item.size, horizontal));
    }
  } else {
    bool firstGroup = true;
    size_t i = 0;
    while (i < items.size()) {
      if (!items[i].visible()) {
        ++i;
        continue;
      }
      const int end = GroupEnd(items, i);
      // In a collapsed group one item has full length and the others lose their text. Horizontal
      // lengths 66, 80 and 60 with text widths 40, 54 and 34 and icons give full 80 and collapsed
      // 23, a total of 2 * 23 + 80 = 126. The total matches the item lengths when one item of the
      // group has kTabItemActiveInGroup.
      int full = 0, collapsed = 0;
      for (int k = int(i); k < end; ++k) {
        const auto& item = items[k];
        const int length = LengthOf(item.measured, horizontal);
        full = std::max(full, length);
        collapsed =
            std::max(collapsed, length - LengthOf(item.textSize, horizontal) - (item.hasIcon ? 3 : 0));
        breadth = std::max(breadth, CrossOf(item.measured, horizontal));
      }
      if (!firstGroup && (items[i].style & kTabItemGroupStart)) total += kGroupGap;
      firstGroup = false;
      total += int64_t(end - int(i) - 1) * collapsed + full;
      for (int k = int(i); k < end; ++k)
        SetLength(items[k].size, horizontal, (items[k].style & kTabItemActiveInGroup) ? full : collapsed);
      i = size_t(end);
    }
  }
  out.total = int(std::min<int64_t>(total, INT32_MAX));

  // The item area and the rest of the available rectangle.
  const TabMargins& m = in.margins;
  const int reserve = TabButtonsExtent(in.tabStyle, in.buttonSize, kButtonGap) + m.end;
  const int thickness = std::max(breadth, kMinThickness);
  IntRect& area = out.itemArea;
  // The strip takes its thickness from one side, capped at the opposite edge of the available
  // rectangle, and the remainder becomes restArea.
  switch (in.tabStyle & kTabOrientationMask) {
    case kTabTop:
      area.top = avail.top + m.edge;
      area.bottom = std::min(area.top + thickness, avail.bottom);
      area.left = avail.left + m.start;
      area.right = avail.right - reserve;
      out.restArea = {avail.left, area.bottom, avail.right, avail.bottom};
      break;
    case kTabBottom:
      area.bottom = avail.bottom - m.edge;
      area.top = std::max(area.bottom - thickness, avail.top);
      area.left = avail.left + m.start;
      area.right = avail.right - reserve;
      out.restArea = {avail.left, avail.top, avail.right, area.top};
      break;
    case kTabLeft:
      area.left = avail.left + m.edge;
      area.right = std::min(area.left + thickness, avail.right);
      area.top = avail.top + m.start;
      area.bottom = avail.bottom - reserve;
      out.restArea = {area.right, avail.top, avail.right, avail.bottom};
      break;
    default:
      area.right = avail.right - m.edge;
      area.left = std::max(area.right - thickness, avail.left);
      area.top = avail.top + m.start;
      area.bottom = avail.bottom - reserve;
      out.restArea = {avail.left, avail.top, area.left, avail.bottom};
      break;
  }
  // The reserve can exceed a narrow strip, and a negative length would inflate the range.
  const int length = std::max(out.itemAreaLength(), 0);
  out.range = int(std::clamp<int64_t>(total - length, 0, INT32_MAX));
  // A total of 500 in a length of 300 gives range 200, so an old shift of 250 drops to 200. This
  // pulls the items back when the strip grows or items go away.
  out.shift = std::min(out.shift, out.range);
  if (fit) out.shift = 0;

  // Fit: equal lengths when the items overflow (or always).
  int visibleCount = 0;
  for (const auto& item : items) visibleCount += item.visible() ? 1 : 0;
  if (fit && visibleCount > 0 && (out.range > 0 || (in.tabStyle & kTabFitAlways))) {
    // Four visible items in a length of 300 get 75 each, shorter ones included. The minimum of 6
    // can still make them overflow a very short strip.
    const int share = std::max(length / visibleCount, kMinItemLength);
    for (auto& item : items) {
      if (!item.visible()) continue;
      if (LengthOf(item.size, horizontal) > share) {
        item.textCut = true;
        out.someTextCut = true;
      }
      SetLength(item.size, horizontal, share);
    }
  }

  // Buttons from the end backwards.
  const int s = in.buttonSize;
  // Starting point and steps mirror TabButtonsExtent. With the end at 300, no end margin and size
  // 15, close takes 283 to 298 and the next button 266 to 281.
  int far = (horizontal ? avail.right : avail.bottom) - m.end - kButtonGap;
  const int acrossStart =
      horizontal ? area.top + (area.height() - s) / 2 : area.left + (area.width() - s) / 2;
  auto place = [&](IntRect& button) {
    button = horizontal ? IntRect{far - s, acrossStart, far, acrossStart + s}
                        : IntRect{acrossStart, far - s, acrossStart + s, far};
    far -= s + kButtonGap;
  };
  if (in.tabStyle & kTabCloseButton) place(out.close);
  if (in.tabStyle & kTabListButton) place(out.list);
  if (in.tabStyle & kTabHelpButton) place(out.help);
  if (!(in.tabStyle & kTabFit) && !((in.tabStyle & kTabHideIdleScrollButtons) && out.range == 0)) {
    if (in.tabStyle & kTabEndButton) place(out.end);
    place(out.next);
    place(out.prev);
    if (in.tabStyle & kTabHomeButton) place(out.home);
  }
  if (out.shift > 0) out.tabStyle |= kTabPrevEnabled | kTabHomeEnabled;
  if (out.shift < out.range) out.tabStyle |= kTabNextEnabled | kTabEndEnabled;

  // Item rectangles and the visible range.
  int64_t position = 0;
  firstVisibleSeen = false;
  for (size_t i = 0; i < items.size(); ++i) {
    auto& item = items[i];
    if (!item.visible()) continue;
    if (group && (item.style & kTabItemGroupStart) && firstVisibleSeen) position += kGroupGap;
    firstVisibleSeen = true;
    const int itemLength = LengthOf(item.size, horizontal);
    const int cross = CrossOf(item.size, horizontal);
    // Position is kept in 64 bits, and the near edge is limited so that adding the length cannot
    // overflow an int.
    const int near = int(std::min<int64_t>(position, INT32_MAX - itemLength));
    item.rect = horizontal ? IntRect{near, area.top, near + itemLength, area.top + cross}
                           : IntRect{area.left, near, area.left + cross, near + itemLength};
    position += itemLength;
    const int64_t nearShifted = int64_t(near) - out.shift;
    const int64_t farShifted = nearShifted + itemLength;
    // An item counts as visible if its far end reaches 0 after the shift and its near end is at
    // most 8 past the area. With shift 100, length 200 and items 80 long, item 0 ends at -20 and
    // is out, item 1 is the first and item 3, starting at 140, the last.
    if (out.firstVisible < 0 && farShifted >= 0) out.firstVisible = int(i);
    if (nearShifted <= int64_t(length) + 8) out.lastVisible = int(i);
  }
  if (out.firstVisible < 0 || out.lastVisible < 0) {
    out.firstVisible = out.lastVisible = -1;
  } else if (out.lastVisible < out.firstVisible) {
    out.lastVisible = out.firstVisible;
  }
  return out;
}

// The rest area and the buttons are tested before the items. A point in the item area that meets
// no item, such as one in a group gap, answers kTabHitItemArea.
int HitTestTabStrip(const TabLayout& layout, const std::vector<TabItemGeometry>& items, const IntRect& client,
                    int x, int y) {
  if (!Contains(client, x, y)) return kTabHitNone;
  const std::pair<const IntRect*, int> areas[] = {
      {&layout.restArea, kTabHitRest}, {&layout.prev, kTabHitPrev}, {&layout.next, kTabHitNext},
      {&layout.home, kTabHitHome},     {&layout.end, kTabHitEnd},   {&layout.help, kTabHitHelp},
      {&layout.close, kTabHitClose},   {&layout.list, kTabHitList},
  };
  for (const auto& [rect, code] : areas)
    if (Contains(*rect, x, y)) return code;
  if (!Contains(layout.itemArea, x, y)) return kTabHitNone;
  if (layout.firstVisible < 0) return kTabHitItemArea;
  const bool horizontal = layout.horizontal();
  // With the area starting at 5 and a shift of 100, client x 45 becomes 140 in item coordinates.
  if (horizontal)
    x = int(std::clamp<int64_t>(int64_t(x) + layout.shift - layout.itemArea.left, INT32_MIN, INT32_MAX));
  else
    y = int(std::clamp<int64_t>(int64_t(y) + layout.shift - layout.itemArea.top, INT32_MIN, INT32_MAX));
  // The list may have become shorter since the layout was made.
  const int last = std::min(layout.lastVisible, int(items.size()) - 1);
  for (int i = layout.firstVisible; i <= last; ++i) {
    const auto& item = items[size_t(i)];
    if (item.visible() && !IsEmpty(item.rect) && Contains(item.rect, x, y)) return i;
  }
  return kTabHitItemArea;
}

// The reverse of the conversion in the hit test: an item at 80 with the area at 5 and shift 100
// starts at -15. The result is not clipped to the item area.
IntRect TabItemClientRect(const TabLayout& layout, const TabItemGeometry& item) {
  IntRect r = item.rect;
  if (layout.horizontal()) {
    const int d = layout.itemArea.left - layout.shift;
    r.left += d;
    r.right += d;
  } else {
    const int d = layout.itemArea.top - layout.shift;
    r.top += d;
    r.bottom += d;
  }
  return r;
}

// The style must be the one LayoutTabStrip returned, since the scroll bits are worked out there.
bool IsTabButtonEnabled(int hitCode, uint32_t style, int itemCount) {
  switch (hitCode) {
    case kTabHitPrev:
      return style & kTabPrevEnabled;
    case kTabHitNext:
      return style & kTabNextEnabled;
    case kTabHitHelp:
      return style & kTabHelpEnabled;
    case kTabHitClose:
      return style & kTabCloseEnabled;
    case kTabHitList:
      return (style & kTabListEnabled) && itemCount > 0;
    case kTabHitHome:
      return style & kTabHomeEnabled;
    case kTabHitEnd:
      return style & kTabEndEnabled;
    default:
      return false;
  }
}

// Without a scroll range the present shift is the answer; an invisible item has none.
std::optional<int> TabShiftToShow(const TabLayout& layout, const TabItemGeometry& item) {
  if (layout.range <= 0) return layout.shift;
  if (!item.visible()) return std::nullopt;
  const bool horizontal = layout.horizontal();
  const int length = layout.itemAreaLength();
  const int64_t near = horizontal ? item.rect.left : item.rect.top;
  const int64_t far = horizontal ? item.rect.right : item.rect.bottom;
  int64_t shift = layout.shift;
  // Up to 6 pixels past the end are tolerated. With length 200, range 300 and shift 100, an item
  // at 380 to 460 gives base 254 and shift 260, which puts its far end exactly on the area's end.
  if (far - shift > length + 6) {
    const int64_t base = far - length - 6;
    shift = base + std::min<int64_t>(6, layout.range - base);
  } else if (near - shift < 0) {
    // Six pixels of the preceding item stay in view: near 80 gives shift 74, and near 3 gives 0.
    shift = near - std::min<int64_t>(6, near);
  }
  return int(std::clamp<int64_t>(shift, 0, layout.range));
}

int TabScrollShift(int shift, int range, int delta) {
  const int64_t moved = int64_t(shift) + delta;
  return int(std::clamp<int64_t>(moved, 0, std::max(range, 0)));
}

// No value means there is nothing to scroll in that direction. A page distance can exceed what is
// left, for example 200 with shift 250 and range 300; TabScrollShift stops such a move at the
// range.
std::optional<int> TabSmoothScrollDistance(const TabLayout& layout, int visibleItems, int delta) {
  const int length = layout.itemAreaLength();
  if (layout.range <= 0 || length <= 0 || visibleItems <= 0 || delta == 0) return std::nullopt;
  const bool page = layout.tabStyle & kTabPageScroll;
  if (delta < 0) {
    if (layout.shift <= 0) return std::nullopt;
    return page ? -length : -layout.shift;
  }
  if (layout.shift >= layout.range) return std::nullopt;
  return page ? length : layout.range - layout.shift;
}

// The caller's distance is reduced towards 0 and the steps add up to it: 25 yields 10, 10 and 5,
// then 0.
int TabAutoScrollStep(int& distance) {
  const int step = std::clamp(distance, -10, 10);
  distance = distance > 0 ? std::max(distance - 10, 0) : std::min(distance + 10, 0);
  return step;
}

TabParentBand TabBandInParent(uint32_t tabStyle, const IntRect& itemArea, bool parentRightToLeft) {
  TabParentBand band;
  band.side = int(tabStyle & kTabOrientationMask);
  switch (band.side) {
    case kTabTop:
      band.thickness = itemArea.height() + 9;
      break;
    case kTabBottom:
      band.thickness = itemArea.height() + 8;
      break;
    case kTabLeft:
      band.thickness = itemArea.width() + 9;
      break;
    default:
      band.thickness = itemArea.width() + 8;
      break;
  }
  // Only left and right are mirrored. The thickness was chosen before the swap, so a left strip
  // keeps its 9 extra pixels when it lands on the right.
  if (parentRightToLeft && band.side >= kTabLeft) band.side = band.side == kTabLeft ? kTabRight : kTabLeft;
  return band;
}

// Inserting at the selected position pushes the selection along: selection 2 and index 2 give 3. A
// selection of -1 stays as it is for valid indexes.
int TabSelectionAfterInsert(int selection, int index) {
  return selection >= index ? selection + 1 : selection;
}

// With index 2 and count 2, selection 5 becomes 3, while selection 3 was itself deleted and
// becomes -1.
int TabSelectionAfterDelete(int selection, int index, int count) {
  if (selection < index) return selection;
  if (selection < index + count) return -1;
  return selection - count;
}

}  // namespace kv::toolkit
