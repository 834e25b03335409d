/*
 * Colour arithmetic on packed values, with no drawing of its own. The mixing and brush functions
 * split a colour into channels, compute in integers and repack the low bytes, while the HSL
 * functions go through doubles and truncate on the way back. AdjustColorHSL chains the two HSL
 * directions, and the brush blends lean on MulDivRound for their fifths. The tables at the end
 * build the XP look's values and the palette from the same helpers. Nothing here keeps state, so
 * the functions can be called in any order.
 */
#include "toolkit/foundation/rules/ToolkitColors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv::toolkit {

namespace {

// Channels are kept to their low byte, as the 8-bit stores of the drawing code do.
Rgb packLow(int64_t r, int64_t g, int64_t b) { return makeRgb(int(r & 0xFF), int(g & 0xFF), int(b & 0xFF)); }

// The low byte of a double truncated to an integer; values outside the int range count as 0
// instead of being undefined.
int lowByteOf(double v) {
  // Written as a negated range test so that NaN, which fails every comparison, also ends up as 0.
  if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
  // The cast drops the fraction, so 254.9 gives 254; the mask then wraps, so 256 gives 0 and -1
  // gives 255.
  return int(v) & 0xFF;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

double hueValue(double m1, double m2, double h) {
  if (h < 0)
    h += 1;
  else if (h > 1)
    h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
  return m1;
}

// The same curve with its corners at 60, 180 and 240 degrees; again a single wrap, enough for
// 0..360 shifted by 120.
double hueValueDegrees(double m1, double m2, double h) {
  if (h > 360)
    h -= 360;
  else if (h < 0)
    h += 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

// Moves by a share of the distance left, so 0.4 becomes 0.7 at p = 0.5 and 0.2 at p = -0.5. With v
// in 0..1 and p in -1..1 the result stays in 0..1.
double moveByPercent(double v, double p) {
  if (p > 0) return v + (1 - v) * p;
  if (p < 0) return v * (1 + p);
  return v;
}

// Per channel: base + (other - base) / 2, the signed difference halved toward zero.
Rgb halfway(Rgb base, Rgb other) {
  // Integer division truncates, so from 10 toward 5 the step is -5 / 2 = -2 and the result 8, not
  // 7.
  auto ch = [](int b, int o) { return b + (o - b) / 2; };
  return packLow(ch(redOf(base), redOf(other)), ch(greenOf(base), greenOf(other)),
                 ch(blueOf(base), blueOf(other)));
}

// Per channel: base + MulDiv(other - base, fifths, 5).
Rgb fifthsOfWay(Rgb base, Rgb other, int fifths) {
  auto ch = [fifths](int b, int o) { return b + MulDivRound(o - b, fifths, 5); };
  return packLow(ch(redOf(base), redOf(other)), ch(greenOf(base), greenOf(other)),
                 ch(blueOf(base), blueOf(other)));
}

}  // namespace

Rgb MixColors(Rgb first, Rgb second, int weight) {
  // Exactly 100 already counts as per mille, so it means 10 % and not the whole first colour.
  const int64_t scale = weight < 100 ? 100 : 1000;
  const int64_t term = scale / 2;
  const int64_t w = weight;
  // Adding half the scale before dividing rounds to nearest: weight 165 with channels 200 and 100
  // gives (33000 + 83500 + 500) / 1000 = 117. A weight above 1000 makes the second factor
  // negative, and packLow then wraps a channel that leaves 0..255.
  auto ch = [&](int a, int b) { return (w * a + (scale - w) * b + term) / scale; };
  return packLow(ch(redOf(first), redOf(second)), ch(greenOf(first), greenOf(second)),
                 ch(blueOf(first), blueOf(second)));
}

Rgb InvertColor(Rgb color) { return makeRgb(255 - redOf(color), 255 - greenOf(color), 255 - blueOf(color)); }

void RGBtoHSL(Rgb color, double& hue, double& saturation, double& luminance) {
  const double r = redOf(color) / 255.0, g = greenOf(color) / 255.0, b = blueOf(color) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  luminance = (mx + mn) / 2;
  // Greys leave here with hue and saturation 0, which also keeps the divisions by d and by the
  // saturation's divisors below away from zero.
  if (mx == mn) {
    hue = saturation = 0;
    return;
  }
  const double d = mx - mn;
  saturation = luminance < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  double h;
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = 2 + (b - r) / d;
  else
    h = 4 + (r - g) / d;
  // h counts sixths of a turn from red. For magenta (255, 0, 255) red is tested first, giving -1,
  // then -1/6, and the line below lifts it to 5/6.
  h /= 6;
  if (h < 0) h += 1;
  hue = h;
}

// m2 is the highest and m1 the lowest channel value, with the luminance halfway between them; red,
// green and blue read the same curve a third of a turn apart. Hue 0, luminance 0.5 and saturation
// 1 give m2 = 1 and m1 = 0, hence pure red.
Rgb HSLtoRGB(double hue, double luminance, double saturation) {
  if (saturation == 0) {
    const int grey = lowByteOf(luminance * 255);
    return makeRgb(grey, grey, grey);
  }
  const double m2 =
      luminance <= 0.5 ? luminance * (1 + saturation) : luminance + saturation - luminance * saturation;
  const double m1 = 2 * luminance - m2;
  return makeRgb(lowByteOf(hueValue(m1, m2, hue + 1.0 / 3.0) * 255), lowByteOf(hueValue(m1, m2, hue) * 255),
                 lowByteOf(hueValue(m1, m2, hue - 1.0 / 3.0) * 255));
}

Rgb HSLtoRGBDegrees(double hue, double luminance, double saturation) {
  if (saturation == 0) {
    const int grey = lowByteOf(luminance * 255);
    return makeRgb(grey, grey, grey);
  }
  const double m2 =
      luminance <= 0.5 ? luminance * (1 + saturation) : luminance + saturation - luminance * saturation;
  const double m1 = 2 * luminance - m2;
  return makeRgb(lowByteOf(hueValueDegrees(m1, m2, hue + 120) * 255),
                 lowByteOf(hueValueDegrees(m1, m2, hue) * 255),
                 lowByteOf(hueValueDegrees(m1, m2, hue - 120) * 255));
}

// The hue moves toward 1 or 0 like the other components and is clamped, not turned round the
// circle. A grey enters with hue 0, so raising only the saturation of a mid grey tints it red.
Rgb AdjustColorHSL(Rgb color, double huePercent, double luminancePercent, double saturationPercent) {
  double h, s, l;
  RGBtoHSL(color, h, s, l);
  h = clamp01(moveByPercent(h, huePercent));
  l = clamp01(moveByPercent(l, luminancePercent));
  s = clamp01(moveByPercent(s, saturationPercent));
  return HSLtoRGB(h, l, s);
}

bool inKeyRange(Rgb color, Rgb key, Rgb tolerance) {
  // The range extends upward from the key only: key 100 with tolerance 10 accepts 100 to 110 but
  // not 99.
  auto within = [](int v, int k, int t) { return v >= k && v <= std::min(255, k + t); };
  return within(redOf(color), redOf(key), redOf(tolerance)) &&
         within(greenOf(color), greenOf(key), greenOf(tolerance)) &&
         within(blueOf(color), blueOf(key), blueOf(tolerance));
}

// Works on magnitudes and puts the sign back last, which makes the rounding symmetric: 7 * 1 / 2
// gives 4 and -7 * 1 / 2 gives -4. As -1 can also be a real result, it does not prove a failure.
int MulDivRound(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t p = int64_t(number) * numerator;
  const int64_t d = denominator;
  const bool negative = (p < 0) != (d < 0);
  const int64_t ap = p < 0 ? -p : p, ad = d < 0 ? -d : d;
  const int64_t q = (ap + ad / 2) / ad;
  const int64_t r = negative ? -q : q;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return int(r);
}

Rgb DitherPixel(int x, int y, Rgb background, Rgb foreground, int columnMask, int rowMask, int columnSkipMask,
                int rowSkipMask, Rgb skipColor) {
  // The gaps are decided before the checker, so a pixel in a skipped column or row ignores both
  // other colours.
  if ((x & columnSkipMask) || (y & rowSkipMask)) return skipColor;
  const bool column = (x & columnMask) != 0;
  // Rows selected by rowMask swap the two colours. With both masks 1 and no skip masks, (0,0) and
  // (1,1) are background and (1,0) and (0,1) foreground.
  if (y & rowMask) return column ? background : foreground;
  return column ? foreground : background;
}

Rgb HalftoneBrushColor(int brush, const BrushInputs& in) {
  // Halving makes an even brush and the odd one after it share a colour.
  switch (brush / 2) {
    case 0:
      return halfway(in.face, in.highlight);
    case 1:
      return halfway(in.shadow, in.face);
    case 2:
      return fifthsOfWay(in.face, in.highlight, 3);
    case 3:
      return fifthsOfWay(in.shadow, in.face, 2);
    case 4:
      return fifthsOfWay(in.face, in.highlight, 4);
    case 5:
      return fifthsOfWay(in.shadow, in.face, 1);
    default:
      return in.face;
  }
}

DitherSpec HalftoneBrushPattern(int brush, const BrushInputs& in) {
  // Gap masks of 0 mean no gaps. Used as DitherPixel's skip masks, 1 gives every odd column and
  // row to the gap colour, and 2 gives it columns and rows 2, 3, 6, 7 and so on.
  switch (brush / 2) {
    case 0:
      return {in.face, in.highlight, 0, 0, 0};
    case 1:
      return {in.shadow, in.face, 0, 0, 0};
    case 2:
      return {in.face, in.highlight, 1, 1, in.highlight};
    case 3:
      return {in.shadow, in.face, 1, 1, in.shadow};  // the gap colour is the first colour
    case 4:
      return {in.face, in.highlight, 2, 2, in.highlight};
    case 5:
      return {in.darkShadow, in.shadow, 0, 0, 0};
    default:
      return {in.face, in.face, 0, 0, 0};
  }
}

// On false the colour is left as the caller had it.
bool fixedColor(int id, Rgb& color) {
  switch (id) {
    case 21:
      color = makeRgb(186, 186, 186);
      return true;
    case 1001:
      color = makeRgb(239, 239, 239);
      return true;
    case 2003:
      color = makeRgb(205, 205, 205);
      return true;
    case 2004:
      color = makeRgb(150, 150, 150);
      return true;
    case 2012:
      color = makeRgb(212, 212, 212);
      return true;
    default:
      return false;
  }
}

std::array<XpValue, kXpValueCount> XpColorValues(const XpInputs& in) {
  const Rgb W = in.window, F = in.face, H = in.highlight, S = in.shadow, D = in.darkShadow, T = in.text,
            L = in.selection;
  const bool high = in.bitsPerPixel > 8;
  // Three quarters shadow and one quarter dark shadow, truncated: 160 and 105 give 585 * 250 /
  // 1000 = 146.
  auto edgeChannel = [](int s, int d) { return (3 * s + d) * 250 / 1000; };
  const Rgb edge = high ? makeRgb(edgeChannel(redOf(S), redOf(D)), edgeChannel(greenOf(S), greenOf(D)),
                                  edgeChannel(blueOf(S), blueOf(D)))
                        : S;
  // These two weights are per mille: 16.5 % window over face here, 14.3 % face over window for the
  // menus.
  const Rgb background = high ? MixColors(W, F, 165) : F;
  const Rgb menuBackground = high ? MixColors(F, W, 143) : W;
  return {{
      {1000, background},
      {1001, high ? MixColors(L, W, 30) : F},
      {1002, edge},
      {1011, high ? makeRgb(0, 0, 0) : H},
      {2011, high ? MixColors(S, W, 70) : S},
      {2000, background},
      {2001, menuBackground},
      {2002, high ? MixColors(S, W, 70) : S},
      {2003, high ? MixColors(L, W, 50) : S},
      {2004, high ? L : T},
      {2005, high ? MixColors(F, S, 90) : S},
      {2007, MixColors(T, S, 20)},
      {2008, menuBackground},
      {2009, background},  // what GetColor(1000) answers once 1000 is stored
  }};
}

std::array<Rgb, kPaletteSize> PaletteColors() {
  std::array<Rgb, kPaletteSize> colors{};
  int n = 0;
  // The loop order fixes each colour's index at r * 36 + g * 6 + b, and 7 * 6 * 6 fills the array
  // exactly. Levels (1, 2, 3) land at index 51 as (42, 102, 153), 42.5 being truncated.
  for (int r = 0; r <= 6; ++r)
    for (int g = 0; g <= 5; ++g)
      for (int b = 0; b <= 5; ++b) colors[n++] = makeRgb(r * 255 / 6, g * 255 / 5, b * 255 / 5);
  return colors;
}

}  // namespace kv::toolkit
