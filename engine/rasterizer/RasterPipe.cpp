// The compositing pipe: choosing a run function, and the general rules every run function
// reproduces. The specialised run functions are in RasterPipeRuns.cpp.

#include <cstring>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

void Rasterizer::preparePipe(RasterCompositePipe* pipe, const RasterPixelColor* color, int alphaIn,
                             bool withShape, bool groupCorrection) {
  RasterDrawState* s = state;
  pipe->alphaIn = (unsigned char)alphaIn;
  if (color) memcpy(pipe->color, *color, sizeof(RasterPixelColor));
  bool plain =
      pipe->alphaIn == 255 && !s->softMask && !s->nonIsolatedGroup && !s->knockoutGroup && !groupCorrection;
  // Only a plain pipe is sure to leave every pixel it gives alpha 0 alone (its source alpha is
  // the shape, and zero shape is skipped).
  if (!plain) clearColorUnderClear = false;
  pipe->opaque = plain && !withShape;
  pipe->coverageOnly = plain && withShape;
  pipe->groupCorrection = groupCorrection;
  bool three = nComps == 3;
  if (pipe->opaque) {
    pipe->compositeKind = three ? opaqueBlend3 : opaqueBlend1;
  } else if (!s->blendFunction) {
    pipe->compositeKind = three ? normal3 : normal1;
  } else {
    pipe->compositeKind = three ? blend3 : blend1;
  }

  RasterPixelMode mode = bitmap->mode;
  bool hasAlpha = bitmap->alpha != nullptr;
  // The specialised functions cover mono1 without an alpha plane and the byte modes with one.
  bool fits = mode == mono1 ? !hasAlpha : hasAlpha;
  static const RasterPipeRunFn general[4] = {runGeneralMono1, runGeneralMono8, runGeneralRGB8,
                                             runGeneralBGR8};
  static const RasterPipeRunFn solid[4] = {runSolidMono1, runSolidMono8, runSolidRGB8, runSolidBGR8};
  static const RasterPipeRunFn shaped[4] = {runShapedMono1, runShapedMono8, runShapedRGB8, runShapedBGR8};
  static const RasterPipeRunFn shapedAlpha[4] = {runShapedAlphaMono1, runShapedAlphaMono8, runShapedAlphaRGB8,
                                                 runShapedAlphaBGR8};
  pipe->runFunction = general[mode];
  bool backdropAlpha = s->nonIsolatedGroup && groupBackdrop && groupBackdrop->alpha;
  if (pipe->opaque && !s->blendFunction) {
    if (fits) pipe->runFunction = solid[mode];
  } else if (pipe->coverageOnly && !s->blendFunction) {
    if (fits) pipe->runFunction = shaped[mode];
  } else if (!pipe->opaque && !s->softMask) {
    // Without a shape (images and fills at a constant alpha) the shaped functions take full
    // coverage, which gives the general rules' bytes in the modes that round as they do.
    bool shapeFits = withShape || mode == mono8 || mode == rgb8;
    if (shapeFits && !backdropAlpha && !s->knockoutGroup && !s->blendFunction && !groupCorrection && fits) {
      pipe->runFunction = shapedAlpha[mode];
    }
  } else if (!pipe->opaque && s->softMask) {
    if (!s->hasMatte && !backdropAlpha && !s->knockoutGroup && !s->blendFunction && !groupCorrection &&
        hasAlpha) {
      bool full = pipe->alphaIn == 255;
      if (mode == mono8) pipe->runFunction = full ? runSoftMaskedMono8 : runSoftMaskedAlphaMono8;
      if (mode == rgb8) pipe->runFunction = full ? runSoftMaskedRGB8 : runSoftMaskedAlphaRGB8;
    }
  }
}

