#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "book/cache/CImageFileCache.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/DiskCacheKeys.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/render/PaintGeometry.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/TestTempDir.h"

namespace {
class CMyPDFGeometryTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  void open(const std::vector<FixturePage>& pages) {
    std::string path = dir.write("doc.pdf", bookPdf(pages));
    ASSERT_EQ(pdf.Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
  }
  void renderInto(int page, const SliceRect* slice, float dpi = 72) {
    BookPageRender params;
    params.page = page;
    params.rotation = 0;
    params.slice = slice;
    params.annotMode = -1;
    params.dpi = dpi;
    delete pdf.RenderRasterPage(params);
  }
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    pdf.GetDiskCache()->FindKeysByPrefix("", &out);
    std::sort(out.begin(), out.end());
    return out;
  }

  TestTempDir dir;
  CMyPDF pdf;
};

FixturePage pageWith(const char* mediaBox, int rotate = 0) {
  FixturePage page = quadrantPage();
  page.mediaBox = mediaBox;
  page.rotate = rotate;
  return page;
}
}  // namespace

TEST_F(CMyPDFGeometryTest, PixelSizeTurnsWithThePageAndTheView) {
  open({pageWith("0 0 200 100", 90), pageWith("0 0 200 100", 0), pageWith("0 0 200 100", 270)});
  struct Case {
    int page, rotation, width, height;
  } cases[] = {
      {1, 0, 100, 200},   // the page's own quarter turn exchanges them
      {1, 90, 200, 100},  // a second quarter turn brings them back
      {2, 0, 200, 100},  {2, 90, 100, 200}, {2, 180, 200, 100}, {3, 0, 100, 200}, {3, 270, 200, 100},
  };
  for (const Case& c : cases) {
    int w = -1, h = -1;
    pdf.GetPagePixelSize(72, &w, &h, c.page, c.rotation);
    EXPECT_EQ(w, c.width) << "page " << c.page << " view " << c.rotation;
    EXPECT_EQ(h, c.height) << "page " << c.page << " view " << c.rotation;
  }
  int w = -1, h = -1;
  pdf.GetPagePixelSize(144, &w, &h, 2, 0);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 200);
  pdf.GetPagePixelSize(72, &w, &h, 4, 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// Sizes a document states are checked before anything is made of them: a media box without
// width or height is a Letter page, as the peers draw it (callers divide by the sizes), huge ones
// are clamped rather than wrapped.
TEST_F(CMyPDFGeometryTest, ZeroAndHugeBoxesGiveUsableSizes) {
  open({pageWith("0 0 0 300"), pageWith("10 10 10 10"), pageWith("0 0 1000000000 1000000000")});
  EXPECT_EQ(GetPageBoxWidth(pdf.GetDocument(), 1), 612);
  EXPECT_EQ(GetPageBoxHeight(pdf.GetDocument(), 1), 792);
  EXPECT_EQ(GetPageBoxWidth(pdf.GetDocument(), 2), 612);
  EXPECT_EQ(GetPageBoxHeight(pdf.GetDocument(), 2), 792);
  EXPECT_EQ(GetPageBoxWidth(pdf.GetDocument(), 4), 0);
  int w = -1, h = -1;
  pdf.GetPagePixelSize(144, &w, &h, 1, 0);
  EXPECT_EQ(w, 1224);
  EXPECT_EQ(h, 1584);
  pdf.GetPagePixelSize(600, &w, &h, 3, 0);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_EQ(w, h);
  // The huge page is refused by the device, not made.
  BookPageRender params;
  params.page = 3;
  params.printMode = -1;
  params.dpi = 72;
  std::unique_ptr<RasterBitmap> page(pdf.RenderRasterPage(params));
  if (page) EXPECT_LE((long long)page->width * page->height, 1LL << 28);
}

TEST_F(CMyPDFGeometryTest, DeviceRectanglesMapIntoPageSpaceByThePageRotation) {
  const char* crop = "10 20 210 120";  // 200 x 100 points
  std::vector<FixturePage> pages;
  for (int r : {0, 90, 180, 270, 45}) pages.push_back(pageWith(crop, r));
  open(pages);
  SliceRect device{20, 40, 60, 100};  // at scale 2: 10, 20, 30, 50 points
  struct Case {
    int page;
    double x0, y0, x1, y1;
  } cases[] = {
      {1, 20, 100, 40, 70},    // x = dx + cx0, y = cy1 - dy
      {2, 30, 30, 60, 50},     // x = dy + cx0, y = dx + cy0
      {3, 200, 40, 180, 70},   // x = cx1 - dx, y = dy + cy0
      {4, 190, 110, 160, 90},  // x = cx1 - dy, y = cy1 - dx
  };
  for (const Case& c : cases) {
    double out[4] = {-1, -1, -1, -1};
    EXPECT_EQ(CMyPDF::DeviceRectToPage(device, out, 2, pdf.GetDocument(), c.page), 1);
    EXPECT_DOUBLE_EQ(out[0], c.x0) << "page " << c.page;
    EXPECT_DOUBLE_EQ(out[1], c.y0) << "page " << c.page;
    EXPECT_DOUBLE_EQ(out[2], c.x1) << "page " << c.page;
    EXPECT_DOUBLE_EQ(out[3], c.y1) << "page " << c.page;
  }
  double untouched[4] = {-1, -2, -3, -4};
  EXPECT_EQ(CMyPDF::DeviceRectToPage(device, untouched, 2, pdf.GetDocument(), 5), 1);
  EXPECT_EQ(untouched[0], -1);
  EXPECT_EQ(untouched[3], -4);
  EXPECT_EQ(CMyPDF::DeviceRectToPage(device, untouched, 2, nullptr, 1), 0);
}

// A page whose /UserUnit is 2 is shown, rendered and mapped as a page of twice its box, as the
// peers draw it: its box sizes, pixel sizes, the rendered bitmap and device rectangles mapped
// back into its own units. A unit the page does not hold itself (none, or an ignored value)
// leaves the page as its box says.
TEST_F(CMyPDFGeometryTest, APageIsShownItsUserUnitTimesLarger) {
  FixturePage doubled = quadrantPage(), ignored = quadrantPage();
  doubled.moreEntries = "/UserUnit 2";
  ignored.moreEntries = "/UserUnit 0";
  open({doubled, quadrantPage(), ignored});
  const double units[] = {2, 1, 1};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    double unit = units[page - 1];
    EXPECT_EQ(GetPageUserUnit(pdf.GetDocument(), page), unit);
    EXPECT_EQ(GetPageBoxWidth(pdf.GetDocument(), page), 200 * unit);
    int w = -1, h = -1;
    pdf.GetPagePixelSize(72, &w, &h, page, 0);
    EXPECT_EQ(w, 200 * unit);
    EXPECT_EQ(h, 200 * unit);
    BookPageRender params;
    params.page = page;
    params.rotation = 0;
    params.annotMode = -1;
    params.dpi = 72;
    std::unique_ptr<RasterBitmap> bitmap(pdf.RenderRasterPage(params));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, w);
    EXPECT_EQ(bitmap->height, h);
    // The quadrants fill the whole bitmap: red top left, yellow bottom right.
    EXPECT_EQ(pixelAt(bitmap.get(), 10, 10), 0xFF0000u);
    EXPECT_EQ(pixelAt(bitmap.get(), w - 10, h - 10), 0xFFFF00u);
    // The bitmap's lower right quarter is the page's lower right quarter of its own units.
    double out[4] = {0, 0, 0, 0};
    ASSERT_EQ(CMyPDF::DeviceRectToPage(SliceRect{w / 2, h / 2, w, h}, out, 1, pdf.GetDocument(), page), 1);
    EXPECT_DOUBLE_EQ(out[0], 100);
    EXPECT_DOUBLE_EQ(out[1], 100);
    EXPECT_DOUBLE_EQ(out[2], 200);
    EXPECT_DOUBLE_EQ(out[3], 0);
  }
}

