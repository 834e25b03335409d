#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/tests/RasterImageTestSupport.h"

using namespace rastertest;

namespace {

// A source whose pixel (x, y) is (x * 10, y * 10, 7).
void fillSource(RasterBitmap& b) {
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      unsigned char* p = b.row(y) + (b.mode == mono8 ? x : 3 * x);
      p[0] = (unsigned char)(x * 10);
      if (b.mode != mono8) {
        p[1] = (unsigned char)(y * 10);
        p[2] = 7;
      }
    }
  }
}

}  // namespace

TEST(RasterizerComposite, ModeAndAlphaChecks) {
  Canvas grey(8, 8, mono8, false, false, 50);
  RasterBitmap rgb(4, 4, 1, rgb8, false, true);
  fillSource(rgb);
  EXPECT_EQ(grey.r.compositeBitmap(&rgb, 0, 0, 4, 4, false), modeMismatch);
  EXPECT_EQ(grey.r.copyBitmapRegion(&rgb, 0, 0, 4, 4), modeMismatch);
  EXPECT_EQ(grey.at(1, 1), 50);
  Canvas c(8, 8, rgb8, false, false, 50);
  c.r.state->fillAlpha = 0.001;  // rounds to alpha 0
  EXPECT_EQ(c.r.compositeBitmap(&rgb, 0, 0, 4, 4, false), rasterOk);
  EXPECT_EQ(c.at(1, 1), 50);
}

TEST(RasterizerComposite, SourceOffsetAndClip) {
  RasterBitmap src(12, 12, 1, rgb8, false, true);
  fillSource(src);
  for (int withPath = 0; withPath < 2; ++withPath) {
    Canvas c(16, 16, rgb8, false, false, 0);
    if (withPath) {
      RasterVectorPath tri;
      tri.moveTo(0, 0);
      tri.lineTo(8, 0);
      tri.lineTo(0, 8);
      tri.close(false);
      c.r.clipToPath(tri, 0);
    }
    ASSERT_EQ(c.r.compositeBitmap(&src, -5, -5, 12, 12, false), rasterOk);
    int px[3];
    c.rgb(0, 0, px);
    EXPECT_EQ(px[0], 50);  // source pixel (5, 5)
    EXPECT_EQ(px[1], 50);
    c.rgb(6, 6, px);
    EXPECT_EQ(px[0], withPath ? 0 : 110) << "outside the path";
    c.rgb(6, 0, px);  // source (11, 5), inside the path too
    EXPECT_EQ(px[0], 110);
    c.rgb(7, 0, px);  // beyond the source
    EXPECT_EQ(px[0], 0);
  }
}

TEST(RasterizerComposite, OverPaper) {
  Canvas c(3, 1, rgb8, false, true);
  unsigned char* p = c.bitmap.row(0);
  const unsigned char px[9] = {100, 50, 0, 100, 50, 0, 100, 50, 0};
  memcpy(p, px, 9);
  c.bitmap.alpha[0] = 128;
  c.bitmap.alpha[1] = 0;
  c.bitmap.alpha[2] = 255;
  const RasterPixelColor white = {255, 255, 255};
  c.r.compositeOverPaper(white);
  const unsigned char expected[9] = {177, 152, 127, 255, 255, 255, 100, 50, 0};
  EXPECT_EQ(memcmp(p, expected, 9), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.bitmap.alpha[i], 255);

  // Paper keeps its colour on a bgr8 target; a target without alpha is left alone.
  Canvas b(1, 1, bgr8, false, true);
  b.bitmap.alpha[0] = 0;
  const RasterPixelColor red = {255, 0, 0};
  b.r.compositeOverPaper(red);
  int got[3];
  b.rgb(0, 0, got);
  EXPECT_EQ(got[0], 255);
  EXPECT_EQ(got[2], 0);
  Canvas opaque(1, 1, mono8, false, false, 9);
  opaque.r.compositeOverPaper(white);
  EXPECT_EQ(opaque.at(0, 0), 9);
}

