// Image geometry without pixels: whether an image can be seen at all, where it lands, and
// which part of a source a device rectangle needs.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterImageEdges.h"
#include "engine/rasterizer/RasterImageSections.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

// Conversion toward zero that saturates like the pixel helpers (NaN gives 0).
long long truncToLong(double v) {
  if (v != v) return 0;
  if (v >= (double)rasterCoordLimit) return rasterCoordLimit;
  if (v <= -(double)rasterCoordLimit) return -rasterCoordLimit;
  return (long long)v;
}

int clampCoord(long long v) {
  const long long lim = 2LL * rasterCoordLimit;
  return (int)(v < -lim ? -lim : v > lim ? lim : v);
}

// The shear decomposition of a matrix: device x and y extents of the image's axes and the
// shears between them. swap when the image's rows run more along device y than along x.
struct Shear {
  bool swap;
  double xs, ys, k1, k2;
  explicit Shear(const double* m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    swap = std::fabs(b) > std::fabs(a);
    if (swap) {
      xs = -b;
      k1 = -(a / b);
      ys = c - a * d / b;
      k2 = -(d / ys);
    } else {
      xs = a;
      k1 = b / a;
      ys = d - b * c / a;
      k2 = c / ys;
    }
  }
};

}  // namespace

bool Rasterizer::isImageVisible(const double* mat) {
  const double a = mat[0], b = mat[1], c = mat[2], d = mat[3], e = mat[4], f = mat[5];
  if (!(std::fabs(a * d - b * c) >= 1e-6)) return false;
  Shear s(mat);
  int tx, tx2, ty, ty2;
  if (s.xs >= 0) {
    tx = floorToInt(e - 0.01);
    tx2 = floorToInt(e + s.xs + 0.01);
  } else {
    tx = floorToInt(e + 0.01);
    tx2 = floorToInt(e + s.xs - 0.01);
  }
  if (s.ys >= 0) {
    ty = floorToInt(f - 0.01);
    ty2 = floorToInt(f + s.ys + 0.01);
  } else {
    ty = floorToInt(f + 0.01);
    ty2 = floorToInt(f + s.ys - 0.01);
  }
  long long W = std::llabs((long long)tx2 - tx), H = std::llabs((long long)ty2 - ty);
  long long sx = s.xs < 0 ? -1 : 1, sy = s.ys < 0 ? -1 : 1;
  long long urx = sx * W;
  long long ury = truncToLong(s.k1 * (double)urx);
  long long llx = roundToInt((double)(sy * H) * s.k2);
  long long lly = sy * H + truncToLong(s.k1 * (double)llx);
  long long lrx = urx + llx;
  long long lry = sy * H + truncToLong(s.k1 * (double)lrx);
  long long px[4], py[4];
  px[0] = tx;
  py[0] = ty;
  if (!s.swap) {
    px[1] = tx + urx, py[1] = ty + ury;
    px[2] = tx + llx, py[2] = ty + lly;
    px[3] = tx + lrx, py[3] = ty + lry;
  } else {
    px[1] = tx + ury, py[1] = ty - urx;
    px[2] = tx + lly, py[2] = ty - llx;
    px[3] = tx + lry, py[3] = ty - lrx;
  }
  long long x0 = *std::min_element(px, px + 4), x1 = *std::max_element(px, px + 4);
  long long y0 = *std::min_element(py, py + 4), y1 = *std::max_element(py, py + 4);
  return state->clip->testRect(clampCoord(x0), clampCoord(y0), clampCoord(x1), clampCoord(y1)) != allOutside;
}

