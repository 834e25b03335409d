// The tab strip's geometry over measured sizes, without windows: an item's measured size,
// the layout of the items and buttons in the available rectangle, hit codes, scrolling an item
// into view and the scroll steps. The strip window measures its items with its fonts and
// paints what this computes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// Tab style bits.
enum : uint32_t {
  kTabOrientationMask = 0x3,  // 0 top, 1 bottom, 2 left, 3 right
  kTabFit = 0x4,
  kTabHelpButton = 0x8,
  kTabCloseButton = 0x10,
  kTabVerticalText90 = 0x20,
  kTabBoldSelected = 0x40,
  kTabGroupMode = 0x80,
  kTabHelpEnabled = 0x100,
  kTabCloseEnabled = 0x200,
  kTabPrevEnabled = 0x400,
  kTabNextEnabled = 0x800,
  kTabPainterFlag = 0x1000,
  kTabFitAlways = 0x2000,
  kTabHideIdleScrollButtons = 0x4000,
  kTabHoverSelect = 0x8000,
  kTabPageScroll = 0x10000,
  kTabHomeButton = 0x20000,
  kTabEndButton = 0x40000,
  kTabListButton = 0x80000,
  kTabListEnabled = 0x100000,
  kTabGroupsExpanded = 0x200000,
  kTabDragItems = 0x400000,
  kTabNoIcons = 0x800000,
  kTabHomeEnabled = 0x1000000,
  kTabEndEnabled = 0x2000000,
};

// Item style bits.
enum : uint32_t {
  kTabItemHidden = 0x1,
  kTabItemGroupStart = 0x2,
  kTabItemSelected = 0x4,
  kTabItemActiveInGroup = 0x8,
};

// Hit codes besides item indices.
enum TabHit : int {
  kTabHitNone = -1,
  kTabHitRest = -2,
  kTabHitItemArea = -3,
  kTabHitPrev = -4,
  kTabHitNext = -5,
  kTabHitHelp = -6,
  kTabHitClose = -7,
  kTabHitList = -8,
  kTabHitHome = -9,
  kTabHitEnd = -10,
};

enum TabOrientation : int { kTabTop = 0, kTabBottom = 1, kTabLeft = 2, kTabRight = 3 };

inline bool IsHorizontalTabStyle(uint32_t style) { return (style & kTabOrientationMask) < 2; }

struct TabSize {
  int cx = 0, cy = 0;
  bool operator==(const TabSize&) const = default;
};

// What measuring an item gives: its size (width, height for a horizontal strip; breadth,
// length for a vertical one) and the text size kept with it.
struct TabMeasure {
  TabSize item;
  TabSize text;
};
TabMeasure MeasureTabItem(bool horizontal, TabSize textExtent, TabSize iconSize);

// The square of the strip's buttons from the system's small caption sizes.
int TabButtonSize(int smallCaptionWidth, int smallCaptionHeight);

// One item as the layout sees it. In: style, measured size, text size and whether it has an
// icon. Out: size (after group and fit adjustments), rectangle (along the axis relative to
// the item area's start and not shifted; across it in client coordinates) and the cut flag.
struct TabItemGeometry {
  uint32_t style = 0;
  TabSize measured{6, 20};
  TabSize textSize;
  bool hasIcon = false;
  TabSize size{6, 20};
  IntRect rect{0, 0, 6, 20};
  bool textCut = false;
  bool visible() const { return !(style & kTabItemHidden); }
};

struct TabMargins {
  int start = 4, end = 2, edge = 2;
};

struct TabLayoutInput {
  uint32_t tabStyle = 0;
  IntRect available;
  int shift = 0;
  int buttonSize = 12;
  TabMargins margins;
};

struct TabLayout {
  IntRect itemArea, restArea;
  IntRect prev, next, home, end, help, close, list;
  uint32_t tabStyle = 0;  // the input style with the computed enable bits
  int total = 0;
  int range = 0;
  int shift = 0;
  int firstVisible = -1, lastVisible = -1;
  bool someTextCut = false;
  int itemAreaLength() const;
  bool horizontal() const { return IsHorizontalTabStyle(tabStyle); }
};

// The margins the strip uses: start 4, end 2, edge 2 (0 in group mode).
TabMargins TabItemMargins(uint32_t tabStyle);
// The room the buttons take along the axis (without the end margin).
int TabButtonsExtent(uint32_t tabStyle, int buttonLength, int gap);
// Lays out the items (every item's measured fields filled) in the available rectangle.
TabLayout LayoutTabStrip(const TabLayoutInput& in, std::vector<TabItemGeometry>& items);

// The hit code of a client point.
int HitTestTabStrip(const TabLayout& layout, const std::vector<TabItemGeometry>& items, const IntRect& client,
                    int x, int y);
// An item's rectangle in client coordinates, shifted as painted.
IntRect TabItemClientRect(const TabLayout& layout, const TabItemGeometry& item);

// Whether a button may be pressed (its enable bit; the tab list also needs an item).
bool IsTabButtonEnabled(int hitCode, uint32_t tabStyle, int itemCount);

// The shift that brings an item into view; nullopt when the item is hidden. Without a scroll
// range the shift stays.
std::optional<int> TabShiftToShow(const TabLayout& layout, const TabItemGeometry& item);

// An immediate scroll step: the shift moved by delta within 0..range.
int TabScrollShift(int shift, int range, int delta);
// The distance a smooth scroll starts with; nullopt when it does not start (no range, empty
// item area, no visible items, or already at that end).
std::optional<int> TabSmoothScrollDistance(const TabLayout& layout, int visibleItems, int delta);
// One 20 ms tick of a smooth scroll: the step (at most 10 pixels either way) and the distance
// left, moved 10 toward 0.
int TabAutoScrollStep(int& distance);

// The band a strip takes from its parent's layout rectangle: the side (a TabOrientation, left
// and right exchanged for a right-to-left parent) and its thickness.
struct TabParentBand {
  int side = kTabTop;
  int thickness = 0;
};
TabParentBand TabBandInParent(uint32_t tabStyle, const IntRect& itemArea, bool parentRightToLeft);

// The selection after inserting an item at index, and after deleting count items from index
// (-1 when the selected item was among them).
int TabSelectionAfterInsert(int selection, int index);
int TabSelectionAfterDelete(int selection, int index, int count);

}  // namespace kv::toolkit
