#include "engine/devices/raster/RasterCachedImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/devices/raster/RasterImageKey.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterImageLimits.h"
#include "engine/rasterizer/Rasterizer.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Restores the image limits a test changes.
struct LimitsGuard {
  int w = gImageMaxWidth, h = gImageMaxHeight, mb = gImageMemoryMB;
  ~LimitsGuard() {
    gImageMaxWidth = w;
    gImageMaxHeight = h;
    gImageMemoryMB = mb;
  }
  void loadTime() {
    gImageMaxWidth = gImageMaxHeight = 2048;
    gImageMemoryMB = 12;
  }
};

struct Cache {
  TestTempDir dir;
  RasterImageCache* cache = new RasterImageCache(dir.path().c_str(), 0);
  ~Cache() { cache->decRef(); }
  RasterImageCacheEntry* entry(int key, int w, int h, int bpp) { return cache->getEntry(key, w, h, bpp); }
};

// Releases an entry reference at the end of a scope.
struct EntryRef {
  RasterImageCacheEntry* e;
  explicit EntryRef(RasterImageCacheEntry* entry) : e(entry) {}
  ~EntryRef() {
    if (e) e->release();
  }
  RasterImageCacheEntry* operator->() { return e; }
  RasterImageCacheEntry* get() { return e; }
};

struct Target {
  RasterBitmap bitmap;
  Rasterizer r;
  Target(int w, int h, RasterPixelMode mode = rgb8, RenderCancel* cancel = nullptr)
      : bitmap(w, h, 1, mode, false, true), r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, cancel) {
    const RasterPixelColor background = {77, 77, 77};
    r.clear(background);
    const RasterPixelColor white = {255, 255, 255};
    memcpy(r.state->fillColor, white, 3);
  }
  // Equal bytes, or bytes at most tolerance apart.
  bool same(const Target& o, int tolerance = 0) const {
    for (int y = 0; y < bitmap.height; ++y) {
      for (int i = 0; i < bitmap.rowSize; ++i) {
        if (std::abs(bitmap.row(y)[i] - o.bitmap.row(y)[i]) > tolerance) return false;
      }
    }
    return true;
  }
  bool blank() const {
    for (int y = 0; y < bitmap.height; ++y) {
      for (int i = 0; i < bitmap.rowSize; ++i) {
        if (bitmap.row(y)[i] != 77) return false;
      }
    }
    return true;
  }
};

// A w x h RGB image generated row by row; a hook may act after a given row.
struct Source {
  int w, h;
  int rowsGiven = 0;
  int hookRow = -1;
  std::function<void()> hook;
  Source(int width, int height) : w(width), h(height) {}
  static bool next(void* data, unsigned char* color, unsigned char*) {
    Source* s = (Source*)data;
    if (s->rowsGiven >= s->h) return false;
    int v = s->rowsGiven++;
    for (int u = 0; u < s->w; ++u) {
      color[3 * u] = (unsigned char)(u * 7 + v * 3);
      color[3 * u + 1] = (unsigned char)(u + v * 5);
      color[3 * u + 2] = (unsigned char)(u * v);
    }
    if (v == s->hookRow && s->hook) s->hook();
    return true;
  }
};

// The plain road's picture of the same image.
void drawPlain(Target& t, int w, int h, const double* mat) {
  Source src(w, h);
  ASSERT_EQ(t.r.drawImage(Source::next, &src, rgb8, false, w, h, mat), rasterOk);
}

// Whether another thread can take the entry's read lock within a few seconds.
// Whether a reader on another thread gets through. Under Wine at a high load a thread's start
// alone has taken over 5 s, so the wait is long; the thread is joined either way, so it never
// outlives the entry (a detached one that came late read a freed entry in the next test). A lock
// that is never freed hangs the join, and the test program's time limit reports it.
bool lockIsFree(RasterImageCacheEntry* entry) {
  std::promise<void> done;
  std::future<void> f = done.get_future();
  std::thread reader([entry, &done]() {
    entry->beginRead();
    entry->endRead();
    done.set_value();
  });
  const bool free = f.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  reader.join();
  return free;
}

