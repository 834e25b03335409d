// Text through the GDI+ device: glyph images and outlines, render modes, text clipping and the
// size limits of fonts.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gdiplus/GdiplsBitmap.h"
#include "engine/gdiplus/GdiplsOutputDev.h"
#include "engine/gdiplus/tests/GdiplusTestSupport.h"
#include "tests/support/FontTestSupport.h"

namespace {

const unsigned char white[4] = {255, 255, 255, 0};
const char* const helvetica = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

ArgbPixels renderText(const std::string& content, double dpi = 72) {
  GdiplsOutputDev dev(white);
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
