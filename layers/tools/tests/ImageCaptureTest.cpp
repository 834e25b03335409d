// The image-capture tool on a window that shows a known pattern: the bitmap it leaves on the
// clipboard, the notice that follows every gesture, and the gestures that copy nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "layers/rules/ToolRules.h"
#include "layers/tests/LayersTestSupport.h"
#include "layers/tools/CToolImageCapture.h"

namespace {

struct CaptureHost {
  CLayersTestApp app;
  CLayerTestHost window;
  CaptureHost() {
    window.paintPattern = true;
    EXPECT_TRUE(window.Make(300, 200));
    window.UpdateWindow();
    PumpPending();
  }
  ~CaptureHost() {
    if (window.m_hWnd) window.DestroyWindow();
  }
  // One gesture from `from` to `to` (the moves and the release wait in the queue as the mouse
  // would send them).
  void Drag(POINT from, POINT to, bool shift = false) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    const BYTE shiftWas = keys[VK_SHIFT];
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    window.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    window.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    window.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    CToolImageCapture tool(nullptr, &window);
    EXPECT_TRUE(tool.OnLButtonDown(MK_LBUTTON, from));
    keys[VK_SHIFT] = shiftWas;
    ::SetKeyboardState(keys);
    window.UpdateWindow();
  }
  int CaptureNotices() const {
    int n = 0;
    for (const auto& c : window.hostCodes)
      if (c.first == kBookReaderCommand && c.second == kCaptureDone) ++n;
    return n;
  }
};

void PutText(const wchar_t* text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(::GlobalLock(block), text, bytes);
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_UNICODETEXT, block);
  ::CloseClipboard();
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return L"<busy>";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(::GlobalLock(data));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

// The clipboard's bitmap as 0x00RRGGBB rows from the top; width and height receive its size.
std::vector<DWORD> ClipboardBitmap(int* width, int* height) {
  std::vector<DWORD> pixels;
  *width = *height = 0;
  if (!::OpenClipboard(nullptr)) return pixels;
  if (HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))) {
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof info, &info);
    *width = info.bmWidth;
    *height = info.bmHeight;
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), &header, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
  }
  ::CloseClipboard();
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// What the screen shows of the window's client at (x, y), width x height, the same way.
std::vector<DWORD> ScreenArea(CWnd* window, int x, int y, int width, int height) {
  HDC source = ::GetDC(window->m_hWnd);
  HDC memory = ::CreateCompatibleDC(source);
  HBITMAP bitmap = ::CreateCompatibleBitmap(source, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  ::GetDIBits(memory, bitmap, 0, height, pixels.data(), &header, DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window->m_hWnd, source);
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// The test pattern over that area, the same way.
std::vector<DWORD> PatternArea(int x, int y, int width, int height) {
  std::vector<DWORD> pixels;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const COLORREF c = PatternAt(x + column, y + row);
      pixels.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
  return pixels;
}

TEST(ImageCapture, ABandPutsTheAreaInsideItsFrameOnTheClipboard) {
  CaptureHost host;
  const std::vector<DWORD> before = ScreenArea(&host.window, 12, 12, 95, 45);
  PutText(L"before");
  host.Drag({10, 10}, {110, 60});
  int width = 0, height = 0;
  const std::vector<DWORD> copied = ClipboardBitmap(&width, &height);
  EXPECT_EQ(width, 95);
  EXPECT_EQ(height, 45);
  ASSERT_EQ(copied.size(), before.size());
  EXPECT_EQ(copied, before);  // what the screen showed there, without the band's frame
  EXPECT_EQ(copied, PatternArea(12, 12, 95, 45));
  EXPECT_EQ(host.CaptureNotices(), 1);
  // The window was repainted: the frame is gone.
  EXPECT_EQ(ScreenArea(&host.window, 4, 4, 112, 62), PatternArea(4, 4, 112, 62));
}

TEST(ImageCapture, ShiftKeepsTheBandSquareAndTheWindowEdgeCutsIt) {
  CaptureHost host;
  host.Drag({10, 10}, {70, 30}, true);  // side (60 + 20) / 2 = 40
  int width = 0, height = 0;
  ClipboardBitmap(&width, &height);
  EXPECT_EQ(width, 35);
  EXPECT_EQ(height, 35);
  host.Drag({250, 150}, {400, 300});  // cut at 300 x 200
  ClipboardBitmap(&width, &height);
  EXPECT_EQ(width, 45);
  EXPECT_EQ(height, 45);
  EXPECT_EQ(host.CaptureNotices(), 2);
}

TEST(ImageCapture, ATinyBandOrAClickCopiesNothingButStillNotifies) {
  CaptureHost host;
  PutText(L"kept");
  host.Drag({10, 10}, {15, 80});  // 5 pixels wide: nothing inside the frame
  EXPECT_EQ(ClipboardText(), L"kept");
  host.Drag({40, 40}, {40, 40});
  EXPECT_EQ(ClipboardText(), L"kept");
  EXPECT_EQ(host.CaptureNotices(), 2);
}

TEST(ImageCapture, AClipboardAnotherThreadHoldsOpenIsLeftAloneWithoutWaiting) {
  CaptureHost host;
  PutText(L"held");
  std::atomic<int> state{0};
  std::thread holder([&] {
    if (!::OpenClipboard(nullptr)) {
      state = -1;
      return;
    }
    state = 1;
    while (state == 1) ::Sleep(5);
    ::CloseClipboard();
  });
  while (state == 0) ::Sleep(5);
  ASSERT_EQ(state.load(), 1);
  // Windows keeps the clipboard to the thread that opened it; a Wine whose clipboard a second
  // thread of the process may open too cannot show the refusal here.
  const bool exclusive = !::OpenClipboard(nullptr);
  if (!exclusive) ::CloseClipboard();
  const DWORD start = ::GetTickCount();
  host.Drag({10, 10}, {110, 60});
  EXPECT_LT(::GetTickCount() - start, 3000u);
  state = 2;
  holder.join();
  if (exclusive)
    EXPECT_EQ(ClipboardText(), L"held");
  else
    std::printf("the clipboard opened from a second thread: the refusal is not seen here\n");
  EXPECT_EQ(host.CaptureNotices(), 1);
}

}  // namespace
