// The keys of a grid sort order without the class library: each names the column (when rows
// are sorted) or the row (when columns are sorted) whose cells are compared, with a direction,
// most significant first. A data provider renumbers its keys whenever rows or columns are
// inserted, removed, moved or swapped, and the grid window merges the keys of header clicks
// into the current ones.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::toolkit {

struct GridSortKey {
  int32_t index = 0;
  bool ascending = true;

  bool operator==(const GridSortKey& other) const {
    return index == other.index && ascending == other.ascending;
  }
  bool operator!=(const GridSortKey& other) const { return !(*this == other); }
};

using GridSortKeys = std::vector<GridSortKey>;

// The position of the first key with that index, or -1.
int FindGridSortKey(const GridSortKeys& keys, int32_t index);
// False when two keys are equal; the same index in both directions passes.
bool AreGridSortKeysValid(const GridSortKeys& keys);
// An empty order becomes a copy of the other. Otherwise each key of the other is appended when
// its index is new; a key with the same index takes the other's direction, and with the toggle
// one of the same direction is reversed. Keys keep their positions.
void MergeGridSortKeys(GridSortKeys& keys, const GridSortKeys& other, bool toggle);
// After count items were inserted at index (every key at or above it grows by count), or
// removed from there (keys on the removed items go, keys above them shrink by count).
// Indexes are the provider's unsigned numbers: the arithmetic wraps as theirs does.
void RenumberGridSortKeys(GridSortKeys& keys, int32_t index, int32_t count, bool insert);
// After the item at from moved to land before position to (nothing when to is from or
// from + 1).
void RenumberGridSortKeysForMove(GridSortKeys& keys, int32_t from, int32_t to);
// After items a and b were exchanged: a key on one names the other.
void SwapGridSortKeys(GridSortKeys& keys, int32_t a, int32_t b);
// Every index lies in 0 to total - 1 (an empty order passes).
bool AreGridSortKeysInRange(const GridSortKeys& keys, uint32_t total);

}  // namespace kv::toolkit
