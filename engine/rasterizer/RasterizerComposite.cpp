// Whole-bitmap operations for pages and transparency groups: painting a finished group
// bitmap through the pipe, flattening a transparent page onto paper, and copying a group's
// backdrop.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

// n source pixels of row y from pixel x as the pipe takes colours (one byte per pixel for
// grey modes, red, green, blue otherwise): the row itself where it already is in that form,
// else a converted copy in buf.
const unsigned char* pipeColors(const RasterBitmap* src, int x, int y, int n, unsigned char* buf) {
  const unsigned char* row = src->row(y);
  switch (src->mode) {
    case mono8:
      return row + x;
    case rgb8:
      return row + (size_t)x * 3;
    case mono1:
      for (int i = 0; i < n; ++i) {
        int b = x + i;
        buf[i] = (row[b >> 3] & (0x80 >> (b & 7))) ? 255 : 0;
      }
      return buf;
    case bgr8:
      for (int i = 0; i < n; ++i) {
        const unsigned char* p = row + (size_t)(x + i) * 3;
        buf[3 * i] = p[2];
        buf[3 * i + 1] = p[1];
        buf[3 * i + 2] = p[0];
      }
      return buf;
  }
  return row;
}

// The part of one place inside the clip rectangle.
struct RepeatPart {
  int x0, y0, x1, y1;
  int xDest, yDest;
};

}  // namespace

RasterErrorCode Rasterizer::compositeBitmap(RasterBitmap* src, int xDest, int yDest, int w, int h,
                                            bool nonIsolated) {
  const RasterPlace place = {xDest, yDest};
  return compositeRepeats(src, &place, 1, w, h, nonIsolated);
}

RasterErrorCode Rasterizer::compositeRepeats(RasterBitmap* src, const RasterPlace* places, int count, int w,
                                             int h, bool nonIsolated) {
  if (src->mode != bitmap->mode) return modeMismatch;
  int alphaIn = roundToInt(state->fillAlpha * 255.0);
  if (alphaIn == 0) return rasterOk;
  // The source cannot give more than it holds, whatever the caller says.
  w = std::min(w, src->width);
  h = std::min(h, src->height);
  const RasterClipRegion* clip = state->clip;
  std::vector<RepeatPart> parts;
  parts.reserve((size_t)std::max(count, 0));
  for (int i = 0; i < count; ++i) {
    const int xDest = places[i].x, yDest = places[i].y;
    const int x0 = std::max(xDest, clip->xMinI), y0 = std::max(yDest, clip->yMinI);
    const int x1 = (int)std::min((long long)xDest + w - 1, (long long)clip->xMaxI);
    const int y1 = (int)std::min((long long)yDest + h - 1, (long long)clip->yMaxI);
    if (x0 <= x1 && y0 <= y1) parts.push_back({x0, y0, x1, y1, xDest, yDest});
  }
  if (parts.empty()) return rasterOk;
  const bool clipPaths = clip->length > 0;
  RasterCompositePipe pipe;
  preparePipe(&pipe, nullptr, alphaIn, clipPaths || src->alpha, nonIsolated);
  unsigned char* buf = nullptr;
  if (src->mode == mono1 || src->mode == bgr8) buf = (unsigned char*)memAllocArray(w, 3);

  // Several places through clip paths: the clip's coverage of a row (from a row of full
  // alpha) is the same whatever part of the row is asked for, so it is found once per row
  // and each place's alpha scaled by it as the clip would scale it. Rows are independent, so
  // going row by row keeps each pixel's order of places.
  if (clipPaths && src->alpha && aaBuffer && parts.size() > 1) {
    unsigned char* shape = (unsigned char*)memAlloc((size_t)w);
    std::vector<int> byTop(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) byTop[i] = (int)i;
    std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) { return parts[a].y0 < parts[b].y0; });
    int yLast = parts[0].y1;
    for (const RepeatPart& p : parts) yLast = std::max(yLast, p.y1);
    std::vector<int> active;
    size_t next = 0;
    for (int y = parts[(size_t)byTop[0]].y0; y <= yLast; ++y) {
      const size_t before = active.size();
      while (next < byTop.size() && parts[(size_t)byTop[next]].y0 == y) active.push_back(byTop[next++]);
      if (active.size() != before) std::sort(active.begin(), active.end());
      if (active.empty()) {
        if (next == byTop.size()) break;
        y = parts[(size_t)byTop[next]].y0 - 1;
        continue;
      }
      int cx0 = parts[(size_t)active[0]].x0, cx1 = parts[(size_t)active[0]].x1;
      for (int i : active) {
        cx0 = std::min(cx0, parts[(size_t)i].x0);
        cx1 = std::max(cx1, parts[(size_t)i].x1);
      }
      memset(lineBuffer + cx0, 255, (size_t)(cx1 - cx0 + 1));
      const unsigned char* coverage = lineBuffer;
      if (clipAlphaRow(lineBuffer, y, cx0, cx1)) {
        for (int i : active) {
          const RepeatPart& p = parts[(size_t)i];
          const int n = p.x1 - p.x0 + 1, sy = y - p.yDest, sx = p.x0 - p.xDest;
          const unsigned char* alpha = src->alpha + (size_t)sy * src->width + sx;
          bool any = false;
          auto scale = [&](int from, int to) {
            for (int k = from; k < to; ++k) {
              const int g = coverage[p.x0 + k], v = alpha[k];
              shape[k] = (unsigned char)(g == 0 ? 0 : g == 255 ? v : v == 255 ? g : divideBy255(v * g));
              any |= g != 0;
            }
          };
          int k = 0;
          // Eight pixels at once where the clip passes them whole or not at all.
          for (; k + 8 <= n; k += 8) {
            unsigned long long g8;
            memcpy(&g8, coverage + p.x0 + k, 8);
            if (g8 == ~0ULL) {
              memcpy(shape + k, alpha + k, 8);
              any = true;
            } else if (g8 == 0) {
              memset(shape + k, 0, 8);
            } else {
              scale(k, k + 8);
            }
          }
          scale(k, n);
          if (any) pipe.runFunction(this, &pipe, p.x0, p.x1, y, shape, pipeColors(src, sx, sy, n, buf));
        }
      }
      active.erase(
          std::remove_if(active.begin(), active.end(), [&](int i) { return parts[(size_t)i].y1 == y; }),
          active.end());
    }
    free(shape);
    free(buf);
    return rasterOk;
  }

  for (const RepeatPart& p : parts) {
    const int n = p.x1 - p.x0 + 1;
    for (int y = p.y0; y <= p.y1; ++y) {
      const int sy = y - p.yDest, sx = p.x0 - p.xDest;
      const unsigned char* alpha = src->alpha ? src->alpha + (size_t)sy * src->width + sx : nullptr;
      const unsigned char* colors = pipeColors(src, sx, sy, n, buf);
      if (!clipPaths) {
        pipe.runFunction(this, &pipe, p.x0, p.x1, y, alpha, colors);
        continue;
      }
      bool any;
      if (alpha) {
        memcpy(lineBuffer + p.x0, alpha, (size_t)n);
        any = clipAlphaRow(lineBuffer, y, p.x0, p.x1);
      } else {
        memset(lineBuffer + p.x0, 255, (size_t)n);
        any = state->clip->clipSpan(lineBuffer, y, p.x0, p.x1);
      }
      if (any) pipe.runFunction(this, &pipe, p.x0, p.x1, y, lineBuffer + p.x0, colors);
    }
  }
  free(buf);
  return rasterOk;
}

