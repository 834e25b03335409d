// Annotations drawn through their appearance images over a real book: the image's scale and
// size, the render it costs, deferral to the render workers, the overlay cache's lock, opacity,
// turned targets, the pop-up snapshot and the hit test.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "annotations/AnnotTextUtils.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/tests/AnnotBookTest.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Objects of the fixture's one page (800 x 1000 points).
enum : int {
  kNoZoom = 5,  // 72 x 36 points at (99, 901), NoZoom, blue
  kLarge = 7,   // 750 x 750 points, red: 2000 x 2000 pixels at 200 %
  kWide = 9,    // 15000 points wide: 20000 pixels at 100 %
  kSmall = 11,  // 60 x 30 points at (300, 802), blue: 80 x 40 pixels at 100 %
  kNormalImage = 13,
  kRolloverImage = 14
};

std::string squareAnnot(const std::string& rect, int flags, int appearance) {
  return "<< /Type /Annot /Subtype /Square /F " + std::to_string(flags) + " /Rect [" + rect + "] /AP << /N " +
         std::to_string(appearance) + " 0 R >> >>";
}

std::string form(const std::string& bbox, const std::string& content) {
  return streamObject("/Type /XObject /Subtype /Form /BBox [" + bbox + "]", content);
}

std::string image2x2(const char* rgb) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.append(rgb, 3);
  return streamObject(
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", bytes);
}

std::string fixture() {
  return makePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 1000] /Contents 4 0 R /Annots [5 0 R 7 0 R 9 0 R 11 0 "
      "R] >>",
      streamObject(""),
      squareAnnot("99 901 171 937", 12, 6),
      form("0 0 72 36", "0 0 1 rg 0 0 72 36 re f"),
      squareAnnot("20 20 770 770", 4, 8),
      form("0 0 750 750", "1 0 0 rg 0 0 750 750 re f"),
      squareAnnot("0 0 15000 10", 4, 10),
      form("0 0 15000 10", "0 1 0 rg 0 0 15000 10 re f"),
      squareAnnot("300 802 360 832", 4, 12),
      form("0 0 60 30", "0 0 1 rg 0 0 60 30 re f"),
      image2x2("\xFF\x00\x00"),
      image2x2("\x00\xFF\x00"),
  });
}

// A top-down 32-bit DIB section with a device context, filled white.
struct Dib {
  Dib(int w, int h) : width(w), height(h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = 0x00FFFFFF;
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // 0xRRGGBB.
  uint32_t Pixel(int x, int y) const {
    GdiFlush();
    return bits[(size_t)y * width + x] & 0xFFFFFF;
  }
  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};

bool closeTo(uint32_t rgb, uint32_t expected, int tolerance = 8) {
  for (int shift : {0, 8, 16}) {
    const int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
    if (a - b > tolerance || b - a > tolerance) return false;
  }
  return true;
}

// ARGB of a GDI+ bitmap's pixel.
uint32_t argbAt(Gdiplus::Bitmap& bitmap, int x, int y) {
  Gdiplus::Color c;
  bitmap.GetPixel(x, y, &c);
  return c.GetValue();
}

class AnnotationDrawTest : public AnnotBookTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenBook("annots.pdf", fixture(), 800, 800)); }

  // An annotation of the fixture's page as the loader makes it.
  static std::unique_ptr<CTavroAnnotation> Annot(int num, double x0, double y0, double x1, double y1,
                                                 uint32_t flags = 4) {
    auto a = std::make_unique<CTavroAnnotation>();
    a->objNum = num;
    a->page = 1;
    a->flags = flags;
    a->SetBBox(x0, y0, x1, y1);
    return a;
  }

  // Whether another thread can take the overlay cache's lock now (within 5 seconds).
  bool OverlayLockFree() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    CPDFBook* b = book;
    std::thread probe([b, done] {
      if (PageImage* image = b->FindXObjectImage(999999, 1, 1)) b->ReleaseOverlayImage(image);
      *done = true;
    });
    for (int i = 0; i < 500 && !*done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!*done) {
      probe.detach();  // blocked for ever on the held lock; the test fails
      return false;
    }
    probe.join();
    return true;
  }
};

}  // namespace

