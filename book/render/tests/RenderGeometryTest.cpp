#include "book/render/RenderGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(RenderGeometry, SizeGuardComputesInSixtyFourBits) {
  EXPECT_TRUE(PageImageFits(1000, 1000, 5));
  EXPECT_TRUE(PageImageFits(1024, 1706, 5));   // 5,118 KB
  EXPECT_FALSE(PageImageFits(1024, 1708, 5));  // 5,124 KB
  // 65,536 x 21,846 x 3 is just over 2^32: 32-bit arithmetic would see 1.5 KB.
  EXPECT_FALSE(PageImageFits(65536, 21846, 5));
  EXPECT_FALSE(PageImageFits(40000, 40000, 5));
  EXPECT_FALSE(PageImageFits(-1, 100, 5));
  EXPECT_TRUE(PageImageFits(0, 0, 0));
}

TEST(RenderGeometry, GuardedZoomIsTheFirstThatFits) {
  struct Case {
    int side100;  // the page's square side in pixels at 100 %
    int want;
  } cases[] = {{1000, 100}, {1321, 100}, {1322, 95}, {1400, 90}, {2000, 65}, {20000, 5}, {30000, 0}};
  for (const Case& c : cases) {
    int asked = 0;
    int zoom = ChooseGuardedZoom(
        [&](int z, int* w, int* h) {
          ++asked;
          *w = *h = (int)((long long)c.side100 * z / 100);
        },
        5);
    EXPECT_EQ(zoom, c.want) << c.side100;
    EXPECT_LE(asked, 20);
  }
  // A page that measures nothing (not loaded, broken) gets no zoom.
  EXPECT_EQ(ChooseGuardedZoom([](int, int* w, int* h) { *w = *h = 0; }, 5), 0);
}

TEST(RenderGeometry, ThumbnailZoom) {
  EXPECT_EQ(ThumbnailZoom(600, 600, 400, 0, true), 67);
  EXPECT_EQ(ThumbnailZoom(600, 600, 400, 0, false), 30);  // resolution 21.6
  EXPECT_EQ(ThumbnailZoom(600, 600, 400, 100, true), 17);
  EXPECT_EQ(ThumbnailZoom(0, 0, 50, 0, true), 5000);  // zero extents count as one point
  EXPECT_EQ(ThumbnailZoom(-4, 1e300, 50, 0, true), 1);
  EXPECT_EQ(ThumbnailZoom(1, 1, 100000, 0, true), 6400);
}

