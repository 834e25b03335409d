/*
 * Stores a path as two parallel arrays, one of coordinates and one of flags that mark where
 * subpaths start, end, curve and close. Points are added at the end through appendPoint, which
 * makes room first, while curSubpath holds the index where the current subpath began and equals
 * length once it is closed. Compact paths keep their arrays in new[] memory and others in
 * malloc-style memory, so growth and destruction both branch on that flag. Stroke adjustment hints
 * sit in a separate array and refer to points by index.
 */
#include "engine/rasterizer/RasterVectorPath.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

namespace {
// The compact variant refuses arrays this large instead of ending the process.
const long long compactCapacityLimit = 1LL << 28;

// The capacity that holds needed points: 32 at first, then doubling. Sizes beyond what
// an int holds are handed on as such and refused by the allocator.
long long grownCapacity(long long capacity, long long needed) {
  // Doubling zero would never reach the needed size. From 32, a need of 100 gives 128.
  if (capacity <= 0) capacity = 32;
  while (capacity < needed) capacity *= 2;
  return capacity;
}

int toAllocCount(long long count) { return count > 0x7FFFFFFF ? -1 : (int)count; }
}  // namespace

RasterVectorPath::RasterVectorPath(int capacity)
    : points(nullptr),
      flags(nullptr),
      length(0),
      capacity(0),
      curSubpath(0),
      curveCount(0),
      hints(nullptr),
      hintCount(0),
      hintCapacity(0) {
  if (capacity > 0) {
    points = (RasterPathPoint*)memAllocArray(capacity, sizeof(RasterPathPoint));
    flags = (unsigned char*)memAllocArray(capacity, 1);
    this->capacity = capacity;
  }
}

RasterVectorPath::RasterVectorPath(int capacity, CompactTag)
    : points(nullptr),
      flags(nullptr),
      length(0),
      capacity(0),
      curSubpath(0),
      curveCount(0),
      hints(nullptr),
      hintCount(0),
      hintCapacity(0),
      compact(true) {
  if (capacity > 0) {
    points = new RasterPathPoint[capacity];
    flags = new unsigned char[capacity];
    this->capacity = capacity;
  }
}

RasterVectorPath::~RasterVectorPath() {
  // Each release must match the allocation: the compact constructor and reserveForGdiplus use
  // new[]. Hints come from memReallocArray in both variants, so free serves both.
  if (compact) {
    delete[] points;
    delete[] flags;
  } else {
    free(points);
    free(flags);
  }
  free(hints);
}

void RasterVectorPath::grow(int n) {
  if (compact) {
    reserveForGdiplus(n);
    return;
  }
  // Summed in 64 bits, since length + n may pass the range of an int.
  long long needed = (long long)length + n;
  if (needed <= capacity) return;
  long long newCapacity = grownCapacity(capacity, needed);
  int count = toAllocCount(newCapacity);
  points = (RasterPathPoint*)memReallocArray(points, count, sizeof(RasterPathPoint));
  flags = (unsigned char*)memReallocArray(flags, count, 1);
  capacity = count;
}

void RasterVectorPath::appendPoint(double x, double y, unsigned char flag) {
  grow(1);
  points[length].x = x;
  points[length].y = y;
  flags[length] = flag;
  ++length;
}

void RasterVectorPath::append(const RasterVectorPath& other) {
  // Must precede the change of length: with 10 points here and the other's current subpath
  // starting at 4, the new start is 14. The other path's hints are not taken over.
  curSubpath = other.curSubpath + length;
  grow(other.length);
  if (other.length > 0) {
    memcpy(points + length, other.points, (size_t)other.length * sizeof(RasterPathPoint));
    memcpy(flags + length, other.flags, (size_t)other.length);
  }
  length += other.length;
  curveCount += other.curveCount;
}

int RasterVectorPath::moveTo(double x, double y) {
  // A subpath of a single point is a move without segments: a second move is refused.
  if (length == curSubpath + 1) return bogusPath;
  // A lone point is both start and end of its subpath; the next lineTo or curveTo takes the end
  // flag off it and gives it to the new last point.
  appendPoint(x, y, rasterPathFirst | rasterPathLast);
  curSubpath = length - 1;
  return rasterOk;
}

int RasterVectorPath::lineTo(double x, double y) {
  if (!hasCurrentPoint()) return noCurrentPoint;
  flags[length - 1] &= (unsigned char)~rasterPathLast;
  appendPoint(x, y, rasterPathLast);
  return rasterOk;
}

int RasterVectorPath::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!hasCurrentPoint()) return noCurrentPoint;
  flags[length - 1] &= (unsigned char)~rasterPathLast;
  appendPoint(x1, y1, rasterPathCurve);
  appendPoint(x2, y2, rasterPathCurve);
  appendPoint(x3, y3, rasterPathLast);
  ++curveCount;
  return rasterOk;
}

