#pragma once
// Private to the rasterizer: the horizontal bands in which the general (rotated, sheared)
// image and mask paths walk the device pixels of a transformed unit square, and the
// mapping of a device pixel back into the scaled image.

#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/RasterResample.h"

// A straight edge from (x0, y0) with dx/dy.
struct RasterImageEdge {
  double x0;
  double y0;
  double dxdy;
};

// Rows [yStart, yEnd) between a left edge a and a right edge b.
struct RasterImageSection {
  int yStart;
  int yEnd;
  RasterImageEdge a;
  RasterImageEdge b;
};

// The geometry of one general image or mask draw.
struct RasterImageSections {
  double vx[4], vy[4];         // corners of the unit square: (e, f), (c + e, d + f), ...
  int xMin, yMin, xMax, yMax;  // device box, maxima exclusive
  int scaledWidth, scaledHeight;
  double i00, i01, i10, i11;  // device offset from (e, f) to scaled pixel
  int count;
  RasterImageSection s[3];
  bool degenerate;  // the square spans less than a row; clip its rows one by one
  // An image turned by a quarter (its rows run along device y): a rectangle on the device's
  // axes, which covers the pixels it reaches into as an upright image does, an edge on a pixel
  // boundary taking no pixel beyond it, so that its samples are copied 1:1 at their own size.
  bool quarterTurn;

  // Corners, box, scaled size and inverse of mat under the mask edge rules (glyph mode
  // rounds to the nearest pixel boundary; images use the plain rules). False, with only the
  // box set, when the normalised matrix is nearly singular.
  bool init(const double* mat, bool glyphMode);
  // The bands. Single bands of images run from floor to floor of the top and bottom
  // corners, both included (a quarter turn's over its box); those of masks between the
  // rounded corners.
  void makeSections(bool glyphMode, bool imageRows);
  // The scaled-image window that the device pixels of [x0, x1) x [y0, y1) can sample,
  // widened by a pixel and cut to the scaled size.
  void scaledWindow(const double* mat, int x0, int y0, int x1, int y1, int& wx0, int& wy0, int& wx1,
                    int& wy1) const;
  // The scaled pixel sampled by device pixel (x, y), clamped to the scaled size.
  void sample(const double* mat, int x, int y, int& sx, int& sy) const;
};

// The clip windows of images and masks, both placement kinds; false when the clip rectangle
// lets no pixel through (the caller then only drains its source).
//
// Upright or flipped (rows bottom up) over the device box [x0, x1) x [y0, y1), clip test r:
// shown is the part of the box to paint, relative to it; made is the same window in the
// resampler's rows (upside down when flipped).
bool uprightImageWindow(const RasterClipRegion* clip, RasterClipTestResult r, int x0, int y0, int x1, int y1,
                        bool flipped, RasterResampleWindow& shown, RasterResampleWindow& made);
// A general placement: the device box of geo inside the clip rectangle, [bx0, bx1) x [by0, by1),
// and the window of the scaled image that its pixels sample.
bool generalImageWindow(const RasterClipRegion* clip, const RasterImageSections& geo, const double* mat,
                        int& bx0, int& by0, int& bx1, int& by1, RasterResampleWindow& win);
