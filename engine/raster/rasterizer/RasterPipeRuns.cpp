// The specialised run functions of the compositing pipe: the common cases (opaque spans,
// coverage of an opaque colour, coverage with a constant alpha, coverage under a soft mask)
// without the work of the features that are off. Each gives the bytes of the general rules
// under the conditions preparePipe chooses it for, except where noted.

#include "engine/raster/rasterizer/RasterBitmap.h"
#include "engine/raster/rasterizer/Rasterizer.h"
#include "engine/raster/rasterizer/RasterizerImp.h"

namespace {

template <int M>
struct ModeTraits {
  static const int n = (M == mono1 || M == mono8) ? 1 : 3;
};

// Transfer tables in the order of the colour's components.
inline void transferTables(const RasterDrawState* st, int n, const unsigned char* t[3]) {
  if (n == 1) {
    t[0] = st->transferGray;
  } else {
    t[0] = st->transferRed;
    t[1] = st->transferGreen;
    t[2] = st->transferBlue;
  }
}

template <int M>
inline void store(unsigned char* row, const RasterHalftoneScreen* screen, int x, int y, int c0,
                  int c1, int c2) {
  if (M == mono1) {
    unsigned char bit = (unsigned char)(0x80 >> (x & 7));
    if (c0 >= screen->threshold(x, y)) {
      row[x >> 3] |= bit;
    } else {
      row[x >> 3] &= (unsigned char)~bit;
    }
  } else if (M == mono8) {
    row[x] = (unsigned char)c0;
  } else if (M == rgb8) {
    unsigned char* p = row + 3 * x;
    p[0] = (unsigned char)c0;
    p[1] = (unsigned char)c1;
    p[2] = (unsigned char)c2;
  } else {
    unsigned char* p = row + 3 * x;
    p[0] = (unsigned char)c2;
    p[1] = (unsigned char)c1;
    p[2] = (unsigned char)c0;
  }
}

// Destination component k (red, green, blue order) of pixel x.
template <int M>
inline int load(const unsigned char* row, int x, int k) {
  if (M == mono1) return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  if (M == mono8) return row[x];
  if (M == rgb8) return row[3 * x + k];
  return row[3 * x + 2 - k];
}

// Exact quotients n / d for 0 <= n < 2^17 and 1 <= d <= 255 without a divide instruction:
// with m = floor(2^32 / d) + 1 the product's error stays below n / 2^32 < 1 / d, which
// never carries the quotient past an integer.
struct ReciprocalTable {
  unsigned long long m[256];
  ReciprocalTable() {
    m[0] = 0;
    for (int d = 1; d < 256; ++d) m[d] = (1ULL << 32) / (unsigned)d + 1;
  }
};
const ReciprocalTable reciprocals;

inline int divideSmall(int n, int d) {
  return (int)(((unsigned long long)n * reciprocals.m[d]) >> 32);
}

// A solid mono1 run: whole bytes are assembled from the screen and written once.
inline void solidMono1(unsigned char* row, const RasterHalftoneScreen* screen, int x0, int x1,
                       int y, const unsigned char* t, const unsigned char* colors, int c) {
  int x = x0;
  while (x <= x1) {
    int byteIndex = x >> 3;
    unsigned mask = 0, bits = 0;
    do {
      unsigned bit = 0x80u >> (x & 7);
      int v = colors ? t[colors[x - x0]] : c;
      mask |= bit;
      if (v >= screen->threshold(x, y)) bits |= bit;
      ++x;
    } while (x <= x1 && (x & 7));
    row[byteIndex] = (unsigned char)((row[byteIndex] & ~mask) | bits);
  }
}

template <int M>
void runSolid(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
              const unsigned char* colors) {
  const int n = ModeTraits<M>::n;
  const unsigned char* t[3];
  transferTables(r->state, n, t);
  unsigned char* row = r->bitmap->row(y);
  const RasterHalftoneScreen* screen = r->state->screen;
  unsigned char* alphaRow = r->bitmap->alpha ? r->bitmap->alpha + (long long)y * r->bitmap->width : nullptr;
  if (M == mono1 && !alphaRow) {
    solidMono1(row, screen, x0, x1, y, t[0], colors, t[0][pipe->color[0]]);
    return;
  }
  if (colors) {
    for (int x = x0; x <= x1; ++x, colors += n) {
      if (n == 1) {
        store<M>(row, screen, x, y, t[0][colors[0]], 0, 0);
      } else {
        store<M>(row, screen, x, y, t[0][colors[0]], t[1][colors[1]], t[2][colors[2]]);
      }
    }
  } else {
    int c0 = t[0][pipe->color[0]];
    int c1 = n == 3 ? t[1][pipe->color[1]] : 0;
    int c2 = n == 3 ? t[2][pipe->color[2]] : 0;
    for (int x = x0; x <= x1; ++x) store<M>(row, screen, x, y, c0, c1, c2);
  }
  if (alphaRow && x0 <= x1) {
    for (int x = x0; x <= x1; ++x) alphaRow[x] = 255;
  }
}

// Normal compositing of a source alpha over the destination, without soft mask, groups or
// blend mode. MaskMode 0: aSrc = shape (alphaIn 255); 1: aSrc = alphaIn x shape; 2: soft
// mask, aSrc = shape x mask; 3: soft mask, aSrc = alphaIn x (shape x mask). Division: the
// result always takes the quotient formula (the BGR8 functions, which truncate where the
// general rules round when the result alpha is 255).
template <int M, int MaskMode, bool Division>
void runShapedImpl(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
                   const unsigned char* shape, const unsigned char* colors) {
  const int n = ModeTraits<M>::n;
  if (x0 > x1) return;
  if (shape) {
    while (x0 <= x1 && *shape == 0) {
      ++x0;
      ++shape;
      if (colors) colors += n;
    }
    if (x0 > x1) return;
  }
  const RasterDrawState* st = r->state;
  const unsigned char* t[3];
  transferTables(st, n, t);
  RasterBitmap* bitmap = r->bitmap;
  unsigned char* row = bitmap->row(y);
  const RasterHalftoneScreen* screen = st->screen;
  unsigned char* alphaRow = bitmap->alpha ? bitmap->alpha + (long long)y * bitmap->width : nullptr;
  const unsigned char* maskRow = MaskMode >= 2 ? st->softMask->row(y) : nullptr;
  const int alphaIn = pipe->alphaIn;
  for (int x = x0; x <= x1; ++x) {
    int i = x - x0;
    int s = shape ? shape[i] : 255;
    if (s == 0) continue;
    int aSrc;
    if (MaskMode == 0) {
      aSrc = s;
    } else if (MaskMode == 1) {
      aSrc = divideBy255(alphaIn * s);
    } else {
      int m = maskRow[x];
      if (m == 0) continue;
      aSrc = divideBy255(m * s);
      if (MaskMode == 3) aSrc = divideBy255(alphaIn * aSrc);
    }
    const unsigned char* c = colors ? colors + i * n : pipe->color;
    if (aSrc == 255) {
      // Full coverage: the result alpha is 255 and the colour is the source's, whatever
      // the destination (the interior of every opaque fill).
      if (n == 1) {
        store<M>(row, screen, x, y, t[0][c[0]], 0, 0);
      } else {
        store<M>(row, screen, x, y, t[0][c[0]], t[1][c[1]], t[2][c[2]]);
      }
      if (alphaRow) alphaRow[x] = 255;
      continue;
    }
    int aDest = alphaRow ? alphaRow[x] : 255;
    int aI = aSrc + aDest - divideBy255(aSrc * aDest);
    int out[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
      int cs = c[k];
      int v;
      if (aI == 0) {
        v = 0;  // nothing to weigh: also keeps the quotient from dividing by zero
      } else if (Division) {
        v = t[k][(unsigned char)divideSmall((aI - aSrc) * load<M>(row, x, k) + aSrc * cs, aI)];
      } else if (aI == aSrc) {
        v = t[k][cs];
      } else if (aI == 255) {
        v = t[k][colorMix(aSrc, load<M>(row, x, k), cs)];
      } else {
        v = t[k][divideSmall((aI - aSrc) * load<M>(row, x, k) + aSrc * cs, aI)];
      }
      out[k] = v;
    }
    store<M>(row, screen, x, y, out[0], out[1], out[2]);
    if (alphaRow) alphaRow[x] = (unsigned char)aI;
  }
}

}  // namespace

