// Building the scanner: edges become per-row crossings, then finish() sorts and indexes them.
#include "engine/rasterizer/RasterSpanScanner.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/base/RenderCancel.h"
#include "engine/rasterizer/RasterFlatPath.h"
#include "engine/rasterizer/RasterizerImp.h"

RasterSpanScanner::RasterSpanScanner(int evenOdd, int antialias, int clipYMinA, int clipYMaxA, int clipXMinA,
                                     int clipXMaxA)
    : evenOdd(evenOdd),
      antialias(antialias),
      xMin(1),
      yMin(1),
      xMax(0),
      yMax(0),
      clipYMin(clipYMinA),
      clipYMax(clipYMaxA),
      clipXMin(clipXMinA),
      clipXMax(clipXMaxA),
      packed(nullptr),
      crossings(nullptr),
      packedXBase(0),
      crossingCount(0),
      crossingCapacity(antialias ? 64 : 16),
      rowIndex(nullptr),
      curRow(-1),
      curIndex(0),
      curCount(0),
      crossingLimit(rasterMaxCrossings),
      overflowed(false),
      fillCurveBuffers(nullptr) {
  // Antialiasing works on a grid four times finer both ways, and the last pixel counts with all
  // four of its subrows: clip rows 10 to 12 become 40 to 51.
  if (antialias) {
    clipScanYMin = clipYMin * 4;
    clipScanYMax = clipYMax * 4 + 3;
    clipScanXMin = clipXMin * 4;
    clipScanXMax = clipXMax * 4 + 3;
  } else {
    clipScanYMin = clipYMin;
    clipScanYMax = clipYMax;
    clipScanXMin = clipXMin;
    clipScanXMax = clipXMax;
  }
  // Packed columns are stored relative to a base half their range left of the clip, which leaves
  // room for crossings outside it on that side. The sum is done in long long and held at INT_MIN,
  // since a clip far to the left would overflow an int.
  packedXBase =
      (int)std::max<long long>((long long)clipScanXMin - (long long)(rasterPackedXLimit / 2), INT_MIN);
  packed = (RasterPackedCrossing*)memAllocArray(crossingCapacity, sizeof(RasterPackedCrossing));
}

// The copy owns its own arrays, in whichever form the source holds its crossings, and its cursor
// stands before the first row. The curve buffers are only scratch space made on demand, so they
// are not copied.
RasterSpanScanner::RasterSpanScanner(const RasterSpanScanner& o)
    : evenOdd(o.evenOdd),
      antialias(o.antialias),
      xMin(o.xMin),
      yMin(o.yMin),
      xMax(o.xMax),
      yMax(o.yMax),
      clipScanYMin(o.clipScanYMin),
      clipScanYMax(o.clipScanYMax),
      clipScanXMin(o.clipScanXMin),
      clipScanXMax(o.clipScanXMax),
      clipYMin(o.clipYMin),
      clipYMax(o.clipYMax),
      clipXMin(o.clipXMin),
      clipXMax(o.clipXMax),
      packed(nullptr),
      crossings(nullptr),
      packedXBase(o.packedXBase),
      crossingCount(o.crossingCount),
      crossingCapacity(o.crossingCapacity),
      rowIndex(nullptr),
      curRow(o.yMin - 1),
      curIndex(0),
      curCount(0),
      crossingLimit(o.crossingLimit),
      overflowed(o.overflowed),
      fillCurveBuffers(nullptr) {
  if (o.crossings) {
    crossings = (RasterRowCrossing*)memAllocArray(crossingCapacity, sizeof(RasterRowCrossing));
    memcpy(crossings, o.crossings, (size_t)crossingCount * sizeof(RasterRowCrossing));
  } else {
    packed = (RasterPackedCrossing*)memAllocArray(crossingCapacity, sizeof(RasterPackedCrossing));
    memcpy(packed, o.packed, (size_t)crossingCount * sizeof(RasterPackedCrossing));
  }
  if (o.rowIndex) {
    // One entry per row and one for the end of the last row.
    int n = o.yMax - o.yMin + 2;
    rowIndex = (int*)memAllocArray(n, sizeof(int));
    memcpy(rowIndex, o.rowIndex, (size_t)n * sizeof(int));
  }
}

RasterSpanScanner::~RasterSpanScanner() {
  free(packed);
  free(crossings);
  free(rowIndex);
  delete fillCurveBuffers;
  delete strokeCurveBuffers;
}

