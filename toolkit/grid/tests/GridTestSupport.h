// What the grid windows' tests share: a top-level frame to hold the windows, a scroll window
// over a canvas of a given size, pumping the queue, and reading the screen under a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/grid/CSolScrollBar.h"
#include "toolkit/grid/CSolScrollWnd.h"
#include "tests/support/MessagePump.h"

// A plain top-level window that holds the windows under test.
struct TestFrame {
  explicit TestFrame(const CRect& rect = CRect(40, 40, 640, 480), DWORD dwStyle = WS_POPUP | WS_VISIBLE) {
    wnd.CreateEx(0, L"STATIC", L"", dwStyle | WS_CLIPCHILDREN, rect, nullptr, 0);
  }
  ~TestFrame() {
    if (wnd.m_hWnd) wnd.DestroyWindow();
  }
  CWnd wnd;
};

// A scroll window over a canvas: pixel lines of 3 and pages of the client size unless set,
// optional toolkit scroll-bar controls for either axis, and a record of what it painted.
class CanvasScrollWnd : public CSolScrollWnd {
public:
  CSize total = CSize(4000, 3000);
  CSize line = CSize(3, 3);
  CSize page = CSize(-1, -1);  // -1: the data area
  bool thumbTrack = true;
  CSolScrollBar* bars[2] = {nullptr, nullptr};
  int paints = 0;
  CPoint paintedOffset = CPoint(-1, -1);

  BOOL CreateChild(CWnd* pParent, const CRect& rect, DWORD dwStyle = WS_HSCROLL | WS_VSCROLL) {
    return CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | dwStyle, rect, pParent, 100);
  }
  CSize GetScrollTotalSize() override { return total; }
  CSize GetScrollLineSize(int) override { return line; }
  CSize GetScrollPageSize(int) override {
    if (page.cx >= 0) return page;
    const CRect data = GetDataRect();
    return CSize(data.Width(), data.Height());
  }
  BOOL IsThumbTrackEnabled(BOOL) override { return thumbTrack; }
  CScrollBar* GetScrollBarCtrl(int nBar) const override {
    return (nBar == SB_HORZ || nBar == SB_VERT) ? bars[nBar] : nullptr;
  }
  void PaintScrollClient(CDC& dc) override {
    ++paints;
    POINT org;
    ::GetViewportOrgEx(dc.GetSafeHdc(), &org);
    paintedOffset = CPoint(-org.x, -org.y);
    // Stripes of 100 pixels across the canvas, so that a shift shows on screen.
    for (int y = 0; y < total.cy && y < 3000; y += 100)
      dc.FillSolidRect(0, y, total.cx, 100, (y / 100) % 2 ? RGB(0, 0, 200) : RGB(200, 200, 0));
  }
};

// The colour of a screen pixel (the test displays show windows as painted).
inline COLORREF ScreenPixel(int x, int y) {
  const HDC hScreen = ::GetDC(nullptr);
  const COLORREF c = ::GetPixel(hScreen, x, y);
  ::ReleaseDC(nullptr, hScreen);
  return c;
}
