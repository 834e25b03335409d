// How the resizable bars of one dock row share its length, without windows: the row fitting a
// dock bar asks of the row's first resizable bar, the lengths given back when a bar is shown
// again, the splitter drags between rows and within a row, and their limits.
//
// A dock bar keeps its bars in an array whose null entries end rows; here the array holds
// indexes into a table of bar records (kRowBreak for a null, anything below it for a
// placeholder the framework left for a floating or hidden bar). "Along" is the row's length
// (x for a top or bottom row, y for a left or right column), "across" its thickness.
//
// Lengths come from the user and the system (a frame sized to 1 × 1, lengths of 32767), so
// the sums run in 64 bits, every loop is bounded by what it distributes, and no result is
// negative.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::toolkit {

constexpr int kRowBreak = -1;
inline bool IsRowBarEntry(int entry) { return entry >= 0; }

// What the row rules need of one bar.
struct RowBar {
  bool visible = true;
  bool resizable = true;  // a toolkit bar not in fixed mode
  int length = 0;         // its docked length along the row
  int thickness = 0;      // its docked thickness across the row
  int minLength = 0;      // its minimum along the row
  int windowLength = 0;   // the window's length along the row (bars that are not resizable)
};

// The row around array position pos: [first, end) without the nulls that bound it.
struct RowSpan {
  int first = 0, end = 0;
};
RowSpan FindRow(const std::vector<int>& entries, int pos);
// The array position of the bar, -1 when it is not in the array.
int FindEntry(const std::vector<int>& entries, int bar);

enum class RowFitKind {
  kNotFirstResizable,  // an earlier resizable bar of the row lays it out
  kAlone,              // the only visible bar takes the whole length
  kMovedToNewRow,      // the bar did not fit after the bars before it: a null now precedes it
  kFitted,             // the row's lengths now fill the available length
};

// The row fitting of a resizable bar's dynamic layout (the dock bar asks with a negative
// length). borderTotal is the row's two borders, which the fit test counts. May insert a null
// into entries (a bar that does not fit goes to a new row). The visible bars of the row as it
// stands afterwards are listed in rowBars, in order, for positioning.
struct RowFitResult {
  RowFitKind kind = RowFitKind::kFitted;
  std::vector<int> rowBars;
};
RowFitResult FitResizableRow(std::vector<int>& entries, std::vector<RowBar>& bars, int self, int avail,
                             int borderTotal);

// Spreads diff pixels over the visible resizable bars of the row one at a time, cycling in
// order: a bar at its minimum takes no part. At most 2 × |diff| rounds; ends when diff is used
// up or every bar is at its minimum. Each visited bar takes the row's thickness. Returns what
// was left undistributed.
int SpreadRowLength(std::vector<RowBar>& bars, const std::vector<int>& rowBars, int diff, int rowThickness);

// Where each of the row's visible bars starts along the row: from 0, each after the one before
// it, a resizable bar with its length, another with its window length.
std::vector<int> RowStarts(const std::vector<RowBar>& bars, const std::vector<int>& rowBars);

// A bar shown again takes back its pending length from the other bars (one pixel at a time,
// cycling through them in order, never below their minimum). Returns the pixels taken.
int TakeBackPendingLength(std::vector<RowBar>& bars, const std::vector<int>& others, int pending);

// Every other bar of the row gives up everything above its minimum to self.
void ExpandInRow(std::vector<RowBar>& bars, const std::vector<int>& rowBars, int self);

// The thickness a row splitter drag asks for. cursor is the cursor's coordinate across the row
// relative to the bar's window; half the splitter's half thickness; atStart true for the top
// and left dock bars (the splitter is at the bar's far side). Raised to twice the minimum
// thickness and limited to maxThickness. No drag (the current thickness) when maxThickness is
// not positive.
int RowSplitterThickness(int cursor, int half, int thickness, int minThickness, int maxThickness,
                         bool atStart);

// The row splitter's drop: every resizable bar of the dragged row takes the new thickness and
// the neighbouring row's resizable bars take the difference (never below 0 thickness).
void ApplyRowSplitter(std::vector<RowBar>& bars, const std::vector<int>& row,
                      const std::vector<int>& neighbourRow, int newThickness);

// The length an in-row splitter drag asks for: next splitter (after the bar) or previous one.
int InRowSplitterLength(int cursor, int half, int length, int minLength, bool nextSplitter);

// The in-row splitter's drop: the neighbour on the dragged side takes delta (the bar's current
// length minus the asked one); what it cannot give below its minimum stays with the bar, so the
// row's total length is kept.
void ApplyInRowSplitter(std::vector<RowBar>& bars, int self, int neighbour, int delta);

// The range the in-row tracker may move in (window coordinates along the row).
struct TrackerRange {
  int low = 0, high = 0;
};
// Next splitter: from the bar's start plus its minimum to the dock bar's end less the sizes of
// the later bars. Previous splitter: from the dock bar's start plus the sizes of the bars
// before this one to the bar's end less its minimum. Sizes are minimum lengths for resizable
// bars, window lengths for others. An inverted range collapses onto its low end.
TrackerRange InRowTrackerRange(bool nextSplitter, int barStart, int barEnd, int minLength, int dockStart,
                               int dockEnd, int laterSizes, int earlierSizes);

// The docked length left for a row: the layout rectangle's length when positive, else the
// client length, and 3 when that is not positive either.
int DockedLengthLeft(int layoutLength, int clientLength);

}  // namespace kv::toolkit
