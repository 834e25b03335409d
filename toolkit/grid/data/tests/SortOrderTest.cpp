/*
 * Exercises a sort order, a list of numbered keys that each carry an ascending flag, through its
 * byte form, damaged input, merging and renumbering, and creation by class name. Expected lists
 * are built with the Order helper and compared with ==, so the sequence of keys counts as well as
 * their directions.
 */
#include "toolkit/grid/data/CSolGridDataSortOrder.h"

#include <gtest/gtest.h>

#include <memory>

#include "toolkit/grid/data/tests/GridDataTestSupport.h"

namespace {

CSolGridDataSortOrder Order(std::initializer_list<std::pair<int, bool>> keys) {
  CSolGridDataSortOrder order;
  for (const auto& key : keys) order.Add(key.first, key.second);
  return order;
}

TEST(GridDataSortOrder, ArchiveFormRoundTrips) {
  struct Case {
    const char* name;
    CSolGridDataSortOrder order;
    // Four bytes of count, low byte first, then five per key: four for the number and one for the
    // direction. Two keys therefore take 4 + 2 * 5 = 14 bytes.
    std::vector<BYTE> bytes;
  } cases[] = {
      {"empty", Order({}), {0, 0, 0, 0}},
      {"2 ascending, 0 descending",
       Order({{2, true}, {0, false}}),
       {2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (Case& c : cases) {
    EXPECT_EQ(StoreToBytes(c.order), c.bytes) << c.name;
    // The target starts with an unrelated key 7, so a load that appended instead of replacing
    // would fail the comparison.
    CSolGridDataSortOrder back = Order({{7, true}});
    ASSERT_TRUE(LoadFromBytes(back, c.bytes)) << c.name;
    EXPECT_TRUE(back == c.order) << c.name;
  }
}

TEST(GridDataSortOrder, ShortOrInflatedArchivesLeaveTheOrderEmpty) {
  const std::vector<std::vector<BYTE>> bad = {
      {},                                       // no count
      {2, 0},                                   // half a count
      {2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0},        // the second key cut
      {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1},  // a count no archive of this size holds
  };
  for (const auto& bytes : bad) {
    // Starts with two keys so that an empty result proves the failed load dropped them. The third
    // case also holds one complete key, which must not survive either.
    CSolGridDataSortOrder order = Order({{1, true}, {3, false}});
    EXPECT_FALSE(LoadFromBytes(order, bytes)) << bytes.size();
    EXPECT_TRUE(order.IsEmpty()) << bytes.size();
  }
}

TEST(GridDataSortOrder, KeyOperations) {
  CSolGridDataSortOrder order = Order({{1, true}, {3, true}});
  // With TRUE, merging a key that is already there in the same direction flips it in its place: 3
  // ascending becomes 3 descending.
  order.Merge(Order({{3, true}}), TRUE);
  EXPECT_TRUE(order == Order({{1, true}, {3, false}}));
  order.Merge(Order({{3, false}}), FALSE);
  EXPECT_TRUE(order == Order({{1, true}, {3, false}})) << "same direction, no toggle: unchanged";
  // A number not yet listed goes to the end with the direction it came with; the toggle does not
  // touch it.
  order.Merge(Order({{5, false}}), TRUE);
  EXPECT_TRUE(order == Order({{1, true}, {3, false}, {5, false}}));
  EXPECT_EQ(order.Find(5), 2);
  EXPECT_EQ(order.Find(4), -1);

  CSolGridDataSortOrder renumbered = Order({{1, true}, {2, true}, {4, true}, {6, true}});
  // Takes out the three numbers from 2 on: keys 2 and 4 vanish and 6 closes up to 6 - 3 = 3.
  renumbered.Renumber(2, 3, FALSE);
  EXPECT_TRUE(renumbered == Order({{1, true}, {3, true}}));
  CSolGridDataSortOrder moved = Order({{1, true}, {2, true}, {3, true}, {4, true}});
  // Item 1 moves in front of item 4: it becomes 3, while 2 and 3 step down to 1 and 2, and 4
  // stays. Sort priority, the place in the list, is unchanged.
  moved.RenumberForMove(1, 4);
  EXPECT_TRUE(moved == Order({{3, true}, {1, true}, {2, true}, {4, true}}));

  // The same number may appear once in each direction; an exact repeat makes the order invalid.
  EXPECT_TRUE(Order({{2, true}, {2, false}}).IsValid());
  EXPECT_FALSE(Order({{2, true}, {2, true}}).IsValid());
  CSolGridDataSortOrder copy(order);
  EXPECT_TRUE(copy == order);
  copy.Clear();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_TRUE(copy != order);
}

TEST(GridDataSortOrder, TheClassLibraryMakesOneByName) {
  std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CSolGridDataSortOrder"));
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CSolGridDataSortOrder)));
  auto* order = static_cast<CSolGridDataSortOrder*>(made.get());
  EXPECT_TRUE(order->IsEmpty());
  ASSERT_TRUE(LoadFromBytes(*order, {1, 0, 0, 0, 9, 0, 0, 0, 1}));
  EXPECT_TRUE(*order == Order({{9, true}}));
  EXPECT_TRUE(order->IsSerializable());
}

}  // namespace