TEST_F(CMyPDFGeometryTest, PurgingDropsWholePagesAndTheSlicesNearTheRectangle) {
  std::vector<FixturePage> pages;
  for (int r : {0, 90, 180, 270}) pages.push_back(pageWith("0 0 200 200", r));
  open(pages);
  // A slice in the device's top left corner and one in its bottom right corner, at 72 dpi.
  const SliceRect nearSlice{0, 0, 50, 50}, farSlice{150, 150, 200, 200};
  for (int page = 1; page <= 4; ++page) {
    pdf.GetDiskCache()->Clear();
    for (int p : {page, page % 4 + 1}) {
      renderInto(p, nullptr);
      renderInto(p, &nearSlice);
      renderInto(p, &farSlice);
    }
    ASSERT_EQ(pdf.GetDiskCache()->GetCount(), 6);
    // A rectangle 1.5 points beyond the near slice's page-space area: it is within 2 points.
    double area[4];
    ASSERT_EQ(CMyPDF::DeviceRectToPage(nearSlice, area, 1, pdf.GetDocument(), page), 1);
    double right = std::max(area[0], area[2]), bottom = std::min(area[1], area[3]);
    double x0 = right + 1.5, y0 = bottom - 1.5;
    // Diagonally off the slice's corner, so that only the 2-point margin can reach it.
    pdf.PurgePageFromDiskCache(page, x0, y0, x0 + 5, y0 - 5);
    std::vector<std::string> left = keys();
    std::string nearKey = DiskCacheKeys::Slice(page, 72, 0, 0, 0, 50, 50, 0);
    std::string farKey = DiskCacheKeys::Slice(page, 72, 0, 150, 150, 200, 200, 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), nearKey), 0) << "page " << page;
    EXPECT_EQ(std::count(left.begin(), left.end(), farKey), 1) << "page " << page;
    EXPECT_EQ(pdf.GetDiskCache()->FindKeysByPrefix(DiskCacheKeys::WholePagePrefix(page), nullptr), 0);
    EXPECT_EQ(pdf.GetDiskCache()->FindKeysByPrefix(DiskCacheKeys::WholePagePrefix(page % 4 + 1), nullptr), 1);
    EXPECT_EQ(pdf.GetDiskCache()->FindKeysByPrefix(DiskCacheKeys::SlicePrefix(page % 4 + 1), nullptr), 2);
    // 3 points away the far slice stays as well.
    pdf.PurgePageFromDiskCache(page, right + 3, bottom - 3, right + 8, bottom - 8);
    EXPECT_EQ(pdf.GetDiskCache()->FindKeysByPrefix(DiskCacheKeys::SlicePrefix(page), nullptr), 1);
    // A rectangle of no width drops every slice of the page.
    pdf.PurgePageFromDiskCache(page, 10, 10, 10, 50);
    EXPECT_EQ(pdf.GetDiskCache()->FindKeysByPrefix(DiskCacheKeys::SlicePrefix(page), nullptr), 0);
    EXPECT_EQ(pdf.GetDiskCache()->GetCount(), 3);
  }
  pdf.PurgePageFromDiskCache(0, 0, 0, 1, 1);
  EXPECT_EQ(pdf.GetDiskCache()->GetCount(), 0);
}

