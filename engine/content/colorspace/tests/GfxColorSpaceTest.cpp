/*
 * Tests colour spaces by parsing short PDF texts and comparing converted colours, default values,
 * ranges and error reports with exact expectations. Small helpers turn real components into fixed
 * point, run one conversion and return the result as a vector of ints, so a failing check prints
 * its numbers. Cases that depend on references, streams or sharing build a small document and pass
 * its cross-reference table; the others do without one. Spaces come back with a reference that the
 * test must drop, and where one log serves several cases its reports are cleared in between.
 */
#include "engine/content/colorspace/GfxColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/colorspace/GfxDeviceNColorSpace.h"
#include "engine/content/colorspace/GfxICCBasedColorSpace.h"
#include "engine/content/colorspace/GfxIndexedColorSpace.h"
#include "engine/content/colorspace/GfxLabColorSpace.h"
#include "engine/content/colorspace/GfxSeparationColorSpace.h"
#include "tests/support/GfxTestSupport.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/cache/XRefObjectCache.h"

using gfxtest::ErrorLog;

namespace {

// Engine setup runs before each test body, ahead of the first parse.
class GfxColorSpaceTest : public ::testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

// The caller owns the returned reference; null means that parsing failed. xref is needed only when
// the text refers to objects of a document.
GfxColorSpace* parseSpace(const std::string& text, CrossRefTable* xref = nullptr) {
  PdfObject obj = gfxtest::parseObject(text, xref);
  GfxColorSpace* space = GfxColorSpace::parse(&obj, xref, 0);
  obj.release();
  return space;
}

// Hands over the reference itself and not the object behind it, which is what brings sharing by
// object number and loop detection into play.
GfxColorSpace* parseRef(int num, CrossRefTable* xref) {
  PdfObject ref;
  ref.makeRef(num, 0);
  return GfxColorSpace::parse(&ref, xref, 0);
}

// Components that are not given stay 0, so a short list is fine even for a space with more
// components.
GfxColorValue color(std::vector<double> comps) {
  GfxColorValue c = {};
  for (size_t i = 0; i < comps.size(); ++i) c.c[i] = colorComponentFromReal(comps[i]);
  return c;
}

GfxRGBValue toRGB(GfxColorSpace* space, std::vector<double> comps) {
  GfxColorValue c = color(comps);
  GfxRGBValue rgb;
  space->toRGB(&c, &rgb);
  return rgb;
}

GfxColorComponent toGray(GfxColorSpace* space, std::vector<double> comps) {
  GfxColorValue c = color(comps);
  GfxColorComponent g;
  space->toGray(&c, &g);
  return g;
}

GfxCMYKValue toCMYK(GfxColorSpace* space, std::vector<double> comps) {
  GfxColorValue c = color(comps);
  GfxCMYKValue cmyk;
  space->toCMYK(&c, &cmyk);
  return cmyk;
}

std::vector<int> rgbOf(const GfxRGBValue& v) { return {v.r, v.g, v.b}; }
std::vector<int> cmykOf(const GfxCMYKValue& v) { return {v.c, v.m, v.y, v.k}; }

// Sends a single pixel through the line converter, so that expectations can be written in bytes
// without the widening to components.
std::vector<int> rgbBytes(unsigned char c, unsigned char m, unsigned char y, unsigned char k) {
  unsigned char in[4] = {c, m, y, k};
  unsigned char out[3];
  cmykLineToRGB(in, out, 1);
  return {out[0], out[1], out[2]};
}

// The fixed-point value of 1.0; components have 16 fractional bits.
const int one = 0x10000;

TEST_F(GfxColorSpaceTest, DeviceConversionsUseTheWeightsOfTheTable) {
  GfxColorSpace* gray = GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceGray);
  GfxColorSpace* rgb = GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB);
  GfxColorSpace* cmyk = GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceCMYK);
  GfxColorSpace* calRGB = parseSpace("[/CalRGB << /WhitePoint [0.95 1 1.09] /Gamma [2.2 2.2 2.2] >>]");
  GfxColorSpace* calGray = parseSpace("[/CalGray << /WhitePoint [0.95 1 1.09] >>]");
  ASSERT_TRUE(calRGB && calGray);

  // Gray becomes black ink alone: (1 - 0.25) * 65536 = 49152.
  EXPECT_EQ(cmykOf(toCMYK(gray, {0.25})), (std::vector<int>{0, 0, 0, 49152}));
  EXPECT_EQ(rgbOf(toRGB(gray, {1.5})), (std::vector<int>{one, one, one}));  // clamped
  EXPECT_EQ(toGray(gray, {-0.5}), 0);
  EXPECT_EQ(toGray(calGray, {0.5}), 32768);
  EXPECT_EQ(calGray->getKind(), gfxColorSpaceCalGray);

  // Device and calibrated RGB use different weights: 0.3 * 65536 rounds to 19661, while 0.299 *
  // 65536 rounds to 19595.
  EXPECT_EQ(toGray(rgb, {1, 0, 0}), 19661);     // 0.3
  EXPECT_EQ(toGray(calRGB, {1, 0, 0}), 19595);  // 0.299
  EXPECT_EQ(toGray(rgb, {0, 1, 0}), 38666);
  EXPECT_EQ(toGray(calRGB, {0, 0, 1}), 7471);
  EXPECT_EQ(toGray(rgb, {1, 1, 1}), one);
  EXPECT_EQ(rgbOf(toRGB(rgb, {2, -1, 0.5})), (std::vector<int>{one, 0, 32768}));
  // RGB to CMYK takes the common part as black.
  EXPECT_EQ(cmykOf(toCMYK(rgb, {1, 0.5, 0.25})), (std::vector<int>{0, 32768, 49152, 0}));
  EXPECT_EQ(cmykOf(toCMYK(rgb, {0.5, 0.5, 0.5})), (std::vector<int>{0, 0, 0, 32768}));
  EXPECT_EQ(cmykOf(toCMYK(calRGB, {0, 0.25, 1})), (std::vector<int>{one, 49152, 0, 0}));
  // The complements are 0.75, 0.5 and 0.25. The smallest, 0.25, becomes black and is taken off the
  // others, leaving 0.5, 0.25 and 0.
  EXPECT_EQ(cmykOf(toCMYK(rgb, {0.25, 0.5, 0.75})), (std::vector<int>{32768, 16384, 0, 16384}));

  EXPECT_EQ(toGray(cmyk, {0, 0, 0, 0.25}), 49152);
  EXPECT_EQ(toGray(cmyk, {1, 0, 0, 0}), 45875);  // 1 - 0.3
  // The inks add up to 2 here, black and the weighted colours giving 1 each, so the result depends
  // on clamping at 0.
  EXPECT_EQ(toGray(cmyk, {1, 1, 1, 1}), 0);
  // CMYK to CMYK still clamps to 0..1. The 6553 shows that reals are truncated on the way in, as
  // 0.1 * 65536 is 6553.6.
  EXPECT_EQ(cmykOf(toCMYK(cmyk, {0.1, 2, -1, 0.5})), (std::vector<int>{6553, one, 0, 32768}));
  EXPECT_EQ(rgbOf(toRGB(cmyk, {0, 0, 0, 1})), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rgbOf(toRGB(cmyk, {0, 0, 0, 0})), (std::vector<int>{one, one, one}));
  // Pure yellow (0, 0, 255, 0) gives (255, 242, 0); bytes become components as v * 257 + v >> 7.
  EXPECT_EQ(rgbOf(toRGB(cmyk, {0, 0, 1, 0})), (std::vector<int>{one, 242 * 257 + 1, 0}));

  GfxColorValue c;
  // The initial CMYK colour is black through the K component alone.
  cmyk->defaultColor(&c);
  EXPECT_EQ((std::vector<int>{c.c[0], c.c[1], c.c[2], c.c[3]}), (std::vector<int>{0, 0, 0, one}));
  for (GfxColorSpace* s : {gray, rgb, cmyk, calRGB, calGray}) sharedDecRef(s);
}

