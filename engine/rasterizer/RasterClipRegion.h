#pragma once

class RasterBitmap;
class RasterSpanScanner;
class RasterVectorPath;

enum RasterClipTestResult { allInside = 0, allOutside = 1, partial = 2 };

// The clip of one level of the rasterizer's state: a rectangle kept exactly in device
// coordinates, intersected with any number of clip paths, each a finished scanner with its
// own rule. Axis-parallel rectangular paths only shrink the rectangle. A clip only ever
// shrinks; an empty clip holds no paths and the rectangle (1, 1) to (0, 0).
class RasterClipRegion {
public:
  int antialias;
  double xMin, yMin, xMax, yMax;
  // Inclusive pixel bounds; recomputed from a double bound only when that bound moves.
  int xMinI, yMinI, xMaxI, yMaxI;
  unsigned char* pathFlags;  // 1: the path was added with the even-odd rule
  RasterSpanScanner** paths;
  int length;
  int capacity;

  RasterClipRegion(int antialias, double x0, double y0, double x1, double y1);
  RasterClipRegion(const RasterClipRegion& other);
  ~RasterClipRegion();
  RasterClipRegion& operator=(const RasterClipRegion&) = delete;

  RasterClipRegion* copy() const { return new RasterClipRegion(*this); }
  bool isEmpty() const { return xMaxI < xMinI || yMaxI < yMinI; }
  void growPaths();

  int clipToRect(double x0, double y0, double x1, double y1);
  int clipToPath(const RasterVectorPath& path, const double* matrix, int evenOdd, double flatness);

  // How the inclusive pixel rectangle x0..x1, y0..y1 relates to the clip.
  RasterClipTestResult testRect(int x0, int y0, int x1, int y1) const;
  bool testPoint(int x, int y) const;
  // Zeroes the bytes of line (one per pixel) outside the clip in row y, x0..x1; true when
  // some byte stays non-zero.
  bool clipSpan(unsigned char* line, int y, int x0, int x1);
  // Clears the sub-samples of the anti-aliasing buffer outside the clip in pixel row y and
  // narrows x0..x1 to the rectangle.
  void clipAARow(RasterBitmap* aaBuf, int& x0, int& x1, int y);
  // Whether clipAARow would leave every sub-sample of pixels x0..x1 in row y set (the
  // rectangle and every path cover them); with vector anti-aliasing only.
  bool coversAARow(int x0, int x1, int y) const;
  // Scales a row of alpha bytes (indexed by x) by the clip's coverage of each pixel, using
  // the rasterizer's anti-aliasing buffer and coverage table; true when some pixel is
  // covered. Behind Rasterizer::clipAlphaRow.
  bool clipAlphaRow(RasterBitmap* aaBuf, const unsigned char* aaAlphaTable, unsigned char* line, int y,
                    int x0, int x1);

private:
  void setEmpty();
};