void fillColorSpan(unsigned char* row, int x0, int x1, const unsigned char* color, int nc) {
  if (x0 > x1) return;
  unsigned char* q = row + (size_t)x0 * nc;
  const size_t n = (size_t)(x1 - x0 + 1);
  if (nc == 1 || (color[0] == color[1] && color[1] == color[2])) {
    memset(q, color[0], n * nc);
    return;
  }
  // Eight pixels (three words) at a time.
  unsigned char block[24];
  for (int k = 0; k < 8; ++k) memcpy(block + 3 * k, color, 3);
  size_t i = 0;
  for (; i + 8 <= n; i += 8, q += 24) memcpy(q, block, 24);
  for (; i < n; ++i, q += 3) {
    q[0] = color[0];
    q[1] = color[1];
    q[2] = color[2];
  }
}

void Rasterizer::setPendingRows(unsigned char* flags, const RasterPixelColor* paper, RasterRowSpan* ink) {
  pendingRows = flags;
  pendingRowInk = flags ? ink : nullptr;
  if (!flags) return;
  bool allPending = true;
  for (int y = 0; y < bitmap->height; ++y) {
    if (flags[y] == rasterRowInUse || flags[y] == rasterRowDeferredInk) {
      flags[y] = rasterRowInUse;
      allPending = false;
    } else {
      poisonTargetRow(bitmap, y);
    }
  }
  // Rows already in use hold whatever was drawn there; pending rows readied without a paper
  // keep their old colours.
  clearColorUnderClear = paper && allPending && bitmap->mode != mono1 && bitmap->alpha;
  if (clearColorUnderClear) {
    setClearColor(*paper);
    if (!deferredInk) {
      // One block: the spans, then the counts.
      const size_t spans = (size_t)bitmap->height * rasterMaxInkSpans;
      deferredInk = (RasterInkSpan*)memAllocLargeArray(bitmap->height,
                                                       (int)(rasterMaxInkSpans * sizeof(RasterInkSpan) + 1));
      deferredInkCount = (unsigned char*)(deferredInk + spans);
      deferredReal = (RasterRowSpan*)memAllocLargeArray(bitmap->height, (int)sizeof(RasterRowSpan));
    }
  }
}

namespace {

// Eight pixels of nc bytes: a copy of fixed size, which compilers make a few moves.
inline void copyEightPixels(unsigned char* to, const unsigned char* from, int nc) {
  if (nc == 3) {
    memcpy(to, from, 24);
  } else {
    memcpy(to, from, 8);
  }
}

// The ink of each span into the row's pixels above alpha 0.
template <int nc>
void writeInkSpans(unsigned char* q, const unsigned char* a, const RasterInkSpan* spans, int count) {
  for (int k = 0; k < count; ++k) {
    const RasterInkSpan& s = spans[k];
    unsigned char ink8[nc * 8];
    for (int i = 0; i < 8; ++i) memcpy(ink8 + i * nc, s.ink, nc);
    // Eight pixels at a time: most blocks of a text row are gaps, and those of a shape are
    // covered whole.
    int x = s.x0;
    for (; x + 8 <= s.x1 + 1; x += 8) {
      unsigned long long word;
      memcpy(&word, a + x, 8);
      if (word == 0) continue;
      unsigned char* p = q + (size_t)x * nc;
      if (word == ~0ULL) {
        memcpy(p, ink8, 8 * nc);
        continue;
      }
      for (int i = 0; i < 8; ++i, p += nc) {
        if (a[x + i]) memcpy(p, s.ink, nc);
      }
    }
    for (; x <= s.x1; ++x) {
      if (a[x]) memcpy(q + (size_t)x * nc, s.ink, nc);
    }
  }
}

}  // namespace

