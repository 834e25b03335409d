/*
 * Checks the grid's sort order as data and the quicksort that applies it. Keys, each an index with
 * a direction, are merged, renumbered when rows or columns move, validated, and written to bytes
 * and read back. The quicksort is compared swap by swap with a plain recursive version kept here,
 * then run on an order built to make it recurse deeply, inside a thread with a small stack. That
 * last test works in sequence: AdversarialKeys builds the order, RunDeepSort sorts it and fills a
 * DeepSortRun, and the test reads the result after joining the thread.
 */
#include "toolkit/grid/rules/GridSortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <pthread.h>
#include <random>

#include "toolkit/grid/rules/GridArchiveForms.h"
#include "toolkit/grid/rules/GridQuickSort.h"
#include "toolkit/grid/rules/GridTableRules.h"

namespace kv::toolkit {
namespace {

GridSortKeys Ascending(std::initializer_list<int32_t> indexes) {
  GridSortKeys keys;
  for (int32_t i : indexes) keys.push_back({i, true});
  return keys;
}

std::vector<int32_t> Indexes(const GridSortKeys& keys) {
  std::vector<int32_t> out;
  for (const GridSortKey& k : keys) out.push_back(k.index);
  return out;
}

// A key already present keeps its place, because its position is its priority. If the incoming
// direction differs it is taken over; if it is the same, the toggle decides whether it flips.
// Merging into an empty order copies the keys as they are, toggle or not.
TEST(GridSortKeys, MergeKeepsPositionsAndAppendsNewKeys) {
  struct Case {
    const char* name;
    GridSortKeys keys, other;
    bool toggle;
    GridSortKeys want;
  } cases[] = {
      {"into an empty order: a copy", {}, {{3, false}, {1, true}}, true, {{3, false}, {1, true}}},
      {"same direction, toggled", {{1, true}, {3, true}}, {{3, true}}, true, {{1, true}, {3, false}}},
      {"same direction, not toggled", {{1, true}, {3, true}}, {{3, true}}, false, {{1, true}, {3, true}}},
      {"other direction taken, toggle or not",
       {{1, true}, {3, true}},
       {{3, false}},
       true,
       {{1, true}, {3, false}}},
      {"other direction without toggle",
       {{1, true}, {3, true}},
       {{1, false}},
       false,
       {{1, false}, {3, true}}},
      {"a new key goes to the end",
       {{1, true}, {3, true}},
       {{5, false}},
       true,
       {{1, true}, {3, true}, {5, false}}},
  };
  // The reference isn't const because the merge rewrites the case's own keys.
  for (Case& c : cases) {
    MergeGridSortKeys(c.keys, c.other, c.toggle);
    EXPECT_EQ(c.keys, c.want) << c.name;
  }
}

// For an insert or a remove, a is the first index and b the count. Removing 3 from 2 covers 2..4,
// so keys 2 and 4 vanish and 6 becomes 3. For a move, b is the index to land before: 1 before 4
// sends 1 to 3, 2 to 1 and 3 to 2, while 4 stays. The order of the keys in the list doesn't
// change, just their numbers.
TEST(GridSortKeys, RenumberForInsertRemoveMoveAndSwap) {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    int op;  // 0 insert, 1 remove, 2 move, 3 swap
    int32_t a, b;
    std::vector<int32_t> want;
  } cases[] = {
      {"insert shifts keys at and above", {1, 2, 4, 6}, 0, 2, 3, {1, 5, 7, 9}},
      {"insert of none", {1, 2}, 0, 0, 0, {1, 2}},
      {"remove drops the range and shifts above", {1, 2, 4, 6}, 1, 2, 3, {1, 3}},
      {"remove of none", {1, 2}, 1, 0, 0, {1, 2}},
      {"remove of reserved rows drops keys on them", {0, 1, 5}, 1, 0, 2, {3}},
      {"move forward", {1, 2, 3, 4}, 2, 1, 4, {3, 1, 2, 4}},
      {"move back", {1, 2, 3, 4}, 2, 3, 1, {2, 3, 1, 4}},
      {"move to the same place", {1, 2, 3}, 2, 2, 2, {1, 2, 3}},
      {"move to the next place", {1, 2, 3}, 2, 2, 3, {1, 2, 3}},
      {"swap", {1, 2, 3}, 3, 1, 3, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    GridSortKeys keys;
    // Even indexes ascend and odd ones descend, so a direction left behind by its key shows up in
    // the comparison below.
    for (int32_t i : c.keys) keys.push_back({i, i % 2 == 0});
    const GridSortKeys before = keys;
    if (c.op == 0) RenumberGridSortKeys(keys, c.a, c.b, true);
    if (c.op == 1) RenumberGridSortKeys(keys, c.a, c.b, false);
    if (c.op == 2) RenumberGridSortKeysForMove(keys, c.a, c.b);
    if (c.op == 3) SwapGridSortKeys(keys, c.a, c.b);
    EXPECT_EQ(Indexes(keys), c.want) << c.name;
    // Directions travel with their keys.
    if (c.op >= 2) {
      // Moves and swaps keep the number of keys, so entry i before and after is the same key. A
      // remove can drop entries and break that pairing.
      for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].ascending, before[i].ascending) << c.name;
    }
  }
}

