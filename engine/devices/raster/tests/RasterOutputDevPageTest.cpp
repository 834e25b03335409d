// The raster device's page cycle: bitmap size, reuse, clearing, compositing over the paper,
// the alpha plane, and handing the bitmap over.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "tests/support/ErrorCapture.h"

using namespace rastertest;

namespace {

const unsigned char whitePage[3] = {255, 255, 255};

std::unique_ptr<GfxGraphicsState> pageState(double w, double h, double dpi = 72) {
  createRefCountLock();
  double box[4] = {0, 0, w, h};
  return std::unique_ptr<GfxGraphicsState>(new GfxGraphicsState(box, 0, 1, nullptr, dpi, dpi));
}

// A 4 x 4 square at (2, 2) on a 10 x 10 page (device y downwards), red unless told black.
void drawSquare(RasterOutputDev& dev, GfxGraphicsState* state, bool black = false) {
  GfxColorValue red = {};
  red.c[0] = black ? 0 : 0x10000;
  state->setFillColorSpace(GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB));
  state->setFillColor(&red);
  dev.fillColorChanged(state);
  state->moveTo(2, 4);
  state->lineTo(6, 4);
  state->lineTo(6, 8);
  state->lineTo(2, 8);
  state->closePath();
  dev.fillPath(state);
  state->clearPath();
}

}  // namespace

TEST(RasterOutputDevPageTest, PageSizeRoundsEachSideAndIsAtLeastOnePixel) {
  struct Case {
    double w, h;
    int pw, ph;
  } cases[] = {{0.4, 0.4, 1, 1}, {612.5, 792.49, 613, 792}, {10, 20, 10, 20}};
  for (const Case& c : cases) {
    RasterOutputDev dev(rgb8, whitePage, true, true);
    auto state = pageState(c.w, c.h);
    dev.beginPage(1, state.get());
    EXPECT_EQ(dev.getBitmap()->width, c.pw) << c.w;
    EXPECT_EQ(dev.getBitmap()->height, c.ph) << c.h;
  }
  RasterOutputDev dev(rgb8, whitePage, true, true);
  dev.beginPage(1, nullptr);
  EXPECT_EQ(dev.getBitmap()->width, 1);
  EXPECT_EQ(dev.getBitmap()->height, 1);
}

TEST(RasterOutputDevPageTest, PageBeyondThePixelCapIsReportedAndDrawnOnOnePixel) {
  ErrorCapture errors;
  RasterOutputDev dev(rgb8, whitePage, true, true);
  // 20000 x 20000 points at 72 dpi: 4 x 10^8 pixels, more than the cap.
  auto state = pageState(20000, 20000);
  dev.beginPage(1, state.get());
  EXPECT_EQ(dev.getBitmap()->width, 1);
  EXPECT_TRUE(errors.has("Page of 20000 x 20000 pixels is too large to render"));
  drawSquare(dev, state.get());
  dev.endPage();
}

TEST(RasterOutputDevPageTest, SameSizePagesReuseTheBitmapAndCanDrawOverIt) {
  RasterOutputDev dev(rgb8, whitePage, true, true);
  auto state = pageState(10, 10);
  dev.beginPage(1, state.get());
  drawSquare(dev, state.get());
  dev.endPage();
  const RasterBitmap* first = dev.getBitmap();
  EXPECT_EQ(pixel(*first, 3, 3), (Rgb{255, 0, 0}));

  // The owner draws more onto the same picture: kept, and every alpha byte made opaque.
  dev.clearOnBeginPage = false;
  auto state2 = pageState(10, 10);
  dev.beginPage(2, state2.get());
  EXPECT_EQ(dev.getBitmap(), first);
  EXPECT_EQ(pixel(*first, 3, 3), (Rgb{255, 0, 0}));
  EXPECT_EQ(alphaAt(*first, 0, 0), 255);
  dev.endPage();

  // Cleared again: back to paper.
  dev.clearOnBeginPage = true;
  auto state3 = pageState(10, 10);
  dev.beginPage(3, state3.get());
  EXPECT_EQ(dev.getBitmap(), first);
  dev.endPage();
  EXPECT_EQ(pixel(*first, 3, 3), (Rgb{255, 255, 255}));

  auto other = pageState(11, 10);
  dev.beginPage(4, other.get());
  EXPECT_EQ(dev.getBitmap()->width, 11);
}

