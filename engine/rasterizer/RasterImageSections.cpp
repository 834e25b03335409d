/*
 * Turns an image matrix into what a general or upright draw walks: the bands of device rows, the
 * scaled size, the inverse mapping and the windows left after clipping. init must run first and
 * return true, because the other methods read the corners, box, scaled size or inverse it stores.
 * makeSections then builds the bands from the corners alone, apart from a quarter turn, which uses
 * the box. generalImageWindow cuts the box to the clip and passes it to scaledWindow, which shares
 * its inverse with sample, so both agree on the pixels needed.
 */
#include "engine/rasterizer/RasterImageSections.h"

#include <algorithm>
#include <cmath>

#include "engine/rasterizer/RasterImageEdges.h"

namespace {

// Masking also wraps negative indices: -1 gives 3 and -2 gives 2, where % would stay negative.
inline int wrap(int i) { return i & 3; }

// Extent of an image side along one device axis: the pixels from the start q to q + p.
int extent(bool g, double p, double q) {
  // A negative p makes q the far end, so the two edge rules swap ends and the extent is still end
  // minus start.
  return p >= 0 ? imageUpperEdge(g, p + q) - imageLowerEdge(g, q)
                : imageUpperEdge(g, q) - imageLowerEdge(g, p + q);
}

// A level edge gets slope 0 instead of a division by zero, so its x stays at x0.
RasterImageEdge edge(const double* vx, const double* vy, int from, int to) {
  RasterImageEdge e;
  e.x0 = vx[from];
  e.y0 = vy[from];
  double dy = vy[to] - vy[from];
  e.dxdy = dy != 0 ? (vx[to] - vx[from]) / dy : 0;
  return e;
}

}  // namespace

bool RasterImageSections::init(const double* m, bool g) {
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
  // The corners go round the square, so i - 1 and i + 1 are neighbours and i + 2 is opposite;
  // makeSections depends on this order.
  vx[0] = e;
  vy[0] = f;
  vx[1] = c + e;
  vy[1] = d + f;
  vx[2] = a + c + e;
  vy[2] = b + d + f;
  vx[3] = a + e;
  vy[3] = b + f;
  quarterTurn = !g && a == 0 && d == 0 && b != 0 && c != 0;
  if (quarterTurn) {
    const double x0 = std::min(e, e + c), x1 = std::max(e, e + c);
    const double y0 = std::min(f, f + b), y1 = std::max(f, f + b);
    xMin = uprightImageStart(x0);
    xMax = uprightImageEnd(x0, x1);
    yMin = uprightImageStart(y0);
    yMax = uprightImageEnd(y0, y1);
    // The image's rows run along y and its columns along x.
    scaledWidth = yMax - yMin;
    scaledHeight = xMax - xMin;
  } else {
    xMin = yMin = rasterCoordLimit;
    xMax = yMax = -rasterCoordLimit;
    for (int i = 0; i < 4; ++i) {
      xMin = std::min(xMin, imageLowerEdge(g, vx[i]));
      xMax = std::max(xMax, imageUpperEdge(g, vx[i]));
      yMin = std::min(yMin, imageLowerEdge(g, vy[i]));
      yMax = std::max(yMax, imageUpperEdge(g, vy[i]));
    }
    // The size is the larger of a side's extents in x and y, not its length: a = 30, b = 40 gives
    // about 40, not 50.
    scaledWidth = std::max(extent(g, a, e), extent(g, b, f));
    scaledHeight = std::max(extent(g, c, e), extent(g, d, f));
  }
  // Keeps the divisions below and the clamps to size - 1 valid for a side that covers no pixel.
  if (scaledWidth <= 0) scaledWidth = 1;
  if (scaledHeight <= 0) scaledHeight = 1;
  // Device step per scaled pixel: a = 20 over a width of 20 gives 1. Dividing by the size first
  // keeps the determinant limit independent of how large the image is drawn.
  double r00 = a / scaledWidth, r01 = b / scaledWidth;
  double r10 = c / scaledHeight, r11 = d / scaledHeight;
  double det = r00 * r11 - r01 * r10;
  // Also refuses NaN.
  if (!(std::fabs(det) >= 1e-6)) return false;
  i00 = r11 / det;
  i01 = -r01 / det;
  i10 = -r10 / det;
  i11 = r00 / det;
  return true;
}