std::string imageObject(int w, int h, const char* space, int bpc, const std::string& data,
                        const std::string& extra = "") {
  return streamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                          std::to_string(h) + " /ColorSpace " + space + " /BitsPerComponent " +
                          std::to_string(bpc) + extra,
                      data);
}

}  // namespace

TEST(RasterCachedImages, ImageKeys) {
  int key = 0;
  ASSERT_TRUE(imageKey(12, 2 + 16, &key));
  EXPECT_EQ(key, 3090);
  ASSERT_TRUE(imageKey(13, 1, &key));
  EXPECT_EQ(key, 3329);
  // Inline images and objects held directly have no number: no key, so no shared entry.
  EXPECT_FALSE(imageKey(0, 2, &key));
  EXPECT_FALSE(imageKey(-1, 2, &key));
  // A number whose key would not fit an int.
  EXPECT_FALSE(imageKey(100000000, 2, &key));
}

TEST(RasterCachedImages, ReducedSizeFollowsTheLimits) {
  LimitsGuard guard;
  guard.loadTime();
  struct Case {
    bool application;
    int w, h, tw, th;
  } cases[] = {
      {false, 4000, 4000, 2029, 2029},  // 27 steps of a fortieth under 12 MiB
      {true, 4000, 4000, 4000, 4000},
      {true, 10000, 6000, 10000, 6000},  // within 200 MiB although wider than 8360
      {false, 2048, 2048, 2048, 2048},
  };
  for (const Case& c : cases) {
    if (c.application) {
      setApplicationImageLimits();
    } else {
      guard.loadTime();
    }
    int tw = c.w, th = c.h;
    limitReducedImageSize(tw, th, 3);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
  }
  setApplicationImageLimits();
  EXPECT_EQ(gImageMaxWidth, 8360);
  EXPECT_EQ(gImageMaxHeight, 8360);
  EXPECT_EQ(gImageMemoryMB, 200);
  // A budget too small to meet does not loop.
  gImageMemoryMB = 0;
  int tw = 3000, th = 30;
  limitReducedImageSize(tw, th, 3);
  EXPECT_LE(tw, 3000);
}

// The cache road with a 4000 x 4000 RGB image drawn at full size on a page of which only a
// corner is rendered: under the start-up limits the copy keeps every pixel; under the
// load-time ones it is 2029 x 2029.
TEST(RasterCachedImages, LargeImageCachedAtTheLimitedSize) {
  LimitsGuard guard;
  const double mat[6] = {3999.5, 0, 0, 3999.5, -99.9, -99.9};  // 4000 device pixels
  for (int application = 1; application >= 0; --application) {
    if (application) {
      setApplicationImageLimits();
    } else {
      guard.loadTime();
    }
    Cache cache;
    EntryRef e(cache.entry(7 * 256 + 2, 4000, 4000, 24));
    ASSERT_NE(e.get(), nullptr);
    Target t(64, 64);
    Source src(4000, 4000);
    ASSERT_EQ(drawImageCached(&t.r, Source::next, &src, rgb8, false, 4000, 4000, mat, e.get()), rasterOk);
    EXPECT_TRUE(e->filled);
    EXPECT_EQ(e->width, application ? 4000 : 2029);
    EXPECT_EQ(e->height, application ? 4000 : 2029);
    if (application) {
      // Unreduced: device pixel (x, y) shows source pixel (x + 100, y + 100).
      Target plain(64, 64);
      drawPlain(plain, 4000, 4000, mat);
      EXPECT_TRUE(t.same(plain));
    }
  }
}