TEST(RasterOutputDevPageTest, OpaqueAndTransparentPagesAndTheMono1Device) {
  // An opaque page ends composited over the paper with an opaque alpha plane.
  const unsigned char paper[3] = {10, 200, 30};
  {
    RasterOutputDev dev(rgb8, paper, true, true);
    auto state = pageState(10, 10);
    dev.beginPage(1, state.get());
    drawSquare(dev, state.get());
    dev.endPage();
    std::unique_ptr<RasterBitmap> page(dev.detachBitmap());
    EXPECT_EQ(pixel(*page, 0, 0), (Rgb{10, 200, 30}));
    EXPECT_EQ(alphaAt(*page, 0, 0), 255);
    EXPECT_EQ(pixel(*page, 3, 3), (Rgb{255, 0, 0}));
  }
  // A transparent page keeps what was drawn: untouched pixels stay at alpha 0.
  {
    RasterOutputDev dev(rgb8, whitePage, true, true);
    dev.transparentPage = true;
    auto state = pageState(10, 10);
    dev.beginPage(1, state.get());
    drawSquare(dev, state.get());
    dev.endPage();
    std::unique_ptr<RasterBitmap> page(dev.detachBitmap());
    EXPECT_EQ(alphaAt(*page, 0, 0), 0);
    EXPECT_EQ(alphaAt(*page, 3, 3), 255);
    EXPECT_EQ(pixel(*page, 3, 3), (Rgb{255, 0, 0}));
  }
  // mono1 has no alpha plane and nothing to composite: a black square on white.
  {
    RasterOutputDev dev(mono1, whitePage, true, true);
    EXPECT_FALSE(dev.getVectorAntialias());
    auto state = pageState(10, 10);
    dev.beginPage(1, state.get());
    EXPECT_EQ(dev.getBitmap()->alpha, nullptr);
    drawSquare(dev, state.get(), true);
    dev.endPage();
    EXPECT_EQ(pixel(*dev.getBitmap(), 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(*dev.getBitmap(), 3, 3), (Rgb{0, 0, 0}));
  }
}

TEST(RasterOutputDevPageTest, EveryUntouchedPixelEndsAsPaperWhateverTheBitmapHeld) {
  // A red page, then on the same bitmap an empty one: nothing of the red shows; and an owner
  // that asks for a transparent page only after it began still gets paper under alpha 0.
  const unsigned char paper[3] = {10, 200, 30};
  RasterOutputDev dev(rgb8, paper, true, true);
  auto state = pageState(10, 10);
  dev.beginPage(1, state.get());
  drawSquare(dev, state.get());
  dev.endPage();
  for (bool lateTransparent : {false, true}) {
    auto next = pageState(10, 10);
    dev.transparentPage = false;
    dev.beginPage(2, next.get());
    dev.transparentPage = lateTransparent;
    dev.endPage();
    EXPECT_EQ(pixel(*dev.getBitmap(), 3, 3), (Rgb{10, 200, 30})) << lateTransparent;
    EXPECT_EQ(alphaAt(*dev.getBitmap(), 3, 3), lateTransparent ? 0 : 255);
  }
}

TEST(RasterOutputDevPageTest, AReusedBitmapGivesThePixelsOfAFreshOne) {
  // Pages of rectangles at different rows (half-transparent, anti-aliased edges, one page
  // empty) drawn one after another on one device: each must come out as it does on a device
  // of its own, whatever rows the pages before it drew on or left as paper, and without the
  // alpha plane, which goes at each flattening (a page large enough for the plane to be pages
  // of its own too).
  struct Rect {
    double x0, y0, x1, y1;
    int r, g, b;
    double opacity;
  };
  const std::vector<std::vector<Rect>> pages = {
      {{1.5, 2.25, 8.5, 4.75, 255, 0, 0, 1.0}},
      {{0.5, 6.5, 9, 8.25, 0, 0, 255, 0.5}, {2, 1, 4, 9, 0, 128, 0, 0.5}},
      {},
      {{3.25, 0, 7, 10, 200, 100, 0, 1.0}},
  };
  const unsigned char paper[3] = {250, 240, 200};
  for (int size : {10, 300}) {
    const double s = size / 10.0;
    auto draw = [s](RasterOutputDev& dev, GfxGraphicsState* state, const std::vector<Rect>& rects) {
      state->setFillColorSpace(GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB));
      for (const Rect& r : rects) {
        GfxColorValue c = {};
        c.c[0] = r.r * 0x10000 / 255;
        c.c[1] = r.g * 0x10000 / 255;
        c.c[2] = r.b * 0x10000 / 255;
        state->setFillColor(&c);
        dev.fillColorChanged(state);
        state->setFillOpacity(r.opacity);
        dev.fillOpacityChanged(state);
        state->moveTo(r.x0 * s, r.y0 * s);
        state->lineTo(r.x1 * s, r.y0 * s);
        state->lineTo(r.x1 * s, r.y1 * s);
        state->lineTo(r.x0 * s, r.y1 * s);
        state->closePath();
        dev.fillPath(state);
        state->clearPath();
      }
    };
    RasterOutputDev reused(rgb8, paper, true, true);
    for (size_t i = 0; i < pages.size(); ++i) {
      auto state = pageState(size, size);
      reused.beginPage((int)i + 1, state.get());
      draw(reused, state.get(), pages[i]);
      reused.endPage();
      EXPECT_EQ(reused.getBitmap()->alpha, nullptr);
      RasterOutputDev fresh(rgb8, paper, true, true);
      auto freshState = pageState(size, size);
      fresh.beginPage(1, freshState.get());
      draw(fresh, freshState.get(), pages[i]);
      fresh.endPage();
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          ASSERT_EQ(pixel(*reused.getBitmap(), x, y), pixel(*fresh.getBitmap(), x, y))
              << "page " << i + 1 << " at " << x << ", " << y << " of " << size;
        }
      }
    }
    // In the middle of a page, rows nothing has reached yet read as transparent (user y 0..2
    // is the page's bottom: device rows 8 and 9 of 10).
    auto state = pageState(size, size);
    reused.beginPage(9, state.get());
    draw(reused, state.get(), {{0, 0, 10, 2, 0, 0, 0, 1.0}});
    EXPECT_EQ(alphaAt(*reused.getBitmap(), size / 2, size - 1), 255);
    EXPECT_EQ(alphaAt(*reused.getBitmap(), size / 2, size * 3 / 10), 0);
    reused.endPage();
    EXPECT_EQ(pixel(*reused.getBitmap(), size / 2, size * 3 / 10), (Rgb{250, 240, 200}));
  }
}