void RasterSpanScanner::limitToBudget(long long bytes) {
  budgeted = true;
  // The budget is counted in wide crossings even though the scanner starts out packed, so the
  // limit still holds if widenCrossings switches form midway.
  long long n = bytes / (long long)sizeof(RasterRowCrossing);
  crossingLimit = (int)std::min<long long>(n, rasterMaxCrossings);
}

long long RasterSpanScanner::heldBytes() const {
  long long bytes = (long long)crossingCapacity *
                    (long long)(crossings ? sizeof(RasterRowCrossing) : sizeof(RasterPackedCrossing));
  if (rowIndex) bytes += ((long long)yMax - yMin + 2) * sizeof(int);
  return bytes;
}

RasterRowCrossing RasterSpanScanner::crossingAt(int i) const {
  if (crossings) return crossings[i];
  RasterPackedCrossing c = packed[i];
  RasterRowCrossing w;
  w.y = rasterPackedRow(c) + clipScanYMin;
  w.x0 = rasterPackedX0(c) + packedXBase;
  w.x1 = rasterPackedX1(c) + packedXBase;
  w.count = rasterPackedCount(c);
  return w;
}

// Keeps the capacity and the order of the crossings. The member crossings may only be set after
// the loop, because crossingAt reads the packed array for as long as it is null.
void RasterSpanScanner::widenCrossings() {
  RasterRowCrossing* wide = (RasterRowCrossing*)memAllocArray(crossingCapacity, sizeof(RasterRowCrossing));
  for (int i = 0; i < crossingCount; ++i) wide[i] = crossingAt(i);
  free(packed);
  packed = nullptr;
  crossings = wide;
}

void RasterSpanScanner::extendRows(int r) {
  // A minimum above the maximum means nothing has been added yet; the constructor starts with 1
  // and 0 for this reason, and the first row sets both ends.
  if (yMin > yMax) {
    yMin = yMax = r;
  } else if (r < yMin) {
    yMin = r;
  } else if (r > yMax) {
    yMax = r;
  }
}

void RasterSpanScanner::extendColumns(int c) {
  if (xMin > xMax) {
    xMin = xMax = c;
  } else if (c < xMin) {
    xMin = c;
  } else if (c > xMax) {
    xMax = c;
  }
}

// Walks the device points with a current point and the start of the subpath. A curve uses up three
// points, and since i then stands on its end point, the test for the last point of a subpath reads
// the right flag. A curve flag with fewer than three points left is drawn as a line.
void RasterSpanScanner::addFilledPath(const RasterVectorPath& path, const double* matrix, double flatness) {
  RasterPathPoint* pts = devicePathPoints(path, matrix);
  double startX = 0, startY = 0, curX = 0, curY = 0;
  int n = path.length;
  for (int i = 0; i < n; ++i) {
    unsigned char f = path.flags[i];
    if (f & rasterPathFirst) {
      startX = curX = pts[i].x;
      startY = curY = pts[i].y;
    } else if ((f & rasterPathCurve) && i + 2 < n) {
      addFilledCurve(curX, curY, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y,
                     flatness);
      i += 2;
      curX = pts[i].x;
      curY = pts[i].y;
    } else {
      addLine(curX, curY, pts[i].x, pts[i].y);
      curX = pts[i].x;
      curY = pts[i].y;
    }
    // Fills and clips always close their subpaths.
    if ((path.flags[i] & rasterPathLast) && (curX != startX || curY != startY)) {
      addLine(curX, curY, startX, startY);
    }
  }
  free(pts);
}

void RasterSpanScanner::addFilledCurve(double x0, double y0, double x1, double y1, double x2, double y2,
                                       double x3, double y3, double flatness) {
  if (!fillCurveBuffers) fillCurveBuffers = new RasterCurveBuffers;
  RasterFlatnessTest flat{flatness * flatness};
  // The pieces are compared with the clip in pixels, because addLine does the scaling by four
  // itself.
  double top = clipYMin, bottom = clipYMax, left = clipXMin, right = clipXMax;
  subdivideCurve(
      *fillCurveBuffers, x0, y0, x1, y1, x2, y2, x3, y3,
      [&](double ax0, double ay0, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
        // A piece wholly beyond one side of the clip only needs its winding: its chord.
        if ((ay0 < top && ay1 < top && ay2 < top && ay3 < top) ||
            (ay0 > bottom && ay1 > bottom && ay2 > bottom && ay3 > bottom) ||
            (ax0 < left && ax1 < left && ax2 < left && ax3 < left) ||
            (ax0 > right && ax1 > right && ax2 > right && ax3 > right)) {
          return true;
        }
        return flat(ax0, ay0, ax1, ay1, ax2, ay2, ax3, ay3);
      },
      [this](double xa, double ya, double xb, double yb) { addLine(xa, ya, xb, yb); });
}

