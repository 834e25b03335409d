#pragma once
// Integer spans of a flat-coloured triangle on whole device pixels: the triangle is cut at its
// middle vertex into halves with one horizontal edge each, and each pixel row of a half is one
// inclusive span between its left and right edges. Plain values on the caller's stack.

// A triangle with one horizontal edge. Flat bottom (yb == yc): apex a on the top row, bottom
// edge from b (left) to c (right). Flat top (ya == yb): top edge from a (left) to b (right),
// apex c on the bottom row.
struct RasterFlatTriangle {
  int xa, ya, xb, yb, xc, yc;
  int dy;  // yc - ya
  int dxLeft, dxRight;

  void init(int xa, int ya, int xb, int yb, int xc, int yc);
  // The left and right x of row y (a row of the triangle; not range checked).
  void getSpan(int y, int& xl, int& xr) const;
  // f(y, xl, xr) for the rows yFrom..yTo (rows of the triangle), the spans getSpan gives,
  // found by stepping along the edges instead of dividing on every row.
  template <class F>
  void walk(int yFrom, int yTo, F f) const;
};

// The x of an edge on successive rows: start + trunc(k * dx / dy) for k = k0, k0 + 1, ...,
// kept as a quotient and remainder so that each row costs an addition (dy > 0, k0 >= 0).
struct RasterEdgeStepper {
  int start;
  int q, r;          // k * |dx| = q * dy + r, 0 <= r < dy
  int qStep, rStep;  // |dx| = qStep * dy + rStep
  int dy;
  bool negative;

  void init(int k0, int dx, int dyA, int startA) {
    start = startA;
    dy = dyA;
    negative = dx < 0;
    // |dx| and dy stay below 2^31 (snapped coordinates lie within +-2^29): one 32-bit
    // division for the step, and a 64-bit one only for a walk that starts below the top.
    unsigned adx = negative ? 0u - (unsigned)dx : (unsigned)dx;
    qStep = (int)(adx / (unsigned)dy);
    rStep = (int)(adx % (unsigned)dy);
    if (k0 == 0) {
      q = r = 0;
    } else {
      long long n = (long long)k0 * adx;
      q = (int)(n / dy);
      r = (int)(n % dy);
    }
  }
  int value() const { return start + (negative ? -q : q); }
  // Without a branch: whether the remainder carries follows the slope's fraction, which no
  // predictor learns, and shadings step through hundreds of thousands of rows.
  void step() {
    r += rStep;
    int carry = r >= dy;
    q += qStep + carry;
    r -= dy & -carry;
  }
};

template <class F>
inline __attribute__((always_inline)) void RasterFlatTriangle::walk(int yFrom, int yTo, F f) const {
  if (yFrom > yTo) return;
  if (dy == 0) {
    // One row: from b to c (flat bottom) or a to b (flat top).
    if (yb == yc) {
      f(yFrom, xb, xc);
    } else {
      f(yFrom, xa, xb);
    }
    return;
  }
  RasterEdgeStepper left, right;
  left.init(yFrom - ya, dxLeft, dy, xa);
  if (yb == yc) {
    right.init(yFrom - ya, dxRight, dy, xa);
  } else {
    right.init(yFrom - yb, dxRight, dy, xb);
  }
  for (int y = yFrom;; ++y) {
    f(y, left.value(), right.value());
    if (y == yTo) break;
    left.step();
    right.step();
  }
}

class RasterTriangleSpans {
public:
  int x0, y0, x1, y1, x2, y2;  // sorted: top first
  int halfCount;               // 1: the triangle is itself flat; 2: upper and lower
  RasterFlatTriangle upper;
  RasterFlatTriangle lower;

  void init(int x0, int y0, int x1, int y1, int x2, int y2);
  // Orders the vertices by row; on a shared row the left one comes first.
  void sortVertices();
  // The inclusive span [xl, xr] of row y; false for rows above y0 or below y2.
  bool getSpan(int y, int& xl, int& xr) const;
  // f(y, xl, xr) for every row of the triangle within yMin..yMax, top to bottom: the spans
  // getSpan gives, without a division per row.
  template <class F>
  __attribute__((always_inline)) void walk(int yMin, int yMax, F f) const {
    int top = y0 > yMin ? y0 : yMin, bottom = y2 < yMax ? y2 : yMax;
    if (halfCount == 1) {
      upper.walk(top, bottom, f);
      return;
    }
    upper.walk(top, y1 - 1 < bottom ? y1 - 1 : bottom, f);
    lower.walk(y1 > top ? y1 : top, bottom, f);
  }
};

// The spans are set up for every piece of a shading, inline.

inline void RasterFlatTriangle::init(int xaA, int yaA, int xbA, int ybA, int xcA, int ycA) {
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

inline void RasterTriangleSpans::sortVertices() {
  // Swaps made by selection rather than by branches: the order of a shading's pieces follows
  // no pattern a branch predictor could learn.
  auto swapIf = [](bool c, int& xa, int& ya, int& xb, int& yb) {
    int nxa = c ? xb : xa, nya = c ? yb : ya, nxb = c ? xa : xb, nyb = c ? ya : yb;
    xa = nxa;
    ya = nya;
    xb = nxb;
    yb = nyb;
  };
  swapIf(y0 > y1, x0, y0, x1, y1);
  swapIf(y0 > y2, x0, y0, x2, y2);
  swapIf(y1 > y2, x1, y1, x2, y2);
  swapIf(y1 == y2 && x1 > x2, x1, y1, x2, y2);
  swapIf(y1 != y2 && y0 == y1 && x0 > x1, x0, y0, x1, y1);
}

inline void RasterTriangleSpans::init(int ax, int ay, int bx, int by, int cx, int cy) {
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