TEST(RasterCachedImages, ReadOnlyCallsNeedACopyLargeEnough) {
  Cache cache;
  EntryRef e(cache.entry(5 * 256 + 2, 300, 300, 24));
  const double small[6] = {100, 0, 0, 100, 0, 0}, large[6] = {150, 0, 0, 150, 0, 0};
  Target t(160, 160);
  EXPECT_EQ(drawImageCached(&t.r, nullptr, nullptr, rgb8, false, 300, 300, small, e.get()), cacheFailed);
  EXPECT_TRUE(t.blank());
  Source src(300, 300);
  ASSERT_EQ(drawImageCached(&t.r, Source::next, &src, rgb8, false, 300, 300, small, e.get()), rasterOk);
  EXPECT_EQ(e->width, 100);  // the 100 device pixels it covers
  Target again(160, 160);
  EXPECT_EQ(drawImageCached(&again.r, nullptr, nullptr, rgb8, false, 300, 300, small, e.get()), rasterOk);
  EXPECT_TRUE(again.same(t));
  Target bigger(160, 160);
  EXPECT_EQ(drawImageCached(&bigger.r, nullptr, nullptr, rgb8, false, 300, 300, large, e.get()), cacheFailed);
  EXPECT_TRUE(e->filled);
  EXPECT_EQ(e->width, 100);
}

// Drawn through the cache (filling, then reading back) an image lands on the same pixels
// with the same values as through the plain road. (Both roads box-filter a 2:1 reduction
// alike; other ratios differ in the rounding of the average. The plain road samples a
// mirrored image at pixel centres, the cached one by whole pixels: they agree where the
// image's edges lie on pixel centres.)
TEST(RasterCachedImages, CachedRoadMatchesThePlainRoad) {
  const double cases[][6] = {
      {63.5, 0, 0, 47.5, 3.1, 5.2},    // unreduced: 64 x 48 device pixels
      {31.5, 0, 0, 23.1, 3.1, 5.2},    // reduced 2:1 (32 x 24 device pixels)
      {31.5, 0, 0, -23.1, 3.1, 40.2},  // flipped
      {-31.5, 0, 0, 23, 40.5, 5.5},    // mirrored
  };
  for (const auto& mat : cases) {
    Cache cache;
    EntryRef e(cache.entry(9 * 256 + 2, 64, 48, 24));
    Target plain(72, 72), filled(72, 72), read(72, 72);
    drawPlain(plain, 64, 48, mat);
    Source a(64, 48), b(64, 48);
    ASSERT_EQ(drawImageCached(&filled.r, Source::next, &a, rgb8, false, 64, 48, mat, e.get()), rasterOk);
    ASSERT_EQ(drawImageCached(&read.r, Source::next, &b, rgb8, false, 64, 48, mat, e.get()), rasterOk);
    EXPECT_EQ(b.rowsGiven, 0) << "the second draw reads the copy";
    EXPECT_TRUE(filled.same(plain)) << mat[0] << " " << mat[1] << " " << mat[2] << " " << mat[3];
    EXPECT_TRUE(read.same(plain)) << mat[0] << " " << mat[1] << " " << mat[2] << " " << mat[3];
  }
}

TEST(RasterCachedImages, ZoomingInRefillsTheCopy) {
  Cache cache;
  EntryRef e(cache.entry(3 * 256 + 2, 300, 300, 24));
  const double zooms[][6] = {{99.5, 0, 0, 99.5, 0, 0}, {149.5, 0, 0, 149.5, 0, 0}};
  int sizes[2] = {100, 150};
  for (int i = 0; i < 2; ++i) {
    Target t(160, 160), plain(160, 160);
    Source src(300, 300);
    ASSERT_EQ(drawImageCached(&t.r, Source::next, &src, rgb8, false, 300, 300, zooms[i], e.get()), rasterOk);
    EXPECT_EQ(src.rowsGiven, 300);
    EXPECT_EQ(e->width, sizes[i]);
    drawPlain(plain, 300, 300, zooms[i]);
    EXPECT_TRUE(t.same(plain, 1)) << "zoom " << i;
  }
  // Zooming out again reads the larger copy: no refill.
  Target t(160, 160);
  Source src(300, 300);
  drawImageCached(&t.r, Source::next, &src, rgb8, false, 300, 300, zooms[0], e.get());
  EXPECT_EQ(src.rowsGiven, 0);
  EXPECT_EQ(e->width, 150);
}

