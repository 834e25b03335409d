#include "book/render/PaintGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool same(const RenderRect& a, const RenderRect& b) { return a == b; }

// The tiles cover the page exactly once: no gap and no overlap, the last ones ending at the edge.
TEST(PaintGeometry, TilesCoverThePageExactlyOnce) {
  struct Case {
    int w, h, tw, th, columns, rows;
  } cases[] = {{1000, 700, 256, 256, 4, 3},
               {512, 512, 256, 256, 2, 2},
               {1, 1, 256, 256, 1, 1},
               {100, 100, 0, -5, 7, 7}};  // a bad tile size is held at 16 pixels
  for (const Case& c : cases) {
    TileGrid g = MakeTileGrid(c.w, c.h, c.tw, c.th);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    std::vector<int> cover((size_t)c.w * c.h, 0);
    for (int i = 0; i < g.rows; ++i)
      for (int j = 0; j < g.columns; ++j) {
        RenderRect t = g.Tile(i, j);
        for (int y = t.top; y < t.bottom; ++y)
          for (int x = t.left; x < t.right; ++x) ++cover[(size_t)y * c.w + x];
      }
    for (int n : cover) ASSERT_EQ(n, 1) << c.w << "x" << c.h;
  }
  EXPECT_EQ(MakeTileGrid(0, 100, 256, 256).columns, 0);
}

// A tile drawn with the view rotation lands where the rotated page image puts its pixels: the
// page image's top-left tile goes to the rectangle's top-left, top-right, bottom-right and
// bottom-left corner for 0, 90, 180 and 270 degrees.
TEST(PaintGeometry, TileToViewFollowsTheViewRotation) {
  RenderRect tile{0, 0, 30, 10};  // of a 300 x 200 page image
  struct Case {
    int rotation;
    RenderRect page, want;
  } cases[] = {
      {0, {100, 50, 400, 250}, {100, 50, 130, 60}},     {90, {100, 50, 300, 350}, {290, 50, 300, 80}},
      {180, {100, 50, 400, 250}, {370, 240, 400, 250}}, {270, {100, 50, 300, 350}, {100, 320, 110, 350}},
      {-90, {100, 50, 300, 350}, {100, 320, 110, 350}},
  };
  for (const Case& c : cases) {
    RenderRect v = TileToView(tile, c.rotation, c.page);
    EXPECT_TRUE(same(v, c.want)) << c.rotation << ": " << v.left << "," << v.top << "," << v.right << ","
                                 << v.bottom;
  }
}

// A page image lies at its page rectangle's left edge (the right one when asked) at its own
// size, centred from top to bottom: a single page's rectangle is a pixel narrower than its image.
TEST(PaintGeometry, PageImagesKeepTheirSizeInTheirRectangle) {
  struct Case {
    RenderRect page;
    int width, height;
    bool alignRight;
    RenderRect want;
  } cases[] = {
      {{300, 183, 699, 716}, 400, 533, false, {300, 183, 700, 716}},  // a pixel wider: left stays
      {{300, 183, 699, 716}, 400, 533, true, {299, 183, 699, 716}},
      {{10, 20, 410, 553}, 400, 533, true, {10, 20, 410, 553}},   // fits: no move
      {{10, 20, 410, 573}, 400, 533, false, {10, 30, 410, 563}},  // lower than its rectangle
  };
  for (const Case& c : cases) {
    RenderRect r = PlacePageImage(c.page, c.width, c.height, c.alignRight);
    EXPECT_TRUE(same(r, c.want)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// The part of a page image that a part of its shown rectangle shows is the one that TileToView
// puts there, at the image's own size and scaled, for every view rotation.
TEST(PaintGeometry, ShownPartOfImageTurnsTileToViewBack) {
  const RenderRect tile{30, 20, 90, 50};  // of a 300 x 200 page image
  for (int rotation : {0, 90, 180, 270, -90}) {
    const bool quarter = rotation == 90 || rotation == 270 || rotation == -90;
    for (int scale : {1, 3}) {
      const int sw = (quarter ? 200 : 300) * scale, sh = (quarter ? 300 : 200) * scale;
      const RenderRect scaled{tile.left * scale, tile.top * scale, tile.right * scale, tile.bottom * scale};
      // TileToView of the scaled image's tile, in a rectangle at the origin.
      const RenderRect part = TileToView(scaled, rotation, RenderRect{0, 0, sw, sh});
      const ImagePart got = ShownPartOfImage(rotation, 300, 200, sw, sh, part);
      EXPECT_DOUBLE_EQ(got.left, tile.left) << rotation << " x" << scale;
      EXPECT_DOUBLE_EQ(got.top, tile.top) << rotation << " x" << scale;
      EXPECT_DOUBLE_EQ(got.right, tile.right) << rotation << " x" << scale;
      EXPECT_DOUBLE_EQ(got.bottom, tile.bottom) << rotation << " x" << scale;
    }
  }
  const ImagePart none = ShownPartOfImage(0, 300, 200, 0, 200, tile);
  EXPECT_EQ(none.right - none.left, 0);
}

TEST(PaintGeometry, StackShadowAndTabSizes) {
  // 500 pages would stack 57.6 pixels: the stack is held at 50.
  EXPECT_FLOAT_EQ(500 * VolumePageThickness(500), 50.0f);
  EXPECT_FLOAT_EQ(VolumePageThickness(100), 0.1152f);
  EXPECT_FLOAT_EQ(VolumePageThickness(0), 0.1152f);
  EXPECT_EQ(GutterShadowWidth(100, 4), 0);
  EXPECT_EQ(GutterShadowWidth(150, 4), 6);
  EXPECT_EQ(GutterShadowWidth(6400, 2000000000), 1 << 20);
  EXPECT_EQ(UserTagTabSize(10), 3);
  EXPECT_EQ(UserTagTabSize(100), 30);
}

TEST(PaintGeometry, TurnHandlesSitFivePixelsFromTheCorners) {
  RenderRect doc{0, 0, 800, 600};
  TurnHandles h = PageTurnHandleRects(doc, 3, 2, 10, false, false, 32, 24);
  EXPECT_TRUE(h.hasPrev && h.hasNext);
  EXPECT_EQ(h.prevImage, 174);
  EXPECT_TRUE(same(h.prevImageRect, RenderRect{5, 571, 37, 595}));
  EXPECT_EQ(h.nextImage, 173);
  EXPECT_TRUE(same(h.nextImageRect, RenderRect{763, 571, 795, 595}));
  EXPECT_TRUE(same(h.nextHitRect, RenderRect{758, 566, 800, 600}));
  // Right to left the corners change roles; vertical turning uses the right edge.
  h = PageTurnHandleRects(doc, 1, 2, 2, false, true, 40, 40);
  EXPECT_FALSE(h.hasPrev);
  EXPECT_FALSE(h.hasNext);
  EXPECT_EQ(h.prevImage, 173);
  EXPECT_TRUE(same(h.nextImageRect, RenderRect{5, 555, 45, 595}));
  h = PageTurnHandleRects(doc, 2, 1, 3, true, false, 40, 40);
  EXPECT_TRUE(h.hasPrev && h.hasNext);
  EXPECT_EQ(h.prevImage, 30402);
  EXPECT_TRUE(same(h.prevImageRect, RenderRect{755, 5, 795, 45}));
  EXPECT_EQ(h.nextImage, 30403);
  EXPECT_TRUE(same(h.nextImageRect, RenderRect{755, 555, 795, 595}));
}

}  // namespace
