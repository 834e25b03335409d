#pragma once
// Private header of the rasterizer: the pieces that its files share (curve subdivision,
// point transforms, stroke-adjust snapping, the bit helpers of the anti-aliasing buffer).
// Only files of this folder, their tests, and the rasterizer's benchmarks and fuzz targets
// include it.

#include <cstdlib>

#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/RasterVectorPath.h"

// ---------------------------------------------------------------- pending rows

#if defined(__SANITIZE_ADDRESS__)
#define KV_POISON_PENDING_ROWS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_POISON_PENDING_ROWS 1
#endif
#endif
#ifdef KV_POISON_PENDING_ROWS
#include <sanitizer/asan_interface.h>
#endif

// The colour and alpha bytes of row y of a target, made unreadable (or readable again) under
// the address sanitizer while the row is pending (Rasterizer::pendingRows); no-ops otherwise.
inline void poisonTargetRow(const RasterBitmap* b, int y) {
#ifdef KV_POISON_PENDING_ROWS
  int rowBytes = b->rowSize < 0 ? -b->rowSize : b->rowSize;
  ASAN_POISON_MEMORY_REGION(b->row(y), (size_t)rowBytes);
  if (b->alpha) ASAN_POISON_MEMORY_REGION(b->alpha + (size_t)y * b->width, (size_t)b->width);
#else
  (void)b;
  (void)y;
#endif
}

inline void unpoisonTargetRow(const RasterBitmap* b, int y) {
#ifdef KV_POISON_PENDING_ROWS
  int rowBytes = b->rowSize < 0 ? -b->rowSize : b->rowSize;
  ASAN_UNPOISON_MEMORY_REGION(b->row(y), (size_t)rowBytes);
  if (b->alpha) ASAN_UNPOISON_MEMORY_REGION(b->alpha + (size_t)y * b->width, (size_t)b->width);
#else
  (void)b;
  (void)y;
#endif
}

// ---------------------------------------------------------------- transforms

// x' = a x + c y + e, y' = b x + d y + f (device space, y downwards).
inline void transformPoint(const double* m, double x, double y, double& tx, double& ty) {
  tx = m[0] * x + m[2] * y + m[4];
  ty = m[1] * x + m[3] * y + m[5];
}

// The path's points in device space, with its stroke-adjust hints applied: a new array of
// path.length points (null for an empty path), released with free().
RasterPathPoint* devicePathPoints(const RasterVectorPath& path, const double* matrix);

// Snaps the device points named by the path's hints (all windows built before any point
// moves). A hint whose edges are not both vertical or both horizontal in device space turns
// snapping off for the whole path.
void snapHintedPoints(const RasterVectorPath& path, RasterPathPoint* points);

// ---------------------------------------------------------------- curve subdivision

// A curve is split at parameter midpoints into at most this many chords.
const int rasterCurveMaxSplits = 1024;

// The three work buffers of the subdivision scheme: node k (0..1024) stands for parameter
// k/1024 and holds its point and the two controls of the sub-curve that starts there in
// x[3k..3k+2] and y[3k..3k+2]; next[k] is the node where that sub-curve ends. Each owner
// allocates them on its first curve and keeps them until it is destroyed.
struct RasterCurveBuffers {
  double* x = nullptr;
  double* y = nullptr;
  int* next = nullptr;

  RasterCurveBuffers() = default;
  RasterCurveBuffers(const RasterCurveBuffers&) = delete;
  RasterCurveBuffers& operator=(const RasterCurveBuffers&) = delete;
  ~RasterCurveBuffers() { release(); }

  void ensure() {
    if (x) return;
    x = (double*)memAllocLargeArray((rasterCurveMaxSplits + 1) * 3, sizeof(double));
    y = (double*)memAllocLargeArray((rasterCurveMaxSplits + 1) * 3, sizeof(double));
    next = (int*)memAllocLargeArray(rasterCurveMaxSplits + 1, sizeof(int));
  }
  void release() {
    memFreeLarge(x);
    memFreeLarge(y);
    memFreeLarge(next);
    x = y = nullptr;
    next = nullptr;
  }
};