TEST(RasterOutputDevPageTest, DetachHandsThePageOverAndStartsAfresh) {
  RasterOutputDev dev(rgb8, whitePage, true, true);
  auto state = pageState(10, 10);
  dev.clearOnBeginPage = false;
  dev.beginPage(1, state.get());
  dev.endPage();
  RasterBitmap* page = dev.detachBitmap();
  EXPECT_EQ(page->width, 10);
  EXPECT_TRUE(dev.clearOnBeginPage);
  EXPECT_EQ(dev.getBitmap()->width, 1);
  EXPECT_NE(dev.getBitmap(), page);
  delete page;
  // The next page gets a bitmap of its own with an alpha plane, even at one pixel.
  auto tiny = pageState(0.4, 0.4);
  dev.transparentPage = true;
  dev.beginPage(2, tiny.get());
  EXPECT_NE(dev.getBitmap()->alpha, nullptr);
  dev.endPage();
  EXPECT_EQ(alphaAt(*dev.getBitmap(), 0, 0), 0);
}

TEST(RasterOutputDevPageTest, DocumentPageRendersAtTheRequestedResolution) {
  std::string pdf = onePage("0 0 1 rg 10 10 30 20 re f", "<< >>", 100, 50);
  RenderOptions options;
  options.dpi = 144;
  auto page = render(pdf, options);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->width, 200);
  EXPECT_EQ(page->height, 100);
  // PDF y grows upwards: the box spans y 10..30 points, device rows 40..80.
  EXPECT_EQ(pixel(*page, 40, 60), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel(*page, 40, 30), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(*page, 100, 60), (Rgb{255, 255, 255}));
}