// Adds a line back to the start unless the ends already meet exactly, or regardless when force is
// set. A subpath of one point counts as not meeting, so it becomes two equal points.
int RasterVectorPath::close(bool force) {
  if (!hasCurrentPoint()) return noCurrentPoint;
  int first = curSubpath;
  int last = length - 1;
  bool endsMeet = last > first && points[last].x == points[first].x && points[last].y == points[first].y;
  if (force || !endsMeet) {
    if (compact) {
      lineToForGdiplus(points[first].x, points[first].y);
    } else {
      // The coordinates are passed by value, so they survive the move of the arrays that this call
      // may cause.
      lineTo(points[first].x, points[first].y);
    }
    last = length - 1;
  }
  flags[first] |= rasterPathClosed;
  flags[last] |= rasterPathClosed;
  // Ends the subpath: the next one needs a moveTo, which is accepted because length no longer
  // equals curSubpath + 1.
  curSubpath = length;
  return rasterOk;
}

// The indices are stored unchecked and count from the start of this path's points. Room grows from
// 8 by doubling.
void RasterVectorPath::addStrokeAdjustHint(int ctrl0, int ctrl1, int firstPoint, int lastPoint) {
  if (hintCount == hintCapacity) {
    int newCapacity = hintCapacity ? hintCapacity * 2 : 8;
    hints = (RasterPathHint*)memReallocArray(hints, newCapacity, sizeof(RasterPathHint));
    hintCapacity = newCapacity;
  }
  hints[hintCount].ctrl0 = ctrl0;
  hints[hintCount].ctrl1 = ctrl1;
  hints[hintCount].firstPoint = firstPoint;
  hints[hintCount].lastPoint = lastPoint;
  ++hintCount;
}

void RasterVectorPath::offset(double dx, double dy) {
  for (int i = 0; i < length; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
}

RasterVectorPath* RasterVectorPath::makeCompact(int capacity) {
  if (capacity >= compactCapacityLimit) return nullptr;
  return new RasterVectorPath(capacity, CompactTag{});
}

// Mirrors the path about the x axis, so (3, 5) becomes (3, -5). The arrays are made to the exact
// size and filled directly, without appendPoint. The caller owns the copy, and gets null where
// makeCompact refuses the size.
RasterVectorPath* RasterVectorPath::copyFlipped(const RasterVectorPath& other) {
  RasterVectorPath* path = makeCompact(other.length);
  if (!path) return nullptr;
  for (int i = 0; i < other.length; ++i) {
    path->points[i].x = other.points[i].x;
    path->points[i].y = -other.points[i].y;
    path->flags[i] = other.flags[i];
  }
  path->length = other.length;
  path->curSubpath = 0;
  return path;
}

void RasterVectorPath::reserveForGdiplus(int n) {
  long long needed = (long long)length + n;
  if (needed <= capacity) return;
  long long newCapacity = grownCapacity(capacity, needed);
  // Capacity grows by doubling, so the limit bites early: starting from 32, a need above 2^27
  // points rounds up to 2^28 and is refused.
  if (newCapacity >= compactCapacityLimit) fatalError("Out of memory");
  RasterPathPoint* newPoints = new RasterPathPoint[newCapacity];
  unsigned char* newFlags = new unsigned char[newCapacity];
  if (length > 0) {
    memcpy(newPoints, points, (size_t)length * sizeof(RasterPathPoint));
    memcpy(newFlags, flags, (size_t)length);
  }
  // The old arrays are released only after their contents have been copied.
  delete[] points;
  delete[] flags;
  points = newPoints;
  flags = newFlags;
  capacity = (int)newCapacity;
}

// Works like append but reserves new[] memory directly and leaves curveCount as it was.
void RasterVectorPath::appendForGdiplus(const RasterVectorPath& other) {
  curSubpath = other.curSubpath + length;
  reserveForGdiplus(other.length);
  if (other.length > 0) {
    memcpy(points + length, other.points, (size_t)other.length * sizeof(RasterPathPoint));
    memcpy(flags + length, other.flags, (size_t)other.length);
  }
  length += other.length;
}

int RasterVectorPath::lineToForGdiplus(double x, double y) {
  if (!hasCurrentPoint()) return noCurrentPoint;
  flags[length - 1] &= (unsigned char)~rasterPathLast;
  appendPoint(x, y, rasterPathLast);
  return rasterOk;
}

// Puts the two control points and the end point after the current point, as curveTo does, but does
// not count the curve.
int RasterVectorPath::curveToForGdiplus(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!hasCurrentPoint()) return noCurrentPoint;
  flags[length - 1] &= (unsigned char)~rasterPathLast;
  appendPoint(x1, y1, rasterPathCurve);
  appendPoint(x2, y2, rasterPathCurve);
  appendPoint(x3, y3, rasterPathLast);
  return rasterOk;
}