void Rasterizer::writeDeferredInk(int y) {
  // (While the page is flattened pendingRowInk is null: flattening pays what is owed.)
  if (pendingRowInk) {
    const RasterRowSpan owed = pendingRowInk[y];
    fillColorSpan(bitmap->row(y), owed.x0, owed.x1, clearColor, bitmap->mode == mono8 ? 1 : 3);
  }
  const unsigned char* a = bitmap->alpha + (size_t)y * bitmap->width;
  const RasterInkSpan* spans = deferredInk + (size_t)y * rasterMaxInkSpans;
  if (bitmap->mode == mono8) {
    writeInkSpans<1>(bitmap->row(y), a, spans, deferredInkCount[y]);
  } else {
    writeInkSpans<3>(bitmap->row(y), a, spans, deferredInkCount[y]);
  }
}

void Rasterizer::deferredInkLine(int y, unsigned char* line) const {
  const int nc = bitmap->mode == mono8 ? 1 : 3;
  const RasterInkSpan* spans = deferredInk + (size_t)y * rasterMaxInkSpans;
  for (int k = 0; k < deferredInkCount[y]; ++k)
    fillColorSpan(line, spans[k].x0, spans[k].x1, spans[k].ink, nc);
  const RasterRowSpan real = deferredReal[y];
  if (real.x0 <= real.x1) {
    const size_t at = (size_t)real.x0 * nc;
    memcpy(line + at, bitmap->row(y) + at, (size_t)(real.x1 - real.x0 + 1) * nc);
  }
}

Rasterizer::DeferResult Rasterizer::deferInk(int y, int x0, int x1, const unsigned char* color) {
  if (!pendingRows) return inkRowReady;
  const unsigned char f = pendingRows[y];
  if (f == rasterRowInUse) return inkRowReady;
  const int nc = bitmap->mode == mono8 ? 1 : 3;
  RasterInkSpan* spans = deferredInk + (size_t)y * rasterMaxInkSpans;
  auto sameInk = [&](const RasterInkSpan& s) {
    return s.ink[0] == color[0] && (nc == 1 || (s.ink[1] == color[1] && s.ink[2] == color[2]));
  };
  if (f == rasterRowOpaque) {
    readyPendingRow(y);
    return inkRowReady;
  }
  if (f != rasterRowDeferredInk) {
    // A pending row: its transparent pixels take the paper now, or (with pendingRowInk) when
    // the ink is written.
    if (!clearColorUnderClear) {
      readyPendingRow(y);
      return inkRowReady;
    }
    if (pendingRowInk) {
      openDeferredRow(y);
    } else {
      readyPendingRow(y);
    }
    pendingRows[y] = rasterRowDeferredInk;
    spans[0] = RasterInkSpan{x0, x1, {color[0], color[1], color[2], 0}};
    deferredInkCount[y] = 1;
    deferredReal[y] = RasterRowSpan{0, -1};
    return inkDeferred;
  }
  const int n = deferredInkCount[y];
  const RasterRowSpan real = deferredReal[y];
  // Inside the real stretch (no span reaches into it): written as usual.
  if (real.x0 <= x0 && x1 <= real.x1) return inkWriteInPlace;
  // Whether columns lo..hi reach into a span of another colour or the real stretch.
  auto meetsOtherInk = [&](int lo, int hi) {
    if (real.x0 <= real.x1 && real.x1 >= lo && real.x0 <= hi) return true;
    for (int k = 0; k < n; ++k) {
      if (spans[k].x1 >= lo && spans[k].x0 <= hi && !sameInk(spans[k])) return true;
    }
    return false;
  };
  if (!meetsOtherInk(x0, x1)) {
    // A span of this colour takes the columns in, if it can grow over them without reaching
    // another colour; otherwise they make a span of their own.
    for (int k = 0; k < n; ++k) {
      if (!sameInk(spans[k])) continue;
      const int lo = std::min(x0, spans[k].x0), hi = std::max(x1, spans[k].x1);
      if (lo < spans[k].x0 || hi > spans[k].x1) {
        if (meetsOtherInk(lo, hi)) continue;
        spans[k].x0 = lo;
        spans[k].x1 = hi;
      }
      return inkDeferred;
    }
    if (n < rasterMaxInkSpans) {
      spans[n] = RasterInkSpan{x0, x1, {color[0], color[1], color[2], 0}};
      deferredInkCount[y] = (unsigned char)(n + 1);
      return inkDeferred;
    }
  }
  // Colours meet here (or the row has no span left): this stretch is written out, and the
  // rest of the row keeps its ink deferred.
  writeDeferredStretch(y, x0, x1);
  return inkWriteInPlace;
}