// 72 x 36 points with NoZoom: 96 x 48 pixels whatever the zoom, drawn at its own size.
TEST_F(AnnotationDrawTest, FixedSizeAtEveryZoom) {
  auto a = Annot(kNoZoom, 99, 901, 171, 937, 12);
  for (int zoom : {50, 100, 200}) {
    book->SetZoom(zoom);
    a->ReleaseAppearanceImage(book);
    Gdiplus::Bitmap* image = a->GetAppearanceImage(book, true, 100);
    ASSERT_NE(image, nullptr) << zoom;
    EXPECT_EQ(image->GetWidth(), 96u) << zoom;
    EXPECT_EQ(image->GetHeight(), 48u) << zoom;
    EXPECT_TRUE(OverlayLockFree());
    // Drawn on the page image at the zoom: its top-left corner anchored, its size kept.
    const float dpi = book->GetViewDpi();
    Gdiplus::Bitmap page((int)(800 * dpi / 72) + 1, (int)(1000 * dpi / 72) + 1, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&page);
      a->Draw(book, &g, dpi);
    }
    const int x = (int)(99 * dpi / 72), y = (int)((1000 - 937) * dpi / 72);
    EXPECT_EQ(argbAt(page, x + 3, y + 3) & 0xFFFFFFu, 0x0000FFu) << zoom;
    EXPECT_EQ(argbAt(page, x + 92, y + 44) & 0xFFFFFFu, 0x0000FFu) << zoom;
    EXPECT_EQ(argbAt(page, x + 100, y + 24) >> 24, 0u) << zoom;
    EXPECT_EQ(argbAt(page, x + 48, y + 52) >> 24, 0u) << zoom;
  }
}

TEST_F(AnnotationDrawTest, TooWideGetsNoImageAndNoRender) {
  auto a = Annot(kWide, 0, 0, 15000, 10);
  const int renders = book->GetAnnotLayerRenderCount();
  EXPECT_EQ(a->GetAppearanceImage(book, true, 100), nullptr);
  EXPECT_EQ(a->GetAppearanceImage(book, false, 100), nullptr);
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders);
  EXPECT_EQ(book->GetDeferredAnnotRenders(), 0);
  EXPECT_EQ(book->GetPendingRenderCount(), 0);
  EXPECT_TRUE(OverlayLockFree());
  // A box of 1e30 points, or one that is no number, the same.
  auto huge = Annot(kWide, 0, 0, 1e30, 1e30);
  EXPECT_EQ(huge->GetAppearanceImage(book, true, 100), nullptr);
  Gdiplus::Bitmap page(100, 100, PixelFormat32bppARGB);
  Gdiplus::Graphics g(&page);
  huge->Draw(book, &g, 0);
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders);
}

