// Where an editor's text lands: rotation, scale, alignment of the turned box, the mappings both
// ways, the caret.
#include <gtest/gtest.h>

#include "layers/textbox/TB_EditGeometry.h"

namespace {

struct Placed {
  TB_FixedMeasurer measurer;
  TB_FontDesc desc;
  TB_Text text;
  TB_EditGeometry g;
  explicit Placed(uint32_t flags) : desc(fontOf()), text(&measurer, flags, &desc, 0, 0, 200, 300) {}
  static TB_FontDesc fontOf() {
    TB_FontDesc f;
    f.height = -100;
    return f;
  }
};

}  // namespace

TEST(TB_EditGeometry, RotationCountsWholeQuarterTurns) {
  struct Case {
    int degrees, turns;
  } cases[] = {{0, 0},   {45, 0},  {89, 0},  {90, 1},   {180, 2},
               {270, 3}, {360, 0}, {-90, 3}, {-180, 2}, {-450, 3}};
  TB_EditGeometry g;
  for (const Case& c : cases) {
    g.SetRotation(c.degrees);
    EXPECT_EQ(g.quarterTurns, c.turns) << c.degrees;
  }
}

TEST(TB_EditGeometry, TheScaleIsThePixelSizeOfALayoutUnit) {
  // 100 x 50 points in tenths of a point at 150 % on a 96-dpi screen: 2 pixels a point.
  Placed s(0);
  s.g.pageRect = {30, 40, 30 + 200, 40 + 100};
  s.g.Layout({500, 700, 1500, 1200}, s.text);
  EXPECT_DOUBLE_EQ(s.g.scale, 0.2);
  EXPECT_EQ(s.text.layoutRect, (TB_Rect{0, 0, 1000, 500}));
  // Turned by a quarter, the text's width runs along the screen's height.
  s.g.pageRect = {0, 0, 100, 200};
  s.g.SetRotation(90);
  s.g.Layout({0, 0, 1000, 500}, s.text);
  EXPECT_DOUBLE_EQ(s.g.scale, 0.2);
  // The same size both ways: scale 1, drawn and hit where it is.
  s.g.SetRotation(0);
  s.g.pageRect = {0, 0, 1000, 500};
  s.g.Layout({0, 0, 1000, 500}, s.text);
  EXPECT_EQ(s.g.ContentToWindow({10, 20, 30, 40}), (TB_Rect{10, 20, 30, 40}));
  int x = 15, y = 25;
  s.g.WindowToContent(&x, &y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 25);
  // A box without height is scaled by its width; one without either keeps the scale of 1.
  s.g.Layout({0, 0, 100, 0}, s.text);
  EXPECT_DOUBLE_EQ(s.g.scale, 10.0);
  s.g.Layout({0, 0, 0, 0}, s.text);
  EXPECT_DOUBLE_EQ(s.g.scale, 1.0);
}

TEST(TB_EditGeometry, TheTurnedBoxIsAlignedLikeItsText) {
  struct Case {
    uint32_t flags;
    int degrees;
    TB_Rect window;
  } cases[] = {
      // A 100 x 50 box at scale 2 in a 400 x 100 page: 200 wide, placed by the alignment.
      {0, 0, {0, 0, 200, 100}},
      {TBF_RIGHT, 0, {200, 0, 400, 100}},
      {TBF_CENTER, 0, {100, 0, 300, 100}},
      // Upside down, right-aligned text sits against the page's left edge.
      {TBF_RIGHT, 180, {0, 0, 200, 100}},
      {0, 180, {200, 0, 400, 100}},
  };
  for (const Case& c : cases) {
    Placed s(c.flags);
    s.g.pageRect = {0, 0, 400, 100};
    s.g.SetRotation(c.degrees);
    s.g.Layout({0, 0, 100, 50}, s.text);
    TB_Rect w = s.g.ContentToWindow(s.text.layoutRect);
    // Float products of the turned matrix may land a pixel short.
    EXPECT_NEAR(w.left, c.window.left, 1) << c.flags << " " << c.degrees;
    EXPECT_NEAR(w.right, c.window.right, 1) << c.flags << " " << c.degrees;
    EXPECT_NEAR(w.top, c.window.top, 1) << c.flags << " " << c.degrees;
    EXPECT_NEAR(w.bottom, c.window.bottom, 1) << c.flags << " " << c.degrees;
  }
}

TEST(TB_EditGeometry, InvertPointUndoesTheMapping) {
  for (int degrees : {90, 180, 270}) {
    Placed s(TBF_CENTER);
    s.g.pageRect = {0, 0, 300, 400};
    s.g.SetRotation(degrees);
    s.g.Layout({0, 0, 1000, 500}, s.text);
    for (auto [px, py] : {std::pair{0, 0}, {500, 250}, {1000, 500}, {120, 480}}) {
      int x, y;
      s.g.transform.Apply(px, py, &x, &y);
      s.g.transform.InvertPoint(&x, &y);
      EXPECT_NEAR(x, px, 6) << degrees;  // a window pixel is five layout units
      EXPECT_NEAR(y, py, 6) << degrees;
    }
  }
  CXForm flat;
  flat.eM11 = flat.eM22 = 0;
  int x = 7, y = 9;
  flat.InvertPoint(&x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
}

TEST(TB_EditGeometry, TheCaretIsAtLeastTwoPixelsWide) {
  Placed s(0);
  s.g.pageRect = {0, 0, 200, 300};
  s.g.Layout({0, 0, 200, 300}, s.text);
  s.text.SetText(u"ab");
  s.text.caret = 1;
  TB_Rect c = s.g.CaretRect(s.text);
  EXPECT_EQ(c, (TB_Rect{49, 0, 51, 125}));
  // Turned by a quarter, the caret lies across.
  s.g.SetRotation(90);
  s.g.Layout({0, 0, 200, 300}, s.text);
  c = s.g.CaretRect(s.text);
  EXPECT_EQ(c.bottom - c.top, 2);
}
