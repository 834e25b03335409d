/*
 * Pins down the colour arithmetic of the toolkit: mixing, HSL conversion, key ranges, rounding,
 * halftone brushes, dither patterns, the XP colour table and the palette. Most expected values are
 * worked out by hand and depend on whether a step rounds or truncates, so a change of one unit in
 * a channel is a failure. The HSL conversions are also compared with the output of a Python
 * script, with a tolerance of one unit for RGB. The helpers show and channelDistance serve several
 * tests, and each test builds its own inputs.
 */
#include "toolkit/foundation/rules/ToolkitColors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace kv::toolkit {
namespace {

// Comparing colours as text makes a failure print the channels instead of one packed number. The
// longest result, (255,255,255), fits the buffer easily.
std::string show(Rgb c) {
  char s[32];
  std::snprintf(s, sizeof s, "(%d,%d,%d)", redOf(c), greenOf(c), blueOf(c));
  return s;
}

// The largest difference over the three channels, so a limit of 1 holds for each channel by
// itself: (10,20,30) against (11,19,30) gives 1.
int channelDistance(Rgb a, Rgb b) {
  return std::max(
      {std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)), std::abs(blueOf(a) - blueOf(b))});
}

// The weight is the share of the first colour. With 143 per mille of (236,233,216) in white, red
// is 236 x 0.143 + 255 x 0.857 = 252.28 and green 251.85, both rounded to 252; blue is 249.42 and
// gives 249.
TEST(ToolkitColors, MixColorsWeightsArePercentOrPerMille) {
  const Rgb white = makeRgb(255, 255, 255), black = 0;
  struct Case {
    Rgb a, b;
    int weight;
    Rgb want;
  } cases[] = {
      {white, black, 50, makeRgb(128, 128, 128)},   // 127.5 rounds up
      {white, black, 500, makeRgb(128, 128, 128)},  // the same as per mille
      {white, black, 30, makeRgb(77, 77, 77)},      // 76.5
      {white, black, 165, makeRgb(42, 42, 42)},     // 16.5 % of white: 42.075
      {makeRgb(236, 233, 216), white, 143, makeRgb(252, 252, 249)},
      {makeRgb(10, 20, 30), makeRgb(200, 100, 0), 0, makeRgb(200, 100, 0)},
      {makeRgb(10, 20, 30), makeRgb(200, 100, 0), 1000, makeRgb(10, 20, 30)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(show(MixColors(c.a, c.b, c.weight)), show(c.want)) << "weight " << c.weight;
  EXPECT_EQ(InvertColor(makeRgb(0, 100, 255)), makeRgb(255, 155, 0));
}

// Mind the argument order: HSLtoRGB takes hue, luminance, saturation, while RGBtoHSL gives back
// hue, saturation, luminance. Swapping the last two would turn the white of the first line,
// luminance 1 and saturation 0, into black.
TEST(ToolkitColors, HslExamplesAreExact) {
  EXPECT_EQ(HSLtoRGB(0, 1, 0), makeRgb(255, 255, 255));
  EXPECT_EQ(HSLtoRGB(0, 0.5, 1), makeRgb(255, 0, 0));
  EXPECT_EQ(HSLtoRGBDegrees(0, 0.5, 1), makeRgb(255, 0, 0));
  EXPECT_EQ(HSLtoRGBDegrees(120, 0.5, 1), makeRgb(0, 255, 0));
  EXPECT_EQ(HSLtoRGBDegrees(240, 0.5, 1), makeRgb(0, 0, 255));
  double h, s, l;
  RGBtoHSL(makeRgb(255, 0, 0), h, s, l);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(l, 0.5);
}

// RGBtoHSL and HSLtoRGB over a grid, against Python's colorsys (which takes and gives the
// components as h, l, s); RGB results within one unit per channel.
TEST(ToolkitColors, HslBothWaysMatchColorsys) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TestTempDir dir;
  // repr prints doubles with enough digits to read them back exactly, which the 1e-9 limits below
  // rely on. The RGB results are cut by int(), so a conversion that rounds may differ by one.
  const std::string script =
      dir.write("hsl.py",
                "import colorsys\n"
                "for r in range(0, 256, 15):\n"
                "  for g in range(0, 256, 15):\n"
                "    for b in range(0, 256, 15):\n"
                "      h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)\n"
                "      print('F', r, g, b, repr(h), repr(l), repr(s))\n"
                "for i in range(0, 24):\n"
                "  for j in range(0, 11):\n"
                "    for k in range(0, 11):\n"
                "      h, l, s = i / 24, j / 10, k / 10\n"
                "      r, g, b = colorsys.hls_to_rgb(h, l, s)\n"
                "      print('B', repr(h), repr(l), repr(s), int(r * 255), int(g * 255), int(b * 255))\n");
  std::string out;
  ASSERT_TRUE(runCommand("python3 " + shellQuote(script), &out));
  std::istringstream in(out);
  std::string kind;
  int forward = 0, backward = 0;
  // The first word of a line selects its layout: F lines hold r g b h l s, the others h l s r g b.
  while (in >> kind) {
    if (kind == "F") {
      int r, g, b;
      double h, l, s;
      in >> r >> g >> b >> h >> l >> s;
      double oh, os, ol;
      RGBtoHSL(makeRgb(r, g, b), oh, os, ol);
      ASSERT_NEAR(oh, h, 1e-9) << r << "," << g << "," << b;
      ASSERT_NEAR(os, s, 1e-9) << r << "," << g << "," << b;
      ASSERT_NEAR(ol, l, 1e-9) << r << "," << g << "," << b;
      // Adjusting by nothing gives the colour back up to the 8-bit rounding.
      ASSERT_LE(channelDistance(AdjustColorHSL(makeRgb(r, g, b), 0, 0, 0), makeRgb(r, g, b)), 1)
          << r << "," << g << "," << b;
      ++forward;
    } else {
      double h, l, s;
      int r, g, b;
      in >> h >> l >> s >> r >> g >> b;
      ASSERT_LE(channelDistance(HSLtoRGB(h, l, s), makeRgb(r, g, b)), 1) << h << " " << l << " " << s;
      ASSERT_LE(channelDistance(HSLtoRGBDegrees(h * 360, l, s), makeRgb(r, g, b)), 1)
          << h << " " << l << " " << s;
      ++backward;
    }
  }
  // The counts catch output that ended early or was misread, which the loop alone would accept.
  // The steps 0, 15, ... 255 are 18 values per channel; hue stops at 23/24 because 1 is the same
  // hue as 0.
  EXPECT_EQ(forward, 18 * 18 * 18);
  EXPECT_EQ(backward, 24 * 11 * 11);
}

TEST(ToolkitColors, AdjustColorHslMovesTowardTheEnds) {
  // Luminance up by half of the way to white, then all the way down to black.
  EXPECT_EQ(AdjustColorHSL(makeRgb(255, 0, 0), 0, 0.5, 0), makeRgb(255, 127, 127));
  // The third argument moves luminance and the fourth saturation. Above, red goes from luminance
  // 0.5 to 0.75, where green and blue are 127.5 and truncate to 127. Without saturation, red
  // becomes the grey of luminance 0.5, again 127.5 cut to 127.
  EXPECT_EQ(AdjustColorHSL(makeRgb(255, 0, 0), 0, -1, 0), makeRgb(0, 0, 0));
  EXPECT_EQ(AdjustColorHSL(makeRgb(255, 0, 0), 0, 0, -1), makeRgb(127, 127, 127));
}

// Channels are compared with the same channel of the key, so a red key keeps blue pixels.
TEST(ToolkitColors, KeyRangePerChannel) {
  // Both ends of the tolerance belong to the range: with key green 0 and tolerance 10, green 10
  // matches and 11 does not. In the last case 250 + 100 passes 255; wrapped to 8 bits it would be
  // 94 and shut out the white pixel.
  struct Case {
    Rgb color, key, tolerance;
    bool in;
  } cases[] = {
      {makeRgb(255, 0, 0), makeRgb(255, 0, 0), 0, true},
      {makeRgb(0, 0, 255), makeRgb(255, 0, 0), 0, false},
      {makeRgb(250, 10, 5), makeRgb(240, 0, 0), makeRgb(10, 10, 10), true},
      {makeRgb(250, 11, 5), makeRgb(240, 0, 0), makeRgb(10, 10, 10), false},
      {makeRgb(255, 255, 255), makeRgb(250, 250, 250), makeRgb(100, 100, 100), true},  // capped at 255
  };
  for (const auto& c : cases) EXPECT_EQ(inKeyRange(c.color, c.key, c.tolerance), c.in) << show(c.color);
}

// -99 x 3 / 5 is -59.4 and gives -59. A zero divisor and a result too large for 32 bits both give
// -1.
TEST(ToolkitColors, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDivRound(5, 1, 2), 3);
  EXPECT_EQ(MulDivRound(-5, 1, 2), -3);
  EXPECT_EQ(MulDivRound(-99, 3, 5), -59);
  EXPECT_EQ(MulDivRound(1, 1, 0), -1);
  EXPECT_EQ(MulDivRound(0x7FFFFFFF, 4, 1), -1);
}