// 2000 x 2000 pixels at 200 %: rendered once, at a scale whose image holds a megapixel at most.
TEST_F(AnnotationDrawTest, LargeRenderedOnceAtALowerScale) {
  book->SetZoom(200);
  auto a = Annot(kLarge, 20, 20, 770, 770);
  const int renders = book->GetAnnotLayerRenderCount();
  Gdiplus::Bitmap* image = a->GetAppearanceImage(book, true, 100);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders + 1);
  EXPECT_EQ(a->GetCachedScale(), 52);
  EXPECT_LE((long long)image->GetWidth() * image->GetHeight(), 1048576LL);
  EXPECT_GT(image->GetWidth(), 500u);
  EXPECT_TRUE(OverlayLockFree());
  // Drawn again at the same scale: nothing rendered, the same image.
  Gdiplus::Bitmap page(2200, 2700, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&page);
    a->Draw(book, &g, 0);
    a->Draw(book, &g, 0);
  }
  EXPECT_EQ(a->GetAppearanceImage(book, true, 100), image);
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders + 1);
  // It fills its rectangle at the view's scale.
  const float k = book->GetViewDpi() / 72;
  EXPECT_EQ(argbAt(page, (int)(30 * k), (int)(240 * k)) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(argbAt(page, (int)(760 * k), (int)(970 * k)) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(argbAt(page, (int)(10 * k), (int)(500 * k)) >> 24, 0u);
  EXPECT_TRUE(OverlayLockFree());
}

// With the defer switch on, the first Draw queues one render and draws nothing; the paint
// after the worker finds the image.
TEST_F(AnnotationDrawTest, DeferredToTheWorkers) {
  book->SetBackgroundRendering(true);
  book->SetDeferralReady(true);
  auto a = Annot(kSmall, 300, 802, 360, 832);
  const int renders = book->GetAnnotLayerRenderCount();
  Gdiplus::Bitmap page(1100, 1400, PixelFormat32bppARGB);
  const int cx = (int)(330 * 96.0 / 72), cy = (int)((1000 - 817) * 96.0 / 72);
  {
    Gdiplus::Graphics g(&page);
    a->Draw(book, &g, 0);
  }
  EXPECT_EQ(argbAt(page, cx, cy) >> 24, 0u);
  EXPECT_EQ(book->GetDeferredAnnotRenders(), 1);
  EXPECT_TRUE(OverlayLockFree());
  book->WaitRenderIdle();
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders + 1);
  {
    Gdiplus::Graphics g(&page);
    a->Draw(book, &g, 0);
  }
  EXPECT_EQ(argbAt(page, cx, cy) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(argbAt(page, cx, cy) >> 24, 0xFFu);
  EXPECT_EQ(book->GetDeferredAnnotRenders(), 1);
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders + 1);
  EXPECT_TRUE(OverlayLockFree());
  // After a flush of changes a paint may not wait: the render happens in it.
  a->ReleaseAppearanceImage(book);
  book->SetDeferralReady(false);
  {
    Gdiplus::Graphics g(&page);
    a->Draw(book, &g, 0);
  }
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders + 2);
  EXPECT_EQ(book->GetDeferredAnnotRenders(), 1);
}

TEST_F(AnnotationDrawTest, OpacityAndHidden) {
  book->SetBackgroundRendering(false);
  const int cx = (int)(330 * 96.0 / 72), cy = (int)((1000 - 817) * 96.0 / 72);
  {
    auto a = Annot(kSmall, 300, 802, 360, 832);
    a->opacity = 50;
    Gdiplus::Bitmap page(1100, 1400, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&page);
      a->Draw(book, &g, 0);
    }
    const uint32_t argb = argbAt(page, cx, cy);
    EXPECT_NEAR((int)(argb >> 24), 128, 3) << std::hex << argb;
    EXPECT_EQ(argb & 0xFF, 0xFFu) << std::hex << argb;
  }
  const int renders = book->GetAnnotLayerRenderCount();
  for (auto [opacity, flags] : {std::pair{0, 4u}, std::pair{-5, 4u}, std::pair{100, 6u}}) {
    auto a = Annot(kSmall, 300, 802, 360, 832, flags);
    a->opacity = opacity;
    Gdiplus::Bitmap page(1100, 1400, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&page);
      a->Draw(book, &g, 0);
    }
    EXPECT_EQ(argbAt(page, cx, cy) >> 24, 0u) << opacity << " " << flags;
    EXPECT_EQ(a->GetCachedScale(), 0);
  }
  EXPECT_EQ(book->GetAnnotLayerRenderCount(), renders);
}