void Rasterizer::writeDeferredStretch(int y, int x0, int x1) {
  RasterInkSpan* spans = deferredInk + (size_t)y * rasterMaxInkSpans;
  int n = deferredInkCount[y];
  int lo = x0, hi = x1;
  const RasterRowSpan real = deferredReal[y];
  if (real.x0 <= real.x1) {
    lo = std::min(lo, real.x0);
    hi = std::max(hi, real.x1);
  }
  // The stretch takes in every span it reaches, and grows with them.
  bool taken[rasterMaxInkSpans] = {};
  for (bool grew = true; grew;) {
    grew = false;
    for (int k = 0; k < n; ++k) {
      if (taken[k] || spans[k].x1 < lo || spans[k].x0 > hi) continue;
      taken[k] = true;
      lo = std::min(lo, spans[k].x0);
      hi = std::max(hi, spans[k].x1);
      grew = true;
    }
  }
  // The stretch's transparent pixels take the paper they still owe. The columns owed stay one
  // stretch: the side beyond the real stretch that costs less is paid with it.
  if (pendingRowInk) {
    RasterRowSpan& owed = pendingRowInk[y];
    if (owed.x0 <= owed.x1 && owed.x0 <= hi && lo <= owed.x1) {
      const int nc = bitmap->mode == mono8 ? 1 : 3;
      if (owed.x1 - std::max(owed.x0, lo) <= std::min(owed.x1, hi) - owed.x0) {
        fillColorSpan(bitmap->row(y), std::max(owed.x0, lo), owed.x1, clearColor, nc);
        owed.x1 = lo - 1;
      } else {
        fillColorSpan(bitmap->row(y), owed.x0, std::min(owed.x1, hi), clearColor, nc);
        owed.x0 = hi + 1;
      }
    }
  }
  const unsigned char* a = bitmap->alpha + (size_t)y * bitmap->width;
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    if (taken[k]) {
      if (bitmap->mode == mono8) {
        writeInkSpans<1>(bitmap->row(y), a, spans + k, 1);
      } else {
        writeInkSpans<3>(bitmap->row(y), a, spans + k, 1);
      }
    } else {
      spans[kept++] = spans[k];
    }
  }
  deferredInkCount[y] = (unsigned char)kept;
  deferredReal[y] = RasterRowSpan{lo, hi};
}

void Rasterizer::openDeferredRow(int y) {
  const unsigned char was = pendingRows[y];
  unpoisonTargetRow(bitmap, y);
  memset(bitmap->alpha + (size_t)y * bitmap->width, 0, (size_t)bitmap->width);
  // The columns readyPendingRow would cover with the paper.
  RasterRowSpan owed{0, -1};
  if (was != rasterRowUntouchedPaper) {
    owed = RasterRowSpan{0, bitmap->width - 1};
    if (was == rasterRowUntouchedPicture) {
      owed.x0 = std::max(owed.x0, pendingRowInk[y].x0);
      owed.x1 = std::min(owed.x1, pendingRowInk[y].x1);
    }
  }
  pendingRowInk[y] = owed;
  pendingRows[y] = rasterRowDeferredInk;
}

void Rasterizer::readyPendingRow(int y) {
  const unsigned char was = pendingRows[y];
  if (was == rasterRowDeferredInk) {
    writeDeferredInk(y);
    pendingRows[y] = rasterRowInUse;
    return;
  }
  unpoisonTargetRow(bitmap, y);
  if (was == rasterRowOpaque) {
    memset(bitmap->alpha + (size_t)y * bitmap->width, 255, (size_t)bitmap->width);
    pendingRows[y] = rasterRowInUse;
    return;
  }
  if (bitmap->alpha) memset(bitmap->alpha + (size_t)y * bitmap->width, 0, (size_t)bitmap->width);
  if (clearColorUnderClear && was != rasterRowUntouchedPaper) {
    // The colours become the paper, as a clear would leave them: all of an untouched row's
    // (stale bytes), only the ink of an earlier page's picture.
    int x0 = 0, x1 = bitmap->width - 1;
    if (was == rasterRowUntouchedPicture && pendingRowInk) {
      x0 = std::max(x0, pendingRowInk[y].x0);
      x1 = std::min(x1, pendingRowInk[y].x1);
    }
    fillColorSpan(bitmap->row(y), x0, x1, clearColor, bitmap->mode == mono8 ? 1 : 3);
  }
  pendingRows[y] = rasterRowInUse;
}

void Rasterizer::readyRows(int y0, int y1) {
  if (!pendingRows) return;
  if (y0 < 0) y0 = 0;
  if (y1 >= bitmap->height) y1 = bitmap->height - 1;
  for (int y = y0; y <= y1; ++y) readyRow(y);
}

void Rasterizer::readyAllRows() { readyRows(0, bitmap->height - 1); }

void Rasterizer::releaseOpaqueRows(int y0, int y1) {
  if (!pendingRows || !bitmap->alpha || bitmap->mode == mono1) return;
  const int w = bitmap->width;
  if (y0 < 0) y0 = 0;
  if (y1 >= bitmap->height) y1 = bitmap->height - 1;
  int runStart = -1;
  unsigned char* opaqueRow = nullptr;  // the rows' alpha is compared with it
  for (int y = y0; y <= y1 + 1; ++y) {
    bool opaque = false;
    if (y <= y1 && pendingRows[y] == rasterRowInUse) {
      if (!opaqueRow) {
        opaqueRow = (unsigned char*)memAlloc(w);
        memset(opaqueRow, 255, (size_t)w);
      }
      opaque = memcmp(bitmap->alpha + (size_t)y * w, opaqueRow, (size_t)w) == 0;
    }
    if (opaque) {
      if (runStart < 0) {
        runStart = y;
        // A page of the plane may straddle rows released by an earlier call: the stretch
        // reaches back over a page's worth of them.
        const int back = std::max(0, y0 - (4096 / w + 1));
        while (runStart > back && pendingRows[runStart - 1] == rasterRowOpaque) --runStart;
      }
      pendingRows[y] = rasterRowOpaque;
    } else if (runStart >= 0) {
      bitmap->discardAlphaRows(runStart, y - 1);
      runStart = -1;
    }
  }
  free(opaqueRow);
}