// Cuts a line into one crossing per scan row, each holding the columns the line touches in that
// row. The row and column extents also grow for parts outside the clip; finish() later clamps the
// rows.
void RasterSpanScanner::addLine(double x0, double y0, double x1, double y1) {
  if (stopped) return;
  if (antialias) {
    x0 *= 4;
    y0 *= 4;
    x1 *= 4;
    y1 *= 4;
  }
  unsigned flags = 0;
  double ymin = y0, ymax = y1;
  if (y0 > y1) {
    flags |= rasterSegFlipped;
    ymin = y1;
    ymax = y0;
  }
  if (y0 == y1) flags |= rasterSegHorizontal;
  if (x0 == x1) flags |= rasterSegVertical;

  if (flags & rasterSegHorizontal) {
    int r = floorToInt(y0);
    int c0 = floorToInt(x0), c1 = floorToInt(x1);
    extendRows(r);
    extendColumns(c0);
    extendColumns(c1);
    if (r < clipScanYMin || r > clipScanYMax) return;
    // A horizontal line wholly left of the clip is dropped, whereas the sloped and vertical lines
    // there are kept, as their winding still counts for the pixels to their right.
    if (c0 < clipScanXMin && c1 < clipScanXMin) return;
    if (c0 <= clipScanXMax || c1 <= clipScanXMax) addCrossing(r, c0, c1, ymin, ymax, flags);
    return;
  }

  int rTop = floorToInt(ymin), rBot = floorToInt(ymax);
  extendRows(rTop);
  extendRows(rBot);
  int first = std::max(rTop, clipScanYMin), last = std::min(rBot, clipScanYMax);

  if (flags & rasterSegVertical) {
    // However far outside the clip the line lies, it is put in the column just beyond the clip's
    // edge, which keeps its winding and a small coordinate.
    int x;
    if (x0 < clipScanXMin) {
      x = clipScanXMin - 1;
    } else if (x0 > clipScanXMax) {
      x = clipScanXMax + 1;
    } else {
      x = floorToInt(x0);
    }
    extendColumns(x);
    for (int r = first; r <= last; ++r) addCrossing(r, x, x, ymin, ymax, flags);
    return;
  }

  if (last < first) return;
  double xlo = std::min(x0, x1), xhi = std::max(x0, x1);
  int cLo = floorToInt(xlo), cHi = floorToInt(xhi);
  extendColumns(cLo);
  extendColumns(cHi);
  if (cHi < clipScanXMin) {
    for (int r = first; r <= last; ++r) {
      addCrossing(r, clipScanXMin - 1, clipScanXMin - 1, ymin, ymax, flags);
    }
    return;
  }
  if (cLo > clipScanXMax) {
    for (int r = first; r <= last; ++r) {
      addCrossing(r, clipScanXMax + 1, clipScanXMax + 1, ymin, ymax, flags);
    }
    return;
  }
  // Both ends of each row's stretch are held within the line's own x range, as the first and last
  // rows reach past its ends. From (2.5, 3.5) to (6.5, 5.5) without antialiasing the slope is 2
  // and xa starts at 1.5, held to 2.5; the row ends are 3.5, 5.5 and 7.5, the last held to 6.5.
  // Rows 3, 4 and 5 get columns 2 to 3, 3 to 5 and 5 to 6.
  double dxdy = (x1 - x0) / (y1 - y0);
  double xa = x0 + ((double)first - y0) * dxdy;
  xa = std::min(std::max(xa, xlo), xhi);
  for (int r = first; r <= last; ++r) {
    double xb = x0 + ((double)r + 1 - y0) * dxdy;
    xb = std::min(std::max(xb, xlo), xhi);
    addCrossing(r, floorToInt(xa), floorToInt(xb), ymin, ymax, flags);
    // The next row starts exactly where this one ended, so the crossings of a line join without
    // gaps.
    xa = xb;
  }
}

