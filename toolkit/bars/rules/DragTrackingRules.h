// Where a dragged bar would go, without windows: the docking state record that the drag loop
// keeps twice (the previous and the current step), the start threshold and grab offsets, the
// classic target search of a resizable bar (floating targets, the resizable area's edges, the
// view's edges, a docked bar under the cursor) with its zones and size limits, the floating
// rectangle, the side order of a fixed-mode bar (tool bars), and the shapes that the tracking
// rectangle inverts.
//
// The windows code gathers what lies under the cursor (screen coordinates throughout) into a
// TrackingInput; the search only compares rectangles. Bars are named by opaque pointers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/bars/rules/NcAreaRules.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// The docking modes of a drag step.
namespace dock_mode {
constexpr int kFloat = 0;
constexpr int kBesideTop = 1, kBesideBottom = 2, kBesideLeft = 3, kBesideRight = 4;
constexpr int kViewTop = 5, kViewBottom = 6, kViewLeft = 7, kViewRight = 8;
constexpr int kAreaTop = 9, kAreaBottom = 10, kAreaLeft = 11, kAreaRight = 12;
constexpr int kNoChange = 13;
constexpr int kMarkerFrameFirst = 14, kMarkerForeignFirst = 18, kMarkerBesideFirst = 22;
constexpr int kMarkerCentre = 26;
constexpr int kTab = 27, kTabIntoGroup = 28, kTabAtIndex = 29, kTabAtIndexFromMarker = 30;
constexpr int kLast = 30;
inline bool IsTabMode(int mode) { return mode >= kTabIntoGroup && mode <= kTabAtIndexFromMarker; }
}  // namespace dock_mode

// The dock-style bits of a bar's sides.
constexpr unsigned kDockStyleTop = 0x2000, kDockStyleLeft = 0x1000, kDockStyleRight = 0x4000,
                   kDockStyleBottom = 0x8000;
constexpr unsigned kDockStyleAny = kDockStyleTop | kDockStyleLeft | kDockStyleRight | kDockStyleBottom;
unsigned DockStyleBit(DockSide side);

// One docking state of the drag loop.
struct DraggingState {
  static constexpr uint8_t kEmpty = 0x01, kCompared = 0x02;
  uint8_t flags = kEmpty;
  int mode = 0;
  int resizeCursor = 0;  // fixed-mode bars: 1 a horizontal row was resized, 2 a vertical one
  int ring = 0;
  IntRect rc;
  const void* bar = nullptr;
  const void* target = nullptr;
  int tabIndex = 0;

  bool IsEmpty() const { return (flags & kEmpty) != 0; }
  // Every field but the resize cursor.
  bool IsEqual(const DraggingState& other) const;
  // resetTarget clears the target; empty marks the state empty (and empties the rectangle).
  void Clear(bool resetTarget, bool empty);
  int TabIndexForMode() const {
    return mode == dock_mode::kTabAtIndex || mode == dock_mode::kTabAtIndexFromMarker ? tabIndex : -1;
  }
};

// Whether a mouse move starts the drag: the press point left by the threshold in x or in y.
bool DragThresholdReached(IntPoint press, IntPoint point, int cxThreshold, int cyThreshold);

// The grab offsets of the three shapes (floating, docked horizontally, docked vertically):
// m = the caption's smaller side; (m, m / 2) when m > 2, else half the small caption height
// both ways; a given non-zero offset replaces the one of the bar's present shape (0, 1, 2).
struct GrabOffsets {
  IntPoint floating, horz, vert;
};
GrabOffsets ComputeGrabOffsets(const IntRect& caption, int smallCaptionHeight, IntPoint given, int shape);

// A floating toolkit bar under the cursor.
struct FloatingTarget {
  const void* bar = nullptr;
  IntRect frame;    // its floating frame's window rectangle
  IntRect dockBar;  // its dock bar's rectangle (halves are widened to it across the split)
  int minWidth = 0, minHeight = 0;
  bool tabMutual = false;     // both accept each other in a tabbed group
  bool besideMutual = false;  // both accept docking beside each other
  bool tabbed = false;        // a tabbed group
  bool tabStripVisible = false;
  IntRect tabStrip;
  int tabIndexAtCursor = 0;
};