namespace {

// Eight pixels of nc components over the paper by their alphas: each byte becomes
// divideBy255(src * a + paper * (255 - a)), eight bytes at a time in 16-bit lanes (the sum is
// at most 255 * 255 and the rounding below 65536, so nothing overflows). src may be q itself.
template <int nc>
void blendEight(unsigned char* q, const unsigned char* alpha, const unsigned char* src,
                const unsigned char* paper) {
  typedef unsigned char Bytes __attribute__((vector_size(8)));
  typedef unsigned short Lanes __attribute__((vector_size(16)));
  // The alphas spread over the components, made in registers: three words of the bytes
  // a0 a0 a0 a1 a1 a1 a2 a2, a2 a3 a3 a3 a4 a4 a4 a5 and a5 a5 a6 a6 a6 a7 a7 a7 (lowest
  // first), each byte multiplied out of its own place so that no product reaches another.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "words are read as bytes lowest first");
  uint64_t a;
  memcpy(&a, alpha, 8);
  uint64_t weights[nc];
  if (nc == 1) {
    weights[0] = a;
  } else {
    const uint64_t b = 0xFF;
    weights[0] = ((a & b) | ((a & (b << 8)) << 16) | ((a & (b << 16)) << 32)) * 0x010101u;
    weights[1 % nc] = ((a >> 16) & b) | ((((a >> 24) & b) << 8 | ((a >> 32) & b) << 32) * 0x010101u) |
                      (((a >> 40) & b) << 56);
    weights[2 % nc] = ((a >> 40) & b) * 0x0101u | ((((a >> 48) & b) << 16 | (a >> 56) << 40) * 0x010101u);
  }
  for (int h = 0; h < nc; ++h) {
    Bytes s, p, w;
    memcpy(&s, src + 8 * h, 8);
    memcpy(&p, paper + 8 * h, 8);
    memcpy(&w, &weights[h], 8);
    const Lanes ws = __builtin_convertvector(w, Lanes);
    Lanes t = __builtin_convertvector(s, Lanes) * ws + __builtin_convertvector(p, Lanes) * (255 - ws);
    t = (t + (t >> 8) + 128) >> 8;
    const Bytes out = __builtin_convertvector(t, Bytes);
    memcpy(q + 8 * h, &out, 8);
  }
}

// Pixels x0..x1 of a row of one ink over the paper, where every transparent pixel holds the
// paper already: each pixel the entry of the table (three bytes per alpha value, with a spare
// byte after the last) for its alpha. ink8: eight pixels of the ink (the entry of alpha 255).
// paperInGaps: the row's transparent blocks do not hold the paper yet and take it from
// paperRow (a row of paper pixels).
template <int nc, bool paperInGaps>
void inkSpanOverPaper(unsigned char* row, const unsigned char* alpha, int x0, int x1,
                      const unsigned char* table, const unsigned char* ink8, const unsigned char* paperRow) {
  // One pixel; wide: its store may run one byte into the next pixel, which is written after.
  auto put = [&](unsigned char* q, int al, bool wide) {
    const unsigned char* v = table + (size_t)al * 3;
    if (nc == 1) {
      q[0] = v[0];
    } else if (wide) {
      memcpy(q, v, 4);
    } else {
      memcpy(q, v, 3);
    }
  };
  int x = x0;
  unsigned char* q = row + (size_t)x0 * nc;
  for (; x + 8 <= x1 + 1; x += 8, q += 8 * nc) {
    unsigned long long word;
    memcpy(&word, alpha + x, 8);
    if (word == 0) {
      if (paperInGaps) memcpy(q, paperRow, 8 * nc);
      continue;
    }
    if (word == ~0ULL) {
      memcpy(q, ink8, 8 * nc);
      continue;
    }
    for (int k = 0; k < 8; ++k) put(q + k * nc, alpha[x + k], k < 7);
  }
  for (; x <= x1; ++x, q += nc) put(q, alpha[x], false);
}

// Rows y..end-1 of b (rows of rowBytes, packed when they follow each other without padding)
// set to the paper: paperRow holds a row of its pixels, greyPaper tells that every byte of
// them is paperRow[0] (set with memset, much quicker than a copy; packed rows in one block).
void fillPaperRows(RasterBitmap* b, int y, int end, size_t rowBytes, bool packed,
                   const unsigned char* paperRow, bool greyPaper) {
  if (greyPaper && packed) {
    memset(b->row(y), paperRow[0], rowBytes * (size_t)(end - y));
    return;
  }
  for (int r = y; r < end; ++r) {
    if (greyPaper) {
      memset(b->row(r), paperRow[0], rowBytes);
    } else {
      memcpy(b->row(r), paperRow, rowBytes);
    }
  }
}

// Rows of bare paper whose colours a flattening that gives the alpha back writes last: untouched
// rows above a drawing would otherwise take their colours' memory while the alpha of the rows
// below still holds its own, and a page drawn on a band would hold its colours and that
// band's alpha in full together.
void writePaperLater(RasterBitmap* b, unsigned char* flags, const unsigned char* paperRow, bool greyPaper) {
  const size_t rowBytes = (size_t)b->width * (b->mode == mono8 ? 1 : 3);
  const bool packed = b->rowSize == (int)rowBytes;
  for (int y = 0; y < b->height;) {
    if (flags[y] != rasterRowPaperLater) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < b->height && flags[end] == rasterRowPaperLater) ++end;
    fillPaperRows(b, y, end, rowBytes, packed, paperRow, greyPaper);
    for (int r = y; r < end; ++r) flags[r] = rasterRowUntouchedPaper;
    y = end;
  }
}

}  // namespace

