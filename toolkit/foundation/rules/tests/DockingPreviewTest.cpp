#include "toolkit/foundation/rules/DockingPreview.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kv::toolkit {
namespace {

TEST(GlyphCentring, NormalisesAndTruncatesTowardZero) {
  struct Case {
    IntRect rect;
    int w, h;
    bool drawn;
    int x, y;
  } cases[] = {
      {{0, 0, 10, 10}, 4, 3, true, 3, 3},
      {{10, 10, 0, 0}, 4, 3, true, 3, 3},  // reversed both ways
      {{5, 0, 0, 7}, 5, 3, true, 0, 2},    // reversed horizontally only
      {{0, 0, 3, 3}, 6, 6, true, -1, -1},  // larger than the rectangle: (3 - 6) / 2 is -1, not -2
      {{0, 0, 1, 1}, 5, 8, true, -2, -3},  // one pixel
      {{4, 4, 4, 9}, 1, 1, false, 0, 0},   // empty
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 2, 2, true, -2, -2},
  };
  for (const auto& c : cases) {
    int x = 0, y = 0;
    EXPECT_EQ(CentreGlyphInRect(c.rect, c.w, c.h, x, y), c.drawn) << c.rect.left << "," << c.rect.right;
    if (c.drawn) {
      EXPECT_EQ(x, c.x) << c.rect.left << "," << c.rect.right;
      EXPECT_EQ(y, c.y) << c.rect.top << "," << c.rect.bottom;
    }
  }
}

TEST(DockMarkerGroup, CentredAroundTheCentreMarker) {
  // The centre marker is 83 x 83: the group is 95 x 95.
  EXPECT_EQ(DockMarkerGroupRect({0, 0, 300, 200}, 83, 83), (IntRect{102, 52, 197, 147}));
  EXPECT_EQ(DockMarkerGroupRect({10, 20, 110, 120}, 83, 83), (IntRect{12, 22, 107, 117}));
  // The arrows are placed in it by their kinds: top, bottom, left, right.
  const IntRect g = DockMarkerGroupRect({0, 0, 300, 200}, 83, 83);
  EXPECT_EQ(PlaceMarkerInRect(0, g, 43, 30), (IntRect{128, 52, 171, 82}));
  EXPECT_EQ(PlaceMarkerInRect(1, g, 43, 30), (IntRect{128, 117, 171, 147}));
  EXPECT_EQ(PlaceMarkerInRect(2, g, 30, 43), (IntRect{102, 78, 132, 121}));
  EXPECT_EQ(PlaceMarkerInRect(3, g, 30, 43), (IntRect{167, 78, 197, 121}));
}

TEST(DockingPreview, TintMixesHalfWayAndBrightens) {
  // Black toward white: 127 grey, luminance 0.498 raised by a tenth of the rest to 0.548.
  EXPECT_EQ(TintPreviewPixel(0xAA000000u, makeRgb(255, 255, 255)), 0xAA000000u | makeRgb(139, 139, 139));
  // The halving truncates toward zero in both directions.
  EXPECT_EQ(TintPreviewPixel(makeRgb(255, 255, 255), makeRgb(0, 0, 0)) & 0xFFFFFF,
            AdjustColorHSL(makeRgb(128, 128, 128), 0, 0.1, 0));
}

// The picture of which pixels took the border colour (B), the fill (f) or stayed (.), from
// an image of zeros shaded with black fill and white border.
std::string classify(int width, int height, const DockingPreviewParams& p) {
  std::vector<uint32_t> px(size_t(width) * height, 0x01000000u);  // a marker in the high byte
  ShadeDockingPreview(px.data(), width, height, p);
  const uint32_t fill = TintPreviewPixel(0x01000000u, p.fill),
                 border = TintPreviewPixel(0x01000000u, p.border);
  std::string s;
  for (int y = 0; y < height; ++y) {
    if (y) s += '/';
    for (int x = 0; x < width; ++x) {
      const uint32_t v = px[size_t(y) * width + x];
      s += v == border ? 'B' : v == fill ? 'f' : v == 0x01000000u ? '.' : '?';
    }
  }
  return s;
}

