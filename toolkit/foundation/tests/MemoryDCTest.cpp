// The double-buffer DC over memory targets and a printer DC.
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "ToolkitTestSupport.h"
#include "platform/mfc/window/CWnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const COLORREF kMemoryWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

TEST(MemoryDC, BufferedDrawingLandsWhereItWasDrawn) {
  TestDib target(100, 80);
  target.dc.SetBkColor(kBlue);
  {
    CRect area(30, 20, 70, 60);
    CSolMemoryDC dc(&target.dc, &area, 0x03);
    ASSERT_TRUE(dc.IsBuffered());
    dc.FillSolidRect(40, 30, 10, 10, kRed);
    // Nothing reaches the target before the flush.
    EXPECT_EQ(target.At(45, 35), kMemoryWhite);
  }
  EXPECT_EQ(target.At(40, 30), kRed);
  EXPECT_EQ(target.At(49, 39), kRed);
  EXPECT_EQ(target.At(50, 40), kBlue);  // the background fill of the rest of the area
  EXPECT_EQ(target.At(30, 20), kBlue);
  EXPECT_EQ(target.At(69, 59), kBlue);
  EXPECT_EQ(target.At(29, 20), kMemoryWhite);  // outside the area
  EXPECT_EQ(target.At(70, 59), kMemoryWhite);
}

// The picture lands where it was drawn on a target with a moved origin or a mirrored layout,
// also when the drawing left the buffer's own origins moved.
TEST(MemoryDC, MappedTargetAndRightToLeftLayoutCopyBackInPlace) {
  struct Case {
    const char* what;
    DWORD layout;
    CPoint origin;
    bool drawingMovesOrigins;
  } cases[] = {{"right-to-left", LAYOUT_RTL, CPoint(0, 0), false},
               {"moved origin", 0, CPoint(-15, -5), false},
               {"both", LAYOUT_RTL, CPoint(-15, -5), false},
               {"origins left moved by the drawing", 0, CPoint(0, 0), true},
               {"all of them", LAYOUT_RTL, CPoint(-15, -5), true}};
  for (const Case& c : cases) {
    TestDib direct(100, 80), buffered(100, 80);
    for (TestDib* t : {&direct, &buffered}) {
      ::SetLayout(t->hdc, c.layout);
      t->dc.SetViewportOrg(c.origin.x, c.origin.y);
      t->dc.SetBkColor(kBlue);
    }
    const CRect area(20, 10, 80, 50);
    direct.dc.FillSolidRect(&area, kBlue);
    direct.dc.FillSolidRect(25, 15, 12, 6, kRed);
    {
      CSolMemoryDC dc(&buffered.dc, &area, 0x03);
      dc.FillSolidRect(25, 15, 12, 6, kRed);
      if (c.drawingMovesOrigins) {
        dc.SetWindowOrg(3, 7);
        dc.SetViewportOrg(9, 4);
      }
    }
    int differences = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) differences += direct.At(x, y) != buffered.At(x, y);
    EXPECT_EQ(differences, 0) << c.what;
    if (differences) {
      for (int y : {12, 18, 30}) {
        std::string a, b;
        for (int x = 0; x < 100; ++x) {
          a += direct.At(x, y) == kRed ? 'R' : direct.At(x, y) == kBlue ? 'B' : '.';
          b += buffered.At(x, y) == kRed ? 'R' : buffered.At(x, y) == kBlue ? 'B' : '.';
        }
        printf("%2d %s\n   %s\n", y, a.c_str(), b.c_str());
      }
    }
  }
}

// A paint of nothing (a window squeezed to no width or height) leaves the target as it was,
// whatever is drawn.
TEST(MemoryDC, AnEmptyAreaDrawsNothingOnTheTarget) {
  for (const CRect& area : {CRect(30, 20, 30, 60), CRect(30, 20, 70, 20), CRect(0, 0, 0, 0)}) {
    TestDib target(100, 80);
    target.dc.SetBkColor(kBlue);
    {
      CSolMemoryDC dc(&target.dc, &area, 0x03);
      dc.FillSolidRect(0, 0, 100, 80, kRed);
    }
    int changed = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) changed += target.At(x, y) != kMemoryWhite;
    EXPECT_EQ(changed, 0) << area.left << "," << area.top << "," << area.right << "," << area.bottom;
  }
}

TEST(MemoryDC, Dib32BitsWhileBuffered) {
  TestDib target(40, 30);
  CRect area(0, 0, 40, 30);
  CSolMemoryDC dc(&target.dc, &area, 0x0B);
  ASSERT_TRUE(dc.IsBuffered());
  ASSERT_NE(dc.GetBits(), nullptr);
  dc.FillSolidRect(0, 0, 1, 1, kRed);
  ::GdiFlush();
  // Bottom-up rows: the top-left pixel is the first of the last row.
  const uint32_t* bits = static_cast<const uint32_t*>(dc.GetBits());
  EXPECT_EQ(bits[29 * 40] & 0xFFFFFF, 0xFF0000u);
  dc.Flush();
  EXPECT_EQ(dc.GetBits(), nullptr);
  EXPECT_EQ(target.At(0, 0), kRed);
}

