#include "engine/raster/rasterizer/RasterTriangleSpans.h"

namespace {

// Snapped coordinates reach +-2^29 (see floorToInt), so the product of a row offset and an
// edge's x delta can pass 32 bits for a triangle far off the page; it is then taken in 64
// bits. Pieces of shadings are small, and their 32-bit division is much the quicker.
inline int edgeX(int y, int yStart, int dx, int dy, int xStart) {
  int dyRow = y - yStart;
  if ((unsigned)(dyRow + 0x7FFF) <= 0xFFFE && (unsigned)(dx + 0x7FFF) <= 0xFFFE)
    return dyRow * dx / dy + xStart;
  return (int)((long long)dyRow * dx / dy) + xStart;
}

inline void swapVertex(int& xa, int& ya, int& xb, int& yb) {
  int t = xa;
  xa = xb;
  xb = t;
  t = ya;
  ya = yb;
  yb = t;
}

}  // namespace

void RasterFlatTriangle::init(int xaA, int yaA, int xbA, int ybA, int xcA, int ycA) {
  xa = xaA;
  ya = yaA;
  xb = xbA;
  yb = ybA;
  xc = xcA;
  yc = ycA;
  dy = yc - ya;
  if (yb == yc) {
    dxLeft = xb - xa;
    dxRight = xc - xa;
  } else {
    dxLeft = xc - xa;
    dxRight = xc - xb;
  }
}

void RasterFlatTriangle::getSpan(int y, int& xl, int& xr) const {
  if (yb == yc) {
    if (dy == 0) {
      xl = xb;
      xr = xc;
    } else {
      xl = edgeX(y, ya, dxLeft, dy, xa);
      xr = edgeX(y, ya, dxRight, dy, xa);
    }
  } else {
    if (dy == 0) {
      xl = xa;
      xr = xb;
    } else {
      xl = edgeX(y, ya, dxLeft, dy, xa);
      xr = edgeX(y, yb, dxRight, dy, xb);
    }
  }
}

void RasterTriangleSpans::sortVertices() {
  if (y0 > y1) swapVertex(x0, y0, x1, y1);
  if (y0 > y2) swapVertex(x0, y0, x2, y2);
  if (y1 > y2) swapVertex(x1, y1, x2, y2);
  if (y1 == y2) {
    if (x1 > x2) swapVertex(x1, y1, x2, y2);
  } else if (y0 == y1) {
    if (x0 > x1) swapVertex(x0, y0, x1, y1);
  }
}

void RasterTriangleSpans::init(int ax, int ay, int bx, int by, int cx, int cy) {
  x0 = ax;
  y0 = ay;
  x1 = bx;
  y1 = by;
  x2 = cx;
  y2 = cy;
  halfCount = 1;
  sortVertices();
  if (y1 == y2 || y0 == y1) {
    upper.init(x0, y0, x1, y1, x2, y2);
    return;
  }
  // Where the long edge (vertex 0 to vertex 2) crosses the middle vertex's row.
  int xs = (int)((double)(y1 - y0) / (double)(y2 - y0) * (double)(x2 - x0) + x0);
  if (xs < x1) {
    upper.init(x0, y0, xs, y1, x1, y1);
    lower.init(xs, y1, x1, y1, x2, y2);
  } else {
    upper.init(x0, y0, x1, y1, xs, y1);
    lower.init(x1, y1, xs, y1, x2, y2);
  }
  halfCount = 2;
}

bool RasterTriangleSpans::getSpan(int y, int& xl, int& xr) const {
  if (y < y0 || y > y2) return false;
  if (halfCount == 2 && y >= y1) {
    lower.getSpan(y, xl, xr);
  } else {
    upper.getSpan(y, xl, xr);
  }
  return true;
}
