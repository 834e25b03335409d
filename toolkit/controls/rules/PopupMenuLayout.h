// The popup menu's layout without windows: measuring an item from its text size, the layout
// pass that decides which items are displayed (short menus hide rarely used commands), the
// menu size, item and service rectangles, the scroll limit, keyboard navigation targets and
// the placement of the popup on the screen (CalcTrackRect) over measured sizes.
#pragma once

#include "toolkit/foundation/rules/ToolkitGeometry.h"

#include <cstdint>
#include <vector>

namespace kv::toolkit {

// The paint manager's values the layout reads.
struct MenuMetrics {
  int border = 1;        // menu border size
  int shadow = 4;        // shadow size (0 without shadows)
  int separator = 3;     // separator height
  int checkHeight = 16;  // height of the expand and scroll buttons
};

// An item as the layout sees it.
struct MenuLayoutItem {
  enum Kind { Separator, Command, Popup } kind = Command;
  bool pushButton = false;        // palette item, no icon column
  bool hasIcon = false;           // its own or its command's
  bool clickHook = false;         // toggles in place, always displayed
  int inplaceEditWidth = -1;      // >= 0: an in-place edit item
  bool bound = true;              // bound to the command manager with a command in its profile
  bool rarelyUsed = false;        // the command's rarely-used test (bound commands)
  bool subAllRarelyUsed = false;  // popup items: the sub-popup reports IsAllItemsRarelyUsed
  bool alwaysDisplayed = false;   // state A 0x04
  bool enabled = true;            // popup items count as enabled
  // Measured content size and icon column; margins (-1: the defaults 1, 0, 1, 1).
  int width = 0, height = 0, iconArea = 0;
  int marginLeft = -1, marginTop = -1, marginRight = -1, marginBottom = -1;
  bool displayed = false;  // state A 0x02, set by the layout pass

  int MarginLeft() const { return marginLeft < 0 ? 1 : marginLeft; }
  int MarginTop() const { return marginTop < 0 ? 0 : marginTop; }
  int MarginRight() const { return marginRight < 0 ? 1 : marginRight; }
  int MarginBottom() const { return marginBottom < 0 ? 1 : marginBottom; }
  bool IsDisplayed() const { return displayed || alwaysDisplayed; }
  bool IsSelectable() const { return IsDisplayed() && kind != Separator && (kind == Popup || enabled); }
};

// Measures one item from the size of its text (text and accelerator, '&' removed, in the
// menu font) into width, height and iconArea.
void MeasureMenuItem(MenuLayoutItem& item, int textWidth, int textHeight, const MenuMetrics& m);

// The popup's layout state.
struct MenuLayoutState {
  bool expanded = false;   // or tracked with flag 0x0100
  bool hasHidden = false;  // an expand button is shown
  int contentWidth = 0, contentHeight = 0;
  int leftArea = 0;
};

// The layout pass: widens the icon columns, decides the displayed items and sums the
// content size. Answers the index of a trailing separator that was hidden, else -1.
int SyncMenuItems(std::vector<MenuLayoutItem>& items, MenuLayoutState& state);

// No item displayed and no command item with a click hook.
bool AllItemsRarelyUsed(const std::vector<MenuLayoutItem>& items);

// The window size including border, shadow and left area.
IntSize MeasureMenuSize(const std::vector<MenuLayoutItem>& items, const MenuLayoutState& state,
                        const MenuMetrics& m);

// Index -2 scroll-up, -3 scroll-down, -4 expand button.
enum { kScrollUpItem = -2, kScrollDownItem = -3, kExpandItem = -4 };

// The outer (or inner: margins removed) rectangle of an item in client coordinates; empty
// for an item that is not displayed or out of range. content is the content client
// rectangle.
IntRect MenuItemRect(const std::vector<MenuLayoutItem>& items, int index, bool inner, int scrollOffset,
                     const IntRect& content, const MenuLayoutState& state, const MenuMetrics& m);

struct MenuServiceRects {
  IntRect expand, scrollUp, scrollDown;
};
MenuServiceRects MenuServiceRectsOf(const IntRect& content, const MenuLayoutState& state, bool scrolling,
                                    const MenuMetrics& m);
// The most negative scroll offset.
int MenuMinScrollPos(const IntRect& content, const MenuLayoutState& state, const MenuMetrics& m);

// The scroll offset that brings an item between the scroll buttons (and the expand button)
// with a distance of 2 x border, kept between the minimum and 0.
int ScrollOffsetToShow(const std::vector<MenuLayoutItem>& items, int index, int scrollOffset,
                       const IntRect& content, const MenuLayoutState& state, const MenuMetrics& m);

// Navigation: kind 1 current, 2 down, 3 up, 4 page up, 5 page down. -4 the expand button,
// -1 nothing moves.
int NextMenuItem(const std::vector<MenuLayoutItem>& items, const MenuLayoutState& state, int current,
                 int kind);

// The track point for an alignment against the exclude rectangle (1 right, 2 centred
// horizontally, 3 left, 4 below, 5 centred vertically, 6 above) for a menu of size.
void AlignTrackPoint(int alignment, const IntRect& exclude, IntSize size, int& x, int& y);

// Placing the popup.
struct TrackRectInput {
  IntRect limit;            // W: work area or monitor
  IntRect exclude;          // E in screen coordinates
  bool hasExclude = false;  // a real exclude rectangle (not the area around a point)
  bool combined = false;    // joined with E into one shape
  bool subPopup = false;    // has a parent popup
  bool root = true;
  bool rightToLeft = false;
  int alignment = 0;
  int x = 0, y = 0;  // track point
  IntSize size;      // from MeasureMenuSize
  MenuMetrics metrics;
};
struct TrackRectResult {
  IntRect window;       // empty: the popup cannot be placed
  IntRect content;      // content client rectangle in window coordinates
  IntRect popupPart;    // R in window coordinates (the region's first part)
  IntRect excludePart;  // the enlarged E in window coordinates (combined only)
  bool scrolling = false;
  bool combined = false;    // still combined after placing
  bool hasExclude = false;  // still has its exclude rectangle (a root clamp drops it)
  int combinedSide = 0;     // 1 below E, 2 above, 3 left of E, 4 right of E
  int alignment = 0;        // the alignment finally used (4 may become 6)
};
TrackRectResult CalcMenuTrackRect(TrackRectInput in);

// The edit rectangle of an in-place edit item: the item rectangle 2 pixels smaller at top and
// bottom, editWidth wide at the right end (1 pixel in), or at the left end in right-to-left
// layout; a popup item keeps a drop area of thumbWidth at its right end for its sub-popup.
IntRect InplaceEditRect(const IntRect& item, int editWidth, bool rightToLeft, bool popupItem, int thumbWidth);

}  // namespace kv::toolkit
