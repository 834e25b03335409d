// Text through the GDI+ device: glyph images and outlines, render modes, text clipping and the
// size limits of fonts.
#include <gtest/gtest.h>

#include <memory>

#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/device/tests/GdiplusDeviceTestSupport.h"
#include "engine/content/device/Type3GlyphCache.h"
#include "tests/support/FontTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace {

const unsigned char kTextWhite[4] = {255, 255, 255, 0};
const char* const helvetica = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

ArgbPixels renderText(const std::string& content, double dpi = 72) {
  GdiplsOutputDev dev(kTextWhite);
  std::string pdf = onePagePdf(content, std::string("/Font << ") + helvetica + " >>");
  EXPECT_TRUE(renderFixturePage(pdf, &dev, dpi));
  std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
  return page ? readPixels(page->getBitmap()) : ArgbPixels{};
}

bool dark(unsigned int c) { return ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128; }
bool red(unsigned int c) { return (c & 0xFFFFFF) == 0xFF0000; }

}  // namespace

class GdiplsTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (installedFont("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1").empty())
      GTEST_SKIP() << "the standard sans face is not installed";
    testEngineSettings();
  }
};

TEST_F(GdiplsTextTest, GlyphImagesAndOutlinesLandWhereTheTextIs) {
  // 24 points: glyph images from the font's cache; 150 points: outlines (too large to cache).
  struct Case {
    const char* content;
    int x, top, bottom;  // ink box in device pixels, 200 x 200 page at 72 dpi (the H's left
                         // side bearing is 0.079 em, its height 0.718 em)
  } cases[] = {
      {"BT /F1 24 Tf 20 100 Td (HIH) Tj ET", 20 + 2, 100 - 17, 100},
      {"BT /F1 150 Tf 10 40 Td (H) Tj ET", 10 + 12, 200 - 40 - 108, 200 - 40},
  };
  for (const Case& c : cases) {
    ArgbPixels px = renderText(c.content);
    InkBox box = inkBox(px, dark);
    ASSERT_GT(box.w, 0) << c.content;
    EXPECT_NEAR(box.x, c.x, 2) << c.content;
    EXPECT_NEAR(box.y, c.top, 3) << c.content;
    EXPECT_NEAR(box.y + box.h, c.bottom, 2) << c.content;
  }
}

TEST_F(GdiplsTextTest, GlyphsAboveTheBitmapLimitAreDrawnAsOutlines) {
  // 24 points at 72 dpi are 24 pixels per em; at 300 dpi, 100 (a printer's size). The ink lands
  // in the same place whichever road a glyph takes.
  struct Case {
    double dpi;
    int limit;
    bool images;
  } cases[] = {{72, 48, true}, {72, 25, true}, {72, 23, false}, {300, 48, false}, {300, 120, true}};
  for (const Case& c : cases) {
    GdiplsOutputDev dev(kTextWhite);
    dev.maxBitmapGlyph = c.limit;
    std::string pdf =
        onePagePdf("BT /F1 24 Tf 20 100 Td (HIH) Tj ET", std::string("/Font << ") + helvetica + " >>");
    ASSERT_TRUE(renderFixturePage(pdf, &dev, c.dpi));
    std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(dev.glyphImagesDrawn, c.images ? 3 : 0) << c.dpi << " dpi, limit " << c.limit;
    EXPECT_EQ(dev.glyphOutlinesDrawn, c.images ? 0 : 3) << c.dpi << " dpi, limit " << c.limit;
    InkBox box = inkBox(readPixels(page->getBitmap()), dark);
    const double scale = c.dpi / 72;
    EXPECT_NEAR(box.x, 22 * scale, 2 * scale) << c.dpi << " dpi, limit " << c.limit;
    EXPECT_NEAR(box.y + box.h, 100 * scale, 2 * scale) << c.dpi << " dpi, limit " << c.limit;
  }
}

