#include "engine/rasterizer/RasterSpanScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterFlatPath.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {
const double identityCtm[6] = {1, 0, 0, 1, 0, 0};
const double kPi = 3.14159265358979323846;

struct Pt {
  double x, y;
};

void addPolygon(RasterVectorPath& path, const std::vector<Pt>& pts) {
  path.moveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i].x, pts[i].y);
  path.close(false);
}

void addScannerRect(RasterVectorPath& path, double x0, double y0, double x1, double y1) {
  addPolygon(path, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Pixels (one byte each: 1 covered) of a plain fill on a w x h page.
std::vector<int> fillPlain(const RasterVectorPath& path, int evenOdd, int w, int h, int clipX0 = 0,
                           int clipX1 = -1) {
  if (clipX1 < 0) clipX1 = w - 1;
  RasterSpanScanner scanner(evenOdd, 0, 0, h - 1, clipX0, clipX1);
  scanner.addFilledPath(path, identityCtm, 1.0);
  scanner.finish();
  std::vector<int> out(w * h, 0);
  for (int y = std::max(0, scanner.yMin); y <= std::min(h - 1, scanner.yMax); ++y) {
    int x0, x1;
    while (scanner.nextSpan(y, x0, x1)) {
      for (int x = std::max(x0, clipX0); x <= std::min(x1, clipX1); ++x) out[y * w + x] = 1;
    }
  }
  return out;
}

// Set sub-samples (0..16) per pixel of an anti-aliased fill; samples, when given, receives
// each sub-sample (4w x 4h, 1 covered).
std::vector<int> fillAA(const RasterVectorPath& path, int evenOdd, int w, int h,
                        std::vector<int>* samples = nullptr) {
  RasterSpanScanner scanner(evenOdd, 1, 0, h - 1, 0, w - 1);
  scanner.addFilledPath(path, identityCtm, 1.0);
  scanner.finish();
  RasterBitmap aaBuf(4 * w, 4, 1, mono1, false, true);
  std::vector<int> out(w * h, 0);
  if (samples) samples->assign(16 * w * h, 0);
  for (int y = 0; y < h; ++y) {
    int x0, x1;
    scanner.renderAARow(&aaBuf, x0, x1, y);
    for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
      out[y * w + x] = aaCoverage(&aaBuf, x);
    }
    if (samples) {
      for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4 * w; ++c) {
          (*samples)[(4 * y + i) * 4 * w + c] = (aaBuf.row(i)[c >> 3] >> (7 - (c & 7))) & 1;
        }
      }
    }
  }
  return out;
}
}  // namespace

TEST(RasterSpanScanner, SquaresCoverEveryPixelTheyTouch) {
  RasterVectorPath exact;
  addScannerRect(exact, 1, 1, 3, 3);
  std::vector<int> px = fillPlain(exact, 0, 6, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(px[y * 6 + x], x >= 1 && x <= 3 && y >= 1 && y <= 3) << x << "," << y;
    }
  }
  RasterVectorPath inner;
  addScannerRect(inner, 1.2, 1.2, 2.8, 2.8);
  px = fillPlain(inner, 0, 6, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(px[y * 6 + x], x >= 1 && x <= 2 && y >= 1 && y <= 2) << x << "," << y;
    }
  }
}

TEST(RasterSpanScanner, AntialiasedSquareCoverage) {
  unsigned char table[17];
  computeAAAlphaTable(table);
  const unsigned char expected[17] = {0,   4,   11,  21,  32,  45,  59,  74, 90,
                                      108, 126, 145, 166, 187, 209, 231, 255};
  for (int n = 0; n <= 16; ++n) EXPECT_EQ(table[n], expected[n]) << n;

  RasterVectorPath path;
  addScannerRect(path, 1, 1, 3, 3);
  std::vector<int> cov = fillAA(path, 0, 6, 6);
  EXPECT_EQ(table[cov[1 * 6 + 1]], 255);
  EXPECT_EQ(table[cov[2 * 6 + 2]], 255);
  EXPECT_EQ(cov[2 * 6 + 3], 4);  // one sub-column in four sub-rows
  EXPECT_EQ(table[cov[2 * 6 + 3]], 32);
  EXPECT_EQ(cov[3 * 6 + 3], 1);  // the corner's one sub-sample
  EXPECT_EQ(table[cov[3 * 6 + 3]], 4);
  EXPECT_EQ(cov[0 * 6 + 0], 0);
  EXPECT_EQ(cov[4 * 6 + 4], 0);

  // Half a pixel: 8 sub-samples.
  RasterVectorPath half;
  addScannerRect(half, 0, 0, 0.499, 0.999);
  cov = fillAA(half, 0, 2, 2);
  EXPECT_EQ(cov[0], 8);
  EXPECT_EQ(table[cov[0]], 90);
}

