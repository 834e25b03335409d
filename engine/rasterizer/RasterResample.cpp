// Box resampling of mask and image row sources to a window of their device size. The
// arithmetic is that of a whole-image resampling: each destination pixel averages the box of
// source pixels it covers with integer sums and one multiply-and-shift by a per-box
// reciprocal, or repeats the source pixel it lies in when the image grows.

#include "engine/rasterizer/RasterResample.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"

long long RasterResampleAxis::sourceOf(long long d) const {
  long long i = d * n / m;
  if (i >= n) i = n - 1;
  while (i > 0 && start(i) > d) --i;
  while (i + 1 < n && start(i + 1) <= d) ++i;
  return i;
}

namespace {

// Above this many source pixels per box the reciprocal loses too much precision (and the
// product would leave 32 bits); such boxes divide instead.
const long long maxReciprocalBox = 65536;

// The memory one resampling may take: the window and its per-column sums. An upright image
// never needs more than the target holds; a rotated one in a thin strip of the target may
// need a window several times the strip, which the floor covers. Beyond it the matrix is
// too distorted (or hostile) to draw.
long long maxWindowBytes(const Rasterizer* r) {
  const long long floor = 64LL << 20;
  long long target = 2LL * r->bitmap->width * r->bitmap->height * 4;
  return target > floor ? target : floor;
}

struct ResampleJob {
  Rasterizer* r;
  int w, h;      // source size
  int comps;     // colour bytes per pixel
  bool alpha;    // an alpha byte per pixel besides
  int scale;     // 255 for masks (samples 0 or 1), 1 for images
  bool reverse;  // bgr8: store each pixel's colour bytes reversed
  RasterResampleAxis xs, ys;
  RasterResampleWindow win;
};

// Reads one source row into color (and alpha); a row the source cannot give reads as 0.
struct MaskReader {
  RasterMaskSource src;
  void* data;
  void operator()(unsigned char* color, unsigned char* /*alpha*/, int w) const {
    if (!src(data, color)) {
      memset(color, 0, (size_t)w);
      return;
    }
    for (int i = 0; i < w; ++i) color[i] = color[i] ? 1 : 0;
  }
};

struct ImageReader {
  RasterImageRowSource src;
  void* data;
  int comps;
  void operator()(unsigned char* color, unsigned char* alpha, int w) const {
    if (!src(data, color, alpha)) {
      memset(color, 0, (size_t)w * comps);
      if (alpha) memset(alpha, 0, (size_t)w);
    }
  }
};

inline unsigned char boxValue(uint64_t sum, long long n, int scale) {
  if (n <= maxReciprocalBox) {
    uint64_t k = ((uint64_t)scale << 23) / (uint64_t)n;
    return (unsigned char)((sum * k) >> 23);
  }
  return (unsigned char)(sum * (uint64_t)scale / (uint64_t)n);
}

template <class Acc, class Reader>
RasterBitmap* resampleWindow(const ResampleJob& job, Reader read, RasterPixelMode outMode) {
  const int w = job.w, h = job.h, C = job.comps;
  const int winW = job.win.x1 - job.win.x0, winH = job.win.y1 - job.win.y0;
  const int CH = C + (job.alpha ? 1 : 0);
  if (winW <= 0 || winH <= 0) return nullptr;
  long long need = (long long)winW * winH * CH + (long long)winW * (8 + CH * (long long)sizeof(Acc));
  if (need > maxWindowBytes(job.r)) {
    reportError(errSyntaxError, -1, "Image of {0:d} x {1:d} device pixels is too large to draw", winW, winH);
    return nullptr;
  }

  // Source columns of each destination column of the window.
  int* colStart = (int*)memAllocArray(winW, sizeof(int));
  int* colCount = (int*)memAllocArray(winW, sizeof(int));
  for (int k = 0; k < winW; ++k) {
    long long d = job.win.x0 + k;
    if (job.xs.down) {
      long long s = job.xs.start(d);
      colStart[k] = (int)s;
      colCount[k] = (int)(job.xs.start(d + 1) - s);
    } else {
      colStart[k] = (int)job.xs.sourceOf(d);
      colCount[k] = 1;
    }
  }

  unsigned char* color = (unsigned char*)calloc((size_t)w, (size_t)C);
  unsigned char* alphaLine = job.alpha ? (unsigned char*)calloc((size_t)w, 1) : nullptr;
  if (!color || (job.alpha && !alphaLine)) fatalError("Out of memory");
  Acc* acc = (Acc*)calloc((size_t)winW * CH, sizeof(Acc));
  if (!acc) fatalError("Out of memory");
  RasterBitmap* out = new RasterBitmap(winW, winH, 1, outMode, job.alpha, true);

  // Adds the window's boxes of one source row to the sums.
  auto addRow = [&]() {
    if (C == 1 && !alphaLine) {
      // One byte a sample (masks, grey images): each box's samples summed in one run.
      for (int k = 0; k < winW; ++k) {
        const unsigned char* p = color + colStart[k];
        const int cnt = colCount[k];
        Acc s = 0;
        for (int j = 0; j < cnt; ++j) s += p[j];
        acc[k] += s;
      }
      return;
    }
    Acc* a = acc;
    for (int k = 0; k < winW; ++k, a += CH) {
      const unsigned char* p = color + (size_t)colStart[k] * C;
      int cnt = colCount[k];
      for (int j = 0; j < cnt; ++j, p += C) {
        for (int c = 0; c < C; ++c) a[c] += p[c];
      }
      if (alphaLine) {
        const unsigned char* q = alphaLine + colStart[k];
        Acc s = 0;
        for (int j = 0; j < cnt; ++j) s += q[j];
        a[C] += s;
      }
    }
  };
  // Writes destination row y of the window from the sums; rows is the number of source
  // rows summed into them.
  auto emitRow = [&](int y, long long rows) {
    unsigned char* o = out->row(y);
    unsigned char* oa = out->alpha ? out->alpha + (size_t)y * winW : nullptr;
    const Acc* a = acc;
    for (int k = 0; k < winW; ++k, a += CH, o += C) {
      long long n = rows * colCount[k];
      for (int c = 0; c < C; ++c) {
        unsigned char v = boxValue((uint64_t)a[c], n, job.scale);
        o[job.reverse ? C - 1 - c : c] = v;
      }
      if (oa) oa[k] = boxValue((uint64_t)a[C], n, 1);
    }
  };

  bool aborted = false;
  const RasterResampleAxis& ys = job.ys;
  if (ys.down) {
    long long r = 0;  // destination row of source row i
    long long rEnd = ys.start(1);
    for (int i = 0; i < h; ++i) {
      read(color, alphaLine, w);
      while (i >= rEnd) {
        ++r;
        rEnd = ys.start(r + 1);
      }
      if (r >= job.win.y0 && r < job.win.y1) {
        addRow();
        if (i == rEnd - 1) {
          emitRow((int)(r - job.win.y0), rEnd - ys.start(r));
          memset(acc, 0, (size_t)winW * CH * sizeof(Acc));
        }
      }
      if (job.r->pollAbort(w)) {
        aborted = true;
        break;
      }
    }
  } else {
    for (int i = 0; i < h; ++i) {
      read(color, alphaLine, w);
      long long d0 = ys.start(i), d1 = ys.start(i + 1);
      if (d0 < job.win.y0) d0 = job.win.y0;
      if (d1 > job.win.y1) d1 = job.win.y1;
      if (d0 < d1) {
        int first = (int)(d0 - job.win.y0);
        if (!job.xs.down) {
          // Growing both ways: every destination pixel repeats one source pixel.
          unsigned char* o = out->row(first);
          unsigned char* oa = out->alpha ? out->alpha + (size_t)first * winW : nullptr;
          for (int k = 0; k < winW; ++k, o += C) {
            const unsigned char* p = color + (size_t)colStart[k] * C;
            for (int c = 0; c < C; ++c) o[job.reverse ? C - 1 - c : c] = (unsigned char)(p[c] * job.scale);
            if (oa) oa[k] = alphaLine[colStart[k]];
          }
        } else {
          memset(acc, 0, (size_t)winW * CH * sizeof(Acc));
          addRow();
          emitRow(first, 1);
        }
        size_t rowBytes = (size_t)winW * C;
        for (long long d = d0 + 1; d < d1; ++d) {
          int y = (int)(d - job.win.y0);
          memcpy(out->row(y), out->row(first), rowBytes);
          if (out->alpha) {
            memcpy(out->alpha + (size_t)y * winW, out->alpha + (size_t)first * winW, (size_t)winW);
          }
        }
      }
      if (job.r->pollAbort(w)) {
        aborted = true;
        break;
      }
    }
  }

  free(acc);
  free(color);
  free(alphaLine);
  free(colStart);
  free(colCount);
  if (aborted) {
    delete out;
    return nullptr;
  }
  return out;
}

template <class Reader>
RasterBitmap* resample(ResampleJob& job, Reader read, RasterPixelMode outMode, int w, int h, int sW, int sH) {
  if (w <= 0 || h <= 0 || sW <= 0 || sH <= 0) return nullptr;
  if ((long long)w * (job.comps + (job.alpha ? 1 : 0)) > rasterMaxSourceRowBytes) {
    reportError(errSyntaxError, -1, "Image rows of {0:d} pixels are too wide to draw", w);
    return nullptr;
  }
  RasterResampleWindow& win = job.win;
  if (win.x0 < 0) win.x0 = 0;
  if (win.y0 < 0) win.y0 = 0;
  if (win.x1 > sW) win.x1 = sW;
  if (win.y1 > sH) win.y1 = sH;
  job.w = w;
  job.h = h;
  job.xs.init(w, sW);
  job.ys.init(h, sH);
  // Largest box: its sum must fit the accumulator.
  long long boxMax = (job.xs.down ? job.xs.p + 1 : 1) * (job.ys.down ? job.ys.p + 1 : 1);
  if (boxMax * 255 < (1LL << 32)) return resampleWindow<uint32_t>(job, read, outMode);
  return resampleWindow<uint64_t>(job, read, outMode);
}

}  // namespace

