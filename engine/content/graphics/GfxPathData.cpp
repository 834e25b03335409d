/*
 * Builds a path in parallel arrays of points and flag bytes that grow together. moveTo() opens a
 * subpath at subpathStart, lineTo() and curveTo() append to it, and close() ends it by setting
 * subpathStart to length. The bounding box follows the segments, so a lone move point stays out of
 * it until a segment or close() uses it. Paths are shared by count and freed through
 * sharedPathRelease().
 */
#include "engine/content/graphics/GfxPathData.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"
#include "engine/core/base/SharedObject.h"

GfxPathData::GfxPathData()
    : refCount(1),
      points(nullptr),
      flags(nullptr),
      length(0),
      capacity(0),
      subpathStart(0),
      xMin(0),
      yMin(0),
      xMax(0),
      yMax(0) {}

GfxPathData::~GfxPathData() {
  free(points);
  free(flags);
}

void GfxPathData::incRef() { sharedCountRaise(&refCount); }

void sharedPathRelease(GfxPathData* path) {
  if (path && sharedCountDrop(&path->refCount)) delete path;
}

GfxPathData* GfxPathData::copy() const {
  GfxPathData* other = new GfxPathData();
  // An empty path keeps null arrays and capacity 0, from which grow() starts at 8.
  if (length > 0) {
    other->points = (Point*)memAllocArray(length, sizeof(Point));
    other->flags = (unsigned char*)memAllocArray(length, 1);
    memcpy(other->points, points, (size_t)length * sizeof(Point));
    memcpy(other->flags, flags, (size_t)length);
  }
  other->length = length;
  other->capacity = length;
  other->subpathStart = subpathStart;
  other->xMin = xMin;
  other->yMin = yMin;
  other->xMax = xMax;
  other->yMax = yMax;
  return other;
}

// With 8 points in a full array of 8, room for 3 more needs 11 and gives 16.
void GfxPathData::grow(int n) {
  long long needed = (long long)length + n;
  if (capacity >= needed) return;
  // Doubling in 64 bits; the allocator refuses (fatally) what no machine could hold.
  long long size = capacity == 0 ? 8 : capacity;
  while (size < needed) size *= 2;
  if (size > 0x7FFFFFFF) size = needed;
  points = (Point*)memReallocArray(points, (int)size, sizeof(Point));
  flags = (unsigned char*)memReallocArray(flags, (int)size, 1);
  capacity = (int)size;
}

void GfxPathData::moveTo(double x, double y) {
  if (length == subpathStart + 1) {
    // A subpath that holds only its move point: the new point replaces it.
    --length;
  } else {
    grow(1);
  }
  points[length].x = x;
  points[length].y = y;
  flags[length] = flagFirst | flagLast;
  subpathStart = length;
  ++length;
}

// Brings the move point into the box before its first segment and takes flagLast off the old end;
// the caller sets it on the new one. The path must hold at least one point.
void GfxPathData::startSegment() {
  if (length == subpathStart + 1) includePoint(points[subpathStart].x, points[subpathStart].y);
  flags[length - 1] &= (unsigned char)~flagLast;
}

void GfxPathData::lineTo(double x, double y) {
  // Segments need a point to start from; the interpreter checks for a current point first,
  // and anything else calling without one gets nothing.
  if (length == 0) return;
  startSegment();
  grow(1);
  points[length].x = x;
  points[length].y = y;
  flags[length] = flagLast;
  ++length;
  includePoint(x, y);
}

void GfxPathData::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (length == 0) return;
  startSegment();
  grow(3);
  points[length].x = x1;
  points[length].y = y1;
  flags[length] = flagCurve;
  points[length + 1].x = x2;
  points[length + 1].y = y2;
  flags[length + 1] = flagCurve;
  points[length + 2].x = x3;
  points[length + 2].y = y3;
  flags[length + 2] = flagLast;
  length += 3;
  // Control points count too, so the box encloses the curve but may be larger than it.
  includePoint(x1, y1);
  includePoint(x2, y2);
  includePoint(x3, y3);
}

void GfxPathData::close() {
  if (subpathStart >= length) return;
  if (length == subpathStart + 1) includePoint(points[subpathStart].x, points[subpathStart].y);
  Point first = points[subpathStart];
  // A closing line is added unless the subpath already ends on its first point; the comparison is
  // exact.
  if (points[length - 1].x != first.x || points[length - 1].y != first.y) {
    lineTo(first.x, first.y);
  }
  flags[subpathStart] |= flagClosed;
  flags[length - 1] |= flagClosed;
  subpathStart = length;
}

void GfxPathData::includePoint(double x, double y) {
  // The first point sets the box instead of widening the initial zeros. A line from 10,10 to 20,5
  // thus ends with x from 10 to 20 and y from 5 to 10.
  if (length <= 1) {
    xMin = xMax = x;
    yMin = yMax = y;
    return;
  }
  if (x < xMin)
    xMin = x;
  else if (x > xMax)
    xMax = x;
  if (y < yMin)
    yMin = y;
  else if (y > yMax)
    yMax = y;
}

void GfxPathData::compact() {
  if (length > 0 && subpathStart == length - 1 && (flags[length - 1] & flagFirst)) {
    // A trailing subpath of only a move point draws nothing.
    --length;
    subpathStart = length;
  }
  if (length > 0 && capacity > 8 && capacity > length) {
    points = (Point*)memReallocArray(points, length, sizeof(Point));
    flags = (unsigned char*)memReallocArray(flags, length, 1);
    capacity = length;
  }
}
