#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "book/cache/CImageFileCache.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {
std::atomic<int> polls{0};
std::atomic<int> abortAfter{-1};  // answer nonzero from this poll on; -1 never
// An annotation layer's render at 72 dpi: of page, a part of the layer when given.
BookPageRender layerRender(int page, const SliceRect* part = nullptr) {
  BookPageRender r;
  r.page = page;
  r.dpi = 72;
  r.slice = part;
  return r;
}

int countingAbort(void*) {
  int n = polls++;
  return abortAfter >= 0 && n >= abortAfter;
}

class CMyPDFRasterTest : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    polls = 0;
    abortAfter = -1;
  }
  // Opens the document with the disk cache in the test's folder.
  void open(const std::string& bytes, CMyPDF* book = nullptr) {
    std::string path = dir.write("doc.pdf", bytes);
    ASSERT_EQ((book ? book : &pdf)->Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0),
              1);
  }
  std::unique_ptr<RasterBitmap> render(int page, float dpi, int annotMode = -1, int printMode = 0,
                                       const SliceRect* slice = nullptr, int rotation = 0,
                                       CMyPDF* book = nullptr) {
    RenderCancel cancel(countingAbort, nullptr);
    BookPageRender params;
    params.page = page;
    params.dpi = dpi;
    params.rotation = rotation;
    params.view = view;
    params.printMode = printMode;
    params.slice = slice;
    params.annotMode = annotMode;
    params.cancel = &cancel;
    return std::unique_ptr<RasterBitmap>((book ? book : &pdf)->RenderRasterPage(params));
  }
  std::vector<std::string> diskKeys() {
    std::vector<std::string> keys;
    pdf.GetDiskCache()->FindKeysByPrefix("", &keys);
    return keys;
  }

  TestTempDir dir;
  CMyPDF pdf;
  // The view state handed to every render of render().
  BookViewState view;
};
// Reading through a long document keeps the recorded operators of a bounded number of pages,
// however many pages were rendered.
TEST_F(CMyPDFRasterTest, RecordedOperatorsAreKeptForABoundedNumberOfPages) {
  const int pages = CMyPDF::kRecordedPages + 12;
  open(bookPdf(std::vector<FixturePage>(pages, quadrantPage())));
  XRefObjectCache* opLists = pdf.GetDocument()->getXRef()->opListCache;
  ASSERT_NE(opLists, nullptr);
  // Twice each, as the tiles of a page come: the second render may be the one that replays.
  for (int page = 1; page <= pages; ++page)
    for (int pass = 0; pass < 2; ++pass) ASSERT_NE(render(page, 36 + pass), nullptr) << page;
  EXPECT_GT(opLists->getCount(), 0);
  EXPECT_LE(opLists->getCount(), CMyPDF::kRecordedPages);
}

}  // namespace

TEST_F(CMyPDFRasterTest, QuadrantsComeOutInTheirColours) {
  open(bookPdf({quadrantPage()}));
  auto page = render(1, 72);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->width, 200);
  ASSERT_EQ(page->height, 200);
  EXPECT_EQ(page->mode, rgb8);
  EXPECT_EQ(pixelAt(page.get(), 50, 50), 0xFF0000u);
  EXPECT_EQ(pixelAt(page.get(), 150, 50), 0x00FF00u);
  EXPECT_EQ(pixelAt(page.get(), 50, 150), 0x0000FFu);
  EXPECT_EQ(pixelAt(page.get(), 150, 150), 0xFFFF00u);
}

TEST_F(CMyPDFRasterTest, DiskCacheKeysFollowTheirFormats) {
  std::vector<FixturePage> pages(7, quadrantPage());
  pages[6].mediaBox = "0 0 612 792";
  open(bookPdf(pages));
  ASSERT_NE(render(7, 96), nullptr);
  EXPECT_EQ(diskKeys(), std::vector<std::string>{"P-24-7-9600-0-0.000-0.000-612.000-792.000-0"});
  pdf.GetDiskCache()->Clear();
  SliceRect slice{10, 20, 110, 220};
  view.layerRevision = 3;
  ASSERT_NE(render(7, 150, -1, 0, &slice, 90), nullptr);
  EXPECT_EQ(diskKeys(), std::vector<std::string>{"B-24-7-15000-90-10-20-110-220-3"});
}