void Rasterizer::compositeOverPaper(const RasterPixelColor paper, FlattenAlpha alphaAfter) {
  RasterBitmap* b = bitmap;
  // Only an opaque result writes the alpha: otherwise no one reads a flattened row's alpha
  // again (a page readies each row's alpha before drawing there).
  const bool keepAlpha = alphaAfter == FlattenAlpha::opaque;
  unsigned char* flags = pendingRows;
  pendingRows = nullptr;
  // Every colour row is written from here on; rows nothing wrote yet come in by large pages
  // (the alpha plane goes back as the rows are passed, so this holds nothing earlier).
  b->expectWholeColorWrites();
  if (!b->alpha || b->width <= 0 || b->height <= 0) {
    // Nothing to flatten; pending rows are just cleared rows.
    if (flags) {
      for (int y = 0; y < b->height; ++y) {
        if (flags[y]) unpoisonTargetRow(b, y);
        flags[y] = rasterRowUntouched;
      }
    }
    return;
  }
  // Paper in the bitmap's byte order.
  unsigned char p[3] = {paper[0], paper[1], paper[2]};
  if (b->mode == bgr8) std::swap(p[0], p[2]);
  const int w = b->width;
  if (b->mode == mono1) {
    if (flags) {
      pendingRows = flags;
      readyAllRows();
      pendingRows = nullptr;
      for (int y = 0; y < b->height; ++y) flags[y] = rasterRowUntouched;
    }
    for (int y = 0; y < b->height; ++y) {
      unsigned char* row = b->row(y);
      const unsigned char* a = b->alpha + (size_t)y * w;
      for (int x = 0; x < w; ++x) {
        int al = a[x];
        unsigned char bit = (unsigned char)(0x80 >> (x & 7));
        int c = (row[x >> 3] & bit) ? 255 : 0;
        int v = divideBy255(c * al + p[0] * (255 - al));
        if (v >= 128) {
          row[x >> 3] |= bit;
        } else {
          row[x >> 3] &= (unsigned char)~bit;
        }
      }
    }
    if (keepAlpha) memset(b->alpha, 255, (size_t)w * b->height);
    return;
  }
  // Every page ends here, and most of a page is either untouched or painted over: whole rows
  // left untouched are found by comparing their alpha with a clear row and filled with paper
  // in stretches; inside a row, blocks of eight pixels untouched or painted over need no
  // arithmetic, only the partly covered pixels do. Paper of one grey value (white, mostly) is
  // set with memset, which is much quicker than copying a row of paper. When the transparent
  // pixels hold this paper already (the page's rows were readied with it), untouched blocks
  // and rows only become opaque.
  const int nc = b->mode == mono8 ? 1 : 3;
  const bool greyPaper = nc == 1 || (p[0] == p[1] && p[1] == p[2]);
  const bool paperUnder = clearColorUnderClear && memcmp(clearColor, p, (size_t)nc) == 0;
  // Deferred rows were readied with the clear colour, whatever happened later in the page, or
  // owe it over the columns their pendingRowInk entry names (owesPaper).
  const bool paperUnderInk = deferredInk && memcmp(clearColor, p, (size_t)nc) == 0;
  RasterRowSpan* ink = flags ? pendingRowInk : nullptr;
  pendingRowInk = nullptr;
  unsigned char* paperRow = (unsigned char*)memAllocArray(w, nc);
  for (int x = 0; x < w; ++x) memcpy(paperRow + (size_t)x * nc, p, nc);
  auto fillPaper = [&](unsigned char* q, size_t n) {
    if (greyPaper) {
      memset(q, p[0], n);
    } else {
      memcpy(q, paperRow, n);
    }
  };
  // Rows of alpha are compared with these.
  unsigned char* clearRow = (unsigned char*)memAllocArray(w, 2);
  // The ink of a deferred row of several spans.
  unsigned char* inkLine = deferredInk ? (unsigned char*)memAllocArray(w, nc) : nullptr;
  unsigned char* opaqueRow = clearRow + w;
  memset(clearRow, 0, (size_t)w);
  memset(opaqueRow, 255, (size_t)w);
  const size_t rowBytes = (size_t)w * nc;
  // Rows follow each other without padding: a stretch of untouched rows is one block.
  const bool packed = b->rowSize == (int)rowBytes;
  // A row that ends as nothing but paper; rows still pending tell from their flag.
  auto pending = [&](int r) { return flags && flags[r] && flags[r] != rasterRowDeferredInk; };
  auto isClear = [&](int r) {
    if (pending(r)) return flags[r] == rasterRowUntouched;
    return memcmp(b->alpha + (size_t)r * w, clearRow, (size_t)w) == 0;
  };
  // Colours over the paper by alpha for the few inks of deferred rows (text is mostly one or
  // two colours): 256 entries of three bytes each.
  struct InkTable {
    unsigned char ink[3];
    unsigned char v[256 * 3 + 1];  // one spare byte: an entry is read four bytes at a time
  };
  std::vector<InkTable> inkTables;
  auto inkTable = [&](const unsigned char* ink) -> const unsigned char* {
    for (const InkTable& t : inkTables) {
      if (!memcmp(t.ink, ink, (size_t)nc)) return t.v;
    }
    if (inkTables.size() >= 8) inkTables.erase(inkTables.begin());
    inkTables.emplace_back();
    InkTable& t = inkTables.back();
    memset(t.ink, 0, sizeof t.ink);
    t.v[256 * 3] = 0;
    memcpy(t.ink, ink, (size_t)nc);
    for (int al = 0; al < 256; ++al) {
      for (int i = 0; i < nc; ++i)
        t.v[al * 3 + i] = (unsigned char)divideBy255(ink[i] * al + p[i] * (255 - al));
    }
    return t.v;
  };
  // A deferred row whose transparent pixels do not hold the paper yet (openDeferredRow).
  auto owesPaper = [&](int r) { return ink && flags[r] == rasterRowDeferredInk && ink[r].x0 <= ink[r].x1; };
  // Whether row r's real stretch is at least as wide as its spans of deferred ink together.
  auto realStretchLeads = [&](int r) {
    const RasterInkSpan* spans = deferredInk + (size_t)r * rasterMaxInkSpans;
    long long spanWidth = 0;
    for (int k = 0; k < deferredInkCount[r]; ++k) spanWidth += spans[k].x1 - spans[k].x0 + 1;
    return deferredReal[r].x1 - deferredReal[r].x0 + 1 >= spanWidth;
  };
  auto setInk = [&](int r, int x0, int x1) {
    if (ink) ink[r] = {x0, x1};
  };
  // givenBack: the rows above discardFrom are flattened and their alpha is not read again
  // (only rows ahead are looked at); it goes back in stretches of some 64 KB.
  const int discardRows = alphaAfter == FlattenAlpha::givenBack ? std::max(1, 65536 / w) : 0;
  int discardFrom = 0;
  int y = 0;
  while (y < b->height) {
    if (discardRows && y - discardFrom >= discardRows) {
      b->discardAlphaRows(discardFrom, y - 1);
      discardFrom = y;
    }
    unsigned char* a = b->alpha + (size_t)y * w;
    if (flags && flags[y] == rasterRowUntouchedPaper) {
      // Paper and opaque already, from the flattening of an earlier page.
      unpoisonTargetRow(b, y);
      ++y;
      continue;
    }
    if (flags && flags[y] == rasterRowOpaque) {
      // Covered whole and opaque: the colours are final, and the alpha not read.
      if (keepAlpha) {
        unpoisonTargetRow(b, y);
        memset(a, 255, (size_t)w);
      }
      flags[y] = rasterRowUntouchedPicture;
      setInk(y, 0, w - 1);
      ++y;
      continue;
    }
    if (flags && flags[y] == rasterRowUntouchedPicture) {
      // An earlier page's picture, opaque: only its colours go back to paper, where it had ink.
      unpoisonTargetRow(b, y);
      int x0 = 0, x1 = w - 1;
      if (ink) {
        x0 = std::max(x0, ink[y].x0);
        x1 = std::min(x1, ink[y].x1);
      }
      if (x0 <= x1) fillPaper(b->row(y) + (size_t)x0 * nc, (size_t)(x1 - x0 + 1) * nc);
      flags[y] = rasterRowUntouchedPaper;
      ++y;
      continue;
    }
    if (isClear(y)) {
      int end = y + 1;
      while (end < b->height && isClear(end)) ++end;
      // Rows in use that stayed transparent hold the paper already when paperUnder; rows
      // still pending (their bytes stale) never do.
      bool allInUse = paperUnder;
      for (int r = y; r < end && allInUse; ++r) allInUse = !pending(r) && !owesPaper(r);
      // Giving the alpha back, these rows wait for their paper until all the alpha has gone
      // (writePaperLater).
      const bool later = !allInUse && discardRows && flags;
      if (flags) {
        for (int r = y; r < end; ++r) {
          unpoisonTargetRow(b, r);
          flags[r] = later ? rasterRowPaperLater : rasterRowUntouchedPaper;
        }
      }
      // Else nothing to write but the alpha.
      if (!allInUse && !later) fillPaperRows(b, y, end, rowBytes, packed, paperRow, greyPaper);
      // Rows nothing drew on: their alpha may hold no memory yet, and need not when it is
      // left unspecified.
      if (keepAlpha) memset(a, 255, (size_t)w * (size_t)(end - y));
      y = end;
      continue;
    }
    // Drawn on: the next page finds this one's picture. A row whose ink colour waits gets it
    // here, where its alpha is above 0: one span gives every block the same eight pixels of
    // ink, several are laid out in a row of ink first (the colours of pixels outside the spans
    // do not matter: they are transparent).
    bool deferred = flags && flags[y] == rasterRowDeferredInk;
    bool owes = deferred && owesPaper(y);
    const RasterRowSpan owed = owes ? ink[y] : RasterRowSpan{0, -1};
    if (deferred && deferredReal[y].x0 <= deferredReal[y].x1 && realStretchLeads(y)) {
      // Most of the row holds its real colours: the ink left deferred is written (over the
      // paper it owes) and the row flattens as a row in use, whose opaque blocks need no
      // copy of ink.
      if (owes) fillColorSpan(b->row(y), owed.x0, owed.x1, clearColor, nc);
      writeDeferredInk(y);
      deferred = owes = false;
    }
    const bool oneInk = deferred && deferredInkCount[y] == 1 && deferredReal[y].x0 > deferredReal[y].x1;
    if (deferred && !oneInk) deferredInkLine(y, inkLine);
    unsigned char inkRow[3 * 8];
    if (oneInk) {
      for (int k = 0; k < 8; ++k)
        memcpy(inkRow + k * nc, deferredInk[(size_t)y * rasterMaxInkSpans].ink, (size_t)nc);
    }
    // The ink of the eight pixels from x.
    auto inkAt = [&](int x) -> const unsigned char* { return oneInk ? inkRow : inkLine + (size_t)x * nc; };
    if (flags) flags[y] = rasterRowUntouchedPicture;
    unsigned char* row = b->row(y);
    const int rowIndex = y;
    ++y;
    if (memcmp(a, opaqueRow, (size_t)w) == 0) {
      if (deferred) {
        int x = 0;
        for (; x + 8 <= w; x += 8) copyEightPixels(row + (size_t)x * nc, inkAt(x), nc);
        if (x < w) memcpy(row + (size_t)x * nc, inkAt(x), (size_t)(w - x) * nc);
      }
      setInk(rowIndex, 0, w - 1);
      continue;
    }
    if (oneInk && paperUnderInk) {
      // One ink over the paper: a pixel's colour depends on its alpha alone, and the span
      // bounds every pixel above alpha 0 while the others hold the paper. Blocks of eight
      // transparent pixels (the gaps between words, the empty parts of a line's rows) keep
      // the paper, opaque ones take the ink, the others take each pixel from the table.
      const RasterInkSpan& span = deferredInk[(size_t)rowIndex * rasterMaxInkSpans];
      const unsigned char* table = inkTable(span.ink);
      const int x0 = std::max(0, span.x0), x1 = std::min(w - 1, span.x1);
      // Columns that still owe the paper: those outside the span get it here, those inside
      // as the span is written (its transparent blocks too).
      if (owes) {
        fillColorSpan(row, owed.x0, std::min(owed.x1, x0 - 1), p, nc);
        fillColorSpan(row, std::max(owed.x0, x1 + 1), owed.x1, p, nc);
      }
      const bool paperInGaps = owes && owed.x0 <= x1 && owed.x1 >= x0;
      if (nc == 3) {
        if (paperInGaps) {
          inkSpanOverPaper<3, true>(row, a, x0, x1, table, inkRow, paperRow);
        } else {
          inkSpanOverPaper<3, false>(row, a, x0, x1, table, inkRow, paperRow);
        }
      } else if (paperInGaps) {
        inkSpanOverPaper<1, true>(row, a, x0, x1, table, inkRow, paperRow);
      } else {
        inkSpanOverPaper<1, false>(row, a, x0, x1, table, inkRow, paperRow);
      }
      if (keepAlpha) memset(a, 255, (size_t)w);
      setInk(rowIndex, x0, x1);
      continue;
    }
    // Eight pixels at a time: a block untouched gets paper, one painted over stays, and any
    // other is blended pixel by pixel with its alphas, v * a + paper * (255 - a) over 255
    // (v the ink of a deferred row, else the colour there). Weights spread over the colour
    // bytes would be stored in pieces and read whole, which stalls the processor on every
    // block.
    auto blend = [&](unsigned char* q, const unsigned char* ab, int len, const unsigned char* ink) {
      const unsigned char* src = ink ? ink : q;
      for (int k = 0; k < len; ++k) {
        const int al = ab[k];
        for (int i = 0; i < nc; ++i) {
          q[k * nc + i] = (unsigned char)divideBy255(src[k * nc + i] * al + p[i] * (255 - al));
        }
      }
    };
    const unsigned long long opaque8 = ~0ULL;
    int inkFrom = w, inkTo = -1;
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      unsigned long long word;
      memcpy(&word, a + x, 8);
      if (word == opaque8) {
        inkFrom = std::min(inkFrom, x);
        inkTo = x + 7;
        if (deferred) copyEightPixels(row + (size_t)x * nc, inkAt(x), nc);
        continue;
      }
      unsigned char* q = row + (size_t)x * nc;
      if (word == 0) {
        if (!paperUnder || owes) {
          if (nc == 3) {
            memcpy(q, paperRow, 24);
          } else {
            memcpy(q, paperRow, 8);
          }
        }
      } else {
        inkFrom = std::min(inkFrom, x);
        inkTo = x + 7;
        if (nc == 3) {
          blendEight<3>(q, a + x, deferred ? inkAt(x) : q, paperRow);
        } else {
          blendEight<1>(q, a + x, deferred ? inkAt(x) : q, paperRow);
        }
      }
      memcpy(a + x, &opaque8, 8);  // one store: cheaper than asking keepAlpha every block
    }
    if (x < w) {
      inkFrom = std::min(inkFrom, x);
      inkTo = w - 1;
      blend(row + (size_t)x * nc, a + x, w - x, deferred ? inkAt(x) : nullptr);
      if (keepAlpha) memset(a + x, 255, (size_t)(w - x));
    }
    setInk(rowIndex, inkFrom, inkTo);
  }
  if (discardRows && flags) {
    b->discardAlphaRows(discardFrom, b->height - 1);
    writePaperLater(b, flags, paperRow, greyPaper);
  }
  free(inkLine);
  free(clearRow);
  free(paperRow);
}