// Differences of both signs and odd sizes, so that the halving toward zero and the rounding
// of the fifths show: F - H is -99 in green.
TEST(ToolkitColors, HalftoneBrushBlends) {
  const BrushInputs in{makeRgb(200, 100, 7), makeRgb(255, 1, 10), makeRgb(64, 201, 0), makeRgb(0, 0, 0)};
  // Worked in green, with 100, 1 and 201 for the first three inputs: half way is 100 + (-99 / 2) =
  // 51, three fifths 100 - 59 = 41, four fifths 100 - 79 = 21. The shadow blends start from the
  // third input: 201 + (-101 / 2) = 151, then 201 - 40 = 161 and 201 - 20 = 181. Brushes come in
  // pairs, so 4 and 5 share want[2].
  const Rgb want[6] = {makeRgb(227, 51, 8),  makeRgb(132, 151, 3), makeRgb(233, 41, 9),
                       makeRgb(118, 161, 3), makeRgb(244, 21, 9),  makeRgb(91, 181, 1)};
  for (int brush = 0; brush < kHalftoneBrushCount; ++brush)
    EXPECT_EQ(show(HalftoneBrushColor(brush, in)), show(want[brush / 2])) << "brush " << brush;
}

// Counts the pixels of one colour in a square at the origin. The default side of 16 holds whole 2
// x 2 and 4 x 4 cells, so the counts are exact fractions of 256.
int countOf(const DitherSpec& d, Rgb color, int size = 16) {
  int n = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      n += DitherPixel(x, y, d.first, d.second, 1, 1, d.gapMaskX, d.gapMaskY, d.gapColor) == color;
  return n;
}

