// The help window over a page window: the size of the page area, the content kind's picture
// scaled into it (a missing picture leaves white), Escape and Enter leaving it open and its close
// clearing the page window's pointer.
#include <gtest/gtest.h>
#include <windows.h>

#include <gdiplus.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "panels/CHelpDlg.h"

namespace {

// GDI+ stays started for as long as the object lives. The test declares it before any bitmap or
// graphics object, so those are destroyed first, as GDI+ requires before shutdown.
struct GdiplusOn {
  ULONG_PTR token = 0;
  GdiplusOn() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
  ~GdiplusOn() { Gdiplus::GdiplusShutdown(token); }
};

void PumpHelp(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  // The difference is read as signed, so the wait survives the tick counter's wrap: with until at
  // 0x10 and the clock at 0xFFFFFFF0 it gives 32 ms left, where comparing the two values directly
  // would end the loop at once.
  while (int(until - ::GetTickCount()) > 0) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      CWnd* target = CWnd::FromHandle(msg.hwnd);
      // The dialog's own key handling, as the program's message loop gives it.
      HWND top = ::GetAncestor(msg.hwnd, GA_ROOT);
      CWnd* root = top ? CWnd::FromHandle(top) : nullptr;
      // FromHandle returns the object already attached to the handle, so this virtual call reaches
      // the dialog's own class. A message it consumes is not dispatched.
      if (root && root->PreTranslateMessage(&msg)) continue;
      (void)target;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
}

}  // namespace

TEST(HelpWindow, TakesThePageAreaStaysOnEscapeAndEnterAndClosesWithItsButton) {
  GdiplusOn gdiplus;
  CWnd page;
  page.CreateEx(0, nullptr, L"page window", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr);
  for (int kind : {0, 13}) {
    CHelpDlg::ContentKind() = kind;
    CWnd* pointer = nullptr;
    auto* help = new CHelpDlg(0, 0, 640, 480, &page);
    help->m_ppOwnerPointer = &pointer;
    ASSERT_TRUE(help->Create(CHelpDlg::kTemplateId, &page));
    pointer = help;
    help->ShowWindow(SW_SHOW);
    RECT r = {};
    help->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    // The two passes expect opposite results: kind 0 must have a picture path, kind 13 must have
    // none.
    EXPECT_EQ(help->m_picturePath.IsEmpty(), kind == 13);
    if (kind == 0) {
      EXPECT_NE(std::wstring(help->m_picturePath).find(L"Help\\img_help_common2.png"), std::wstring::npos);
      // A red picture twice as wide as the client area and as high: drawn at half size, centred
      // vertically on white.
      RECT client = {};
      help->GetClientRect(&client);
      const int w = client.right, h = client.bottom;
      wchar_t folder[MAX_PATH] = {};
      ::GetTempPathW(MAX_PATH, folder);
      const std::wstring path = std::wstring(folder) + L"kv-help-picture.png";
      {
        // For a client area of 640 by 480 the picture is 1280 by 480. Fitting the width halves it
        // to 640 by 240, leaving white bands 120 high, so the red runs from h / 4 to 3 * h / 4.
        Gdiplus::Bitmap picture(2 * w, h, PixelFormat24bppRGB);
        Gdiplus::Graphics g(&picture);
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 220, 0, 0));
        g.FillRectangle(&red, 0, 0, 2 * w, h);
        CLSID png = {};
        UINT count = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&count, &size);
        // The buffer is sized in bytes because GDI+ puts the strings the entries point to behind
        // the array, so count entries alone would be too small.
        std::vector<BYTE> buffer(size);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, size, codecs);
        for (UINT i = 0; i < count; ++i)
          if (std::wstring(codecs[i].MimeType) == L"image/png") png = codecs[i].Clsid;
        ASSERT_EQ(picture.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
      }
      help->m_picturePath = path.c_str();
      help->Invalidate();
      PumpHelp(300);
      kvgui::Image image;
      ASSERT_TRUE(kvgui::Capture(help->m_hWnd, true, image));
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\help-window.png");
      // The probes below use client coordinates, so the capture has to be exactly as wide as the
      // client area.
      ASSERT_EQ(image.width, w);
      auto at = [&](int x, int y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; };
      // Probing four pixels to either side of an edge keeps clear of colours blended by the
      // scaling.
      EXPECT_EQ(at(w / 2, h / 4 - 4), 0xFFFFFFu);
      EXPECT_EQ(at(w / 2, h / 4 + 4), 0xDC0000u);
      EXPECT_EQ(at(w / 2, 3 * h / 4 - 4), 0xDC0000u);
      EXPECT_EQ(at(w / 2, 3 * h / 4 + 4), 0xFFFFFFu);
      EXPECT_EQ(at(2, h / 2), 0xDC0000u);
      ::DeleteFileW(path.c_str());
    }
    for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
      ::PostMessageW(help->m_hWnd, WM_KEYDOWN, key, 0);
      PumpHelp(100);
      EXPECT_NE(pointer, nullptr) << key;
    }
    ::SendMessageW(pointer->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(pointer, nullptr);
  }
  page.DestroyWindow();
}