// The same index may appear twice as long as the directions differ; an exact repeat makes the
// order invalid. A search gives the first match, here position 1 and not 2. The range check takes
// 0 up to but not including the count, and an empty order fits even a count of 0.
TEST(GridSortKeys, ValidityFindAndRange) {
  EXPECT_TRUE(AreGridSortKeysValid({{2, true}, {2, false}}));
  EXPECT_FALSE(AreGridSortKeysValid({{2, true}, {2, true}}));
  EXPECT_TRUE(AreGridSortKeysValid({}));
  EXPECT_EQ(FindGridSortKey({{4, true}, {2, false}, {2, true}}, 2), 1);
  EXPECT_EQ(FindGridSortKey({{4, true}}, 3), -1);
  EXPECT_TRUE(AreGridSortKeysInRange({}, 0));
  EXPECT_TRUE(AreGridSortKeysInRange(Ascending({0, 2}), 3));
  EXPECT_FALSE(AreGridSortKeysInRange(Ascending({3}), 3));
  EXPECT_FALSE(AreGridSortKeysInRange(Ascending({-1}), 3));
}

// The form is a 4 byte count, low byte first, then 5 bytes for each key: the index in 4 and the
// direction in 1. Two keys make 4 + 2 * 5 = 14 bytes.
TEST(GridArchiveForms, SortOrderBytes) {
  struct Case {
    const char* name;
    GridSortKeys keys;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}, {0, 0, 0, 0}},
      {"two keys", {{2, true}, {0, false}}, {2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"negative index", {{-1, true}}, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    AppendGridSortKeys(out, c.keys);
    EXPECT_EQ(out, c.bytes) << c.name;
    // Both outputs start with wrong contents, so the read has to replace them and not add to them.
    GridSortKeys back = {{9, true}};
    size_t used = 99;
    ASSERT_EQ(ReadGridSortKeys(out.data(), out.size(), back, &used), GridFormStatus::kOk) << c.name;
    EXPECT_EQ(back, c.keys) << c.name;
    EXPECT_EQ(used, out.size()) << c.name;
  }
  // Only bit 0 of the direction byte counts.
  const uint8_t loose[] = {1, 0, 0, 0, 7, 0, 0, 0, 0xFE};
  GridSortKeys keys;
  ASSERT_EQ(ReadGridSortKeys(loose, sizeof loose, keys, nullptr), GridFormStatus::kOk);
  EXPECT_EQ(keys, (GridSortKeys{{7, false}}));
}

TEST(GridArchiveForms, ShortOrInflatedCountsLeaveTheOrderEmpty) {
  std::vector<uint8_t> two;
  AppendGridSortKeys(two, {{2, true}, {0, false}});
  // Cuts the 14 bytes at each shorter length, including 0 and the middle of the second key. A
  // failed read must leave neither the old key nor the keys it had already read, and must report
  // nothing used.
  for (size_t n = 0; n < two.size(); ++n) {
    GridSortKeys keys = {{1, true}};
    size_t used = 5;
    EXPECT_EQ(ReadGridSortKeys(two.data(), n, keys, &used), GridFormStatus::kTruncated) << n;
    EXPECT_TRUE(keys.empty()) << n;
    EXPECT_EQ(used, 0u) << n;
  }
  // The count claims over four billion keys with 5 bytes behind it, so it has to be checked
  // against the remaining bytes before it is believed.
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1};
  GridSortKeys keys;
  EXPECT_EQ(ReadGridSortKeys(huge, sizeof huge, keys, nullptr), GridFormStatus::kTruncated);
  // Two keys need 2 * 5 = 10 bytes after the count. The last of these checks guards the
  // multiplication: 5 * 0xFFFFFFFF cut to 32 bits is 0xFFFFFFFB, which would seem to fit.
  EXPECT_TRUE(GridSortKeyCountFits(2, 10));
  EXPECT_FALSE(GridSortKeyCountFits(2, 9));
  EXPECT_FALSE(GridSortKeyCountFits(UINT32_MAX, UINT32_MAX));
}

