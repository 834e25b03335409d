// The specialised run functions of the compositing pipe: the common cases (opaque spans,
// coverage of an opaque colour, coverage with a constant alpha, coverage under a soft mask)
// without the work of the features that are off. Each gives the bytes of the general rules
// under the conditions preparePipe chooses it for, except where noted.

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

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
inline void store(unsigned char* row, const RasterHalftoneScreen* screen, int x, int y, int c0, int c1,
                  int c2) {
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

// Exact quotients n / d for 0 <= n <= 255 * d and 1 <= d <= 255 in 32 bits, without a divide
// instruction: with m = floor(2^24 / d) + 1 the product stays below 2^32 and its error below
// n / 2^24 < 1 / d (n * d < 2^24), which never carries the quotient past an integer. Every
// quotient of the pipe is of this form: a weighted mean of bytes over the sum of the weights.
//
// Where the general rules round instead (colorMix at a result alpha of 255: (N + (N >> 8) +
// 128) >> 8), the same expression ((N + (add & mask)) * mul) >> 24 serves with mul = 2^16
// and an all-ones mask, so a run picks the formula by table instead of by a branch: whether
// a pixel ends opaque follows no pattern a branch predictor could learn. (Those products
// stay below 2^32 too.)
struct MeanTable {
  unsigned mul[256];
  unsigned roundMask[256];
  explicit MeanTable(bool roundAt255) {
    mul[0] = roundMask[0] = 0;
    for (int d = 1; d < 256; ++d) {
      mul[d] = (1u << 24) / (unsigned)d + 1;
      roundMask[d] = 0;
    }
    if (roundAt255) {
      mul[255] = 1u << 16;
      roundMask[255] = ~0u;
    }
  }
};
const MeanTable truncatedMeans(false);
const MeanTable pipeMeans(true);

// N / d (or, at d 255 with the pipe's table, N / 255 rounded as colorMix rounds).
inline unsigned weightedMean(unsigned N, unsigned mul, unsigned roundMask) {
  return ((N + (((N >> 8) + 128) & roundMask)) * mul) >> 24;
}

inline int divideSmall(int n, int d) { return (int)(((unsigned)n * truncatedMeans.mul[d]) >> 24); }

// A solid mono1 run: whole bytes are assembled from the screen and written once.
inline void solidMono1(unsigned char* row, const RasterHalftoneScreen* screen, int x0, int x1, int y,
                       const unsigned char* t, const unsigned char* colors, int c) {
  const unsigned char* thresholds = screen->mat + ((y & screen->sizeM1) << screen->log2Size);
  const int sizeM1 = screen->sizeM1;
  int x = x0;
  while (x <= x1) {
    int byteIndex = x >> 3;
    unsigned mask = 0, bits = 0;
    do {
      unsigned bit = 0x80u >> (x & 7);
      int v = colors ? t[colors[x - x0]] : c;
      mask |= bit;
      if (v >= thresholds[x & sizeM1]) bits |= bit;
      ++x;
    } while (x <= x1 && (x & 7));
    row[byteIndex] = (unsigned char)((row[byteIndex] & ~mask) | bits);
  }
}

// A shaped mono1 run (no alpha plane, so every result alpha is 255 and the colour is
// colorMix of the destination's 0 or 255 and the source): whole bytes are assembled from the
// screen and written once. MaskMode 0: aSrc = shape; 1: aSrc = alphaIn x shape.
template <int MaskMode>
void shapedMono1(unsigned char* row, const RasterHalftoneScreen* screen, int x0, int x1, int y,
                 const unsigned char* t, const unsigned char* shape, const unsigned char* colors, int color,
                 int alphaIn) {
  const unsigned char* thresholds = screen->mat + ((y & screen->sizeM1) << screen->log2Size);
  const int sizeM1 = screen->sizeM1;
  int x = x0;
  while (x <= x1) {
    int byteIndex = x >> 3;
    unsigned old = row[byteIndex];
    unsigned mask = 0, bits = 0;
    do {
      int i = x - x0;
      int s = shape ? shape[i] : 255;
      if (s) {
        unsigned bit = 0x80u >> (x & 7);
        int aSrc = MaskMode == 0 ? s : divideBy255(alphaIn * s);
        int c = colors ? colors[i] : color;
        int d = (old & bit) ? 255 : 0;
        mask |= bit;
        if (t[colorMix(aSrc, d, c)] >= thresholds[x & sizeM1]) bits |= bit;
      }
      ++x;
    } while (x <= x1 && (x & 7));
    row[byteIndex] = (unsigned char)((old & ~mask) | bits);
  }
}

template <int M>
void runSolid(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
              const unsigned char* colors) {
  const int n = ModeTraits<M>::n;
  if (x0 > x1) return;
  r->readyRow(y);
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
// The byte modes with an alpha plane (every byte-mode target these functions are chosen
// for): the same rules walking the row, alpha, shape and mask pointers together, each
// destination pixel read once. The quotient weighs the destination by aI - aSrc, so the
// case aI == aSrc (nothing under the source) needs no branch of its own: it gives the source.
template <int M, int MaskMode, bool Division>
void runShapedBytes(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
                    const unsigned char* shape, const unsigned char* colors) {
  const int n = ModeTraits<M>::n;
  // Destination byte of the red (or grey), green and blue components.
  const int iR = M == bgr8 ? 2 : 0, iB = M == bgr8 ? 0 : 2;
  const RasterDrawState* st = r->state;
  const unsigned char* t[3];
  transferTables(st, n, t);
  RasterBitmap* bitmap = r->bitmap;
  unsigned char* p = bitmap->row(y) + n * x0;
  unsigned char* a = bitmap->alpha + (long long)y * bitmap->width + x0;
  const unsigned char* mk = MaskMode >= 2 ? st->softMask->row(y) + x0 : nullptr;
  const int alphaIn = pipe->alphaIn;
  const int count = x1 - x0 + 1;
  // Without a colour row the pipe's colour is read from a copy on the stack: the byte stores
  // into the bitmap could alias the pipe, so its bytes would be read again for every pixel.
  unsigned char pipeColor[3] = {pipe->color[0], pipe->color[1], pipe->color[2]};
  const int colorStep = colors ? n : 0;
  const unsigned char* c = colors ? colors : pipeColor;
  const unsigned char source[3] = {t[0][pipeColor[0]], n == 3 ? t[1][pipeColor[1]] : (unsigned char)0,
                                   n == 3 ? t[2][pipeColor[2]] : (unsigned char)0};
  // The alphas of a stretch of pixels come first, in a loop of their own that compilers
  // vectorise (no branches, no dependence on the colours); the colours follow per pixel.
  const int chunk = 64;
  short srcAlpha[chunk];  // -1: the pixel is left alone (zero shape or zero mask byte)
  short resultAlpha[chunk];
  const MeanTable& means = Division ? truncatedMeans : pipeMeans;
  for (int start = 0; start < count; start += chunk) {
    const int len = count - start < chunk ? count - start : chunk;
    const unsigned char* sh = shape ? shape + start : nullptr;
    unsigned char* al = a + start;
    unsigned destAny = 0;
    for (int i = 0; i < len; ++i) {
      int s = sh ? sh[i] : 255;
      int v;
      if (MaskMode == 0) {
        v = s;
      } else if (MaskMode == 1) {
        v = divideBy255(alphaIn * s);
      } else {
        int m = mk[start + i];
        v = divideBy255(m * s);
        if (MaskMode == 3) v = divideBy255(alphaIn * v);
        s = m == 0 ? 0 : s;
      }
      int aDest = al[i];
      destAny |= (unsigned)aDest;
      int aI = v + aDest - divideBy255(v * aDest);
      srcAlpha[i] = (short)(s == 0 ? -1 : v);
      resultAlpha[i] = (short)aI;
      al[i] = (unsigned char)(s == 0 ? aDest : aI);
    }
    if (destAny == 0 && !colors) {
      // Nothing under the stretch (text and shapes on the transparent page): each pixel is
      // left alone, or gets the source (0 where its alpha rounds to 0). Coverage of glyph
      // edges follows no pattern a branch predictor could learn, so the pixels to paint are
      // listed first without a branch, then painted.
      const unsigned char src[3] = {source[iR == 0 ? 0 : 2], source[1], source[iR == 0 ? 2 : 0]};
      unsigned char painted[chunk];
      int count = 0;
      for (int i = 0; i < len; ++i) {
        painted[count] = (unsigned char)i;
        count += srcAlpha[i] >= 0;
      }
      for (int j = 0; j < count; ++j) {
        const int i = painted[j];
        unsigned char* q = p + n * i;
        if (srcAlpha[i] > 0) {
          q[0] = src[0];
          if (n == 3) {
            q[1] = src[1];
            q[2] = src[2];
          }
        } else {
          q[0] = 0;
          if (n == 3) q[1] = q[2] = 0;
        }
      }
      p += n * len;
      continue;
    }
    // Per pixel: left alone, or the source itself when nothing lies under it (aI == aSrc:
    // the transparent page under text and most shapes, and every pixel of full coverage, as
    // aSrc 255 gives aI 255), or the weighted mean N / aI, N = (aI - aSrc) dest + aSrc src
    // (see MeanTable). aI 0 only comes with aSrc 0 and is stored as 0, not through the
    // transfer. Every byte is read before any is written (a store could alias the colour
    // row).
    auto composite = [&](auto sourceOf) {
      for (int i = 0; i < len; ++i, p += n, c += colorStep) {
        const int aSrc = srcAlpha[i];
        if (aSrc < 0) continue;
        const int aI = resultAlpha[i];
        if (aI == aSrc) {
          if (aI == 0) {
            p[0] = 0;
            if (n == 3) p[1] = p[2] = 0;
          } else {
            unsigned char v[3];
            sourceOf(v);
            p[iR] = v[0];
            if (n == 3) {
              p[1] = v[1];
              p[iB] = v[2];
            }
          }
          continue;
        }
        const unsigned wD = (unsigned)(aI - aSrc), wS = (unsigned)aSrc;
        const unsigned mul = means.mul[aI], roundMask = means.roundMask[aI];
        auto mean = [&](unsigned d, unsigned src) { return weightedMean(wD * d + wS * src, mul, roundMask); };
        if (n == 1) {
          p[0] = t[0][mean(p[0], c[0])];
        } else {
          unsigned dR = p[iR], dG = p[1], dB = p[iB], sR = c[0], sG = c[1], sB = c[2];
          unsigned vR = t[0][mean(dR, sR)], vG = t[1][mean(dG, sG)], vB = t[2][mean(dB, sB)];
          p[iR] = (unsigned char)vR;
          p[1] = (unsigned char)vG;
          p[iB] = (unsigned char)vB;
        }
      }
    };
    if (colors) {
      composite([&](unsigned char* v) {
        v[0] = t[0][c[0]];
        if (n == 3) {
          v[1] = t[1][c[1]];
          v[2] = t[2][c[2]];
        }
      });
    } else {
      // One colour: transferred once, not looked up for every pixel.
      composite([&](unsigned char* v) {
        v[0] = source[0];
        v[1] = source[1];
        v[2] = source[2];
      });
    }
  }
}

// The number of pixels from the first on (at most count) equal to the first in alpha and
// colour: eight at a time while whole blocks match.
inline int equalPixels(const unsigned char* a, const unsigned char* p, int n, int count) {
  unsigned long long alphas = 0x0101010101010101ULL * a[0];
  unsigned long long pattern[3];
  unsigned char* bytes = (unsigned char*)pattern;
  for (int k = 0; k < 8; ++k) memcpy(bytes + k * n, p, (size_t)n);
  int j = 1;
  if (count >= 9) {
    // The block after the first pixel, then whole blocks.
    for (j = 0; j + 8 <= count; j += 8) {
      unsigned long long w[4];
      memcpy(w, a + j, 8);
      memcpy(w + 1, p + (size_t)n * j, (size_t)n * 8);
      if (w[0] != alphas || w[1] != pattern[0] || (n == 3 && (w[2] != pattern[1] || w[3] != pattern[2])))
        break;
    }
    if (j == 0) j = 1;
  }
  while (j < count && a[j] == a[0] && !memcmp(p + (size_t)n * j, p, (size_t)n)) ++j;
  return j;
}

// Full coverage of one colour at a constant alpha below 255 over a byte target with an alpha
// plane: the rules of runShapedBytes, MaskMode 1, without a shape or colour row. The result
// of a pixel depends only on its own alpha and colour, and such fills mostly cover what
// earlier fills left flat (shadows and fades drawn as stacks of translucent shapes), so each
// stretch of equal pixels is worked out once and filled.
template <int M, bool Division>
void fillConstantAlpha(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y) {
  const int n = ModeTraits<M>::n;
  const int iR = M == bgr8 ? 2 : 0, iB = M == bgr8 ? 0 : 2;
  const unsigned char* t[3];
  transferTables(r->state, n, t);
  RasterBitmap* bitmap = r->bitmap;
  unsigned char* row = bitmap->row(y);
  unsigned char* a = bitmap->alpha + (long long)y * bitmap->width;
  const MeanTable& means = Division ? truncatedMeans : pipeMeans;
  const unsigned c0 = pipe->color[0], c1 = n == 3 ? pipe->color[1] : 0, c2 = n == 3 ? pipe->color[2] : 0;
  const unsigned char source[3] = {t[0][c0], n == 3 ? t[1][c1] : (unsigned char)0,
                                   n == 3 ? t[2][c2] : (unsigned char)0};
  const int aSrc = divideBy255(pipe->alphaIn * 255);
  for (int x = x0; x <= x1;) {
    unsigned char* p = row + (size_t)n * x;
    const int len = equalPixels(a + x, p, n, x1 - x + 1);
    const int aDest = a[x];
    const int aI = aSrc + aDest - divideBy255(aSrc * aDest);
    unsigned char v[3] = {0, 0, 0};
    if (aI == aSrc) {
      // Nothing under the source: the source itself (0 where its alpha is 0).
      if (aI) {
        v[iR] = source[0];
        v[1] = source[1];
        v[iB] = source[2];
      }
    } else {
      const unsigned wD = (unsigned)(aI - aSrc), wS = (unsigned)aSrc;
      const unsigned mul = means.mul[aI], roundMask = means.roundMask[aI];
      auto mean = [&](unsigned d, unsigned src) { return weightedMean(wD * d + wS * src, mul, roundMask); };
      if (n == 1) {
        v[0] = t[0][mean(p[0], c0)];
      } else {
        v[iR] = t[0][mean(p[iR], c0)];
        v[1] = t[1][mean(p[1], c1)];
        v[iB] = t[2][mean(p[iB], c2)];
      }
    }
    memset(a + x, aI, (size_t)len);
    fillColorSpan(row, x, x + len - 1, v, n);
    x += len;
  }
}

// The source colours (transferred) and full alpha over x0..x1 of row y of a byte target with
// an alpha plane: what the shaped rules give wherever the source alpha is 255.
template <int M>
void storeSource(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
                 const unsigned char* colors) {
  const int n = ModeTraits<M>::n;
  const int iR = M == bgr8 ? 2 : 0, iB = M == bgr8 ? 0 : 2;
  const unsigned char* t[3];
  transferTables(r->state, n, t);
  RasterBitmap* bitmap = r->bitmap;
  unsigned char* p = bitmap->row(y) + (size_t)n * x0;
  const int count = x1 - x0 + 1;
  if (colors) {
    for (int i = 0; i < count; ++i, p += n, colors += n) {
      unsigned char v0 = t[0][colors[0]];
      if (n == 3) {
        unsigned char v1 = t[1][colors[1]], v2 = t[2][colors[2]];
        p[iR] = v0;
        p[1] = v1;
        p[iB] = v2;
      } else {
        p[0] = v0;
      }
    }
  } else if (n == 1) {
    memset(p, t[0][pipe->color[0]], (size_t)count);
  } else {
    const unsigned char c0 = t[0][pipe->color[0]], c1 = t[1][pipe->color[1]], c2 = t[2][pipe->color[2]];
    for (int i = 0; i < count; ++i, p += 3) {
      p[iR] = c0;
      p[1] = c1;
      p[iB] = c2;
    }
  }
  memset(bitmap->alpha + (long long)y * bitmap->width + x0, 255, (size_t)count);
}

// Coverage of the pipe's one colour onto a row of the transparent page that can keep its ink
// colour deferred (Rasterizer::deferInk): only the alphas change. Where the row already has
// alpha, the normal rule mixes the colour with itself, which gives it back exactly, as long
// as the transfer leaves the colour as it is; otherwise the row is written as usual (or, for
// inkWriteInPlace, the columns whose colours deferInk has just written). A null shape is full
// coverage.
template <int M>
Rasterizer::DeferResult deferAlphaOnly(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
                                       const unsigned char* shape) {
  const int n = ModeTraits<M>::n;
  const unsigned char* t[3];
  transferTables(r->state, n, t);
  unsigned char ink[3] = {t[0][pipe->color[0]], 0, 0};
  for (int k = 1; k < n; ++k) ink[k] = t[k][pipe->color[k]];
  for (int k = 0; k < n; ++k) {
    if (ink[k] != pipe->color[k]) return Rasterizer::inkRowReady;
  }
  if (M == bgr8) std::swap(ink[0], ink[2]);
  // The span the coverage reaches (it starts covered).
  if (shape) x1 = std::max(x0, x1 - zeroBytesAtEnd(shape, x1 - x0 + 1));
  const Rasterizer::DeferResult got = r->deferInk(y, x0, x1, ink);
  if (got != Rasterizer::inkDeferred) return got;
  unsigned char* a = r->bitmap->alpha + (size_t)y * r->bitmap->width + x0;
  const int count = x1 - x0 + 1;
  if (!shape) {
    memset(a, 255, (size_t)count);
    return got;
  }
  // Eight pixels at a time where the rule needs no arithmetic: no coverage leaves the alpha,
  // and coverage over alpha 0 (most of a text row) or full coverage gives the coverage.
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    unsigned long long s8, d8;
    memcpy(&s8, shape + i, 8);
    if (s8 == 0) continue;
    memcpy(&d8, a + i, 8);
    if (d8 == 0 || s8 == ~0ULL) {
      memcpy(a + i, &s8, 8);
      continue;
    }
    for (int k = i; k < i + 8; ++k) {
      const int s = shape[k], d = a[k];
      a[k] = (unsigned char)(s + d - divideBy255(s * d));
    }
  }
  for (; i < count; ++i) {
    const int s = shape[i], d = a[i];
    a[i] = (unsigned char)(s + d - divideBy255(s * d));
  }
  return got;
}

template <int M, int MaskMode, bool Division>
void runShapedImpl(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
                   const unsigned char* shape, const unsigned char* colors) {
  const int n = ModeTraits<M>::n;
  if (x0 > x1) return;
  if (shape) {
    const int skip = zeroBytesAtStart(shape, x1 - x0 + 1);
    if (skip > x1 - x0) return;
    x0 += skip;
    shape += skip;
    if (colors) colors += (size_t)skip * n;
  }
  Rasterizer::DeferResult deferred = Rasterizer::inkRowReady;
  if (MaskMode == 0 && M != mono1 && !colors && r->pendingRows && r->pendingRows[y]) {
    deferred = deferAlphaOnly<M>(r, pipe, x0, x1, y, shape);
    if (deferred == Rasterizer::inkDeferred) return;
  }
  if (deferred != Rasterizer::inkWriteInPlace) r->readyRow(y);
  if (M != mono1 && r->bitmap->alpha) {
    // Full coverage of an opaque source gives the source and full alpha whatever lies under
    // it: the interior of every fill, written without the arithmetic.
    if (!shape) {
      if (MaskMode == 0) {
        storeSource<M>(r, pipe, x0, x1, y, colors);
      } else if (MaskMode == 1 && !colors) {
        fillConstantAlpha<M, Division>(r, pipe, x0, x1, y);
      } else {
        runShapedBytes<M, MaskMode, Division>(r, pipe, x0, x1, y, shape, colors);
      }
      return;
    }
    // Coverage rows come in stretches: zero (glyph rows are mostly gaps), full (the inside
    // of shapes) and partial. They are told apart eight bytes at a time; zero stretches
    // leave their pixels alone, full ones take the source (of an opaque source) or are
    // filled at the constant alpha (of one colour).
    const int count = x1 - x0 + 1;
    const bool fullStretches = MaskMode == 0 || (MaskMode == 1 && !colors);
    auto kindAt = [&](int i) {
      unsigned long long w;
      memcpy(&w, shape + i, 8);
      return w == 0 ? 0 : fullStretches && w == ~0ULL ? 1 : 2;
    };
    int i = 0;
    while (i < count) {
      if (i + 8 > count) {
        runShapedBytes<M, MaskMode, Division>(r, pipe, x0 + i, x1, y, shape + i,
                                              colors ? colors + (size_t)i * n : nullptr);
        break;
      }
      const int kind = kindAt(i);
      int j = i + 8;
      while (j + 8 <= count && kindAt(j) == kind) j += 8;
      if (kind == 2 && j + 8 > count) j = count;
      const unsigned char* c = colors ? colors + (size_t)i * n : nullptr;
      if (kind == 1 && MaskMode == 0) {
        storeSource<M>(r, pipe, x0 + i, x0 + j - 1, y, c);
      } else if (kind == 1) {
        fillConstantAlpha<M, Division>(r, pipe, x0 + i, x0 + j - 1, y);
      } else if (kind == 2) {
        runShapedBytes<M, MaskMode, Division>(r, pipe, x0 + i, x0 + j - 1, y, shape + i, c);
      }
      i = j;
    }
    return;
  }
  if (M == mono1 && MaskMode <= 1 && !r->bitmap->alpha) {
    shapedMono1<MaskMode>(r->bitmap->row(y), r->state->screen, x0, x1, y, r->state->transferGray, shape,
                          colors, pipe->color[0], pipe->alphaIn);
    return;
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

#define KV_RUN(name, call)                                                                                  \
  void name(Rasterizer* r, const RasterCompositePipe* p, int x0, int x1, int y, const unsigned char* shape, \
            const unsigned char* colors) {                                                                  \
    (void)shape;                                                                                            \
    call;                                                                                                   \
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