// The tiles of a page are slices of the whole page image at the same resolution: a grid made
// from the page's pixel size, each slice rendered alone, gives the whole page back pixel for
// pixel (within the anti-aliasing), whatever the page's own rotation and however its size falls
// between pixels.
TEST_F(CMyPDFGeometryTest, SlicesOfTheTileGridAssembleTheWholePage) {
  FixturePage page = pageWith("0 0 301 401");
  page.cropBox = "2.5 3.25 297.75 398.5";
  // Shapes whose edges cross the slices' edges at slants and between pixels.
  page.content = quadrantContent() +
                 "0.9 0.2 0.1 rg 180 380 m 290 380 l 290 250 l f\n"
                 "0 0 0 rg 10.3 10.7 40.2 20.1 re f\n"
                 "0.1 0.1 0.6 rg 33.3 40 7.7 300 re f 170.2 40 17.9 300 re f\n";
  std::vector<FixturePage> pages;
  for (int r : {0, 90, 180, 270}) {
    page.rotate = r;
    pages.push_back(page);
  }
  open(pages);
  for (float dpi : {96.0f, 133.0f}) {
    for (int p = 1; p <= 4; ++p) {
      BookPageRender params;
      params.page = p;
      params.rotation = 0;
      params.annotMode = -1;
      params.dpi = dpi;
      std::unique_ptr<RasterBitmap> whole(pdf.RenderRasterPage(params));
      ASSERT_TRUE(whole) << p;
      int w = 0, h = 0;
      pdf.GetPagePixelSize(dpi, &w, &h, p, 0);
      // The grid is made from this size: it must be the whole image's.
      ASSERT_EQ(whole->width, w) << "page " << p << " at " << dpi;
      ASSERT_EQ(whole->height, h) << "page " << p << " at " << dpi;
      TileGrid grid = MakeTileGrid(w, h, 128, 96);
      long long differing = 0, total = 0;
      int worst = 0;
      for (int i = 0; i < grid.rows; ++i)
        for (int j = 0; j < grid.columns; ++j) {
          RenderRect t = grid.Tile(i, j);
          SliceRect s{t.left, t.top, t.right, t.bottom};
          params.slice = &s;
          params.dpi = dpi;
          std::unique_ptr<RasterBitmap> slice(pdf.RenderRasterPage(params));
          params.slice = nullptr;
          ASSERT_TRUE(slice);
          ASSERT_EQ(slice->width, t.right - t.left) << "page " << p << " tile " << i << "," << j;
          ASSERT_EQ(slice->height, t.bottom - t.top) << "page " << p << " tile " << i << "," << j;
          for (int y = t.top; y < t.bottom; ++y)
            for (int x = t.left; x < t.right; ++x) {
              unsigned a = pixelAt(whole.get(), x, y), b = pixelAt(slice.get(), x - t.left, y - t.top);
              int d = 0;
              for (int shift = 0; shift <= 16; shift += 8)
                d = std::max(d, std::abs((int)((a >> shift) & 255) - (int)((b >> shift) & 255)));
              ++total;
              differing += d != 0;
              worst = std::max(worst, d);
            }
        }
      // An edge that falls on a pixel boundary may take one anti-aliasing sample more or less
      // in a slice (the slice's transform rounds differently); a slice moved or cut short by a
      // pixel would differ by whole colours along every edge.
      EXPECT_LE(worst, 48) << "page " << p << " at " << dpi;
      EXPECT_LE((double)differing / total, 0.005) << "page " << p << " at " << dpi;
    }
  }
}