// Checks the ink cube in three steps: its corners, points inside it, and a line of several pixels.
TEST_F(GfxColorSpaceTest, CmykCubeCornersComeFromTheTable) {
  // Red, green and blue of each corner in 1/256 units, inks in the order C M Y K.
  struct Corner {
    int c, m, y, k;
    int r, g, b;
  };
  std::vector<Corner> corners = {
      {0, 0, 0, 1, 35, 31, 32}, {0, 0, 1, 0, 256, 243, 0}, {0, 0, 1, 1, 28, 26, 0}, {0, 1, 0, 0, 237, 0, 141},
      {0, 1, 0, 1, 36, 0, 0},   {0, 1, 1, 0, 238, 28, 36}, {0, 1, 1, 1, 34, 0, 0},  {1, 0, 0, 0, 0, 174, 240},
      {1, 0, 0, 1, 0, 15, 36},  {1, 0, 1, 0, 0, 167, 80},  {1, 0, 1, 1, 0, 19, 0},  {1, 1, 0, 0, 46, 49, 147},
      {1, 1, 0, 1, 0, 0, 2},    {1, 1, 1, 0, 54, 54, 57},  {1, 1, 1, 1, 0, 0, 0},
  };
  // White, with no ink at all, is not in the list and has its own check below.
  for (const Corner& k : corners) {
    std::vector<int> got = rgbBytes(k.c * 255, k.m * 255, k.y * 255, k.k * 255);
    // Full black is black whatever the other inks; other corners are v * 255 / 256.
    std::vector<int> want;
    // The table counts to 256 and bytes to 255: 243 becomes 243 * 255 / 256 = 242. The listed
    // colours of corners with full K are passed over here, yet they still count for the mixtures
    // further down.
    for (int v : {k.r, k.g, k.b}) want.push_back(k.k ? 0 : v * 255 / 256);
    EXPECT_EQ(got, want) << k.c << k.m << k.y << k.k;
  }
  EXPECT_EQ(rgbBytes(0, 0, 255, 0), (std::vector<int>{255, 242, 0}));
  EXPECT_EQ(rgbBytes(255, 0, 0, 0), (std::vector<int>{0, 173, 239}));
  EXPECT_EQ(rgbBytes(0, 255, 0, 0), (std::vector<int>{236, 0, 140}));
  EXPECT_EQ(rgbBytes(0, 0, 0, 0), (std::vector<int>{255, 255, 255}));

  // Inside the cube: multilinear interpolation of the corners, within one unit. The inks are
  // widened to 0..256 (yellow to 0..128) before they weigh the corners.
  const int table[16][3] = {{256, 256, 256}, {35, 31, 32}, {256, 243, 0}, {28, 26, 0},
                            {237, 0, 141},   {36, 0, 0},   {238, 28, 36}, {34, 0, 0},
                            {0, 174, 240},   {0, 15, 36},  {0, 167, 80},  {0, 19, 0},
                            {46, 49, 147},   {0, 0, 2},    {54, 54, 57},  {0, 0, 0}};
  // K stops at 250 because full black leaves the interpolation and gives 0 outright.
  for (int c : {0, 40, 128, 200}) {
    for (int m : {0, 90, 255}) {
      for (int y : {0, 17, 160}) {
        for (int k : {0, 64, 250}) {
          if (!c && !m && !y && !k) continue;
          // Adding the top bit makes 255 reach 256 while values below 128 stay as they are. Yellow
          // then loses its lowest bit: 160 becomes 161, then 80, and weighs 80 / 128 = 0.625.
          double f[4] = {(c + (c >> 7)) / 256.0, (m + (m >> 7)) / 256.0, ((y + (y >> 7)) >> 1) / 128.0,
                         (k + (k >> 7)) / 256.0};
          std::vector<int> got = rgbBytes(c, m, y, k);
          for (int ch = 0; ch < 3; ++ch) {
            double v = 0;
            // The corner number holds the inks as bits, 8 for C, 4 for M, 2 for Y and 1 for K,
            // matching the rows of table: corner 10 is C with Y, {0, 167, 80}. The 16 weights add
            // up to 1.
            for (int corner = 0; corner < 16; ++corner) {
              double w = ((corner & 8) ? f[0] : 1 - f[0]) * ((corner & 4) ? f[1] : 1 - f[1]) *
                         ((corner & 2) ? f[2] : 1 - f[2]) * ((corner & 1) ? f[3] : 1 - f[3]);
              v += w * table[corner][ch];
            }
            // The converter works in whole bytes and may land one unit off; the extra 0.01 absorbs
            // floating-point noise.
            EXPECT_NEAR(got[ch], v * 255 / 256, 1.01) << c << " " << m << " " << y << " " << k;
          }
        }
      }
    }
  }

  // Runs of equal pixels give equal colours.
  unsigned char row[16] = {0, 0, 0, 0, 10, 10, 0, 10, 0, 0, 0, 0, 10, 10, 0, 10};
  unsigned char out[12];
  cmykLineToRGB(row, out, 4);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(std::vector<int>(out + 6, out + 9), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(std::vector<int>(out + 3, out + 6), std::vector<int>(out + 9, out + 12));
  EXPECT_EQ(std::vector<int>(out + 3, out + 6), rgbBytes(10, 10, 0, 10));
}

// Uses a white point of 1 1 1, so the expected values below can leave out the multiplication by
// white.
TEST_F(GfxColorSpaceTest, LabThroughXyz) {
  GfxColorSpace* lab = parseSpace("[/Lab << /WhitePoint [1 1 1] /Range [-50 60 -70 80] >>]");
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(lab->getComponentCount(), 3);
  // L* 100 gives (100 + 16) / 116 = 1, hence XYZ equal to white, and the gains bring all three
  // channels to exactly 1.
  EXPECT_EQ(rgbOf(toRGB(lab, {100, 0, 0})), (std::vector<int>{one, one, one}));
  EXPECT_EQ(rgbOf(toRGB(lab, {0, 0, 0})), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(toGray(lab, {100, 0, 0}), one);
  EXPECT_EQ(cmykOf(toCMYK(lab, {0, 0, 0})), (std::vector<int>{0, 0, 0, one}));
  // A red: X, Y, Z from L* a* b*, then the gains keep white at 1; components are square roots.
  GfxRGBValue red = toRGB(lab, {50, 60, 0});
  EXPECT_LT(red.g, red.r);
  // Repeats the conversion in doubles with the same constants. With b* 0 the Y and Z terms are
  // equal, and a* 60 adds 60 / 500 to the X term only.
  double t1 = 66 / 116.0;
  auto finv = [](double t) { return t >= 6.0 / 29 ? t * t * t : (t - 4.0 / 29) * 108.0 / 841; };
  double x = finv(t1 + 60 / 500.0), y = finv(t1), z = finv(t1);
  double kg = 1 / (-0.969265 + 1.876011 + 0.041556);
  double kr = 1 / (3.240449 - 1.537136 - 0.498531);
  double g = (-0.969265 * x + 1.876011 * y + 0.041556 * z) * kg;
  double r = (3.240449 * x - 1.537136 * y - 0.498531 * z) * kr;
  // Components are truncated and not rounded, so the cast to int has to match exactly.
  EXPECT_EQ(red.g, (int)(sqrt(g) * 65536));
  EXPECT_EQ(red.r, (int)(sqrt(r) * 65536));

  double lows[32], ranges[32];
  // The second number of each pair is a width and not an upper limit: -50 to 60 gives 110. The
  // sample maximum of 255 has no influence on a Lab space.
  lab->defaultRanges(lows, ranges, 255);
  EXPECT_EQ((std::vector<double>{lows[0], ranges[0], lows[1], ranges[1], lows[2], ranges[2]}),
            (std::vector<double>{0, 100, -50, 110, -70, 150}));
  GfxColorValue c;
  lab->defaultColor(&c);
  EXPECT_EQ((std::vector<int>{c.c[0], c.c[1], c.c[2]}), (std::vector<int>{0, 0, 0}));
  // Neither range contains 0, so the default moves to the end nearest to it, 5 for a* and -10 for
  // b*.
  GfxColorSpace* shifted = parseSpace("[/Lab << /WhitePoint [1 1 1] /Range [5 60 -70 -10] >>]");
  shifted->defaultColor(&c);
  EXPECT_EQ((std::vector<int>{c.c[0], c.c[1], c.c[2]}), (std::vector<int>{0, 5 * one, -10 * one}));
  sharedDecRef(shifted);
  sharedDecRef(lab);
}

TEST_F(GfxColorSpaceTest, IndexedLooksUpItsPalette) {
  // Three RGB entries: FF0000, 80FF00 and 00FF80.
  GfxColorSpace* space = parseSpace("[/Indexed /DeviceRGB 2 <FF000080FF0000FF80>]");
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->getKind(), gfxColorSpaceIndexed);
  EXPECT_EQ(space->getComponentCount(), 1);
  EXPECT_EQ(rgbOf(toRGB(space, {0})), (std::vector<int>{one, 0, 0}));
  // Byte 0x80 is scaled as 128 / 255 * 65536 and truncated to 32896; widening it by 257 plus its
  // top bit, as the CMYK conversion does, would give 32897.
  EXPECT_EQ(rgbOf(toRGB(space, {1})), (std::vector<int>{32896, one, 0}));
  EXPECT_EQ(rgbOf(toRGB(space, {2})), (std::vector<int>{0, one, 32896}));
  // Indices outside the palette are brought to its ends.
  EXPECT_EQ(rgbOf(toRGB(space, {7})), (std::vector<int>{0, one, 32896}));
  EXPECT_EQ(rgbOf(toRGB(space, {-3})), (std::vector<int>{one, 0, 0}));
  EXPECT_EQ(toGray(space, {0}), 19661);
  double lows[32], ranges[32];
  // The range follows the sample maximum, 15 for 4-bit samples, and not the palette's last index
  // of 2.
  space->defaultRanges(lows, ranges, 15);
  EXPECT_EQ(lows[0], 0);
  EXPECT_EQ(ranges[0], 15);
  sharedDecRef(space);

  // The palette of a Lab base is scaled by the base's ranges.
  GfxColorSpace* labIndexed = parseSpace("[/I [/Lab << /WhitePoint [1 1 1] >>] 0 <FF8080>]");
  ASSERT_NE(labIndexed, nullptr);
  GfxColorValue base;
  GfxColorValue idx = color({0});
  ((GfxIndexedColorSpace*)labIndexed)->mapColorToBase(&idx, &base);
  EXPECT_EQ(base.c[0], 100 * one);
  // With no Range given, a* spans -100 to 100, so byte 0x80 lands slightly above 0, at about 0.39.
  // The expression mirrors the code's order of operations so that truncation agrees.
  EXPECT_EQ(base.c[1], (int)(128 / 255.0 * 200 * 65536 + -100 * 65536.0));
  sharedDecRef(labIndexed);
}

TEST_F(GfxColorSpaceTest, IndexedTablesThatAreShortOrBad) {
  ErrorLog log;
  // 256 RGB entries need 768 bytes. These 700 hold 233 whole entries and one stray byte, so the
  // last index becomes 232.
  std::string bytes700(700, 'x');
  std::string hex;
  for (char ch : bytes700) {
    char b[3];
    // Three chars hold two hex digits and the terminating zero.
    snprintf(b, sizeof b, "%02X", (unsigned char)ch);
    hex += b;
  }
  GfxColorSpace* space = parseSpace("[/Indexed /DeviceRGB 255 <" + hex + ">]");
  ASSERT_NE(space, nullptr);
  EXPECT_TRUE(log.has("Bad Indexed color space (lookup table string too short)"));
  EXPECT_EQ(((GfxIndexedColorSpace*)space)->indexHigh, 232);
  sharedDecRef(space);

  // Reports pile up in the log, so they are dropped before each new expectation.
  log.reports.clear();
  EXPECT_EQ(parseSpace("[/Indexed /DeviceRGB 256 <00>]"), nullptr);
  EXPECT_TRUE(log.has("Bad Indexed color space (invalid indexHigh value)"));

  // A table that ends inside its first entry holds no colour: the space fails.
  log.reports.clear();
  // Two bytes hold no whole RGB entry: 2 / 3 - 1 = -1, and the space is released instead of
  // returned.
  EXPECT_EQ(parseSpace("[/Indexed /DeviceRGB 3 <0102>]"), nullptr);
  EXPECT_TRUE(log.has("Bad Indexed color space (lookup table string too short)"));

  // Stream tables: each missing byte of the entry being read is reported.
  gfxtest::TestDocument doc;
  // Seven bytes give entries 0 and 1 and one byte of entry 2; its two missing bytes make two
  // reports, and reading stops there, so later entries add none.
  doc.stream(2, "", "\x01\x02\x03\x04\x05\x06\x07");
  doc.stream(3, "", "\x01");
  doc.object(4, "[/Indexed /DeviceRGB 5 2 0 R]");
  doc.object(5, "[/Indexed /DeviceRGB 5 3 0 R]");
  CrossRefTable* xref = doc.open();
  log.reports.clear();
  GfxColorSpace* streamed = parseRef(4, xref);
  ASSERT_NE(streamed, nullptr);
  EXPECT_EQ(((GfxIndexedColorSpace*)streamed)->indexHigh, 1);
  EXPECT_EQ(log.count("Bad Indexed color space (lookup table stream too short)"), 2);
  // Entry 1 holds the bytes 4, 5 and 6. For values this small the scaling by 65536 / 255 truncates
  // to the same number as a factor of 257.
  EXPECT_EQ(rgbOf(toRGB(streamed, {1})), (std::vector<int>{4 * 257, 5 * 257, 6 * 257}));
  sharedDecRef(streamed);
  log.reports.clear();
  // The single byte leaves entry 0 incomplete, so the reports are the same two but no usable entry
  // remains.
  EXPECT_EQ(parseRef(5, xref), nullptr);
  EXPECT_EQ(log.count("Bad Indexed color space (lookup table stream too short)"), 2);

  struct Case {
    std::string text;
    std::string message;
  };
  // The cases fail at successive checks of the parser: array length, base, hival type, hival range
  // and table type. A Pattern base parses well but has no components, and so ends in the base
  // message.
  std::vector<Case> cases = {
      {"[/Indexed /DeviceRGB 1]", "Bad Indexed color space"},
      {"[/Indexed /Foo 1 <00>]", "Bad Indexed color space (base color space)"},
      {"[/Indexed /Pattern 1 <00>]", "Bad Indexed color space (base color space)"},
      {"[/Indexed /DeviceRGB /x <00>]", "Bad Indexed color space (hival)"},
      {"[/Indexed /DeviceRGB -1 <00>]", "Bad Indexed color space (invalid indexHigh value)"},
      {"[/Indexed /DeviceRGB 0 7]", "Bad Indexed color space (lookup table)"},
  };
  for (const Case& c : cases) {
    log.reports.clear();
    EXPECT_EQ(parseSpace(c.text), nullptr) << c.text;
    EXPECT_TRUE(log.has(c.message)) << c.text << "\n" << log.joined();
  }
}

// Covers tint functions, overprint masks, non-marking colorants and the limit on the number of
// colorants.
TEST_F(GfxColorSpaceTest, SeparationAndDeviceNGoThroughTheirTintTransforms) {
  GfxColorSpace* sep = parseSpace(
      "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0.5 0 0.25] /N 1 "
      ">>]");
  ASSERT_NE(sep, nullptr);
  GfxColorSpace* cmyk = GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceCMYK);
  // With exponent 1 the function is linear from C0 to C1, so tint 0.5 gives inks 0.5, 0.25, 0 and
  // 0.125. Comparing with DeviceCMYK keeps the CMYK table out of the expectation.
  EXPECT_EQ(rgbOf(toRGB(sep, {0.5})), rgbOf(toRGB(cmyk, {0.5, 0.25, 0, 0.125})));
  EXPECT_EQ(toGray(sep, {0.5}), toGray(cmyk, {0.5, 0.25, 0, 0.125}));
  EXPECT_EQ(cmykOf(toCMYK(sep, {1})), (std::vector<int>{one, 32768, 0, 16384}));
  EXPECT_FALSE(sep->isNonMarking());
  EXPECT_EQ(sep->overprintMask, 0x0f);
  GfxColorValue c;
  sep->defaultColor(&c);
  EXPECT_EQ(c.c[0], one);
  sharedDecRef(sep);
  sharedDecRef(cmyk);

  // A transform with fewer outputs than the alternate needs leaves the rest 0.
  GfxColorSpace* shortSep =
      parseSpace("[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>]");
  ASSERT_NE(shortSep, nullptr);
  // The one output, 0.75, lands in red as 49152.
  EXPECT_EQ(rgbOf(toRGB(shortSep, {0.75})), (std::vector<int>{49152, 0, 0}));
  sharedDecRef(shortSep);

  GfxColorSpace* devn = parseSpace("[/DeviceN [/Cyan /Spot1] /DeviceRGB { } << /Colorants << >> >>]");
  EXPECT_EQ(devn, nullptr);  // a PostScript brace is no function
  devn = parseSpace("[/DeviceN [/Cyan /Spot1] /DeviceGray << /FunctionType 2 /Domain [0 1 0 1] /N 1 >>]");
  EXPECT_EQ(devn, nullptr);  // an exponential function takes one input

  struct Masks {
    std::string names;
    int mask;
    bool nonMarking;
  };
  // Masks of process inks are combined bit by bit, 1 | 8 = 9 for Cyan with Black and 2 | 4 = 6 for
  // Magenta with Yellow. One other name, None included, widens the mask to 0x0f, and the space is
  // non-marking only if all names are None.
  std::vector<Masks> masks = {{"/Cyan /Spot1", 0x0f, false},  {"/Cyan /Black", 9, false},
                              {"/Magenta /Yellow", 6, false}, {"/Spot1 /Cyan", 0x0f, false},
                              {"/None /None", 0x0f, true},    {"/None /Cyan", 0x0f, false}};
  for (const Masks& m : masks) {
    GfxColorSpace* s = parseSpace("[/DeviceN [" + m.names + "] /DeviceRGB /Identity]");
    ASSERT_NE(s, nullptr) << m.names;
    EXPECT_EQ(s->overprintMask, m.mask) << m.names;
    EXPECT_EQ(s->isNonMarking(), m.nonMarking) << m.names;
    EXPECT_EQ(s->getComponentCount(), 2);
    sharedDecRef(s);
  }
  struct SepMask {
    std::string name;
    int mask;
  };
  for (const SepMask& m : std::vector<SepMask>{
           {"Cyan", 1}, {"Magenta", 2}, {"Yellow", 4}, {"Black", 8}, {"Gold", 0x0f}, {"None", 0x0f}}) {
    // The name Identity serves as a tint function, so no function dictionary is needed.
    GfxColorSpace* s = parseSpace("[/Separation /" + m.name + " /DeviceGray /Identity]");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->overprintMask, m.mask) << m.name;
    // None has the full mask like any spot name; isNonMarking is what sets it apart.
    EXPECT_EQ(s->isNonMarking(), m.name == "None");
    sharedDecRef(s);
  }

  // Three colorants into RGB through the identity: each component reaches its channel.
  GfxColorSpace* three = parseSpace("[/DeviceN [/R /G /B] /DeviceRGB /Identity << >>]");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(rgbOf(toRGB(three, {0.25, 0.5, 1})), (std::vector<int>{16384, 32768, one}));
  // Each colorant starts at full tint, as in a Separation space.
  three->defaultColor(&c);
  EXPECT_EQ((std::vector<int>{c.c[0], c.c[1], c.c[2]}), (std::vector<int>{one, one, one}));
  // The copy is released before the original, so the two must hold their shared parts by separate
  // references.
  GfxColorSpace* copy = three->copy();
  EXPECT_EQ(rgbOf(toRGB(copy, {0.25, 0.5, 1})), (std::vector<int>{16384, 32768, one}));
  sharedDecRef(copy);
  sharedDecRef(three);

  ErrorLog log;
  std::string names;
  // One name more than the limit of 32: the surplus is reported and cut off, but the space still
  // parses.
  for (int i = 0; i < 33; ++i) names += " /C" + std::to_string(i);
  GfxColorSpace* wide = parseSpace("[/DeviceN [" + names + "] /DeviceGray /Identity]");
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(log.has("DeviceN color space with too many (33 > 32) components"));
  EXPECT_EQ(wide->getComponentCount(), 32);
  sharedDecRef(wide);
}