TEST(RasterizerComposite, OverPaperBlendsEveryPixelOfLongRows) {
  // Rows with stretches untouched, painted over and partly covered, at widths that leave a
  // short tail: every pixel ends as its colour at its alpha over the paper.
  std::mt19937 rng(3);
  for (RasterPixelMode mode : {rgb8, mono8, bgr8}) {
    for (int w : {8, 37, 130}) {
      Canvas c(w, 3, mode, false, true);
      const int nc = mode == mono8 ? 1 : 3;
      std::vector<unsigned char> colors((size_t)w * 3 * nc), alphas((size_t)w * 3);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < w; ++x) {
          int stretch = (x / 8 + y) % 3;  // untouched, painted over, or partly covered
          alphas[(size_t)y * w + x] = stretch == 0 ? 0 : stretch == 1 ? 255 : (unsigned char)(rng() % 256);
          for (int i = 0; i < nc; ++i) colors[((size_t)y * w + x) * nc + i] = (unsigned char)rng();
        }
        memcpy(c.bitmap.row(y), &colors[(size_t)y * w * nc], (size_t)w * nc);
      }
      memcpy(c.bitmap.alpha, alphas.data(), alphas.size());
      const RasterPixelColor paper = {250, 120, 10};
      c.r.compositeOverPaper(paper);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < w; ++x) {
          int al = alphas[(size_t)y * w + x];
          for (int i = 0; i < nc; ++i) {
            // The paper in the target's byte order.
            int p = nc == 1 ? paper[0] : paper[mode == bgr8 ? 2 - i : i];
            int v = colors[((size_t)y * w + x) * nc + i];
            int t = v * al + p * (255 - al);
            ASSERT_EQ(c.bitmap.row(y)[x * nc + i], (t + (t >> 8) + 128) >> 8) << w << ": " << x << ", " << y;
          }
          ASSERT_EQ(c.bitmap.alpha[(size_t)y * w + x], 255);
        }
      }
    }
  }
}

TEST(RasterizerComposite, PendingRowsAreClearedWhenReachedAndFlattenedByTheirFlag) {
  // Stale bytes everywhere; row 2 holds the paper an earlier page left, row 3 its picture.
  Canvas c(4, 4, rgb8, false, true, 77);
  memset(c.bitmap.alpha, 200, 16);
  memset(c.bitmap.row(2), 255, 12);
  memset(c.bitmap.alpha + 8, 255, 8);
  unsigned char flags[4] = {rasterRowUntouched, rasterRowUntouched, rasterRowUntouchedPaper,
                            rasterRowUntouchedPicture};
  c.r.setPendingRows(flags);
  // Half-transparent black on row 1: composited over a cleared row, not the stale alpha.
  RasterCompositePipe pipe;
  const RasterPixelColor black = {0, 0, 0};
  c.r.preparePipe(&pipe, &black, 128, false, false);
  pipe.runFunction(&c.r, &pipe, 1, 2, 1, nullptr, nullptr);
  EXPECT_EQ(flags[1], rasterRowInUse);
  EXPECT_EQ(c.bitmap.alpha[4 + 0], 0);
  EXPECT_EQ(c.bitmap.alpha[4 + 1], 128);

  const RasterPixelColor white = {255, 255, 255};
  c.r.compositeOverPaper(white);
  EXPECT_EQ(c.r.pendingRows, nullptr);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      int px[3];
      c.rgb(x, y, px);
      EXPECT_EQ(px[0], y == 1 && (x == 1 || x == 2) ? 127 : 255) << x << ", " << y;
      EXPECT_EQ(c.bitmap.alpha[y * 4 + x], 255);
    }
  }
  // What the next page may assume: the drawn row holds a picture, the others bare paper.
  const unsigned char expected[4] = {rasterRowUntouchedPaper, rasterRowUntouchedPicture,
                                     rasterRowUntouchedPaper, rasterRowUntouchedPaper};
  EXPECT_EQ(memcmp(flags, expected, 4), 0);
}

