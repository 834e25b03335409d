#include "toolkit/bars/rules/DockRowLayout.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/bars/rules/ResizableRowRules.h"

namespace kv::toolkit {

namespace {

constexpr int kStretchLength = 32767;

int ClampInt(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

struct Span {
  int64_t start = 0, length = 0;
  int64_t end() const { return start + length; }
};

// A row ends: the next row starts below it and the extent grows to hold it.
void EndRow(DockExtent& extent, int64_t& alongPos, int64_t& acrossPos, int64_t& rowThickness) {
  if (rowThickness == 0) return;
  acrossPos += rowThickness;
  extent.along = std::max<int>(extent.along, ClampInt(alongPos));
  extent.across = std::max<int>(extent.across, ClampInt(acrossPos - 1));
  alongPos = 0;
  rowThickness = 0;
}

void FinishExtent(DockExtent& extent, bool stretch) {
  if (extent.along != 0 && !stretch) extent.along += 1;
  if (extent.across != 0) extent.across += 1;
}

// The items in priority order: bars with a record by their row order (1 first), then the
// others in row order. With init, records without a number get the next free one and the
// remembered lengths are set up.
std::vector<int> PriorityList(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, bool init) {
  std::vector<int> list;
  int nextOrder = int(items.size()) + (rowItems.empty() ? 0 : rowItems.front()) + 1;
  for (int i : rowItems) {
    DockRowItem& it = items[i];
    if (!it.hasRecord) {
      list.push_back(i);
      continue;
    }
    if (init) {
      if (it.rowOrder == 0) it.rowOrder = nextOrder++;
      if (!it.hasLastDocked) {
        it.hasLastDocked = true;
        it.lastDockedStart = it.currentStart;
        it.lastDockedLength = it.currentLength;
      }
      if (it.lastLength == 0) it.lastLength = it.currentLength > 0 ? it.currentLength : it.length;
      if (it.lastLength > it.prefLength) it.lastLength = it.prefLength;
    }
    if (it.rowOrder == 0) {
      list.push_back(i);
      continue;
    }
    auto pos = std::find_if(list.begin(), list.end(), [&](int j) {
      return !items[j].hasRecord || items[j].rowOrder == 0 || items[j].rowOrder > it.rowOrder;
    });
    list.insert(pos, i);
  }
  return list;
}

void ThicknessRule(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, size_t from,
                   size_t to) {
  int largest = 0, count = 0;
  for (size_t k = from; k < to && k < rowItems.size(); k++)
    if (items[rowItems[k]].uniformThickness) {
      largest = std::max(largest, items[rowItems[k]].thickness);
      count++;
    }
  if (count < 2) return;
  for (size_t k = from; k < to && k < rowItems.size(); k++)
    if (items[rowItems[k]].uniformThickness) items[rowItems[k]].thickness = largest;
}

}  // namespace

bool FitDockRow(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int avail,
                bool* compressed) {
  const size_t n = rowItems.size();
  if (n == 0) return true;
  std::vector<Span> r(n);
  int64_t sum = 0;
  for (size_t k = 0; k < n; k++) {
    r[k] = {items[rowItems[k]].start, std::max(items[rowItems[k]].length, 0)};
    sum += r[k].length;
  }
  int64_t freeSpace = r[0].start;
  for (size_t k = 1; k < n; k++) freeSpace += r[k].start - r[k - 1].end();
  if (n > 1) freeSpace += avail - r[n - 1].end();
  int64_t excess = sum - avail;

  bool fits = false, shrunk = false;
  if (freeSpace > 0) {
    // Bars move back to close the gaps before any of them shrinks.
    std::vector<Span> moved = r;
    int64_t limit = avail;
    for (size_t k = n; k-- > 0;) {
      if (moved[k].end() > limit) moved[k].start = limit - moved[k].length;
      limit = moved[k].start;
    }
    if (moved[0].start >= 0) {
      r = moved;
      fits = true;
    }
  }
  if (!fits && excess >= 0) {
    // The last bar shrinks first, down to its minimum, then the one before it.
    std::vector<Span> moved = r;
    int64_t pos = avail;
    for (size_t k = n; k-- > 0;) {
      const int64_t room = std::max<int64_t>(moved[k].length - items[rowItems[k]].minLength, 0);
      const int64_t take = std::min(room, excess);
      excess -= take;
      moved[k].length -= take;
      moved[k].start = pos - moved[k].length;
      pos = moved[k].start;
    }
    if (excess == 0 && pos >= 0) {
      r = moved;
      fits = shrunk = true;
    }
  }
  if (!fits) return false;

  bool redistributed = false;
  if (shrunk && r[0].start == 0 && n > 1) {
    // The bars the user moved last take their remembered lengths back from the others.
    std::vector<int> byItem(items.size(), -1);
    for (size_t k = 0; k < n; k++) byItem[rowItems[k]] = int(k);
    const std::vector<int> prio = PriorityList(items, rowItems, false);
    for (size_t p = prio.size() - 1; p-- > 0;) {
      const DockRowItem& it = items[prio[p]];
      Span& me = r[byItem[prio[p]]];
      if (!it.hasRecord || it.rowOrder == 0 || me.length > it.lastLength) continue;
      int64_t missing = it.lastLength - me.length;
      for (size_t q = prio.size(); q-- > p + 1 && missing > 0;) {
        Span& other = r[byItem[prio[q]]];
        const int64_t give =
            std::min<int64_t>(missing, std::max<int64_t>(other.length - items[prio[q]].minLength, 0));
        if (give <= 0) continue;
        other.length -= give;
        me.length += give;
        missing -= give;
        redistributed = true;
      }
    }
    if (redistributed) {
      int64_t x = 0;
      for (Span& s : r) {
        s.start = x;
        x = s.end();
      }
    }
  }
  for (size_t k = 0; k < n; k++) {
    items[rowItems[k]].start = ClampInt(r[k].start);
    items[rowItems[k]].length = ClampInt(r[k].length);
  }
  if (compressed && !*compressed) {
    if (redistributed) {
      *compressed = true;
    } else {
      bool packed = r[0].start <= 0;
      for (size_t k = 1; k < n && packed; k++) packed = r[k].start <= r[k - 1].end();
      *compressed = packed && r[n - 1].end() >= avail;
    }
  }
  return true;
}

DockExtent LayoutRingDockBar(std::vector<int>& entries, std::vector<DockRowItem>& items, int avail,
                             bool floating, bool stretch) {
  DockExtent extent;
  if (stretch) extent.along = kStretchLength;
  avail = std::max(avail, 0);
  int64_t along = 0, across = 0, rowThickness = 0;
  bool wrap = false;
  // Each wrap inserts one row break before a bar that is then placed at the start of its new
  // row, so the array grows by at most one entry per bar.
  for (size_t idx = 0; idx < entries.size(); idx++) {
    const int e = entries[idx];
    if (e == kRowBreak) {
      EndRow(extent, along, across, rowThickness);
      continue;
    }
    if (e < 0 || size_t(e) >= items.size()) continue;  // a placeholder
    DockRowItem& it = items[e];
    if (!it.visible) continue;
    Span rect{along, std::max(it.prefLength, 0)};
    if (rect.start < it.currentStart && !floating) rect.start = it.currentStart;
    if (rect.end() > avail && !floating) {
      rect.start = std::max<int64_t>(along, avail - rect.length);
      rect.length = std::max<int64_t>(std::min<int64_t>(rect.end(), avail) - rect.start, 0);
    }
    if (wrap) {
      wrap = false;
      rect.start = 0;
    } else if (it.mayWrap) {
      // Only a bar after another one wraps: a bar that starts its row gains nothing from a new
      // one, and repeated layouts of a frame too small would add a row break each time.
      const bool afterBar = idx > 1 && entries[idx - 1] != kRowBreak && entries[idx - 1] >= 0;
      if (afterBar && (rect.length < it.minLength || rect.start >= avail)) {
        entries.insert(entries.begin() + idx, kRowBreak);
        wrap = true;
        EndRow(extent, along, across, rowThickness);
        continue;  // the next step meets the same bar at the start of the new row
      }
    }
    it.start = ClampInt(rect.start);
    it.length = ClampInt(rect.length);
    it.across = ClampInt(across);
    it.thickness = std::max(it.prefThickness, 0);
    along = rect.start + it.prefLength;
    rowThickness = std::max<int64_t>(rowThickness, it.thickness);
  }
  EndRow(extent, along, across, rowThickness);
  FinishExtent(extent, stretch);
  return extent;
}

namespace {

void LayoutOuterRow(std::vector<DockRowItem>& items, const std::vector<int>& collected, int avail,
                    bool floating, DockExtent& extent, int64_t& along, int64_t& across,
                    OuterLayoutOutcome& outcome) {
  outcome.rows = 1;
  outcome.compressed = false;
  std::vector<int> row;
  for (int i : collected)
    if (items[i].visible) row.push_back(i);
  if (row.empty()) return;
  for (int i : row)
    items[i].length = items[i].prefLength, items[i].thickness = std::max(items[i].prefThickness, 0);
  PriorityList(items, row, true);

  int64_t rowThickness = 0;
  size_t rowStart = 0;
  bool lastFitFailed = false;
  auto place = [&](DockRowItem& it) {
    it.start = ClampInt(along);
    it.length = std::max(it.prefLength, 0);
    if (it.start < it.currentStart && !floating) it.start = it.currentStart;
    it.across = ClampInt(across);
  };
  for (size_t k = 0; k < row.size(); k++) {
    DockRowItem& it = items[row[k]];
    place(it);
    if (int64_t(it.start) + it.length >= avail && it.mayWrap) {
      const std::vector<int> range(row.begin() + rowStart, row.begin() + k + 1);
      bool compressed = outcome.compressed;
      const bool ok = FitDockRow(items, range, avail, &compressed);
      outcome.compressed = compressed;
      lastFitFailed = !ok;
      if (!ok && k > rowStart) {
        outcome.rows++;
        outcome.compressed = true;
        ThicknessRule(items, row, rowStart, k);
        rowStart = k;
        EndRow(extent, along, across, rowThickness);
        place(it);
      }
    }
    along = int64_t(it.start) + it.length;
    rowThickness = std::max<int64_t>(rowThickness, it.thickness);
  }
  if (!lastFitFailed) ThicknessRule(items, row, rowStart, row.size());
  if (outcome.rows == 1) RestoreRememberedPlaces(items, row, avail);
  for (int i : row) {
    DockRowItem& it = items[i];
    // Nothing reaches past the dock bar's end, and nothing is shorter than its minimum.
    const int64_t end = std::max<int64_t>(std::min<int64_t>(int64_t(it.start) + it.length, avail),
                                          int64_t(it.start) + it.minLength);
    it.length = ClampInt(std::max<int64_t>(end - it.start, 0));
  }
  EndRow(extent, along, across, rowThickness);
}

}  // namespace

OuterLayoutOutcome LayoutOuterDockBar(const std::vector<int>& entries, std::vector<DockRowItem>& items,
                                      int avail, bool floating, bool stretch) {
  OuterLayoutOutcome outcome;
  if (stretch) outcome.extent.along = kStretchLength;
  avail = std::max(avail, 0);
  int64_t along = 0, across = 0;
  std::vector<int> collected;
  for (size_t idx = 0; idx < entries.size(); idx++) {
    const int e = entries[idx];
    if (e >= 0 && size_t(e) < items.size()) collected.push_back(e);
    if ((e == kRowBreak || idx + 1 == entries.size()) && !collected.empty()) {
      LayoutOuterRow(items, collected, avail, floating, outcome.extent, along, across, outcome);
      collected.clear();
    }
  }
  FinishExtent(outcome.extent, stretch);
  return outcome;
}

namespace {

int64_t StartOf(const std::vector<DockRowItem>& items, const std::vector<int>& row, size_t k) {
  return items[row[k]].start;
}
int64_t EndOf(const std::vector<DockRowItem>& items, const std::vector<int>& row, size_t k) {
  return int64_t(items[row[k]].start) + std::max(items[row[k]].length, 0);
}

// The free space on the side of item k that a move of the given sign goes to: up to the
// neighbour, or up to 0 or limit for the first and last items. Never negative.
int64_t GapTowards(const std::vector<DockRowItem>& items, const std::vector<int>& row, size_t k, int sign,
                   int64_t limit) {
  const int64_t gap = sign > 0
                          ? (k + 1 < row.size() ? StartOf(items, row, k + 1) : limit) - EndOf(items, row, k)
                          : StartOf(items, row, k) - (k > 0 ? EndOf(items, row, k - 1) : 0);
  return std::max<int64_t>(gap, 0);
}

// Moves item k by d, pushing the neighbours in the way by what the gaps do not absorb; the last
// item of the chain stops at 0 or at limit. Walks the chain once out and once back, so a row of
// any length needs no recursion.
void Push(std::vector<DockRowItem>& items, const std::vector<int>& row, size_t k, int64_t d, int64_t limit) {
  if (d == 0) return;
  const int sign = d > 0 ? 1 : -1;
  const int64_t want = d > 0 ? d : -d;
  // Out: how far the chain reaches and what each link's gap is.
  std::vector<int64_t> gaps;
  int64_t rest = want;
  size_t j = k;
  int64_t lastMove = 0;
  for (;;) {
    const int64_t gap = GapTowards(items, row, j, sign, limit);
    const bool atEnd = sign > 0 ? j + 1 == row.size() : j == 0;
    if (gap >= rest || atEnd) {
      lastMove = std::min(rest, gap);
      break;
    }
    gaps.push_back(gap);
    rest -= gap;
    j = sign > 0 ? j + 1 : j - 1;
  }
  // Back: the far end moves first, each link by its gap plus what the links beyond it moved.
  int64_t moved = lastMove;
  items[row[j]].start = ClampInt(items[row[j]].start + sign * moved);
  while (j != k) {
    j = sign > 0 ? j - 1 : j + 1;
    moved += gaps.back();
    gaps.pop_back();
    items[row[j]].start = ClampInt(items[row[j]].start + sign * moved);
  }
}

// Moves item k by d only into the free space beside it. The first item never moves back (one
// before 0 comes forward to it) and the last never forward (one past limit goes back to end
// at it).
void FreeMove(std::vector<DockRowItem>& items, const std::vector<int>& row, size_t k, int64_t d,
              int64_t limit) {
  DockRowItem& it = items[row[k]];
  if (d < 0) {
    if (k == 0) {
      if (it.start < 0) it.start = 0;
      return;
    }
    it.start = ClampInt(it.start - std::min(-d, GapTowards(items, row, k, -1, limit)));
  } else if (d > 0) {
    if (k + 1 == row.size()) {
      if (EndOf(items, row, k) > limit) it.start = ClampInt(limit - std::max(it.length, 0));
      return;
    }
    it.start = ClampInt(it.start + std::min(d, GapTowards(items, row, k, 1, limit)));
  }
}

}  // namespace

void RestoreRememberedPlaces(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int avail) {
  if (avail <= 0 || rowItems.empty()) return;
  std::vector<size_t> posInRow(items.size(), 0);
  for (size_t k = 0; k < rowItems.size(); k++) posInRow[size_t(rowItems[k])] = k;
  const std::vector<int> prio = PriorityList(items, rowItems, false);
  for (int pass = 0; pass < 2; pass++) {
    for (size_t p = prio.size(); p-- > 0;) {
      const DockRowItem& it = items[prio[p]];
      if (!it.hasRecord || it.rowOrder == 0 || !it.hasLastDocked || it.lastDockedStart == it.start) continue;
      const int64_t d = int64_t(it.lastDockedStart) - it.start;
      if (pass == 0)
        Push(items, rowItems, posInRow[size_t(prio[p])], d, avail);
      else
        FreeMove(items, rowItems, posInRow[size_t(prio[p])], d, avail);
    }
  }
}

void RaiseBarPriority(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int self,
                      int arraySize) {
  if (self < 0 || size_t(self) >= items.size() || !items[size_t(self)].hasRecord) return;
  int64_t next = int64_t(std::max(arraySize, 0)) * 4;
  std::vector<int> ranked;
  for (int i : rowItems) {
    if (i < 0 || size_t(i) >= items.size() || !items[size_t(i)].hasRecord) continue;
    DockRowItem& it = items[size_t(i)];
    if (i == self)
      it.rowOrder = 1;
    else
      it.rowOrder = it.rowOrder != 0 ? ClampInt(int64_t(it.rowOrder) + 1) : ClampInt(next++);
    ranked.push_back(i);
  }
  if (ranked.size() < 2) return;
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&](int a, int b) { return items[size_t(a)].rowOrder < items[size_t(b)].rowOrder; });
  for (size_t r = 0; r < ranked.size(); r++) items[size_t(ranked[r])].rowOrder = int(r + 1);
}

