#include "engine/content/colorspace/GfxImageColorTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GfxTestSupport.h"

using gfxtest::ErrorLog;

namespace {

class GfxImageColorTableTest : public ::testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

GfxColorSpace* space(const std::string& text) {
  PdfObject obj = gfxtest::parseObject(text);
  GfxColorSpace* s = GfxColorSpace::parse(&obj, nullptr, 0);
  obj.release();
  return s;
}

// A table over a space written in PDF text, with a Decode array (or none for "").
GfxImageColorTable* table(int bits, const std::string& decode, const std::string& spaceText) {
  PdfObject d;
  if (decode.empty())
    d.makeNull();
  else
    d = gfxtest::parseObject(decode);
  GfxImageColorTable* t = new GfxImageColorTable(bits, &d, space(spaceText));
  d.release();
  return t;
}

std::vector<int> rgb(GfxImageColorTable* t, std::vector<unsigned char> pixel) {
  GfxRGBValue v;
  t->getRGB(pixel.data(), &v);
  return {v.r, v.g, v.b};
}

int gray(GfxImageColorTable* t, std::vector<unsigned char> pixel) {
  GfxColorComponent g;
  t->getGray(pixel.data(), &g);
  return g;
}

const int kOneTable = 0x10000;

TEST_F(GfxImageColorTableTest, DecodeArraysShapeTheComponentTables) {
  GfxImageColorTable* inverted = table(1, "[1 0]", "/DeviceGray");
  ASSERT_TRUE(inverted->isValid);
  EXPECT_EQ(inverted->componentTables[0][0], kOneTable);
  EXPECT_EQ(inverted->componentTables[0][1], 0);
  EXPECT_EQ(gray(inverted, {0}), kOneTable);
  sharedDecRef(inverted);

  // Without Decode the space's ranges apply: 4 bits, 0..1 in 15 steps.
  GfxImageColorTable* plain = table(4, "", "/DeviceGray");
  EXPECT_EQ(plain->componentCount, 1);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(plain->componentTables[0][j], (int)(j / 15.0 * 65536)) << j;
  sharedDecRef(plain);

  // Lab's default ranges scale each component.
  GfxImageColorTable* lab = table(8, "", "[/Lab << /WhitePoint [1 1 1] >>]");
  EXPECT_EQ(lab->componentTables[0][255], 100 * kOneTable);
  EXPECT_EQ(lab->componentTables[1][0], -100 * kOneTable);
  EXPECT_EQ(lab->componentTables[2][128], (int)((128 * 200.0 / 255) * 65536 + -100 * 65536.0));
  sharedDecRef(lab);

  ErrorLog log;
  GfxImageColorTable* extra = table(8, "[0 1 1 0 0 0.5 9 9]", "/DeviceRGB");
  EXPECT_TRUE(extra->isValid);
  EXPECT_EQ(log.count("Too many elements in Decode array"), 1);
  EXPECT_EQ(log.reports[0].category, errSyntaxWarning);
  EXPECT_EQ(extra->componentCount, 3);
  EXPECT_EQ(rgb(extra, {255, 255, 255}), (std::vector<int>{kOneTable, 0, 32768}));
  EXPECT_EQ(rgb(extra, {0, 0, 0}), (std::vector<int>{0, kOneTable, 0}));
  sharedDecRef(extra);

  log.reports.clear();
  for (const char* bad : {"[0 1]", "[0 1 0 1 0 (x)]", "/Decode", "7"}) {
    GfxImageColorTable* t = table(8, bad, "/DeviceRGB");
    EXPECT_FALSE(t->isValid) << bad;
    sharedDecRef(t);
  }
  EXPECT_TRUE(log.reports.empty()) << log.joined();

  GfxImageColorTable* noBits = table(0, "", "/DeviceGray");
  EXPECT_FALSE(noBits->isValid);
  sharedDecRef(noBits);
}

TEST_F(GfxImageColorTableTest, WideSamplesUseByteTables) {
  GfxImageColorTable* t = table(16, "", "/DeviceRGB");
  ASSERT_TRUE(t->isValid);
  EXPECT_EQ(t->getBits(), 16);
  EXPECT_EQ(t->componentTables[0][255], kOneTable);
  EXPECT_EQ(t->componentTables[0][51], (int)(51 / 255.0 * 65536));
  EXPECT_EQ(rgb(t, {255, 0, 51}), (std::vector<int>{kOneTable, 0, 13107}));
  sharedDecRef(t);
}

TEST_F(GfxImageColorTableTest, IndexedImagesReadThePalette) {
  // Four palette entries; samples beyond the highest index take the last entry.
  GfxImageColorTable* t = table(8, "", "[/Indexed /DeviceRGB 3 <000000 FF0000 00FF00 0000FF>]");
  ASSERT_TRUE(t->isValid);
  EXPECT_NE(t->baseColorSpace, nullptr);
  EXPECT_EQ(t->baseComponentCount, 3);
  EXPECT_EQ(rgb(t, {1}), (std::vector<int>{kOneTable, 0, 0}));
  EXPECT_EQ(rgb(t, {3}), (std::vector<int>{0, 0, kOneTable}));
  for (int s : {4, 100, 255}) EXPECT_EQ(rgb(t, {(unsigned char)s}), (std::vector<int>{0, 0, kOneTable})) << s;
  EXPECT_EQ(gray(t, {2}), 38666);
  sharedDecRef(t);

  std::string palette;
  for (int i = 0; i < 16; ++i) {
    char b[8];
    snprintf(b, sizeof b, "%02X0000", i * 16);
    palette += b;
  }
  GfxImageColorTable* four = table(4, "[0 15]", "[/Indexed /DeviceRGB 15 <" + palette + ">]");
  ASSERT_TRUE(four->isValid);
  EXPECT_EQ(rgb(four, {7})[0], (int)(7 * 16 / 255.0 * 65536));
  sharedDecRef(four);
  // A Decode array that reverses the samples reverses the palette order.
  GfxImageColorTable* reversed = table(4, "[15 0]", "[/Indexed /DeviceRGB 15 <" + palette + ">]");
  EXPECT_EQ(rgb(reversed, {0})[0], (int)(15 * 16 / 255.0 * 65536));
  sharedDecRef(reversed);
}

TEST_F(GfxImageColorTableTest, SeparationImagesRunTheTintTransformOnce) {
  GfxImageColorTable* t = table(
      2, "",
      "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0.5 1] /N 1 >>]");
  ASSERT_TRUE(t->isValid);
  EXPECT_EQ(t->baseComponentCount, 3);
  for (int j = 0; j < 4; ++j) {
    double x = j / 3.0;
    EXPECT_EQ(t->baseTables[0][j], (int)((1 - x) * 65536)) << j;
    EXPECT_EQ(t->baseTables[1][j], (int)((1 - 0.5 * x) * 65536)) << j;
  }
  EXPECT_EQ(rgb(t, {3}), (std::vector<int>{0, 32768, kOneTable}));
  sharedDecRef(t);

  // DeviceN converts through its own space at lookup time.
  GfxImageColorTable* devn = table(8, "", "[/DeviceN [/A /B /C] /DeviceRGB /Identity]");
  EXPECT_EQ(devn->baseColorSpace, nullptr);
  EXPECT_EQ(devn->componentCount, 3);
  EXPECT_EQ(rgb(devn, {255, 0, 255}), (std::vector<int>{kOneTable, 0, kOneTable}));
  sharedDecRef(devn);
}

}  // namespace
