/*
 * Works out where the device draws and how it divides large images, in plain numbers without any
 * GDI+ call. One group of functions recognises thin rectangles and turns them into lines; another
 * snaps an image matrix to whole pixel corners, which gridCorner can then divide into a grid. The
 * cache functions choose a tile grid first and then give the pixel span of each column and row. No
 * state is kept between calls.
 */
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/rasterizer/RasterMath.h"

GdiplsRect intersectRects(const GdiplsRect& a, const GdiplsRect& b) {
  // The sums are made in 64 bits because x + w can exceed an int. Rectangles that do not meet get
  // size 0: spans 0 to 10 and 20 to 30 give x 20, w 0.
  long long x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  long long x1 = std::min((long long)a.x + a.w, (long long)b.x + b.w);
  long long y1 = std::min((long long)a.y + a.h, (long long)b.y + b.h);
  GdiplsRect r;
  r.x = (int)x0;
  r.y = (int)y0;
  r.w = x1 > x0 ? (int)(x1 - x0) : 0;
  r.h = y1 > y0 ? (int)(y1 - y0) : 0;
  return r;
}

GdiplsRect boundsOfPoints(const GdiplsPoint* p) {
  int x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  return GdiplsRect{x0, y0, x1 - x0, y1 - y0};
}

bool thinRectFromPoints(const GdiplsPointF* p, const unsigned char* types, int count, GdiplsRectF* rect) {
  if (count != 4 && count != 5) return false;
  for (int i = 1; i < count; ++i)
    if (!(types[i] & 1)) return false;
  GdiplsPointF q[5];
  for (int i = 0; i < 4; ++i) q[i] = p[i];
  if (count == 5) {
    if (p[4].x != p[0].x || p[4].y != p[0].y) return false;
  }
  // Closing the outline gives four edges to compare, whether or not the path repeated its first
  // point.
  q[4] = q[0];
  float ex[4], ey[4];
  for (int i = 0; i < 4; ++i) {
    ex[i] = q[i + 1].x - q[i].x;
    ey[i] = q[i + 1].y - q[i].y;
  }
  // A first edge with horizontal extent requires edges 0 and 2 to be horizontal and 1 and 3
  // vertical. Otherwise the roles are swapped, which also admits a first edge of no length.
  if (ex[0] != 0) {
    if (ey[0] != 0 || ey[2] != 0 || ex[1] != 0 || ex[3] != 0) return false;
  } else {
    if (ex[2] != 0 || ey[1] != 0 || ey[3] != 0) return false;
  }
  if (ex[0] != -ex[2] || ey[0] != -ey[2] || ex[1] != -ex[3] || ey[1] != -ey[3]) return false;
  GdiplsRectF r;
  r.x = std::min(q[0].x, q[2].x);
  r.y = std::min(q[0].y, q[2].y);
  r.w = std::fabs(q[2].x - q[0].x);
  r.h = std::fabs(q[2].y - q[0].y);
  // The rectangle is stored before its thickness is judged, so a thick one fills rect as well
  // although the answer is false. The earlier refusals leave rect untouched.
  if (rect) *rect = r;
  return r.w < 2.0f || r.h < 2.0f;
}

void thinRectLine(const GdiplsRectF& r, GdiplsPointF* from, GdiplsPointF* to, float* penWidth) {
  // A rectangle 10 wide and 1.6 high at the origin becomes a line from (0, 0.8) to (10, 0.8) with
  // a pen of 2.
  int w = (int)(std::min(r.w, r.h) + 0.5f);
  *penWidth = (float)(w < 1 ? 1 : w);
  if (r.h > r.w) {
    *from = GdiplsPointF{r.x + r.w / 2, r.y};
    *to = GdiplsPointF{r.x + r.w / 2, r.y + r.h};
  } else {
    *from = GdiplsPointF{r.x, r.y + r.h / 2};
    *to = GdiplsPointF{r.x + r.w, r.y + r.h / 2};
  }
}

