/*
 * Tests a glyph made of colour indexes (turning, copying, emptying) and the rules that place
 * rectangles, markers, icons and menu icon boxes. The glyph tests draw the pixels as text through
 * picture, so a wrong turn shows up as a readable string. Rectangles are written left, top, right,
 * bottom, with width as right minus left.
 */
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::toolkit {
namespace {

// The glyph as rows of digits, top to bottom.
std::string picture(const CSolPaintManagerGlyph& g) {
  std::string s;
  for (int y = 0; y < g.GetHeight(); ++y) {
    if (y) s += '/';
    // One character per pixel, which reads as a digit only for indexes up to 9; the table here
    // stops at 6.
    for (int x = 0; x < g.GetWidth(); ++x) s += char('0' + g.GetColorIndex(x, y));
  }
  return s;
}

// A 3 x 2 glyph:  123
//                 456
const uint32_t kTable[] = {1, 2, 3, 4, 5, 6};

// A quarter turn swaps the sides: at 90 degrees the left column, read from the bottom up, becomes
// the top row "41" of a 2 x 3 glyph. An angle that is no quarter turn, such as 45, still returns
// true and leaves the picture as it was.
TEST(Glyph, RotateTurnsClockwise) {
  struct Case {
    int degrees;
    const char* want;
  } cases[] = {
      {0, "123/456"}, {90, "41/52/63"}, {180, "654/321"}, {270, "36/25/14"}, {45, "123/456"},
  };
  for (const auto& c : cases) {
    // A fresh glyph for each case, because Rotate changes the glyph in place and turns would add
    // up.
    CSolPaintManagerGlyph g(3, 2, 7, kTable);
    ASSERT_TRUE(g.Rotate(c.degrees));
    EXPECT_EQ(picture(g), c.want) << c.degrees;
    // The static table is never written to.
    EXPECT_EQ(kTable[0], 1u);
  }
}

TEST(Glyph, CopyResetAndEmpty) {
  CSolPaintManagerGlyph source(3, 2, 7, kTable);
  CSolPaintManagerGlyph copy;
  ASSERT_TRUE(copy.CopyFrom(source));
  EXPECT_TRUE(copy.IsOwned());
  // The copy has storage of its own, so it does not point at the static table as a glyph built
  // from kTable may.
  EXPECT_NE(copy.GetTable(), kTable);
  EXPECT_EQ(picture(copy), "123/456");
  EXPECT_EQ(copy.GetColorCount(), 7);
  EXPECT_EQ(copy.GetColorIndex(3, 0), 0u);  // outside
  copy.Empty();
  EXPECT_EQ(copy.GetWidth(), 0);
  // An emptied glyph still reports one colour, not zero, although it has no table.
  EXPECT_EQ(copy.GetColorCount(), 1);
  EXPECT_EQ(copy.GetTable(), nullptr);
  // One column over the limit is enough for CopyFrom to refuse and return false.
  CSolPaintManagerGlyph tooBig(CSolPaintManagerGlyph::kMaxSide + 1, 1, 2, kTable);
  EXPECT_FALSE(copy.CopyFrom(tooBig));
}

TEST(Geometry, FitRectToArea) {
  const IntRect area{0, 0, 1000, 700};
  struct Case {
    const char* what;
    IntRect in;
    // When false, only a rectangle wholly outside is moved, just until it touches the edge:
    // 1200..1300 becomes 900..1000. When true, one that is partly outside is pushed in too. The
    // size is kept in both cases, so one that is too wide starts at the area's left edge and runs
    // past the right.
    bool fit;
    IntRect want;
  } cases[] = {
      {"inside stays", {10, 10, 110, 60}, true, {10, 10, 110, 60}},
      {"beyond the right touches it", {1200, 10, 1300, 60}, false, {900, 10, 1000, 60}},
      {"below the bottom touches it", {10, 800, 110, 850}, false, {10, 650, 110, 700}},
      {"before the left touches it", {-300, 10, -200, 60}, false, {0, 10, 100, 60}},
      {"above the top touches it", {10, -90, 110, -40}, false, {10, 0, 110, 50}},
      {"partly out stays without fitting", {950, 10, 1050, 60}, false, {950, 10, 1050, 60}},
      {"partly out is pushed in", {950, 680, 1050, 730}, true, {900, 650, 1000, 700}},
      {"wider than the area aligns left", {300, 10, 1500, 60}, true, {0, 10, 1200, 60}},
      {"taller than the area aligns top", {10, 300, 60, 1100}, true, {10, 0, 60, 800}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitRectToArea(c.in, area, c.fit), c.want) << c.what;
}

TEST(Geometry, PlaceMarkerInRect) {
  const IntRect r{100, 200, 300, 300};  // 200 x 100
  struct Case {
    // 0 to 3 are top, bottom, left and right, each centred along its edge; 4 and 8 are the middle,
    // and 5 and -1 give back the whole rectangle. For the middle, x = 100 + (200 - 40) / 2 = 180
    // and y = 200 + (100 - 30) / 2 = 235.
    int placement;
    IntRect want;
  } cases[] = {
      {0, {180, 200, 220, 230}}, {1, {180, 270, 220, 300}},  {2, {100, 235, 140, 265}},
      {3, {260, 235, 300, 265}}, {4, {180, 235, 220, 265}},  {8, {180, 235, 220, 265}},
      {5, {100, 200, 300, 300}}, {-1, {100, 200, 300, 300}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceMarkerInRect(c.placement, r, 40, 30), c.want) << c.placement;
}

TEST(Geometry, IconBesideText) {
  // A 100 x 30 element at (10, 20) with a 16 x 12 icon.
  const IntRect r{10, 20, 110, 50};
  struct Case {
    const char* what;
    bool horizontal, text;
    // Bit 2 puts the icon after the text and centres it across by itself; otherwise it goes
    // before, and bit 4 asks for the centring. The icon keeps 3 pixels from its edge and the text
    // begins right behind it: x = 10 + 3 = 13, text from 13 + 16 = 29. Right to left swaps the
    // sides, so "before" gives 110 - 3 - 16 = 91.
    unsigned align;
    bool rtl;
    int x, y;
    IntRect text_rect;
  } cases[] = {
      {"before", true, true, 1, false, 13, 20, {29, 20, 110, 50}},
      {"bit 1 clear is before", true, true, 0, false, 13, 20, {29, 20, 110, 50}},
      {"before, centred across", true, true, 5, false, 13, 29, {29, 20, 110, 50}},
      {"before, right to left", true, true, 1, true, 91, 20, {10, 20, 91, 50}},
      {"after, centred by itself", true, true, 2, false, 91, 29, {13, 20, 91, 50}},
      {"after, right to left", true, true, 2, true, 13, 29, {29, 20, 107, 50}},
      {"no text centres along", true, false, 0, false, 52, 20, {10, 20, 110, 50}},
      {"no text, right to left", true, false, 2, true, 52, 20, {10, 20, 110, 50}},
      {"above", false, true, 1, false, 10, 23, {10, 35, 110, 50}},
      {"above, centred across", false, true, 5, false, 52, 23, {10, 35, 110, 50}},
      {"below", false, true, 2, false, 52, 35, {10, 23, 110, 35}},
      {"vertical without text", false, false, 1, false, 10, 29, {10, 20, 110, 50}},
  };
  for (const auto& c : cases) {
    const IconPlacement p = PlaceIconBesideText(r, 16, 12, c.horizontal, c.text, c.align, c.rtl);
    EXPECT_EQ(p.x, c.x) << c.what;
    EXPECT_EQ(p.y, c.y) << c.what;
    EXPECT_EQ(p.text, c.text_rect) << c.what;
  }
  // Centring a small icon in an extreme rectangle does not overflow.
  const IconPlacement far =
      PlaceIconBesideText({-2000000000, 0, 2000000000, 10}, 16, 16, true, false, 0, false);
  // The width of 4000000000 does not fit in an int. The middle is 0, and half the icon to its left
  // is -8.
  EXPECT_EQ(far.x, -8);
}

TEST(Geometry, MenuIconBox) {
  // With no icon the box is 16 x 16. The 16 x 12 and 18 x 10 icons get a square box of their
  // width, while 20 x 12 and 12 x 16 keep their own size.
  struct Case {
    bool icon;
    int w, h, box_w, box_h;
  } cases[] = {
      {false, 0, 0, 16, 16},  {true, 16, 12, 16, 16}, {true, 18, 10, 18, 18},
      {true, 20, 12, 20, 12}, {true, 12, 16, 12, 16}, {true, 32, 32, 32, 32},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    MenuIconBoxSize(c.icon, c.w, c.h, w, h);
    EXPECT_EQ(w, c.box_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.box_h) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace kv::toolkit
