#include "engine/core/objects/PdfArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int> ints(const PdfArray* a) {
  std::vector<int> v;
  PdfObject o;
  for (int i = 0; i < a->getLength(); ++i) {
    a->getRaw(i, &o);
    v.push_back(o.isInt() ? o.getInt() : -999);
    o.release();
  }
  return v;
}
}  // namespace

TEST(PdfArrayTest, AddMovesInAndGrowsInSteps) {
  PdfArray* a = new PdfArray(nullptr);
  // The first items are held in the array itself; past them the items move out, kept.
  EXPECT_EQ(a->capacity, PdfArray::inlineCapacity);
  PdfObject o;
  a->add(o.makeInt(0));
  EXPECT_TRUE(o.isNone());  // moved in
  EXPECT_EQ(a->capacity, PdfArray::inlineCapacity);
  for (int i = 1; i < 17; ++i) a->add(o.makeInt(i));
  EXPECT_EQ(a->capacity, 32);
  EXPECT_EQ(a->getLength(), 17);
  std::vector<int> expected;
  for (int i = 0; i < 17; ++i) expected.push_back(i);
  EXPECT_EQ(ints(a), expected);
  a->decRef();
}

// An array made at its own size holds that many items in place (at least one, at most the
// usual inline room) and grows past them like any other; an insert moves its items too.
TEST(PdfArrayTest, SizedArraysHoldTheirItemsAndGrow) {
  int arrays = PdfArray::getLiveCount();
  struct Case {
    int room, capacity, items;
  } cases[] = {{-3, 1, 3}, {0, 1, 1}, {1, 1, 2}, {2, 2, 9}, {3, 3, 3}, {4, 4, 5}, {7, 4, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    PdfArray* a = PdfArray::makeSized(nullptr, c.room);
    EXPECT_EQ(a->capacity, c.capacity);
    PdfObject o;
    std::vector<int> expected;
    for (int i = 0; i < c.items; ++i) {
      a->insert(i / 2, o.makeInt(i));
      expected.insert(expected.begin() + i / 2, i);
    }
    EXPECT_EQ(ints(a), expected);
    EXPECT_GE(a->capacity, c.items);
    a->decRef();
  }
  EXPECT_EQ(PdfArray::getLiveCount(), arrays);
}

TEST(PdfArrayTest, OutOfRangeReadsAreNullAndRemovesIgnored) {
  PdfArray* a = new PdfArray(nullptr);
  PdfObject o;
  a->add(o.makeInt(1));
  a->add(o.makeInt(2));
  EXPECT_TRUE(a->get(-1, &o)->isNull());
  EXPECT_TRUE(a->get(2, &o)->isNull());
  EXPECT_TRUE(a->getRaw(2, &o)->isNull());
  a->remove(-1);
  a->remove(2);
  EXPECT_EQ(ints(a), (std::vector<int>{1, 2}));
  a->decRef();
}

TEST(PdfArrayTest, InsertClampsTheIndex) {
  PdfArray* a = new PdfArray(nullptr);
  PdfObject o;
  a->add(o.makeInt(1));
  a->add(o.makeInt(2));
  a->insert(100, o.makeInt(3));
  a->insert(-5, o.makeInt(0));
  a->insert(2, o.makeInt(9));
  EXPECT_EQ(ints(a), (std::vector<int>{0, 1, 9, 2, 3}));
  a->remove(2);
  a->remove(0);
  EXPECT_EQ(ints(a), (std::vector<int>{1, 2, 3}));
  a->decRef();
}

TEST(PdfArrayTest, ReleasesItemsWhenTheLastReferenceGoes) {
  int arrays = PdfArray::getLiveCount();
  PdfObject outer, inner, copy;
  outer.makeArray(nullptr);
  inner.makeArray(nullptr);
  inner.copyTo(&copy);
  outer.getArray()->add(&inner);
  EXPECT_EQ(PdfArray::getLiveCount(), arrays + 2);
  outer.release();
  EXPECT_EQ(PdfArray::getLiveCount(), arrays + 1);  // still held by copy
  EXPECT_EQ(copy.getArray()->getRefCount(), 1);
  copy.release();
  EXPECT_EQ(PdfArray::getLiveCount(), arrays);
}