TEST(ToolkitColors, LowColourPatterns) {
  // The four colours differ from one another, so a pixel or a count identifies its source.
  const Rgb F = makeRgb(212, 208, 200), H = makeRgb(255, 255, 255), S = makeRgb(128, 128, 128),
            D = makeRgb(64, 64, 64);
  const BrushInputs in{F, H, S, D};
  auto at = [](const DitherSpec& d, int x, int y) {
    return DitherPixel(x, y, d.first, d.second, 1, 1, d.gapMaskX, d.gapMaskY, d.gapColor);
  };
  // Checkers: the first colour at (0,0) and at even x + y.
  const DitherSpec checker = HalftoneBrushPattern(0, in);
  EXPECT_EQ(at(checker, 0, 0), F);
  EXPECT_EQ(at(checker, 1, 0), H);
  EXPECT_EQ(at(checker, 1, 1), F);
  EXPECT_EQ(countOf(checker, F), 128);
  EXPECT_EQ(at(HalftoneBrushPattern(10, in), 0, 0), D);
  EXPECT_EQ(at(HalftoneBrushPattern(3, in), 0, 0), S);
  // 4 and 5: one face pixel in four, at even rows and columns.
  for (int brush : {4, 5}) {
    const DitherSpec d = HalftoneBrushPattern(brush, in);
    EXPECT_EQ(countOf(d, F), 64);
    EXPECT_EQ(at(d, 0, 0), F);
    EXPECT_EQ(at(d, 2, 0), F);
    EXPECT_EQ(at(d, 1, 0), H);
    EXPECT_EQ(at(d, 0, 1), H);
  }
  // 6 and 7: the plain shadow.
  for (int brush : {6, 7}) EXPECT_EQ(countOf(HalftoneBrushPattern(brush, in), S), 256);
  // 8 and 9: a checker in the top-left 2 x 2 of every 4 x 4 block.
  const DitherSpec d8 = HalftoneBrushPattern(8, in);
  EXPECT_EQ(at(d8, 0, 0), F);
  EXPECT_EQ(at(d8, 1, 1), F);
  EXPECT_EQ(at(d8, 1, 0), H);
  // x + y is even here too, so a plain checker would give F. The count below is 2 pixels in each
  // of 16 blocks.
  EXPECT_EQ(at(d8, 2, 2), H);
  EXPECT_EQ(at(d8, 4, 4), F);
  EXPECT_EQ(countOf(d8, F), 32);
}