TEST_F(CMyPDFRasterTest, ASecondRenderOfTheSameKeyReadsTheCache) {
  open(bookPdf({quadrantPage()}));
  auto first = render(1, 100);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(polls.load(), 0);
  polls = 0;
  auto second = render(1, 100);
  EXPECT_EQ(polls.load(), 0) << "the page was interpreted again";
  EXPECT_TRUE(sameBitmap(first.get(), second.get()));
  // Another layer state misses.
  view.layerRevision = 1;
  auto third = render(1, 100);
  EXPECT_GT(polls.load(), 0);
  EXPECT_TRUE(sameBitmap(first.get(), third.get()));
  EXPECT_EQ(diskKeys().size(), 2u);
}

TEST_F(CMyPDFRasterTest, TheAnnotationLayerIsDrawnOverCachedContent) {
  FixturePage page = quadrantPage();
  page.annotRect = "20 120 60 160";  // blue on its left half, in the red quadrant
  open(bookPdf({page}));
  // The same page with the disk cache bypassed, annotations on.
  auto uncached = render(1, 72, 1, -1);
  ASSERT_NE(uncached, nullptr);
  EXPECT_EQ(pixelAt(uncached.get(), 25, 60), 0x0000FFu);
  EXPECT_EQ(pixelAt(uncached.get(), 50, 60), 0xFF0000u);
  auto miss = render(1, 72, 1);
  auto hit = render(1, 72, 1);
  EXPECT_TRUE(sameBitmap(uncached.get(), miss.get()));
  EXPECT_TRUE(sameBitmap(uncached.get(), hit.get()));
  // The cached content itself has no annotation layer.
  std::unique_ptr<RasterBitmap> stored(pdf.GetDiskCache()->Lookup(diskKeys().at(0)));
  ASSERT_NE(stored, nullptr);
  auto without = render(1, 72, -1, -1);
  EXPECT_TRUE(sameBitmap(stored.get(), without.get()));
  EXPECT_EQ(pixelAt(stored.get(), 25, 60), 0xFF0000u);
}

// The annotation layer alone is transparent around the annotation; with the background flag
// it is what lies under it; with a rectangle only that part.
TEST_F(CMyPDFRasterTest, AnnotationLayersHaveAlphaAroundTheAnnotation) {
  FixturePage page = quadrantPage();
  page.annotRect = "20 120 60 160";
  open(bookPdf({page}));
  const int annot = 5;  // page 3, contents 4, annotation 5, appearance 6
  std::unique_ptr<RasterBitmap> layer(pdf.RenderAnnotLayerBitmap(layerRender(1), annot, false, false));
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->alpha, nullptr);
  ASSERT_EQ(layer->width, 40);
  ASSERT_EQ(layer->height, 40);
  auto alphaAt = [](const RasterBitmap* b, int x, int y) { return b->alpha[y * b->width + x]; };
  EXPECT_EQ(alphaAt(layer.get(), 5, 20), 255);
  EXPECT_EQ(pixelAt(layer.get(), 5, 20), 0x0000FFu);
  EXPECT_EQ(alphaAt(layer.get(), 35, 20), 0);
  // Under it: the red quadrant, the annotation itself left out.
  std::unique_ptr<RasterBitmap> under(pdf.RenderAnnotLayerBitmap(layerRender(1), annot, false, true));
  ASSERT_NE(under, nullptr);
  ASSERT_EQ(under->width, 40);
  EXPECT_EQ(pixelAt(under.get(), 5, 20), 0xFF0000u);
  EXPECT_EQ(pixelAt(under.get(), 35, 20), 0xFF0000u);
  // Parts of the layer: the painted corner and the empty one.
  SliceRect painted{0, 0, 10, 10}, empty{30, 30, 40, 40};
  std::unique_ptr<RasterBitmap> piece(
      pdf.RenderAnnotLayerBitmap(layerRender(1, &painted), annot, false, false));
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->width, 10);
  EXPECT_EQ(piece->height, 10);
  EXPECT_EQ(alphaAt(piece.get(), 5, 5), 255);
  EXPECT_EQ(pixelAt(piece.get(), 5, 5), 0x0000FFu);
  piece.reset(pdf.RenderAnnotLayerBitmap(layerRender(1, &empty), annot, false, false));
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(alphaAt(piece.get(), 5, 5), 0);
  EXPECT_EQ(pdf.RenderAnnotLayerBitmap(layerRender(2), annot, false, false), nullptr);
}

