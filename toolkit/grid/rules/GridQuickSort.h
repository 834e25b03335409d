// The data provider's quicksort over item positions, without the provider: a middle pivot, a
// scan from both ends, and the pivot's position following its item when that item is swapped.
// The partitions are visited in the order of the plain recursion (the lower part first, then
// the upper), so the comparisons and swaps, and with them the swap events a grid sees, are the
// same; the pending ranges are held on the heap, since an adversarial order makes the recursion
// nearly as deep as the items and a hundred thousand rows would overflow the stack.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::toolkit {

struct GridQuickSortStats {
  uint64_t compares = 0;
  uint64_t swaps = 0;
  uint32_t maxDepth = 0;  // how deeply the plain recursion would have nested
};

// compare(a, b) → int (< 0, 0, > 0) on positions; swap(a, b) → bool exchanges two positions
// (false ends the sort with false). low > high answers false, low == high true.
template <typename Compare, typename Swap>
bool GridQuickSort(uint32_t low, uint32_t high, Compare&& compare, Swap&& swap,
                   GridQuickSortStats* stats = nullptr) {
  if (low == high) return true;
  if (low > high) return false;
  struct Range {
    uint32_t lo, hi, depth;
  };
  std::vector<Range> pending;
  pending.push_back({low, high, 1});
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    const uint32_t lo = range.lo, hi = range.hi;
    if (stats && range.depth > stats->maxDepth) stats->maxDepth = range.depth;
    // Signed 64 bits: j steps below lo when lo is 0.
    int64_t i = lo, j = hi;
    int64_t pivot = (int64_t(lo) + hi) / 2;
    auto cmp = [&](int64_t a, int64_t b) {
      if (stats) ++stats->compares;
      return compare(uint32_t(a), uint32_t(b));
    };
    while (i <= j) {
      while (i < hi && cmp(i, pivot) < 0) ++i;
      while (j > lo && cmp(j, pivot) > 0) --j;
      if (i > j) break;
      if (i < j && cmp(i, j) != 0) {
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        if (stats) ++stats->swaps;
        if (!swap(uint32_t(i), uint32_t(j))) return false;
      }
      ++i;
      --j;
    }
    // The upper part waits below the lower one, which is taken next.
    if (i < hi) pending.push_back({uint32_t(i), hi, range.depth + 1});
    if (lo < j) pending.push_back({lo, uint32_t(j), range.depth + 1});
  }
  return true;
}

}  // namespace kv::toolkit
