#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/RasterTriangleSpans.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

struct TriangleCanvas {
  RasterBitmap bitmap;
  Rasterizer r;
  TriangleCanvas(int w, int h, bool aa = false)
      : bitmap(w, h, 1, mono8, false, true), r(&bitmap, aa, (const RasterHalftoneParams*)nullptr, nullptr) {
    const RasterPixelColor black = {0, 0, 0};
    r.clear(black);
    const RasterPixelColor white = {255, 255, 255};
    r.setFillColor(white);
  }
  int at(int x, int y) const { return bitmap.row(y)[x]; }
  // Row y as a string: '#' for 255, '.' for 0, '+' for anything between.
  std::string row(int y) const {
    std::string s;
    for (int x = 0; x < bitmap.width; ++x) s += at(x, y) == 255 ? '#' : at(x, y) == 0 ? '.' : '+';
    return s;
  }
};

}  // namespace

TEST(RasterTriangleSpans, SpansOfTheExamples) {
  struct Case {
    const char* name;
    int v[6];
    std::vector<std::vector<int>> rows;  // y, xl, xr
  } cases[] = {
      // A flat top: row 0 spans 0..10, the last row only column 0.
      {"flat top", {0, 0, 10, 0, 0, 10}, {{0, 0, 10}, {5, 0, 5}, {10, 0, 0}}},
      // Given in any order, the same triangle.
      {"unsorted", {0, 10, 10, 0, 0, 0}, {{0, 0, 10}, {5, 0, 5}, {10, 0, 0}}},
      // A flat bottom: apex above, the bottom edge sorted left to right.
      {"flat bottom", {5, 0, 10, 4, 0, 4}, {{0, 5, 5}, {2, 3, 7}, {4, 0, 10}}},
      // All on one row: from the second to the third vertex after sorting; the first vertex's
      // x does not widen it.
      {"one row", {9, 3, 2, 3, 5, 3}, {{3, 2, 5}}},
      // Split at the middle vertex (4, 4): the long edge crosses row 4 at x 0 (truncated from
      // 0.0), the middle row comes from the lower half.
      {"split", {0, 0, 4, 4, 0, 8}, {{0, 0, 0}, {2, 0, 2}, {4, 0, 4}, {6, 0, 2}, {8, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterTriangleSpans t;
    t.init(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]);
    for (const auto& r : c.rows) {
      int xl = -99, xr = -99;
      ASSERT_TRUE(t.getSpan(r[0], xl, xr)) << "row " << r[0];
      EXPECT_EQ(xl, r[1]) << "row " << r[0];
      EXPECT_EQ(xr, r[2]) << "row " << r[0];
    }
    int xl, xr;
    EXPECT_FALSE(t.getSpan(t.y0 - 1, xl, xr));
    EXPECT_FALSE(t.getSpan(t.y2 + 1, xl, xr));
  }
}

TEST(RasterTriangleSpans, WalkingGivesTheSpansOfEveryRow) {
  // The fills step along the edges; every row must get what getSpan computes, for small and
  // far-off triangles, slopes of both signs and flat ones, and a clamped row range.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 4000; ++trial) {
    int range = trial % 4 == 0 ? 0x20000000 : trial % 4 == 1 ? 1000 : 12;
    auto v = [&] { return (int)(rng() % (2u * range + 1)) - range; };
    int p[6] = {v(), v(), v(), v(), v(), v()};
    if (trial % 5 == 0) p[3] = p[1];  // a flat edge
    RasterTriangleSpans t;
    t.init(p[0], p[1], p[2], p[3], p[4], p[5]);
    int yMin = t.y0, yMax = t.y2;
    if (trial % 3 == 0 && (long long)yMax - yMin > 4) {
      yMin = t.y0 + (int)(((long long)t.y2 - t.y0) / 3);
      yMax = t.y2 - (int)(((long long)t.y2 - t.y0) / 4);
    }
    long long rows = 0;
    int expectY = yMin;
    bool ok = true;
    // Far-off triangles have huge row counts: only the first rows are compared.
    t.walk(yMin, yMax < yMin + 300 ? yMax : yMin + 300, [&](int y, int xl, int xr) {
      int gl, gr;
      ok = ok && y == expectY && t.getSpan(y, gl, gr) && gl == xl && gr == xr;
      ++expectY;
      ++rows;
    });
    ASSERT_TRUE(ok) << trial << ": " << p[0] << "," << p[1] << " " << p[2] << "," << p[3] << " " << p[4]
                    << "," << p[5];
    ASSERT_EQ(rows, (long long)(yMax < yMin + 300 ? yMax : yMin + 300) - yMin + 1) << trial;
  }
}

TEST(RasterTriangleSpans, HugeCoordinatesKeepTheirEdges) {
  // Off-page vertices reach the snapping limit; the edge arithmetic must not wrap.
  RasterTriangleSpans t;
  t.init(-0x20000000, -0x20000000, 0x20000000, 0x20000000, -0x20000000, 0x20000000);
  int xl, xr;
  ASSERT_TRUE(t.getSpan(0, xl, xr));
  EXPECT_EQ(xl, -0x20000000);
  EXPECT_EQ(xr, 0);
}

TEST(RasterTriangleFill, SpansAreWidenedLeftOnly) {
  TriangleCanvas c(16, 12);
  c.r.fillTriangle(0, 0, 10, 0, 0, 10, nullptr);
  EXPECT_EQ(c.row(0), "###########.....");  // starts at column 0: not widened
  EXPECT_EQ(c.row(10), "#...............");
  EXPECT_EQ(c.row(11), "................");

  TriangleCanvas d(16, 4);
  // Vertices are floored: (2.9, 0.9) lands on pixel (2, 0); every row gains column 1.
  d.r.fillTriangle(2.9, 0.9, 8.5, 0.2, 5.99, 2.5, nullptr);
  EXPECT_EQ(d.row(0), ".########.......");
  EXPECT_EQ(d.row(2), "....##..........");
  EXPECT_EQ(d.row(3), "................");
}

TEST(RasterTriangleFill, VerticesSnapLikeFloorToInt) {
  // Each triangle fills what its vertices floored (NaN to 0, the far ones to the limit) fill.
  const double lim = rasterCoordLimit;
  struct Case {
    double in[6], snapped[6];
  } cases[] = {
      {{-0.5, -0.25, 10.5, 0.75, 3.99, 5.0}, {-1, -1, 10, 0, 3, 5}},
      {{NAN, 2, 12, 2.5, 6, 9}, {0, 2, 12, 2, 6, 9}},
      {{1e300, 1, 2, 8, -1e300, 4}, {lim, 1, 2, 8, -lim, 4}},
      {{INFINITY, 3, 2, -INFINITY, 7, 9}, {lim, 3, 2, -lim, 7, 9}},
  };
  for (const Case& k : cases) {
    TriangleCanvas a(16, 12), b(16, 12);
    a.r.fillTriangle(k.in[0], k.in[1], k.in[2], k.in[3], k.in[4], k.in[5], nullptr);
    b.r.fillTriangle(k.snapped[0], k.snapped[1], k.snapped[2], k.snapped[3], k.snapped[4], k.snapped[5],
                     nullptr);
    for (int y = 0; y < 12; ++y) EXPECT_EQ(a.row(y), b.row(y)) << k.in[0] << " row " << y;
  }
}

TEST(RasterTriangleFill, MatrixAndAlpha) {
  TriangleCanvas c(16, 16);
  const double m[6] = {2, 0, 0, 2, 1, 1};
  c.r.state->fillAlpha = 0.5;
  c.r.fillTriangle(0, 0, 4, 0, 0, 4, m);
  EXPECT_EQ(c.at(1, 1), 128);  // alpha 128 of white over black
  EXPECT_EQ(c.at(9, 1), 128);
  EXPECT_EQ(c.at(10, 1), 0);
  EXPECT_EQ(c.at(1, 9), 128);
  EXPECT_EQ(c.at(1, 10), 0);
}

TEST(RasterTriangleFill, ClipRectangleAndPaths) {
  {
    TriangleCanvas c(16, 8);
    c.r.clipToRect(8, 0, 16, 8);
    c.r.fillTriangle(0, 0, 5, 0, 0, 5, nullptr);  // wholly left of the clip
    for (int y = 0; y < 8; ++y) EXPECT_EQ(c.row(y), "................");
    c.r.fillTriangle(0, 0, 12, 0, 0, 6, nullptr);  // cut at column 8
    EXPECT_EQ(c.row(0), "........#####...");
  }
  // A clip path (a circle-ish octagon) cuts the triangle's spans: with vector anti-aliasing
  // its edge gets partial coverage, without it the spans end on whole pixels.
  for (int aa = 0; aa < 2; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "aliased");
    TriangleCanvas c(32, 32, aa != 0);
    RasterVectorPath clip;
    clip.moveTo(4.3, 16);
    clip.lineTo(16, 4.3);
    clip.lineTo(27.7, 16);
    clip.lineTo(16, 27.7);
    clip.close(false);
    c.r.clipToPath(clip, 0);
    c.r.fillTriangle(0, 0, 32, 0, 0, 32, nullptr);
    int partialPixels = 0, full = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        partialPixels += c.at(x, y) != 0 && c.at(x, y) != 255;
        full += c.at(x, y) == 255;
      }
    }
    EXPECT_EQ(c.at(16, 16), 255);
    EXPECT_EQ(c.at(2, 2), 0);  // inside the triangle, outside the clip
    EXPECT_GT(full, 60);
    if (aa) {
      EXPECT_GT(partialPixels, 10);
    } else {
      EXPECT_EQ(partialPixels, 0);
    }
  }
  // Wholly inside an anti-aliased clip rectangle: full coverage, no partial edge.
  TriangleCanvas d(16, 16, true);
  d.r.fillTriangle(2, 2, 12, 2, 2, 12, nullptr);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_TRUE(d.at(x, y) == 0 || d.at(x, y) == 255);
  }
}