TEST(GridArchiveForms, CellAndExtentBytes) {
  std::vector<uint8_t> out;
  AppendGridCellForm(out, GridCellForm());
  // A default cell isn't all zeros: the style comes first as 0x40000000, and the four 0xFF bytes
  // are the icon index -1.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0x40, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  const GridExtentForm extent{20, 5, 300, 2, -1};
  AppendGridExtentForm(out, extent);
  ASSERT_EQ(out.size(), kGridCellFormBytes + kGridExtentFormBytes);
  GridCellForm cell;
  // Clears the default so that the check below proves the style came from the bytes.
  cell.style = 0;
  GridExtentForm back;
  ASSERT_EQ(ReadGridCellForm(out.data(), out.size(), cell), GridFormStatus::kOk);
  EXPECT_EQ(cell.style, kGridCellInitialStyle);
  EXPECT_EQ(cell.iconIndex, -1);
  // The extent follows the 16 bytes of the cell and takes five 4 byte values, 20 in all. One byte
  // fewer, 15 or 19, makes either read fail.
  ASSERT_EQ(ReadGridExtentForm(out.data() + 16, out.size() - 16, back), GridFormStatus::kOk);
  EXPECT_EQ(back.current, 20);
  EXPECT_EQ(back.maximum, 300);
  EXPECT_EQ(back.spacingBefore, -1);
  EXPECT_EQ(ReadGridCellForm(out.data(), 15, cell), GridFormStatus::kTruncated);
  EXPECT_EQ(ReadGridExtentForm(out.data(), 19, back), GridFormStatus::kTruncated);
}

// Arguments are the present total, the number to add and the bytes per entry. The total may reach
// 0x7FFFFFFF but not pass it. The table has its own bound: 2^28 entries of 8 bytes are accepted,
// one more is refused although the count alone would be fine.
TEST(GridTableRules, TotalsAndTableBytesAreBounded) {
  EXPECT_TRUE(GridTotalCanGrow(0, 10, 8));
  EXPECT_TRUE(GridTotalCanGrow(0x7FFFFFFE, 1, 0));
  EXPECT_FALSE(GridTotalCanGrow(0x7FFFFFFF, 1, 0));
  EXPECT_FALSE(GridTotalCanGrow(0xFFFFFFFF, 1, 0)) << "a wrapped sum is no small total";
  EXPECT_TRUE(GridTotalCanGrow(0, 1u << 28, 8));
  EXPECT_FALSE(GridTotalCanGrow(1, 1u << 28, 8));
}

// The plain recursion of the same quicksort, for comparing the order of its events.
void RecursiveSort(std::vector<int>& v, int64_t low, int64_t high, std::vector<std::pair<int, int>>& swaps) {
  int64_t i = low, j = high, pivot = (low + high) / 2;
  auto cmp = [&](int64_t a, int64_t b) { return a == b ? 0 : (v[a] < v[b] ? -1 : v[a] > v[b] ? 1 : 0); };
  while (i <= j) {
    while (i < high && cmp(i, pivot) < 0) ++i;
    while (j > low && cmp(j, pivot) > 0) --j;
    if (i > j) break;
    if (i < j && cmp(i, j) != 0) {
      // The pivot is a position, not a copied value, so when its item is swapped the position has
      // to follow. Otherwise later comparisons would use a different item.
      pivot = pivot == i ? j : pivot == j ? i : pivot;
      std::swap(v[i], v[j]);
      swaps.emplace_back(int(i), int(j));
    }
    // Both ends move on even when equal items weren't swapped; without that the loop would stand
    // still on duplicates.
    ++i, --j;
  }
  // Left before right: the order of the two calls fixes the order of the recorded swaps.
  if (low < j) RecursiveSort(v, low, j, swaps);
  if (i < high) RecursiveSort(v, i, high, swaps);
}

