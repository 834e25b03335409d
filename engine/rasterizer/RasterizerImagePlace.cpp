// The placement loops of the cached image roads: each device pixel of an image's box finds
// its pixel in a window of the reduced image (nearest or bilinear) and the row goes to the
// pipe, as coverage of the fill colour, or straight into the bitmap. Axis-aligned and
// quarter-turn placements trim their ranges once and then run without per-pixel tests.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterImageReducer.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/Rasterizer.h"

ImagePlacementMode Rasterizer::placementModeFor(const RasterImageWindowJob& job) {
  const ImagePlacement& p = job.placement;
  bool sheared = p.xShear != 0 || p.yShear != 0;
  bool scaled = job.tw != p.scaledWidth || job.th != p.scaledHeight;
  if (sheared) return scaled ? generalScaled : generalUnscaled;
  if (p.swapAxes) return scaled ? swappedScaled : swappedUnscaled;
  return scaled ? straightScaled : straightUnscaled;
}

namespace {

// A position along one axis of the window: its index, whether it is valid, and the fraction
// toward the next index for bilinear sampling.
struct AxisPos {
  int index;
  float frac;
  bool valid;
};

// The axis of the trimmed modes: device offset t (already multiplied by the sign) to a
// window index, through the scaled map or one to one.
struct Axis {
  bool scaled;
  int size;   // scaled size (sW or sH)
  int base;   // window position in the reduced image (xs0 or ys0)
  int count;  // window size (bw or bh)
  RasterIndexMap map;
  // Repeating samples: the sample under each pixel's centre, (t + offset) x perPixel along
  // the image from its edge, as the image's own extent gives it (not the whole-pixel size).
  // Smoothing (bilinear) stretches the samples over the whole pixels the image covers (as the
  // peers fit a smoothed image to whole pixels) and mixes, for each pixel's centre, the two
  // sample centres around it: sampled from the first pixel's edge instead, a picture grown
  // 1.5 times slides by a third of a sample.
  bool centred = false;
  bool bilinear = false;
  double offset = 0, perPixel = 0;
  int reduced;
  Axis(bool scaledA, int sizeA, int reducedA, int baseA, int countA, bool nearest)
      : scaled(scaledA),
        size(sizeA),
        base(baseA),
        count(countA),
        map(sizeA, reducedA, nearest),
        reduced(reducedA) {}
  void centre(double offsetA, double extent, bool interp) {
    if (!(extent > 0) || !std::isfinite(extent) || !std::isfinite(offsetA)) return;
    // An axis copied one sample a pixel stays a copy under smoothing.
    if (interp && reduced >= size) return;
    centred = true;
    bilinear = interp;
    offset = interp ? 0.5 : offsetA;
    perPixel = interp ? (double)reduced / size : reduced / extent;
  }
  AxisPos at(long long t) const {
    AxisPos p;
    p.frac = 0;
    if (t < 0 || t >= size) {
      p.index = 0;
      p.valid = false;
      return p;
    }
    if (scaled && centred && bilinear) {
      double u = ((double)t + offset) * perPixel - 0.5;
      if (!(u > 0)) u = 0;  // the first half sample (and not-a-number) takes the first sample
      int r = floorToInt(u);
      if (r >= reduced - 1) {
        r = reduced - 1;
      } else {
        double f = u - r;
        p.frac = (float)(f < 0 ? 0 : (f >= 1 ? 0 : f));
      }
      p.index = r - base;
    } else if (scaled && centred) {
      int r = floorToInt(((double)t + offset) * perPixel);
      r = r < 0 ? 0 : (r > reduced - 1 ? reduced - 1 : r);
      p.index = r - base;
    } else if (scaled) {
      int r = map.at(t);
      p.index = r - base;
      double f = map.coordAt(t) - r;
      p.frac = (float)(f < 0 ? 0 : (f >= 1 ? 0 : f));
    } else {
      p.index = (int)(t - base);
    }
    p.valid = p.index >= 0 && p.index < count;
    return p;
  }
};

// Bilinear weights of 8-bit fractions (sum 256).
struct Bilinear {
  int w00, w10, w01, w11;
  Bilinear(float fx, float fy) {
    // Fractions outside [0, 1) (NaN from a degenerate matrix) sample the pixel itself.
    if (!(fx >= 0 && fx < 1)) fx = 0;
    if (!(fy >= 0 && fy < 1)) fy = 0;
    int fx8 = (int)(fx * 256) & 0xFFFF, fy8 = (int)(fy * 256) & 0xFFFF;
    w11 = (fx8 * fy8) >> 8;
    w10 = fx8 - w11;
    w01 = fy8 - w11;
    w00 = 256 - w01 - fx8;
  }
};

// An 8-bit bilinear fraction as Bilinear takes it (outside [0, 1), NaN included: 0).
int fraction8(float f) {
  if (!(f >= 0 && f < 1)) f = 0;
  return (int)(f * 256) & 0xFFFF;
}

// One device column of a trimmed placement, worked out once for every row.
struct ColumnSample {
  size_t offset;  // bytes into the window of the column's index (sx * nC, or sy * rowBytes swapped)
  int index;      // the index itself
  int frac8;      // its bilinear fraction
  bool valid;
  bool hasNext;  // the index has a neighbour to mix with
};

// The row-invariant part of sampling one device row of a trimmed placement.
struct TrimmedRow {
  const unsigned char* base;  // the window's bytes at the row's index
  size_t rowBytes;
  int frac8;
  bool hasNext;
};

// One pixel's colour: the same samples and sums as the general loop's, with everything that
// depends only on the column or only on the row worked out outside the pixel loop.
template <int nC, bool swapped>
inline void samplePixel(const TrimmedRow& r, const ColumnSample& c, bool interp, unsigned char* out) {
  const unsigned char* p00 = r.base + c.offset;
  if (interp) {
    // The last column and row mix with themselves (the image's edge held), as in the general loop.
    const int fx8 = swapped ? r.frac8 : c.frac8, fy8 = swapped ? c.frac8 : r.frac8;
    const int w11 = (fx8 * fy8) >> 8, w10 = fx8 - w11, w01 = fy8 - w11, w00 = 256 - w01 - fx8;
    const bool xNext = swapped ? r.hasNext : c.hasNext, yNext = swapped ? c.hasNext : r.hasNext;
    const size_t right = xNext ? (size_t)nC : 0, down = yNext ? r.rowBytes : 0;
    const unsigned char* p10 = p00 + right;
    const unsigned char* p01 = p00 + down;
    const unsigned char* p11 = p01 + right;
    for (int k = 0; k < nC; ++k) {
      out[k] = (unsigned char)((p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11) >> 8);
    }
  } else {
    for (int k = 0; k < nC; ++k) out[k] = p00[k];
  }
}

template <int nC, bool swapped>
TrimmedRow trimmedRow(const RasterImageWindowJob& job, const AxisPos& rp) {
  TrimmedRow r;
  r.rowBytes = (size_t)job.bw * nC;
  r.base = job.buf + (swapped ? (size_t)rp.index * nC : (size_t)rp.index * r.rowBytes);
  r.hasNext = swapped ? rp.index + 1 < job.bw : rp.index + 1 < job.bh;
  r.frac8 = fraction8(rp.frac);
  return r;
}

// The colours (and pipe shape values) of one device row of a trimmed placement into colorRow.
// Sets valid for x0c..x1c and first and last (-1 when no pixel is valid).
template <int nC, bool swapped>
void sampleTrimmedRow(const RasterImageWindowJob& job, const AxisPos& rp, const ColumnSample* cols, int x0c,
                      int x1c, bool interp, bool pipeOut, unsigned char* colorRow, unsigned char* valid,
                      unsigned char* lineBuffer, int* first, int* last) {
  *first = *last = -1;
  const int count = x1c - x0c + 1;
  if (!rp.valid) {
    memset(valid, 0, (size_t)count);
    return;
  }
  const TrimmedRow r = trimmedRow<nC, swapped>(job, rp);
  const bool shapeOut = job.output == imageOutputPipeShape;
  const unsigned char* alpha = job.alpha;
  for (int i = 0; i < count; ++i) {
    const ColumnSample& c = cols[i];
    if (!c.valid) {
      valid[i] = 0;
      continue;
    }
    if (*first < 0) *first = x0c + i;
    *last = x0c + i;
    valid[i] = 1;
    unsigned char* out = colorRow + (size_t)i * nC;
    samplePixel<nC, swapped>(r, c, interp, out);
    if (pipeOut) {
      unsigned char s = 255;
      if (shapeOut) {
        s = out[0];
      } else if (alpha) {
        const int sx = swapped ? rp.index : c.index, sy = swapped ? c.index : rp.index;
        s = alpha[(size_t)sy * job.bw + sx];
      }
      lineBuffer[x0c + i] = s;
    }
  }
}

// The same row stored straight into the bitmap's row (bytes in the bitmap's order) and its
// alpha row, for placements that need no clipping per pixel. A grey window on a colour
// bitmap (nC 1, outC 3) gives each pixel its grey three times.
template <int nC, int outC, bool swapped, bool swapRgb>
void storeTrimmedRow(const RasterImageWindowJob& job, const AxisPos& rp, const ColumnSample* cols, int x0c,
                     int x1c, bool interp, unsigned char* row, unsigned char* arow) {
  const TrimmedRow r = trimmedRow<nC, swapped>(job, rp);
  for (int x = x0c; x <= x1c; ++x) {
    const ColumnSample& c = cols[x - x0c];
    if (!c.valid) continue;
    unsigned char px[nC];
    samplePixel<nC, swapped>(r, c, interp, px);
    unsigned char* q = row + (size_t)x * outC;
    if (nC == outC) {
      for (int k = 0; k < nC; ++k) q[k] = swapRgb ? px[nC - 1 - k] : px[k];
    } else {
      for (int k = 0; k < outC; ++k) q[k] = px[0];
    }
    if (arow) arow[x] = 255;
  }
}

using TrimmedRowSampler = void (*)(const RasterImageWindowJob&, const AxisPos&, const ColumnSample*, int, int,
                                   bool, bool, unsigned char*, unsigned char*, unsigned char*, int*, int*);
using TrimmedRowStore = void (*)(const RasterImageWindowJob&, const AxisPos&, const ColumnSample*, int, int,
                                 bool, unsigned char*, unsigned char*);

TrimmedRowSampler trimmedRowSampler(int nC, bool swapped) {
  if (nC == 1) return swapped ? sampleTrimmedRow<1, true> : sampleTrimmedRow<1, false>;
  return swapped ? sampleTrimmedRow<3, true> : sampleTrimmedRow<3, false>;
}

TrimmedRowStore trimmedRowStore(int nC, int outC, bool swapped, bool swapRgb) {
  if (nC == 1 && outC == 3)
    return swapped ? storeTrimmedRow<1, 3, true, false> : storeTrimmedRow<1, 3, false, false>;
  if (nC == 1) return swapped ? storeTrimmedRow<1, 1, true, false> : storeTrimmedRow<1, 1, false, false>;
  if (swapRgb) return swapped ? storeTrimmedRow<3, 3, true, true> : storeTrimmedRow<3, 3, false, true>;
  return swapped ? storeTrimmedRow<3, 3, true, false> : storeTrimmedRow<3, 3, false, false>;
}

}  // namespace