TEST(RenderGeometry, ThumbnailRectCentresAndBottomAligns) {
  struct Case {
    RenderRect cell;
    double w72, h72;
    RenderRect want;
  } cases[] = {
      {{0, 0, 100, 200}, 50, 100, {0, 0, 100, 200}},
      {{10, 20, 110, 220}, 200, 100, {10, 170, 110, 220}},
      {{10, 20, 110, 220}, 100, 400, {35, 20, 85, 220}},
      {{10, 20, 110, 220}, 0, 0, {10, 120, 110, 220}},  // a page of no size is a square point
      {{10, 20, 10, 220}, 100, 100, {10, 220, 10, 220}},
  };
  for (const Case& c : cases) {
    RenderRect r = ThumbnailRect(c.cell, c.w72, c.h72);
    EXPECT_TRUE(r == c.want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// A page of 200 x 100 points with its crop box at (10, 20), drawn at 144 dpi with its own
// rotation: each corner slice of the image maps back onto the page corner that the rotation
// brings to the image's top-left.
TEST(RenderGeometry, SliceToPageAreaForEachRotation) {
  struct Case {
    int rotate;
    PageArea want;
  } cases[] = {
      {0, {10, 120, 30, 110}},      // top-left of the page
      {90, {10, 20, 20, 40}},       // bottom-left
      {180, {210, 20, 190, 30}},    // bottom-right
      {270, {210, 120, 200, 100}},  // top-right
      {-90, {210, 120, 200, 100}},
  };
  for (const Case& c : cases) {
    bool quarter = c.rotate % 180 != 0;
    int W = quarter ? 200 : 400, H = quarter ? 400 : 200;
    PageArea a = SliceToPageArea(RenderRect{0, 0, 40, 20}, 2.0, W, H, c.rotate, 10, 20);
    EXPECT_DOUBLE_EQ(a.x0, c.want.x0) << c.rotate;
    EXPECT_DOUBLE_EQ(a.y0, c.want.y0) << c.rotate;
    EXPECT_DOUBLE_EQ(a.x1, c.want.x1) << c.rotate;
    EXPECT_DOUBLE_EQ(a.y1, c.want.y1) << c.rotate;
  }
}

// The slices of a page that an edit of a small area reaches: those within 2 points of it, for
// each page rotation. The page is 200 x 100 points at (0, 0), cut into four quadrant slices at
// 144 dpi (zoom number 14400).
TEST(RenderGeometry, SlicesMeetingAreaWithinTwoPoints) {
  for (int rotate : {0, 90, 180, 270}) {
    bool quarter = rotate % 180 != 0;
    int W = quarter ? 200 : 400, H = quarter ? 400 : 200;
    std::vector<std::wstring> keys;
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col)
        keys.push_back(PageSliceKey(
            5, 0, 14400, 0, RenderRect{col * W / 2, row * H / 2, (col + 1) * W / 2, (row + 1) * H / 2},
            col == 1));
    keys.push_back(PageImageKey(5, 0, 14400, false));
    SliceMeasure measure = [&](double resolution, int rotation, int* w, int* h) {
      EXPECT_DOUBLE_EQ(resolution, 144.0);
      EXPECT_EQ(rotation, 0);
      *w = W, *h = H;
    };
    // Each quadrant's centre hits one slice; an area 1 point past the page's centre lines
    // meets both neighbours; 3 points past, one only.
    PageArea nearLowerLeft{20, 20, 21, 21};
    EXPECT_EQ(SlicesMeetingArea(keys, nearLowerLeft, 2, measure, rotate, 0, 0).size(), 1u) << rotate;
    PageArea onCentre{101, 51, 102, 52};
    EXPECT_EQ(SlicesMeetingArea(keys, onCentre, 2, measure, rotate, 0, 0).size(), 4u) << rotate;
    PageArea threeAway{103, 53, 104, 54};
    EXPECT_EQ(SlicesMeetingArea(keys, threeAway, 2, measure, rotate, 0, 0).size(), 1u) << rotate;
    PageArea offPage{300, 300, 310, 310};
    EXPECT_TRUE(SlicesMeetingArea(keys, offPage, 2, measure, rotate, 0, 0).empty()) << rotate;
  }
}

// The slice that holds a given page point is the one removed, whatever the page's rotation:
// the four corner points of the page land in four different slices.
TEST(RenderGeometry, SlicesMeetingAreaFindsTheSliceOfEachCorner) {
  for (int rotate : {0, 90, 180, 270}) {
    bool quarter = rotate % 180 != 0;
    int W = quarter ? 200 : 400, H = quarter ? 400 : 200;
    std::vector<std::wstring> keys;
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col)
        keys.push_back(
            PageSliceKey(5, 0, 14400, 0,
                         RenderRect{col * W / 2, row * H / 2, (col + 1) * W / 2, (row + 1) * H / 2}, false));
    SliceMeasure measure = [&](double, int, int* w, int* h) { *w = W, *h = H; };
    std::vector<std::wstring> seen;
    for (PageArea corner : {PageArea{5, 5, 6, 6}, PageArea{194, 5, 195, 6}, PageArea{5, 94, 6, 95},
                            PageArea{194, 94, 195, 95}}) {
      std::vector<std::wstring> hit = SlicesMeetingArea(keys, corner, 2, measure, rotate, 0, 0);
      ASSERT_EQ(hit.size(), 1u) << rotate;
      EXPECT_EQ(std::find(seen.begin(), seen.end(), hit[0]), seen.end()) << rotate;
      seen.push_back(hit[0]);
    }
  }
}

}  // namespace
