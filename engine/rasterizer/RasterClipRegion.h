#pragma once

#include <memory>
#include <vector>

class RasterBitmap;
class RasterPageBudget;
class RasterSpanScanner;
class RasterVectorPath;
class RenderCancel;

enum RasterClipTestResult { allInside = 0, allOutside = 1, partial = 2 };

// The clip of one level of the rasterizer's state: a rectangle kept exactly in device
// coordinates, intersected with any number of clip paths, each a finished scanner with its
// own rule. Axis-parallel rectangular paths only shrink the rectangle. A clip only ever
// shrinks; an empty clip holds no paths and the rectangle (1, 1) to (0, 0).
//
// A finished scanner never changes, so copies of a clip (one per saved state that clips
// further) share the scanners they have in common: nesting costs a pointer per level, and
// the bytes of each scanner are charged to the page's budget once.
class RasterClipRegion {
public:
  int antialias;
  double xMin, yMin, xMax, yMax;
  // Inclusive pixel bounds; recomputed from a double bound only when that bound moves.
  int xMinI, yMinI, xMaxI, yMaxI;
  std::vector<std::shared_ptr<RasterSpanScanner>> paths;
  int length;  // paths.size()

  RasterClipRegion(int antialias, double x0, double y0, double x1, double y1);
  RasterClipRegion(const RasterClipRegion& other);
  ~RasterClipRegion();
  RasterClipRegion& operator=(const RasterClipRegion&) = delete;

  RasterClipRegion* copy() const { return new RasterClipRegion(*this); }
  bool isEmpty() const { return xMaxI < xMinI || yMaxI < yMinI; }

  int clipToRect(double x0, double y0, double x1, double y1);
  // With a budget, the new scanner's bytes are charged to it while any copy holds the
  // scanner; a path beyond what the budget leaves empties the clip (nothing more is drawn
  // through it), is reported once per page, and clipToPath returns 1; so does an abort seen
  // while the scanner is made. A null budget keeps only the fixed crossing limit.
  int clipToPath(const RasterVectorPath& path, const double* matrix, int evenOdd, double flatness,
                 RasterPageBudget* budget = nullptr, RenderCancel* cancel = nullptr);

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

  // Nothing passes any more.
  void setEmpty();
};