// Pages drawn one after another on one bitmap whose rows are readied as drawing reaches them
// (with the paper, one-colour coverage keeping its colour deferred) flatten to the bytes of
// the same pages drawn on a bitmap cleared to the paper: coverage in one colour and then
// another on the same row, colours side by side on a row (in fewer and in more spans than a
// row keeps), opaque spans, a constant alpha (after which transparent pixels may hold other
// colours), a transfer that changes the colour, rows read from outside in the middle of a
// page, and a next page over the picture and ink of the last. The same holds for a bitmap
// whose alpha plane is left as it is at each flattening (or given back row by row on the
// way), set aside and taken back by the next page, as a page device's is (a small plane on the
// heap, and one of pages of its own).
TEST(RasterizerComposite, PendingRowsFlattenAsAPageClearedToThePaper) {
  const RasterPixelColor paper = {250, 240, 230};
  const RasterPixelColor palette[3] = {{0, 0, 0}, {200, 30, 60}, {250, 240, 230}};
  for (auto [w, h] : {std::pair{45, 6}, std::pair{700, 200}})
    for (RasterPixelMode mode : {mono8, rgb8, bgr8}) {
      SCOPED_TRACE(mode);
      SCOPED_TRACE(w);
      std::mt19937 rng(7 + (unsigned)mode);
      RasterBitmap reused(w, h, 1, mode, true, true);
      // Rows padded to four bytes where the width leaves them short: no block of rows is one
      // stretch of memory.
      RasterBitmap dropping(w, h, 4, mode, false, true);
      const int nc = mode == mono8 ? 1 : 3;
      for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w * nc; ++i) reused.row(y)[i] = (unsigned char)rng();
        memcpy(dropping.row(y), reused.row(y), (size_t)w * nc);
      }
      for (int i = 0; i < w * h; ++i) reused.alpha[i] = (unsigned char)rng();
      std::vector<unsigned char> flags((size_t)h, rasterRowUntouched);
      std::vector<RasterRowSpan> ink((size_t)h, RasterRowSpan{0, w - 1});
      std::vector<unsigned char> droppingFlags = flags;
      std::vector<RasterRowSpan> droppingInk = ink;
      for (int page = 0; page < 9; ++page) {
        SCOPED_TRACE(page);
        Canvas fresh(w, h, mode, false, true);
        fresh.r.clear(paper);
        // The reference flattens every pixel by the rule, whatever it knows of the colours.
        fresh.r.clearColorUnderClear = false;
        Rasterizer r(&reused, false, (const RasterHalftoneParams*)nullptr, nullptr);
        for (unsigned char& f : flags) {
          if (f == rasterRowInUse) f = rasterRowUntouched;
        }
        r.setPendingRows(flags.data(), &paper, ink.data());
        ASSERT_EQ(dropping.alpha, nullptr);
        dropping.makeAlphaPlane();
        Rasterizer d(&dropping, false, (const RasterHalftoneParams*)nullptr, nullptr);
        for (unsigned char& f : droppingFlags) {
          if (f == rasterRowInUse) f = rasterRowUntouched;
        }
        d.setPendingRows(droppingFlags.data(), &paper, droppingInk.data());
        const int ops = page == 3 ? 0 : 60;
        for (int op = 0; op < ops; ++op) {
          // Pages 0 and 5 are text: coverage of one colour only. Page 8 has images over whole
          // rows among its other drawing.
          const bool text = page == 0 || page == 5 || page == 6 || page == 7;
          int kind = (int)(rng() % (text ? 6 : page == 8 ? 11 : 10));
          if (page == 4 && op >= 10 && op < 40 && kind < 8) kind = 8;
          const int y = (int)(rng() % h);
          int x0 = (int)(rng() % w), x1 = std::min(w - 1, x0 + (int)(rng() % 30));
          // Pages 6 and 7 are text with links: columns in bands of alternating colours, more
          // bands on page 7 than a row keeps spans.
          const int bands = page == 6 ? 5 : page == 7 ? 15 : 0;
          const int band = bands ? x0 / (w / bands) % bands : 0;
          if (bands) {
            const int bw = w / bands;
            x0 = band * bw + (int)(rng() % bw);
            x1 = std::min(band * bw + bw - 1, x0 + (int)(rng() % bw));
          }
          std::vector<unsigned char> shape((size_t)w);
          for (unsigned char& v : shape) {
            const unsigned k = rng() % 5;
            v = k == 0 ? 0 : k == 1 ? 255 : k == 2 ? (unsigned char)(1 + rng() % 2) : (unsigned char)rng();
          }
          if (rng() % 2) std::fill(shape.begin() + x0, shape.begin() + std::min(w, x0 + 9), 0);
          if (rng() % 3 == 0 || kind == 7) {
            const unsigned char v = kind == 7 ? 1 : 255;  // faint: alpha 0 where nothing lay
            std::fill(shape.begin() + (x0 & ~7), shape.begin() + std::min(w, (x0 & ~7) + 16), v);
          }
          if (kind == 10) {
            // An opaque image stored over whole rows, as the direct image road stores it: the
            // rows give their alpha back until something draws there again.
            const int y1 = std::min(h - 1, y + (int)(rng() % 40));
            std::vector<unsigned char> pixels((size_t)w * nc);
            for (unsigned char& v : pixels) v = (unsigned char)rng();
            for (Rasterizer* t : {&fresh.r, &r, &d}) {
              for (int yy = y; yy <= y1; ++yy) {
                t->readyRow(yy);
                memcpy(t->bitmap->row(yy), pixels.data(), pixels.size());
                memset(t->bitmap->alpha + (size_t)yy * w, 255, (size_t)w);
              }
              t->releaseOpaqueRows(y, y1);
            }
            for (int yy = y; yy <= y1; ++yy) ASSERT_EQ(flags[yy], rasterRowOpaque);
            continue;
          }
          const RasterPixelColor& color = palette[page == 6 || page == 7 ? band % 2
                                                  : text                 ? page % 2
                                                                         : rng() % 3];
          for (Rasterizer* t : {&fresh.r, &r, &d}) {
            if (kind == 9) {
              t->readyRows(y, y);
              continue;
            }
            if (kind == 8) {
              for (int i = 0; i < 256; ++i)
                t->state->transferRed[i] = t->state->transferGray[i] = (unsigned char)(255 - i);
            }
            RasterCompositePipe pipe;
            // 100: a shape of 1 gives a source alpha of 0.
            const int alphaIn = kind == 7 && page >= 2 ? 100 : 255;
            const bool withShape = kind != 6;
            t->preparePipe(&pipe, &color, alphaIn, withShape, false);
            pipe.runFunction(t, &pipe, x0, x1, y, withShape ? shape.data() + x0 : nullptr, nullptr);
            if (kind == 8) {
              for (int i = 0; i < 256; ++i)
                t->state->transferRed[i] = t->state->transferGray[i] = (unsigned char)i;
            }
          }
        }
        fresh.r.compositeOverPaper(paper);
        r.compositeOverPaper(paper);
        d.compositeOverPaper(paper, page % 3 == 1 ? Rasterizer::FlattenAlpha::unspecified
                                                  : Rasterizer::FlattenAlpha::givenBack);
        dropping.setAlphaPlaneAside();
        EXPECT_EQ(dropping.alpha, nullptr);
        EXPECT_EQ(droppingFlags, flags);
        for (int y = 0; y < h; ++y) {
          ASSERT_EQ(memcmp(fresh.bitmap.row(y), reused.row(y), (size_t)w * nc), 0) << "row " << y;
          ASSERT_EQ(memcmp(fresh.bitmap.alpha + (size_t)y * w, reused.alpha + (size_t)y * w, (size_t)w), 0);
          ASSERT_EQ(memcmp(fresh.bitmap.row(y), dropping.row(y), (size_t)w * nc), 0) << "row " << y;
        }
      }
    }
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
namespace {
// The process's resident and peak resident memory in KB (after resetPeak, the peak starts
// again from what is resident).
long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, strlen(field), field) == 0) return atol(line.c_str() + strlen(field));
  }
  return -1;
}
bool resetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return (bool)out;
}
}  // namespace