// Into a target turned by 90, 180 and 270 degrees, about the target's corners.
TEST_F(AnnotationDrawTest, DrawOnDCTurnsAboutTheTarget) {
  book->SetBackgroundRendering(false);
  auto a = Annot(kSmall, 300, 802, 360, 832);
  // The page 400 pixels wide in the target (36 dpi): the annotation's centre at (165, 91.5)
  // of the upright page, 30 x 15 pixels.
  struct {
    int rotation;
    RECT target;
    POINT centre;
  } cases[] = {
      {0, {100, 100, 500, 600}, {265, 191}},
      {90, {100, 100, 600, 500}, {509, 265}},
      {180, {100, 100, 500, 600}, {335, 509}},
      {270, {100, 100, 600, 500}, {191, 335}},
  };
  for (auto& c : cases) {
    Dib dib(700, 700);
    a->DrawOnDC(book, dib.dc, &c.target, c.rotation, FALSE);
    EXPECT_TRUE(closeTo(dib.Pixel(c.centre.x, c.centre.y), 0x0000FF))
        << c.rotation << " " << std::hex << dib.Pixel(c.centre.x, c.centre.y);
    // Scaled into its rectangle of 30 x 15 pixels, not drawn at the view's size.
    const bool upright = c.rotation % 180 == 0;
    const int dx = upright ? 25 : 0, dy = upright ? 0 : 25;
    EXPECT_EQ(dib.Pixel(c.centre.x + dx, c.centre.y + dy), 0xFFFFFFu) << c.rotation;
    EXPECT_EQ(dib.Pixel(c.centre.x - dx, c.centre.y - dy), 0xFFFFFFu) << c.rotation;
  }
}

TEST_F(AnnotationDrawTest, PopupSnapshotUnscaledAt80Percent) {
  auto a = Annot(kSmall, 300, 802, 360, 832);
  // A red 40 x 20 snapshot, which the annotation takes.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 40;
  info.bmiHeader.biHeight = -20;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  uint32_t* bits = nullptr;
  HBITMAP red = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  ASSERT_NE(red, nullptr);
  for (int i = 0; i < 40 * 20; ++i) bits[i] = 0x00FF0000;
  a->popupLeft = 400;
  a->popupTop = 500;
  a->popupWidth = 40;
  a->popupHeight = 20;
  a->SetPopupSnapshot(red);
  Dib dib(500, 600);
  const RECT target = {0, 0, 400, 500};  // 36 dpi: the pop-up's corner at (200, 250)
  a->DrawPopup(book, dib.dc, &target, 0);
  EXPECT_TRUE(closeTo(dib.Pixel(205, 255), 0xFF3333, 4)) << std::hex << dib.Pixel(205, 255);
  EXPECT_TRUE(closeTo(dib.Pixel(238, 268), 0xFF3333, 4)) << std::hex << dib.Pixel(238, 268);
  EXPECT_EQ(dib.Pixel(242, 255), 0xFFFFFFu);
  EXPECT_EQ(dib.Pixel(205, 272), 0xFFFFFFu);
  EXPECT_EQ(dib.Pixel(198, 255), 0xFFFFFFu);
  a->SetPopupSnapshot(nullptr);
  // Without a snapshot nothing is drawn.
  Dib empty(500, 600);
  a->DrawPopup(book, empty.dc, &target, 0);
  EXPECT_EQ(empty.Pixel(205, 255), 0xFFFFFFu);
}

TEST_F(AnnotationDrawTest, BodyHitTest) {
  auto a = Annot(kSmall, 300, 802, 360, 832);
  RECT r = book->PageToViewRect(1, a->box);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  const int y = (r.top + r.bottom) / 2;
  EXPECT_EQ(a->HitTest(book, r.left - 5, y), 8);
  EXPECT_EQ(a->HitTest(book, r.left - 6, y), -1);
  EXPECT_EQ(a->HitTest(book, r.right + 4, y), 8);
  EXPECT_EQ(a->HitTest(book, r.right + 5, y), -1);
  // Read-only and locked: skipped, unless it is a toggle layer.
  a->flags = 0xC4;
  EXPECT_EQ(a->HitTest(book, r.left + 2, y), -1);
  a->flags = 0x44;
  EXPECT_EQ(a->HitTest(book, r.left + 2, y), 8);
  a->flags = 0xC4;
  a->toggleLayer = std::make_unique<ToggleLayerInfo>();
  EXPECT_EQ(a->HitTest(book, r.left + 2, y), 8);
  // The handle test of a client rectangle.
  EXPECT_EQ(HitTestRectHandles(RECT{0, 0, 100, 50}, POINT{49, 0}), 4);
  EXPECT_EQ(HitTestRectHandles(RECT{0, 0, 100, 50}, POINT{104, 25}), 5);
  EXPECT_EQ(HitTestRectHandles(RECT{0, 0, 100, 50}, POINT{50, 25}), 8);
}

