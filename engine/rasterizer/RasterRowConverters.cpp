#include "engine/rasterizer/RasterRowConverters.h"

namespace {
inline int weighted(int t) {
  int u = t + 128;
  return (u + (u >> 8)) >> 8;
}

inline unsigned char cmykToGray(int c, int m, int y, int k) {
  int ink = weighted(77 * c) + weighted(150 * m) + weighted(28 * y) + k;
  return (unsigned char)(255 - (ink < 255 ? ink : 255));
}

// Colours of the sixteen ink corners (C, M, Y, K bits 8, 4, 2, 1); 256 stands for full
// intensity so that paper white needs no scaling.
const unsigned cornerRGB[16][3] = {
    {256, 256, 256},  // none
    {35, 31, 32},     // K
    {256, 243, 0},    // Y
    {28, 26, 0},      // Y K
    {237, 0, 141},    // M
    {36, 0, 0},       // M K
    {238, 28, 36},    // M Y
    {34, 0, 0},       // M Y K
    {0, 174, 240},    // C
    {0, 15, 36},      // C K
    {0, 167, 80},     // C Y
    {0, 19, 0},       // C Y K
    {46, 49, 147},    // C M
    {0, 0, 2},        // C M K
    {54, 54, 57},     // C M Y
    {0, 0, 0},        // C M Y K
};

// Ink amounts (0..255) to RGB by a weighted mix of the corner colours, integers only. A
// corner's weight has 31 bits; it enters the sum as (weight >> 8) * colour, except where the
// colour is full intensity and the mix keeps that corner exact (the weight itself).
void mixInks(unsigned c, unsigned m, unsigned y, unsigned k, CmykMix mix, unsigned char* out) {
  if (k == 255) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  unsigned a = c + (c >> 7), b = m + (m >> 7), e = k + (k >> 7);
  unsigned d = (y + (y >> 7)) >> 1;
  unsigned sum[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    unsigned w = ((corner & 8) ? a : 256 - a) * ((corner & 4) ? b : 256 - b) * ((corner & 2) ? d : 128 - d) *
                 ((corner & 1) ? e : 256 - e);
    bool exact = corner == 0 || mix == CmykMix::everyFullComponentExact;
    for (int ch = 0; ch < 3; ++ch) {
      unsigned v = cornerRGB[corner][ch];
      sum[ch] += v == 256 && exact ? w : (w >> 8) * v;
    }
  }
  for (int ch = 0; ch < 3; ++ch) out[ch] = (unsigned char)((sum[ch] - (sum[ch] >> 8)) >> 23);
}
}  // namespace

void rgbLineToGray(const unsigned char* src, unsigned char* dest, int count) {
  for (int i = 0; i < count; ++i, src += 3) {
    dest[i] = (unsigned char)((77 * src[0] + 150 * src[1] + 28 * src[2] + 255) >> 8);
  }
}

void invertedRgbLineToGray(const unsigned char* src, unsigned char* dest, int count) {
  for (int i = 0; i < count; ++i, src += 3) {
    dest[i] = (unsigned char)((65280 - 77 * src[0] - 150 * src[1] - 28 * src[2]) >> 8);
  }
}

void cmykLineToGray(const unsigned char* src, unsigned char* dest, int count) {
  for (int i = 0; i < count; ++i, src += 4) dest[i] = cmykToGray(src[0], src[1], src[2], src[3]);
}

void invertedCmykLineToGray(const unsigned char* src, unsigned char* dest, int count) {
  for (int i = 0; i < count; ++i, src += 4) {
    dest[i] = cmykToGray(255 - src[0], 255 - src[1], 255 - src[2], 255 - src[3]);
  }
}

void cmykRowToRGB(const unsigned char* src, unsigned char* dest, int count, bool inverted, CmykMix mix) {
  // CMYK images repeat pixels often: a run reuses the previous result.
  // The previous pixel is kept aside, so a row may also be converted in place.
  unsigned char prev[4], prevOut[3];
  bool havePrev = false;
  unsigned flip = inverted ? 255 : 0;
  for (int i = 0; i < count; ++i, src += 4, dest += 3) {
    unsigned char px[4] = {src[0], src[1], src[2], src[3]};
    if (!havePrev || px[0] != prev[0] || px[1] != prev[1] || px[2] != prev[2] || px[3] != prev[3]) {
      mixInks(flip ^ px[0], flip ^ px[1], flip ^ px[2], flip ^ px[3], mix, prevOut);
      for (int k = 0; k < 4; ++k) prev[k] = px[k];
      havePrev = true;
    }
    dest[0] = prevOut[0];
    dest[1] = prevOut[1];
    dest[2] = prevOut[2];
  }
}

void invertedCmykLineToRGB(const unsigned char* src, unsigned char* dest, int count) {
  cmykRowToRGB(src, dest, count, true, CmykMix::everyFullComponentExact);
}