// A docked toolkit bar under the cursor.
struct DockedTarget {
  const void* bar = nullptr;
  IntRect window;
  IntRect dockBar;
  int ring = 1;
  bool floating = false;  // counts as docked at the top
  DockSide side = DockSide::kTop;
  int minWidth = 0, minHeight = 0;
  bool tabMutual = false, besideMutual = false;
  bool tabbed = false, tabStripVisible = false;
  IntRect tabStrip;
  int tabIndexAtCursor = 0;
};

struct TrackingInput {
  IntPoint cursor;
  bool ctrl = false, noDocking = false;
  // The dragged bar.
  const void* bar = nullptr;
  int minWidth = 0, minHeight = 0;
  unsigned dockStyle = kDockStyleAny;
  bool floating = false;
  bool showContent = false;  // it is applied live (tool bars; resizable bars in marker style)
  bool dynamicContainer = false;
  bool canDockRelativeToBars = true;
  int horzThickness = 0, vertThickness = 0;
  int ownRing = 0;
  IntRect ownFloatingFrame;  // its floating frame's window rectangle, when floating
  // With showContent: the side whose dock bar holds the bar (-1 none) and that dock bar.
  int ownDockSide = -1;
  IntRect ownDockBar;
  // Floating rectangle.
  IntRect caption;  // its caption band (the smaller side sets the offset)
  IntPoint grabFloat;
  int floatWidth = 0, floatHeight = 0;
  // What lies under the cursor, in the order the enumeration gives it.
  std::vector<FloatingTarget> floatingTargets;
  std::vector<DockedTarget> dockedTargets;
  // The frame.
  IntRect resizableArea;  // inside the four outer dock bars
  IntRect frameWindow;
  IntRect view;  // the client area less every bar
  // Per side (top, bottom, left, right): its innermost ring, and which rings hold a bar.
  std::array<int, 4> innermostRing{1, 1, 1, 1};
  std::array<std::vector<bool>, 4> ringHoldsBar;
};

// The state of one drag step of a resizable bar in the classic style: mode, rectangle, target,
// ring and tab index. Ctrl or noDocking floats it.
DraggingState CalcTrackingState(const TrackingInput& in);

// The floating rectangle for the cursor (mode 0).
IntRect FloatingTrackRect(const TrackingInput& in);

// Fixed-mode bars: the order in which the frame's sides are tried. frame is the frame's window
// rectangle inflated by the double border; sideRects the outer dock bars' rectangles (an empty
// one for a hidden dock bar, which stands as a line at that edge); current the bar's side (-1
// floating). Missed sides are left out; an empty result floats the bar.
std::vector<int> FixedModeSideOrder(const IntRect& frame, const std::array<IntRect, 4>& sideRects,
                                    const std::array<bool, 4>& visible, int current, IntPoint cursor);
// The zone of one side that the cursor is tested against (already inflated).
IntRect FixedModeSideZone(const IntRect& frame, const std::array<IntRect, 4>& sideRects, int side);

// The rectangle the tracking painter is given, relative to the dock site frame's window:
// clipped to the target's dock bar when there is a target, dropped (empty) when not wider than
// twice the frame border or not higher than twice.
IntRect TrackedPaintRect(const IntRect& rc, bool hasTarget, const IntRect& targetDockBar,
                         const IntRect& frameWindow, int cxFrame, int cyFrame);

// The rectangles that kind 2 (a ring) and kind 3 (a ring with a tab at the bottom edge)
// invert; they never overlap. Kind 3 falls back to the ring when the tab does not fit.
std::vector<IntRect> TrackingRing(const IntRect& rc, int cxFrame, int cyFrame);
std::vector<IntRect> TrackingTabShape(const IntRect& rc, int cxFrame, int cyFrame, bool rightToLeft);

}  // namespace kv::toolkit