TEST(RasterSpanScanner, WindingRules) {
  // Two overlapping squares wound the same way: the overlap is wound twice.
  RasterVectorPath path;
  addScannerRect(path, 0.5, 0.5, 10.5, 10.5);
  addScannerRect(path, 5.5, 5.5, 15.5, 15.5);
  std::vector<int> nonZero = fillPlain(path, 0, 20, 20);
  std::vector<int> evenOdd = fillPlain(path, 1, 20, 20);
  EXPECT_EQ(nonZero[8 * 20 + 8], 1);
  EXPECT_EQ(evenOdd[8 * 20 + 8], 0);
  EXPECT_EQ(evenOdd[2 * 20 + 2], 1);
  EXPECT_EQ(evenOdd[13 * 20 + 13], 1);

  // testPoint: on an edge is inside for both rules.
  for (int rule = 0; rule < 2; ++rule) {
    RasterSpanScanner scanner(rule, 0, 0, 19, 0, 19);
    scanner.addFilledPath(path, identityCtm, 1.0);
    scanner.finish();
    EXPECT_TRUE(scanner.testPoint(0, 3));  // pixel column of the left edge
    EXPECT_TRUE(scanner.testPoint(5, 8));  // column of the second square's edge
    EXPECT_EQ(scanner.testPoint(8, 8), rule == 0);
    EXPECT_FALSE(scanner.testPoint(17, 3));
    EXPECT_FALSE(scanner.testPoint(3, 19));
  }
}

TEST(RasterSpanScanner, EdgesLeftOfTheClipKeepTheirWinding) {
  RasterVectorPath path;
  addScannerRect(path, 0.5, 2.5, 10.5, 8.5);
  std::vector<int> px = fillPlain(path, 0, 20, 12, 5, 19);
  for (int x = 5; x < 20; ++x) EXPECT_EQ(px[4 * 20 + x], x <= 10) << x;

  // A slanted edge left of the clip too.
  RasterVectorPath slanted;
  addPolygon(slanted, {{0.2, 2.5}, {10.5, 2.5}, {10.5, 8.5}, {1.7, 8.5}});
  px = fillPlain(slanted, 1, 20, 12, 5, 19);
  for (int x = 5; x < 20; ++x) EXPECT_EQ(px[5 * 20 + x], x <= 10) << x;
}

TEST(RasterSpanScanner, NothingOutsideTheClipRows) {
  RasterVectorPath path;
  addScannerRect(path, 1, -10, 5, -2);
  RasterSpanScanner scanner(0, 0, 0, 9, 0, 9);
  scanner.addFilledPath(path, identityCtm, 1.0);
  scanner.finish();
  EXPECT_EQ(scanner.crossingCount, 0);
  EXPECT_GT(scanner.yMin, scanner.yMax);
  int x0, x1;
  EXPECT_FALSE(scanner.nextSpan(0, x0, x1));
  EXPECT_FALSE(scanner.testPoint(2, 0));
  unsigned char line[10];
  EXPECT_FALSE(scanner.clipSpan(line, 0, 0, 9));

  RasterSpanScanner aa(0, 1, 0, 9, 0, 9);
  aa.addFilledPath(path, identityCtm, 1.0);
  aa.finish();
  int bx0, by0, bx1, by1;
  aa.getCoverageBox(bx0, by0, bx1, by1);
  EXPECT_EQ(by0, 0);
  EXPECT_EQ(by1, -1);
  RasterBitmap aaBuf(40, 4, 1, mono1, false, true);
  aa.renderAARow(&aaBuf, x0, x1, 0);
  EXPECT_GT(x0, x1);  // an empty range
}

