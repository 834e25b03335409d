// Type 3 glyphs on the raster device: glyphs with a box are drawn once and then painted from
// the cache in the fill colour, glyphs with only a width run every time in their own colours,
// and the cache's limits (glyph sizes, fonts and sizes kept, glyphs outside the clip).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"

using namespace rastertest;

namespace {

const unsigned char whiteType3[3] = {255, 255, 255};

// Counts the glyph procedures the device asks the interpreter to run.
class Type3Counter : public RasterOutputDev {
public:
  Type3Counter() : RasterOutputDev(rgb8, whiteType3, true, true) {}
  int runs = 0, served = 0;
  bool beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy, unsigned int code,
                       const unsigned int* unicode, int unicodeLength) override {
    bool done = RasterOutputDev::beginType3Glyph(state, x, y, dx, dy, code, unicode, unicodeLength);
    ++(done ? served : runs);
    return done;
  }
};

// A Type 3 font (object num) whose glyphs a, b, c, ... are the given procedures, objects
// from procFirst on; glyph space is 1000 units to the em.
std::string type3Font(const std::string& bbox, int procFirst, int count) {
  std::string procs, names, widths;
  for (int i = 0; i < count; ++i) {
    widths += "1000 ";
    char glyph = (char)('a' + i);
    procs += std::string("/") + glyph + " " + std::to_string(procFirst + i) + " 0 R ";
    names += std::string("/") + glyph + " ";
  }
  return "<< /Type /Font /Subtype /Type3 /FontBBox " + bbox +
         " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << " + procs +
         ">> /Encoding << /Type /Encoding /Differences [97 " + names + "] >> /FirstChar 97 /LastChar " +
         std::to_string(96 + count) + " /Widths [" + widths + "] >>";
}

// Draws content with font /T (object 5, procedures from object 6 on) on a page of w x h.
std::unique_ptr<RasterBitmap> drawType3(Type3Counter* device, const std::string& content,
                                        const std::vector<std::string>& procs, const std::string& bbox,
                                        double w = 100, double h = 100) {
  std::vector<std::string> extra = {type3Font(bbox, 6, (int)procs.size())};
  for (const std::string& p : procs) extra.push_back(streamObject("", p));
  RenderOptions options;
  options.device = device;
  return render(onePage(content, "<< /Font << /T 5 0 R >> >>", w, h, extra), options);
}

}  // namespace

TEST(RasterOutputDevType3, BoxedGlyphsRunOnceAndPaintInTheFillColour) {
  // The procedure's own colour (green) does not count: the glyph is coverage.
  Type3Counter device;
  auto page = drawType3(&device, "BT /T 20 Tf 10 40 Td 0 0 1 rg (aa) Tj 1 0 0 rg (a) Tj ET",
                        {"1000 0 0 0 1000 1000 d1 0 1 0 rg 0 0 1000 1000 re f"}, "[0 0 1000 1000]");
  ASSERT_TRUE(page);
  EXPECT_EQ(device.runs, 1);
  EXPECT_EQ(device.served, 2);
  EXPECT_EQ(pixel(*page, 20, 50), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel(*page, 40, 50), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel(*page, 60, 50), (Rgb{255, 0, 0}));
  EXPECT_EQ(device.getType3CacheCount(), 1);
}

TEST(RasterOutputDevType3, WidthOnlyGlyphsRunEveryTimeInTheirOwnColours) {
  Type3Counter device;
  auto page = drawType3(&device, "BT /T 20 Tf 10 40 Td 0 0 1 rg (aa) Tj ET",
                        {"1000 0 d0 0 1 0 rg 0 0 1000 1000 re f"}, "[0 0 1000 1000]");
  ASSERT_TRUE(page);
  EXPECT_EQ(device.runs, 2);
  EXPECT_EQ(pixel(*page, 20, 50), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel(*page, 40, 50), (Rgb{0, 255, 0}));
}

TEST(RasterOutputDevType3, OnlyTheFirstBoxCounts) {
  // The second d1 would make the glyph box 10 x 10 units and clip the square away.
  Type3Counter device;
  auto page =
      drawType3(&device, "BT /T 40 Tf 10 40 Td (aa) Tj ET",
                {"1000 0 0 0 1000 1000 d1 1000 0 0 0 10 10 d1 0 0 1000 1000 re f"}, "[0 0 1000 1000]");
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 45, 25), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel(*page, 85, 25), (Rgb{0, 0, 0}));
  EXPECT_EQ(device.runs, 1);
}

TEST(RasterOutputDevType3, GlyphsBeyondTheCacheLimitAreDrawnEachTime) {
  struct Case {
    double size;  // points, drawn at 72 dpi
    int expectedRuns;
  } cases[] = {
      {396, 2},  // box 400 x 300 pixels: 120000 bytes, not kept
      {316, 1},  // box 320 x 320 (with its margins): exactly 102400 bytes, kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Type3Counter device;
    std::string bbox = c.size == 396 ? "[0 0 1000 750]" : "[0 0 1000 1000]";
    std::string proc = c.size == 396 ? "1000 0 0 0 1000 750 d1 0 0 1000 750 re f"
                                     : "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f";
    char content[96];
    snprintf(content, sizeof content, "BT /T %g Tf 10 10 Td (a) Tj 1 0 0 1 10 10 Tm (a) Tj ET", c.size);
    auto page = drawType3(&device, content, {proc}, bbox, 900, 450);
    ASSERT_TRUE(page);
    EXPECT_EQ(device.runs, c.expectedRuns);
    EXPECT_EQ(pixel(*page, 100, 400), (Rgb{0, 0, 0}));  // both draw the glyph
  }
}