namespace {

// The set bits of each nibble of a byte of the anti-aliasing buffer, which holds the
// sub-samples of two pixels: the left pixel's (high nibble) count in the high byte, the right
// pixel's in the low byte, so that the counts of both pixels add up in one sum.
struct NibblePairCounts {
  unsigned short n[256];
  NibblePairCounts() {
    for (int b = 0; b < 256; ++b) {
      int hi = 0, lo = 0;
      for (int i = 0; i < 4; ++i) {
        hi += (b >> (4 + i)) & 1;
        lo += (b >> i) & 1;
      }
      n[b] = (unsigned short)(hi << 8 | lo);
    }
  }
};
const NibblePairCounts nibblePairCounts;

}  // namespace

void Rasterizer::emitCoverageRow(const RasterCompositePipe* pipe, int x0, int x1, int y,
                                 const unsigned char* colors) {
  if (x0 > x1 || !aaBuffer) return;
  const unsigned char* p = aaBuffer->data;
  const int rs = aaBuffer->rowSize;
  const unsigned short* pairs = nibblePairCounts.n;
  int x = x0;
  if (x & 1) {
    lineBuffer[x] = aaAlphaTable[aaCoverage(aaBuffer, x)];
    ++x;
  }
  // Two pixels (one byte of each of the four sub-sample rows) at a time.
  auto pair = [&](int x) {
    const unsigned char* b = p + (x >> 1);
    const unsigned b0 = b[0], b1 = b[rs], b2 = b[2 * rs], b3 = b[3 * rs];
    if ((b0 & b1 & b2 & b3) == 255) {
      lineBuffer[x] = lineBuffer[x + 1] = aaAlphaTable[16];
    } else if ((b0 | b1 | b2 | b3) == 0) {
      lineBuffer[x] = lineBuffer[x + 1] = 0;
    } else {
      unsigned c = pairs[b0] + pairs[b1] + pairs[b2] + pairs[b3];
      lineBuffer[x] = aaAlphaTable[c >> 8];
      lineBuffer[x + 1] = aaAlphaTable[c & 255];
    }
  };
  // Sixteen pixels at once where the four rows are wholly set or wholly clear (the inside of
  // shapes and the gaps between them).
  for (; x + 15 <= x1; x += 16) {
    const unsigned char* b = p + (x >> 1);
    unsigned long long w0, w1, w2, w3;
    memcpy(&w0, b, 8);
    memcpy(&w1, b + rs, 8);
    memcpy(&w2, b + 2 * rs, 8);
    memcpy(&w3, b + 3 * rs, 8);
    if ((w0 & w1 & w2 & w3) == ~0ULL) {
      memset(lineBuffer + x, aaAlphaTable[16], 16);
    } else if ((w0 | w1 | w2 | w3) == 0) {
      memset(lineBuffer + x, 0, 16);
    } else {
      for (int k = 0; k < 16; k += 2) pair(x + k);
    }
  }
  for (; x < x1; x += 2) pair(x);
  if (x == x1) lineBuffer[x] = aaAlphaTable[aaCoverage(aaBuffer, x)];
  pipe->runFunction(this, pipe, x0, x1, y, lineBuffer + x0, colors);
}

