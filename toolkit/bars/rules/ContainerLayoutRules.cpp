/*
 * Turns a dock bar's entry array into rows of visible bars and shares a client area among them.
 * CollectContainerRows builds the layout, and DistributeContainerSpace then resizes rows and bars
 * in place and answers their rectangles. Both must get the same bar table, because rows hold
 * indexes into it. SpreadPixels does the sharing in both directions. The remaining functions
 * settle the minimum size, the collapse of a container, the sizes handed to its last bar and the
 * split beside a target.
 */
#include "toolkit/bars/rules/ContainerLayoutRules.h"

#include <algorithm>
#include <climits>

#include "toolkit/foundation/rules/ToolkitColors.h"

namespace kv::toolkit {

namespace {

// Sums are kept in 64 bits and come back to int only here, so an oversized total sticks at the int
// limits instead of wrapping to the other sign.
int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

ContainerLayout CollectContainerRows(const std::vector<int>& entries, const std::vector<ContainedBar>& bars) {
  ContainerLayout layout;
  const int n = static_cast<int>(entries.size());
  for (int i = 1; i < n; ++i) {
    const int e = entries[i];
    if (e == kRowBreak) {
      // A break that closes the array opens no row, otherwise the layout would end in an empty
      // one.
      if (i == n - 1) break;
      // Breaks in a row count once, since a new row opens only after one that holds a bar. A row
      // can still stay empty when only placeholders or hidden bars follow its break, so later
      // loops skip rows without bars.
      if (layout.rows.empty() || !layout.rows.back().bars.empty()) layout.rows.emplace_back();
      continue;
    }
    if (e < 0 || e >= static_cast<int>(bars.size()) || !bars[e].visible) continue;
    if (layout.rows.empty()) layout.rows.emplace_back();
    layout.rows.back().bars.push_back(e);
    ++layout.barCount;
  }
  int64_t total = 0, totalMin = 0, maxMinLength = 0;
  for (ContainerRow& row : layout.rows) {
    if (row.bars.empty()) continue;
    const ContainedBar& first = bars[row.bars.front()];
    // The first bar speaks for the row's thickness and for the minimum used when shrinking, while
    // the container's total minimum takes the smallest one in the row. With minimums of 20 and 10,
    // row.minThickness is 20 but totalMinThickness grows by 10.
    row.minThickness = first.minThickness;
    row.thickness = first.thickness;
    total += first.thickness;
    int smallestMin = INT_MAX;
    int64_t minLength = 0, length = 0;
    for (int b : row.bars) {
      smallestMin = std::min(smallestMin, bars[b].minThickness);
      minLength += bars[b].minLength;
      length += bars[b].length;
    }
    totalMin += smallestMin;
    maxMinLength = std::max(maxMinLength, minLength);
    row.length = Clamp32(length);
  }
  layout.totalThickness = Clamp32(total);
  layout.totalMinThickness = Clamp32(totalMin);
  layout.maxMinLength = Clamp32(maxMinLength);
  return layout;
}

bool ContainerHasRows(const ContainerLayout& layout) {
  return !layout.rows.empty() && !(layout.rows.size() == 1 && layout.rows.front().bars.empty());
}

// The minimums are read only when shrinking and must then be as many as the values. The result is
// 0 when all of diff was used, or a negative rest when every value reached its minimum first.
int64_t SpreadPixels(std::vector<int64_t>& values, const std::vector<int64_t>& minimums, int64_t diff) {
  const size_t n = values.size();
  if (n == 0 || diff == 0) return diff;
  if (diff > 0) {
    const int64_t each = diff / static_cast<int64_t>(n), extra = diff % static_cast<int64_t>(n);
    // The first values take the remainder: 10 pixels over three values give 4, 3 and 3.
    for (size_t i = 0; i < n; ++i) values[i] += each + (static_cast<int64_t>(i) < extra ? 1 : 0);
    return 0;
  }
  // Shrinking: whole rounds over the values above their minimum, then one pixel more for the
  // first ones of the last, partial round. Each whole round brings at least one value down to
  // its minimum, so there are at most n of them.
  int64_t remaining = -diff;
  while (remaining > 0) {
    std::vector<size_t> eligible;
    int64_t room = INT64_MAX;
    for (size_t i = 0; i < n; ++i) {
      if (values[i] > minimums[i]) {
        eligible.push_back(i);
        room = std::min(room, values[i] - minimums[i]);
      }
    }
    if (eligible.empty()) break;
    const int64_t k = static_cast<int64_t>(eligible.size());
    // The division rounds down, so room * k never exceeds remaining. Values 10, 5, 8 with minimums
    // of 4 and diff -7 lose 1 each in this round, which leaves 4 pixels for the first and the
    // third.
    if (room <= remaining / k) {
      for (size_t i : eligible) values[i] -= room;
      remaining -= room * k;
      continue;
    }
    // Here room is larger than each, so even a value that gives the extra pixel stays at or above
    // its minimum. The example ends at 7, 4, 5.
    const int64_t each = remaining / k, extra = remaining % k;
    for (int64_t j = 0; j < k; ++j) values[eligible[j]] -= each + (j < extra ? 1 : 0);
    remaining = 0;
  }
  return -remaining;
}

std::vector<PlacedBar> DistributeContainerSpace(ContainerLayout& layout, std::vector<ContainedBar>& bars,
                                                int width, int height, bool horizontal) {
  std::vector<PlacedBar> placed;
  if (width <= 0 || height <= 0) return placed;
  const int across = horizontal ? height : width;
  const int along = horizontal ? width : height;

  // Thickness across the rows: rows without bars take no part.
  std::vector<size_t> rowsWithBars;
  for (size_t r = 0; r < layout.rows.size(); ++r)
    if (!layout.rows[r].bars.empty()) rowsWithBars.push_back(r);
  // The layout's totals must still match its rows at this point, because the difference to share
  // is measured from them and not summed again.
  const int64_t diff = static_cast<int64_t>(across) - layout.totalThickness;
  if (diff == 0) {
    for (const ContainerRow& row : layout.rows)
      for (int b : row.bars) bars[b].thickness = row.thickness;
  } else {
    std::vector<int64_t> values, mins;
    for (size_t r : rowsWithBars) {
      values.push_back(layout.rows[r].thickness);
      mins.push_back(std::min<int64_t>(layout.rows[r].minThickness, layout.rows[r].thickness));
    }
    SpreadPixels(values, mins, diff);
    int64_t total = 0;
    for (size_t j = 0; j < rowsWithBars.size(); ++j) {
      ContainerRow& row = layout.rows[rowsWithBars[j]];
      // The change is taken before row.thickness is overwritten and then applied to each bar, so
      // bars of unequal thickness keep their difference unless one is stopped at 0.
      const int64_t delta = values[j] - row.thickness;
      row.thickness = Clamp32(values[j]);
      total += values[j];
      for (int b : row.bars) bars[b].thickness = Clamp32(std::max<int64_t>(0, bars[b].thickness + delta));
    }
    layout.totalThickness = Clamp32(total);
  }

  // Length along each row.
  for (ContainerRow& row : layout.rows) {
    if (row.bars.empty()) continue;
    std::vector<int64_t> values, mins;
    for (int b : row.bars) {
      values.push_back(bars[b].length);
      mins.push_back(std::min<int64_t>(bars[b].minLength, bars[b].length));
    }
    // Each row is fitted to the full length on its own. If its minimums do not fit, the rest is
    // dropped and the row runs past the client area.
    SpreadPixels(values, mins, static_cast<int64_t>(along) - row.length);
    int64_t length = 0;
    for (size_t j = 0; j < row.bars.size(); ++j) {
      bars[row.bars[j]].length = Clamp32(values[j]);
      length += values[j];
    }
    row.length = Clamp32(length);
  }

  // Placement: rows from (0, 0), each bar after the one before it.
  placed.reserve(layout.barCount);
  int64_t posAcross = 0;
  for (const ContainerRow& row : layout.rows) {
    if (row.bars.empty()) continue;
    int64_t posAlong = 0;
    for (int b : row.bars) {
      const int64_t len = std::max(0, bars[b].length), thick = std::max(0, bars[b].thickness);
      IntRect r = horizontal ? IntRect{Clamp32(posAlong), Clamp32(posAcross), Clamp32(posAlong + len),
                                       Clamp32(posAcross + thick)}
                             : IntRect{Clamp32(posAcross), Clamp32(posAlong), Clamp32(posAcross + thick),
                                       Clamp32(posAlong + len)};
      placed.push_back({b, r});
      posAlong += len;
    }
    // The next row starts after the first bar's thickness, the same bar that gave the row its
    // thickness when it was collected.
    posAcross += std::max(0, bars[row.bars.front()].thickness);
  }
  return placed;
}

IntSize ContainerMinSize(const ContainerLayout& layout, bool horizontal) {
  return {horizontal ? layout.totalMinThickness : layout.maxMinLength, layout.maxMinLength};
}

ContainerCollapse DecideContainerCollapse(const std::vector<int>& entries) {
  int barsCount = 0;
  bool placeholder = false;
  // Only the entries count, not whether a bar is visible. One bar between row breaks gives
  // kSingle, and a single placeholder beside it is enough for kKeep, so the place of the absent
  // bar is not lost.
  for (size_t i = 1; i < entries.size(); ++i) {
    if (IsRowBarEntry(entries[i]))
      ++barsCount;
    else if (entries[i] != kRowBreak)
      placeholder = true;
  }
  if (barsCount == 0) return ContainerCollapse::kEmpty;
  if (barsCount == 1 && !placeholder) return ContainerCollapse::kSingle;
  return ContainerCollapse::kKeep;
}

void TakeContainerSize(DockedSizes& sizes, int containerWidth, int containerHeight, bool holderHorizontal) {
  const int w = std::max(0, containerWidth), h = std::max(0, containerHeight);
  // Only the pair for the holder's orientation is written, and the sizes for the other one keep
  // their earlier values.
  if (holderHorizontal) {
    sizes.horzLength = w;
    sizes.horzThickness = h;
  } else {
    sizes.vertThickness = w;
    sizes.vertLength = h;
  }
}

BesideSplit SplitBeside(const IntRect& r, DockSide side, int percent) {
  BesideSplit s;
  s.stacked = IsHorizontalSide(side);
  s.newFirst = side == DockSide::kTop || side == DockSide::kLeft;
  const int extent = std::max(0, s.stacked ? r.height() : r.width());
  // With both clamps the two parts share one edge and add up to the extent, whatever percent is
  // passed. For a top split at 30 percent of a target from 100 to 300, n is 60: the new bar covers
  // 100 to 160 and the target 160 to 300.
  const int n = std::clamp(MulDivRound(extent, std::clamp(percent, 0, 100), 100), 0, extent);
  switch (side) {
    case DockSide::kTop:
      s.newBar = {r.left, r.top, r.right, r.top + n};
      s.target = {r.left, r.top + n, r.right, r.top + extent};
      break;
    case DockSide::kBottom:
      s.target = {r.left, r.top, r.right, r.top + extent - n};
      s.newBar = {r.left, r.top + extent - n, r.right, r.top + extent};
      break;
    case DockSide::kLeft:
      s.newBar = {r.left, r.top, r.left + n, r.bottom};
      s.target = {r.left + n, r.top, r.left + extent, r.bottom};
      break;
    case DockSide::kRight:
      s.target = {r.left, r.top, r.left + extent - n, r.bottom};
      s.newBar = {r.left + extent - n, r.top, r.left + extent, r.bottom};
      break;
  }
  return s;
}

}  // namespace kv::toolkit
