// The window parts Wine draws with its symbol font, taken from the screen: a caption button, a
// scroll arrow and a check mark must be the symbols' shapes, not the letters ("0 1 r") that
// stand in for them when the font is missing.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// Dark pixels of a rectangle of the screen.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> on;
  bool at(int x, int y) const { return on[static_cast<size_t>(y) * width + x]; }
  int count() const {
    int n = 0;
    for (bool b : on) n += b;
    return n;
  }
};

Ink inkOf(const RECT& r) {
  Ink ink;
  ink.width = r.right - r.left;
  ink.height = r.bottom - r.top;
  ink.on.assign(static_cast<size_t>(ink.width) * ink.height, false);
  HDC screen = GetDC(nullptr);
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      const COLORREF c = GetPixel(screen, r.left + x, r.top + y);
      ink.on[static_cast<size_t>(y) * ink.width + x] = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 90;
    }
  ReleaseDC(nullptr, screen);
  return ink;
}

// The ink's bounding box.
RECT box(const Ink& ink) {
  RECT b = {ink.width, ink.height, -1, -1};
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.at(x, y)) {
        b.left = std::min<LONG>(b.left, x);
        b.top = std::min<LONG>(b.top, y);
        b.right = std::max<LONG>(b.right, x);
        b.bottom = std::max<LONG>(b.bottom, y);
      }
  return b;
}

// Share of ink pixels whose mirror image (within the ink's box) is ink too.
double mirrorShare(const Ink& ink, bool horizontal) {
  const RECT b = box(ink);
  int same = 0, all = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      if (!ink.at(x, y)) continue;
      ++all;
      const int mx = horizontal ? b.left + b.right - x : x, my = horizontal ? y : b.top + b.bottom - y;
      same += ink.at(mx, my);
    }
  return all ? double(same) / all : 0;
}

// Topmost: the pixels are read from the screen, and other test programs' windows may open at the
// same time.
HWND makeWindow() {
  HWND w = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"look", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE,
                           100, 100, 320, 240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  return w;
}

void pump(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
}

}  // namespace

TEST(WindowLook, SymbolsAreDrawnAsSymbols) {
  HWND w = makeWindow();
  ASSERT_NE(w, nullptr);
  HWND check = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 20, 20, 16, 16, w,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  SetForegroundWindow(w);
  pump(500);

  TITLEBARINFO title = {sizeof(title)};
  ASSERT_TRUE(GetTitleBarInfo(w, &title));
  // The close button: the last button at the title bar's right end.
  RECT close = {title.rcTitleBar.right - GetSystemMetrics(SM_CXSIZE), title.rcTitleBar.top,
                title.rcTitleBar.right, title.rcTitleBar.top + GetSystemMetrics(SM_CYSIZE)};
  InflateRect(&close, -3, -3);
  const Ink x = inkOf(close);
  ASSERT_GT(x.count(), 4) << "no close button drawn";
  // An X: the same under both mirrors ("r" is neither).
  EXPECT_GT(mirrorShare(x, true), 0.85);
  EXPECT_GT(mirrorShare(x, false), 0.85);

  SCROLLBARINFO bar = {sizeof(bar)};
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &bar));
  RECT up = {bar.rcScrollBar.left + 2, bar.rcScrollBar.top + 2, bar.rcScrollBar.right - 2,
             bar.rcScrollBar.top + bar.dxyLineButton - 2};
  const Ink arrow = inkOf(up);
  ASSERT_GT(arrow.count(), 2) << "no scroll arrow drawn";
  // A triangle pointing up: symmetric, each row at least as wide as the one above ("5" is not).
  EXPECT_GT(mirrorShare(arrow, true), 0.85);
  const RECT a = box(arrow);
  int previous = 0;
  for (int y = a.top; y <= a.bottom; ++y) {
    int n = 0;
    for (int xx = a.left; xx <= a.right; ++xx) n += arrow.at(xx, y);
    EXPECT_GE(n, previous) << "row " << y;
    previous = n;
  }

  RECT box13;
  GetWindowRect(check, &box13);
  InflateRect(&box13, -1, -1);
  const Ink mark = inkOf(box13);
  ASSERT_GT(mark.count(), 4) << "no check mark drawn";
  // A check: nothing in the upper left quarter of its ink, something in the upper right ("a"
  // has its arc there).
  const RECT m = box(mark);
  const int midX = (m.left + m.right) / 2, midY = (m.top + m.bottom) / 2;
  int upperLeft = 0, upperRight = 0;
  for (int y = m.top; y < midY; ++y)
    for (int xx = m.left; xx <= m.right; ++xx) (xx < midX ? upperLeft : upperRight) += mark.at(xx, y);
  EXPECT_LE(upperLeft, mark.count() / 20);
  EXPECT_GT(upperRight, 0);
  DestroyWindow(w);
}
