#pragma once
// Integer geometry of the GDI+ device: thin rectangles drawn as lines, image placement on
// whole pixels, and the grids that keep each GDI+ drawing call small. Plain numbers, so that
// both builds test them.

struct GdiplsPoint {
  int x, y;
};
struct GdiplsPointF {
  float x, y;
};
struct GdiplsRect {
  int x, y, w, h;
  bool isEmpty() const { return w <= 0 || h <= 0; }
};
struct GdiplsRectF {
  float x, y, w, h;
};

GdiplsRect intersectRects(const GdiplsRect& a, const GdiplsRect& b);
// Integer bounding rectangle of four points (width and height are max - min).
GdiplsRect boundsOfPoints(const GdiplsPoint* p);

// An axis-parallel rectangle of 4 or 5 path points (a fifth equal to the first) less than 2
// pixels thick. Every point after the first must be a line or curve point (bit 0 of its
// type). Rectangles whose first edge is vertical count too (rotated pages).
bool thinRectFromPoints(const GdiplsPointF* p, const unsigned char* types, int count, GdiplsRectF* rect);
// The line that draws such a rectangle: through its middle along the longer side, with a
// pen of the rounded smaller side (at least 1).
void thinRectLine(const GdiplsRectF& r, GdiplsPointF* from, GdiplsPointF* to, float* penWidth);

// An image matrix [a b c d e f] (unit square to device, first row at the top) snapped to
// whole pixels: corners top-left, top-right, bottom-left, bottom-right. False for a matrix
// whose determinant is below 1e-6 in size. `rotated` is set when the first axis runs mostly
// vertically.
bool imagePlacementCorners(const double* m, GdiplsPoint* corners, bool* rotated);

// The pieces one GDI+ call draws of a large image: each source rectangle at most 512 KiB of
// pixel data (columns when one row is too large, then row strips).
struct GdiplsTileSplit {
  int columns;
  int rows;
};
GdiplsTileSplit imageDrawSplit(int bitsPerPixel, int width, int height);

// Corner (k, r) of a grid of columns x rows over the parallelogram P0, P1 (top-right), P2
// (bottom-left): P0 + k * U / columns + r * V / rows, each product divided on its own.
GdiplsPoint gridCorner(const GdiplsPoint* p, int k, int r, int columns, int rows);

// The grid of a cached image too large for one bitmap: odd steps add a row, even ones a
// column, until each tile holds at most `limit` of the size measure; 1- and 4-bit images
// whose tile columns would be a byte wide or less are cut into row bands only. False when the
// grid would exceed `maxTiles` tiles.
bool cacheTileGrid(unsigned long long size, unsigned long long limit, int bitsPerPixel, int rowBytes,
                   int maxTiles, int* rows, int* columns);
// Pixel span [x0, x1) of tile column j: 1-bit and 4-bit bounds are taken in bytes.
void cacheTileColumn(int j, int columns, int width, int bitsPerPixel, int rowBytes, int* x0, int* x1);
// Row span [y0, y1) of tile row r.
void cacheTileRow(int r, int rows, int height, int* y0, int* y1);

// Device rectangle of a user-space box under a matrix, as the device tests it against a
// target: floor of the minimum clamped into the target, ceiling of the maximum plus one.
GdiplsRect targetBoxRect(const double* m, double x0, double y0, double x1, double y1, int width, int height);

// Bitmaps the device makes for one image (all tiles together) stay within 1 GiB, and beyond
// 64 MiB within 4096 bytes per encoded byte of the image: sizes a short hostile stream
// declares are refused rather than allocated.
bool imageBytesAllowed(unsigned long long bytes, long long encodedLength);