void RasterImageSections::makeSections(bool g, bool imageRows) {
  int t = 0;
  for (int i = 1; i < 4; ++i) {
    if (vy[i] < vy[t]) t = i;
  }
  // Steps back when the previous corner is level with t, so a level top edge runs from t to next
  // and the test below need only look there. With vy = 0, 10, 10, 0, t goes from 0 to 3 and next
  // is 0.
  if (std::fabs(vy[t] - vy[wrap(t - 1)]) <= 1e-6 && vy[wrap(t + 1)] > vy[wrap(t - 1)]) {
    t = wrap(t - 1);
  }
  const int prev = wrap(t - 1), next = wrap(t + 1), bottom = wrap(t - 2);
  degenerate = false;
  if (std::fabs(vy[t] - vy[next]) <= 1e-6) {
    count = 1;
    RasterImageSection& s0 = s[0];
    if (imageRows && quarterTurn) {
      s0.yStart = yMin;
      s0.yEnd = yMax;
    } else if (imageRows) {
      // Corners at 2.3 and 5.7 give rows 2 to 5, so yEnd is 6.
      s0.yStart = floorToInt(vy[t]);
      s0.yEnd = floorToInt(vy[bottom]) + 1;
    } else {
      s0.yStart = roundToInt(vy[t]);
      s0.yEnd = roundToInt(vy[bottom]);
    }
    if (vx[next] > vx[t]) {
      s0.a = edge(vx, vy, t, prev);
      s0.b = edge(vx, vy, next, bottom);
    } else {
      s0.a = edge(vx, vy, next, bottom);
      s0.b = edge(vx, vy, t, prev);
    }
    // A square thinner than a row still covers one.
    if (s0.yEnd <= s0.yStart) {
      s0.yEnd = s0.yStart + 1;
      degenerate = true;
    }
    return;
  }
  // The bands split where the outline turns: t to the higher neighbour, on to the lower one, then
  // to the bottom corner.
  count = 3;
  int up = vy[prev] > vy[next] ? next : prev;
  int down = up == next ? prev : next;
  // The left neighbour is the one whose edge leaves the top corner further left, which is
  // not always the one with the smaller x (both may lie on one side under a strong shear).
  double dxp = vx[prev] - vx[t], dyp = vy[prev] - vy[t];
  double dxn = vx[next] - vx[t], dyn = vy[next] - vy[t];
  // Compares dx/dy without dividing; both dy are positive here, since level tops have returned.
  // With prev at (8, 4) and next at (6, 1) from t, 24 < 8 fails, so prev is left despite its
  // larger x.
  int left = dxn * dyp < dxp * dyn ? next : prev;
  int right = left == next ? prev : next;
  s[2].yStart = imageUpperEdge(g, vy[down]);
  s[2].yEnd = imageUpperEdge(g, vy[bottom]);
  s[2].a = edge(vx, vy, left, bottom);
  s[2].b = edge(vx, vy, right, bottom);
  // Each band ends where the following one starts, so neighbouring bands share no row.
  s[1].yStart = imageLowerEdge(g, vy[up]);
  s[1].yEnd = s[2].yStart;
  // The side holding the upper neighbour has already turned towards the bottom, while the other
  // still follows its edge from t.
  if (up == left) {
    s[1].a = edge(vx, vy, up, bottom);
    s[1].b = edge(vx, vy, t, down);
  } else {
    s[1].a = edge(vx, vy, t, down);
    s[1].b = edge(vx, vy, up, bottom);
  }
  s[0].yStart = imageLowerEdge(g, vy[t]);
  s[0].yEnd = s[1].yStart;
  s[0].a = edge(vx, vy, t, left);
  s[0].b = edge(vx, vy, t, right);
  if (s[0].yStart >= s[2].yEnd) {
    s[1].yEnd = s[1].yStart + 1;
    degenerate = true;
  }
}