SlideOutcome SlideBarInRow(std::vector<DockRowItem>& items, const std::vector<int>& rowItems, int self,
                           int distance, int avail, int clientEnd, int arraySize) {
  SlideOutcome outcome;
  if (distance == 0 || self < 0 || size_t(self) >= items.size()) return outcome;
  outcome.moved = true;
  avail = std::max(avail, 0);
  DockRowItem& bar = items[size_t(self)];
  // The remembered place becomes where the drag takes the bar from where it is seen, inside
  // the dock bar. (Moved from the remembered place instead, a bar that a narrow frame keeps
  // away from that place, or one remembered before its first layout, would land elsewhere
  // than where it was dragged to.)
  if (bar.hasRecord) {
    bar.hasLastDocked = true;
    bar.lastDockedStart = bar.currentStart;
    if (bar.currentLength > 0 || bar.lastDockedLength <= 0) bar.lastDockedLength = bar.currentLength;
    const int64_t room = std::max<int64_t>(avail - int64_t(std::max(bar.lastDockedLength, 0)), 0);
    bar.lastDockedStart = ClampInt(std::clamp<int64_t>(int64_t(bar.lastDockedStart) + distance, 0, room));
  }
  // The row as the layout would place it now (a bar without a record moves with the drag).
  std::vector<DockRowItem> query = items;
  if (!bar.hasRecord) query[size_t(self)].currentStart = ClampInt(int64_t(bar.currentStart) + distance);
  std::vector<int> entries{kRowBreak};
  for (int i : rowItems) entries.push_back(i);
  entries.push_back(kRowBreak);
  const OuterLayoutOutcome laid = LayoutOuterDockBar(entries, query, avail, false, false);
  std::vector<int> row;
  for (int i : rowItems)
    if (i >= 0 && size_t(i) < items.size() && items[size_t(i)].visible) row.push_back(i);
  const auto at = std::find(row.begin(), row.end(), self);
  if (row.size() < 2 || !bar.hasRecord || at == row.end()) {
    outcome.compressed = laid.compressed;
    return outcome;
  }
  const size_t j = size_t(at - row.begin());
  auto calcStart = [&](size_t k) { return int64_t(query[size_t(row[k])].start); };
  auto calcEnd = [&](size_t k) { return calcStart(k) + std::max(query[size_t(row[k])].length, 0); };
  const bool forward = distance > 0;

  bool settle = true;
  if (!laid.compressed && laid.rows == 1) {
    if (forward) {
      bool packed = calcEnd(row.size() - 1) >= clientEnd;
      for (size_t k = j + 1; k < row.size() && packed; k++) packed = calcStart(k) <= calcEnd(k - 1);
      settle = packed;
    } else {
      settle = j == 0 ? calcStart(0) <= 0 : calcStart(j) <= calcEnd(j - 1);
    }
    if (!settle) outcome.compressed = laid.compressed;
  } else if (laid.compressed && laid.rows == 1 && j > 0) {
    const int64_t current = std::max(query[size_t(self)].length, 0);
    const int64_t asked = forward ? int64_t(distance) : -int64_t(distance);
    const int64_t room = forward ? std::min<int64_t>(current - bar.minLength, asked)
                                 : std::min<int64_t>(int64_t(bar.prefLength) - current, asked);
    if (room > 0) {
      if (bar.rowOrder != 1) RaiseBarPriority(items, rowItems, self, arraySize);
      const int64_t wanted = std::min<int64_t>(bar.prefLength, forward ? current - room : current + room);
      if (wanted != bar.lastLength) {
        bar.lastLength = ClampInt(wanted);
        outcome.compressed = true;
        settle = false;
      }
    }
  }
  if (!settle) return outcome;

  RaiseBarPriority(items, rowItems, self, arraySize);
  bar.hasLastDocked = true;
  bar.lastDockedStart = ClampInt(calcStart(j));
  bar.lastDockedLength = std::max(query[size_t(self)].length, 0);
  const int64_t length = bar.lastDockedLength;
  if (forward && j + 1 < row.size()) {
    const DockRowItem& next = items[size_t(row[j + 1])];
    if (next.hasRecord && ((next.hasLastDocked && next.lastDockedStart < calcStart(j + 1) - length) ||
                           calcStart(j) + length + distance >= calcEnd(j + 1)))
      outcome.swap = 1;
  } else if (!forward && j > 0) {
    const DockRowItem& prev = items[size_t(row[j - 1])];
    if (prev.hasRecord && ((prev.hasLastDocked && prev.lastDockedStart >= calcStart(j)) ||
                           calcStart(j) + distance <= calcStart(j - 1) + 1))
      outcome.swap = -1;
  }
  return outcome;
}

