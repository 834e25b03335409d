// Text on the raster device: every render mode with the text clip, glyphs too large to draw,
// recoloured text, and a composite font without a program whose missing glyph comes from the
// fallback font. Fonts are the standard fonts from the installed URW base 35 and the system's
// Korean and fallback fonts; without them the tests skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"

using namespace rastertest;

namespace {

const char* const urwFolder = "/usr/share/fonts/type1/urw-base35";

// Engine settings with the standard fonts bound to the URW base 35, and extra configuration.
struct TextSettings {
  fonttest::ConfiguredSettings settings;
  explicit TextSettings(const std::string& config = "") : settings(config) {
    settings.settings->setupBaseFonts(urwFolder);
  }
};

#define REQUIRE_URW() REQUIRE_FONT(urwSans, std::string(urwFolder) + "/NimbusSans-Bold.t1")

const std::string helveticaBold = "<< /Font << /F 5 0 R >> >>";
const std::vector<std::string> helveticaBoldFont = {
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"};

bool isInk(const Rgb& c) { return c.r < 128 || c.g < 128 || c.b < 128; }

}  // namespace

TEST(RasterOutputDevText, RenderModesFillStrokeAndClipAtTheEndOfTheTextObject) {
  REQUIRE_URW();
  TextSettings settings;
  // One "I" per mode, 100 points tall, 60 points apart: fill red, stroke blue. After each
  // clipping mode a green fill covers the whole cell, inside the same saved state.
  std::string content = "1 0 0 rg 0 0 1 RG 3 w\n";
  for (int mode = 0; mode < 8; ++mode) {
    int x = 10 + 60 * mode;
    std::string text =
        "BT /F 100 Tf " + std::to_string(mode) + " Tr " + std::to_string(x) + " 20 Td (I) Tj ET";
    if (mode >= 4) {
      content += "q " + text + " 0 1 0 rg " + std::to_string(x - 5) + " 0 60 140 re f Q\n";
    } else {
      content += text + "\n";
    }
  }
  auto page = render(onePage(content, helveticaBold, 500, 140, helveticaBoldFont));
  ASSERT_TRUE(page);
  // The stem of Helvetica-Bold's I: x + 6.4 .. x + 21.4 points; its middle, and its edge.
  struct Expect {
    Rgb middle;
    bool edgeBlue;
  } expect[8] = {
      {{255, 0, 0}, false},                            // fill
      {{255, 255, 255}, true},                         // stroke
      {{255, 0, 0}, true},                             // fill and stroke
      {{255, 255, 255}, false},                        // invisible
      {{0, 255, 0}, false},                            // fill, then clip: the green covers the glyph
      {{0, 255, 0}, true},                             // stroke and clip: the stroke's outer half stays blue
      {{0, 255, 0}, true},      {{0, 255, 0}, false},  // clip only
  };
  for (int mode = 0; mode < 8; ++mode) {
    SCOPED_TRACE(mode);
    int x = 10 + 60 * mode;
    EXPECT_EQ(pixel(*page, x + 14, 70), expect[mode].middle);
    Rgb edge = pixel(*page, x + 5, 70);  // just outside the stem, inside the stroke
    EXPECT_EQ(edge.b > 200 && edge.r < 100, expect[mode].edgeBlue) << edge;
    // Outside the glyph the clipping modes leave the green fill out.
    EXPECT_EQ(pixel(*page, x + 40, 70), (Rgb{255, 255, 255}));
  }
}

TEST(RasterOutputDevText, GlyphsBeyondTenTimesTheResolutionDrawNothingQuietly) {
  REQUIRE_URW();
  TextSettings settings;
  ErrorCapture log;
  // 2000 points at 72 dpi: above the limit of 10 x (72 + 72) = 1440 pixels.
  auto page =
      render(onePage("BT /F 2000 Tf -100 -100 Td (I) Tj ET", helveticaBold, 300, 300, helveticaBoldFont));
  ASSERT_TRUE(page);
  for (int y = 0; y < 300; y += 10)
    for (int x = 0; x < 300; x += 10) ASSERT_EQ(pixel(*page, x, y), (Rgb{255, 255, 255})) << x << "," << y;
  EXPECT_TRUE(log.empty()) << log.joined();
  // At 1400 points the same glyph is drawn.
  page = render(onePage("BT /F 1400 Tf -100 -100 Td (I) Tj ET", helveticaBold, 300, 300, helveticaBoldFont));
  EXPECT_EQ(pixel(*page, 20, 150), (Rgb{0, 0, 0}));
}

TEST(RasterOutputDevText, RecolouringOnlyBlackKeepsColouredText) {
  REQUIRE_URW();
  TextSettings settings;
  RenderOptions options;
  options.setUp = [](RasterOutputDev* d) {
    const unsigned char blue[3] = {0, 0, 255};
    d->setTextRecolor(blue, true);
  };
  auto page = render(onePage("BT /F 60 Tf 10 20 Td (I) Tj 1 0 0 rg 40 0 Td (I) Tj ET", helveticaBold, 200,
                             100, helveticaBoldFont),
                     options);
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 10 + 8, 50), (Rgb{0, 0, 255}));  // black text takes the colour
  EXPECT_EQ(pixel(*page, 50 + 8, 50), (Rgb{255, 0, 0}));  // red stays red
}

TEST(RasterOutputDevText, ACompositeFontWithoutAProgramTakesMissingGlyphsFromTheFallback) {
  REQUIRE_URW();
  REQUIRE_FONT(korean, "/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
  REQUIRE_FONT(fallback, "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
  TextSettings settings("fontFileCC Adobe-Korea1 " + korean + "\nfontFile DroidSansFallback " + fallback +
                        "\n");
  // Codes 1 to 3 map to U+D55C (in the Korean font), U+0020, U+4E02 (not in it).
  std::string toUnicode =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /KV def "
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 3 beginbfchar <0001> <D55C> "
      "<0002> <0020> <0003> <4E02> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  std::vector<std::string> extra = {
      "<< /Type /Font /Subtype /Type0 /BaseFont /KvBatang /Encoding /Identity-H /DescendantFonts [6 0 R] "
      "/ToUnicode 8 0 R >>",
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /KvBatang /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering "
      "(Korea1) /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>",
      "<< /Type /FontDescriptor /FontName /KvBatang /Flags 6 /FontBBox [0 -150 1000 880] /ItalicAngle 0 "
      "/Ascent 880 /Descent -150 /CapHeight 700 /StemV 80 >>",
      streamObject("", toUnicode)};
  auto page = render(
      onePage("BT /K 40 Tf 10 20 Td <000100020003> Tj ET", "<< /Font << /K 5 0 R >> >>", 140, 80, extra));
  ASSERT_TRUE(page);
  auto inkIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = 10; y < 70; ++y)
      for (int x = x0; x < x1; ++x) n += isInk(pixel(*page, x, y));
    return n;
  };
  EXPECT_GT(inkIn(10, 50), 50);   // the Hangul syllable
  EXPECT_EQ(inkIn(52, 88), 0);    // the space draws nothing
  EXPECT_GT(inkIn(90, 130), 50);  // the ideograph, from the fallback font
}

TEST(RasterOutputDevText, AnUnendedTextObjectStillShowsItsGlyphs) {
  REQUIRE_URW();
  TextSettings settings;
  auto page = render(onePage("BT /F 60 Tf 10 20 Td (I) Tj", helveticaBold, 100, 100, helveticaBoldFont));
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 18, 50), (Rgb{0, 0, 0}));
}
