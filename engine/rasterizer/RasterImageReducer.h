#pragma once
// Shrinking of images to at most the size they cover on the page, for the cached image
// roads: a window of the reduced image is produced from source rows, by plain copy (equal
// sizes), box averaging, or an area-weighted method with 10-bit weights for mild reductions.
// Where the rows come from (a row callback, a stream, packed samples) and where they go (a
// memory block, a cache entry's pixel stream) is the caller's: see RasterImageDownsample in
// the raster device.

#include "engine/rasterizer/Rasterizer.h"

// One axis of a mapping from n positions onto m <= n: position i belongs to floor(i x m / n)
// (nearest: the rounded value, clamped), the last position always to m - 1. The values are
// those of makeImageIndexMap, computed on demand so that no table of n entries is needed.
struct RasterIndexMap {
  int n;
  int m;
  double s;
  bool nearest;

  RasterIndexMap(int n, int m, bool nearest);
  int at(long long i) const;
  // The first position whose value is at least v (n when there is none).
  long long firstAtLeast(int v) const;
  // makeImageCoordTable's value at i: i x (m / n), the last one m - 1.
  double coordAt(long long i) const;
};

// New arrays of n entries (free() them): makeImageIndexMap's entry i is the source index of
// position i, makeImageCoordTable's its exact coordinate. Null for n <= 0.
int* makeImageIndexMap(int n, int m, bool nearest);
double* makeImageCoordTable(int n, int m);

// Source rows of a reduction.
class RasterReducerInput {
public:
  virtual ~RasterReducerInput() {}
  // The next source row: srcW x comps colour bytes, and srcW alpha bytes when the
  // reduction has alpha. What a short source leaves in the buffers is used as it is.
  virtual void readRow(unsigned char* color, unsigned char* alpha) = 0;
  // Passes over rows source rows (by default by reading them).
  virtual void skipRows(long long rows, unsigned char* color, unsigned char* alpha);
};

// Where finished rows of a reduction go.
class RasterReducerOutput {
public:
  virtual ~RasterReducerOutput() {}
  // One row of the window: width x comps colour bytes, then width alpha bytes when the
  // reduction has alpha. False stops the reduction.
  virtual bool writeRow(const unsigned char* color, const unsigned char* alpha, int width, int comps) = 0;
};

// Transfer functions on colour components: component k, value 0..1 -> 0..1.
class RasterReducerTransfer {
public:
  virtual ~RasterReducerTransfer() {}
  virtual double apply(int component, double value) = 0;
};

struct RasterReduceJob {
  RasterReducerInput* input = nullptr;
  int srcW = 0, srcH = 0;  // source size
  int dstW = 0, dstH = 0;  // size of the whole reduced image (no larger than the source)
  int comps = 1;           // bytes per source pixel (1, 3, 4), alpha apart
  bool alpha = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the window; empty on an axis means the whole image
  RasterReducerTransfer* transfer = nullptr;
  // Converts finished rows of 4-byte pixels into 3-byte ones (CMYK to RGB); null otherwise.
  void (*convertRow)(const unsigned char* in, unsigned char* out, int count) = nullptr;
  bool areaAllowed = false;       // smooth, and a component count the area method supports
  bool countSourceWidth = false;  // abort work units of copies and boxes: srcW, not winW
  RenderCancel* cancel = nullptr;
};

// Reduces job's window. Without out the result is a new zero-filled block (free() it) of
// winW x winH x output components bytes, followed by winW x winH alpha bytes when there is
// alpha; with out every finished row is written there and the result is null. Null also for
// an empty window, impossible sizes, an abort and a stopped output.
unsigned char* reduceImage(const RasterReduceJob& job, RasterReducerOutput* out);

// Components of the reduced pixels of a job (CMYK gives RGB).
inline int reducedComponents(const RasterReduceJob& job) { return job.convertRow ? 3 : job.comps; }