TEST(RasterSpanScanner, HorizontalSegmentFillsTheRowItTouches) {
  RasterVectorPath path;
  path.moveTo(2.5, 3.5);
  path.lineTo(6.2, 3.5);
  std::vector<int> px = fillPlain(path, 0, 10, 6);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(px[3 * 10 + x], x >= 2 && x <= 6) << x;
  EXPECT_EQ(std::count(px.begin(), px.end(), 1), 5);
}

TEST(RasterSpanScanner, CurvesAreFlattenedAndThinShapesStillCover) {
  RasterVectorPath circle;  // radius 8 around (10, 10)
  const double k = 0.55228475 * 8;
  circle.moveTo(18, 10);
  circle.curveTo(18, 10 + k, 10 + k, 18, 10, 18);
  circle.curveTo(10 - k, 18, 2, 10 + k, 2, 10);
  circle.curveTo(2, 10 - k, 10 - k, 2, 10, 2);
  circle.curveTo(10 + k, 2, 18, 10 - k, 18, 10);
  circle.close(false);
  std::vector<int> px = fillPlain(circle, 0, 20, 20);
  EXPECT_EQ(px[10 * 20 + 10], 1);
  EXPECT_EQ(px[10 * 20 + 2], 1);
  EXPECT_EQ(px[3 * 20 + 3], 0);
  int area = (int)std::count(px.begin(), px.end(), 1);
  EXPECT_GT(area, 201);  // pi * 64 = 201, plus the touched border
  EXPECT_LT(area, 201 + 2 * 51);

  RasterVectorPath sliver;  // 0.01 pixel wide
  addScannerRect(sliver, 4.3, 1.5, 4.31, 7.5);
  px = fillPlain(sliver, 0, 10, 10);
  for (int y = 1; y <= 7; ++y) EXPECT_EQ(px[y * 10 + 4], 1) << y;
}

TEST(RasterSpanScanner, CopyKeepsCrossingsAndRestartsIteration) {
  RasterVectorPath path;
  addScannerRect(path, 1, 1, 5, 5);
  RasterSpanScanner scanner(0, 0, 0, 9, 0, 9);
  scanner.addFilledPath(path, identityCtm, 1.0);
  scanner.finish();
  int x0, x1;
  ASSERT_TRUE(scanner.nextSpan(2, x0, x1));
  RasterSpanScanner copy(scanner);
  ASSERT_TRUE(copy.nextSpan(2, x0, x1));
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(x1, 5);
  EXPECT_FALSE(copy.nextSpan(2, x0, x1));
}

TEST(RasterSpanScanner, RowClipping) {
  // A diamond clip tested on rows.
  RasterVectorPath path;
  addPolygon(path, {{5, 0.5}, {9.5, 5}, {5, 9.5}, {0.5, 5}});
  RasterSpanScanner scanner(0, 0, 0, 9, 0, 9);
  scanner.addFilledPath(path, identityCtm, 1.0);
  scanner.finish();
  unsigned char line[10];
  memset(line, 200, sizeof line);
  EXPECT_TRUE(scanner.clipSpan(line, 1, 0, 9));
  // Row 1 of the diamond spans x from about 3.5 to 6.5 (edges touch pixels 3..6).
  for (int x = 0; x < 10; ++x) EXPECT_EQ(line[x], (x >= 3 && x <= 6) ? 200 : 0) << x;

  RasterSpanScanner aa(0, 1, 0, 9, 0, 9);
  aa.addFilledPath(path, identityCtm, 1.0);
  aa.finish();
  RasterBitmap aaBuf(40, 4, 1, mono1, false, true);
  for (int i = 0; i < 4; ++i) memset(aaBuf.row(i), 0xFF, 5);
  int x0 = 0, x1 = 9;
  aa.clipAARow(&aaBuf, x0, x1, 5);
  EXPECT_EQ(x0, 0);  // unchanged
  EXPECT_EQ(aaCoverage(&aaBuf, 5), 16);
  // The tips (scan x 2 and 38 at scan row 20) keep the sub-samples they reach: left 2 + 1,
  // right 3 + 2 + 1.
  EXPECT_EQ(aaCoverage(&aaBuf, 0), 3);
  EXPECT_EQ(aaCoverage(&aaBuf, 9), 6);
}