RasterErrorCode Rasterizer::copyBitmapRegion(RasterBitmap* src, int xSrc, int ySrc, int w, int h) {
  if (src->mode != bitmap->mode) return modeMismatch;
  readyAllRows();
  // Keep the rectangle inside both bitmaps.
  long long cw = w, ch = h;
  if (xSrc < 0) {
    cw += xSrc;
    xSrc = 0;
  }
  if (ySrc < 0) {
    ch += ySrc;
    ySrc = 0;
  }
  cw = std::min(std::min(cw, (long long)src->width - xSrc), (long long)bitmap->width);
  ch = std::min(std::min(ch, (long long)src->height - ySrc), (long long)bitmap->height);
  if (cw <= 0 || ch <= 0) return rasterOk;
  w = (int)cw;
  h = (int)ch;
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = src->row(ySrc + y);
    unsigned char* d = bitmap->row(y);
    switch (bitmap->mode) {
      case mono1:
        for (int i = 0; i < w; ++i) {
          int sb = xSrc + i;
          unsigned char bit = (unsigned char)(0x80 >> (i & 7));
          if (s[sb >> 3] & (0x80 >> (sb & 7))) {
            d[i >> 3] |= bit;
          } else {
            d[i >> 3] &= (unsigned char)~bit;
          }
        }
        break;
      case mono8:
        memcpy(d, s + xSrc, (size_t)w);
        break;
      case rgb8:
      case bgr8:
        memcpy(d, s + (size_t)xSrc * 3, (size_t)w * 3);
        break;
    }
  }
  if (bitmap->alpha) {
    for (int y = 0; y < h; ++y) memset(bitmap->alpha + (size_t)y * bitmap->width, 0, (size_t)w);
  }
  clearColorUnderClear = false;
  return rasterOk;
}