TEST(RasterOutputDevType3, AtMostEightFontsAndSizesAreKept) {
  std::string content = "BT ";
  for (int i = 0; i < 9; ++i) content += "/T " + std::to_string(4 + i) + " Tf (a) Tj ";
  content += "ET";
  Type3Counter device;
  auto page = drawType3(&device, content, {"1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"}, "[0 0 1000 1000]");
  ASSERT_TRUE(page);
  EXPECT_EQ(device.runs, 9);
  EXPECT_EQ(device.getType3CacheCount(), 8);
  // Two sizes make two caches.
  Type3Counter two;
  page = drawType3(&two, "BT /T 10 Tf (aa) Tj /T 12 Tf (aa) Tj ET",
                   {"1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"}, "[0 0 1000 1000]");
  EXPECT_EQ(two.runs, 2);
  EXPECT_EQ(two.getType3CacheCount(), 2);
}

TEST(RasterOutputDevType3, FontsWithoutABoxStillCacheAndGlyphsOutsideTheClipAreSkipped) {
  Type3Counter device;
  auto page = drawType3(&device, "BT /T 20 Tf 10 40 Td (aaa) Tj ET",
                        {"1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"}, "[0 0 0 0]");
  ASSERT_TRUE(page);
  EXPECT_EQ(device.runs, 1);
  EXPECT_EQ(pixel(*page, 55, 50), (Rgb{0, 0, 0}));
  // A font with a box: glyphs wholly outside the clip run nothing.
  Type3Counter clipped;
  page = drawType3(&clipped, "0 0 50 100 re W n BT /T 20 Tf 60 40 Td (aa) Tj ET",
                   {"1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"}, "[0 0 1000 1000]");
  EXPECT_EQ(clipped.runs, 0);
}

TEST(RasterOutputDevType3, GlyphsInsideGlyphsKeepTheOuterCache) {
  // Font T's glyph shows font U at nine sizes: nine new caches, the ninth pushing T's own
  // out of the list while T's glyph is still being drawn into it.
  std::string inner;
  for (int i = 0; i < 9; ++i) inner += "/U " + std::to_string(50 + 10 * i) + " Tf (a) Tj ";
  std::vector<std::string> extra = {
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 7 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
      "/Widths [1000] /Resources << /Font << /U 6 0 R >> >> >>",
      type3Font("[0 0 1000 1000]", 8, 1),
      streamObject("", "1000 0 0 0 1000 1000 d1 0 0 500 1000 re f BT " + inner + "ET"),
      streamObject("", "1000 0 0 0 1000 1000 d1 0 0 100 100 re f")};
  Type3Counter device;
  RenderOptions options;
  options.device = &device;
  ErrorCapture log;
  auto page = render(
      onePage("BT /T 40 Tf 10 40 Td (aa) Tj ET", "<< /Font << /T 5 0 R >> >>", 100, 100, extra), options);
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 15, 40), (Rgb{0, 0, 0}));  // the outer glyph's left half, both times
  EXPECT_EQ(pixel(*page, 55, 40), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel(*page, 45, 40), (Rgb{255, 255, 255}));
  EXPECT_LE(device.getType3CacheCount(), 8);
}

TEST(RasterOutputDevType3, ASoftMaskInsideAGlyphEndsWithTheGlyph) {
  // Glyph a has a box (drawn as coverage into a bitmap of its own), glyph b only a width
  // (drawn on the page); both set a mask that lets only their left half through (the mask's
  // group has its colours in a coverage glyph too). What the page draws after each is
  // neither masked nor drawn in the glyph bitmap's grey mode.
  std::vector<std::string> extra = {
      type3Font("[0 0 1000 1000]", 6, 2),
      streamObject("", "1000 0 0 0 1000 1000 d1 /S gs 0 0 1000 1000 re f"),
      streamObject("", "1000 0 d0 /S gs 0 0 1 rg 0 0 1000 1000 re f"),
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 1000 1000] /Group << /S /Transparency /CS "
                   "/DeviceGray >>",
                   "1 g 0 0 500 1000 re f"),
      "<< /Type /ExtGState /SMask << /S /Luminosity /G 8 0 R >> >>"};
  auto page =
      render(onePage("BT /T 20 Tf 10 60 Td (a) Tj ET 1 0 0 rg 0 0 100 30 re f "
                     "BT /T 20 Tf 30 60 Td (b) Tj ET 0 0.5 0 rg 60 40 40 20 re f",
                     "<< /Font << /T 5 0 R >> /ExtGState << /S 9 0 R >> >>", 100, 100, extra));
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 14, 30), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel(*page, 26, 30), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(*page, 34, 30), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel(*page, 46, 30), (Rgb{255, 255, 255}));
  for (int x : {5, 25, 45, 95}) EXPECT_EQ(pixel(*page, x, 85), (Rgb{255, 0, 0})) << x;
  EXPECT_TRUE(near(pixel(*page, 90, 50), Rgb{0, 128, 0})) << pixel(*page, 90, 50);
}