RasterErrorCode Rasterizer::computeImagePlacement(const double* mat, ImagePlacement& out) {
  const double a = mat[0], b = mat[1], c = mat[2], d = mat[3], e = mat[4], f = mat[5];
  if (!(std::fabs(a * d - b * c) >= 1e-6)) return singularMatrix;
  const bool upright = a > 0 && b == 0 && c == 0 && d > 0;
  const bool flipped = a > 0 && b == 0 && c == 0 && d < 0;
  if (upright || flipped) {
    out.xMin = uprightImageStart(e);
    out.xMax = uprightImageEnd(e, e + a);
    out.yMin = upright ? uprightImageStart(f) : uprightImageStart(f + d);
    out.yMax = upright ? uprightImageEnd(f, f + d) : uprightImageEnd(f + d, f);
    out.scaledWidth = out.xMax - out.xMin;
    out.scaledHeight = out.yMax - out.yMin;
    out.swapAxes = false;
    out.xShear = out.yShear = 0;
    out.xScale = a;
    out.yScale = d;
    out.xSign = 1;
    out.ySign = upright ? 1 : -1;
  } else {
    RasterImageSections geo;
    geo.init(mat, false);
    out.xMin = geo.xMin;
    out.xMax = geo.xMax;
    out.yMin = geo.yMin;
    out.yMax = geo.yMax;
    out.scaledWidth = geo.scaledWidth;
    out.scaledHeight = geo.scaledHeight;
    Shear s(mat);
    out.swapAxes = s.swap;
    out.xScale = s.xs;
    out.yScale = s.ys;
    out.xShear = s.k2;
    out.yShear = s.k1;
    out.xSign = s.xs < 0 ? -1 : 1;
    out.ySign = s.ys < 0 ? -1 : 1;
  }
  // The origin is the pixel that holds (e, f) whichever way the image runs from it, so that
  // the placement loops put a mirrored or flipped image on the same pixels as drawImage.
  out.tx = floorToInt(e);
  out.ty = floorToInt(f);
  // An image whose start edge lies a hair before a boundary starts at that boundary.
  if (upright || flipped) out.tx = out.xMin;
  if (upright) out.ty = out.yMin;
  // A flipped image's first row lies in the last pixel row it covers, which is above f when
  // f falls on a pixel boundary.
  if (flipped) out.ty = out.yMax - 1;
  // The same for a quarter turn along each axis that runs from (e, f) towards lower
  // coordinates: its first sample lies in the pixel before e (or f) when that is a boundary.
  RasterImageSections turned;
  if (!upright && !flipped && a == 0 && d == 0) {
    turned.init(mat, false);
    if (turned.quarterTurn) {
      out.tx = c < 0 ? turned.xMax - 1 : turned.xMin;
      out.ty = b < 0 ? turned.yMax - 1 : turned.yMin;
    }
  }
  out.clipResult = state->clip->testRect(out.xMin, out.yMin, out.xMax, out.yMax);
  return rasterOk;
}

bool Rasterizer::sourceRectOfDeviceRect(const double* m, int x0, int x1, int y0, int y1, int W, int H, int w,
                                        int h, int& uMin, int& uMax, int& vMin, int& vMax) {
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return false;
  double det = m[0] * m[3] - m[1] * m[2];
  if (!(std::fabs(det) > 0)) return false;
  double i00 = m[3] / det * W, i10 = -m[2] / det * W;
  double i01 = -m[1] / det * H, i11 = m[0] / det * H;
  const int xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
  long long u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  for (int k = 0; k < 4; ++k) {
    long long u = (long long)floorToInt(xs[k] * i00 + ys[k] * i10 + 0.5) * w / W;
    long long v = (long long)floorToInt(xs[k] * i01 + ys[k] * i11 + 0.5) * h / H;
    if (k == 0 || u < u0) u0 = u;
    if (k == 0 || u > u1) u1 = u;
    if (k == 0 || v < v0) v0 = v;
    if (k == 0 || v > v1) v1 = v;
  }
  u0 = std::max(u0 - 3, 0LL);
  v0 = std::max(v0 - 3, 0LL);
  u1 = std::min(u1 + 3, (long long)w);
  v1 = std::min(v1 + 3, (long long)h);
  // An empty rectangle would read as "the whole image" to the reducers.
  if (u0 >= u1 || v0 >= v1) return false;
  uMin = (int)u0;
  uMax = (int)u1;
  vMin = (int)v0;
  vMax = (int)v1;
  return true;
}