// A first page drawn on its lower half only: when the flattening gives the alpha back, the
// drawn rows' alpha goes before the untouched rows above take their colours' memory, so the
// page never holds its colours in full beside the alpha of the drawing.
TEST(RasterizerComposite, GivingTheAlphaBackPrecedesThePaperOfUntouchedRows) {
  const int w = 2048, h = 2048;  // 12 MB of colours, 4 MB of alpha
  const RasterPixelColor paper = {255, 255, 255};
  RasterBitmap page(w, h, 1, rgb8, false, true);
  page.makeAlphaPlane();
  std::vector<unsigned char> flags((size_t)h, rasterRowUntouched);
  std::vector<RasterRowSpan> ink((size_t)h, RasterRowSpan{0, w - 1});
  Rasterizer r(&page, false, (const RasterHalftoneParams*)nullptr, nullptr);
  r.setPendingRows(flags.data(), &paper, ink.data());
  for (int y = h / 2; y < h; ++y) {
    r.readyRow(y);
    // Half covered, half of that partly: neither clear nor opaque.
    memset(page.alpha + (size_t)y * w, 255, w / 4);
    memset(page.alpha + (size_t)y * w + w / 4, 128, w / 4);
    memset(page.row(y), 0, (size_t)w * 3 / 2);
  }
  {
    // Huge pages on every large block take memory 2 MB at a time: no stretch goes back.
    std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(thp, mode);
    if (mode.find("[always]") != std::string::npos) GTEST_SKIP() << "transparent huge pages always on";
  }
  if (!resetPeak()) GTEST_SKIP() << "no /proc/self/clear_refs";
  const long before = statusKb("VmRSS:");
  r.compositeOverPaper(paper, Rasterizer::FlattenAlpha::givenBack);
  const long peak = statusKb("VmHWM:");
  ASSERT_GT(before, 0);
  // The upper half's colours are new memory (6 MB), which the lower half's alpha (2 MB) has
  // made room for by then; holding both would peak the whole 6 MB above.
  const long upperColorsKb = (long)w * 3 * (h / 2) / 1024, lowerAlphaKb = (long)w * (h / 2) / 1024;
  EXPECT_LT(peak - before, upperColorsKb - lowerAlphaKb / 2);
  for (int y : {0, h / 2 - 1}) EXPECT_EQ(page.row(y)[3 * (w - 1)], 255) << "row " << y;
  const unsigned char* drawn = page.row(h - 1);
  EXPECT_EQ(drawn[0], 0);
  EXPECT_EQ(drawn[3 * (w / 4)], 127);  // half ink over white
  EXPECT_EQ(drawn[3 * (w - 1)], 255);
  page.setAlphaPlaneAside();
}
#endif