TEST(RasterTriangleFill, ListOfTriangles) {
  // Wholly inside: every triangle drawn.
  TriangleCanvas c(16, 8);
  const double pts[12] = {0, 0, 3, 0, 0, 3, 8, 0, 11, 0, 8, 3};
  c.r.fillTriangles(pts, 2, nullptr);
  EXPECT_EQ(c.row(0), "####...#####....");
  // Partial overall: the triangle outside the clip is skipped, the other one cut.
  TriangleCanvas d(16, 8);
  d.r.clipToRect(0, 0, 10, 8);
  const double more[18] = {0, 0, 3, 0, 0, 3, 8, 0, 11, 0, 8, 3, 12, 4, 15, 4, 12, 7};
  d.r.fillTriangles(more, 3, nullptr);
  EXPECT_EQ(d.row(0), "####...###......");
  EXPECT_EQ(d.row(4), "................");
  // Under a matrix, and wholly outside.
  TriangleCanvas e(16, 8);
  const double m[6] = {1, 0, 0, 1, 100, 0};
  e.r.fillTriangles(pts, 2, m);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(e.row(y), "................");
}

TEST(RasterTriangleFill, BatchesAndMergedListsGiveThePixelsOfPlainFills) {
  // Opaque pieces on a target with an alpha plane are written in place, and the triangles of
  // one list are merged row by row; a batch keeps its set-up and the clip path's coverage.
  // Each must give what the general compositing gives piece by piece: a grey target without
  // an alpha plane (the general run function) and, for clip paths, fills outside a batch.
  std::mt19937 rng(11);
  auto coord = [&](int range) { return (double)(rng() % (range * 8)) / 8.0 - 4; };
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    const int w = 40, h = 30;
    RasterBitmap rgb(w, h, 1, rgb8, true, true);
    Rasterizer fast(&rgb, true, (const RasterHalftoneParams*)nullptr, nullptr);
    TriangleCanvas grey(w, h);
    const RasterPixelColor zero = {0, 0, 0};
    fast.clear(zero);
    if (trial % 2) {
      fast.clipToRect(3.5, 2.25, 31.75, 27);
      grey.r.clipToRect(3.5, 2.25, 31.75, 27);
    }
    fast.beginTriangleBatch();
    for (int list = 0; list < 4; ++list) {
      int count = 1 + (int)(rng() % 12);
      std::vector<double> pts;
      for (int i = 0; i < 6 * count; ++i) pts.push_back(coord(i % 2 ? h + 8 : w + 8));
      const unsigned char v = (unsigned char)(40 + 50 * list);
      const RasterPixelColor c = {v, v, v};
      fast.setFillColor(c);
      grey.r.setFillColor(c);
      if (list % 2) {
        fast.fillTriangles(pts.data(), count, nullptr);
      } else {
        for (int t = 0; t < count; ++t)
          fast.fillTriangle(pts[6 * t], pts[6 * t + 1], pts[6 * t + 2], pts[6 * t + 3], pts[6 * t + 4],
                            pts[6 * t + 5], nullptr);
      }
      grey.r.fillTriangles(pts.data(), count, nullptr);
    }
    fast.endTriangleBatch();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int g = grey.at(x, y);
        ASSERT_EQ(rgb.row(y)[3 * x], g) << x << ", " << y;
        ASSERT_EQ(rgb.row(y)[3 * x + 2], g) << x << ", " << y;
        ASSERT_EQ(rgb.alpha[y * w + x], g ? 255 : 0) << x << ", " << y;
      }
    }
  }
  // Under a clip path: the batch's coverage rows give the bytes of the per-row coverage.
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    const int w = 40, h = 30;
    RasterBitmap a(w, h, 1, rgb8, true, true), b(w, h, 1, rgb8, true, true);
    Rasterizer batched(&a, true, (const RasterHalftoneParams*)nullptr, nullptr);
    Rasterizer plain(&b, true, (const RasterHalftoneParams*)nullptr, nullptr);
    RasterVectorPath clip;
    clip.moveTo(coord(10), 15.3);
    clip.lineTo(20.2, coord(6));
    clip.lineTo(36 + coord(4), 14.6);
    clip.lineTo(19.7, 28 + coord(2));
    clip.close(false);
    const RasterPixelColor zero = {0, 0, 0};
    for (Rasterizer* r : {&batched, &plain}) {
      r->clear(zero);
      r->clipToPath(clip, trial % 2);
      r->state->fillAlpha = trial % 3 ? 1.0 : 0.6;
    }
    batched.beginTriangleBatch();
    for (int piece = 0; piece < 30; ++piece) {
      double t[6];
      for (int i = 0; i < 6; ++i) t[i] = coord(i % 2 ? h : w);
      const RasterPixelColor c = {(unsigned char)(piece * 8), 200, (unsigned char)(255 - piece * 8)};
      batched.setFillColor(c);
      plain.setFillColor(c);
      batched.fillTriangle(t[0], t[1], t[2], t[3], t[4], t[5], nullptr);
      plain.fillTriangle(t[0], t[1], t[2], t[3], t[4], t[5], nullptr);
    }
    batched.endTriangleBatch();
    ASSERT_EQ(memcmp(a.data, b.data, (size_t)w * h * 3), 0);
    ASSERT_EQ(memcmp(a.alpha, b.alpha, (size_t)w * h), 0);
  }
}
