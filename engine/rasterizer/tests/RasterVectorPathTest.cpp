/*
 * Checks how a path builder stores its subpaths: points and flags share an index, and `length`
 * counts the used entries. Each test drives `moveTo`, `lineTo`, `curveTo` and `close` in some
 * order, then reads the public fields directly. A segment needs a current point, which `moveTo`
 * sets and `close` ends. The later tests cover array growth, appending, hints, offsetting and the
 * compact variant.
 */
#include "engine/rasterizer/RasterVectorPath.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RasterVectorPath, SecondMoveWithoutSegmentsIsRefused) {
  RasterVectorPath path;
  EXPECT_EQ(path.moveTo(0, 0), rasterOk);
  EXPECT_EQ(path.moveTo(1, 1), bogusPath);
  // The refused move stores nothing, so the lone point is still (0, 0) and is both first and last
  // of its subpath. The assertion stops the test before an index could run past the stored points.
  ASSERT_EQ(path.length, 1);
  EXPECT_EQ(path.flags[0], rasterPathFirst | rasterPathLast);
  EXPECT_EQ(path.points[0].x, 0);
}

TEST(RasterVectorPath, SegmentsNeedACurrentPoint) {
  RasterVectorPath path;
  EXPECT_EQ(path.lineTo(1, 1), noCurrentPoint);
  EXPECT_EQ(path.curveTo(1, 1, 2, 2, 3, 3), noCurrentPoint);
  EXPECT_EQ(path.close(false), noCurrentPoint);
  EXPECT_EQ(path.length, 0);
  EXPECT_EQ(path.points, nullptr);  // nothing allocated before the first point
}

TEST(RasterVectorPath, CloseAddsTheClosingSegmentAndEndsTheSubpath) {
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.lineTo(10, 0);
  path.lineTo(10, 10);
  EXPECT_EQ(path.close(false), rasterOk);
  // Three drawn points plus a repeat of the start at index 3. Only the two ends of the subpath
  // carry the closed flag; inner points keep 0.
  ASSERT_EQ(path.length, 4);
  EXPECT_EQ(path.points[3].x, 0);
  EXPECT_EQ(path.points[3].y, 0);
  EXPECT_EQ(path.flags[3], rasterPathLast | rasterPathClosed);
  EXPECT_EQ(path.flags[0], rasterPathFirst | rasterPathClosed);
  EXPECT_EQ(path.flags[1], 0);
  EXPECT_EQ(path.lineTo(5, 5), noCurrentPoint);
  EXPECT_EQ(path.moveTo(5, 5), rasterOk);
}

TEST(RasterVectorPath, CloseOfASubpathThatEndsAtItsStartOnlyMarksIt) {
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.lineTo(10, 0);
  path.lineTo(0, 0);
  path.close(false);
  ASSERT_EQ(path.length, 3);
  EXPECT_EQ(path.flags[0], rasterPathFirst | rasterPathClosed);
  EXPECT_EQ(path.flags[2], rasterPathLast | rasterPathClosed);

  // Passing true adds the closing point even though the path is already back at its start, giving
  // 4 points instead of 3.
  RasterVectorPath forced;
  forced.moveTo(0, 0);
  forced.lineTo(10, 0);
  forced.lineTo(0, 0);
  forced.close(true);
  EXPECT_EQ(forced.length, 4);
}

TEST(RasterVectorPath, CloseOfASinglePointAddsAZeroLengthSegment) {
  RasterVectorPath path;
  path.moveTo(5, 5);
  path.close(false);
  ASSERT_EQ(path.length, 2);
  EXPECT_EQ(path.points[1].x, 5);
  EXPECT_EQ(path.points[1].y, 5);
  EXPECT_TRUE(path.flags[0] & rasterPathClosed);
  EXPECT_TRUE(path.flags[1] & rasterPathClosed);
}

TEST(RasterVectorPath, CurvesStoreTwoControlPointsAndCount) {
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.curveTo(1, 2, 3, 4, 5, 6);
  // One start, two control points and one end point make 4 entries, while `curveCount` counts the
  // curve once.
  ASSERT_EQ(path.length, 4);
  EXPECT_EQ(path.flags[0], rasterPathFirst);
  EXPECT_EQ(path.flags[1], rasterPathCurve);
  EXPECT_EQ(path.flags[2], rasterPathCurve);
  EXPECT_EQ(path.flags[3], rasterPathLast);
  EXPECT_EQ(path.curveCount, 1);
}

