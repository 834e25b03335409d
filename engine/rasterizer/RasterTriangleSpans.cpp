#include "engine/rasterizer/RasterTriangleSpans.h"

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

}  // namespace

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

bool RasterTriangleSpans::getSpan(int y, int& xl, int& xr) const {
  if (y < y0 || y > y2) return false;
  if (halfCount == 2 && y >= y1) {
    lower.getSpan(y, xl, xr);
  } else {
    upper.getSpan(y, xl, xr);
  }
  return true;
}
