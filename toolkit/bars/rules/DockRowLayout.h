// How a dock bar places its bars in rows when the frame asks for its size, without windows.
//
// A ring's dock bar places each bar at its preferred length after the one before it, keeps a
// bar where the user put it while there is room, and wraps a fixed-size bar that no longer
// fits onto a new row (a row break goes into the array). The frame-edge dock bars never wrap a
// row that can be fitted: the gaps between the bars close first, then the bars shrink from the
// last one towards their minimum lengths, and the bar the user moved most recently wins its
// remembered length back from the others.
//
// Everything runs along and across the dock bar: for a top or bottom dock bar along is x, for a
// left or right one y. Sizes come from the bars and the system: the sums run in 64 bits and no
// length leaves negative.
#pragma once

#include <vector>

namespace kv::toolkit {

// One bar of a dock bar as the layout sees it.
struct DockRowItem {
  bool visible = true;
  bool mayWrap = true;            // not a toolkit bar, or one in fixed mode
  bool uniformThickness = false;  // takes the largest thickness of such bars in its row
  int prefLength = 0, prefThickness = 0;
  int minLength = 0;
  int currentStart = 0;   // where its window starts along the dock bar now
  int currentLength = 0;  // its window's length along the dock bar now
  // The layout memory of a toolkit bar that keeps one.
  bool hasRecord = false;
  int rowOrder = 0;            // 1: moved most recently; 0: not assigned
  int lastLength = 0;          // remembered length; 0: not remembered
  bool hasLastDocked = false;  // a remembered place (the record's rectangle is not empty)
  int lastDockedStart = 0, lastDockedLength = 0;
  // What the layout decided.
  int start = 0, length = 0;
  int across = 0, thickness = 0;
};

// The size a dock bar asks for, along and across.
struct DockExtent {
  int along = 0, across = 0;
};

// A ring dock bar's layout over its array (bar indexes into items, kRowBreak for nulls,
// placeholders below kRowBreak). May insert row breaks. stretch asks for the whole length
// (32767 along).
DockExtent LayoutRingDockBar(std::vector<int>& entries, std::vector<DockRowItem>& items, int avail,
                             bool floating, bool stretch);

// A frame-edge dock bar's layout: rows are wrapped onto further lines only when they cannot be
// fitted; the array is not changed. rows and compressed report the last row's outcome.
struct OuterLayoutOutcome {
  DockExtent extent;
  int rows = 1;
  bool compressed = false;
};
OuterLayoutOutcome LayoutOuterDockBar(const std::vector<int>& entries, std::vector<DockRowItem>& items,
                                      int avail, bool floating, bool stretch);

// Fits the items first..last (indexes into items) into avail: closes gaps, then shrinks from
// the last item towards minimum lengths, then lets the bars with the best priority regain their
// remembered lengths. FALSE when even the minimums do not fit (the items are then unchanged).
bool FitDockRow(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int avail,
                bool* compressed);

// The restore passes of a frame-edge row that did not wrap: from the lowest priority to the
// highest, each bar with a remembered place moves towards it, first pushing its neighbours
// along (the last of a chain stops at 0 or at avail), then once more only into free space.
// rowItems are the row's visible items in row order.
void RestoreRememberedPlaces(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int avail);

// The bar the user dragged or shrank becomes the first of its row (order 1); the others with a
// record move one down (unnumbered ones get numbers from 4 × arraySize), and the row's records
// are numbered 1, 2, 3, ... again in that order.
void RaiseBarPriority(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int self,
                      int arraySize);

// A fixed-size bar dragged along its frame-edge row by distance pixels from where it is now: its
// remembered place becomes that. rowItems are the row's items in array order (invisible ones
// included); self is the dragged one; clientEnd the end of the dock bar's client area along.
// The records (remembered place, length, priority) are
// updated; swap tells whether the bar changes places with the next (+1) or previous (-1) bar
// of the row, which the caller applies to the array before the real layout.
struct SlideOutcome {
  bool moved = false;  // false: a zero distance, nothing changed
  int swap = 0;
  bool compressed = false;
};
SlideOutcome SlideBarInRow(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int self,
                           int distance, int avail, int clientEnd, int arraySize);

// A bar dropped into a row of other bars (their starts, lengths and minimum lengths in row
// order). It must fit with its minimum beside the others' minimums into dockLength. It goes
// before the first bar that starts at or after its new start (or straddles it with its middle
// at or after it), after a straddled bar whose middle lies before it; elsewhere it does not go.
struct RowSlot {
  int start = 0, length = 0, minLength = 0;
};
struct MoveInRowOutcome {
  bool ok = false;
  int before = -1;  // the row bar it goes before, or -1
  int after = -1;   // the row bar it goes after, or -1
  int start = 0;    // its new start along the row
};
MoveInRowOutcome MoveBarInRow(const std::vector<RowSlot>& rowBars, const RowSlot& bar, int dockLength,
                              int distance);

}  // namespace kv::toolkit