TEST(RasterCachedImages, SmallImagesAndInvisibleOnesLeaveTheEntryAlone) {
  Cache cache;
  struct Case {
    int w, h;
    double mat[6];
    bool uses;
  } cases[] = {
      {40, 20, {39.5, 0, 0, 19.5, 0.2, 0.2}, true},  // one side of 32 or more
      {31, 31, {30.5, 0, 0, 30.5, 0.2, 0.2}, false},
      {64, 64, {64, 0, 0, 64, 200, 200}, false},  // outside the target
  };
  int key = 1;
  for (const Case& c : cases) {
    EntryRef e(cache.entry(++key * 256 + 2, c.w, c.h, 24));
    Target t(80, 80), plain(80, 80);
    Source src(c.w, c.h);
    ASSERT_EQ(drawImageCached(&t.r, Source::next, &src, rgb8, false, c.w, c.h, c.mat, e.get()), rasterOk);
    EXPECT_EQ(e->filled, c.uses) << c.w << "x" << c.h;
    drawPlain(plain, c.w, c.h, c.mat);
    EXPECT_TRUE(t.same(plain)) << c.w << "x" << c.h;
    if (c.mat[4] > 100) {
      EXPECT_EQ(src.rowsGiven, 0);
    }
  }
}

// Once the source's rows are read they cannot be read again: a copy that fails to be stored
// then draws what it has, or nothing, never rows of an exhausted source.
TEST(RasterCachedImages, AFailedCopyAfterReadingRowsDrawsNoGarbage) {
  ErrorCapture errors;
  // Large enough (1200 x 1200 RGB) to go through the entry's stream.
  {
    Cache cache;
    EntryRef e(cache.entry(11 * 256 + 2, 1200, 1200, 24));
    Target t(64, 64);
    Source src(1200, 1200);
    src.hookRow = 600;
    src.hook = [&]() { e->pixels->setError(1, "block cache failed"); };
    const double mat[6] = {1200, 0, 0, 1200, 0, 0};
    EXPECT_EQ(drawImageCached(&t.r, Source::next, &src, rgb8, false, 1200, 1200, mat, e.get()), rasterOk);
    EXPECT_TRUE(t.blank());
    EXPECT_FALSE(e->filled);
    EXPECT_TRUE(lockIsFree(e.get()));
    EXPECT_TRUE(errors.has("Image of 1200 x 1200 not drawn")) << errors.joined();
  }
  // Small: the reduction is in memory and is drawn although the copy failed.
  {
    Cache cache;
    EntryRef e(cache.entry(12 * 256 + 2, 64, 48, 24));
    Target t(72, 72), plain(72, 72);
    Source src(64, 48);
    src.hookRow = 47;
    src.hook = [&]() { e->pixels->setError(1, "block cache failed"); };
    const double mat[6] = {31.5, 0, 0, 23.1, 3.1, 5.2};
    EXPECT_EQ(drawImageCached(&t.r, Source::next, &src, rgb8, false, 64, 48, mat, e.get()), rasterOk);
    drawPlain(plain, 64, 48, mat);
    EXPECT_TRUE(t.same(plain));
    EXPECT_FALSE(e->filled);
  }
}