TEST_F(GdiplsTextTest, RenderModes) {
  EXPECT_EQ(inkBox(renderText("BT 3 Tr /F1 24 Tf 20 100 Td (H) Tj ET"), dark).w, 0);  // invisible
  // Fill and stroke in one colour (emboldened on screen), and stroke alone, both leave ink.
  EXPECT_GT(inkBox(renderText("BT 2 Tr /F1 24 Tf 20 100 Td (H) Tj ET"), dark).w, 0);
  EXPECT_GT(inkBox(renderText("BT 1 Tr /F1 24 Tf 20 100 Td (H) Tj ET"), dark).w, 0);
  // Clip only: nothing is drawn, but what follows the text object is clipped to the glyphs.
  ArgbPixels px = renderText("BT 7 Tr /F1 96 Tf 20 60 Td (H) Tj ET 1 0 0 rg 0 0 200 200 re f");
  InkBox box = inkBox(px, red);
  ASSERT_GT(box.w, 0);
  EXPECT_NEAR(box.x, 27, 3);
  EXPECT_LT(box.w, 60);
  EXPECT_FALSE(red(px.at(190, 10)));
  EXPECT_FALSE(red(px.at(5, 190)));
}

TEST_F(GdiplsTextTest, SizeLimits) {
  // A transformed size above 10 x (72 + 72) draws nothing.
  EXPECT_EQ(inkBox(renderText("BT /F1 1500 Tf 0 0 Td (H) Tj ET"), dark).w, 0);
  EXPECT_GT(inkBox(renderText("BT /F1 1400 Tf -200 -200 Td (H) Tj ET"), dark).w, 0);
  // A text matrix that collapses the font: drawn at a token size, without failing.
  ArgbPixels px = renderText("BT /F1 24 Tf 0.0001 0 0 0.0001 20 100 Tm (HHHH) Tj ET");
  EXPECT_LE(inkBox(px, dark).w, 2);
}

class GdiplsType3Test : public ::testing::Test {
protected:
  void SetUp() override { testEngineSettings(); }
};

namespace {

// A Type 3 font of 10 x 10 unit glyphs: a filled square (a), a red square that sets its own
// colour (b, d0), and a square whose procedure declares its box twice (c).
std::string type3Font(const char* bbox = "[0 0 10 10]") {
  return std::string("/F3 << /Type /Font /Subtype /Type3 /FontBBox ") + bbox +
         " /FontMatrix [0.1 0 0 0.1 0 0] /CharProcs << /a 5 0 R /b 6 0 R /c 7 0 R >> "
         "/Encoding << /Type /Encoding /Differences [97 /a /b /c] >> /FirstChar 97 /LastChar 99 /Widths [12 "
         "12 12] >>";
}

std::vector<std::string> type3Procs() {
  return {streamObject("10 0 0 0 10 10 d1 0 0 10 10 re f"), streamObject("12 0 d0 1 0 0 rg 0 0 10 10 re f"),
          streamObject("10 0 0 0 10 10 d1 10 0 0 0 5 5 d1 0 0 10 10 re f")};
}

// Counts the glyph procedures that declare a box.
class CountingDev : public GdiplsOutputDev {
public:
  using GdiplsOutputDev::GdiplsOutputDev;
  int boxes = 0;
  void setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly, double urx,
                        double ury) override {
    ++boxes;
    GdiplsOutputDev::setType3GlyphBox(state, wx, wy, llx, lly, urx, ury);
  }
};

}  // namespace

TEST_F(GdiplsType3Test, GlyphsAreDrawnOnceAndPaintedFromTheirCache) {
  CountingDev dev(kTextWhite);
  std::string pdf = onePagePdf("1 0 0 rg BT /F3 20 Tf 10 100 Td (aaaa) Tj ET",
                               "/Font << " + type3Font() + " >>", type3Procs());
  ASSERT_TRUE(renderFixturePage(pdf, &dev, 72));
  EXPECT_EQ(dev.boxes, 1);  // one procedure run for four glyphs
  ASSERT_EQ(dev.type3CacheCount, 1);
  Type3GlyphTag* tag = dev.type3Caches[0]->lookup('a');
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->w, 20 + 3);                                              // the box's pixels and the margin
  EXPECT_EQ(tag->data[(size_t)(tag->h / 2) * tag->w + tag->w / 2], 255);  // coverage read back
  std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
  ArgbPixels px = readPixels(page->getBitmap());
  InkBox box = inkBox(px, red);
  EXPECT_NEAR(box.x, 10, 1);
  EXPECT_NEAR(box.w, 3 * 24 + 20, 2);  // four squares 24 points apart
  EXPECT_NEAR(box.h, 20, 1);
}