MoveInRowOutcome MoveBarInRow(const std::vector<RowSlot>& rowBars, const RowSlot& bar, int dockLength,
                              int distance) {
  MoveInRowOutcome outcome;
  int64_t mins = 0;
  for (const RowSlot& r : rowBars) mins += std::max(r.minLength, 0);
  if (std::max(bar.minLength, 0) > int64_t(dockLength) - mins) return outcome;
  const int64_t start = std::max<int64_t>(int64_t(bar.start) + distance, 0);
  for (size_t k = 0; k < rowBars.size(); k++) {
    const int64_t s = rowBars[k].start, e = s + std::max(rowBars[k].length, 0), middle = (s + e) / 2;
    if (s >= start || (s < start && e > start && middle >= start)) {
      outcome.before = int(k);
      break;
    }
    if (s < start && e > start) {
      outcome.after = int(k);
      break;
    }
  }
  if (outcome.before < 0 && outcome.after < 0) return outcome;
  int64_t placed = start;
  if (outcome.before >= 0) placed = std::min<int64_t>(placed, rowBars[size_t(outcome.before)].start);
  if (outcome.after >= 0) {
    const RowSlot& a = rowBars[size_t(outcome.after)];
    placed = std::max<int64_t>(placed, int64_t(a.start) + std::max(a.length, 0));
  }
  outcome.ok = true;
  outcome.start = ClampInt(placed);
  return outcome;
}

}  // namespace kv::toolkit