// Releasing purges the book's layer images of the annotation, and only with an object number.
TEST_F(AnnotationDrawTest, ReleasePurgesOnlyWithAnObjectNumber) {
  auto a = Annot(kSmall, 300, 802, 360, 832);
  ASSERT_NE(a->GetAppearanceImage(book, true, 100), nullptr);
  auto cached = [&] {
    PageImage* image = book->FindAnnotLayerImage(1, kSmall, 100);
    if (image) book->ReleaseOverlayImage(image);
    return image != nullptr;
  };
  ASSERT_TRUE(cached());
  auto loose = Annot(0, 300, 802, 360, 832);
  loose->ReleaseAppearanceImage(book);
  EXPECT_TRUE(cached());
  a->ReleaseAppearanceImage(book);
  EXPECT_FALSE(cached());
  EXPECT_EQ(a->GetCachedScale(), 0);
  // Another scale replaces the image.
  ASSERT_NE(a->GetAppearanceImage(book, true, 100), nullptr);
  Gdiplus::Bitmap* half = a->GetAppearanceImage(book, true, 50);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(a->GetCachedScale(), 50);
  EXPECT_EQ(half->GetWidth(), 40u);
}

// Poster images: the normal one, the rollover one while the state is "N1".
TEST_F(AnnotationDrawTest, PosterImages) {
  auto a = Annot(kSmall, 300, 802, 360, 832);
  a->posterImages = std::make_unique<PosterImageInfo>();
  a->posterImages->normalImage = kNormalImage;
  a->posterImages->normalWidth = a->posterImages->normalHeight = 2;
  a->posterImages->rolloverImage = kRolloverImage;
  a->posterImages->rolloverWidth = a->posterImages->rolloverHeight = 2;
  Gdiplus::Bitmap* normal = a->GetAppearanceImage(book, true, 100);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(argbAt(*normal, 0, 0) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(a->posterImages->currentImage, kNormalImage);
  EXPECT_TRUE(OverlayLockFree());
  a->posterImages->state = L"N1";
  Gdiplus::Bitmap* rollover = a->GetAppearanceImage(book, true, 100);
  ASSERT_NE(rollover, nullptr);
  EXPECT_EQ(argbAt(*rollover, 1, 1) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(a->posterImages->currentImage, kRolloverImage);
  EXPECT_TRUE(OverlayLockFree());
}

namespace {

// The folder of the test program, with a trailing separator.
std::wstring programFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, n);
  return file.substr(0, file.find_last_of(L"\\/") + 1);
}

bool savePng(Gdiplus::Bitmap* image, const std::wstring& path) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (std::wstring(codecs[i].MimeType) == L"image/png")
      return image->Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  return false;
}

}  // namespace

