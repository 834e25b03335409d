#pragma once

// The graphics state's current path: one flat array of points with a flag byte each, shared
// by reference count with the recorded path-painting operators.
class GfxPathData {
public:
  enum Flags { flagFirst = 1, flagLast = 2, flagClosed = 4, flagCurve = 8 };

  struct Point {
    double x, y;
  };

  int refCount;
  Point* points;
  unsigned char* flags;
  int length;
  int capacity;
  int subpathStart;               // first point of the open subpath; length when none is open
  double xMin, yMin, xMax, yMax;  // box of the points that took part in segments

  // An empty path with one reference.
  GfxPathData();
  GfxPathData(const GfxPathData&) = delete;
  GfxPathData& operator=(const GfxPathData&) = delete;

  // A new record (one reference) holding the same points, flags, open subpath and box, with
  // exactly as much room as it needs.
  GfxPathData* copy() const;

  // Makes room for n more points.
  void grow(int n);
  // Starts a subpath; a subpath that holds only its move point is replaced.
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void close();
  void includePoint(double x, double y);
  // Drops a trailing lone move point and trims the arrays to the points in use.
  void compact();

  bool hasOpenSubpath() const { return subpathStart < length; }
  bool isEmpty() const { return length == 0; }

  // Raises the count under refCountLock.
  void incRef();

private:
  ~GfxPathData();
  friend void sharedPathRelease(GfxPathData* path);
  void startSegment();
};

// Lowers the count under refCountLock; the drop that reaches 0 frees the record.
void sharedPathRelease(GfxPathData* path);
