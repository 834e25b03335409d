// The Windows build's roads under Wine: the raster road's copy into 24-bit GDI+ bitmaps, the
// GDI+ road and printing onto a Graphics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {
// A page at 72 dpi, unturned, without annotations: how the print tests render.
BookPageRender printedPage(int page) {
  BookPageRender r;
  r.page = page;
  r.dpi = 72;
  // Stated outright, because a negative rotation would take the one held in the view state.
  r.rotation = 0;
  r.annotMode = -1;
  return r;
}

// Keeps GDI+ running for the whole test program: gtest calls SetUp before the first test and
// TearDown after the last, so the bitmaps a test owns are disposed of while the library is still
// up.
class GdiplusSession : public testing::Environment {
public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    recordOsVersion();
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token); }

private:
  ULONG_PTR token = 0;
};
// gtest takes ownership of the environment and deletes it. The variable is there so that the
// registration runs during static initialization, before the tests start.
const auto* session = testing::AddGlobalTestEnvironment(new GdiplusSession);

// Owns one flat-API bitmap handle and disposes of it at the end of the scope, also when an ASSERT
// leaves the test early. Do not copy it: two owners would dispose of the same handle.
struct Image {
  GpBitmap* bitmap;
  explicit Image(GpBitmap* b) : bitmap(b) {}
  ~Image() {
    if (bitmap) gdip::GdipDisposeImage(bitmap);
  }
  Gdiplus::PixelFormat format() const {
    Gdiplus::PixelFormat f = 0;
    gdip::GdipGetImagePixelFormat(bitmap, &f);
    return f;
  }
  UINT width() const {
    UINT w = 0;
    gdip::GdipGetImageWidth(bitmap, &w);
    return w;
  }
  UINT height() const {
    UINT h = 0;
    gdip::GdipGetImageHeight(bitmap, &h);
    return h;
  }
  // 0xRRGGBB of a pixel, over white where it is not opaque.
  unsigned rgb(int x, int y) const {
    Gdiplus::ARGB c = 0;
    gdip::GdipBitmapGetPixel(bitmap, x, y, &c);
    unsigned a = c >> 24;
    // Blends one component over white: at a = 255 it stays v, at a = 0 it becomes 255, and black
    // at a = 128 gives 255 * 127 / 255 = 127.
    auto over = [a](unsigned v) { return (v * a + 255 * (255 - a)) / 255; };
    return over((c >> 16) & 255) << 16 | over((c >> 8) & 255) << 8 | over(c & 255);
  }
};

// The largest difference in a single component, not the sum: 0xFF0000 against 0xF00010 is 15 in
// red and 16 in blue, so 16.
int channelGap(unsigned a, unsigned b) {
  int gap = 0;
  for (int s = 0; s < 24; s += 8)
    gap = std::max(gap, std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255)));
  return gap;
}

class CMyPDFGdiplusTest : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    errorCallback = [](void*, int, int, const char*) {};
  }
  // The callback is global, so it is reset here rather than left to whatever test runs next.
  void TearDown() override { errorCallback = nullptr; }
  // The document and the disk cache share the test's folder. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void open(const std::string& bytes) {
    std::string path = dir.write("doc.pdf", bytes);
    ASSERT_EQ(pdf.Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
  }
  // Declared before pdf and so destroyed after it: the document goes before the folder it was
  // opened from.
  TestTempDir dir;
  CMyPDF pdf;
};
}  // namespace

