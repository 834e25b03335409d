// A container bar's inner dock bar without windows: its rows of visible bars, how its client
// area is shared among them (thickness across the rows, then length along each row, one pixel
// at a time, never below a minimum), its minimum size, whether it collapses when bars leave,
// and how docking one bar beside another splits the target's place.
//
// The dock bar's array holds indexes into a table of bar records: kRowBreak for a null, any
// other negative value for a placeholder of a bar that floats or is hidden (as in
// ResizableRowRules.h). Entry 0 is the array's leading null. "Horizontal" is a dock bar whose
// rows are strips stacked downwards with bars running left to right.
//
// Sizes come from the user and the system, so sums run in 64 bits and every distribution is
// computed in rounds, not one step per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/bars/rules/NcAreaRules.h"
#include "toolkit/bars/rules/ResizableRowRules.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// A bar in a container, with its sizes for the dock bar's orientation already chosen.
struct ContainedBar {
  bool visible = true;
  int length = 0, thickness = 0;
  int minLength = 0, minThickness = 0;
};

struct ContainerRow {
  std::vector<int> bars;  // indexes of the visible bars, in array order
  int thickness = 0, minThickness = 0, length = 0;
};

struct ContainerLayout {
  std::vector<ContainerRow> rows;
  int totalThickness = 0, totalMinThickness = 0, maxMinLength = 0, barCount = 0;
};

ContainerLayout CollectContainerRows(const std::vector<int>& entries, const std::vector<ContainedBar>& bars);

// Whether the fixed layout distributes at all: not for no rows or one empty row.
bool ContainerHasRows(const ContainerLayout& layout);

struct PlacedBar {
  int bar = 0;
  IntRect rect;  // in the dock bar's client coordinates
};

// Shares a client area of width × height (nothing when either is not positive) and answers
// where each bar goes. The bars' thicknesses and lengths are updated as the layout does.
std::vector<PlacedBar> DistributeContainerSpace(ContainerLayout& layout, std::vector<ContainedBar>& bars,
                                                int width, int height, bool horizontal);

// Removes diff pixels (diff < 0 shrinks, > 0 grows) from values one pixel at a time, cycling in
// order; when shrinking a value at its minimum is skipped. Answers what could not be removed.
int64_t SpreadPixels(std::vector<int64_t>& values, const std::vector<int64_t>& minimums, int64_t diff);

// The container's minimum size: the width is the total minimum thickness of a horizontal inner
// dock bar and its largest minimum row length otherwise; the height is that largest length.
IntSize ContainerMinSize(const ContainerLayout& layout, bool horizontal);

enum class ContainerCollapse {
  kKeep,    // two bars or more, or a bar beside a placeholder
  kEmpty,   // no bar left (placeholders only, or nothing): the container goes
  kSingle,  // one bar and nothing else: it takes the container's place
};
ContainerCollapse DecideContainerCollapse(const std::vector<int>& entries);

// The docked sizes the last bar takes from the container's window: length and thickness along
// and across the holding dock bar.
struct DockedSizes {
  int horzLength = 0, horzThickness = 0, vertLength = 0, vertThickness = 0;
};
void TakeContainerSize(DockedSizes& sizes, int containerWidth, int containerHeight, bool holderHorizontal);

// Docking bar B beside target T whose window rectangle is r: B takes MulDiv(extent, percent,
// 100) pixels on the given side and T the rest. firstIsNew tells the order in the container
// (B before T for a top or left split); stacked that the container's dock bar runs vertically
// (top and bottom splits stack the bars).
struct BesideSplit {
  IntRect newBar, target;
  bool newFirst = true;
  bool stacked = true;
};
BesideSplit SplitBeside(const IntRect& r, DockSide side, int percent);

}  // namespace kv::toolkit