// The streams differ in N, Alternate and Range; their content is a dummy word, since the colours
// come from the alternate space.
TEST_F(GfxColorSpaceTest, IccBasedUsesItsAlternate) {
  gfxtest::TestDocument doc;
  doc.stream(2, "/N 1", "profile");
  doc.stream(3, "/N 2", "profile");
  doc.stream(4, "/N 5", "profile");
  doc.stream(5, "/N 3 /Alternate /DeviceCMYK /Range [0.5 1 -2 -1 0 1]", "profile");
  doc.stream(6, "/N 3 /Alternate /Nonsense", "profile");
  doc.stream(7, "/N 0 /Alternate /DeviceGray", "profile");
  CrossRefTable* xref = doc.open();
  ErrorLog log;

  GfxColorSpace* grayIcc = parseSpace("[/ICCBased 2 0 R]", xref);
  ASSERT_NE(grayIcc, nullptr);
  EXPECT_EQ(grayIcc->getKind(), gfxColorSpaceICCBased);
  EXPECT_EQ(grayIcc->getComponentCount(), 1);
  EXPECT_EQ(((GfxICCBasedColorSpace*)grayIcc)->profileRef.num, 2);
  EXPECT_EQ(rgbOf(toRGB(grayIcc, {0.5})), (std::vector<int>{32768, 32768, 32768}));
  sharedDecRef(grayIcc);

  // N 2 has no device space to fall back on, and this stream names no alternate.
  EXPECT_EQ(parseSpace("[/ICCBased 3 0 R]", xref), nullptr);
  EXPECT_TRUE(log.has("Bad ICCBased color space - invalid N"));

  log.reports.clear();
  // Five components are cut to four, and with no alternate named that count selects DeviceCMYK.
  GfxColorSpace* five = parseSpace("[/ICCBased 4 0 R]", xref);
  ASSERT_NE(five, nullptr);
  EXPECT_TRUE(log.has("ICCBased color space with too many (5 > 4) components"));
  EXPECT_EQ(five->getComponentCount(), 4);
  EXPECT_EQ(((GfxICCBasedColorSpace*)five)->alt->getKind(), gfxColorSpaceDeviceCMYK);
  sharedDecRef(five);

  GfxColorSpace* ranged = parseSpace("[/ICCBased 5 0 R]", xref);
  ASSERT_NE(ranged, nullptr);
  GfxColorValue c;
  ranged->defaultColor(&c);
  // The default takes the value nearest 0 inside each pair of Range: 0.5 for 0.5 to 1, -1 for -2
  // to -1, and 0 for 0 to 1.
  EXPECT_EQ((std::vector<int>{c.c[0], c.c[1], c.c[2]}), (std::vector<int>{32768, -one, 0}));
  double lows[32], ranges[32];
  ranged->defaultRanges(lows, ranges, 255);  // the alternate's, not the profile's Range
  EXPECT_EQ((std::vector<double>{lows[0], ranges[0], lows[3], ranges[3]}), (std::vector<double>{0, 1, 0, 1}));
  // N is 3 but the alternate has four components; the fourth value must still reach it.
  EXPECT_EQ(cmykOf(toCMYK(ranged, {0.1, 0.2, 0.3, 0.4})),
            cmykOf(toCMYK(((GfxICCBasedColorSpace*)ranged)->alt, {0.1, 0.2, 0.3, 0.4})));
  sharedDecRef(ranged);

  // An alternate that fails falls back to the device space of N.
  log.reports.clear();
  GfxColorSpace* fallback = parseSpace("[/ICCBased 6 0 R]", xref);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(log.has("Bad color space 'Nonsense'"));
  EXPECT_EQ(((GfxICCBasedColorSpace*)fallback)->alt->getKind(), gfxColorSpaceDeviceRGB);
  sharedDecRef(fallback);

  log.reports.clear();
  // N 0 is refused even though a usable alternate is present.
  EXPECT_EQ(parseSpace("[/ICCBased 7 0 R]", xref), nullptr);
  EXPECT_TRUE(log.has("Bad ICCBased color space (N)"));
  EXPECT_EQ(parseSpace("[/ICCBased]", xref), nullptr);
  EXPECT_TRUE(log.has("Bad ICCBased color space"));
  // A direct dictionary is not enough, even with a valid N: the profile has to be a stream.
  EXPECT_EQ(parseSpace("[/ICCBased << /N 1 >>]", xref), nullptr);
  EXPECT_TRUE(log.has("Bad ICCBased color space (stream)"));
}