TEST(RasterSpanScanner, HostileCoordinatesStayBounded) {
  const double inf = std::numeric_limits<double>::infinity();
  RasterVectorPath path;
  addPolygon(path, {{-1e300, 3}, {1e300, 4}, {inf, 1e308}, {std::nan(""), 2}, {5, -inf}});
  addScannerRect(path, 2, 2, 4, 4);
  for (int aa = 0; aa < 2; ++aa) {
    RasterSpanScanner scanner(0, aa, 0, 99, 0, 99);
    scanner.addFilledPath(path, identityCtm, 1.0);
    scanner.finish();
    EXPECT_LE(scanner.crossingCount, 8 * 400);
    int x0, x1;
    for (int y = 0; y < 100; ++y) {
      while (scanner.nextSpan(y, x0, x1)) {
      }
    }
  }
  // Past its crossing limit a scanner drops further edges instead of growing without end.
  RasterSpanScanner limited(0, 0, 0, 999, 0, 999);
  limited.crossingLimit = 100;
  RasterVectorPath tall;
  addScannerRect(tall, 1, 0, 3, 900);
  addScannerRect(tall, 5, 0, 7, 900);
  limited.addFilledPath(tall, identityCtm, 1.0);
  limited.finish();
  EXPECT_TRUE(limited.overflowed);
  EXPECT_EQ(limited.crossingCount, 100);
}

// Property: for random polygons, every pixel (or, anti-aliased, every sub-sample) that no
// edge touches is covered exactly when its centre is inside by the rule.
namespace {
bool segmentTouchesBox(Pt a, Pt b, double x0, double y0, double x1, double y1) {
  const double eps = 1e-7;
  x0 -= eps;
  y0 -= eps;
  x1 += eps;
  y1 += eps;
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    }
  }
  return t0 <= t1;
}

int windingAt(const std::vector<Pt>& poly, double x, double y) {
  int w = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    Pt a = poly[i], b = poly[(i + 1) % poly.size()];
    if ((a.y <= y) != (b.y <= y)) {
      double xc = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (xc < x) w += b.y > a.y ? 1 : -1;
    }
  }
  return w;
}

bool inside(const std::vector<Pt>& poly, int evenOdd, double x, double y) {
  int w = windingAt(poly, x, y);
  return evenOdd ? (w & 1) != 0 : w != 0;
}
}  // namespace