void RasterSpanScanner::addCrossingSlow(int row, int xa, int xb, double ymin, double ymax, unsigned flags) {
  if (stopped) return;
  if (crossingCount == crossingCapacity) {
    if (crossingCapacity >= crossingLimit) {
      // At the limit the crossing is dropped and the overflow noted. Under a budget the scanner
      // also stops, and addLine then ignores the rest of the path.
      overflowed = true;
      if (budgeted) stopped = true;
      return;
    }
    // Doubling is capped without computing a product that could overflow: with a limit of 100, a
    // capacity of 64 is over half of it and grows to 100.
    crossingCapacity = crossingCapacity > crossingLimit / 2 ? crossingLimit : crossingCapacity * 2;
    if (crossings) {
      crossings = (RasterRowCrossing*)memReallocArray(crossings, crossingCapacity, sizeof(RasterRowCrossing));
    } else {
      packed = (RasterPackedCrossing*)memReallocArray(packed, crossingCapacity, sizeof(RasterPackedCrossing));
    }
  }
  // Asking on every crossing would be costly, so the drawing is asked once in 65536. An abort
  // counts as an overflow too, since the crossings are incomplete.
  if ((crossingCount & 0xFFFF) == 0xFFFF && renderAborted(cancel)) {
    overflowed = stopped = true;
    return;
  }
  const unsigned winding = windingPlusOne(row, ymin, ymax, flags);
  if (packed) {
    if (pushPacked(row, xa, xb, winding)) return;
    // Coordinates far outside the clip (or a clip too tall to pack): the path keeps the rest
    // of its crossings wide.
    widenCrossings();
  }
  RasterRowCrossing& c = crossings[crossingCount++];
  // A line running left has xa beyond xb, so the columns are put in order here; the winding alone
  // keeps the direction. It arrives one higher than its value, hence the subtraction.
  c.y = row;
  c.x0 = std::min(xa, xb);
  c.x1 = std::max(xa, xb);
  c.count = (int)winding - 1;
}

namespace {

// How each form of crossing is ordered: by row, then by x0 within a row.
struct WideCrossingOrder {
  using T = RasterRowCrossing;
  static long long row(const T& c) { return c.y; }
  static bool inRow(const T& a, const T& b) { return a.x0 < b.x0; }
  static bool before(const T& a, const T& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; }
};

struct PackedCrossingOrder {
  using T = RasterPackedCrossing;
  // This row counts from the clip's top while the wide one is absolute; the sort uses only
  // differences between rows, so either will do.
  static long long row(T c) { return rasterPackedRow(c); }
  // One comparison of the whole packed value orders by row and then by x0, which holds only while
  // the row sits in its highest bits and x0 right below.
  static bool inRow(T a, T b) { return a < b; }
  static bool before(T a, T b) { return a < b; }
};

// Sorts n crossings by row, then x0; false when the drawing was aborted meanwhile.
template <class Order>
bool sortCrossingRows(typename Order::T* crossings, int n, RenderCancel* cancel) {
  using T = typename Order::T;
  // Rows span at most the clip's rows: a counting sort by row, then x0 within each row.
  long long lo = Order::row(crossings[0]), hi = lo;
  for (int i = 1; i < n; ++i) {
    lo = std::min(lo, Order::row(crossings[i]));
    hi = std::max(hi, Order::row(crossings[i]));
  }
  long long rows = hi - lo + 1;
  // When the rows far outnumber the crossings, the per-row tables would cost more than they save.
  // With 100 crossings the line is drawn at 1424 rows.
  if (rows > n * 4LL + 1024) {
    std::sort(crossings, crossings + n, [](const T& x, const T& y) { return Order::before(x, y); });
    return true;
  }
  int* start = (int*)memAllocArray((int)rows + 1, sizeof(int));
  memset(start, 0, (size_t)(rows + 1) * sizeof(int));
  // Counts go one place up, so that the running sum turns them into start positions: rows holding
  // 2, 0 and 3 crossings give 0, 2, 2, 5, and row r occupies start[r] up to, but not including,
  // start[r + 1].
  for (int i = 0; i < n; ++i) ++start[Order::row(crossings[i]) - lo + 1];
  for (long long r = 0; r < rows; ++r) start[r + 1] += start[r];
  // The rows are gathered in place, each crossing swapped straight into its row's next free
  // slot: a large path's crossings are the biggest buffer of its drawing, and a second array
  // of them would double it. Within a row this leaves crossings of equal x0 in any order,
  // which no query sees: they always fall into one span together.
  int* fill = (int*)memAllocArray((int)rows, sizeof(int));
  memcpy(fill, start, (size_t)rows * sizeof(int));
  for (long long r = 0; r < rows; ++r) {
    while (fill[r] < start[r + 1]) {
      T v = crossings[fill[r]];
      // Each swap leaves one crossing in its final row and picks up the one that was there, until
      // one belonging to row r turns up for the open slot. No crossing is moved again once it is
      // in its row, so the work stays linear.
      for (long long d = Order::row(v) - lo; d != r; d = Order::row(v) - lo)
        std::swap(v, crossings[fill[d]++]);
      crossings[fill[r]++] = v;
    }
  }
  bool aborted = false;
  // Sorting full rows of a path of many edges takes seconds: the drawing is asked in between.
  long long work = 0;
  for (long long r = 0; r < rows; ++r) {
    T* b = crossings + start[r];
    T* e = crossings + start[r + 1];
    work += e - b;
    if (work >= (1 << 16)) {
      work = 0;
      if (renderAborted(cancel)) {
        aborted = true;
        break;
      }
    }
    if (e - b < 2) continue;
    // Short rows are common, and a plain insertion sort handles them without the overhead of a
    // general sort.
    if (e - b <= 16) {
      for (T* p = b + 1; p < e; ++p) {
        T v = *p;
        T* q = p;
        while (q > b && Order::inRow(v, q[-1])) {
          *q = q[-1];
          --q;
        }
        *q = v;
      }
    } else {
      std::sort(b, e, [](const T& x, const T& y) { return Order::inRow(x, y); });
    }
  }
  free(fill);
  free(start);
  return !aborted;
}

}  // namespace