#if defined(__SANITIZE_ADDRESS__)
TEST(RasterizerCompositeDeathTest, APendingRowIsPoisonedUnderTheSanitizer) {
  // A writer that forgets to ready its row is caught by the tests of the sanitizer build
  // (rows are poisoned in whole 8-byte granules: a wide target).
  Canvas c(64, 2, rgb8, false, true);
  unsigned char flags[2] = {rasterRowUntouched, rasterRowInUse};
  c.r.setPendingRows(flags);
  c.bitmap.alpha[64 + 8] = 1;
  EXPECT_DEATH(c.bitmap.alpha[8] = 1, "use-after-poison");
  EXPECT_DEATH(c.bitmap.row(0)[30] = 1, "use-after-poison");
  c.r.readyRow(0);
  c.bitmap.alpha[8] = 1;
  c.bitmap.row(0)[30] = 1;
}
#endif

TEST(RasterizerComposite, CopyRegionMakesTheCopyTransparent) {
  RasterBitmap src(10, 10, 1, mono8, false, true);
  fillSource(src);
  Canvas c(6, 6, mono8, false, true, 1);
  memset(c.bitmap.alpha, 200, 36);
  ASSERT_EQ(c.r.copyBitmapRegion(&src, 3, 2, 4, 3), rasterOk);
  EXPECT_EQ(c.at(0, 0), 30);
  EXPECT_EQ(c.at(3, 2), 60);
  EXPECT_EQ(c.at(4, 0), 1);  // outside the copy
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.bitmap.alpha[y * 6 + x], x < 4 && y < 3 ? 0 : 200);
  }
  // A rectangle reaching past either bitmap is cut to what both hold.
  ASSERT_EQ(c.r.copyBitmapRegion(&src, 8, 8, 50, 50), rasterOk);
  EXPECT_EQ(c.at(1, 1), 90);
  // mono1 copies bit by bit.
  RasterBitmap bits(16, 1, 1, mono1, false, true);
  bits.row(0)[0] = 0x0F;
  bits.row(0)[1] = 0xF0;
  Canvas m(8, 1, mono1);
  m.r.copyBitmapRegion(&bits, 4, 0, 8, 1);
  EXPECT_EQ(m.bitmap.row(0)[0], 0xFF);
}