TEST(MemoryDC, ASecondFlushCopiesNothing) {
  TestDib target(40, 30);
  CRect area(0, 0, 40, 30);
  CSolMemoryDC dc(&target.dc, &area, 0x01);
  dc.FillSolidRect(0, 0, 40, 30, kRed);
  dc.Flush();
  EXPECT_EQ(target.At(5, 5), kRed);
  target.dc.FillSolidRect(0, 0, 40, 30, kMemoryWhite);
  dc.Flush();
  EXPECT_EQ(target.At(5, 5), kMemoryWhite);
  // Release throws the picture away.
  dc.Init(&target.dc, &area, 0x01);
  dc.FillSolidRect(0, 0, 40, 30, kRed);
  dc.Release();
  EXPECT_EQ(target.At(5, 5), kMemoryWhite);
}

TEST(MemoryDC, WithoutItsDibSectionItDrawsStraightToTheTarget) {
  TestDib target(40, 30);
  CRect area(0, 0, 40, 30);
  CSolMemoryDC::PFNCREATEDIBSECTION saved = CSolMemoryDC::DibSectionFunction();
  CSolMemoryDC::DibSectionFunction() = [](HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) -> HBITMAP {
    return nullptr;
  };
  {
    CSolMemoryDC dc(&target.dc, &area, 0x0B);
    EXPECT_FALSE(dc.IsBuffered());
    EXPECT_EQ(dc.GetBits(), nullptr);
    dc.FillSolidRect(2, 2, 4, 4, kRed);
    EXPECT_EQ(target.At(3, 3), kRed);
  }
  CSolMemoryDC::DibSectionFunction() = saved;
  EXPECT_EQ(target.At(3, 3), kRed);
  EXPECT_EQ(target.At(10, 10), kMemoryWhite);
}

TEST(MemoryDC, APrinterIsDrawnOnDirectly) {
  // The prefix's test printer, on Wine's PostScript driver.
  HDC hPrinter = ::CreateDCW(L"WINSPOOL", L"Kaviro Test PostScript", nullptr, nullptr);
  if (!hPrinter) GTEST_SKIP() << "no test printer in this prefix";
  EXPECT_EQ(::GetDeviceCaps(hPrinter, TECHNOLOGY), DT_RASPRINTER);
  CDC printer;
  printer.Attach(hPrinter);
  printer.m_bPrinting = TRUE;
  CRect area(0, 0, 100, 100);
  CSolMemoryDC dc(&printer, &area, 0x03);
  EXPECT_FALSE(dc.IsBuffered());
  EXPECT_EQ(dc.m_hDC, printer.m_hDC);
  EXPECT_TRUE(dc.IsPrinting());
  dc.Flush();
  EXPECT_NE(dc.m_hDC, printer.m_hDC);  // the borrowed handle is given back
}

// A window whose WM_PAINT draws through the buffered-paint helper.
class BufferedPaintWnd : public CWnd {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    SolPaintBuffered(this, [this](CDC& dc, const CRect& client) {
      ++paints;
      seen = client;
      buffered = static_cast<CSolMemoryDC&>(dc).IsBuffered();
      dc.FillSolidRect(&client, kRed);
    });
    return 0;
  }
  int paints = 0;
  CRect seen;
  bool buffered = false;
};

TEST(MemoryDC, BufferedPaintDrawsTheClientAreaAndEndsThePaint) {
  BufferedPaintWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
  wnd.Invalidate(FALSE);
  wnd.UpdateWindow();
  EXPECT_EQ(wnd.paints, 1);
  EXPECT_EQ(wnd.seen, CRect(0, 0, 60, 40));
  EXPECT_TRUE(wnd.buffered);
  HDC hdc = ::GetDC(wnd.GetSafeHwnd());
  EXPECT_EQ(::GetPixel(hdc, 0, 0), kRed);  // the buffer reached the window
  EXPECT_EQ(::GetPixel(hdc, 59, 39), kRed);
  ::ReleaseDC(wnd.GetSafeHwnd(), hdc);
  CRect pending;
  EXPECT_FALSE(wnd.GetUpdateRect(&pending));  // the paint was ended: nothing left to paint
  // An empty client area draws nothing, and the paint still ends.
  wnd.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  wnd.SendMessage(WM_PAINT, 0, 0);
  EXPECT_EQ(wnd.paints, 1);
  EXPECT_FALSE(wnd.GetUpdateRect(&pending));
  wnd.DestroyWindow();
}

TEST(MemoryDC, NullTargetStaysIdle) {
  CSolMemoryDC dc(nullptr, nullptr, 0x03);
  EXPECT_FALSE(dc.IsBuffered());
  EXPECT_EQ(dc.m_hDC, nullptr);
  dc.Flush();
}

}  // namespace