// Covers how names, arrays and references lead to a space, which of them are shared, and what is
// reported when they do not parse.
TEST_F(GfxColorSpaceTest, NamesArraysAndTheirFaults) {
  gfxtest::TestDocument doc;
  doc.object(2, "[/CalRGB << >>]");
  doc.object(3, "/DeviceRGB");
  doc.object(4, "[/Indexed 4 0 R 1 <0000>]");  // its own base: a loop
  doc.object(5, "[/Pattern 2 0 R]");
  CrossRefTable* xref = doc.open();

  // The short name, a one-element array and an array with a surplus element must all lead to the
  // very same object, so pointers are compared.
  GfxColorSpace* cmykName = parseSpace("/CMYK", xref);
  GfxColorSpace* cmykArray = parseSpace("[/CMYK]", xref);
  GfxColorSpace* deviceCmyk = parseSpace("[/DeviceCMYK /ignored]", xref);
  EXPECT_EQ(cmykName, cmykArray);
  EXPECT_EQ(cmykName, deviceCmyk);
  EXPECT_EQ(cmykName->getKind(), gfxColorSpaceDeviceCMYK);
  for (GfxColorSpace* s : {cmykName, cmykArray, deviceCmyk}) sharedDecRef(s);

  // Parsed through a reference: built once per document and shared.
  GfxColorSpace* a = parseRef(2, xref);
  GfxColorSpace* b = parseRef(2, xref);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->cacheKey.num, 2);
  // A copy must not pass for the cached object: its key has number 0, while the original keeps
  // object number 2.
  GfxColorSpace* copy = a->copy();
  EXPECT_NE(copy, a);
  EXPECT_EQ(copy->cacheKey.num, 0);
  EXPECT_EQ(copy->getKind(), gfxColorSpaceCalRGB);
  for (GfxColorSpace* s : {a, b, copy}) sharedDecRef(s);

  // A reference to a device name gives the shared device space with its own key.
  GfxColorSpace* viaRef = parseRef(3, xref);
  GfxColorSpace* rgb = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceRGB);
  EXPECT_EQ(viaRef, rgb);
  // Device spaces are keyed with number 0 and their kind as the generation, so object 3 gains no
  // entry of its own.
  EXPECT_EQ(rgb->cacheKey.num, 0);
  EXPECT_EQ(rgb->cacheKey.gen, gfxColorSpaceDeviceRGB);
  sharedDecRef(viaRef);
  sharedDecRef(rgb);

  GfxColorSpace* pattern = parseRef(5, xref);
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->getComponentCount(), 0);
  // The underlying CalRGB space plays no part in these conversions; a pattern answers black.
  EXPECT_EQ(rgbOf(toRGB(pattern, {})), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(cmykOf(toCMYK(pattern, {})), (std::vector<int>{0, 0, 0, one}));
  GfxColorValue untouched = color({0.5});
  // A pattern space has nothing to initialise, so the 0.5 put in beforehand must survive.
  pattern->defaultColor(&untouched);
  EXPECT_EQ(untouched.c[0], 32768);
  sharedDecRef(pattern);

  ErrorLog log;
  // The base of object 4 is object 4 again. The count of 1 shows that the loop is caught once and
  // not reported anew at each level on the way out.
  EXPECT_EQ(parseRef(4, xref), nullptr);
  EXPECT_EQ(log.count("Loop detected in color space objects"), 1) << log.joined();

  struct Case {
    std::string text;
    std::string message;
  };
  std::vector<Case> cases = {
      {"/I", "Bad color space 'I'"},
      {"/Lab", "Bad color space 'Lab'"},
      {"[]", "Bad color space - expected name or array"},
      {"42", "Bad color space - expected name or array"},
      {"[/Foo]", "Bad color space"},
      {"[/CalGray]", "Bad CalGray color space"},
      {"[/CalRGB 5]", "Bad CalRGB color space"},
      {"[/Lab]", "Bad Lab color space"},
      {"[/Separation /A /DeviceGray]", "Bad Separation color space"},
      {"[/Separation (A) /DeviceGray /Identity]", "Bad Separation color space (name)"},
      {"[/Separation /A /Foo /Identity]", "Bad Separation color space (alternate color space)"},
      {"[/DeviceN [/A] /DeviceGray]", "Bad DeviceN color space"},
      {"[/DeviceN /A /DeviceGray /Identity]", "Bad DeviceN color space (names)"},
      {"[/DeviceN [/A (B)] /DeviceGray /Identity]", "Bad DeviceN color space (names)"},
      {"[/DeviceN [] /DeviceGray /Identity]", "Bad DeviceN color space (names)"},
      {"[/DeviceN [/A] /Foo /Identity]", "Bad DeviceN color space (alternate color space)"},
      {"[/Pattern /DeviceRGB /DeviceRGB]", "Bad Pattern color space"},
      {"[/Pattern /Foo]", "Bad Pattern color space (underlying color space)"},
  };
  for (const Case& c : cases) {
    log.reports.clear();
    EXPECT_EQ(parseSpace(c.text), nullptr) << c.text;
    EXPECT_TRUE(log.has(c.message)) << c.text << "\n" << log.joined();
  }
  // A tint transform that fails adds no message of its own.
  log.reports.clear();
  EXPECT_EQ(parseSpace("[/Separation /A /DeviceGray 5]"), nullptr);
  // The number 5 is no function. The count proves that the Separation parser stays silent after
  // the function parser's own report.
  EXPECT_EQ(log.reports.size(), 1u);
  EXPECT_TRUE(log.has("Expected function dictionary or stream"));
}

// Sharing hangs on the cross-reference table, so requests with and without one are compared.
TEST_F(GfxColorSpaceTest, DeviceSpacesAreSharedPerDocument) {
  gfxtest::TestDocument doc;
  CrossRefTable* xref = doc.open();
  GfxColorSpace* a = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray);
  GfxColorSpace* b = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray);
  GfxColorSpace* p = GfxColorSpace::getDevice(xref, gfxColorSpacePattern);
  EXPECT_EQ(a, b);
  EXPECT_EQ(p->getKind(), gfxColorSpacePattern);
  // Lab cannot be built from its kind alone, so asking for it as a device space gives null.
  EXPECT_EQ(GfxColorSpace::getDevice(xref, gfxColorSpaceLab), nullptr);
  EXPECT_EQ(a->refCount, 3);  // the cache and two callers
  // Without a table every request makes a new space.
  GfxColorSpace* c = GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceGray);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->refCount, 1);
  // Drops the callers' references; a and b are one object, so it is released twice while the cache
  // still holds its own reference.
  for (GfxColorSpace* s : {a, b, p, c}) sharedDecRef(s);
}

}  // namespace