TEST_F(CMyPDFGdiplusTest, TheRasterRoadGivesA24BitBitmapWithItsColoursInPlace) {
  open(bookPdf({quadrantPage()}));
  BookPageRender params;
  params.dpi = 96;
  params.rotation = 0;
  params.annotMode = -1;
  Image page(pdf.RenderPage(params));
  ASSERT_NE(page.bitmap, nullptr);
  EXPECT_EQ(page.format(), PixelFormat24bppRGB);
  // 200 points at 96 dpi are 200 * 96 / 72 = 266.67 pixels, rounded up to 267.
  ASSERT_EQ(page.width(), 267u);
  ASSERT_EQ(page.height(), 267u);
  // Red and blue stay where they were: the copy swaps the byte order, not the colours.
  EXPECT_EQ(page.rgb(66, 66), 0xFF0000u);
  EXPECT_EQ(page.rgb(200, 66), 0x00FF00u);
  EXPECT_EQ(page.rgb(66, 200), 0x0000FFu);
  EXPECT_EQ(page.rgb(200, 200), 0xFFFF00u);
  // The copy is exact: every pixel as the raster road drew it.
  std::unique_ptr<RasterBitmap> raster(pdf.RenderRasterPage(params));
  ASSERT_NE(raster, nullptr);
  // The second time the page comes from the disk cache straight into GDI+, the same.
  RenderCancel stopAtOnce([](void*) { return 1; }, nullptr);  // a hit never draws, so never asks
  // Turns a cache miss into a failure: drawing would ask the callback, be told to stop and leave
  // no bitmap for the null check below.
  params.cancel = &stopAtOnce;
  Image again(pdf.RenderPage(params));
  ASSERT_NE(again.bitmap, nullptr);
  EXPECT_EQ(again.format(), PixelFormat24bppRGB);
  // Mismatches are counted and checked once, so a wrong copy gives one failure instead of up to
  // 267 * 267 of them.
  int differing = 0, differingAgain = 0;
  for (int y = 0; y < raster->height; ++y)
    for (int x = 0; x < raster->width; ++x) {
      differing += page.rgb(x, y) != pixelAt(raster.get(), x, y);
      differingAgain += again.rgb(x, y) != pixelAt(raster.get(), x, y);
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(differingAgain, 0);
}

TEST_F(CMyPDFGdiplusTest, TheGdiplusRoadGivesArgbPagesCloseToTheRasterRoad) {
  FixturePage page = quadrantPage();
  page.content += "0 0 0 RG 4 w 20 20 m 180 180 l S\n";
  open(bookPdf({page}));
  BookPageRender params;
  params.dpi = 96;
  params.rotation = 0;
  params.annotMode = -1;
  // With -1 the raster render neither reads nor fills the disk cache, so the reference is freshly
  // drawn.
  params.printMode = -1;
  std::unique_ptr<RasterBitmap> raster(pdf.RenderRasterPage(params));
  params.useGdiplus = true;
  Image gdi(pdf.RenderPage(params));
  ASSERT_NE(gdi.bitmap, nullptr);
  EXPECT_TRUE(gdi.format() == PixelFormat32bppARGB || gdi.format() == PixelFormat8bppIndexed) << gdi.format();
  ASSERT_EQ((int)gdi.width(), raster->width);
  ASSERT_EQ((int)gdi.height(), raster->height);
  // The black stroke runs from bottom left to top right, along x + y = 267 or so. (200, 66) and
  // (66, 200) would land on it, so the green and blue probes sit about 30 pixels or more off that
  // sum.
  EXPECT_EQ(gdi.rgb(66, 30), 0xFF0000u);
  EXPECT_EQ(gdi.rgb(230, 66), 0x00FF00u);
  EXPECT_EQ(gdi.rgb(30, 200), 0x0000FFu);
  EXPECT_EQ(gdi.rgb(200, 230), 0xFFFF00u);
  // Wine's GDI+ draws edges without anti-aliasing, so an edge may move by a pixel: a pixel is
  // far off when no raster pixel within one pixel of it is close. At most 1 % may be.
  int distant = 0;
  for (int y = 0; y < raster->height; ++y) {
    for (int x = 0; x < raster->width; ++x) {
      bool close = false;
      for (int dy = -1; dy <= 1 && !close; ++dy)
        for (int dx = -1; dx <= 1 && !close; ++dx) {
          int nx = x + dx, ny = y + dy;
          // Neighbours outside the bitmap are skipped, so a corner pixel has 4 candidates instead
          // of 9. The first close one ends both loops.
          if (nx >= 0 && ny >= 0 && nx < raster->width && ny < raster->height)
            close = channelGap(gdi.rgb(x, y), pixelAt(raster.get(), nx, ny)) <= 48;
        }
      distant += !close;
    }
  }
  // For 267 x 267 pixels the limit is 712.
  EXPECT_LE(distant, raster->width * raster->height / 100);
}

TEST_F(CMyPDFGdiplusTest, PrintingCollectsTheAreasLeftToRasterRendering) {
  FixturePage plain = quadrantPage();
  FixturePage masked = quadrantPage();
  // The object numbers 7 and 8 are written out, so they hold only while exactly two pages without
  // annotations come before the extra objects.
  masked.resources =
      "/ExtGState << /GS1 << /SMask << /S /Luminosity /G 7 0 R >> >> >> /XObject << /Fm1 8 0 R >>";
  masked.content = "q /GS1 gs /Fm1 Do Q\n";
  // Objects: catalog, tree, pages 3 and 5 with contents 4 and 6, the mask's group 7, the
  // masked group 8.
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency";
  // The mask group paints white, which a luminosity mask reads as fully visible, over the same
  // square that the masked group fills with red.
  open(bookPdf({plain, masked}, "",
               {streamObject(form + " /CS /DeviceGray >>", "1 g 50 50 100 100 re f"),
                streamObject(form + " >>", "1 0 0 rg 50 50 100 100 re f")}));
  for (int page : {1, 2}) {
    GpBitmap* target = nullptr;
    ASSERT_EQ(gdip::GdipCreateBitmapFromScan0(200, 200, 0, PixelFormat32bppARGB, nullptr, &target),
              Gdiplus::Ok);
    Image printer(target);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(gdip::GdipGetImageGraphicsContext(target, &graphics), Gdiplus::Ok);
    std::vector<SliceRect> areas;
    EXPECT_EQ(pdf.RenderForPrint(printedPage(page), graphics, 2, nullptr, &areas), 1);
    // The Graphics goes before the bitmap it draws on, which printer disposes of at the end of the
    // loop body.
    gdip::GdipDeleteGraphics(graphics);
    if (page == 1) {
      EXPECT_TRUE(areas.empty());
    } else {
      ASSERT_FALSE(areas.empty());
      // The group's area: 50..150 points on a 200-point page.
      SliceRect a = areas[0];
      // At 72 dpi a point is a pixel, and the square is centred, so turning y over leaves it in
      // place: top = 200 - 150 = 50.
      EXPECT_NEAR(a.left, 50, 2);
      EXPECT_NEAR(a.top, 50, 2);
      EXPECT_NEAR(a.right, 150, 2);
      EXPECT_NEAR(a.bottom, 150, 2);
    }
  }
  // The document has two pages, so page 3 is answered with 0, here without a Graphics or a list of
  // areas.
  EXPECT_EQ(pdf.RenderForPrint(printedPage(3), nullptr, 2, nullptr, nullptr), 0);
  // A document that forbids printing is not rendered for it.
  CMyPDF locked;
  ASSERT_EQ(locked.Open(wideText(BOOK_NOPRINT_FIXTURE).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
  EXPECT_FALSE(locked.CanPrint());
  // A real Graphics and an existing page are supplied so that the 0 below comes from the
  // permission, not from a missing target.
  GpBitmap* target = nullptr;
  ASSERT_EQ(gdip::GdipCreateBitmapFromScan0(200, 200, 0, PixelFormat32bppARGB, nullptr, &target),
            Gdiplus::Ok);
  Image printer(target);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(gdip::GdipGetImageGraphicsContext(target, &graphics), Gdiplus::Ok);
  EXPECT_EQ(locked.RenderForPrint(printedPage(1), graphics, 2, nullptr, nullptr), 0);
  gdip::GdipDeleteGraphics(graphics);
}

TEST_F(CMyPDFGdiplusTest, AnnotationLayersAndImagesAreArgb) {
  FixturePage page = quadrantPage();
  page.annotRect = "20 120 60 160";
  std::string samples;
  // The values stay within a byte (the last pixel is 220, 35, 77) and differ from pixel to pixel,
  // so exchanged components or misplaced rows would show.
  for (int i = 0; i < 12; ++i) samples += std::string{(char)(i * 20), (char)(255 - i * 20), (char)(i * 7)};
  open(bookPdf({page}, "",
               {streamObject("/Type /XObject /Subtype /Image /Width 4 /Height 3 /BitsPerComponent 8 "
                             "/ColorSpace /DeviceRGB",
                             samples)}));
  BookPageRender at72;
  at72.dpi = 72;
  // Objects: page 3, contents 4, annotation 5, its appearance 6, then the image as 7.
  Image layer(pdf.RenderAnnotLayer(at72, 5, false, false));
  ASSERT_NE(layer.bitmap, nullptr);
  EXPECT_EQ(layer.format(), PixelFormat32bppARGB);
  Gdiplus::ARGB c = 0;
  // Read raw instead of through rgb(), which would blend the alpha away. The annotation paints
  // only the left half of its 40 pixels, so x = 5 is opaque blue and x = 35 is transparent.
  gdip::GdipBitmapGetPixel(layer.bitmap, 5, 20, &c);
  EXPECT_EQ(c, 0xFF0000FFu);
  gdip::GdipBitmapGetPixel(layer.bitmap, 35, 20, &c);
  EXPECT_EQ(c >> 24, 0u);
  Image image(pdf.RenderImageXObject(7, 4, 3));
  ASSERT_NE(image.bitmap, nullptr);
  for (int i = 0; i < 12; ++i) {
    // Read as unsigned, since a plain char may be signed and 220 would turn negative.
    const unsigned char* s = (const unsigned char*)samples.data() + i * 3;
    // Samples run row by row, four to a row: i = 6 is column 2 of row 1, with 120, 135, 42, so
    // 0x78872A.
    EXPECT_EQ(image.rgb(i % 4, i / 4), (unsigned)s[0] << 16 | (unsigned)s[1] << 8 | s[2]) << i;
  }
}