TEST(DockingPreview, OuterRectangleWithATabBelow) {
  DockingPreviewParams p;
  p.fill = makeRgb(0, 0, 0);
  p.border = makeRgb(255, 255, 255);
  p.borderWidth = 1;
  p.useRects = true;
  p.outer = {1, 1, 8, 5};
  p.inner = {3, 5, 6, 7};
  EXPECT_EQ(classify(9, 8, p),
            "........./"
            ".BBBBBBB./"
            ".BfffffB./"
            ".BfffffB./"
            ".BBBfBBB./"  // the bottom line is open over the tab
            "...BfB.../"
            "...BBB.../"
            ".........");
  // Without the flag every pixel changes, the image framed and no tab.
  p.useRects = false;
  EXPECT_EQ(classify(4, 3, p), "BBBB/BffB/BBBB");
  // No border width: all fill.
  p.borderWidth = 0;
  EXPECT_EQ(classify(3, 2, p), "fff/fff");
}

TEST(DockingPreview, RectanglesOutsideTheImageChangeOnlyItsPixels) {
  DockingPreviewParams p;
  p.fill = makeRgb(10, 20, 30);
  p.border = makeRgb(200, 100, 0);
  p.borderWidth = 2;
  p.useRects = true;
  const IntRect rects[][2] = {
      {{-50, -50, 500, 500}, {-5, 100, 3, 900}},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
      {{8, 8, 2, 2}, {3, 3, 3, 3}},  // inverted and empty
  };
  for (const auto& r : rects) {
    p.outer = r[0];
    p.inner = r[1];
    // Guard words before and after the image catch writes outside it.
    std::vector<uint32_t> px(6 * 5 + 2, 0x12345678u);
    ShadeDockingPreview(px.data() + 1, 6, 5, p);
    EXPECT_EQ(px.front(), 0x12345678u);
    EXPECT_EQ(px.back(), 0x12345678u);
  }
  ShadeDockingPreview(nullptr, 6, 5, p);
  uint32_t one = 0;
  ShadeDockingPreview(&one, 0, -3, p);
  EXPECT_EQ(one, 0u);
}

TEST(DockingPreview, EveryPixelIsThePlainRule) {
  // Many colours, so that the memory of tinted pixels evicts and collides.
  const int w = 97, h = 61;
  std::vector<uint32_t> px(size_t(w) * h);
  uint32_t seed = 12345;
  for (auto& v : px) {
    seed = seed * 1103515245u + 12345u;
    v = seed;
  }
  std::vector<uint32_t> before = px;
  DockingPreviewParams p;
  p.fill = makeRgb(49, 106, 197);
  p.border = makeRgb(236, 233, 216);
  p.borderWidth = 3;
  p.useRects = true;
  p.outer = {5, 4, 90, 40};
  p.inner = {20, 40, 60, 58};
  ShadeDockingPreview(px.data(), w, h, p);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      const bool inside = (x >= 5 && x < 90 && y >= 4 && y < 40) || (x >= 20 && x < 60 && y >= 40 && y < 58);
      const uint32_t want =
          !inside ? before[i]
                  : TintPreviewPixel(before[i], IsDockingPreviewBorder(p, x, y, w, h) ? p.border : p.fill);
      ASSERT_EQ(px[i], want) << x << "," << y;
    }
}

TEST(DockingPreview, LowColourIsACheckerboardOfHalfThePixels) {
  const int w = 10, h = 7;
  std::vector<uint32_t> px(size_t(w) * h, makeRgb(1, 2, 3));
  DockingPreviewParams p;
  p.bitsPerPixel = 8;
  p.checker = makeRgb(128, 128, 128);
  p.borderWidth = 2;
  ShadeDockingPreview(px.data(), w, h, p);
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = px[size_t(y) * w + x];
      EXPECT_EQ(v, (x + y) % 2 ? p.checker : makeRgb(1, 2, 3)) << x << "," << y;
      changed += v != makeRgb(1, 2, 3);
    }
  EXPECT_EQ(changed, w * h / 2);
}

}  // namespace
}  // namespace kv::toolkit