TEST_F(GdiplsType3Test, Roads) {
  struct Case {
    const char* name;
    std::string content;
    const char* bbox;
    int drawMode;
    bool cached;      // 'a' or 'c' found in the cache afterwards
    InkBox expected;  // of the red ink
  } cases[] = {
      // 350 x 350 pixels (over 102,400): drawn through a glyph bitmap of its own, not kept.
      {"large glyph",
       "1 0 0 rg BT /F3 350 Tf 20 20 Td (a) Tj ET",
       "[0 0 10 10]",
       0,
       false,
       {20, 130, 350, 350}},
      // The second d1 is ignored: the glyph keeps its first, 10-unit box.
      {"second d1", "1 0 0 rg BT /F3 20 Tf 10 100 Td (c) Tj ET", "[0 0 10 10]", 0, true, {10, 380, 20, 20}},
      // d0: the procedure paints in its own colour, straight onto the page.
      {"d0", "0 0 1 rg BT /F3 20 Tf 10 100 Td (b) Tj ET", "[0 0 10 10]", 0, false, {10, 380, 20, 20}},
      // A font without a box gets a stand-in box and is still drawn.
      {"zero box", "1 0 0 rg BT /F3 20 Tf 10 100 Td (a) Tj ET", "[0 0 0 0]", 0, true, {10, 380, 20, 20}},
      // Printing through the device's bitmap: procedures draw straight onto the page.
      {"draw mode 2",
       "1 0 0 rg BT /F3 20 Tf 10 100 Td (a) Tj ET",
       "[0 0 10 10]",
       2,
       false,
       {10, 380, 20, 20}},
  };
  for (const Case& c : cases) {
    GdiplsOutputDev dev(kTextWhite);
    dev.setGraphics(nullptr, c.drawMode);
    std::string pdf = onePagePdf(c.content, "/Font << " + type3Font(c.bbox) + " >>", type3Procs(), 500, 500);
    ASSERT_TRUE(renderFixturePage(pdf, &dev, 72)) << c.name;
    bool cached =
        dev.type3CacheCount > 0 && (dev.type3Caches[0]->lookup('a') || dev.type3Caches[0]->lookup('c'));
    EXPECT_EQ(cached, c.cached) << c.name;
    std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
    InkBox box = inkBox(readPixels(page->getBitmap()), red);
    EXPECT_NEAR(box.x, c.expected.x, 1) << c.name;
    EXPECT_NEAR(box.y, c.expected.y, 1) << c.name;
    EXPECT_NEAR(box.w, c.expected.w, 2) << c.name;
    EXPECT_NEAR(box.h, c.expected.h, 2) << c.name;
  }
}

TEST_F(GdiplsType3Test, ANinthFontAndMatrixDropsTheLeastRecentlyUsedCache) {
  std::string content = "1 0 0 rg BT ";
  for (int size = 11; size <= 19; ++size) content += "/F3 " + std::to_string(size) + " Tf 10 10 Td (a) Tj ";
  content += "ET";
  GdiplsOutputDev dev(kTextWhite);
  ASSERT_TRUE(
      renderFixturePage(onePagePdf(content, "/Font << " + type3Font() + " >>", type3Procs()), &dev, 72));
  EXPECT_EQ(dev.type3CacheCount, 8);
  EXPECT_NEAR(dev.type3Caches[0]->matrix[0], 1.9, 1e-9);                       // the latest first
  for (int i = 0; i < 8; ++i) EXPECT_GT(dev.type3Caches[i]->matrix[0], 1.15);  // size 11's is gone
}