TEST(ToolkitColors, FixedColoursAndClassicMap) {
  Rgb c = 0;
  EXPECT_TRUE(fixedColor(21, c));
  EXPECT_EQ(c, makeRgb(186, 186, 186));
  EXPECT_TRUE(fixedColor(2012, c));
  EXPECT_EQ(c, makeRgb(212, 212, 212));
  // 1000 is an id of the XP table below, where it is mixed from the inputs, so it has no fixed
  // colour.
  EXPECT_FALSE(fixedColor(1000, c));
  EXPECT_FALSE(fixedColor(15, c));
}

TEST(ToolkitColors, XpTableForHighAndLowColour) {
  XpInputs in;
  in.window = makeRgb(255, 255, 255);
  in.face = makeRgb(236, 233, 216);
  in.highlight = makeRgb(255, 255, 255);
  in.shadow = makeRgb(172, 168, 153);
  in.darkShadow = makeRgb(113, 111, 100);
  in.text = makeRgb(0, 0, 0);
  in.selection = makeRgb(49, 106, 197);
  // Finds a value by id, not by position. A missing id is recorded as a failure, since the
  // returned 0 is also black, a legitimate value.
  auto value = [](const std::array<XpValue, kXpValueCount>& t, int id) {
    for (const auto& v : t)
      if (v.id == id) return v.color;
    ADD_FAILURE() << "no value for " << id;
    return Rgb(0);
  };
  // bitsPerPixel is not set yet, so its default has to select the mixed, high-colour values.
  const auto high = XpColorValues(in);
  EXPECT_EQ(show(value(high, 2001)), "(252,252,249)");
  EXPECT_EQ(value(high, 2008), value(high, 2001));
  EXPECT_EQ(value(high, 2009), value(high, 1000));
  EXPECT_EQ(value(high, 1000), MixColors(in.window, in.face, 165));
  // Red (3 x 172 + 113) x 250 / 1000 = 157.25 and green 153.75 truncate to 157 and 153.
  EXPECT_EQ(show(value(high, 1002)), "(157,153,139)");
  EXPECT_EQ(value(high, 1011), makeRgb(0, 0, 0));
  in.bitsPerPixel = 8;
  const auto low = XpColorValues(in);
  // At 8 bits these ids take plain input colours where high colour mixes them; 2007 is still a
  // mix, with 20 percent of the text colour.
  EXPECT_EQ(value(low, 1000), in.face);
  EXPECT_EQ(value(low, 2001), in.window);
  EXPECT_EQ(value(low, 1002), in.shadow);
  EXPECT_EQ(value(low, 2004), in.text);
  EXPECT_EQ(value(low, 2007), MixColors(in.text, in.shadow, 20));
}

TEST(ToolkitColors, PaletteNesting) {
  // Red varies slowest and blue fastest: index = 36 x red + 6 x green + blue. Red has seven levels
  // 42.5 apart, truncated, so level 5 is 212; green and blue have six levels 51 apart. The last
  // index is 6 x 36 + 5 x 6 + 5 = 251.
  const auto p = PaletteColors();
  EXPECT_EQ(p[0], makeRgb(0, 0, 0));
  EXPECT_EQ(p[1], makeRgb(0, 0, 51));
  EXPECT_EQ(p[6], makeRgb(0, 51, 0));
  EXPECT_EQ(p[36], makeRgb(42, 0, 0));
  EXPECT_EQ(p[5 * 36 + 3 * 6 + 4], makeRgb(212, 153, 204));
  EXPECT_EQ(p[251], makeRgb(255, 255, 255));
}

TEST(ToolkitColors, SmallFontHeights) {
  // A negative height of larger size is brought to -11; smaller ones and positive heights stay as
  // they are.
  EXPECT_EQ(smallFontHeight(-16), -11);
  EXPECT_EQ(smallFontHeight(-11), -11);
  EXPECT_EQ(smallFontHeight(-9), -9);
  EXPECT_EQ(smallFontHeight(16), 16);
}

}  // namespace
}  // namespace kv::toolkit