TEST(RasterCachedImages, EveryExitLeavesTheEntryLock) {
  Cache cache;
  EntryRef e(cache.entry(21 * 256 + 2, 200, 200, 24));
  const double mat[6] = {100, 0, 0, 100, 0, 0}, large[6] = {150, 0, 0, 150, 0, 0};
  Target t(160, 160);
  // Read-only on an empty entry.
  EXPECT_EQ(drawImageCached(&t.r, nullptr, nullptr, rgb8, false, 200, 200, mat, e.get()), cacheFailed);
  EXPECT_TRUE(lockIsFree(e.get()));
  // Aborted while filling.
  int polls = 0;
  RenderCancel cancel([](void* d) { return ++*(int*)d > 3 ? 1 : 0; }, &polls);
  Target aborting(160, 160, rgb8, &cancel);
  Source src(200, 200);
  EXPECT_EQ(drawImageCached(&aborting.r, Source::next, &src, rgb8, false, 200, 200, mat, e.get()), rasterOk);
  EXPECT_FALSE(e->filled);
  EXPECT_TRUE(lockIsFree(e.get()));
  // Filled; read back; read-only but too small.
  Source again(200, 200);
  EXPECT_EQ(drawImageCached(&t.r, Source::next, &again, rgb8, false, 200, 200, mat, e.get()), rasterOk);
  EXPECT_TRUE(lockIsFree(e.get()));
  EXPECT_EQ(drawImageCached(&t.r, nullptr, nullptr, rgb8, false, 200, 200, mat, e.get()), rasterOk);
  EXPECT_TRUE(lockIsFree(e.get()));
  EXPECT_EQ(drawImageCached(&t.r, nullptr, nullptr, rgb8, false, 200, 200, large, e.get()), cacheFailed);
  EXPECT_TRUE(lockIsFree(e.get()));
  // A pixel stream in error before anything is read.
  e->pixels->setError(1, "block cache failed");
  Source third(200, 200);
  EXPECT_EQ(drawImageCached(&t.r, Source::next, &third, rgb8, false, 200, 200, large, e.get()), cacheFailed);
  EXPECT_EQ(third.rowsGiven, 0);
  EXPECT_TRUE(lockIsFree(e.get()));
}