void Rasterizer::placeImageWindow(const RasterImageWindowJob& job) {
  const ImagePlacement& pl = job.placement;
  const ImagePlacementMode mode = placementModeFor(job);
  const bool general = mode == generalScaled || mode == generalUnscaled;
  const bool scaledMode = mode == generalScaled || mode == swappedScaled || mode == straightScaled;
  const bool swapped = mode == swappedScaled || mode == swappedUnscaled;
  const int nC = job.nComps;
  const int bw = job.bw, bh = job.bh;
  if (!job.buf || bw <= 0 || bh <= 0 || (nC != 1 && nC != 3)) return;
  // Direct stores write whole bytes per component: bit targets go through the pipe. A grey
  // window may be stored into a colour target.
  const int outC = bitmap->mode == mono1 ? 0 : rasterComponents(bitmap->mode);
  if (job.output == imageOutputDirect && outC != nC && !(nC == 1 && outC == 3)) return;
  // Never outside the target, whatever the caller computed.
  int x0c = std::max(job.x0c, 0), x1c = std::min(job.x1c, bitmap->width - 1);
  int y0c = std::max(job.y0c, 0), y1c = std::min(job.y1c, bitmap->height - 1);
  if (x0c > x1c || y0c > y1c) return;
  const size_t rowBytes = (size_t)bw * nC;
  const bool interp = job.interp && mode != swappedUnscaled && mode != straightUnscaled;

  // Axes of the trimmed modes: device rows give one window index, device columns the other.
  // Straight: rows give sy, columns sx. Swapped: rows give sx, columns sy.
  const bool sc = scaledMode;
  Axis colAxis(sc, pl.scaledWidth, job.tw, job.xs0, bw, job.nearest);
  Axis rowAxis(sc, pl.scaledHeight, job.th, job.ys0, bh, job.nearest);
  if (sc && !swapped && !general && pl.xShear == 0 && pl.yShear == 0) {
    // Straight placements only: the matrix's a and d are the image's device extents.
    // (Smoothing keeps the whole-pixel phase of mirrored images.)
    if (!interp || pl.xSign > 0) colAxis.centre(0.5 - (job.mat[4] - pl.tx), std::fabs(job.mat[0]), interp);
    rowAxis.centre(pl.ySign > 0 ? 0.5 - (job.mat[5] - pl.ty) : (job.mat[5] - pl.ty) - 0.5,
                   std::fabs(job.mat[3]), interp);
  }
  const Axis& byRow = swapped ? colAxis : rowAxis;  // index the device row y decides
  const Axis& byCol = swapped ? rowAxis : colAxis;  // index the device column x decides
  auto rowOffset = [&](int y) -> long long {
    return swapped ? (long long)(pl.ty - y) * pl.xSign : (long long)(y - pl.ty) * pl.ySign;
  };
  auto colOffset = [&](int x) -> long long {
    return swapped ? (long long)(x - pl.tx) * pl.ySign : (long long)(x - pl.tx) * pl.xSign;
  };
  std::vector<ColumnSample> cols;
  if (!general) {
    while (y0c <= y1c && !byRow.at(rowOffset(y0c)).valid) ++y0c;
    while (y1c >= y0c && !byRow.at(rowOffset(y1c)).valid) --y1c;
    while (x0c <= x1c && !byCol.at(colOffset(x0c)).valid) ++x0c;
    while (x1c >= x0c && !byCol.at(colOffset(x1c)).valid) --x1c;
    if (x0c > x1c || y0c > y1c) return;
    cols.resize((size_t)(x1c - x0c + 1));
    for (int x = x0c; x <= x1c; ++x) {
      AxisPos cp = byCol.at(colOffset(x));
      ColumnSample& c = cols[(size_t)(x - x0c)];
      c.index = cp.index;
      c.valid = cp.valid;
      c.frac8 = fraction8(cp.frac);
      c.offset = cp.valid ? (swapped ? (size_t)cp.index * rowBytes : (size_t)cp.index * nC) : 0;
      c.hasNext = swapped ? cp.index + 1 < bh : cp.index + 1 < bw;
    }
  }
  const TrimmedRowSampler sampleRow = general ? nullptr : trimmedRowSampler(nC, swapped);

  const double a = job.mat[0], b = job.mat[1], c = job.mat[2], d = job.mat[3];
  const double e = job.mat[4], f = job.mat[5];
  const double det = a * d - b * c;
  if (general && !(std::fabs(det) > 0)) return;

  const bool clipInside = job.clipInside;
  const bool pipeOut = job.output != imageOutputDirect;
  // General placements may skip pixels inside a row; a shape row makes them transparent.
  const bool useShape = job.output == imageOutputPipeShape || job.withShape || !clipInside || general;
  RasterCompositePipe pipe;
  if (job.output == imageOutputPipe) {
    preparePipe(&pipe, nullptr, roundToInt(state->fillAlpha * 255.0), useShape, false);
  } else if (job.output == imageOutputPipeShape) {
    preparePipe(&pipe, &state->fillColor, roundToInt(state->fillAlpha * 255.0), true, false);
  }
  std::vector<unsigned char> colorRow((size_t)(x1c - x0c + 1) * nC);
  std::vector<unsigned char> valid((size_t)(x1c - x0c + 1));
  const RasterClipRegion* clip = state->clip;
  unsigned char* alphaPlane = bitmap->alpha;

  // A trimmed placement without clipping per pixel stores its rows straight into the bitmap.
  // Its trimmed ends are valid columns, so every row whose index is valid has ink.
  const TrimmedRowStore storeRow =
      !general && !pipeOut && clipInside ? trimmedRowStore(nC, outC, swapped, bitmap->mode == bgr8) : nullptr;

  // Rows a direct store leaves opaque give their alpha back in stretches of some 64 KB.
  const int releaseRows = pipeOut ? 0 : std::max(1, 65536 / std::max(1, bitmap->width));
  int releaseFrom = y0c;
  for (int y = y0c; y <= y1c; ++y) {
    if (releaseRows && y - releaseFrom >= releaseRows) {
      releaseOpaqueRows(releaseFrom, y - 1);
      releaseFrom = y;
    }
    int first = -1, last = -1;
    if (storeRow) {
      AxisPos rp = byRow.at(rowOffset(y));
      if (rp.valid) {
        readyRow(y);
        storeRow(job, rp, cols.data(), x0c, x1c, interp, bitmap->row(y),
                 alphaPlane ? alphaPlane + (size_t)y * bitmap->width : nullptr);
      }
    } else if (!general) {
      sampleRow(job, byRow.at(rowOffset(y)), cols.data(), x0c, x1c, interp, pipeOut, colorRow.data(),
                valid.data(), lineBuffer, &first, &last);
    } else {
      for (int x = x0c; x <= x1c; ++x) {
        double u = ((x - e) * d - (y - f) * c) * job.tw / det - job.xs0;
        double v = ((y - f) * a - (x - e) * b) * job.th / det - job.ys0;
        int sx = floorToInt(u);
        int sy = floorToInt(v);
        float fx = (float)(u - sx);
        float fy = (float)(v - sy);
        if (sx < 0 || sx >= bw || sy < 0 || sy >= bh) {
          valid[(size_t)(x - x0c)] = 0;
          continue;
        }
        if (first < 0) first = x;
        last = x;
        valid[(size_t)(x - x0c)] = 1;
        const unsigned char* p00 = job.buf + (size_t)sy * rowBytes + (size_t)sx * nC;
        unsigned char* out = &colorRow[(size_t)(x - x0c) * nC];
        if (interp) {
          // The last column and row mix with themselves (the image's edge held), so that they
          // are smoothed along the other axis like every other sample.
          Bilinear wgt(fx, fy);
          const size_t right = sx + 1 < bw ? (size_t)nC : 0, down = sy + 1 < bh ? rowBytes : 0;
          const unsigned char* p10 = p00 + right;
          const unsigned char* p01 = p00 + down;
          const unsigned char* p11 = p01 + right;
          for (int k = 0; k < nC; ++k) {
            out[k] =
                (unsigned char)((p00[k] * wgt.w00 + p10[k] * wgt.w10 + p01[k] * wgt.w01 + p11[k] * wgt.w11) >>
                                8);
          }
        } else {
          for (int k = 0; k < nC; ++k) out[k] = p00[k];
        }
        if (pipeOut) {
          unsigned char s = 255;
          if (job.output == imageOutputPipeShape) {
            s = out[0];
          } else if (job.alpha) {
            s = job.alpha[(size_t)sy * bw + sx];
          }
          lineBuffer[x] = s;
        }
      }
    }
    if (first >= 0) {
      const unsigned char* colors = &colorRow[(size_t)(first - x0c) * nC];
      if (pipeOut) {
        // Skipped pixels inside the span are transparent.
        for (int x = first; x <= last; ++x) {
          if (!valid[(size_t)(x - x0c)]) lineBuffer[x] = 0;
        }
        bool any = clipInside || clipAlphaRow(lineBuffer, y, first, last);
        if (any) {
          pipe.runFunction(this, &pipe, first, last, y, useShape ? lineBuffer + first : nullptr,
                           job.output == imageOutputPipe ? colors : nullptr);
        }
      } else {
        readyRow(y);
        unsigned char* row = bitmap->row(y);
        unsigned char* arow = alphaPlane ? alphaPlane + (size_t)y * bitmap->width : nullptr;
        const bool swapRgb = bitmap->mode == bgr8;
        for (int x = first; x <= last; ++x) {
          if (!valid[(size_t)(x - x0c)]) continue;
          if (!clipInside && !clip->testPoint(x, y)) continue;
          const unsigned char* px = &colorRow[(size_t)(x - x0c) * nC];
          unsigned char* q = row + (size_t)x * outC;
          if (nC != outC) {
            q[0] = q[1] = q[2] = px[0];
          } else if (swapRgb) {
            q[0] = px[2];
            q[1] = px[1];
            q[2] = px[0];
          } else if (nC == 3) {
            q[0] = px[0];
            q[1] = px[1];
            q[2] = px[2];
          } else {
            q[0] = px[0];
          }
          if (arow) arow[x] = 255;
        }
      }
    }
    if (pollAbort(bw)) break;
  }
  if (releaseRows) releaseOpaqueRows(releaseFrom, y1c);
}
