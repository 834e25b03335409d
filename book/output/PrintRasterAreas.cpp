/*
 * Decides which rectangles of a printed page become bitmaps and how each bitmap is reused.
 * MergePrintRasterAreas puts a containing rectangle ahead of what it contains, and
 * PlanPrintPatches relies on that order, since it looks only at later entries for parts to serve.
 * PrintSliceOf and PrintSliceTarget convert between page dots and the coarser grid of a bitmap and
 * must be given the same divisor. Nothing is kept between calls.
 */
#include "book/output/PrintRasterAreas.h"

#include <algorithm>

namespace {
// Merging compares every pair of groups until nothing merges; past this many areas that costs
// more than the bitmaps it saves, and the areas are served from their union instead.
const size_t maxMergedAreas = 512;
// From this many groups on one bitmap of the union serves every area.
const size_t unionGroups = 9;

struct Group {
  PrintRect bounds;
  std::vector<PrintRect> members;
};

PrintRect unite(const PrintRect& a, const PrintRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
}  // namespace

bool PrintRectContains(const PrintRect& outer, const PrintRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

void MergePrintRasterAreas(std::vector<PrintRect>* areas) {
  if (areas->size() < 2) return;
  std::vector<Group> groups;
  if (areas->size() <= maxMergedAreas) {
    for (const PrintRect& a : *areas) groups.push_back({a, {a}});
    // A merge can enlarge groups[i] so that it now contains a group it was already compared with,
    // hence the passes repeat until one merges nothing.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = i + 1; j < groups.size();) {
          if (PrintRectContains(groups[i].bounds, groups[j].bounds) ||
              PrintRectContains(groups[j].bounds, groups[i].bounds)) {
            groups[i].bounds = unite(groups[i].bounds, groups[j].bounds);
            groups[i].members.insert(groups[i].members.end(), groups[j].members.begin(),
                                     groups[j].members.end());
            groups.erase(groups.begin() + (long)j);
            merged = true;
          } else {
            ++j;
          }
        }
      }
    }
  }
  // No groups means there were too many areas to merge; those take the union below as well.
  if (!groups.empty() && groups.size() < unionGroups) {
    std::vector<PrintRect> out;
    for (const Group& g : groups) {
      // A group of one is its own bounds and would otherwise be listed twice.
      if (g.members.size() > 1) out.push_back(g.bounds);
      out.insert(out.end(), g.members.begin(), g.members.end());
    }
    *areas = std::move(out);
    return;
  }
  PrintRect all = (*areas)[0];
  for (const PrintRect& a : *areas) all = unite(all, a);
  areas->insert(areas->begin(), all);
}

int PrintRasterDivisor(int printerDpi) {
  if (printerDpi <= 400) return 1;
  // 401 dpi gives 401 / 401 + 1 = 2, and 1200 dpi gives 2 + 1 = 3.
  return std::max(2, printerDpi / 401 + 1);
}

bool PrintSliceRetryAllowed(float resolution, int divisor) {
  return divisor > 0 && resolution / divisor >= 1;
}

PrintRect PrintSliceOf(const PrintRect& area, int divisor) {
  int d = std::max(1, divisor);
  // Division drops fractions, so the extra dot keeps the edges covered: 10 to 25 at divisor 4
  // becomes 1 to 7, which is 4 to 28 on the page.
  return {area.left / d - 1, area.top / d - 1, area.right / d + 1, area.bottom / d + 1};
}

PrintRect PrintSliceTarget(const PrintRect& slice, int divisor) {
  long long d = std::max(1, divisor);
  auto clampInt = [](long long v) {
    return (int)std::max<long long>(-(1LL << 30), std::min<long long>(v, 1LL << 30));
  };
  return {clampInt(slice.left * d), clampInt(slice.top * d), clampInt(slice.right * d),
          clampInt(slice.bottom * d)};
}

std::vector<PrintPatch> PlanPrintPatches(const std::vector<PrintRect>& merged) {
  std::vector<PrintPatch> plan;
  std::vector<bool> served(merged.size(), false);
  for (size_t i = 0; i < merged.size(); ++i) {
    if (served[i]) continue;
    PrintPatch patch;
    patch.area = (int)i;
    int first = -1;
    for (size_t j = i + 1; j < merged.size(); ++j) {
      if (served[j] || !PrintRectContains(merged[i], merged[j])) continue;
      // Marked before the next test, so that an area skipped there does not get a bitmap of its
      // own later.
      served[j] = true;
      if (first >= 0 && PrintRectContains(merged[(size_t)first], merged[j])) continue;
      if (first < 0) first = (int)j;
      patch.parts.push_back((int)j);
    }
    plan.push_back(std::move(patch));
  }
  return plan;
}
