/*
 * Checks the map from int keys to pointers: its hash, its growth, entries with equal keys, and
 * iteration.
 */
#include "engine/core/base/IntHashMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

namespace {
// Small numbers serve as pointers; the tests compare them and never follow them.
void* V(intptr_t v) { return (void*)v; }
}  // namespace

TEST(IntHashMapTest, HashOverLittleEndianBytes) {
  EXPECT_EQ(IntHashMap::hash(0), 0u);
  // Each step multiplies by 17 and adds the next byte, lowest byte first. The 1 is therefore
  // multiplied three times, giving 4913, while in 0x01000000 it comes last and stays 1.
  EXPECT_EQ(IntHashMap::hash(1), 1u * 17 * 17 * 17);
  EXPECT_EQ(IntHashMap::hash(0x01000000), 1u);
  EXPECT_EQ(IntHashMap::hash(-1), ((255u * 17 + 255) * 17 + 255) * 17 + 255);
}

TEST(IntHashMapTest, SevenEntriesFitTheEighthGrowsTo15) {
  IntHashMap m;
  EXPECT_EQ(m.getSize(), 7);
  for (int i = 0; i < 7; ++i) m.add(i * 100, V(i + 1));
  EXPECT_EQ(m.getSize(), 7);
  m.add(700, V(8));
  EXPECT_EQ(m.getSize(), 15);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.lookup(i * 100), V(i + 1));
  // Entries 9 to 16: fifteen fit, and the sixteenth takes the size from 15 to 2 * 15 + 1 = 31.
  for (int i = 8; i < 16; ++i) m.add(i * 100, V(i + 1));
  EXPECT_EQ(m.getSize(), 31);
}

TEST(IntHashMapTest, LookupRemoveAndShadowing) {
  IntHashMap m;
  m.add(INT_MIN, V(1));
  m.add(-1, V(2));
  // Adding an existing key does not replace its entry: the newer one hides the older, and remove
  // takes the newer and uncovers the older.
  m.add(-1, V(3));
  EXPECT_EQ(m.lookup(INT_MIN), V(1));
  EXPECT_EQ(m.lookup(-1), V(3));
  EXPECT_EQ(m.remove(-1), V(3));
  EXPECT_EQ(m.lookup(-1), V(2));
  EXPECT_EQ(m.remove(42), nullptr);
  EXPECT_EQ(m.getCount(), 2);
}

TEST(IntHashMapTest, IterationVisitsAll) {
  IntHashMap m;
  std::set<int> keys;
  for (int i = -50; i < 50; ++i) {
    m.add(i * 7919, V(i));
    keys.insert(i * 7919);
  }
  HashIterator* it;
  m.startIteration(&it);
  int key;
  void* value;
  std::set<int> seen;
  while (m.getNext(&it, &key, &value)) {
    // Ties each value to its own key; i = 0 also stores a null value, which iteration must still
    // deliver.
    EXPECT_EQ((intptr_t)value * 7919, key);
    seen.insert(key);
  }
  // getNext resets the iterator to null at the end.
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(seen, keys);
}
