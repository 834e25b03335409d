// The book's page images in its caches: keys, invalidation, purging, the rules of a render,
// and thumbnails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookPageImage.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/BookRects.h"
#include "book/render/PageImageRequest.h"
#include "book/render/RenderKeys.h"
#include "book/tests/PaintTestSupport.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "services/settings/ViewerPreferences.h"

namespace {

struct RenderPreferenceScope {
  kv::settings::ViewerPreferenceRecord saved = g_viewerPreferences;
  ~RenderPreferenceScope() { g_viewerPreferences = saved; }
};

PageImage* smallImage() {
  GpBitmap* bitmap = nullptr;
  gdip::GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat24bppRGB, nullptr, &bitmap);
  return BookPageImage::Wrap(bitmap);
}

bool has(CPageImageCache* cache, const std::wstring& key) {
  PageImage* image = cache->Lookup(key);
  if (image) cache->Unlock();
  return image != nullptr;
}

TEST(CPDFBookRender, PageKeysAtTheCurrentResolution) {
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  Internals(b).currentPage = 7;
  PageImage* image = b->RenderPageImage(PageImageRequest::Page(7));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(has(b->pageImageCache, L"000007-0-9600"));
  PageImage* found = b->FindPageImage(7);
  EXPECT_EQ(found, image);
  b->ReleasePageImage(found);
  // A zoom of 10 % is zoom number 0960.
  ASSERT_NE(b->RenderPageImage(PageImageRequest::Page(7, 10)), nullptr);
  EXPECT_TRUE(has(b->pageImageCache, L"000007-0-0960"));
}

TEST(CPDFBookRender, InvalidateWholePagesBySixDigitPrefix) {
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  CPageImageCache* cache = b->pageImageCache;
  const wchar_t* keys[] = {L"000003-0-9600", L"000003-1-4800-A", L"B-000003-0-9600-0-0-0-128-96",
                           L"000030-0-9600", L"B-000030-0-9600-0-0-0-128-96"};
  for (const wchar_t* key : keys) cache->Add(key, smallImage(), false);
  EXPECT_EQ(b->InvalidatePageArea(3, 1, 5, 5, 5, 9), 3);
  EXPECT_FALSE(has(cache, keys[0]));
  EXPECT_FALSE(has(cache, keys[2]));
  EXPECT_TRUE(has(cache, keys[3]));
  EXPECT_TRUE(has(cache, keys[4]));
  EXPECT_EQ(b->InvalidatePageArea(0, 1, 0, 0, 0, 0), 2);
  EXPECT_EQ(cache->GetCount(), 0);
}

// An edit of a small area drops the slices within 2 points of it, and only those: on page 7
// (/Rotate 90) the page's lower-left corner is the image's top-left.
TEST(CPDFBookRender, InvalidateAreaDropsTheSlicesItReaches) {
  RenderPreferenceScope prefs;
  g_viewerPreferences.TileWidth = 128;
  g_viewerPreferences.TileHeight = 96;
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  Internals(b).currentPage = 7;
  Internals(b).renderable = 0;
  pb.Relayout();
  std::unique_ptr<Canvas> canvas(pb.NewCanvas());
  pb.Paint(*canvas);
  std::vector<std::wstring> before;
  b->pageImageCache->CollectKeysByPrefix(L"B-000007-", &before);
  ASSERT_GT(before.size(), 8u);
  std::wstring topLeft;
  for (const std::wstring& key : before) {
    SliceKeyFields f;
    if (ParseSliceKey(key, &f) && f.slice.left == 0 && f.slice.top == 0) topLeft = key;
  }
  ASSERT_FALSE(topLeft.empty());
  double box[4];
  ASSERT_TRUE(b->pdf->GetPageCropBox(7, box));
  b->InvalidatePageArea(7, 1, box[0] + 5, box[1] + 5, box[0] + 6, box[1] + 6);
  std::vector<std::wstring> after;
  b->pageImageCache->CollectKeysByPrefix(L"B-000007-", &after);
  EXPECT_FALSE(has(b->pageImageCache, topLeft));
  EXPECT_EQ(after.size(), before.size() - 1);
}

TEST(CPDFBookRender, PurgeAnnotLayersLeavesImages) {
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  CPageImageCache* cache = Internals(b).overlayCache;
  cache->Add(L"A-000001-12-9600-0-0-0-0-0-0", smallImage(), false);
  cache->Add(L"A-000002-13-9600-0-0-1-2-3-4", smallImage(), false);
  cache->Add(L"I-40-100-50-32", smallImage(), false);
  EXPECT_EQ(b->PurgeAnnotLayerImages(0, 0), 2);
  EXPECT_TRUE(has(cache, L"I-40-100-50-32"));
}