TEST(RasterSpanScanner, RandomPolygonsMatchAPointInPolygonTest) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(-2.0, 22.0);
  std::uniform_int_distribution<int> count(3, 9);
  const int w = 20, h = 20;
  int checked = 0;
  for (int iter = 0; iter < 1000; ++iter) {
    int evenOdd = iter & 1;
    bool aa = (iter >> 1) & 1;
    std::vector<Pt> poly(count(rng));
    for (Pt& p : poly) p = {coord(rng), coord(rng)};
    RasterVectorPath path;
    addPolygon(path, poly);
    int scale = aa ? 4 : 1;
    std::vector<int> cov;  // per pixel, or per sub-sample when anti-aliased
    if (aa) {
      fillAA(path, evenOdd, w, h, &cov);
    } else {
      cov = fillPlain(path, evenOdd, w, h);
    }
    for (int sy = 0; sy < h * scale; ++sy) {
      for (int sx = 0; sx < w * scale; ++sx) {
        double x0 = (double)sx / scale, y0 = (double)sy / scale, s = 1.0 / scale;
        bool touched = false;
        for (size_t i = 0; i < poly.size() && !touched; ++i) {
          touched = segmentTouchesBox(poly[i], poly[(i + 1) % poly.size()], x0, y0, x0 + s, y0 + s);
        }
        if (touched) continue;
        bool in = inside(poly, evenOdd, x0 + s / 2, y0 + s / 2);
        bool covered = cov[sy * w * scale + sx] != 0;
        ASSERT_EQ(covered, in) << "polygon " << iter << " at " << sx << "," << sy;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

// The covered area of an anti-aliased fill (covered sub-samples / 16, in pixels) is never
// below the shape's exact area (every sample the shape reaches into counts) and never above
// the area plus half the perimeter. In sub-samples the excess is also bounded by the
// samples the edges pass through: at most |dx| + |dy| + 3 per edge.
TEST(RasterSpanScanner, AntialiasedCoverageLiesBetweenAreaAndAreaPlusHalfThePerimeter) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int w = 24, h = 24;
  for (int iter = 0; iter < 500; ++iter) {
    // A simple polygon inside the page (one vertex per sector around a centre), so both
    // rules agree and the shoelace formula gives its area.
    int n = 3 + iter % 8;
    double cx = 6 + 12 * unit(rng), cy = 6 + 12 * unit(rng);
    std::vector<Pt> poly;
    for (int i = 0; i < n; ++i) {
      double a = (i + 0.9 * unit(rng)) * 2 * kPi / n;
      double r = 0.5 + 5 * unit(rng);
      poly.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    RasterVectorPath path;
    addPolygon(path, poly);
    double area = 0, perimeter = 0, border = 0;
    for (int i = 0; i < n; ++i) {
      Pt a = poly[i], b = poly[(i + 1) % n];
      area += a.x * b.y - b.x * a.y;
      perimeter += std::hypot(b.x - a.x, b.y - a.y);
      border += 4 * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) + 3;
    }
    area = std::fabs(area) / 2;
    std::vector<int> cov = fillAA(path, iter & 1, w, h);
    int samples = 0;
    for (int c : cov) samples += c;
    double covered = samples / 16.0;
    EXPECT_GE(covered, area - 1e-9) << iter;
    EXPECT_LE(covered, area + perimeter / 2) << iter;
    EXPECT_LE(samples, 16 * area + border) << iter;
  }
}

// Sorting groups the crossings by row, x0 ascending within each, and keeps every crossing
// exactly once: rows of many crossings, rows of few, and rows spread too thinly for the
// counting sort, each from a shuffled order.
TEST(RasterSpanScanner, SortingKeepsEveryCrossingInRowAndColumnOrder) {
  struct Case {
    const char* name;
    int count;
    int rows;  // crossings fall on rows 0..rows-1, times spread
    int spread;
  };
  const Case cases[] = {
      {"dense rows of many crossings", 20000, 50, 1},
      {"rows of a few crossings", 5000, 2000, 1},
      {"rows spread past the counting sort", 300, 300, 1000},
  };
  std::mt19937 rng(4242);
  for (const Case& c : cases) {
    RasterSpanScanner scanner(0, 0, 0, c.rows * c.spread, 0, 1000);
    std::uniform_int_distribution<int> row(0, c.rows - 1), col(0, 1000), count(-1, 1);
    for (int i = 0; i < c.count; ++i) {
      int r = row(rng) * c.spread, a = col(rng), b = col(rng);
      scanner.addCrossing(r, a, b, r, r + 1, count(rng) < 0 ? rasterSegFlipped : 0);
    }
    auto key = [](const RasterRowCrossing& x) { return std::make_tuple(x.y, x.x0, x.x1, x.count); };
    std::vector<std::tuple<int, int, int, int>> before, after;
    for (int i = 0; i < scanner.crossingCount; ++i) before.push_back(key(scanner.crossingAt(i)));
    scanner.sortCrossings();
    ASSERT_EQ(scanner.crossingCount, c.count) << c.name;
    for (int i = 0; i < scanner.crossingCount; ++i) {
      after.push_back(key(scanner.crossingAt(i)));
      if (i == 0) continue;
      const RasterRowCrossing p = scanner.crossingAt(i - 1);
      const RasterRowCrossing q = scanner.crossingAt(i);
      ASSERT_TRUE(p.y < q.y || (p.y == q.y && p.x0 <= q.x0)) << c.name << " at " << i;
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << c.name;
  }
}

// Crossings are packed into one word while their row and columns fit around the clip; the
// first that does not turns the scanner wide, keeping the crossings it already made.
TEST(RasterSpanScanner, PackedCrossingsAndTheWideFallback) {
  const int half = (int)(rasterPackedXLimit / 2), tall = (int)rasterPackedRowLimit;
  struct Case {
    const char* name;
    int antialias, clipX0, clipY1;
    int row, xa, xb;
    unsigned flags;
    int count;
    bool packed;
  };
  const Case cases[] = {
      {"inside the clip", 0, 0, 99, 5, 10, 3, 0, -1, true},
      {"flipped edge", 0, 0, 99, 5, 3, 10, rasterSegFlipped, 1, true},
      {"horizontal edge", 0, 0, 99, 5, 3, 10, rasterSegHorizontal, 0, true},
      {"leftmost packed column", 0, 0, 99, 5, -half, 0, 0, -1, true},
      {"one column further left", 0, 0, 99, 5, -half - 1, 0, 0, -1, false},
      {"rightmost packed column", 0, 0, 99, 5, 0, half - 1, 0, -1, true},
      {"one column further right", 0, 0, 99, 5, 0, half, 0, -1, false},
      {"anti-aliased, leftmost packed column", 1, 10, 99, 20, 40 - half, 40, rasterSegFlipped, 1, true},
      {"anti-aliased, one column further left", 1, 10, 99, 20, 39 - half, 40, 0, -1, false},
      {"anti-aliased, rightmost packed column", 1, 10, 99, 20, 40, 39 + half, 0, -1, true},
      {"lowest packed row", 0, 0, tall, tall - 1, 3, 4, 0, -1, true},
      {"one row further down", 0, 0, tall, tall, 3, 4, 0, -1, false},
      {"columns at the ends of int", 0, 0, 99, 5, INT_MIN, INT_MAX, 0, -1, false},
  };
  for (const Case& c : cases) {
    RasterSpanScanner scanner(0, c.antialias, 0, c.clipY1, c.clipX0, 99);
    scanner.addCrossing(1, 2, 1, 1, 2, 0);
    scanner.addCrossing(c.row, c.xa, c.xb, c.row, c.row + 1, c.flags);
    EXPECT_EQ(scanner.packed != nullptr, c.packed) << c.name;
    EXPECT_EQ(scanner.crossings != nullptr, !c.packed) << c.name;
    ASSERT_EQ(scanner.crossingCount, 2) << c.name;
    RasterRowCrossing first = scanner.crossingAt(0), made = scanner.crossingAt(1);
    EXPECT_EQ(std::make_tuple(first.y, first.x0, first.x1, first.count), std::make_tuple(1, 1, 2, -1))
        << c.name;
    EXPECT_EQ(std::make_tuple(made.y, made.x0, made.x1, made.count),
              std::make_tuple(c.row, std::min(c.xa, c.xb), std::max(c.xa, c.xb), c.count))
        << c.name;
    // A copy keeps the form and the crossings.
    RasterSpanScanner copy(scanner);
    EXPECT_EQ(copy.packed != nullptr, c.packed) << c.name;
    RasterRowCrossing copied = copy.crossingAt(1);
    EXPECT_EQ(std::make_tuple(copied.y, copied.x0, copied.x1, copied.count),
              std::make_tuple(made.y, made.x0, made.x1, made.count))
        << c.name;
  }

  // A fill reaching far left of the clip (wide) covers what the same fill ending just left of
  // the clip (packed) covers, plain and anti-aliased, with an even-odd hole.
  RasterVectorPath far, near;
  for (auto [path, left] : {std::make_pair(&far, -3e6), std::make_pair(&near, -5.0)}) {
    addScannerRect(*path, left, 2, 60.5, 17.25);
    addScannerRect(*path, 10.25, 5, 30, 12.5);
  }
  EXPECT_EQ(fillPlain(far, 1, 80, 20), fillPlain(near, 1, 80, 20));
  EXPECT_EQ(fillAA(far, 1, 80, 20), fillAA(near, 1, 80, 20));
  EXPECT_EQ(fillAA(far, 0, 80, 20), fillAA(near, 0, 80, 20));
}
