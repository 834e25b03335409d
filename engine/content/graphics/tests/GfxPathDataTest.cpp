#include "engine/content/graphics/GfxPathData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GfxTestSupport.h"

namespace {

class GfxPathDataTest : public ::testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

// The path as text: one "x,y:flags" item per point.
std::string dump(const GfxPathData* p) {
  std::string s;
  char buf[64];
  for (int i = 0; i < p->length; ++i) {
    snprintf(buf, sizeof buf, "%s%g,%g:%d", i ? " " : "", p->points[i].x, p->points[i].y, p->flags[i]);
    s += buf;
  }
  return s;
}

std::vector<double> box(const GfxPathData* p) { return {p->xMin, p->yMin, p->xMax, p->yMax}; }

TEST_F(GfxPathDataTest, SubpathsSegmentsAndFlags) {
  GfxPathData* p = new GfxPathData();
  EXPECT_TRUE(p->isEmpty());
  EXPECT_FALSE(p->hasOpenSubpath());
  p->moveTo(1, 1);
  p->moveTo(2, 3);  // replaces the lone move point
  EXPECT_EQ(dump(p), "2,3:3");
  EXPECT_EQ(box(p), (std::vector<double>{0, 0, 0, 0}));  // a move point takes no part yet
  p->lineTo(5, 3);
  p->curveTo(6, 4, 6, 6, 5, 7);
  EXPECT_EQ(dump(p), "2,3:1 5,3:0 6,4:8 6,6:8 5,7:2");
  EXPECT_EQ(box(p), (std::vector<double>{2, 3, 6, 7}));
  p->close();
  EXPECT_EQ(dump(p), "2,3:5 5,3:0 6,4:8 6,6:8 5,7:0 2,3:6");
  EXPECT_FALSE(p->hasOpenSubpath());
  p->close();  // nothing open: nothing happens
  EXPECT_EQ(p->length, 6);
  sharedPathRelease(p);
}

TEST_F(GfxPathDataTest, ClosingAddsALineOnlyWhenNeeded) {
  GfxPathData* triangle = new GfxPathData();
  triangle->moveTo(0, 0);
  triangle->lineTo(4, 0);
  triangle->lineTo(4, 3);
  triangle->close();
  EXPECT_EQ(dump(triangle), "0,0:5 4,0:0 4,3:0 0,0:6");
  sharedPathRelease(triangle);

  GfxPathData* closedByHand = new GfxPathData();
  closedByHand->moveTo(0, 0);
  closedByHand->lineTo(4, 0);
  closedByHand->lineTo(0, 0);
  closedByHand->close();
  EXPECT_EQ(dump(closedByHand), "0,0:5 4,0:0 0,0:6");
  // A line after a close continues the closed run: no new first point.
  closedByHand->lineTo(9, 9);
  EXPECT_EQ(dump(closedByHand), "0,0:5 4,0:0 0,0:4 9,9:2");
  sharedPathRelease(closedByHand);

  // Closing a lone move point marks it closed and counts it in the box.
  GfxPathData* dot = new GfxPathData();
  dot->moveTo(7, 8);
  dot->close();
  EXPECT_EQ(dump(dot), "7,8:7");
  EXPECT_EQ(box(dot), (std::vector<double>{7, 8, 7, 8}));
  sharedPathRelease(dot);
}

TEST_F(GfxPathDataTest, SegmentsWithoutAPointAreIgnored) {
  GfxPathData* p = new GfxPathData();
  p->lineTo(1, 1);
  p->curveTo(1, 2, 3, 4, 5, 6);
  p->close();
  EXPECT_TRUE(p->isEmpty());
  sharedPathRelease(p);
}

TEST_F(GfxPathDataTest, GrowthCompactionAndCopies) {
  GfxPathData* p = new GfxPathData();
  p->moveTo(0, 0);
  EXPECT_EQ(p->capacity, 8);
  for (int i = 1; i <= 20; ++i) p->lineTo(i, i % 3);
  EXPECT_EQ(p->length, 21);
  EXPECT_EQ(p->capacity, 32);
  p->moveTo(100, 100);  // a trailing lone move point
  EXPECT_EQ(box(p), (std::vector<double>{0, 0, 20, 2}));

  GfxPathData* copy = p->copy();
  EXPECT_EQ(copy->refCount, 1);
  EXPECT_EQ(copy->capacity, 22);
  EXPECT_EQ(dump(copy), dump(p));
  EXPECT_EQ(copy->subpathStart, 21);

  p->compact();
  EXPECT_EQ(p->length, 21);
  EXPECT_EQ(p->capacity, 21);
  EXPECT_FALSE(p->hasOpenSubpath());
  EXPECT_EQ(dump(p), dump(copy).substr(0, dump(p).size()));

  // A small path keeps its first allocation.
  GfxPathData* small = new GfxPathData();
  small->moveTo(0, 0);
  small->lineTo(1, 1);
  small->compact();
  EXPECT_EQ(small->capacity, 8);

  p->incRef();
  sharedPathRelease(p);
  EXPECT_EQ(p->refCount, 1);
  for (GfxPathData* x : {p, copy, small}) sharedPathRelease(x);
}

}  // namespace
