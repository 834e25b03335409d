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
};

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
};