// Two render threads drawing one image through one entry (built with the native-tsan preset
// this runs under ThreadSanitizer).
TEST(RasterCachedImages, TwoThreadsDrawOneEntry) {
  Cache cache;
  EntryRef e(cache.entry(31 * 256 + 2, 200, 200, 24));
  const double zooms[][6] = {{49.5, 0, 0, 49.5, 1.2, 1.2}, {99.5, 0, 0, 99.5, 1.2, 1.2}};
  Target want[2] = {Target(110, 110), Target(110, 110)};
  for (int z = 0; z < 2; ++z) drawPlain(want[z], 200, 200, zooms[z]);
  std::atomic<int> mismatches(0);
  auto work = [&](int first) {
    for (int i = 0; i < 12; ++i) {
      int z = (first + i) % 2;
      Target t(110, 110);
      Source src(200, 200);
      bool readOnly = i % 3 == 2;
      RasterErrorCode rc = drawImageCached(&t.r, readOnly ? nullptr : Source::next, readOnly ? nullptr : &src,
                                           rgb8, false, 200, 200, zooms[z], e.get());
      if (rc == rasterOk && !t.same(want[z], 1)) ++mismatches;
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_TRUE(lockIsFree(e.get()));
}

TEST(RasterCachedImages, DirectColourImages) {
  // 40 x 32 RGB samples, and the same picture in CMYK of black 0 (white paper).
  std::string rgb, cmyk;
  for (int v = 0; v < 32; ++v) {
    for (int u = 0; u < 40; ++u) {
      rgb += (char)(u * 6);
      rgb += (char)(v * 7);
      rgb += (char)200;
      cmyk += std::string(4, '\0');
    }
  }
  std::string pdf = makePdf({"<< /Type /Catalog >>", imageObject(40, 32, "/DeviceRGB", 8, rgb),
                             imageObject(40, 32, "/DeviceCMYK", 8, cmyk),
                             imageObject(40, 32, "/DeviceRGB", 8, "garbage", " /Filter /FlateDecode"), "42"});
  FixtureTable xref(pdf);
  PdfObject ref, cref, broken, number;
  ref.makeRef(2, 0);
  cref.makeRef(3, 0);
  broken.makeRef(4, 0);
  number.makeRef(5, 0);
  const double mat[6] = {39.5, 0, 0, 31.5, 2.1, 3.1};  // 40 x 32 device pixels from (2, 3)
  Cache cache;
  for (int pass = 0; pass < 2; ++pass) {  // fill, then read back
    EntryRef e(cache.entry(2 * 256 + 2, 40, 32, 24));
    Target t(48, 48);
    ASSERT_EQ(drawColorImageDirect(&t.r, xref.get(), &ref, 40, 32, mat, 3, nullptr, e.get()), rasterOk);
    EXPECT_TRUE(e->filled);
    EXPECT_TRUE(lockIsFree(e.get()));
    RasterPixelColor px;
    t.bitmap.getPixel(2 + 10, 3 + 4, px);
    EXPECT_EQ(px[0], 60);
    EXPECT_EQ(px[1], 28);
    EXPECT_EQ(px[2], 200);
  }
  // CMYK through transfer functions is the reducers' (see the downsampling tests); here it is
  // converted to RGB: white.
  Target c(48, 48);
  ASSERT_EQ(drawColorImageDirect(&c.r, xref.get(), &cref, 40, 32, mat, 4, nullptr, nullptr), rasterOk);
  RasterPixelColor px;
  c.bitmap.getPixel(20, 20, px);
  EXPECT_EQ(px[0] + px[1] + px[2], 765);
  // An object that is no stream draws nothing and is done (also through an entry, which
  // stays empty and unlocked); broken data draws what the decoder gives.
  Target b(48, 48);
  EntryRef be(cache.entry(5 * 256 + 2, 40, 32, 24));
  EXPECT_EQ(drawColorImageDirect(&b.r, xref.get(), &number, 40, 32, mat, 3, nullptr, be.get()), rasterOk);
  EXPECT_FALSE(be->filled);
  EXPECT_TRUE(lockIsFree(be.get()));
  EXPECT_TRUE(b.blank());
  Target broken4(48, 48);
  EXPECT_EQ(drawColorImageDirect(&broken4.r, xref.get(), &broken, 40, 32, mat, 3, nullptr, nullptr),
            rasterOk);
  // Where the road does not apply.
  Target grey(48, 48, mono8);
  EXPECT_EQ(drawColorImageDirect(&grey.r, xref.get(), &ref, 40, 32, mat, 3, nullptr, nullptr), modeMismatch);
  b.r.state->fillAlpha = 0.5;
  EXPECT_EQ(drawColorImageDirect(&b.r, xref.get(), &ref, 40, 32, mat, 3, nullptr, nullptr), singularMatrix);
  b.r.state->fillAlpha = 1;
  EXPECT_EQ(drawColorImageDirect(&b.r, xref.get(), &ref, 31, 31, mat, 3, nullptr, nullptr), singularMatrix);
  EXPECT_TRUE(b.blank());
}

TEST(RasterCachedImages, LookupImagesKeepTheirPackedSamples) {
  // 40 x 40 1-bit: columns alternate 0 and 1 in blocks of eight.
  std::string bits;
  for (int v = 0; v < 40; ++v) bits += std::string("\x00\xFF\x00\xFF\x00", 5);
  std::string pdf = makePdf({"<< /Type /Catalog >>", imageObject(40, 40, "/DeviceGray", 1, bits)});
  FixtureTable xref(pdf);
  PdfObject ref;
  ref.makeRef(2, 0);
  const unsigned char lookup[6] = {0, 0, 255, 255, 0, 0};  // 0 blue, 1 red
  const double mat[6] = {39.5, 0, 0, 39.5, 0.2, 0.2};
  Cache cache;
  EntryRef e(cache.entry(2 * 256 + 2, 40, 40, 8));
  for (int pass = 0; pass < 2; ++pass) {
    Target t(48, 48);
    ASSERT_EQ(drawLookupImageDirect(&t.r, xref.get(), &ref, 40, 40, mat, rgb8, lookup, 1, e.get()), rasterOk);
    EXPECT_EQ(e->bitsPerPixel, 1);
    EXPECT_TRUE(lockIsFree(e.get()));
    RasterPixelColor px;
    t.bitmap.getPixel(3, 5, px);
    EXPECT_EQ(px[2], 255);
    t.bitmap.getPixel(11, 5, px);
    EXPECT_EQ(px[0], 255);
  }
  // The same entry holds packed samples, not pixels: the pixel road does not read it.
  Target t(48, 48);
  EXPECT_EQ(drawImageCached(&t.r, nullptr, nullptr, rgb8, false, 40, 40, mat, e.get()), cacheFailed);
  // A packed image over the memory budget is not for this road.
  LimitsGuard guard;
  gImageMemoryMB = 0;
  EXPECT_EQ(drawLookupImageDirect(&t.r, xref.get(), &ref, 40, 40, mat, rgb8, lookup, 1, e.get()),
            singularMatrix);
}

TEST(RasterCachedImages, StencilMasksCachedAsBitsOrCoverage) {
  LimitsGuard guard;
  // 64 x 64, left half painted (bits 0).
  std::string small;
  for (int v = 0; v < 64; ++v) small += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8);
  // 8200 x 1100 (1.1 MB packed): over a 1 MiB budget.
  std::string large;
  for (int v = 0; v < 1100; ++v) large += std::string(1025, v < 550 ? '\0' : '\xFF');
  std::string mask = "/Type /XObject /Subtype /Image /ImageMask true /Width ";
  std::string pdf = makePdf({"<< /Type /Catalog >>", streamObject(mask + "64 /Height 64", small),
                             streamObject(mask + "8200 /Height 1100", large)});
  FixtureTable xref(pdf);
  PdfObject ref, bigRef;
  ref.makeRef(2, 0);
  bigRef.makeRef(3, 0);
  Cache cache;
  {
    EntryRef e(cache.entry(2 * 256, 64, 64, 1));
    const double mat[6] = {63.5, 0, 0, 63.5, 0.2, 0.2};
    for (int pass = 0; pass < 2; ++pass) {
      Target t(70, 70, mono8);
      ASSERT_EQ(fillImageMaskCached(&t.r, xref.get(), &ref, 64, 64, mat, false, e.get()), rasterOk);
      EXPECT_EQ(e->bitsPerPixel, 1);
      EXPECT_TRUE(lockIsFree(e.get()));
      EXPECT_EQ(e->width, 64);
      EXPECT_EQ(t.bitmap.row(10)[10], 255);
      EXPECT_EQ(t.bitmap.row(10)[50], 77);
    }
    Target inverted(70, 70, mono8);
    ASSERT_EQ(fillImageMaskCached(&inverted.r, xref.get(), &ref, 64, 64, mat, true, e.get()), rasterOk);
    EXPECT_EQ(inverted.bitmap.row(10)[10], 77);
    EXPECT_EQ(inverted.bitmap.row(10)[50], 255);
    Target none(70, 70, mono8);
    EXPECT_EQ(fillImageMaskCached(&none.r, xref.get(), &ref, 64, 64, mat, false, nullptr), singularMatrix);
  }
  {
    gImageMemoryMB = 1;
    EntryRef e(cache.entry(3 * 256, 8200, 1100, 1));
    const double mat[6] = {82, 0, 0, 11, 0, 0};
    Target t(90, 20, mono8);
    ASSERT_EQ(fillImageMaskCached(&t.r, xref.get(), &bigRef, 8200, 1100, mat, false, e.get()), rasterOk);
    EXPECT_EQ(e->bitsPerPixel, 8);
    EXPECT_LT(e->width, 8200);
    EXPECT_LE((long long)e->width * e->height, 1048576);
    EXPECT_EQ(t.bitmap.row(2)[40], 255);  // the upper half is painted
    EXPECT_EQ(t.bitmap.row(9)[40], 77);
  }
}
