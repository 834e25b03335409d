// The drawing utilities that need GDI: gradients without GradientFill, BMP images through
// archives, regions from bitmaps, monitors, transparent child controls.
#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CMemFile.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so a test that expects
// a refusal checks for emptiness first; otherwise a missing fixture would pass for a refused one.
// Binary mode keeps the bytes as they are on disk, with no line-end translation.
std::vector<BYTE> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(kaviroTestSourceDir()) + "/fuzz/corpus/fuzz_toolkit_bmp/" + name,
                   std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The bitmap's pixels as 32-bit values, top row first.
std::vector<COLORREF> PixelsOf(HBITMAP hBitmap, int& cx, int& cy) {
  BITMAP bm = {};
  ::GetObjectW(hBitmap, sizeof bm, &bm);
  cx = bm.bmWidth;
  cy = bm.bmHeight;
  // The blit converts any source depth to the DIB's own format, so a palette image and its
  // reloaded copy are compared by colour and not by palette index.
  TestDib dib(cx, cy);
  HDC hSource = ::CreateCompatibleDC(nullptr);
  // A bitmap can be selected into only one DC at a time. The caller must not have it selected
  // elsewhere, and the old object goes back below so that the caller can delete or reuse the
  // bitmap.
  HGDIOBJ hOld = ::SelectObject(hSource, hBitmap);
  ::BitBlt(dib.hdc, 0, 0, cx, cy, hSource, 0, 0, SRCCOPY);
  ::SelectObject(hSource, hOld);
  ::DeleteDC(hSource);
  std::vector<COLORREF> pixels;
  // Row by row, so pixel (x, y) ends up at index y * cx + x: front() is the top left pixel and
  // back() the bottom right one.
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) pixels.push_back(dib.At(x, y));
  return pixels;
}

// Made with ImageMagick (see the seed folder): a gradient from red at the top to blue at the
// bottom, a bilevel picture, palettes of 16 and 256 entries and one of 35 used colours.
TEST(PaintUtilities, ArchiveBitmapKeepsThePixelsThroughLoadStoreLoad) {
  struct Case {
    const char* file;
    int bits;
    // Only the true-colour images have known corner colours to check; the others are compared with
    // their own reloaded copy.
    bool redTopBlueBottom;
  } cases[] = {{"mono.bmp", 1, false},      {"pal4.bmp", 4, false},  {"pal8.bmp", 8, false},
               {"pal8short.bmp", 8, false}, {"rgb24.bmp", 24, true}, {"rgba32.bmp", 32, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<BYTE> bytes = ReadFixture(c.file);
    ASSERT_FALSE(bytes.empty());
    HBITMAP hFirst = CSolPaintManager::ReadBitmapFromBuffer(bytes.data(), DWORD(bytes.size()));
    ASSERT_NE(hFirst, nullptr);
    // GetObjectW fills dsBmih only for a DIB section. The structure starts zeroed, so a
    // device-dependent bitmap would show a bit count of 0 and fail the comparison below.
    DIBSECTION section = {};
    ASSERT_TRUE(::GetObjectW(hFirst, sizeof section, &section));
    EXPECT_EQ(section.dsBmih.biBitCount, c.bits);
    int cx, cy;
    const std::vector<COLORREF> first = PixelsOf(hFirst, cx, cy);
    if (c.redTopBlueBottom) {
      // BMP rows are usually stored bottom up; an image loaded upside down would have blue first
      // and red last.
      EXPECT_EQ(first.front(), RGB(255, 0, 0));
      EXPECT_EQ(first.back(), RGB(0, 0, 255));
    }
    // Store, then load what was stored.
    CMemFile file;
    {
      // The archive buffers its output, so it is closed before the file is read again, and the
      // block ends its life before a second archive uses the same file.
      CArchive ar(&file, CArchive::store);
      ASSERT_TRUE(CSolPaintManager::ArchiveBitmap(ar, hFirst));
      ar.Close();
    }
    // Storing leaves the position at the end of the file; without the rewind the load would find
    // nothing.
    file.SeekToBegin();
    HBITMAP hSecond = nullptr;
    {
      CArchive ar(&file, CArchive::load);
      // The same function works both ways: the archive's mode decides, and when loading it sets
      // the handle passed by reference. The caller owns the new bitmap.
      ASSERT_TRUE(CSolPaintManager::ArchiveBitmap(ar, hSecond));
    }
    int cx2, cy2;
    EXPECT_EQ(PixelsOf(hSecond, cx2, cy2), first);
    // The flat pixel lists alone would let a 2 x 6 image pass for a 3 x 4 one with the same
    // pixels, so the sizes are compared too.
    EXPECT_EQ(cx2, cx);
    EXPECT_EQ(cy2, cy);
    ::DeleteObject(hFirst);
    ::DeleteObject(hSecond);
  }
}

TEST(PaintUtilities, MalformedBmpFilesLoadAsNoBitmap) {
  for (const char* name : {"bad-header12.bmp", "bad-offset.bmp", "bad-huge.bmp", "bad-bits2.bmp",
                           "bad-table.bmp", "bad-rle.bmp"}) {
    std::vector<BYTE> bytes = ReadFixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    // Refusal means a null handle, so there is nothing to delete in this loop.
    EXPECT_EQ(CSolPaintManager::ReadBitmapFromBuffer(bytes.data(), DWORD(bytes.size())), nullptr) << name;
  }
  // Rows cut short load with what there is.
  std::vector<BYTE> shortRows = ReadFixture("short-rows.bmp");
  HBITMAP hShort = CSolPaintManager::ReadBitmapFromBuffer(shortRows.data(), DWORD(shortRows.size()));
  EXPECT_NE(hShort, nullptr);
  ::DeleteObject(hShort);
  EXPECT_EQ(CSolPaintManager::ReadBitmapFromBuffer(nullptr, 10), nullptr);
  // The four bytes after 'BM' are the file size, low byte first: 0x7FFFFFFF, or 2147483647, while
  // the buffer ends after 14 bytes. The loader has to go by the length it is passed.
  const BYTE header[14] = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F};  // claims 2 GB, has nothing
  EXPECT_EQ(CSolPaintManager::ReadBitmapFromBuffer(header, sizeof header), nullptr);
}

