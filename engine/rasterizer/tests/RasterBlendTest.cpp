#include "engine/rasterizer/RasterBlend.h"

#include <gtest/gtest.h>

#include "engine/rasterizer/SoftwareBlend.h"

namespace {
int blendOne(RasterBlendFunction f, int s, int d) {
  unsigned char src[1] = {(unsigned char)s}, dest[1] = {(unsigned char)d}, out[1] = {0};
  f(src, dest, out, mono8);
  return out[0];
}

int gdiOne(BlendFunction f, int s, int b) {
  unsigned char src[1] = {(unsigned char)s}, back[1] = {(unsigned char)b}, out[1] = {0};
  f(src, back, out, mono8);
  return out[0];
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

template <class F>
Rgb blendRgb(F f, Rgb s, Rgb d, RasterPixelMode mode = rgb8) {
  unsigned char src[3] = {(unsigned char)s.r, (unsigned char)s.g, (unsigned char)s.b};
  unsigned char dest[3] = {(unsigned char)d.r, (unsigned char)d.g, (unsigned char)d.b};
  unsigned char out[4] = {7, 7, 7, 99};
  f(src, dest, out, mode);
  EXPECT_EQ(out[3], 99);  // never a fourth byte
  return {out[0], out[1], out[2]};
}
}  // namespace

TEST(RasterBlend, SeparableExamples) {
  struct Case {
    RasterBlendFunction f;
    int s, d, expected;
  } cases[] = {
      {rasterBlendColorDodge, 255, 0, 255},  {rasterBlendColorDodge, 254, 1, 255},
      {rasterBlendColorDodge, 100, 50, 82},  {rasterBlendColorBurn, 0, 100, 0},
      {rasterBlendColorBurn, 0, 254, 0},     {rasterBlendColorBurn, 0, 255, 255},
      {rasterBlendColorBurn, 200, 100, 57},  {rasterBlendOverlay, 0, 128, 1},
      {rasterBlendOverlay, 100, 50, 39},     {rasterBlendSoftLight, 200, 10, 24},
      {rasterBlendSoftLight, 50, 100, 64},   {rasterBlendSoftLight, 200, 100, 133},
      {rasterBlendHardLight, 128, 0, 1},     {rasterBlendHardLight, 100, 50, 39},
      {rasterBlendMultiply, 255, 255, 255},  {rasterBlendMultiply, 128, 128, 64},
      {rasterBlendScreen, 128, 128, 192},    {rasterBlendDarken, 3, 9, 3},
      {rasterBlendLighten, 3, 9, 9},         {rasterBlendDifference, 3, 9, 6},
      {rasterBlendExclusion, 128, 128, 128}, {rasterBlendExclusion, 255, 255, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(blendOne(c.f, c.s, c.d), c.expected) << c.s << "," << c.d;
  EXPECT_EQ(rasterBlendTable[0], nullptr);
  EXPECT_EQ(rasterBlendTable[7], rasterBlendColorBurn);
  EXPECT_EQ(rasterBlendTable[15], rasterBlendLuminosity);
}

TEST(RasterBlend, NonSeparableModes) {
  EXPECT_EQ(rasterBlendLum(255, 255, 255), 255);
  EXPECT_EQ(rasterBlendLum(1, 0, 0), 1);
  RasterBlendFunction nonSeparable[] = {rasterBlendHue, rasterBlendSaturation, rasterBlendColor,
                                        rasterBlendLuminosity};
  for (RasterBlendFunction f : nonSeparable) {
    EXPECT_EQ(blendOne(f, 10, 200), 200);  // grey targets keep the backdrop
    EXPECT_EQ(blendRgb(f, {1, 2, 3}, {40, 50, 60}, (RasterPixelMode)9), (Rgb{7, 7, 7}));
  }
  // A grey source over a colour: Hue and Color give a grey of the backdrop's luminosity.
  int lum = rasterBlendLum(200, 100, 50);
  EXPECT_EQ(blendRgb(rasterBlendHue, {90, 90, 90}, {200, 100, 50}), (Rgb{lum, lum, lum}));
  EXPECT_EQ(blendRgb(rasterBlendColor, {90, 90, 90}, {200, 100, 50}), (Rgb{lum, lum, lum}));
  // Luminosity of white over a colour clips at 255 without wrapping.
  EXPECT_EQ(blendRgb(rasterBlendLuminosity, {255, 255, 255}, {255, 0, 0}), (Rgb{255, 255, 255}));
  // Saturation 255 over a muted colour: the full product (middle - min) * sat.
  EXPECT_EQ(blendRgb(rasterBlendSaturation, {0, 255, 0}, {200, 100, 50}), (Rgb{250, 84, 0}));
  // The result may be the backdrop's memory.
  unsigned char src[3] = {0, 255, 0}, dest[3] = {200, 100, 50};
  rasterBlendSaturation(src, dest, dest, rgb8);
  EXPECT_EQ((Rgb{dest[0], dest[1], dest[2]}), (Rgb{250, 84, 0}));
}

TEST(RasterBlend, SetSaturationKeepsFullPrecision) {
  int r = 200, g = 100, b = 50;
  blendSetSaturation(r, g, b, 255);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 85);  // (100 - 50) * 255 / 150, not wrapped to 8 bits
  EXPECT_EQ(b, 0);
  int e0 = 7, e1 = 7, e2 = 7;
  blendSetSaturation(e0, e1, e2, 100);
  EXPECT_EQ(e0 + e1 + e2, 0);
  EXPECT_EQ(blendSaturationRange(3, 9, 5), 6);
}

TEST(SoftwareBlend, SeparableExamples) {
  struct Case {
    BlendFunction f;
    int s, b, expected;
  } cases[] = {
      {blendColorDodge, 255, 0, 255},  {blendColorDodge, 255, 200, 255}, {blendColorDodge, 100, 0, 0},
      {blendColorDodge, 254, 1, 255},  {blendColorBurn, 0, 0, 0},        {blendColorBurn, 0, 255, 0},
      {blendColorBurn, 1, 255, 255},   {blendColorBurn, 200, 255, 255},  {blendColorBurn, 200, 100, 58},
      {blendMultiply, 128, 128, 64},   {blendMultiply, 255, 254, 254},   {blendScreen, 128, 128, 192},
      {blendSoftLight, 200, 10, 24},   {blendSoftLight, 200, 100, 133},  {blendSoftLight, 50, 100, 64},
      {blendExclusion, 128, 128, 128}, {blendDifference, 3, 9, 6},       {blendDarken, 3, 9, 3},
      {blendLighten, 3, 9, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(gdiOne(c.f, c.s, c.b), c.expected) << c.s << "," << c.b;
  // Overlay tests the backdrop, HardLight the source.
  for (int s = 0; s < 256; s += 15) {
    for (int b = 0; b < 256; b += 17) {
      EXPECT_EQ(gdiOne(blendOverlay, s, b), gdiOne(blendHardLight, b, s));
    }
  }
  // The raster device's ColorBurn differs on purpose: a black source over white.
  EXPECT_EQ(gdiOne(blendColorBurn, 0, 255), 0);
  EXPECT_EQ(blendOne(rasterBlendColorBurn, 0, 255), 255);
  EXPECT_EQ(blendFunctionTable[0], nullptr);
  EXPECT_EQ(blendFunctionTable[9], blendSoftLight);
}

TEST(SoftwareBlend, NonSeparableModes) {
  EXPECT_EQ(blendLuminance(1, 1, 1), 0);
  EXPECT_EQ(blendLuminance(128, 128, 128), 127);
  EXPECT_EQ(blendLuminance(255, 255, 255), 255);
  // Saturation 255 over (200, 100, 50): no 8-bit wrap of (middle - min) * sat.
  EXPECT_EQ(blendRgb(blendSaturation, {0, 255, 0}, {200, 100, 50}), (Rgb{250, 84, 0}));
  // Color with grey 128 over white: 256 in every channel clips back to 255.
  EXPECT_EQ(blendRgb(blendColor, {128, 128, 128}, {255, 255, 255}), (Rgb{255, 255, 255}));
  // Hue with a grey source gives a grey of the backdrop's luminance.
  int l = blendLuminance(200, 100, 50);
  EXPECT_EQ(blendRgb(blendHue, {90, 90, 90}, {200, 100, 50}), (Rgb{l, l, l}));
  BlendFunction nonSeparable[] = {blendHue, blendSaturation, blendColor, blendLuminosity};
  for (BlendFunction f : nonSeparable) {
    EXPECT_EQ(gdiOne(f, 10, 200), 200);
    EXPECT_EQ(blendRgb(f, {1, 2, 3}, {40, 50, 60}, (RasterPixelMode)9), (Rgb{7, 7, 7}));
  }
  // Channels that meet the luminance exactly beyond 0..255 clamp instead of dividing by 0.
  unsigned char out[3];
  blendClipColor(300, 300, 300, out);
  EXPECT_EQ(out[0], 255);
  blendClipColor(-20, -20, -20, out);
  EXPECT_EQ(out[0], 0);
}
