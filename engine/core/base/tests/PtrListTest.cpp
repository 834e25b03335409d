/*
 * Checks how a growable list of untyped pointers changes its capacity, keeps its order and treats
 * indexes out of range. Small integers cast to pointers serve as items, and contents turns them
 * back into numbers for comparison; they are never dereferenced.
 */
#include "engine/core/base/PtrList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
void* P(intptr_t v) { return (void*)v; }

std::vector<intptr_t> contents(const PtrList& l) {
  std::vector<intptr_t> v;
  for (int i = 0; i < l.length; ++i) v.push_back((intptr_t)l.items[i]);
  return v;
}
}  // namespace

TEST(PtrListTest, GrowsByDoublingAndShrinksByHalves) {
  PtrList l;
  EXPECT_EQ(l.capacity, 8);
  for (int i = 1; i <= 5; ++i) l.append(P(i));
  EXPECT_EQ(l.remove(0), P(1));  // 4 items, 4 free slots: half the capacity is given back
  EXPECT_EQ(l.capacity, 4);
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{2, 3, 4, 5}));
  // 35 more items make 39, and the capacity doubles from 4 through 8, 16 and 32 to 64.
  for (int i = 6; i <= 40; ++i) l.append(P(i));
  EXPECT_EQ(l.length, 39);
  EXPECT_EQ(l.capacity, 64);
  while (l.length > 1) l.remove(l.length - 1);
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{2}));
  EXPECT_LE(l.capacity, 2);
  l.remove(0);
  EXPECT_EQ(l.length, 0);
  l.append(P(99));  // still usable after shrinking to the minimum
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{99}));
}

TEST(PtrListTest, FixedGrowthStepDownToNothingAndBack) {
  PtrList l;
  l.growBy = 4;
  // The ninth item no longer fits the initial 8 slots, so one step of 4 gives 12.
  for (int i = 0; i < 10; ++i) l.append(P(i));
  EXPECT_EQ(l.capacity, 12);
  while (l.length) l.remove(0);
  EXPECT_EQ(l.capacity, 0);
  EXPECT_EQ(l.items, nullptr);
  l.append(P(7));
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{7}));
  EXPECT_EQ(l.capacity, 4);
}

TEST(PtrListTest, InsertClampsAndKeepsOrder) {
  PtrList l;
  l.append(P(2));
  l.append(P(3));
  // A negative index inserts at the front; index 3, then equal to the length, appends.
  l.insert(-3, P(1));
  l.insert(3, P(4));
  l.insert(2, P(9));
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{1, 2, 9, 3, 4}));
  EXPECT_EQ(l.remove(2), P(9));
  EXPECT_EQ(l.remove(10), nullptr);
}

TEST(PtrListTest, AppendListAndSort) {
  PtrList a, b;
  for (int i = 20; i > 0; --i) b.append(P(i));
  a.append(P(0));
  a.append(&b);
  EXPECT_EQ(a.length, 21);
  EXPECT_GE(a.capacity, 21);
  // The comparator gets pointers to the slots, not the items, hence the dereference. Comparing
  // instead of subtracting avoids overflow.
  a.sort([](const void* x, const void* y) {
    intptr_t u = *(const intptr_t*)x, v = *(const intptr_t*)y;
    return (u > v) - (u < v);
  });
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(a.items[i], P(i));
}