void RasterSpanScanner::sortCrossings() {
  // sortCrossingRows reads the first crossing unasked, so it must not be called with none.
  if (crossingCount < 2) return;
  bool done = crossings ? sortCrossingRows<WideCrossingOrder>(crossings, crossingCount, cancel)
                        : sortCrossingRows<PackedCrossingOrder>(packed, crossingCount, cancel);
  if (!done) stopped = true;
}

// Must run after the last line is added and before rows are queried: it clamps the rows, sorts the
// crossings and builds the row index. The old index is freed first, so it can run again after more
// lines.
void RasterSpanScanner::finish() {
  free(rowIndex);
  rowIndex = nullptr;
  if (crossingCount == 0) {
    yMin = 0;
    // An empty scanner has its last row before its first. With antialiasing that takes -4, because
    // getCoverageBox divides by 4 and -1 would come out as 0, a row that looks covered.
    yMax = antialias ? -4 : -1;
    curRow = yMin - 1;
    return;
  }
  if (yMin < clipScanYMin) yMin = clipScanYMin;
  if (yMax > clipScanYMax) yMax = clipScanYMax;
  if (yMax < yMin) {
    crossingCount = 0;
    yMin = 0;
    yMax = antialias ? -4 : -1;
    curRow = yMin - 1;
    return;
  }
  sortCrossings();
  // Stopped while sorting: the rows left unsorted are not painted, nor any other.
  if (stopped) crossingCount = 0;
  int rows = yMax - yMin + 1;
  rowIndex = (int*)memAllocArray(rows + 1, sizeof(int));
  // Entry r is the first crossing at or after row yMin + r, so a row's crossings lie between its
  // entry and the next, and an empty row has two equal ones. Crossings in rows 40, 40 and 42 give
  // 0, 2, 2, 3.
  auto indexRows = [&](auto rowOf) {
    int i = 0;
    for (int r = 0; r < rows; ++r) {
      while (i < crossingCount && rowOf(i) < yMin + r) ++i;
      rowIndex[r] = i;
    }
    while (i < crossingCount && rowOf(i) <= yMax) ++i;
    rowIndex[rows] = i;
  };
  if (crossings) {
    indexRows([this](int i) { return crossings[i].y; });
  } else {
    indexRows([this](int i) { return rasterPackedRow(packed[i]) + clipScanYMin; });
  }
  curRow = yMin - 1;
}

// Turns the subpixel extents of an antialiased scanner into pixels, both ends inclusive: rows 40
// to 51 give 10 to 12. finish() clamps only the rows, so the columns can reach past the clip.
void RasterSpanScanner::getCoverageBox(int& x0, int& y0, int& x1, int& y1) const {
  x0 = xMin / 4;
  y0 = yMin / 4;
  x1 = xMax / 4;
  y1 = yMax / 4;
}