namespace {

// Corners far outside any target are kept within reach of int arithmetic.
const long long cornerLimit = 1LL << 30;

int clampCorner(long long v) {
  return (int)(v < -cornerLimit ? -cornerLimit : v > cornerLimit ? cornerLimit : v);
}

}  // namespace

bool imagePlacementCorners(const double* m, GdiplsPoint* corners, bool* rotated) {
  double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
  double det = a * d - b * c;
  if (!(std::fabs(det) >= 1e-6)) return false;  // also NaN
  // Dividing by the larger of a and b, together with the determinant test, keeps the divisors off
  // zero: u equals det / a here, or -det / b in the rotated case.
  bool rot = std::fabs(b) > std::fabs(a);
  double s0, t, u, v;
  if (rot) {
    s0 = -b;
    t = -a / b;
    u = c - a * d / b;
    v = -d / u;
  } else {
    s0 = a;
    t = b / a;
    u = d - b * c / a;
    v = c / u;
  }
  long long X0 = roundToInt(e), Y0 = roundToInt(f);
  // The width is the difference of two rounded edges, not a rounded width, so upright images that
  // share an edge meet without a gap. From 0.4 with width 10.3 the edges are 0 and 11, and a
  // neighbour starting at 10.7 begins at 11.
  long long W = roundToInt(e + s0) - X0;
  long long H = roundToInt(f + u) - Y0;
  long long A = roundToInt(W * t);
  long long B = roundToInt(v * H);
  long long C = roundToInt(B * t) + H;
  long long D = B + W;
  long long E = roundToInt(D * t) + H;
  corners[0] = GdiplsPoint{clampCorner(X0), clampCorner(Y0)};
  if (!rot) {
    corners[1] = GdiplsPoint{clampCorner(X0 + W), clampCorner(Y0 + A)};
    corners[2] = GdiplsPoint{clampCorner(X0 + B), clampCorner(Y0 + C)};
    corners[3] = GdiplsPoint{clampCorner(X0 + D), clampCorner(Y0 + E)};
  } else {
    // The rotated case swaps the axes and negates the vertical steps. The matrix [0 -100 50 0 10
    // 200] gives W 100 and H 50, hence the corners (10, 200), (10, 100), (60, 200) and (60, 100).
    corners[1] = GdiplsPoint{clampCorner(X0 + A), clampCorner(Y0 - W)};
    corners[2] = GdiplsPoint{clampCorner(X0 + C), clampCorner(Y0 - B)};
    corners[3] = GdiplsPoint{clampCorner(X0 + E), clampCorner(Y0 - D)};
  }
  if (rotated) *rotated = rot;
  return true;
}

GdiplsTileSplit imageDrawSplit(int bitsPerPixel, int width, int height) {
  const long long limit = 0x80000;
  long long rowBytes = (((long long)bitsPerPixel * width + 31) / 32) * 4;
  long long columns = 1, rows = 1;
  // The smallest n with floor(x / n) <= limit is floor(x / (limit + 1)) + 1.
  if (rowBytes > limit) columns = rowBytes / (limit + 1) + 1;
  long long total = rowBytes * (long long)height;
  // A 32-bit image of 1000 x 1000 has 4000000 bytes: 4000000 / 524289 + 1 gives 8 rows of 500000
  // bytes, where 7 would exceed the limit.
  if (total / columns > limit) rows = total / ((limit + 1) * columns) + 1;
  if (rows < 1) rows = 1;
  GdiplsTileSplit split;
  // There are never more pieces than pixels in either direction, and at least one.
  split.columns = (int)std::min(columns, (long long)std::max(width, 1));
  split.rows = (int)std::min(rows, (long long)std::max(height, 1));
  return split;
}