// The appearance images left beside the program with the fixture and what they show, for
// check-appearance-with-peers.sh, which compares each with the annotation's area of mutool's
// drawing of the page at the same resolution.
TEST_F(AnnotationDrawTest, ImagesForThePeerCheck) {
  book->SetBackgroundRendering(false);
  const std::wstring folder = programFolder();
  {
    FILE* f = _wfopen((folder + L"appearance.pdf").c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    const std::string bytes = fixture();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  struct {
    int num;
    double box[4];
    uint32_t flags;
    int zoom;
  } cases[] = {
      {kSmall, {300, 802, 360, 832}, 4, 100},
      {kSmall, {300, 802, 360, 832}, 4, 200},
      {kNoZoom, {99, 901, 171, 937}, 12, 100},
  };
  std::string expect;
  for (auto& c : cases) {
    book->SetZoom(c.zoom);
    auto a = Annot(c.num, c.box[0], c.box[1], c.box[2], c.box[3], c.flags);
    Gdiplus::Bitmap* image = a->GetAppearanceImage(book, true, 100);
    ASSERT_NE(image, nullptr);
    const std::string name = "appearance-" + std::to_string(c.num) + "-" + std::to_string(c.zoom) + ".png";
    ASSERT_TRUE(savePng(image, folder + std::wstring(name.begin(), name.end())));
    char line[160];
    snprintf(line, sizeof line, "%s %d %g %g %g %g\n", name.c_str(), 96 * a->GetCachedScale() / 100, c.box[0],
             c.box[1], c.box[2], c.box[3]);
    expect += line;
  }
  FILE* f = _wfopen((folder + L"appearance.expect").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(expect.data(), 1, expect.size(), f);
  fclose(f);
}

// Over the page as the view shows it: at the annotation's client rectangle, with its frame and
// handles around that rectangle.
TEST_F(AnnotationDrawTest, OverTheView) {
  book->SetBackgroundRendering(false);
  auto a = Annot(kSmall, 300, 802, 360, 832);
  RECT r = book->PageToViewRect(1, a->box);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  ASSERT_TRUE(book->IsPageVisible(1));
  ASSERT_GT(r.left, 10);
  ASSERT_LT(r.bottom, 790);
  Dib dib(800, 800);
  a->DrawOnDC(book, dib.dc, nullptr, 0, FALSE);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  EXPECT_TRUE(closeTo(dib.Pixel(cx, cy), 0x0000FF)) << std::hex << dib.Pixel(cx, cy);
  EXPECT_EQ(dib.Pixel(r.left - 3, cy), 0xFFFFFFu);
  EXPECT_EQ(dib.Pixel(r.right + 2, cy), 0xFFFFFFu);
  // A dc whose clip misses the annotation draws nothing.
  Dib clipped(800, 800);
  HRGN away = CreateRectRgn(0, 0, 5, 5);
  SelectClipRgn(clipped.dc, away);
  DeleteObject(away);
  a->DrawOnDC(book, clipped.dc, nullptr, 0, FALSE);
  SelectClipRgn(clipped.dc, nullptr);
  EXPECT_EQ(clipped.Pixel(cx, cy), 0xFFFFFFu);

  // The frame 3 pixels out, the eight handles 5 pixels around their points, in the dc's pen and
  // brush.
  Dib marks(800, 800);
  SelectObject(marks.dc, GetStockObject(BLACK_PEN));
  SelectObject(marks.dc, GetStockObject(NULL_BRUSH));
  a->DrawSelectionFrame(book, marks.dc, nullptr);
  EXPECT_EQ(marks.Pixel(r.left - 3, cy), 0u);
  EXPECT_EQ(marks.Pixel(cx, r.top - 3), 0u);
  EXPECT_EQ(marks.Pixel(r.left - 2, cy), 0xFFFFFFu);
  Dib handles(800, 800);
  SelectObject(handles.dc, GetStockObject(BLACK_PEN));
  SelectObject(handles.dc, GetStockObject(BLACK_BRUSH));
  a->DrawHandles(book, handles.dc);
  const POINT points[8] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                           {cx, r.top},     {r.right, cy},    {cx, r.bottom},      {r.left, cy}};
  for (const POINT& p : points) {
    EXPECT_EQ(handles.Pixel(p.x, p.y), 0u) << p.x << "," << p.y;
    EXPECT_EQ(handles.Pixel(p.x - 5, p.y - 5), 0u) << p.x << "," << p.y;
    EXPECT_EQ(handles.Pixel(p.x + 5, p.y), 0xFFFFFFu) << p.x << "," << p.y;
  }
  EXPECT_EQ(handles.Pixel(cx - 15, cy), 0xFFFFFFu);
}

// Into an image that holds the whole page: the resolution comes from the image's width.
TEST_F(AnnotationDrawTest, IntoAWholePageImage) {
  book->SetBackgroundRendering(false);
  auto a = Annot(kSmall, 300, 802, 360, 832);
  // 800 points in 400 pixels: 36 dpi; the annotation at (150, 84) to (180, 99).
  Gdiplus::Bitmap page(400, 500, PixelFormat32bppARGB);
  a->DrawToImage(book, &page);
  EXPECT_EQ(argbAt(page, 165, 91) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(argbAt(page, 165, 91) >> 24, 0xFFu);
  EXPECT_EQ(argbAt(page, 190, 91) >> 24, 0u);
  EXPECT_EQ(argbAt(page, 140, 91) >> 24, 0u);
  EXPECT_EQ(argbAt(page, 165, 110) >> 24, 0u);
}