TEST(CPDFBookRender, RenderRules) {
  RenderPreferenceScope prefs;
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  // Tiles only at this zoom: no whole page of the current zoom, and the caches untouched.
  Internals(b).renderable = 0;
  EXPECT_EQ(b->RenderPageImage(PageImageRequest::Page(1)), nullptr);
  EXPECT_EQ(b->pageImageCache->GetCount(), 0);
  Internals(b).renderable = 1;
  // Through the GDI+ device a page over the budget answers null and leaves renderLock free.
  g_viewerPreferences.UseGdiplsDev = 1;
  g_viewerPreferences.MaxPageImageSizeMB = 0;
  EXPECT_EQ(b->RenderPageImage(PageImageRequest::Page(1)), nullptr);
  bool taken = false;
  std::thread([&] {
    taken = TryEnterCriticalSection(Internals(b).renderLock) != 0;
    if (taken) LeaveCriticalSection(Internals(b).renderLock);
  }).join();
  EXPECT_TRUE(taken);
  g_viewerPreferences.UseGdiplsDev = 0;
  g_viewerPreferences.MaxPageImageSizeMB = 5;
  // An abort answered once the render has begun leaves the cache as it was.
  static int polls;
  polls = 0;
  RenderCancel abortLater([](void*) { return polls++ == 0 ? 0 : 1; }, nullptr);
  PageImageRequest cancelled = PageImageRequest::Page(2);
  cancelled.cancel = &abortLater;
  EXPECT_EQ(b->RenderPageImage(cancelled), nullptr);
  EXPECT_GT(polls, 1);
  EXPECT_EQ(b->pageImageCache->GetCount(), 0);
}

// The rows of a page image as 24-bit RGB, for comparing images byte for byte.
std::vector<unsigned char> rowsOf(PageImage* image) {
  auto* bitmap = static_cast<BookPageImage*>(image)->Bitmap();
  const int w = image->GetWidth(), h = image->GetHeight();
  std::vector<unsigned char> out;
  GdipBitmapLock lock(bitmap, 0, 0, w, h, gdipLockRead, PixelFormat24bppRGB);
  if (!lock.locked) return out;
  for (int y = 0; y < h; ++y) out.insert(out.end(), lock.row(y), lock.row(y) + (size_t)w * 3);
  return out;
}

// The tiles of a page rendered together, cut from one render, are the tiles rendered one by one,
// stored under the same slice keys.
TEST(CPDFBookRender, SlicesRenderedTogetherAreTheSlicesRenderedAlone) {
  RenderPreferenceScope prefs;
  PaintBook pb(FixturePath("paint.pdf"), 1, 150, 0);
  CPDFBook* b = pb.book;
  Internals(b).renderable = 0;
  int w = 0, h = 0;
  b->pdf->GetPagePixelSize(b->GetViewDpi(), &w, &h, 1, 0);
  std::vector<RECT> tiles;
  for (int top = 0; top < h; top += 96)
    for (int left = 0; left < w; left += 128)
      tiles.push_back(RECT{left, top, std::min(left + 128, w), std::min(top + 96, h)});
  ASSERT_GT(tiles.size(), 4u);
  std::vector<char> stored;
  ASSERT_TRUE(b->RenderPageSlices(1, 0, tiles, &stored, nullptr));
  EXPECT_EQ(stored, std::vector<char>(tiles.size(), 1));
  EXPECT_EQ(b->pageImageCache->GetCount(), (int)tiles.size());
  std::vector<std::vector<unsigned char>> together;
  for (const RECT& t : tiles) {
    PageImage* image = b->FindPageSliceImage(1, t.left, t.top, t.right, t.bottom);
    ASSERT_NE(image, nullptr);
    together.push_back(rowsOf(image));
    b->ReleasePageImage(image);
  }
  b->ClearPageImages();
  for (size_t i = 0; i < tiles.size(); ++i) {
    PageImage* image = b->RenderPageImage(PageImageRequest::Slice(1, ToRenderRect(tiles[i])).Locked());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(rowsOf(image), together[i]) << "tile " << i;
    b->ReleasePageImage(image);
  }
}