TEST(PaintUtilities, GradientBandsWithoutGradientFill) {
  SystemSeam seam;
  CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &EightBits;
  // g_PaintManager is shared by the whole process, so the pointer is put back at the end. The loop
  // uses only EXPECT checks, which do not leave the test early and so cannot skip the restore.
  PFN_GRADIENTFILL saved = g_PaintManager.m_pfnGradientFill;
  g_PaintManager.m_pfnGradientFill = nullptr;
  struct Case {
    BOOL vertical;
    // The counts fit bands at least 4 pixels wide and no more bands than steps: 20 / 4 = 5, 3 / 4
    // = 0, and 40 / 4 = 10 held down to the 4 steps asked for.
    int extent, steps, bands;
  } cases[] = {{FALSE, 20, 256, 5}, {TRUE, 20, 256, 5}, {FALSE, 3, 256, 0}, {FALSE, 40, 4, 4}};
  for (const Case& c : cases) {
    // The gradient runs along c.extent and is 4 pixels across; one line of pixels along it is
    // enough to see each band. The background RGB(1, 2, 3) marks pixels that were not painted.
    TestDib dib(c.vertical ? 4 : c.extent, c.vertical ? c.extent : 4, RGB(1, 2, 3));
    CSolPaintManager::FillGradientRect(dib.dc, CRect(0, 0, dib.cx, dib.cy), RGB(0, 0, 0), RGB(250, 250, 250),
                                       c.vertical, c.steps);
    std::set<COLORREF> colors;
    for (int i = 0; i < c.extent; ++i) colors.insert(c.vertical ? dib.At(1, i) : dib.At(i, 1));
    // Painted colours here are greys with three equal channels, so the marker cannot be one of
    // them. With an extent of 3 only the marker is found, and removing it leaves 0 colours.
    colors.erase(RGB(1, 2, 3));
    EXPECT_EQ(int(colors.size()), c.bands) << "extent " << c.extent << " vertical " << c.vertical;
    if (c.bands == 5) {
      // The first colour at the left, or at the bottom of a vertical gradient.
      EXPECT_EQ(c.vertical ? dib.At(1, c.extent - 1) : dib.At(0, 1), RGB(0, 0, 0));
    }
  }
  g_PaintManager.m_pfnGradientFill = saved;
}

