/*
 * Edits and checks a list of sort keys in place, so that each key still names its item after the
 * items shift. Lookup is a linear scan that merging repeats per incoming key. The renumbering
 * functions change indexes or drop keys but never reorder the survivors, as position is
 * significance.
 */
#include "toolkit/grid/rules/GridSortKeys.h"

namespace kv::toolkit {

namespace {

// Adds as unsigned because signed overflow is undefined behaviour.
int32_t AddWrapped(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

}  // namespace

int FindGridSortKey(const GridSortKeys& keys, int32_t index) {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].index == index) return int(i);
  return -1;
}

bool AreGridSortKeysValid(const GridSortKeys& keys) {
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = i + 1; j < keys.size(); ++j)
      if (keys[i] == keys[j]) return false;
  return true;
}

void MergeGridSortKeys(GridSortKeys& keys, const GridSortKeys& other, bool toggle) {
  if (keys.empty()) {
    keys = other;
    return;
  }
  // Appended keys are searched too, so a repeated index in other meets its own earlier entry.
  for (const GridSortKey& key : other) {
    const int at = FindGridSortKey(keys, key.index);
    if (at < 0)
      keys.push_back(key);
    else if (keys[at].ascending != key.ascending)
      keys[at].ascending = key.ascending;
    else if (toggle)
      keys[at].ascending = !keys[at].ascending;
  }
}

void RenumberGridSortKeys(GridSortKeys& keys, int32_t index, int32_t count, bool insert) {
  if (count == 0) return;
  if (insert) {
    for (GridSortKey& key : keys)
      if (key.index >= index) key.index = AddWrapped(key.index, count);
    return;
  }
  // 64 bits keep the end of the removed range from overflowing.
  const int64_t end = int64_t(index) + count;
  size_t out = 0;
  for (const GridSortKey& key : keys) {
    if (key.index >= index && key.index < end) continue;
    GridSortKey kept = key;
    if (kept.index >= end) kept.index = AddWrapped(kept.index, -count);
    // Compacts in place: out never passes the key being read. Removing 3 at 2 drops keys 2 to 4
    // and turns 5 into 2.
    keys[out++] = kept;
  }
  keys.resize(out);
}

void RenumberGridSortKeysForMove(GridSortKeys& keys, int32_t from, int32_t to) {
  if (to == from || int64_t(to) == int64_t(from) + 1) return;
  for (GridSortKey& key : keys) {
    if (from < to) {
      // Moving 1 before 4: 1 becomes 3, while 2 and 3 drop to 1 and 2.
      if (key.index == from)
        key.index = to - 1;
      else if (key.index > from && key.index < to)
        --key.index;
    } else {
      if (key.index == from)
        key.index = to;
      else if (key.index >= to && key.index < from)
        ++key.index;
    }
  }
}

void SwapGridSortKeys(GridSortKeys& keys, int32_t a, int32_t b) {
  for (GridSortKey& key : keys) {
    if (key.index == a)
      key.index = b;
    else if (key.index == b)
      key.index = a;
  }
}

bool AreGridSortKeysInRange(const GridSortKeys& keys, uint32_t total) {
  for (const GridSortKey& key : keys)
    if (key.index < 0 || uint32_t(key.index) >= total) return false;
  return true;
}

}  // namespace kv::toolkit
