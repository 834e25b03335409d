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
      if (it.lastLength == 0) it.lastLength = it.length;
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

}  // namespace kv::toolkit
