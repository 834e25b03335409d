#pragma once

#include <utility>

#include "engine/rasterizer/RasterFlatPath.h"
#include "engine/rasterizer/RasterVectorPath.h"

class RasterBitmap;
class RenderCancel;
class RasterDrawState;
struct RasterCurveBuffers;

// Where one edge meets one scan row: the scan columns it touches there (x0 <= x1) and its
// winding contribution in that row (+1, -1, or 0 when it does not cross the row's top).
struct RasterRowCrossing {
  int y;
  int x0;
  int x1;
  int count;
};

// The same in one 64-bit word, for the common case of coordinates near the clip: the row
// above the clip's top (22 bits), x0 and x1 above the scanner's column base (20 bits each)
// and the winding plus one (2 bits). Half the size of the wide form, and ordered as a plain
// number by row, then x0.
typedef unsigned long long RasterPackedCrossing;
const int rasterPackedRowShift = 42;
const int rasterPackedX0Shift = 22;
const int rasterPackedX1Shift = 2;
const unsigned long long rasterPackedRowLimit = 1ull << 22;
const unsigned long long rasterPackedXLimit = 1ull << 20;
// The fields of a packed crossing: its row above the clip's top, its columns above the
// scanner's column base, its winding.
inline int rasterPackedRow(RasterPackedCrossing c) { return (int)(c >> rasterPackedRowShift); }
inline int rasterPackedX0(RasterPackedCrossing c) {
  return (int)((c >> rasterPackedX0Shift) & (rasterPackedXLimit - 1));
}
inline int rasterPackedX1(RasterPackedCrossing c) {
  return (int)((c >> rasterPackedX1Shift) & (rasterPackedXLimit - 1));
}
inline int rasterPackedCount(RasterPackedCrossing c) { return (int)(c & 3) - 1; }

// Scan conversion: turns the device edges of a path into per-row crossings and answers the
// rasterizer's row questions (inside spans, 4 x 4 anti-aliasing coverage, row clipping,
// point tests) under the non-zero or the even-odd rule.
//
// An anti-aliased scanner works in scan units of a quarter pixel in both directions.
// Coverage is conservative: a pixel (or sub-sample) that an edge merely touches is covered.
//
// Use: construct with the clip's integer pixel bounds; add edges (addFilledPath, addLine);
// finish(); then query. Edges left or right of the clip keep their winding through one
// crossing per row just outside it; rows outside the clip get no crossings at all.
class RasterSpanScanner {
public:
  int evenOdd;
  int antialias;
  // Bounding box of all edges in scan units, empty as (1, 1, 0, 0); finish() clamps its
  // rows to the clip.
  int xMin, yMin, xMax, yMax;
  // The clip bounds in scan units (anti-aliased: pixel * 4, pixel * 4 + 3).
  int clipScanYMin, clipScanYMax, clipScanXMin, clipScanXMax;
  // The clip bounds in pixels.
  int clipYMin, clipYMax, clipXMin, clipXMax;
  // The crossings, packed while every one fits (packed), wide once one does not (crossings):
  // exactly one of the two arrays is held.
  RasterPackedCrossing* packed;
  RasterRowCrossing* crossings;
  // Packed rows count from the clip's top row, packed columns from this base, half the
  // packed range left of the clip's left column.
  int packedXBase;
  int crossingCount;
  int crossingCapacity;
  // After finish(): rowIndex[r - yMin] is the first crossing of row r, plus one end entry.
  int* rowIndex;
  // Iteration state of nextSpan.
  int curRow, curIndex, curCount;
  // Crossings this scanner may hold (rasterMaxCrossings); beyond it further edges are
  // dropped and overflowed is set, so a hostile path cannot exhaust memory.
  int crossingLimit;
  bool overflowed;
  // Set by the owner before edges are added. With budgeted, the crossing limit is what the
  // page's memory budget leaves, and a path that passes it is dropped whole: the scanner
  // stops taking edges at once. The cancel object is polled while crossings are made, so a
  // path of millions of them stops soon after an abort.
  bool budgeted = false;
  RenderCancel* cancel = nullptr;
  // The scanner took no more edges (aborted, or over the budget): its owner drops the path.
  bool stopped = false;
  // Budgeted, with as many crossings as bytes can hold (they are sorted in place).
  void limitToBudget(long long bytes);
  // What the crossings and the row index hold.
  long long heldBytes() const;
  // Crossing i in either form.
  RasterRowCrossing crossingAt(int i) const;

  RasterSpanScanner(int evenOdd, int antialias, int clipYMin, int clipYMax, int clipXMin, int clipXMax);
  // Copies rule, mode, boxes, crossings and the row index; iteration restarts.
  RasterSpanScanner(const RasterSpanScanner& other);
  ~RasterSpanScanner();
  RasterSpanScanner& operator=(const RasterSpanScanner&) = delete;

