#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

struct Piece {
  std::vector<RasterPathPoint> pts;
};

std::vector<Piece> pieces(const RasterVectorPath& p) {
  std::vector<Piece> out;
  for (int i = 0; i < p.length; ++i) {
    if (p.flags[i] & rasterPathFirst) out.push_back(Piece());
    EXPECT_EQ(p.flags[i] & rasterPathClosed, 0);
    EXPECT_EQ(p.flags[i] & rasterPathCurve, 0);
    out.back().pts.push_back(p.points[i]);
  }
  return out;
}

struct DashFixture {
  RasterBitmap bitmap{4, 4, 1, mono8, false, true};
  Rasterizer r{&bitmap, 0, (const RasterHalftoneParams*)nullptr, nullptr};
  std::unique_ptr<RasterVectorPath> dash(const RasterVectorPath& path, std::vector<double> lengths,
                                         double phase) {
    r.setDash(phase, lengths.data(), (int)lengths.size());
    return std::unique_ptr<RasterVectorPath>(r.dashPath(&path));
  }
};

}  // namespace

TEST(RasterDash, PiecesAndPhase) {
  DashFixture f;
  RasterVectorPath line;
  line.moveTo(0, 0);
  line.lineTo(10, 0);
  struct Case {
    double phase;
    std::vector<std::vector<double>> xs;  // x of each point of each piece
  };
  const Case cases[] = {
      {0, {{0, 3}, {5, 8}}},   // the gap from 8 to 10 ends the subpath
      {4, {{1, 4}, {6, 9}}},   // one unit of the gap used first
      {-1, {{1, 4}, {6, 9}}},  // -1 is phase 4
      {5, {{0, 3}, {5, 8}}},   // a whole period
  };
  for (const Case& c : cases) {
    auto out = f.dash(line, {3, 2}, c.phase);
    auto ps = pieces(*out);
    ASSERT_EQ(ps.size(), c.xs.size()) << c.phase;
    for (size_t i = 0; i < ps.size(); ++i) {
      ASSERT_EQ(ps[i].pts.size(), c.xs[i].size());
      for (size_t k = 0; k < ps[i].pts.size(); ++k) {
        EXPECT_DOUBLE_EQ(ps[i].pts[k].x, c.xs[i][k]) << c.phase;
        EXPECT_EQ(ps[i].pts[k].y, 0);
      }
    }
  }
}

TEST(RasterDash, SubpathsRestartAndClosedSidesAreDashed) {
  DashFixture f;
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.lineTo(4, 0);  // ends inside the gap (3..5)
  path.moveTo(0, 10);
  path.lineTo(4, 10);  // starts afresh: on from 0 to 3
  auto out = f.dash(path, {3, 2}, 0);
  auto ps = pieces(*out);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[1].pts[0].x, 0);
  EXPECT_EQ(ps[1].pts[1].x, 3);

  // A closed 4 x 4 square with [6 2]: pieces turn corners, and the closing side is dashed.
  RasterVectorPath square;
  square.moveTo(0, 0);
  square.lineTo(4, 0);
  square.lineTo(4, 4);
  square.lineTo(0, 4);
  square.close(false);
  out = f.dash(square, {6, 2}, 0);
  ps = pieces(*out);
  ASSERT_EQ(ps.size(), 2u);
  // 0..6: (0,0)-(4,0)-(4,2); gap to 8; 8..14: (4,4)-(0,4)-(0,2); gap to 16.
  ASSERT_EQ(ps[0].pts.size(), 3u);
  EXPECT_EQ(ps[0].pts[2].y, 2);
  ASSERT_EQ(ps[1].pts.size(), 3u);
  EXPECT_EQ(ps[1].pts[0].x, 4);
  EXPECT_EQ(ps[1].pts[0].y, 4);
  EXPECT_EQ(ps[1].pts[2].x, 0);
  EXPECT_EQ(ps[1].pts[2].y, 2);
}

TEST(RasterDash, ZeroLengthsAndInvalidPatterns) {
  DashFixture f;
  RasterVectorPath line;
  line.moveTo(0, 0);
  line.lineTo(10, 0);
  // An entry of 0 where the pattern is on gives a dot: a moveTo and a lineTo to one point.
  auto out = f.dash(line, {0, 4}, 0);
  auto ps = pieces(*out);
  ASSERT_EQ(ps.size(), 3u);  // at 0, 4 and 8
  for (size_t i = 0; i < ps.size(); ++i) {
    ASSERT_EQ(ps[i].pts.size(), 2u);
    EXPECT_EQ(ps[i].pts[0].x, 4.0 * i);
    EXPECT_EQ(ps[i].pts[1].x, 4.0 * i);
  }
  // Patterns that make no dashes: nothing to stroke, and no endless loop.
  for (std::vector<double> bad : {std::vector<double>{0, 0}, {-1, -1}, {-1, 2}, {NAN, 1}, {INFINITY, 1}}) {
    EXPECT_EQ(f.dash(line, bad, 0)->length, 0);
  }
  EXPECT_EQ(f.dash(line, {3, 2}, NAN)->length, 4);  // a NaN phase counts as 0
  // Tiny lengths along a long line stay bounded.
  RasterVectorPath longLine;
  longLine.moveTo(0, 0);
  longLine.lineTo(1e6, 0);
  out = f.dash(longLine, {1e-6, 1e-6}, 0);
  EXPECT_LE(out->length, (1 << 22) + 2);
  // Without a dash array the result is empty.
  f.r.setDash(0, nullptr, 0);
  out.reset(f.r.dashPath(&line));
  EXPECT_EQ(out->length, 0);
}

TEST(RasterDash, CurvesAreFlattenedBeforeDashing) {
  DashFixture f;
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.curveTo(0, 50, 100, 50, 100, 0);
  path.lineTo(100, -10);
  path.close(false);
  f.r.state->matrix[0] = f.r.state->matrix[3] = 2;  // flatness judged in device pixels
  std::unique_ptr<RasterVectorPath> flat(f.r.flattenForDash(0.1, &path, f.r.state));
  EXPECT_EQ(flat->curveCount, 0);
  ASSERT_GT(flat->length, 10);
  EXPECT_EQ(flat->points[0].x, 0);
  EXPECT_NE(flat->flags[0] & rasterPathClosed, 0);
  // Chords stay in user space and end exactly at the curve's end.
  bool sawEnd = false;
  for (int i = 0; i < flat->length; ++i) {
    EXPECT_LE(flat->points[i].y, 37.6);
    if (flat->points[i].x == 100 && flat->points[i].y == 0) sawEnd = true;
  }
  EXPECT_TRUE(sawEnd);
  // The dash lengths are measured along the chords.
  double chordLength = 0;
  for (int i = 1; i < flat->length; ++i) {
    chordLength +=
        std::hypot(flat->points[i].x - flat->points[i - 1].x, flat->points[i].y - flat->points[i - 1].y);
  }
  auto out = f.dash(*flat, {1000, 1}, 0);
  auto ps = pieces(*out);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(out->length, flat->length);  // one piece through every chord, no split
  EXPECT_GT(chordLength, 0);
}