TEST(RasterizerComposite, RepeatsPaintAsOneCompositeAfterAnother) {
  // Overlapping repeats of a tile with ragged alpha, some partly off the target, through
  // clips of every kind: row by row with a shared clip must give the bytes of one
  // composite after another.
  struct Case {
    const char* name;
    RasterPixelMode mode;
    bool aa, targetAlpha;
    int clip;  // 0 none, 1 a rectangle, 2 a slanted path, 3 two paths
    double fillAlpha;
  };
  const Case cases[] = {
      {"rgb, no clip", rgb8, true, true, 0, 1},
      {"rgb, rectangle", rgb8, true, true, 1, 1},
      {"rgb, path", rgb8, true, true, 2, 1},
      {"rgb, two paths, half alpha", rgb8, true, true, 3, 0.5},
      {"rgb, path, opaque target", rgb8, true, false, 2, 1},
      {"grey, two paths", mono8, true, true, 3, 1},
      {"bgr, path", bgr8, true, true, 2, 0.7},
      {"rgb, path without anti-aliasing", rgb8, false, true, 2, 1},
  };
  std::mt19937 rng(11);
  for (const Case& k : cases) {
    RasterBitmap tile(7, 5, 1, k.mode, true, true);
    const int nc = k.mode == mono8 ? 1 : 3;
    for (int y = 0; y < tile.height; ++y) {
      for (int i = 0; i < tile.width * nc; ++i) tile.row(y)[i] = (unsigned char)rng();
      for (int x = 0; x < tile.width; ++x) {
        const unsigned r = rng() % 4;
        tile.alpha[y * tile.width + x] = r == 0 ? 0 : r == 1 ? 255 : (unsigned char)rng();
      }
    }
    // Steps smaller than the tile, so that places overlap, and rows of places that slant.
    std::vector<RasterPlace> places;
    for (int j = 0; j < 9; ++j) {
      for (int i = 0; i < 9; ++i) places.push_back({-6 + 5 * i + j, -4 + 4 * j - i / 3});
    }
    Canvas one(40, 34, k.mode, k.aa, k.targetAlpha, 30), all(40, 34, k.mode, k.aa, k.targetAlpha, 30);
    auto clipToTriangle = [](Canvas* c, const double(&xy)[6], int evenOdd) {
      RasterVectorPath p;
      p.moveTo(xy[0], xy[1]);
      p.lineTo(xy[2], xy[3]);
      p.lineTo(xy[4], xy[5]);
      p.close(false);
      c->r.clipToPath(p, evenOdd);
    };
    for (Canvas* c : {&one, &all}) {
      c->r.state->fillAlpha = k.fillAlpha;
      if (k.clip == 1) c->r.clipToRect(3.5, 2.25, 31.75, 29.5);
      if (k.clip >= 2) clipToTriangle(c, {2.3, 1.7, 37.6, 9.2, 21.1, 32.4}, 0);
      if (k.clip == 3) clipToTriangle(c, {0, 20.5, 30.25, 3.1, 39, 33}, 1);
    }
    for (const RasterPlace& p : places)
      ASSERT_EQ(one.r.compositeBitmap(&tile, p.x, p.y, 7, 5, false), rasterOk);
    ASSERT_EQ(all.r.compositeRepeats(&tile, places.data(), (int)places.size(), 7, 5, false), rasterOk);
    for (int y = 0; y < 34; ++y) {
      EXPECT_EQ(memcmp(one.bitmap.row(y), all.bitmap.row(y), (size_t)40 * nc), 0) << k.name << ", row " << y;
    }
    if (k.targetAlpha) {
      EXPECT_EQ(memcmp(one.bitmap.alpha, all.bitmap.alpha, 40 * 34), 0) << k.name;
    }
  }
}