  // Adds a path for filling or clipping: transformed by matrix (the draw state's, six
  // doubles), hints applied, curves flattened to the flatness (pixels), every subpath closed.
  void addFilledPath(const RasterVectorPath& path, const double* matrix, double flatness);
  // Adds one device-space edge.
  void addLine(double x0, double y0, double x1, double y1);
  // Flattens one device-space cubic into edges; sub-curves wholly beyond one side of the
  // clip are taken as their chord.
  void addFilledCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                      double flatness);
  // Records the columns xa..xb of an edge in row; ymin, ymax are the edge's scan-unit y
  // range and flags its RasterFlatSegmentFlag bits. The common case, a packed crossing with
  // room for it, is made here; the rest (growth, polls, the wide form) out of line.
  void addCrossing(int row, int xa, int xb, double ymin, double ymax, unsigned flags) {
    if (packed && !stopped && crossingCount < crossingCapacity && (crossingCount & 0xFFFF) != 0xFFFF &&
        pushPacked(row, xa, xb, windingPlusOne(row, ymin, ymax, flags)))
      return;
    addCrossingSlow(row, xa, xb, ymin, ymax, flags);
  }
  // The winding an edge adds to row, plus one (as the packed form holds it): an edge adds its
  // winding only to the rows whose top line it crosses.
  unsigned windingPlusOne(int row, double ymin, double ymax, unsigned flags) const {
    if ((flags & rasterSegHorizontal) || !(ymin <= row && row < ymax)) return 1;
    return evenOdd ? 2 : ((flags & rasterSegFlipped) ? 2 : 0);
  }
  // Stores the crossing packed, with room for it, when its row and columns fit the packed
  // range; false otherwise.
  bool pushPacked(int row, int xa, int xb, unsigned windingPlusOne) {
    unsigned long long r = (unsigned long long)((long long)row - clipScanYMin);
    unsigned long long a = (unsigned long long)((long long)xa - packedXBase);
    unsigned long long b = (unsigned long long)((long long)xb - packedXBase);
    if (r >= rasterPackedRowLimit || (a | b) >= rasterPackedXLimit) return false;
    if (a > b) std::swap(a, b);
    packed[crossingCount++] = (r << rasterPackedRowShift) | (a << rasterPackedX0Shift) |
                              (b << rasterPackedX1Shift) | windingPlusOne;
    return true;
  }
  void addCrossingSlow(int row, int xa, int xb, double ymin, double ymax, unsigned flags);
  void sortCrossings();
  void finish();
  // Turns the packed crossings into the wide form, for a crossing the packed form cannot hold.
  void widenCrossings();

  // Stroking (RasterSpanScannerStroke.cpp): adds the outline of a stroke of the given
  // user-space width as closed polygons, one per segment with its join and caps, all turning
  // the same way, for the non-zero rule. Segments that cannot reach the clip are skipped.
  void addStrokedPath(const RasterVectorPath& path, const RasterDrawState* state, int lineCap, int lineJoin,
                      int strokeAdjust, double flatness, double width, double miterLimit);
  void beginSubpathStroke(double x, double y);
  void addStrokeSegment(bool startCap, bool endCap, bool joinOnly, double x, double y);
  void endSubpathStroke(bool closed);
  void addStrokedCurve(bool startCap, bool endCap, double x1, double y1, double x2, double y2, double x3,
                       double y3, double flatnessSquared);

  // Stroke parameters and the walk's state (user space unless noted).
  const RasterDrawState* strokeState = nullptr;
  double strokeFlatness = 1.0;
  double strokeWidth = 0.0;
  double strokeMiterLimit = 10.0;
  int strokeLineCap = 0;
  int strokeLineJoin = 0;
  int strokeAdjust = 0;
  double reach = 0.0;
  double startX = 0, startY = 0;
  double currentX = 0, currentY = 0;
  double firstBX = 0, firstBY = 0, firstAX = 0, firstAY = 0;  // device
  double prevCX = 0, prevCY = 0, prevDX = 0, prevDY = 0;      // device
  double prevUX = 0, prevUY = 0, prevWX = 0, prevWY = 0;
  double firstUX = 0, firstUY = 0, firstWX = 0, firstWY = 0;
  int segmentCount = 0;
  int prevCulled = 0;
  int firstHidden = 0;

  // The bounding box in pixels of an anti-aliased scanner (each value / 4, truncated).
  void getCoverageBox(int& x0, int& y0, int& x1, int& y1) const;

  // The next inside span of row y (scan units); false when the row has no more.
  bool nextSpan(int y, int& x0, int& x1);
  // Writes the 4 x 4 coverage of pixel row y into aaBuf and the touched pixel range.
  void renderAARow(RasterBitmap* aaBuf, int& x0, int& x1, int y);
  // Clears in aaBuf what lies outside in pixel row y between pixels x0 and x1.
  void clipAARow(RasterBitmap* aaBuf, int& x0, int& x1, int y);
  // Whether every sub-sample of pixels x0..x1 in pixel row y lies inside (anti-aliased
  // scanners): clipAARow would then clear nothing there.
  bool coversAARow(int x0, int x1, int y) const;
  // Zeroes the bytes of line (one per pixel) outside the path in row y between x0 and x1
  // (scan units); false, untouched, when the row lies outside the path's rows.
  bool clipSpan(unsigned char* line, int y, int x0, int x1);
  // Whether (x, y) (scan units) is inside; a point on an edge is inside.
  bool testPoint(int x, int y) const;

private:
  RasterCurveBuffers* fillCurveBuffers;
  RasterCurveBuffers* strokeCurveBuffers = nullptr;

  // Whether the user-space box x0..x1, y0..y1 grown by the reach lies wholly beside the clip.
  bool strokeBoxOutside(double x0, double y0, double x1, double y1) const;
  void strokeEdge(double x0, double y0, double x1, double y1) { addLine(x0, y0, x1, y1); }
  void strokeArc(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    addFilledCurve(x0, y0, x1, y1, x2, y2, x3, y3, strokeFlatness);
  }

  bool isInside(int w) const { return evenOdd ? (w & 1) != 0 : w != 0; }
  void extendRows(int r);
  void extendColumns(int c);
  // Walks the spans of row (scan units) starting at crossing index i; returns false when
  // the row has none left.
  bool spanAt(int& i, int end, int& w, int& start, int& stop) const;
  void rowRange(int row, int& begin, int& end) const;
};