TEST(GridQuickSort, SameSwapsAsTheRecursionAndSorted) {
  // A fixed seed makes each run use the same data. Up to 300 items share 50 values, so duplicates
  // are common, and a length of 1 is possible.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<int> v(1 + rng() % 300);
    for (int& x : v) x = int(rng() % 50);
    std::vector<int> w = v;
    std::vector<std::pair<int, int>> want, got;
    RecursiveSort(w, 0, int64_t(v.size()) - 1, want);
    const bool ok = GridQuickSort(
        0, uint32_t(v.size() - 1),
        [&](uint32_t a, uint32_t b) {
          return a == b ? 0 : (v[a] < v[b] ? -1 : v[a] > v[b] ? 1 : 0);
        },
        [&](uint32_t a, uint32_t b) {
          std::swap(v[a], v[b]);
          got.emplace_back(int(a), int(b));
          return true;
        });
    EXPECT_TRUE(ok);
    // Stricter than being sorted: the grid sort must make the same swaps in the same order as the
    // recursion.
    EXPECT_EQ(got, want);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  }
  auto never = [](uint32_t, uint32_t) -> int { return 0; };
  auto noSwap = [](uint32_t, uint32_t) { return true; };
  EXPECT_TRUE(GridQuickSort(3, 3, never, noSwap));
  EXPECT_FALSE(GridQuickSort(2, 1, never, noSwap)) << "an empty range after the reserved items";
  std::vector<int> v = {3, 1, 2};
  EXPECT_FALSE(GridQuickSort(
      0, 2, [&](uint32_t a, uint32_t b) { return v[a] - v[b]; }, [](uint32_t, uint32_t) { return false; }))
      << "a failed swap ends the sort";
}

// An order on which the middle pivot always splits off one or two items: built by running
// the sort on placeholders and fixing each item's key only when a comparison needs it, the
// pivot candidate always taking the next smallest key (an adversary for any quicksort).
std::vector<int> AdversarialKeys(uint32_t n) {
  const int gas = int(n);
  std::vector<int> key(n, gas);  // by item
  std::vector<uint32_t> at(n);   // item at each position
  std::iota(at.begin(), at.end(), 0u);
  int nextSolid = 0;
  uint32_t candidate = 0;
  auto freeze = [&](uint32_t item) { key[item] = nextSolid++; };
  GridQuickSort(
      0, n - 1,
      [&](uint32_t a, uint32_t b) {
        if (a == b) return 0;
        const uint32_t x = at[a], y = at[b];
        // Two unfixed items can't be told apart, so one is given the next smallest key: the
        // candidate if it is x, otherwise y. After this at most one of the two is still unfixed.
        if (key[x] == gas && key[y] == gas) freeze(x == candidate ? x : y);
        // The item still unfixed after meeting another is probably the pivot, so it is remembered
        // for the next tie.
        if (key[x] == gas)
          candidate = x;
        else if (key[y] == gas)
          candidate = y;
        return key[x] < key[y] ? -1 : key[x] > key[y] ? 1 : 0;
      },
      [&](uint32_t a, uint32_t b) {
        // Items change position, but their keys stay filed under the item, which is why
        // comparisons go through the position table.
        std::swap(at[a], at[b]);
        return true;
      });
  // Items that no comparison had to settle take the remaining numbers.
  for (int& k : key)
    if (k == gas) k = nextSolid++;
  return key;
}

// Carries the input to the sorting thread and the results back. The flag starts false, so a sort
// that never finishes counts as failed.
struct DeepSortRun {
  std::vector<int> keys;
  GridQuickSortStats stats;
  bool ok = false;
};

// Has the signature pthread_create asks for. The argument stays owned by the test, which must keep
// it alive until the join; the keys must not be empty.
void* RunDeepSort(void* arg) {
  auto* run = static_cast<DeepSortRun*>(arg);
  std::vector<int>& v = run->keys;
  run->ok = GridQuickSort(
      0, uint32_t(v.size() - 1),
      [&](uint32_t a, uint32_t b) { return v[a] < v[b]   ? -1
                                           : v[a] > v[b] ? 1
                                                         : 0; },
      [&](uint32_t a, uint32_t b) {
        std::swap(v[a], v[b]);
        return true;
      },
      &run->stats);
  return nullptr;
}

TEST(GridQuickSort, AdversarialOrderRunsOnASmallStack) {
  constexpr uint32_t kItems = 8000;
  DeepSortRun run;
  run.keys = AdversarialKeys(kItems);
  // A 128 KiB stack: the plain recursion would need a frame for each of thousands of levels.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, RunDeepSort, &run), 0);
  // The join comes before the results are read, so the sorting thread has finished writing them.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(std::is_sorted(run.keys.begin(), run.keys.end()));
  // Guards the test itself: unless the depth passes 8000 / 4 = 2000, surviving on the small stack
  // would prove nothing.
  EXPECT_GT(run.stats.maxDepth, kItems / 4) << "the order is deep for the middle pivot";
}

}  // namespace
}  // namespace kv::toolkit