TEST_F(CMyPDFRasterTest, AnImageXObjectAtItsOwnSizeIsItsSamples) {
  // A 4 x 3 RGB image, object 5 of a one-page document (its page draws nothing).
  std::string samples;
  for (int i = 0; i < 4 * 3; ++i) samples += std::string{(char)(i * 20), (char)(255 - i * 20), (char)(i * 7)};
  std::string image = streamObject(
      "/Type /XObject /Subtype /Image /Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
      samples);
  open(bookPdf({FixturePage()}, "", {image}));
  std::unique_ptr<RasterBitmap> drawn(pdf.RenderImageXObjectBitmap(5, 4, 3));
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->width, 4);
  ASSERT_EQ(drawn->height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const unsigned char* s = (const unsigned char*)samples.data() + (y * 4 + x) * 3;
      EXPECT_EQ(pixelAt(drawn.get(), x, y), (unsigned)s[0] << 16 | (unsigned)s[1] << 8 | s[2])
          << x << ", " << y;
    }
  // Sizes no bitmap can have are refused before anything is made.
  EXPECT_EQ(pdf.RenderImageXObjectBitmap(5, 1 << 15, 1 << 14), nullptr);
  EXPECT_EQ(pdf.RenderImageXObjectBitmap(5, 0, 3), nullptr);
}

TEST_F(CMyPDFRasterTest, PrintingAndBypassingRendersNeverTouchTheDiskCache) {
  open(bookPdf({quadrantPage()}));
  for (int printMode : {1, -1}) {
    ASSERT_NE(render(1, 72, -1, printMode), nullptr);
    EXPECT_EQ(pdf.GetDiskCache()->GetCount(), 0) << printMode;
  }
  ASSERT_NE(render(1, 72), nullptr);
  ASSERT_EQ(pdf.GetDiskCache()->GetCount(), 1);
  for (int printMode : {1, -1}) {
    polls = 0;
    ASSERT_NE(render(1, 72, -1, printMode), nullptr);
    EXPECT_GT(polls.load(), 0) << "printMode " << printMode << " read the cache";
  }
}

// Bitmaps one pixel wide or tall are returned but never stored; a thin page at 10 % is one.
TEST_F(CMyPDFRasterTest, OnePixelBitmapsAreReturnedButNotStored) {
  struct Case {
    const char* mediaBox;
    float dpi;
    int width, height;
  } cases[] = {{"0 0 1 200", 72, 1, 200}, {"0 0 300 1", 72, 300, 1}, {"0 0 600 10", 7.2f, 60, 1}};
  for (const Case& c : cases) {
    FixturePage page;
    page.mediaBox = c.mediaBox;
    page.content = "0 0 1 rg 0 0 600 600 re f";
    CMyPDF book;
    open(bookPdf({page}), &book);
    auto bitmap = render(1, c.dpi, -1, 0, nullptr, 0, &book);
    ASSERT_NE(bitmap, nullptr) << c.mediaBox;
    EXPECT_EQ(bitmap->width, c.width) << c.mediaBox;
    EXPECT_EQ(bitmap->height, c.height) << c.mediaBox;
    EXPECT_EQ(book.GetDiskCache()->GetCount(), 0) << c.mediaBox;
  }
}

TEST_F(CMyPDFRasterTest, NegativeRotationAndZeroDpiTakeTheViewsState) {
  FixturePage page = quadrantPage();
  page.mediaBox = "0 0 200 100";
  open(bookPdf({page}));
  view.rotation = 90;
  view.dpi = 36;
  auto defaults = render(1, 0, -1, -1, nullptr, -1);
  auto stated = render(1, 36, -1, -1, nullptr, 90);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->width, 50);
  EXPECT_EQ(defaults->height, 100);
  EXPECT_TRUE(sameBitmap(defaults.get(), stated.get()));
}

TEST_F(CMyPDFRasterTest, AnAbortAnsweredAfterDrawingDropsTheBitmapAndStoresNothing) {
  open(bookPdf({quadrantPage()}));
  // Count the polls of a drawing (once its operator list is recorded) and the one ask after
  // it, then answer nonzero only to that ask.
  ASSERT_NE(render(1, 72), nullptr);
  pdf.GetDiskCache()->Clear();
  polls = 0;
  ASSERT_NE(render(1, 72), nullptr);
  int drawingPolls = polls;
  pdf.GetDiskCache()->Clear();
  polls = 0;
  abortAfter = drawingPolls - 1;
  EXPECT_EQ(render(1, 72), nullptr);
  EXPECT_EQ(pdf.GetDiskCache()->GetCount(), 0);
  // The key is free: the next render stores it.
  abortAfter = -1;
  EXPECT_NE(render(1, 72), nullptr);
  EXPECT_EQ(pdf.GetDiskCache()->GetCount(), 1);
}

