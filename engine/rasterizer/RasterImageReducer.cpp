// The image reducers' three methods. All per-pixel arithmetic is integer: box sums divided by
// the box size, or area weights of 10 bits (floats only build the weight tables).

#include "engine/rasterizer/RasterImageReducer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/RasterResample.h"

RasterIndexMap::RasterIndexMap(int nA, int mA, bool nearestA)
    : n(nA), m(mA), s(nA > 0 ? (double)mA / nA : 0), nearest(nearestA) {}

int RasterIndexMap::at(long long i) const {
  if (i >= n - 1) return m - 1;
  double v = (double)i * s;
  if (!nearest) return floorToInt(v);
  int r = roundToInt(v);
  return r < 0 ? 0 : (r > m - 1 ? m - 1 : r);
}

long long RasterIndexMap::firstAtLeast(int v) const {
  long long lo = 0, hi = n;
  while (lo < hi) {
    long long mid = lo + (hi - lo) / 2;
    if (at(mid) >= v) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

double RasterIndexMap::coordAt(long long i) const {
  if (i >= n - 1) return m - 1;
  return (double)i * s;
}

int* makeImageIndexMap(int n, int m, bool nearest) {
  if (n <= 0) return nullptr;
  RasterIndexMap map(n, m, nearest);
  int* out = (int*)memAllocArray(n, sizeof(int));
  for (int i = 0; i < n; ++i) out[i] = map.at(i);
  return out;
}

double* makeImageCoordTable(int n, int m) {
  if (n <= 0) return nullptr;
  RasterIndexMap map(n, m, false);
  double* out = (double*)memAllocArray(n, sizeof(double));
  for (int i = 0; i < n; ++i) out[i] = map.coordAt(i);
  return out;
}

void RasterReducerInput::skipRows(long long rows, unsigned char* color, unsigned char* alpha) {
  for (long long i = 0; i < rows; ++i) readRow(color, alpha);
}

namespace {

// The largest memory result, in bytes.
const long long maxResultBytes = 0x7FFFFFFF;

inline unsigned char clampByte(int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Collects the window's finished rows and hands them to memory or to the output.
class RowSink {
public:
  RowSink(const RasterReduceJob& job, RasterReducerOutput* out, int winW, int winH)
      : job(job), out(out), winW(winW), winH(winH), outC(reducedComponents(job)) {
    color.assign((size_t)winW * job.comps, 0);
    if (job.alpha) alpha.assign((size_t)winW, 0);
    if (job.convertRow) converted.assign((size_t)winW * 3, 0);
    if (job.transfer) {
      for (int k = 0; k < job.comps && k < 4; ++k) {
        for (int v = 0; v < 256; ++v) table[k][v] = transfer(k, v / 255.0);
      }
    }
  }

  bool allocate() {
    if (out) return true;
    long long size = (long long)winW * winH * (outC + (job.alpha ? 1 : 0));
    if (size > maxResultBytes) {
      reportError(errSyntaxError, -1, "Reduced image of {0:d} x {1:d} pixels is too large", winW, winH);
      return false;
    }
    block = (unsigned char*)calloc((size_t)size, 1);
    if (!block) fatalError("Out of memory");
    return true;
  }

  unsigned char* colorAt(int col) { return color.data() + (size_t)col * job.comps; }
  unsigned char* alphaAt(int col) { return alpha.data() + col; }

  unsigned char transfer(int k, double v) const {
    return clampByte(roundToInt(job.transfer->apply(k, v) * 255));
  }
  unsigned char mapped(int k, int p) const { return job.transfer ? table[k][p] : (unsigned char)p; }

  // Writes row r of the window. False when the output wants no more.
  bool finish(int r) {
    if (r < 0 || r >= winH) return true;
    const unsigned char* c = color.data();
    if (job.convertRow) {
      job.convertRow(color.data(), converted.data(), winW);
      c = converted.data();
    }
    const unsigned char* a = job.alpha ? alpha.data() : nullptr;
    if (out) return out->writeRow(c, a, winW, outC);
    memcpy(block + (size_t)r * winW * outC, c, (size_t)winW * outC);
    if (a) memcpy(block + (size_t)winW * winH * outC + (size_t)r * winW, a, (size_t)winW);
    return true;
  }

  unsigned char* release() {
    unsigned char* b = block;
    block = nullptr;
    return b;
  }
  ~RowSink() { free(block); }

  const RasterReduceJob& job;
  RasterReducerOutput* out;
  int winW, winH, outC;
  std::vector<unsigned char> color, alpha, converted;
  unsigned char* block = nullptr;
  unsigned char table[4][256];
};

// Abort polling after each emitted row.
struct AbortPoll {
  const RasterReduceJob& job;
  int count = 0;
  bool stopped = false;
  bool row(int units) {
    if (!job.cancel) return false;
    count += units;
    if (count > 1000) {
      if (job.cancel->aborted()) {
        stopped = true;
        return true;
      }
      count = 0;
    }
    return false;
  }
};

struct Buffers {
  std::vector<unsigned char> color, alpha;
  Buffers(const RasterReduceJob& job) {
    color.assign((size_t)job.srcW * job.comps, 0);
    if (job.alpha) alpha.assign((size_t)job.srcW, 0);
  }
  unsigned char* c() { return color.data(); }
  unsigned char* a() { return alpha.empty() ? nullptr : alpha.data(); }
};

// Equal sizes: the window of each source row as it is (after transfer).
bool plainCopy(const RasterReduceJob& job, RowSink& sink, AbortPoll& poll, int x0, int y0, int y1) {
  Buffers buf(job);
  job.input->skipRows(y0, buf.c(), buf.a());
  const int C = job.comps, winW = sink.winW;
  for (int r = y0; r < y1; ++r) {
    job.input->readRow(buf.c(), buf.a());
    const unsigned char* p = buf.c() + (size_t)x0 * C;
    if (job.transfer) {
      for (int i = 0; i < winW * C; ++i) sink.color[i] = sink.mapped(i % C, p[i]);
    } else {
      memcpy(sink.color.data(), p, (size_t)winW * C);
    }
    if (job.alpha) memcpy(sink.alpha.data(), buf.a() + x0, (size_t)winW);
    if (!sink.finish(r - y0)) return false;
    if (poll.row(job.countSourceWidth ? job.srcW : winW)) return false;
  }
  return true;
}

// Source columns and rows go to the output position at or below their exact one, so that an
// integer ratio gives boxes of equal size (rounding to the nearest would give 4 -> 2 boxes of
// one and three). The area method measures its spans with the same maps.
bool boxReduce(const RasterReduceJob& job, RowSink& sink, AbortPoll& poll, int x0, int x1, int y0, int y1) {
  const int C = job.comps, CH = C + (job.alpha ? 1 : 0), winW = sink.winW;
  RasterIndexMap cm(job.srcW, job.dstW, false), rm(job.srcH, job.dstH, false);
  const long long c0 = cm.firstAtLeast(x0), c1 = cm.firstAtLeast(x1);
  std::vector<int> colOf((size_t)(c1 - c0));
  std::vector<int> cntX((size_t)winW, 0);
  for (long long c = c0; c < c1; ++c) {
    int k = cm.at(c) - x0;
    colOf[(size_t)(c - c0)] = k;
    ++cntX[(size_t)k];
  }
  std::vector<uint64_t> acc((size_t)winW * CH);
  Buffers buf(job);
  long long row = rm.firstAtLeast(y0);
  job.input->skipRows(row, buf.c(), buf.a());
  for (int r = y0; r < y1; ++r) {
    long long end = rm.firstAtLeast(r + 1);
    long long cntY = end - row;
    std::fill(acc.begin(), acc.end(), 0);
    for (; row < end; ++row) {
      job.input->readRow(buf.c(), buf.a());
      const unsigned char* p = buf.c() + (size_t)c0 * C;
      const unsigned char* a = buf.a() ? buf.a() + c0 : nullptr;
      for (long long c = c0; c < c1; ++c, p += C) {
        uint64_t* s = &acc[(size_t)colOf[(size_t)(c - c0)] * CH];
        for (int k = 0; k < C; ++k) s[k] += p[k];
        if (a) s[C] += *a++;
      }
    }
    for (int k = 0; k < winW; ++k) {
      uint64_t count = (uint64_t)cntX[(size_t)k] * (uint64_t)(cntY > 0 ? cntY : 1);
      if (count == 0) count = 1;
      const uint64_t* s = &acc[(size_t)k * CH];
      unsigned char* o = sink.colorAt(k);
      for (int c = 0; c < C; ++c) {
        o[c] = job.transfer ? sink.transfer(c, (double)s[c] / (double)count / 255.0)
                            : (unsigned char)(s[c] / count);
      }
      if (job.alpha) *sink.alphaAt(k) = (unsigned char)(s[C] / count);
    }
    if (!sink.finish(r - y0)) return false;
    if (poll.row(job.countSourceWidth ? job.srcW : winW)) return false;
  }
  return true;
}

// Source columns first .. first + count - 1 lie inside output column col; boundary (or -1)
// is the column split between col and col + 1 with weight u.
struct AreaSegment {
  int col, first, count, boundary, u;
};

bool areaReduce(const RasterReduceJob& job, RowSink& sink, AbortPoll& poll, int x0, int x1, int y0, int y1) {
  const int C = job.comps, CH = C + (job.alpha ? 1 : 0), winW = sink.winW, winH = sink.winH;
  RasterIndexMap cm(job.srcW, job.dstW, false), rm(job.srcH, job.dstH, false);
  const long long c0 = cm.firstAtLeast(x0), c1 = cm.firstAtLeast(x1);
  const long long r0 = rm.firstAtLeast(y0), r1 = rm.firstAtLeast(y1);
  const int spanW = (int)(c1 - c0);
  const long long spanH = r1 - r0;
  const float fx = (float)spanW / (float)winW, fy = (float)spanH / (float)winH;
  std::vector<int> wx((size_t)spanW);
  {
    float t = fx - 1;
    for (int i = 0; i < spanW; ++i) {
      if (t > (float)i) {
        wx[(size_t)i] = -1;
      } else {
        wx[(size_t)i] = (int)(((float)i - t) * 1024.0f);
        t = t + fx;
      }
    }
  }
  // The source columns in runs: those inside one output column, then the column on its
  // boundary (split between it and the next). Rounding of the float weights can give one
  // boundary too many: the spare column takes what lies beyond the last.
  std::vector<AreaSegment> segments;
  int lastCol = 0;
  {
    AreaSegment seg{0, 0, 0, -1, 0};
    for (int i = 0; i < spanW; ++i) {
      int u = wx[(size_t)i];
      if (lastCol >= winW) u = -1;
      if (u < 0) {
        ++seg.count;
        continue;
      }
      seg.boundary = i;
      seg.u = u;
      segments.push_back(seg);
      ++lastCol;
      seg = AreaSegment{lastCol, i + 1, 0, -1, 0};
    }
    if (seg.count > 0) segments.push_back(seg);
  }
  const int D = (int)(fx * 1024.0f * fy);
  const int half = D / 2;
  const int divisor = D > 0 ? D : 1;
  std::vector<int> rowA((size_t)(winW + 1) * CH, 0), rowB((size_t)(winW + 1) * CH, 0);
  int* cur = rowA.data();
  int* next = rowB.data();

  auto emit = [&](int col) {
    const int* s = cur + (size_t)col * CH;
    unsigned char* o = sink.colorAt(col);
    for (int c = 0; c < C; ++c) {
      o[c] = job.transfer ? sink.transfer(c, (double)s[c] / divisor / 255.0)
                          : clampByte((s[c] + half) / divisor);
    }
    if (job.alpha) *sink.alphaAt(col) = clampByte((s[C] + half) / divisor);
  };

  const bool plainEmit = !job.transfer;

  Buffers buf(job);
  job.input->skipRows(r0, buf.c(), buf.a());
  int outRow = 0;
  float ty = fy - 1;
  for (long long j = 0; j < spanH; ++j) {
    int v;
    if (ty > (float)j) {
      v = -1;
    } else {
      v = (int)(((float)j - ty) * 1024.0f);
      ty = ty + fy;
    }
    job.input->readRow(buf.c(), buf.a());
    const unsigned char* p = buf.c() + (size_t)c0 * C;
    const unsigned char* a = buf.a() ? buf.a() + c0 : nullptr;
    int emitted = 0;
    // The row's weight v is the same for all its pixels, so each kind of row gets a loop of
    // its own; channels are the colour components and then the alpha. The columns inside an
    // output pixel take equal weights: their values are summed first and weighted once (the
    // same integers as weighting each), and only the column on the boundary is split.
    auto runRow = [&](auto rowClosed, auto comps, auto withAlpha) {
      constexpr bool closes = decltype(rowClosed)::value;
      // The usual component counts are constants here, so that the channel loops unroll, and
      // so is the channel count when there is no alpha, so that the alpha's tests go.
      constexpr int fixedComps = decltype(comps)::value;
      constexpr bool fixed = fixedComps > 0 && !decltype(withAlpha)::value;
      const int C = fixedComps > 0 ? fixedComps : job.comps;
      const int CH = fixed ? fixedComps : C + (job.alpha ? 1 : 0);
      unsigned char* const colors = sink.color.data();
      for (const AreaSegment& seg : segments) {
        int* cc = cur + (size_t)seg.col * CH;
        int* nc = next + (size_t)seg.col * CH;
        auto addInside = [&](int ch, int sum) {
          if (!closes) {
            cc[ch] += sum * 1024;
          } else {
            cc[ch] += sum * (1024 - v);
            nc[ch] += sum * v;
          }
        };
        if (seg.count == 1) {
          // The usual run at reductions below two.
          const unsigned char* q = p + (size_t)seg.first * C;
          for (int ch = 0; ch < C; ++ch) addInside(ch, q[ch]);
          if (CH > C) addInside(C, a[seg.first]);
        } else if (seg.count > 0) {
          const unsigned char* q = p + (size_t)seg.first * C;
          for (int ch = 0; ch < C; ++ch) {
            int sum = 0;
            for (int t = 0; t < seg.count; ++t) sum += q[(size_t)t * C + ch];
            addInside(ch, sum);
          }
          if (CH > C) {
            int sum = 0;
            for (int t = 0; t < seg.count; ++t) sum += a[seg.first + t];
            addInside(C, sum);
          }
        }
        if (seg.boundary < 0) continue;
        const int u = seg.u;
        const unsigned char* q = p + (size_t)seg.boundary * C;
        auto addBoundary = [&](int ch, int pv) {
          if (!closes) {
            cc[ch] += pv * (1024 - u);
            cc[CH + ch] += pv * u;
          } else {
            cc[ch] += (pv * (1024 - v) * (1024 - u)) >> 10;
            nc[ch] += (pv * v * (1024 - u)) >> 10;
          }
        };
        for (int ch = 0; ch < C; ++ch) addBoundary(ch, q[ch]);
        if (CH > C) addBoundary(C, a[seg.boundary]);
        if (closes) {
          if (plainEmit) {
            // emit's sums, with the component count a constant.
            unsigned char* o = colors + (size_t)seg.col * C;
            for (int ch = 0; ch < C; ++ch) o[ch] = clampByte((cc[ch] + half) / divisor);
            if (CH > C) *sink.alphaAt(seg.col) = clampByte((cc[C] + half) / divisor);
          } else {
            emit(seg.col);
          }
          ++emitted;
          auto carry = [&](int ch, int pv) {
            cc[CH + ch] += (pv * (1024 - v) * u) >> 10;
            nc[CH + ch] = (pv * v * u) >> 10;
          };
          for (int ch = 0; ch < C; ++ch) carry(ch, q[ch]);
          if (CH > C) carry(C, a[seg.boundary]);
        }
      }
    };
    auto runRowOf = [&](auto rowClosed) {
      if (C == 1 && !job.alpha) {
        runRow(rowClosed, std::integral_constant<int, 1>(), std::false_type());
      } else if (C == 1) {
        runRow(rowClosed, std::integral_constant<int, 1>(), std::true_type());
      } else if (C == 3 && !job.alpha) {
        runRow(rowClosed, std::integral_constant<int, 3>(), std::false_type());
      } else if (C == 3) {
        runRow(rowClosed, std::integral_constant<int, 3>(), std::true_type());
      } else {
        runRow(rowClosed, std::integral_constant<int, 0>(), std::true_type());
      }
    };
    if (v < 0) {
      runRowOf(std::false_type());
    } else {
      runRowOf(std::true_type());
    }
    if (v >= 0) {
      if (emitted < winW) emit(std::min(lastCol, winW - 1));
      if (outRow < winH && !sink.finish(outRow)) return false;
      ++outRow;
      // Columns the weights never closed stay 0 in the next row, as in a fresh block.
      std::fill(sink.color.begin(), sink.color.end(), 0);
      std::fill(sink.alpha.begin(), sink.alpha.end(), 0);
      std::swap(cur, next);
      std::fill(next, next + CH, 0);
      if (poll.row(winW)) return false;
    }
  }
  if (outRow < winH) {
    for (int col = 0; col < winW; ++col) emit(col);
    if (!sink.finish(outRow)) return false;
  }
  return true;
}

}  // namespace

unsigned char* reduceImage(const RasterReduceJob& job, RasterReducerOutput* out) {
  if (!job.input || job.srcW <= 0 || job.srcH <= 0 || job.dstW <= 0 || job.dstH <= 0) {
    return nullptr;
  }
  if (job.comps != 1 && job.comps != 3 && job.comps != 4) return nullptr;
  if ((long long)job.srcW * (job.comps + 1) > rasterMaxSourceRowBytes) {
    reportError(errSyntaxError, -1, "Image rows of {0:d} pixels are too wide to reduce", job.srcW);
    return nullptr;
  }
  RasterReduceJob j = job;
  j.dstW = std::min(j.dstW, j.srcW);
  j.dstH = std::min(j.dstH, j.srcH);
  int x0 = j.x0, y0 = j.y0, x1 = j.x1, y1 = j.y1;
  if (x0 == x1 || y0 == y1) {
    x0 = y0 = 0;
    x1 = j.dstW;
    y1 = j.dstH;
  } else {
    x0 = std::min(std::max(x0, 0), j.dstW);
    x1 = std::min(std::max(x1, 0), j.dstW);
    y0 = std::min(std::max(y0, 0), j.dstH);
    y1 = std::min(std::max(y1, 0), j.dstH);
  }
  const int winW = x1 - x0, winH = y1 - y0;
  if (winW <= 0 || winH <= 0) return nullptr;
  RowSink sink(j, out, winW, winH);
  if (!sink.allocate()) return nullptr;
  AbortPoll poll{j};
  if (j.srcW == j.dstW && j.srcH == j.dstH) {
    plainCopy(j, sink, poll, x0, y0, y1);
  } else {
    bool area = j.areaAllowed && (long long)(j.srcW / j.dstW) * (j.srcH / j.dstH) < 64;
    if (area) {
      areaReduce(j, sink, poll, x0, x1, y0, y1);
    } else {
      boxReduce(j, sink, poll, x0, x1, y0, y1);
    }
  }
  if (poll.stopped || renderAborted(j.cancel)) return nullptr;
  return out ? nullptr : sink.release();
}