// Slices that are not rendered together: each then renders alone, and nothing is stored here.
TEST(CPDFBookRender, SlicesRenderTogetherOnlyOnTheRasterRoadWithinTheSizeGuard) {
  RenderPreferenceScope prefs;
  PaintBook pb(FixturePath("paint.pdf"), 1, 150, 0);
  CPDFBook* b = pb.book;
  Internals(b).renderable = 0;
  const std::vector<RECT> two = {RECT{0, 0, 128, 96}, RECT{128, 0, 256, 96}};
  struct Case {
    const char* what;
    int gdiplus, maxMB;
    std::vector<RECT> slices;
  } cases[] = {
      {"the GDI+ road", 1, 5, two},
      {"over the size guard", 0, 0, two},
      {"one slice", 0, 5, {two[0]}},
  };
  for (const Case& c : cases) {
    g_viewerPreferences.UseGdiplsDev = c.gdiplus;
    g_viewerPreferences.MaxPageImageSizeMB = c.maxMB;
    std::vector<char> stored;
    EXPECT_FALSE(b->RenderPageSlices(1, 0, c.slices, &stored, nullptr)) << c.what;
    EXPECT_EQ(b->pageImageCache->GetCount(), 0) << c.what;
  }
}

TEST(CPDFBookRender, Thumbnails) {
  {
    PaintBook pb(FixturePath("nocopy.pdf"), 1, 100, 0);
    ASSERT_EQ(pb.book->pageCount, 1);
    PageImageRequest handedOver = PageImageRequest::Thumbnail(1, 400);
    handedOver.useCache = false;
    std::unique_ptr<PageImage> thumb(pb.book->RenderPageImage(handedOver));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 180);  // zoom 30, 21.6 dpi
  }
  PaintBook pb(FixturePath("square.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  PageImage* thumb = b->RenderPageImage(PageImageRequest::Thumbnail(1, 400));
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->GetWidth(), 402);  // zoom 67
  EXPECT_EQ(b->RenderPageImage(PageImageRequest::Thumbnail(1, 50)), thumb);
  PaintBook pages(FixturePath("paint.pdf"), 1, 100, 0);
  RECT cell = {10, 20, 110, 220};
  RECT r = pages.book->GetThumbnailRect(cell, 4);  // 500 x 300 points
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.top, 160);
  EXPECT_EQ(r.bottom, 220);
  RECT none = pages.book->GetThumbnailRect(cell, 11);
  EXPECT_TRUE(IsRectEmpty(&none));
}

// The load-all job tells the host whether every page's annotations were loaded.
TEST(CPDFBookRender, LoadAllJobPostsItsResult) {
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  ASSERT_EQ(b->RequestLoadAllAnnots(10), 1);
  b->WaitRenderIdle();
  MSG msg;
  bool seen = false;
  while (PeekMessageW(&msg, pb.host, kBookNotifyMessage, kBookNotifyMessage, PM_REMOVE))
    if (msg.wParam == 11) {
      EXPECT_EQ((unsigned)msg.lParam, 0xA0000001u);
      seen = true;
    }
  EXPECT_TRUE(seen);
}

// A 24-bit page image of w x h whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
std::unique_ptr<PageImage> imageOf(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  GpBitmap* bitmap = nullptr;
  if (gdip::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat24bppRGB, nullptr, &bitmap) != Gdiplus::Ok)
    return nullptr;
  {
    GdipBitmapLock bits(bitmap, 0, 0, w, h, gdipLockWrite, PixelFormat24bppRGB);
    if (!bits.locked) {
      gdip::GdipDisposeImage(bitmap);
      return nullptr;
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = colour(x, y);
        unsigned char* p = bits.row(y) + 3 * x;
        p[0] = c & 255, p[1] = (c >> 8) & 255, p[2] = (c >> 16) & 255;
      }
  }
  return std::unique_ptr<PageImage>(BookPageImage::Wrap(bitmap));
}