void RasterImageSections::scaledWindow(const double* m, int x0, int y0, int x1, int y1, int& wx0, int& wy0,
                                       int& wx1, int& wy1) const {
  // The mapping is linear, so its extremes over the box lie at the four corners, picked by the two
  // bits of k.
  double minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (int k = 0; k < 4; ++k) {
    double x = (k & 1) ? x1 : x0, y = (k & 2) ? y1 : y0;
    double u = (x - m[4]) * i00 + (y - m[5]) * i10;
    double v = (y - m[5]) * i11 + (x - m[4]) * i01;
    if (k == 0 || u < minU) minU = u;
    if (k == 0 || u > maxU) maxU = u;
    if (k == 0 || v < minV) minV = v;
    if (k == 0 || v > maxV) maxV = v;
  }
  // u from 3.2 to 7.9 gives [2, 9): one pixel of margin on each side, the end being exclusive.
  wx0 = std::max(floorToInt(minU) - 1, 0);
  wy0 = std::max(floorToInt(minV) - 1, 0);
  wx1 = std::min(floorToInt(maxU) + 2, scaledWidth);
  wy1 = std::min(floorToInt(maxV) + 2, scaledHeight);
  // A pixel always samples inside the scaled image after clamping; keep at least that one.
  if (wx1 <= wx0) {
    // A window wholly outside falls back to the border pixel that sample clamps to: start 13 with
    // width 10 becomes [9, 10).
    wx0 = std::min(std::max(wx0, 0), scaledWidth - 1);
    wx1 = wx0 + 1;
  }
  if (wy1 <= wy0) {
    wy0 = std::min(std::max(wy0, 0), scaledHeight - 1);
    wy1 = wy0 + 1;
  }
}

void RasterImageSections::sample(const double* m, int x, int y, int& sx, int& sy) const {
  // Samples at the pixel's centre, which can lie outside the square for pixels on its border,
  // hence the clamps.
  double xc = x + 0.5, yc = y + 0.5;
  sx = floorToInt((xc - m[4]) * i00 + (yc - m[5]) * i10);
  sy = floorToInt((yc - m[5]) * i11 + (xc - m[4]) * i01);
  sx = std::min(std::max(sx, 0), scaledWidth - 1);
  sy = std::min(std::max(sy, 0), scaledHeight - 1);
}

bool uprightImageWindow(const RasterClipRegion* clip, RasterClipTestResult r, int x0, int y0, int x1, int y1,
                        bool flipped, RasterResampleWindow& shown, RasterResampleWindow& made) {
  const int sW = x1 - x0, sH = y1 - y0;
  shown = {0, 0, sW, sH};
  // The clip is read only when the box isn't wholly inside. Its maxima are inclusive, hence the +
  // 1. On false, made is left unset.
  if (r != allInside) {
    shown.x0 = std::max(x0, clip->xMinI) - x0;
    shown.x1 = std::min(x1, clip->xMaxI + 1) - x0;
    shown.y0 = std::max(y0, clip->yMinI) - y0;
    shown.y1 = std::min(y1, clip->yMaxI + 1) - y0;
    if (shown.x0 >= shown.x1 || shown.y0 >= shown.y1) return false;
  }
  made = shown;
  if (flipped) {
    // Mirrors the rows: with sH = 10, shown rows [2, 5) become [5, 8).
    made.y0 = sH - shown.y1;
    made.y1 = sH - shown.y0;
  }
  return true;
}

bool generalImageWindow(const RasterClipRegion* clip, const RasterImageSections& geo, const double* mat,
                        int& bx0, int& by0, int& bx1, int& by1, RasterResampleWindow& win) {
  bx0 = std::max(geo.xMin, clip->xMinI);
  bx1 = std::min(geo.xMax, clip->xMaxI + 1);
  by0 = std::max(geo.yMin, clip->yMinI);
  by1 = std::min(geo.yMax, clip->yMaxI + 1);
  // Leaves win untouched when nothing remains, so callers must check the result before using it.
  if (bx0 >= bx1 || by0 >= by1) return false;
  geo.scaledWindow(mat, bx0, by0, bx1, by1, win.x0, win.y0, win.x1, win.y1);
  return true;
}