// A 6 x 3 bitmap whose key colour is red; the rest is kept, blue pixels included.
TEST(PaintUtilities, BitmapRegionsAreTheRunsOutsideTheKey) {
  const COLORREF R = RGB(255, 0, 0), B = RGB(0, 0, 255), G = RGB(0, 128, 0);
  // Row 0 is all key and should give no rectangle, row 1 has two runs split by a key pixel, and
  // row 2 is one run over the full width.
  const COLORREF picture[3][6] = {{R, R, R, R, R, R}, {R, B, B, R, G, R}, {G, G, G, G, G, G}};
  TestDib dib(6, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) ::SetPixelV(dib.hdc, x, y, picture[y][x]);
  // A bitmap is read through a DC of its own: take it out of the test's DC.
  ::SelectObject(dib.hdc, dib.old);
  HRGN hRegion = CSolPaintManager::CreateBitmapRegion(dib.bitmap, R);
  ASSERT_NE(hRegion, nullptr);
  // The first call, without a buffer, returns the number of bytes needed; the second fills them
  // with a header followed by the rectangles.
  std::vector<BYTE> data(::GetRegionData(hRegion, 0, nullptr));
  ::GetRegionData(hRegion, DWORD(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
  const RGNDATA* pData = reinterpret_cast<const RGNDATA*>(data.data());
  const RECT* pRects = reinterpret_cast<const RECT*>(pData->Buffer);
  std::vector<std::vector<int>> got;
  for (DWORD i = 0; i < pData->rdh.nCount; ++i)
    got.push_back({pRects[i].left, pRects[i].top, pRects[i].right, pRects[i].bottom});
  // Right and bottom are exclusive: the two blue pixels at x = 1 and 2 in row 1 give {1, 1, 3, 2}.
  // The order is top to bottom, then left to right, as GDI keeps its region rectangles.
  const std::vector<std::vector<int>> want = {{1, 1, 3, 2}, {4, 1, 5, 2}, {0, 2, 6, 3}};
  EXPECT_EQ(got, want);
  ::DeleteObject(hRegion);

  TestDib allKey(5, 4, R);
  ::SelectObject(allKey.hdc, allKey.old);
  HRGN hEmpty = CSolPaintManager::CreateBitmapRegion(allKey.bitmap, R);
  // A picture made only of the key gives a valid but empty region. Null would mean failure, so
  // callers can tell the two apart.
  ASSERT_NE(hEmpty, nullptr);
  RECT box;
  EXPECT_EQ(::GetRgnBox(hEmpty, &box), NULLREGION);
  ::DeleteObject(hEmpty);
}

TEST(PaintUtilities, FitRectToMonitorAlignsAWideRectangleLeft) {
  CSolPaintManager::MonitorParams params;
  CSolPaintManager::GetMonitorParamsForPoint(params, POINT{10, 10});
  const CRect& work = params.m_rcWorkArea;
  ASSERT_FALSE(work.IsRectEmpty());
  // The rectangle is 300 pixels wider than the work area and starts 50 pixels inside it, so no
  // position makes it fit. It should move left by 50, keep its width and run over the right edge.
  // Its vertical span, 10 to 60 below the top, is expected to stay put.
  const CRect wide(work.left + 50, work.top + 10, work.left + 50 + work.Width() + 300, work.top + 60);
  const CRect fitted = CSolPaintManager::FitRectToMonitor(wide, true, true);
  EXPECT_EQ(fitted.left, work.left);
  EXPECT_EQ(fitted.Width(), wide.Width());
  EXPECT_EQ(fitted.top, wide.top);
}

TEST(PaintUtilities, TransparentChildControlsByClass) {
  HWND hParent =
      ::CreateWindowW(L"STATIC", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hParent, nullptr);
  // For the Button class the style decides: push buttons, check boxes and group boxes count as
  // transparent, while owner-drawn buttons and BS_PUSHBOX do not.
  struct Case {
    const wchar_t* cls;
    DWORD style;
    bool transparent;
  } cases[] = {{L"Static", 0, true},
               {L"SysTabControl32", 0, true},
               {L"msctls_trackbar32", 0, true},
               {L"Edit", 0, false},
               {L"Button", BS_PUSHBUTTON, true},
               {L"Button", BS_CHECKBOX, true},
               {L"Button", BS_GROUPBOX, true},
               {L"Button", BS_OWNERDRAW, false},
               {L"Button", BS_PUSHBOX, false}};
  if (g_PaintManager.AreTaskBandColorsValid()) GTEST_SKIP() << "visual styles are active";
  for (const Case& c : cases) {
    // The tab and trackbar classes belong to the common controls library, which must be loaded in
    // the process or these windows cannot be created.
    HWND hChild =
        ::CreateWindowW(c.cls, L"x", WS_CHILD | c.style, 0, 0, 20, 20, hParent, nullptr, nullptr, nullptr);
    ASSERT_NE(hChild, nullptr);
    EXPECT_EQ(CSolPaintManager::IsTransparentChildControl(hChild), c.transparent)
        << testing::PrintToString(std::wstring(c.cls)) << " style " << c.style;
    ::DestroyWindow(hChild);
  }
  ::DestroyWindow(hParent);
}

TEST(PaintUtilities, TheStandardFilterKeepsGroupBoxesAndTransparentChildrenInTheParentsClip) {
  // A child window is visible only while its parent is, so the parent is shown. As a popup without
  // a border its client area starts at the window's corner.
  HWND hParent = ::CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(hParent, nullptr);
  // This is a different question from the test above: a push button and a static control count as
  // transparent there, yet are cut out of the clip here. The Edit control is kept for its extended
  // style, not for its class.
  struct Case {
    const wchar_t* cls;
    DWORD style, exStyle;
    bool kept;
  } cases[] = {{L"Button", BS_GROUPBOX, 0, true},
               {L"Button", BS_PUSHBUTTON, 0, false},
               {L"ScrollBar", SBS_VERT, 0, false},
               {L"Static", 0, 0, false},
               {L"Edit", 0, WS_EX_TRANSPARENT, true}};
  for (const Case& c : cases) {
    HWND hChild = ::CreateWindowExW(c.exStyle, c.cls, L"x", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 20, 20,
                                    hParent, nullptr, nullptr, nullptr);
    ASSERT_NE(hChild, nullptr);
    EXPECT_EQ(CSolPaintManager::StandardChildFilter(nullptr, hParent, hChild, 0), c.kept)
        << testing::PrintToString(std::wstring(c.cls)) << " style " << c.style;
    // What the filter does not keep is cut out of the clip region.
    TestDib dib(100, 100);
    CSolPaintManager::ExcludeChildAreas(dib.hdc, hParent, &CSolPaintManager::StandardChildFilter);
    // The child covers 10 to 29 in both directions, so (15, 15) lies inside it and is visible only
    // if its area was left in the clip region.
    EXPECT_EQ(::PtVisible(dib.hdc, 15, 15) != FALSE, c.kept);
    ::DestroyWindow(hChild);
  }
  ::DestroyWindow(hParent);
}

TEST(PaintUtilities, DockMarkerPlacement) {
  CSolPaintManager::DockMarker marker;
  marker.m_size = CSize(40, 30);
  // The arguments are the four edges of the target, not a size. Position 0 centres the marker
  // horizontally at the top edge: 100 + (200 - 40) / 2 = 180, with the top at 200.
  marker.PlaceInRect(0, 100, 200, 300, 300);
  EXPECT_EQ(marker.m_rect, CRect(180, 200, 220, 230));
  // Position 8 centres it both ways: the top is 200 + (100 - 30) / 2 = 235.
  marker.PlaceInRect(8, 100, 200, 300, 300);
  EXPECT_EQ(marker.m_rect, CRect(180, 235, 220, 265));
  // Position 7 takes the whole rectangle and ignores m_size.
  marker.PlaceInRect(7, 100, 200, 300, 300);
  EXPECT_EQ(marker.m_rect, CRect(100, 200, 300, 300));
}

}  // namespace

namespace {

// kKey marks the pixels to leave out. kGrey is the shade the icon test expects to turn into the
// button shadow colour when greys are mapped.
const COLORREF kKey = RGB(255, 0, 255), kUtilityRed = RGB(255, 0, 0), kGrey = RGB(128, 128, 128);

// A 4 x 2 bitmap outside any DC: key, red, grey, red / red, key, red, grey.
HBITMAP MakeSmallBitmap() {
  TestDib dib(4, 2);
  const COLORREF picture[2][4] = {{kKey, kUtilityRed, kGrey, kUtilityRed},
                                  {kUtilityRed, kKey, kUtilityRed, kGrey}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) ::SetPixelV(dib.hdc, x, y, picture[y][x]);
  ::SelectObject(dib.hdc, dib.old);
  // The copy outlives the local TestDib and belongs to the caller, who has to delete it or attach
  // it to an object that does.
  HBITMAP hCopy = CSolPaintManager::CopyBitmap(dib.bitmap, nullptr, nullptr);
  return hCopy;
}

TEST(PaintUtilities, AdjustBitmapColorsKeepTheKeyRange) {
  HBITMAP hBitmap = MakeSmallBitmap();
  ASSERT_NE(hBitmap, nullptr);
  // With all four adjustments at zero there is nothing to change, and the result is null rather
  // than a copy.
  EXPECT_EQ(CSolPaintManager::AdjustBitmapColorsHSL(hBitmap, kKey, 0, 0, 0, 0), nullptr);
  HBITMAP hWhite = CSolPaintManager::AdjustBitmapColorsHSL(hBitmap, kKey, 0, 0, 1.0, 0);
  ASSERT_NE(hWhite, nullptr);
  int cx, cy;
  const std::vector<COLORREF> pixels = PixelsOf(hWhite, cx, cy);
  const COLORREF W = RGB(255, 255, 255);
  // A luminance change of 1.0 turns red and grey alike to white, while the two key pixels, at
  // indexes 0 and 5, keep their exact colour.
  EXPECT_EQ(pixels, (std::vector<COLORREF>{kKey, W, W, W, W, kKey, W, W}));
  ::DeleteObject(hWhite);
  CBitmap bitmap;
  // The CBitmap now owns the handle and deletes it, so this test does not call DeleteObject on
  // hBitmap.
  bitmap.Attach(hBitmap);
  EXPECT_TRUE(CSolPaintManager::AdjustBitmapHSL(bitmap, kKey, 0, 0, -1.0, 0));
  // The result is read through the same CBitmap. Index 1 is a red pixel of the top row, now black.
  EXPECT_EQ(PixelsOf(bitmap, cx, cy)[1], RGB(0, 0, 0));
  CBitmap empty;
  // The change is not zero here, so the refusal comes from the missing bitmap alone.
  EXPECT_FALSE(CSolPaintManager::AdjustBitmapHSL(empty, kKey, 0, 0, 0.5, 0));
}

TEST(PaintUtilities, BitmapColourCounts) {
  HBITMAP hBitmap = MakeSmallBitmap();
  CMap<COLORREF, COLORREF, int, int> counts;
  ASSERT_TRUE(CSolPaintManager::CountBitmapColors(hBitmap, counts));
  int n = 0;
  // The eight pixels are four red, two key and two grey.
  EXPECT_EQ(counts.GetCount(), 3);
  EXPECT_TRUE(counts.Lookup(kUtilityRed, n));
  EXPECT_EQ(n, 4);
  CArray<COLORREF, COLORREF> colors;
  // The return value is the bit depth, more than 8 here and 1 for the monochrome image below; the
  // colours themselves go into the array.
  EXPECT_EQ(CSolPaintManager::CollectBitmapColors(hBitmap, colors, true) > 8, true);
  EXPECT_EQ(colors.GetSize(), 3);
  ::DeleteObject(hBitmap);
  // A palette bitmap gives its table, duplicates removed when asked.
  std::vector<BYTE> bytes = ReadFixture("mono.bmp");
  HBITMAP hMono = CSolPaintManager::ReadBitmapFromBuffer(bytes.data(), DWORD(bytes.size()));
  EXPECT_EQ(CSolPaintManager::CollectBitmapColors(hMono, colors, false), 1);
  // The array still held three colours from the call before, so 2 also shows that old entries are
  // replaced and not added to.
  EXPECT_EQ(colors.GetSize(), 2);
  ::DeleteObject(hMono);
}

TEST(PaintUtilities, IconsLeaveTheTransparentColourOut) {
  SystemSeam seam;
  CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
  HBITMAP hBitmap = MakeSmallBitmap();
  for (bool mapGreys : {false, true}) {
    HICON hIcon = CSolPaintManager::CreateIconFromBitmap(hBitmap, kKey, nullptr, mapGreys);
    ASSERT_NE(hIcon, nullptr);
    // Blue occurs nowhere in the icon, so a blue pixel after drawing is one the icon left alone.
    TestDib target(4, 2, RGB(0, 0, 255));
    ::DrawIconEx(target.hdc, 0, 0, hIcon, 4, 2, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(target.At(0, 0), RGB(0, 0, 255)) << mapGreys;  // transparent
    EXPECT_EQ(target.At(1, 0), kUtilityRed) << mapGreys;
    // Only this pixel depends on mapGreys; the red one beside it stays the same in both rounds.
    EXPECT_EQ(target.At(2, 0), mapGreys ? DistinctSysColor(COLOR_BTNSHADOW) : kGrey);
    ::DestroyIcon(hIcon);
  }
  ::DeleteObject(hBitmap);
}

TEST(PaintUtilities, TransparentBitmapDrawing) {
  HBITMAP hBitmap = MakeSmallBitmap();
  HDC hSource = ::CreateCompatibleDC(nullptr);
  HGDIOBJ hOld = ::SelectObject(hSource, hBitmap);
  CDC source;
  source.Attach(hSource);
  TestDib target(8, 4, RGB(0, 0, 255));
  // Source pixel (x, y) lands at (x + 2, y + 1), unscaled. The key pixels (0, 0) and (1, 1)
  // therefore leave the background visible at (2, 1) and (3, 2).
  CSolPaintManager::DrawTransparentBitmap(target.dc, 2, 1, 4, 2, source, 0, 0, 4, 2, kKey);
  EXPECT_EQ(target.At(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(target.At(3, 1), kUtilityRed);
  EXPECT_EQ(target.At(4, 1), kGrey);
  EXPECT_EQ(target.At(3, 2), RGB(0, 0, 255));
  EXPECT_EQ(target.At(0, 0), RGB(0, 0, 255));
  // Detached before the clean-up below; otherwise the CDC would delete the same DC a second time
  // on leaving scope.
  source.Detach();
  ::SelectObject(hSource, hOld);
  ::DeleteDC(hSource);
  ::DeleteObject(hBitmap);
}

TEST(PaintUtilities, PixelRegionOfAGlyph) {
  // 3 x 2:  1 0 1
  //         1 1 0
  static const uint32_t table[] = {1, 0, 1, 1, 1, 0};
  CSolPaintManagerGlyph glyph(3, 2, 2, table);
  CRgn region;
  CSolPaintManager::CreatePixelRegion(glyph, region, &CSolPaintManager::DefaultPixelRegionFilter, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(bool(::PtInRegion(region, x, y)), table[y * 3 + x] != 0) << x << "," << y;
  CSolPaintManagerGlyph empty;
  CSolPaintManager::CreatePixelRegion(empty, region, &CSolPaintManager::DefaultPixelRegionFilter, 0);
  // The region still held the first glyph's shape, so an empty glyph must also discard what was
  // there and leave no handle.
  EXPECT_EQ(region.GetSafeHandle(), nullptr);
}

}  // namespace