TEST(RasterVectorPath, StorageGrowsFrom32ByDoubling) {
  RasterVectorPath path;
  path.moveTo(0, 0);
  EXPECT_EQ(path.capacity, 32);
  // Points 1 to 31 join the first and fill all 32 places without growth; the 33rd point doubles
  // the storage.
  for (int i = 1; i < 32; ++i) path.lineTo(i, 0);
  EXPECT_EQ(path.capacity, 32);
  path.lineTo(32, 0);
  EXPECT_EQ(path.length, 33);
  EXPECT_EQ(path.capacity, 64);
  EXPECT_EQ(path.points[32].x, 32);

  RasterVectorPath sized(5);
  EXPECT_EQ(sized.capacity, 5);
  for (int i = 0; i < 6; ++i) i == 0 ? sized.moveTo(0, 0) : sized.lineTo(i, i);
  EXPECT_EQ(sized.capacity, 10);
}

TEST(RasterVectorPath, AppendKeepsTheOtherPathsCurrentSubpath) {
  RasterVectorPath path;
  path.moveTo(0, 0);
  for (int i = 1; i < 5; ++i) path.lineTo(i, 0);
  RasterVectorPath other;
  other.moveTo(0, 0);
  other.lineTo(1, 1);
  other.moveTo(2, 2);  // a second subpath whose first point is index 2
  other.lineTo(3, 3);
  other.curveTo(4, 4, 5, 5, 6, 6);
  ASSERT_EQ(other.curSubpath, 2);
  path.append(other);
  // The appended indices shift by the 5 points already held, so the other path's subpath start
  // moves from 2 to 5 + 2 = 7.
  EXPECT_EQ(path.curSubpath, 7);
  EXPECT_EQ(path.length, 5 + other.length);
  EXPECT_EQ(path.curveCount, 1);
  EXPECT_EQ(path.points[7].x, 2);
}

TEST(RasterVectorPath, HintsStartAtEightAndDouble) {
  RasterVectorPath path;
  for (int i = 0; i < 9; ++i) path.addStrokeAdjustHint(i, i + 2, 0, 4);
  EXPECT_EQ(path.hintCount, 9);
  EXPECT_EQ(path.hintCapacity, 16);
  // The ninth hint has i = 8, so its `ctrl1` is 8 + 2 = 10, stored after growth from 8 to 16.
  EXPECT_EQ(path.hints[8].ctrl1, 10);
}

TEST(RasterVectorPath, OffsetMovesEveryPoint) {
  RasterVectorPath path;
  path.moveTo(1, 2);
  path.lineTo(3, 4);
  path.offset(10, -1);
  EXPECT_EQ(path.points[0].x, 11);
  EXPECT_EQ(path.points[1].y, 3);
}

TEST(RasterVectorPath, CompactVariant) {
  EXPECT_EQ(RasterVectorPath::makeCompact(1 << 28), nullptr);

  RasterVectorPath source;
  source.moveTo(1, 2);
  source.lineTo(3, -4);
  // The copy negates each y and has room for just the 2 points in use, not the source's capacity.
  std::unique_ptr<RasterVectorPath> flipped(RasterVectorPath::copyFlipped(source));
  ASSERT_EQ(flipped->length, 2);
  EXPECT_EQ(flipped->capacity, 2);
  EXPECT_EQ(flipped->points[0].y, -2);
  EXPECT_EQ(flipped->points[1].y, 4);
  EXPECT_EQ(flipped->flags[0], source.flags[0]);
  EXPECT_EQ(flipped->flags[1], source.flags[1]);
  EXPECT_EQ(flipped->curSubpath, 0);

  std::unique_ptr<RasterVectorPath> compact(RasterVectorPath::makeCompact(0));
  compact->moveTo(0, 0);
  EXPECT_EQ(compact->capacity, 32);
  compact->curveToForGdiplus(1, 1, 2, 2, 3, 3);
  EXPECT_EQ(compact->curveCount, 0);
  compact->lineToForGdiplus(4, 4);
  compact->appendForGdiplus(source);
  // One move, three curve points, one line point and the source's two make 7. Curves added this
  // way leave `curveCount` at 0.
  EXPECT_EQ(compact->length, 7);
  EXPECT_EQ(compact->curSubpath, 5 + source.curSubpath);
}
