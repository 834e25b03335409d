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

// The slices an edit of a small area reaches: those within 2 points of it. The page is
// 200 x 100 points at (0, 0), cut into four quadrant slices at 144 dpi (zoom number 14400),
// mapped upright (the engine document maps turned pages).
TEST(RenderGeometry, SlicesMeetingAreaWithinTwoPoints) {
  std::vector<std::wstring> keys;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      keys.push_back(PageSliceKey(
          5, 0, 14400, 0, RenderRect{col * 200, row * 100, (col + 1) * 200, (row + 1) * 100}, col == 1));
  keys.push_back(PageImageKey(5, 0, 14400, false));
  keys.push_back(L"B-000005-0-0000-0-0-0-10-10");  // no resolution: never mapped
  int mapped = 0;
  SliceMapper map = [&](double resolution, int rotation, const RenderRect& s, PageArea* out) {
    ++mapped;
    EXPECT_DOUBLE_EQ(resolution, 144.0);
    EXPECT_EQ(rotation, 0);
    *out = PageArea{s.left / 2.0, 100 - s.top / 2.0, s.right / 2.0, 100 - s.bottom / 2.0};
    return true;
  };
  struct Case {
    PageArea area;
    size_t hits;
  } cases[] = {
      {{20, 20, 21, 21}, 1},      // inside one quadrant
      {{101, 51, 102, 52}, 4},    // 1 point past the centre lines: all four
      {{102, 52, 103, 53}, 4},    // 2 points past: touching counts
      {{103, 53, 104, 54}, 1},    // 3 points past: one only
      {{103, 54, 102, 53}, 2},    // corners in any order; touching the middle line
      {{300, 300, 310, 310}, 0},  // off the page
  };
  for (const Case& c : cases)
    EXPECT_EQ(SlicesMeetingArea(keys, c.area, 2, map).size(), c.hits) << c.area.x0 << "," << c.area.y0;
  EXPECT_EQ(mapped, 4 * 6);
  // A slice that cannot be mapped is kept.
  EXPECT_TRUE(
      SlicesMeetingArea(keys, PageArea{0, 0, 200, 100}, 2, [](double, int, const RenderRect&, PageArea*) {
        return false;
      }).empty());
}

// The tiles a paint waits for go to as many renders as there are bands: whole rows or whole
// columns of the grid, the split whose largest band is smaller. Cases as the tiles' indexes in
// each band, tiles of a grid of columns x rows (the page's own width and height cut evenly).
TEST(RenderGeometry, SlicesSplitIntoBandsOfWholeRowsOrColumns) {
  auto grid = [](int columns, int rows, int width, int height) {
    std::vector<RenderRect> tiles;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        tiles.push_back(RenderRect{c * width / columns, r * height / rows, (c + 1) * width / columns,
                                   (r + 1) * height / rows});
    return tiles;
  };
  struct Case {
    const char* what;
    std::vector<RenderRect> slices;
    int bands;
    std::vector<std::vector<int>> want;
  };
  const std::vector<RenderRect> page = grid(2, 3, 726, 939);
  const std::vector<Case> cases = {
      {"one band", page, 1, {{0, 1, 2, 3, 4, 5}}},
      {"no bands asked for", page, 0, {{0, 1, 2, 3, 4, 5}}},
      {"two cores: the columns halve the page, the rows would not", page, 2, {{0, 2, 4}, {1, 3, 5}}},
      {"three: a row each", page, 3, {{0, 1}, {2, 3}, {4, 5}}},
      {"four: rows, as even as three", page, 4, {{0, 1}, {2, 3}, {4, 5}}},
      {"as many bands as tiles", page, 6, {{0}, {1}, {2}, {3}, {4}, {5}}},
      {"more bands than tiles", page, 8, {{0}, {1}, {2}, {3}, {4}, {5}}},
      {"even either way: rows", grid(4, 2, 2400, 800), 2, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
      {"one row of six on three: columns", grid(6, 1, 3600, 400), 3, {{0, 1}, {2, 3}, {4, 5}}},
      {"one column of three", grid(1, 3, 600, 1200), 2, {{0, 1}, {2}}},
      {"one tile", {page[0]}, 2, {{0}}},
      {"none", {}, 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<RenderRect>> bands = SplitSlicesIntoBands(c.slices, c.bands);
    std::vector<std::vector<int>> got;
    for (const std::vector<RenderRect>& band : bands) {
      got.emplace_back();
      for (const RenderRect& s : band)
        got.back().push_back((int)(std::find(c.slices.begin(), c.slices.end(), s) - c.slices.begin()));
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

}  // namespace