TEST_F(CMyPDFRasterTest, SlicesOfAGridStitchTogetherIntoTheWholePage) {
  open(bookPdf({quadrantPage()}));
  auto whole = render(1, 90, -1, -1);
  ASSERT_NE(whole, nullptr);
  RasterBitmap stitched(whole->width, whole->height, 1, rgb8, false, true);
  const int step = 64;
  for (int top = 0; top < whole->height; top += step) {
    for (int left = 0; left < whole->width; left += step) {
      SliceRect s{left, top, std::min(left + step, whole->width), std::min(top + step, whole->height)};
      auto slice = render(1, 90, -1, 0, &s);
      ASSERT_NE(slice, nullptr);
      ASSERT_EQ(slice->width, s.right - s.left);
      ASSERT_EQ(slice->height, s.bottom - s.top);
      for (int y = 0; y < slice->height; ++y)
        memcpy(stitched.row(top + y) + left * 3, slice->row(y), (size_t)slice->width * 3);
    }
  }
  EXPECT_TRUE(sameBitmap(whole.get(), &stitched));
}

// Parts cut from one render are that render's pixels at their places: of the whole page, or of a
// slice that bounds them (a diagonal stroke crosses the parts' edges). On the quadrant page the
// parts of a whole-page render also equal the slices rendered one by one, as its grid stitches.
TEST_F(CMyPDFRasterTest, PartsCutFromOneRenderAreItsPixels) {
  FixturePage page = quadrantPage();
  page.content += "0 0 0 RG 7 w 10 15 m 190 170 l S\n";
  open(bookPdf({page}));
  auto whole = render(1, 90, -1, -1);
  ASSERT_NE(whole, nullptr);
  const int w = whole->width, h = whole->height;
  const SliceRect inner{96, 64, std::min(288, w), std::min(192, h)};
  auto innerAlone = render(1, 90, -1, -1, &inner);
  ASSERT_NE(innerAlone, nullptr);
  auto gridOf = [&](int stepX, int stepY, const SliceRect& within) {
    std::vector<SliceRect> grid;
    for (int top = within.top; top < within.bottom; top += stepY)
      for (int left = within.left; left < within.right; left += stepX)
        grid.push_back(
            {left, top, std::min(left + stepX, within.right), std::min(top + stepY, within.bottom)});
    return grid;
  };
  struct Case {
    const char* what;
    const SliceRect* render;
    std::vector<SliceRect> parts;
    const RasterBitmap* expected;  // the render's own pixels, at (render's left, top)
  };
  const SliceRect page0{0, 0, w, h};
  for (const Case& c : {Case{"the whole page", nullptr, gridOf(96, 64, page0), whole.get()},
                        Case{"a slice", &inner, gridOf(64, 64, inner), innerAlone.get()}}) {
    BookPageRender params;
    params.page = 1;
    params.dpi = 90;
    params.rotation = 0;
    params.printMode = -1;
    params.slice = c.render;
    const int ox = c.render ? c.render->left : 0, oy = c.render ? c.render->top : 0;
    std::vector<RasterBitmap*> cut = pdf.RenderRasterParts(params, c.parts);
    ASSERT_EQ(cut.size(), c.parts.size()) << c.what;
    for (size_t i = 0; i < cut.size(); ++i) {
      std::unique_ptr<RasterBitmap> part(cut[i]);
      const SliceRect& r = c.parts[i];
      ASSERT_EQ(part->width, r.right - r.left);
      ASSERT_EQ(part->height, r.bottom - r.top);
      bool same = true;
      for (int y = 0; y < part->height; ++y)
        same = same && !memcmp(part->row(y), c.expected->row(r.top - oy + y) + (r.left - ox) * 3,
                               (size_t)part->width * 3);
      EXPECT_TRUE(same) << c.what << ": part " << i;
    }
  }
  CMyPDF other;
  open(bookPdf({quadrantPage()}), &other);
  BookPageRender params;
  params.page = 1;
  params.dpi = 90;
  params.rotation = 0;
  params.printMode = -1;
  const std::vector<SliceRect> grid = gridOf(64, 64, page0);
  std::vector<RasterBitmap*> cut = other.RenderRasterParts(params, grid);
  ASSERT_EQ(cut.size(), grid.size());
  for (size_t i = 0; i < cut.size(); ++i) {
    std::unique_ptr<RasterBitmap> part(cut[i]);
    auto alone = render(1, 90, -1, -1, &grid[i], 0, &other);
    EXPECT_TRUE(sameBitmap(part.get(), alone.get())) << "part " << i;
  }
}