#define KV_RUN(name, call)                                                                     \
  void name(Rasterizer* r, const RasterCompositePipe* p, int x0, int x1, int y,               \
            const unsigned char* shape, const unsigned char* colors) {                        \
    (void)shape;                                                                               \
    call;                                                                                      \
  }

// The shape row is ignored: solid runs come from operations without coverage.
KV_RUN(runSolidMono1, (runSolid<mono1>(r, p, x0, x1, y, colors)))
KV_RUN(runSolidMono8, (runSolid<mono8>(r, p, x0, x1, y, colors)))
KV_RUN(runSolidRGB8, (runSolid<rgb8>(r, p, x0, x1, y, colors)))
KV_RUN(runSolidBGR8, (runSolid<bgr8>(r, p, x0, x1, y, colors)))
KV_RUN(runShapedMono1, (runShapedImpl<mono1, 0, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runShapedMono8, (runShapedImpl<mono8, 0, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runShapedRGB8, (runShapedImpl<rgb8, 0, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runShapedBGR8, (runShapedImpl<bgr8, 0, true>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runShapedAlphaMono1, (runShapedImpl<mono1, 1, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runShapedAlphaMono8, (runShapedImpl<mono8, 1, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runShapedAlphaRGB8, (runShapedImpl<rgb8, 1, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runShapedAlphaBGR8, (runShapedImpl<bgr8, 1, true>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runSoftMaskedMono8, (runShapedImpl<mono8, 2, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runSoftMaskedRGB8, (runShapedImpl<rgb8, 2, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runSoftMaskedAlphaMono8, (runShapedImpl<mono8, 3, false>(r, p, x0, x1, y, shape, colors)))
KV_RUN(runSoftMaskedAlphaRGB8, (runShapedImpl<rgb8, 3, false>(r, p, x0, x1, y, shape, colors)))
#undef KV_RUN