// Flattens the cubic P0, C1, C2, P3 without recursion and without allocation per curve.
// accept(x0, y0, x1, y1, x2, y2, x3, y3) tells whether a sub-curve may be emitted as its
// chord (it is anyway once it spans a single node step); emit(xa, ya, xb, yb) receives the
// chords in order from P0 to P3.
template <class Accept, class Emit>
void subdivideCurve(RasterCurveBuffers& buf, double x0, double y0, double x1, double y1, double x2, double y2,
                    double x3, double y3, Accept accept, Emit emit) {
  buf.ensure();
  double* cx = buf.x;
  double* cy = buf.y;
  int* next = buf.next;
  cx[0] = x0;
  cy[0] = y0;
  cx[1] = x1;
  cy[1] = y1;
  cx[2] = x2;
  cy[2] = y2;
  cx[3 * rasterCurveMaxSplits] = x3;
  cy[3 * rasterCurveMaxSplits] = y3;
  next[0] = rasterCurveMaxSplits;
  int p = 0;
  while (p < rasterCurveMaxSplits) {
    int q = next[p];
    double ax0 = cx[3 * p], ay0 = cy[3 * p];
    double ax1 = cx[3 * p + 1], ay1 = cy[3 * p + 1];
    double ax2 = cx[3 * p + 2], ay2 = cy[3 * p + 2];
    double ax3 = cx[3 * q], ay3 = cy[3 * q];
    if (q - p == 1 || accept(ax0, ay0, ax1, ay1, ax2, ay2, ax3, ay3)) {
      emit(ax0, ay0, ax3, ay3);
      p = q;
      continue;
    }
    // de Casteljau at the parameter midpoint.
    double l1x = (ax0 + ax1) * 0.5, l1y = (ay0 + ay1) * 0.5;
    double hx = (ax1 + ax2) * 0.5, hy = (ay1 + ay2) * 0.5;
    double r2x = (ax2 + ax3) * 0.5, r2y = (ay2 + ay3) * 0.5;
    double l2x = (l1x + hx) * 0.5, l2y = (l1y + hy) * 0.5;
    double r1x = (hx + r2x) * 0.5, r1y = (hy + r2y) * 0.5;
    double mx = (l2x + r1x) * 0.5, my = (l2y + r1y) * 0.5;
    int k = (p + q) / 2;
    cx[3 * p + 1] = l1x;
    cy[3 * p + 1] = l1y;
    cx[3 * p + 2] = l2x;
    cy[3 * p + 2] = l2y;
    cx[3 * k] = mx;
    cy[3 * k] = my;
    cx[3 * k + 1] = r1x;
    cy[3 * k + 1] = r1y;
    cx[3 * k + 2] = r2x;
    cy[3 * k + 2] = r2y;
    next[p] = k;
    next[k] = q;
  }
}

// The flatness test on device points: both controls lie within the flatness of the chord's
// midpoint (squared distances).
struct RasterFlatnessTest {
  double flatnessSquared;
  bool operator()(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                  double y3) const {
    double mx = (x0 + x3) * 0.5, my = (y0 + y3) * 0.5;
    double d1x = x1 - mx, d1y = y1 - my, d2x = x2 - mx, d2y = y2 - my;
    return d1x * d1x + d1y * d1y <= flatnessSquared && d2x * d2x + d2y * d2y <= flatnessSquared;
  }
};

// ---------------------------------------------------------------- anti-aliasing buffer

// Coverage (set sub-samples of 16) to alpha: roundToInt(255 * (n / 16)^1.5).
void computeAAAlphaTable(unsigned char table[17]);

