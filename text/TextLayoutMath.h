#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Small shared rules of the text layout, selection and find.

// What a block-gap measure answers for a block that is no neighbour: larger than any limit.
const double kNoBlockGap = 1e9;

// A difference of coordinates truncated toward zero, saturating instead of overflowing.
int TruncateToInt(double value);

// Scripts written right to left (Hebrew, Arabic and their presentation forms), by the low 16 bits.
bool IsRightToLeftChar(uint32_t value);
bool IsHangulChar(uint32_t value);

// A stable merge sort that stays within bounds whatever the comparison answers: the reading-order
// comparisons of blocks are not transitive on every page.
template <typename T, typename Compare>
void SortStable(std::vector<T>& items, Compare compare) {
  size_t n = items.size();
  if (n < 2) return;
  std::vector<T> scratch(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = lo + width < n ? lo + width : n, hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) scratch[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
      while (i < mid) scratch[k++] = items[i++];
      while (j < hi) scratch[k++] = items[j++];
    }
    items.swap(scratch);
  }
}