// A page image drawn turned at its own size shows every pixel of the image once, moved as the
// turn moves it, whatever the turn: a pixel resampled from a neighbour breaks thin text lines.
TEST(CPDFBookRender, TurnedImagesAtTheirOwnSizeMoveEveryPixelExactly) {
  const int w = 301, h = 203;  // odd sizes: no turn maps the image onto itself
  // Each pixel tells its own place: x in the upper twelve bits, y in the lower.
  std::unique_ptr<PageImage> image =
      imageOf(w, h, [](int x, int y) { return (uint32_t)x << 12 | (uint32_t)y; });
  ASSERT_TRUE(image);
  for (int turn : {0, 90, 180, 270}) {
    const bool quarter = turn % 180 != 0;
    const int dw = quarter ? h : w, dh = quarter ? w : h, margin = 7;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = dw + 2 * margin;
    info.bmiHeader.biHeight = -(dh + 2 * margin);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ASSERT_NE(target, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    const uint32_t grey = 0x777777;
    auto* out = static_cast<uint32_t*>(pixels);
    std::fill(out, out + (size_t)(dw + 2 * margin) * (dh + 2 * margin), grey);
    GpGraphics* g = nullptr;
    ASSERT_EQ(gdip::GdipCreateFromHDC(dc, &g), Gdiplus::Ok);
    // As the book paints.
    gdip::GdipSetPageUnit(g, Gdiplus::UnitPixel);
    gdip::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
    EXPECT_EQ(DrawBookImage(g, image.get(), turn, margin, margin, dw, dh), Gdiplus::Ok);
    gdip::GdipDeleteGraphics(g);
    GdiFlush();
    int wrong = 0, left = 0;
    std::string first;
    for (int j = 0; j < dh; ++j)
      for (int i = 0; i < dw; ++i) {
        const int sx = turn == 0 ? i : turn == 90 ? j : w - 1 - (turn == 180 ? i : j);
        const int sy = turn == 0 ? j : turn == 270 ? i : h - 1 - (turn == 180 ? j : i);
        const uint32_t got = out[(size_t)(j + margin) * (dw + 2 * margin) + i + margin] & 0xFFFFFF;
        if (got == grey) ++left;
        if (got != ((uint32_t)sx << 12 | (uint32_t)sy) && wrong++ == 0)
          first = "(" + std::to_string(i) + "," + std::to_string(j) + ") shows (" +
                  std::to_string(got >> 12) + "," + std::to_string(got & 0xFFF) + "), not (" +
                  std::to_string(sx) + "," + std::to_string(sy) + ")";
      }
    EXPECT_EQ(wrong, 0) << turn << " degrees: " << left << " pixels left unpainted; first wrong " << first;
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
  }
}

// A part of a turned, scaled substitute shows what the whole substitute shows there, and nothing
// is drawn outside the part: a page whose tiles come in repaints only what is still missing,
// turned or not.
TEST(CPDFBookRender, APartOfATurnedScaledImageMatchesTheWholeImageThere) {
  const int w = 120, h = 80;
  // Smooth ramps (x in red, y in green), so that scaling moves no value far.
  std::unique_ptr<PageImage> image =
      imageOf(w, h, [](int x, int y) { return (uint32_t)(x * 2) << 16 | (uint32_t)(y * 3) << 8 | 40u; });
  ASSERT_TRUE(image);
  for (int turn : {0, 90, 180, 270}) {
    const bool quarter = turn % 180 != 0;
    const int dw = (quarter ? h : w) * 2, dh = (quarter ? w : h) * 2, margin = 5;
    const int side = std::max(dw, dh) + 2 * margin;
    // One canvas with the whole image drawn, one with only the part.
    auto paint = [&](bool part, std::vector<uint32_t>* pixels) {
      BITMAPINFO info = {};
      info.bmiHeader = {sizeof(info.bmiHeader), side, -side, 1, 32, BI_RGB};
      void* bits = nullptr;
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(target, nullptr);
      HGDIOBJ old = SelectObject(dc, target);
      auto* out = static_cast<uint32_t*>(bits);
      std::fill(out, out + (size_t)side * side, 0x777777u);
      GpGraphics* g = nullptr;
      ASSERT_EQ(gdip::GdipCreateFromHDC(dc, &g), Gdiplus::Ok);
      gdip::GdipSetPageUnit(g, Gdiplus::UnitPixel);
      gdip::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
      if (part)
        EXPECT_EQ(DrawBookImagePart(g, image.get(), turn, margin, margin, dw, dh, margin + 30, margin + 20,
                                    margin + 110, margin + 70),
                  Gdiplus::Ok);
      else
        EXPECT_EQ(DrawBookImage(g, image.get(), turn, margin, margin, dw, dh), Gdiplus::Ok);
      gdip::GdipDeleteGraphics(g);
      GdiFlush();
      pixels->assign(out, out + (size_t)side * side);
      SelectObject(dc, old);
      DeleteObject(target);
      DeleteDC(dc);
    };
    std::vector<uint32_t> whole, part;
    paint(false, &whole);
    paint(true, &part);
    int outside = 0, unlike = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const uint32_t got = part[(size_t)y * side + x] & 0xFFFFFF,
                       want = whole[(size_t)y * side + x] & 0xFFFFFF;
        const bool in = x >= margin + 30 && x < margin + 110 && y >= margin + 20 && y < margin + 70;
        if (!in) {
          if (got != 0x777777u) ++outside;
          continue;
        }
        // The part's edge pixels may blend with the nothing beyond its source rectangle.
        if (x < margin + 32 || x >= margin + 108 || y < margin + 22 || y >= margin + 68) continue;
        for (int shift : {0, 8, 16})
          if (std::abs((int)((got >> shift) & 255) - (int)((want >> shift) & 255)) > 12) {
            ++unlike;
            break;
          }
      }
    EXPECT_EQ(outside, 0) << turn << " degrees";
    EXPECT_EQ(unlike, 0) << turn << " degrees";
  }
}

}  // namespace
