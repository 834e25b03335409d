// The flicker-free wrapper: a control that paints in two halves with a pause between shows
// nothing of the first half on the screen before the second is drawn, and its background is
// never erased on WM_ERASEBKGND.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include "platform/mfc/window/CTreeCtrl.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/common/CSolWFF.h"
#include "toolkit/foundation/tests/ToolkitTestSupport.h"

namespace {

const COLORREF kLeft = RGB(200, 0, 0), kRight = RGB(0, 0, 200), kClass = RGB(0, 160, 0);

// What the screen showed at the pause between the halves, read from the window's own DC.
COLORREF gAtPause = CLR_INVALID;

COLORREF ScreenPixel(HWND hwnd, int x, int y) {
  HDC dc = ::GetDC(hwnd);
  COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(hwnd, dc);
  return c;
}

// A control of its own class: it paints its left half, pauses (and looks at the screen), then
// paints its right half; with a DC in wParam it paints into that DC, as common controls do.
LRESULT CALLBACK HalvesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    RECT left = rc, right = rc;
    left.right = right.left = rc.right / 2;
    HBRUSH l = ::CreateSolidBrush(kLeft), r = ::CreateSolidBrush(kRight);
    ::FillRect(dc, &left, l);
    ::GdiFlush();
    ::Sleep(50);
    gAtPause = ScreenPixel(hwnd, 10, 10);
    ::FillRect(dc, &right, r);
    ::DeleteObject(l);
    ::DeleteObject(r);
    if (!wParam) ::EndPaint(hwnd, &ps);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeHalves() {
  static HBRUSH background = ::CreateSolidBrush(kClass);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HalvesProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = background;
  wc.lpszClassName = L"KvHalvesControl";
  ::RegisterClassW(&wc);
  return ::CreateWindowExW(WS_EX_TOPMOST, L"KvHalvesControl", L"", WS_POPUP | WS_VISIBLE, 120, 120, 200, 100,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

void Repaint(HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, TRUE);
  ::UpdateWindow(hwnd);
}

}  // namespace

TEST(FlickerFree, NothingReachesTheScreenUntilThePictureIsComplete) {
  // The plain control shows its first half at the pause: the check sees flicker where it is.
  {
    CWnd plain;
    ASSERT_TRUE(plain.SubclassWindow(MakeHalves()));
    Repaint(plain.m_hWnd);
    Repaint(plain.m_hWnd);
    EXPECT_EQ(gAtPause, kLeft);
    plain.DestroyWindow();
  }
  CSolWFF<CWnd, 1, 1, 1> wrapped;
  ASSERT_TRUE(wrapped.SubclassWindow(MakeHalves()));
  Repaint(wrapped.m_hWnd);
  // The second paint finds the first picture on the screen: at its pause that picture is
  // unchanged, neither erased to the class brush nor half drawn.
  HDC dc = ::GetDC(wrapped.m_hWnd);
  RECT all = {0, 0, 200, 100};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::ReleaseDC(wrapped.m_hWnd, dc);
  Repaint(wrapped.m_hWnd);
  EXPECT_EQ(gAtPause, RGB(255, 255, 255));
  EXPECT_EQ(ScreenPixel(wrapped.m_hWnd, 10, 10), kLeft);
  EXPECT_EQ(ScreenPixel(wrapped.m_hWnd, 190, 90), kRight);
  wrapped.DestroyWindow();
}

TEST(FlickerFree, EraseBackgroundErasesNothing) {
  CSolWFF<CWnd, 1, 1, 1> wrapped;
  ASSERT_TRUE(wrapped.SubclassWindow(MakeHalves()));
  TestDib dib(200, 100, RGB(1, 2, 3));
  EXPECT_EQ(::SendMessageW(wrapped.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dib.hdc), 0), 0);
  EXPECT_EQ(dib.At(50, 50), RGB(1, 2, 3));
  // The class itself would have erased it with its brush.
  EXPECT_NE(::DefWindowProcW(wrapped.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dib.hdc), 0), 0);
  EXPECT_EQ(dib.At(50, 50), kClass);
  wrapped.DestroyWindow();
}

TEST(FlickerFree, AWrappedTreeDrawsItsBackgroundAndItems) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&icc);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(WS_EX_TOPMOST, nullptr, L"tree host", WS_POPUP | WS_VISIBLE, 150, 150, 220, 160,
                              nullptr, nullptr));
  CSolWFF<CTreeCtrl, 1, 1, 1> tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, CRect(0, 0, 200, 140),
                          &parent, 1000));
  HTREEITEM item = tree.InsertItem(L"WWWWWWWW");
  tree.SetRedraw(FALSE);
  tree.SetRedraw(TRUE);
  Repaint(tree.m_hWnd);
  // The background is the window colour, and the item's text is drawn on it.
  EXPECT_EQ(ScreenPixel(tree.m_hWnd, 150, 120), ::GetSysColor(COLOR_WINDOW));
  CRect text;
  tree.GetItemRect(item, &text, TRUE);
  bool drawn = false;
  for (int x = text.left; x < text.right && !drawn; ++x)
    for (int y = text.top; y < text.bottom && !drawn; ++y)
      drawn = ScreenPixel(tree.m_hWnd, x, y) != ::GetSysColor(COLOR_WINDOW);
  EXPECT_TRUE(drawn);
  parent.DestroyWindow();
}
