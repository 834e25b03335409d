/*
 * Shares a dock row's length among its bars and applies splitter drags, working on the caller's
 * entry array and bar table. FitResizableRow finds the row, may split it with a break, and hands
 * the remaining difference to SpreadRowLength; its rowBars list can then go to RowStarts for
 * positions. For a drag, one function turns the cursor into an asked size and another writes the
 * result into the records. Entries index the bar table, so breaks may be inserted among them but
 * the table's order must not change.
 */
#include "toolkit/bars/rules/ResizableRowRules.h"

#include <algorithm>
#include <cstdlib>

namespace kv::toolkit {

namespace {

int Clamp64(int64_t v) { return int(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// Rejects breaks, placeholders and indexes past the table, so it must come before any access to
// bars.
bool Valid(const std::vector<RowBar>& bars, int entry) {
  return IsRowBarEntry(entry) && size_t(entry) < bars.size();
}

}  // namespace

// A placeholder does not end a row. A position on a break yields the row which that break closes,
// and one outside the array an empty span. In {-1, 0, 1, -1, 2}, position 2 gives [1, 3).
RowSpan FindRow(const std::vector<int>& entries, int pos) {
  RowSpan span;
  const int n = int(entries.size());
  if (pos < 0 || pos >= n) return span;
  int first = pos;
  while (first > 0 && entries[first - 1] != kRowBreak) first--;
  int end = pos;
  while (end < n && entries[end] != kRowBreak) end++;
  span.first = first;
  span.end = end;
  return span;
}

int FindEntry(const std::vector<int>& entries, int bar) {
  for (size_t i = 0; i < entries.size(); i++)
    if (entries[i] == bar) return int(i);
  return -1;
}

// Example: 100 pixels, borders 4, two bars with lengths 60 and 50 and minimums 40 and 30. The test
// sum 74 fits, the lengths exceed the space by 10, and spreading leaves 55 and 45. Borders count
// only in the fit test, not in the length shared out.
RowFitResult FitResizableRow(std::vector<int>& entries, std::vector<RowBar>& bars, int self, int avail,
                             int borderTotal) {
  RowFitResult result;
  const int pos = FindEntry(entries, self);
  // A bar that is not in the array gets the same answer as one that is not first; nothing has been
  // changed yet.
  if (pos < 0 || !Valid(bars, self)) {
    result.kind = RowFitKind::kNotFirstResizable;
    return result;
  }
  avail = std::max(avail, 0);
  RowSpan row = FindRow(entries, pos);

  // Only the row's first resizable bar lays the row out.
  int visibleCount = 0;
  int rowThickness = 0;
  for (int i = row.first; i < row.end; i++) {
    const int e = entries[i];
    if (!Valid(bars, e) || !bars[e].visible) continue;
    visibleCount++;
    if (bars[e].resizable) {
      if (i < pos) {
        result.kind = RowFitKind::kNotFirstResizable;
        return result;
      }
      rowThickness = std::max(rowThickness, bars[e].thickness);
    }
  }

  auto listRow = [&]() {
    result.rowBars.clear();
    for (int i = row.first; i < row.end; i++)
      if (Valid(bars, entries[i]) && bars[entries[i]].visible) result.rowBars.push_back(entries[i]);
  };

  // This reference stays valid because only entries grows below, never bars.
  RowBar& me = bars[self];
  if (visibleCount <= 1) {
    // The minimum wins over the available length, so the bar may be longer than the row.
    me.length = std::max(avail, me.minLength);
    result.kind = RowFitKind::kAlone;
    listRow();
    return result;
  }

  // The fit pass: the row's minimums, borders and fixed bars must fit into the length.
  int64_t total = std::max(borderTotal, 0);
  int64_t resizableSum = 0;
  int64_t left = avail;
  bool selfOverflowed = false;
  for (int i = row.first; i < row.end; i++) {
    const int e = entries[i];
    if (!Valid(bars, e) || !bars[e].visible) continue;
    RowBar& b = bars[e];
    if (!b.resizable) {
      total += std::max(b.windowLength, 0);
      left -= std::max(b.windowLength, 0);
    } else {
      // The length is raised to the minimum before it is summed, while the fit test counts only
      // the minimum, since the excess can still be taken away.
      b.length = std::max(b.length, b.minLength);
      total += std::max(b.minLength, 0);
      resizableSum += b.length;
    }
    if (total <= avail) continue;
    if (i < pos) {
      // A bar before this one already fills the row: this one starts a new row.
      entries.insert(entries.begin() + i + 1, kRowBreak);
      result.kind = RowFitKind::kMovedToNewRow;
      return result;
    }
    if (i == pos) {
      // The bar takes what the fixed bars before it left, though at least its minimum, and no
      // spreading follows.
      me.length = std::max(Clamp64(left), me.minLength);
      selfOverflowed = true;
      break;
    }
    // A later bar does not fit: it and the rest of the row go to a new row.
    if (b.resizable)
      resizableSum -= b.length;
    else
      left += std::max(b.windowLength, 0);
    // Inserting at i puts the break before the bar that failed, and the new row end keeps it out
    // of rowBars. Its share was taken out of the sums just above.
    entries.insert(entries.begin() + i, kRowBreak);
    row.end = i;
    break;
  }
  listRow();
  result.kind = RowFitKind::kFitted;
  if (selfOverflowed) return result;

  // The difference between the length left and the resizable bars' lengths is shared out.
  int64_t diff64 = std::clamp<int64_t>(left - resizableSum, INT32_MIN / 2, INT32_MAX / 2);
  int diff = int(diff64);
  bool allAtMin = true;
  int lastResizable = -1;
  for (int e : result.rowBars) {
    if (!bars[e].resizable) continue;
    lastResizable = e;
    if (bars[e].length != bars[e].minLength) allAtMin = false;
  }
  if (lastResizable < 0) return result;
  // SpreadRowLength skips bars at their minimum even when growing, so without this case the spare
  // length would stay unused. The last resizable bar takes it all: minimums 30 and 40 in 100
  // pixels become 30 and 70.
  if (allAtMin) {
    RowBar& last = bars[lastResizable];
    last.length = std::max(Clamp64(int64_t(last.length) + diff), last.minLength);
    return result;
  }
  SpreadRowLength(bars, result.rowBars, diff, rowThickness);
  return result;
}

// Earlier bars get the odd pixels: a diff of 3 over two bars above their minimum adds 2 and 1. A
// negative diff shrinks them the same way.
int SpreadRowLength(std::vector<RowBar>& bars, const std::vector<int>& rowBars, int diff, int rowThickness) {
  const int64_t rounds = 2 * std::abs(int64_t(diff));
  for (int64_t round = 0; round < rounds && diff != 0; round++) {
    bool anyMoved = false;
    for (int e : rowBars) {
      if (diff == 0) break;
      if (!Valid(bars, e) || !bars[e].visible || !bars[e].resizable) continue;
      RowBar& b = bars[e];
      // Set before the minimum test, so bars that give no length still take the row's thickness.
      b.thickness = rowThickness;
      if (b.length <= b.minLength) continue;
      const int step = diff > 0 ? 1 : -1;
      b.length += step;
      diff -= step;
      anyMoved = true;
    }
    if (!anyMoved) break;  // every bar is at its minimum
  }
  return diff;
}

std::vector<int> RowStarts(const std::vector<RowBar>& bars, const std::vector<int>& rowBars) {
  std::vector<int> starts;
  int64_t x = 0;
  for (int e : rowBars) {
    // An invalid entry still gets a start but no width, which keeps the result parallel to
    // rowBars.
    starts.push_back(Clamp64(x));
    if (!Valid(bars, e)) continue;
    x += std::max(bars[e].resizable ? bars[e].length : bars[e].windowLength, 0);
  }
  return starts;
}

// Only takes; the caller must add the returned count to the bar shown again. With 5 pending and
// spare lengths of 1 and 10, the bars give 1 and 4.
int TakeBackPendingLength(std::vector<RowBar>& bars, const std::vector<int>& others, int pending) {
  int taken = 0;
  while (taken < pending) {
    bool any = false;
    for (int e : others) {
      if (taken >= pending) break;
      if (!Valid(bars, e) || !bars[e].visible || !bars[e].resizable) continue;
      if (bars[e].length <= bars[e].minLength) continue;
      bars[e].length--;
      taken++;
      any = true;
    }
    if (!any) break;
  }
  return taken;
}

void ExpandInRow(std::vector<RowBar>& bars, const std::vector<int>& rowBars, int self) {
  if (!Valid(bars, self)) return;
  int64_t gained = 0;
  for (int e : rowBars) {
    if (e == self || !Valid(bars, e) || !bars[e].resizable) continue;
    // A bar below its minimum adds nothing here but is still raised to it.
    gained += std::max(bars[e].length - bars[e].minLength, 0);
    bars[e].length = bars[e].minLength;
  }
  bars[self].length = Clamp64(bars[self].length + gained);
}

int RowSplitterThickness(int cursor, int half, int thickness, int minThickness, int maxThickness,
                         bool atStart) {
  if (maxThickness <= 0) return thickness;
  int64_t candidate = atStart ? int64_t(cursor) + half : int64_t(half) + thickness - cursor;
  candidate = std::max<int64_t>(candidate, 2 * int64_t(minThickness));
  // The maximum is applied last, so it wins over twice the minimum: minimum 30 and maximum 50 give
  // at most 50.
  return Clamp64(std::min<int64_t>(maxThickness, candidate));
}

void ApplyRowSplitter(std::vector<RowBar>& bars, const std::vector<int>& row,
                      const std::vector<int>& neighbourRow, int newThickness) {
  int old = -1;
  for (int e : row) {
    if (!Valid(bars, e) || !bars[e].resizable) continue;
    // The first resizable bar's thickness stands for the row. Going from 40 to 55 takes 15 from
    // each resizable neighbour.
    if (old < 0) old = bars[e].thickness;
    bars[e].thickness = newThickness;
  }
  if (old < 0) return;
  const int64_t d = int64_t(old) - newThickness;
  for (int e : neighbourRow)
    if (Valid(bars, e) && bars[e].resizable) bars[e].thickness = Clamp64(bars[e].thickness + d);
}

int InRowSplitterLength(int cursor, int half, int length, int minLength, bool nextSplitter) {
  const int64_t asked = nextSplitter ? int64_t(cursor) + half : int64_t(half) + length - cursor;
  return Clamp64(std::max<int64_t>(asked, minLength));
}

// A positive delta shrinks the bar, a negative one grows it. With lengths 100 and 50, a neighbour
// minimum of 30 and delta -40, the neighbour gives only 20 and the result is 120 and 30.
void ApplyInRowSplitter(std::vector<RowBar>& bars, int self, int neighbour, int delta) {
  if (!Valid(bars, self) || delta == 0) return;
  RowBar& me = bars[self];
  int64_t mine = me.length;
  if (Valid(bars, neighbour) && neighbour != self) {
    RowBar& n = bars[neighbour];
    int64_t theirs = int64_t(n.length) + delta;
    if (theirs < n.minLength) {
      // The pixels the neighbour cannot give are not taken by the dragged bar either.
      mine += theirs - n.minLength;
      theirs = n.minLength;
    }
    n.length = Clamp64(theirs);
  }
  mine -= delta;
  me.length = Clamp64(std::max<int64_t>(mine, me.minLength));
}

// Example for the next splitter: start 100, minimum 30, dock end 400 and later sizes 80 give 130
// to 320.
TrackerRange InRowTrackerRange(bool nextSplitter, int barStart, int barEnd, int minLength, int dockStart,
                               int dockEnd, int laterSizes, int earlierSizes) {
  TrackerRange r;
  if (nextSplitter) {
    r.low = barStart + minLength;
    r.high = dockEnd - laterSizes;
  } else {
    r.low = dockStart + earlierSizes;
    r.high = barEnd - minLength;
  }
  if (r.high < r.low) r.high = r.low;
  return r;
}

int DockedLengthLeft(int layoutLength, int clientLength) {
  if (layoutLength > 0) return layoutLength;
  return clientLength > 0 ? clientLength : 3;
}

}  // namespace kv::toolkit