// Sets the colour bytes of pixels x0..x1 of a byte-mode row of nc components to color (in the
// row's byte order).
void fillColorSpan(unsigned char* row, int x0, int x1, const unsigned char* color, int nc);

// Sets or clears bits a..b-1 (clamped to the row's width in bits) of one mono1 row.
void setRowBits(unsigned char* row, int widthBits, int a, int b);
void clearRowBits(unsigned char* row, int widthBits, int a, int b);

// Set sub-samples (0..16) of pixel x in the four rows of the anti-aliasing buffer: the high
// nibble of byte x/2 for even x, the low nibble for odd x.
inline int aaCoverage(const RasterBitmap* aaBuf, int x) {
  static const unsigned char bitCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const unsigned char* p = aaBuf->data + (x >> 1);
  int shift = (x & 1) ? 0 : 4;
  int rs = aaBuf->rowSize;
  return bitCount[(p[0] >> shift) & 15] + bitCount[(p[rs] >> shift) & 15] +
         bitCount[(p[2 * rs] >> shift) & 15] + bitCount[(p[3 * rs] >> shift) & 15];
}

// ---------------------------------------------------------------- limits

// Crossings one scanner may hold (16 bytes each). Real pages stay far below it; a hostile
// path that would pass it has its further edges dropped instead of exhausting memory.
const int rasterMaxCrossings = 1 << 26;

// Row work (pixels painted and crossings walked) between two polls of the cancel object in a
// fill: about a millisecond, so an abort is seen well within the 100 ms a page may take to
// stop, and a fill of a small tile or glyph asks nothing.
const long long rasterRowWorkPerPoll = 1 << 18;

// ---------------------------------------------------------------- compositing pipe

class Rasterizer;
struct RasterCompositePipe;

// The byte arithmetic of the pipe (divideBy255 lives in RasterMath.h).
inline int alphaUnion(int a, int b) { return a + b - divideBy255(a * b); }
inline int colorMix(int t, int c0, int c1) { return divideBy255((255 - t) * c0 + t * c1); }
// A component c of an image whose samples were premultiplied over the matte colour by its
// soft-mask value a, divided back out: matte + (c - matte) / a, within 0..255 (a = 0: the
// pixel is not painted, any colour does).
inline int unmatteColor(int c, int matte, int a) {
  if (a <= 0) return matte;
  int v = matte + ((c - matte) * 255 + (c >= matte ? a / 2 : -(a / 2))) / a;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The run functions preparePipe chooses from. The general ones follow the full rules for
// their target mode; each of the others gives the same bytes under the conditions it is
// chosen for (apart from the rounding differences noted at its definition).
#define KV_RASTER_RUN(name)                                                        \
  void name(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y, \
            const unsigned char* shape, const unsigned char* colors)
KV_RASTER_RUN(runGeneralMono1);
KV_RASTER_RUN(runGeneralMono8);
KV_RASTER_RUN(runGeneralRGB8);
KV_RASTER_RUN(runGeneralBGR8);
KV_RASTER_RUN(runSolidMono1);
KV_RASTER_RUN(runSolidMono8);
KV_RASTER_RUN(runSolidRGB8);
KV_RASTER_RUN(runSolidBGR8);
KV_RASTER_RUN(runShapedMono1);
KV_RASTER_RUN(runShapedMono8);
KV_RASTER_RUN(runShapedRGB8);
KV_RASTER_RUN(runShapedBGR8);
KV_RASTER_RUN(runShapedAlphaMono1);
KV_RASTER_RUN(runShapedAlphaMono8);
KV_RASTER_RUN(runShapedAlphaRGB8);
KV_RASTER_RUN(runShapedAlphaBGR8);
KV_RASTER_RUN(runSoftMaskedMono8);
KV_RASTER_RUN(runSoftMaskedRGB8);
KV_RASTER_RUN(runSoftMaskedAlphaMono8);
KV_RASTER_RUN(runSoftMaskedAlphaRGB8);
#undef KV_RASTER_RUN