RasterBitmap* resampleMaskWindow(Rasterizer* r, RasterMaskSource src, void* srcData, int w, int h, int sW,
                                 int sH, const RasterResampleWindow& win) {
  ResampleJob job;
  job.r = r;
  job.comps = 1;
  job.alpha = false;
  job.scale = 255;
  job.reverse = false;
  job.win = win;
  return resample(job, MaskReader{src, srcData}, mono8, w, h, sW, sH);
}

RasterBitmap* resampleImageWindow(Rasterizer* r, RasterImageRowSource src, void* srcData,
                                  RasterPixelMode mode, int comps, bool alpha, int w, int h, int sW, int sH,
                                  const RasterResampleWindow& win) {
  ResampleJob job;
  job.r = r;
  job.comps = comps;
  job.alpha = alpha;
  job.scale = 1;
  job.reverse = mode == bgr8;
  job.win = win;
  return resample(job, ImageReader{src, srcData, comps}, mode, w, h, sW, sH);
}

RasterBitmap* Rasterizer::resampleMask(RasterMaskSource src, void* srcData, int w, int h, int scaledWidth,
                                       int scaledHeight) {
  RasterResampleWindow all = {0, 0, scaledWidth, scaledHeight};
  return resampleMaskWindow(this, src, srcData, w, h, scaledWidth, scaledHeight, all);
}

RasterBitmap* Rasterizer::resampleImage(RasterImageRowSource src, void* srcData, RasterPixelMode srcMode,
                                        int componentsPerPixel, bool srcAlpha, int w, int h, int scaledWidth,
                                        int scaledHeight) {
  RasterResampleWindow all = {0, 0, scaledWidth, scaledHeight};
  return resampleImageWindow(this, src, srcData, srcMode, componentsPerPixel, srcAlpha, w, h, scaledWidth,
                             scaledHeight, all);
}