// A part outside what was rendered, or an abort, gives no parts at all.
TEST_F(CMyPDFRasterTest, PartsOutsideTheRenderOrAnAbortGiveNone) {
  open(bookPdf({quadrantPage()}));
  RenderCancel cancel(countingAbort, nullptr);
  BookPageRender params;
  params.page = 1;
  params.dpi = 90;
  params.rotation = 0;
  params.printMode = -1;
  params.cancel = &cancel;
  const SliceRect slice{10, 10, 60, 60};
  params.slice = &slice;
  EXPECT_TRUE(pdf.RenderRasterParts(params, {SliceRect{10, 10, 30, 30}, SliceRect{50, 50, 61, 60}}).empty());
  EXPECT_TRUE(pdf.RenderRasterParts(params, {SliceRect{0, 10, 30, 30}}).empty());
  abortAfter = 0;
  EXPECT_TRUE(pdf.RenderRasterParts(params, {SliceRect{10, 10, 30, 30}}).empty());
  abortAfter = -1;
  std::vector<RasterBitmap*> fine = pdf.RenderRasterParts(params, {SliceRect{10, 10, 30, 30}});
  ASSERT_EQ(fine.size(), 1u);
  delete fine[0];
}

// The quadrant page beside the peer's rendering at the same resolution: at most 2 % of the
// pixels more than 48 apart in a component.
TEST_F(CMyPDFRasterTest, QuadrantsPeerMutoolWithinTolerance) {
  if (!haveTool("mutool")) GTEST_SKIP() << "mutool is not installed";
  std::string path = dir.write("quadrants.pdf", bookPdf({quadrantPage()}));
  open(bookPdf({quadrantPage()}));
  std::string out = dir.path("peer.ppm");
  ASSERT_TRUE(
      runCommand("mutool draw -q -r 96 -o " + shellQuote(out) + " " + shellQuote(path) + " 1 2>/dev/null"));
  std::string ppm = readWholeFile(out);
  int w = 0, h = 0, max = 0, used = 0;
  ASSERT_EQ(sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used), 3);
  const unsigned char* theirs = (const unsigned char*)ppm.data() + used + 1;
  ASSERT_GE(ppm.size(), (size_t)used + 1 + (size_t)w * h * 3);
  auto ours = render(1, 96, -1, -1);
  ASSERT_NE(ours, nullptr);
  ASSERT_EQ(ours->width, w);
  ASSERT_EQ(ours->height, h);
  int over = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* a = ours->row(y) + x * 3;
      const unsigned char* b = theirs + ((size_t)y * w + x) * 3;
      over += std::abs(a[0] - b[0]) > 48 || std::abs(a[1] - b[1]) > 48 || std::abs(a[2] - b[2]) > 48;
    }
  }
  EXPECT_LE(over, w * h / 50);
  EXPECT_EQ(pixelAt(ours.get(), w / 4, h / 4), 0xFF0000u);
}

// The shared device draws single images; callers on several threads take turns inside.
TEST_F(CMyPDFRasterTest, ImageXObjectsFromSeveralThreadsTakeTurns) {
  std::string samples;
  for (int i = 0; i < 16 * 16; ++i) samples += std::string{(char)i, (char)(255 - i), (char)(i * 3)};
  std::string image = streamObject(
      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
      samples);
  open(bookPdf({quadrantPage()}, "", {image}));
  std::unique_ptr<RasterBitmap> alone(pdf.RenderImageXObjectBitmap(5, 16, 16));
  ASSERT_NE(alone, nullptr);
  std::vector<std::thread> threads;
  std::atomic<int> same{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        std::unique_ptr<RasterBitmap> drawn(pdf.RenderImageXObjectBitmap(5, 16, 16));
        same += sameBitmap(drawn.get(), alone.get());
      }
    });
  // Page renders meanwhile use devices of their own.
  for (int i = 0; i < 5; ++i) EXPECT_NE(render(1, 50, -1, -1), nullptr);
  for (auto& t : threads) t.join();
  EXPECT_EQ(same.load(), 40);
}