GdiplsPoint gridCorner(const GdiplsPoint* p, int k, int r, int columns, int rows) {
  // Neighbouring pieces compute a shared corner from the same k and r, so they join exactly. A
  // span of 10 in 3 columns has its corners at 0, 3, 6 and 10.
  long long ux = p[1].x - (long long)p[0].x, uy = p[1].y - (long long)p[0].y;
  long long vx = p[2].x - (long long)p[0].x, vy = p[2].y - (long long)p[0].y;
  return GdiplsPoint{(int)(p[0].x + k * ux / columns + r * vx / rows),
                     (int)(p[0].y + k * uy / columns + r * vy / rows)};
}

bool cacheTileGrid(unsigned long long size, unsigned long long limit, int bitsPerPixel, int rowBytes,
                   int maxTiles, int* rows, int* columns) {
  unsigned long long r = 1, c = 1;
  // A size of 10 with a limit of 3 goes to 2 x 1 (5 each) and then to 2 x 2 (2 each, rounded
  // down), where it stops.
  for (unsigned long long i = 1; size / (r * c) > limit; ++i) {
    if (i & 1)
      ++r;
    else
      ++c;
    if (r * c > (unsigned long long)maxTiles) return false;
  }
  if ((bitsPerPixel == 1 || bitsPerPixel == 4) && ((unsigned long long)rowBytes + c - 1) / c <= 1) {
    c = 1;
    r = size / (limit + 1) + 1;
    if (size <= limit) r = 1;
    if (r > (unsigned long long)maxTiles) return false;
  }
  *rows = (int)r;
  *columns = (int)c;
  return true;
}

void cacheTileColumn(int j, int columns, int width, int bitsPerPixel, int rowBytes, int* x0, int* x1) {
  long long a, b;
  if (bitsPerPixel == 1 || bitsPerPixel == 4) {
    int perByte = bitsPerPixel == 1 ? 8 : 2;
    // Cutting between bytes keeps packed pixels whole. A 1-bit row of 20 pixels in 4 bytes splits
    // into 0 to 16 and 16 to 32; the clamp below takes the padding off and leaves 16 to 20.
    a = (long long)j * rowBytes / columns * perByte;
    b = (long long)(j + 1) * rowBytes / columns * perByte;
  } else {
    a = (long long)j * width / columns;
    b = (long long)(j + 1) * width / columns;
  }
  *x0 = (int)std::min<long long>(a, width);
  *x1 = (int)std::min<long long>(b, width);
}

void cacheTileRow(int r, int rows, int height, int* y0, int* y1) {
  *y0 = (int)((long long)r * height / rows);
  *y1 = (int)((long long)(r + 1) * height / rows);
}

GdiplsRect targetBoxRect(const double* m, double x0, double y0, double x1, double y1, int width, int height) {
  // All four corners are transformed because under rotation or mirroring any of them can be the
  // outermost.
  double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  for (int i = 0; i < 4; ++i) {
    double tx = m[0] * xs[i] + m[2] * ys[i] + m[4];
    double ty = m[1] * xs[i] + m[3] * ys[i] + m[5];
    if (i == 0 || tx < xMin) xMin = tx;
    if (i == 0 || tx > xMax) xMax = tx;
    if (i == 0 || ty < yMin) yMin = ty;
    if (i == 0 || ty > yMax) yMax = ty;
  }
  int gx0 = std::clamp(floorToInt(xMin), 0, width);
  int gy0 = std::clamp(floorToInt(yMin), 0, height);
  // The far edges are not clamped at 0, so a box left of or above the target gets a negative size,
  // which isEmpty reports.
  int gx1 = std::min(ceilToInt(xMax) + 1, width);
  int gy1 = std::min(ceilToInt(yMax) + 1, height);
  return GdiplsRect{gx0, gy0, gx1 - gx0, gy1 - gy0};
}

bool imageBytesAllowed(unsigned long long bytes, long long encodedLength) {
  if (bytes > (1ULL << 30)) return false;
  if (bytes <= (64ULL << 20)) return true;
  // Above 64 MiB an unknown or zero encoded length is refused. An image of 128 MiB needs at least
  // 32768 encoded bytes.
  return encodedLength > 0 && bytes / 4096 <= (unsigned long long)encodedLength;
}