namespace {

// A pixel of a bitmap of mode M as red, green, blue (grey modes: c[0]).
template <int M>
inline void readPixel(const RasterBitmap* b, int x, int y, unsigned char* c) {
  const unsigned char* row = b->row(y);
  if (M == mono1) {
    c[0] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  } else if (M == mono8) {
    c[0] = row[x];
  } else if (M == rgb8) {
    c[0] = row[3 * x];
    c[1] = row[3 * x + 1];
    c[2] = row[3 * x + 2];
  } else {
    c[0] = row[3 * x + 2];
    c[1] = row[3 * x + 1];
    c[2] = row[3 * x];
  }
}

template <int M>
inline void writePixel(RasterBitmap* b, const RasterHalftoneScreen* screen, int x, int y,
                       const unsigned char* c) {
  unsigned char* row = b->row(y);
  if (M == mono1) {
    unsigned char bit = (unsigned char)(0x80 >> (x & 7));
    if (c[0] >= screen->threshold(x, y)) {
      row[x >> 3] |= bit;
    } else {
      row[x >> 3] &= (unsigned char)~bit;
    }
  } else if (M == mono8) {
    row[x] = c[0];
  } else if (M == rgb8) {
    row[3 * x] = c[0];
    row[3 * x + 1] = c[1];
    row[3 * x + 2] = c[2];
  } else {
    row[3 * x] = c[2];
    row[3 * x + 1] = c[1];
    row[3 * x + 2] = c[0];
  }
}

template <int M>
void runGeneral(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
                const unsigned char* shape, const unsigned char* colors) {
  const int n = (M == mono1 || M == mono8) ? 1 : 3;
  // Mono8 and RGB8 leave pixels under a zero soft-mask byte alone; the other two modes
  // composite them like any other.
  const bool skipMasked = M == mono8 || M == rgb8;
  if (x0 > x1) return;
  if (shape) {
    while (x0 <= x1 && *shape == 0) {
      ++x0;
      ++shape;
      if (colors) colors += n;
    }
    if (x0 > x1) return;
  }
  r->readyRow(y);
  RasterBitmap* bitmap = r->bitmap;
  const RasterDrawState* st = r->state;
  const unsigned char* tables[3];
  if (n == 1) {
    tables[0] = st->transferGray;
  } else {
    tables[0] = st->transferRed;
    tables[1] = st->transferGreen;
    tables[2] = st->transferBlue;
  }
  const RasterBlendFunction blend = st->blendFunction;
  const RasterBitmap* softMask = st->softMask;
  const RasterBitmap* backdrop = r->groupBackdrop;
  const bool useA0 = st->nonIsolatedGroup && backdrop && backdrop->alpha;
  const bool knockout = st->knockoutGroup != 0;
  const bool opaque = pipe->opaque != 0;
  unsigned char* alphaRow = bitmap->alpha ? bitmap->alpha + (long long)y * bitmap->width : nullptr;
  const unsigned char* maskRow = softMask ? softMask->row(y) : nullptr;

  for (int x = x0; x <= x1; ++x) {
    int i = x - x0;
    int s = shape ? shape[i] : 255;
    if (s == 0) continue;
    unsigned char cSrc[3];
    const unsigned char* c = colors ? colors + i * n : pipe->color;
    for (int k = 0; k < n; ++k) cSrc[k] = c[k];
    unsigned char out[3];

    if (opaque && !blend) {
      for (int k = 0; k < n; ++k) out[k] = tables[k][cSrc[k]];
      writePixel<M>(bitmap, st->screen, x, y, out);
      if (alphaRow) alphaRow[x] = 255;
      continue;
    }

    int aDest = alphaRow ? alphaRow[x] : 255;
    int aSrc = pipe->alphaIn;
    int m = 255;
    if (maskRow) {
      m = maskRow[x];
      if (skipMasked && m == 0) continue;
      aSrc = divideBy255(aSrc * m);
    }
    if (shape) aSrc = divideBy255(s * aSrc);

    int aResult, aI, aB;
    // The alpha a non-isolated source group started from: the target's, or in a knockout
    // group its backdrop's, which such a group starts from.
    int aUnder = aDest;
    if (opaque) {
      aResult = aI = aB = 255;
    } else {
      int a0 = 0;
      int bx = x + r->groupBackdropX, by = y + r->groupBackdropY;
      if (useA0) a0 = backdrop->alpha[(long long)by * backdrop->width + bx];
      if (knockout && backdrop) aUnder = a0;
      if (!useA0 && !knockout) {
        aResult = aI = alphaUnion(aDest, aSrc);
        aB = aDest;
      } else if (!useA0) {
        aResult = aI = aSrc;
        aB = 0;
      } else if (!knockout) {
        aResult = alphaUnion(aSrc, aDest);
        aI = alphaUnion(a0, aResult);
        aB = alphaUnion(a0, aDest);
      } else {
        aResult = aSrc;
        aI = alphaUnion(a0, aSrc);
        aB = a0;
      }
    }

    unsigned char cDest[3];
    if (knockout && backdrop) {
      readPixel<M>(backdrop, x + r->groupBackdropX, y + r->groupBackdropY, cDest);
    } else {
      readPixel<M>(bitmap, x, y, cDest);
    }

    if (st->hasMatte && maskRow) {
      for (int k = 0; k < n; ++k) cSrc[k] = (unsigned char)unmatteColor(cSrc[k], st->matteColor[k], m);
    }
    if (pipe->groupCorrection && s != 255) {
      int t = (aUnder * 255) / s - aUnder;
      for (int k = 0; k < n; ++k) {
        int v = cSrc[k] + ((cSrc[k] - cDest[k]) * t) / 255;
        cSrc[k] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }

    unsigned char cBlend[3] = {0, 0, 0};
    if (blend) {
      if (blend == rasterBlendMultiply) {
        for (int k = 0; k < n; ++k) cBlend[k] = (unsigned char)divideBy255(cSrc[k] * cDest[k]);
      } else if (blend == rasterBlendScreen) {
        for (int k = 0; k < n; ++k) {
          cBlend[k] = (unsigned char)(cSrc[k] + cDest[k] - divideBy255(cSrc[k] * cDest[k]));
        }
      } else if (blend == rasterBlendOverlay) {
        for (int k = 0; k < n; ++k) {
          int sv = cSrc[k], d = cDest[k];
          cBlend[k] = (unsigned char)(d < 128 ? divideBy255(2 * sv * d)
                                              : 255 - 2 * divideBy255((255 - sv) * (255 - d)));
        }
      } else {
        blend(cSrc, cDest, cBlend, (RasterPixelMode)M);
      }
    }

    for (int k = 0; k < n; ++k) {
      const unsigned char* T = tables[k];
      int v;
      switch (pipe->compositeKind) {
        case opaqueBlend1:
        case opaqueBlend3:
          v = T[colorMix(aDest, cSrc[k], cBlend[k])];
          break;
        case normal1:
        case normal3:
          if (aI == 0) {
            v = 0;
          } else if (aI == aSrc) {
            v = T[cSrc[k]];
          } else if (aI == 255) {
            v = T[colorMix(aSrc, cDest[k], cSrc[k])];
          } else {
            v = T[((aI - aSrc) * cDest[k] + aSrc * cSrc[k]) / aI];
          }
          break;
        default: {
          if (aI == 0) {
            v = 0;
            break;
          }
          int cp = colorMix(aB, cSrc[k], cBlend[k]);
          if (aI == aSrc) {
            v = T[cp];
          } else if (aI == 255 && aB == 255) {
            v = T[colorMix(aSrc, cDest[k], cp)];
          } else {
            v = T[((aI - aSrc) * cDest[k] + aSrc * cp) / aI];
          }
          break;
        }
      }
      out[k] = (unsigned char)v;
    }
    writePixel<M>(bitmap, st->screen, x, y, out);
    if (alphaRow) alphaRow[x] = (unsigned char)aResult;
  }
}

}  // namespace

void runGeneralMono1(Rasterizer* r, const RasterCompositePipe* p, int x0, int x1, int y,
                     const unsigned char* shape, const unsigned char* colors) {
  runGeneral<mono1>(r, p, x0, x1, y, shape, colors);
}
void runGeneralMono8(Rasterizer* r, const RasterCompositePipe* p, int x0, int x1, int y,
                     const unsigned char* shape, const unsigned char* colors) {
  runGeneral<mono8>(r, p, x0, x1, y, shape, colors);
}
void runGeneralRGB8(Rasterizer* r, const RasterCompositePipe* p, int x0, int x1, int y,
                    const unsigned char* shape, const unsigned char* colors) {
  runGeneral<rgb8>(r, p, x0, x1, y, shape, colors);
}
void runGeneralBGR8(Rasterizer* r, const RasterCompositePipe* p, int x0, int x1, int y,
                    const unsigned char* shape, const unsigned char* colors) {
  runGeneral<bgr8>(r, p, x0, x1, y, shape, colors);
}
