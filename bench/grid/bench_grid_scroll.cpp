// Wheel notches over a painted 4,000 × 3,000 canvas (windows build, under Wine): each notch
// scrolled and repainted at once in the toolkit's scroll window with buffered painting, in two
// ways of scrolling (its default, the whole content invalidated after a scroll; and moving the
// pixels, with only the uncovered strip painted through the buffer) and, in the same run, in a
// plain window that moves its pixels with ScrollWindowEx, paints only the uncovered strip and
// sets its vertical bar's position, as any scrolling window does (under Wine the bar's redraw
// is most of a notch: without it the plain window takes about 1 ms).
// Reports the median notch of each as a share of a 60 Hz frame (16.7 ms; target: at most 1)
// and each toolkit way's ratio to the plain window (target: at most 1.5, for the way that moves
// the pixels as the plain window does).
//
//   bench_grid_scroll [NOTCHES]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CDC.h"
#include "toolkit/grid/CSolScrollWnd.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kTile = 100;
constexpr int kLinesPerNotch = 3, kLine = 20;

// The canvas's tiles that meet the clip box of the DC (content coordinates).
void PaintCanvas(HDC hDC) {
  RECT clip;
  ::GetClipBox(hDC, &clip);
  const HGDIOBJ hOld = ::SelectObject(hDC, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(hDC, TRANSPARENT);
  for (int y = std::max(0, int(clip.top) / kTile * kTile); y < std::min(kHeight, int(clip.bottom));
       y += kTile)
    for (int x = std::max(0, int(clip.left) / kTile * kTile); x < std::min(kWidth, int(clip.right));
         x += kTile) {
      const bool dark = ((x + y) / kTile) % 2 != 0;
      const RECT tile = {x, y, x + kTile, y + kTile};
      ::SetBkColor(hDC, dark ? RGB(40, 80, 160) : RGB(230, 230, 200));
      ::ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &tile, nullptr, 0, nullptr);
      wchar_t text[24];
      const int n = std::swprintf(text, 24, L"%d,%d", x / kTile, y / kTile);
      ::SetTextColor(hDC, dark ? RGB(255, 255, 255) : RGB(0, 0, 0));
      ::TextOutW(hDC, x + 30, y + 42, text, n);
    }
  ::SelectObject(hDC, hOld);
}

class CCanvas : public CSolScrollWnd {
public:
  CSize GetScrollTotalSize() override { return CSize(kWidth, kHeight); }
  CSize GetScrollLineSize(int) override { return CSize(kLine, kLine); }
  CSize GetScrollPageSize(int) override {
    const CRect data = GetDataRect();
    return CSize(data.Width(), data.Height());
  }
  int GetWheelLines(UINT, short, int, int) override { return kLinesPerNotch; }
  void PaintScrollClient(CDC& dc) override { PaintCanvas(dc.GetSafeHdc()); }
};

// The plain window: its own vertical position, moved pixels and the strip painted.
int g_plainPos = 0;

LRESULT CALLBACK PlainProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(hWnd, &ps);
    ::SetViewportOrgEx(hDC, 0, -g_plainPos, nullptr);
    PaintCanvas(hDC);
    ::EndPaint(hWnd, &ps);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const int notches = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"KaviroBenchPlainCanvas";
  ::RegisterClassW(&wc);
  CWnd frame;
  frame.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1060, 560), nullptr,
                 0);
  // The two toolkit windows lie one over the other and are shown in turn.
  CCanvas canvas, blitting;
  for (CCanvas* c : {&canvas, &blitting})
    c->CreateEx(0, nullptr, L"", WS_CHILD | WS_HSCROLL | WS_VSCROLL, CRect(10, 10, 520, 550), &frame,
                c == &canvas ? 1 : 2);
  blitting.SetSwitch(CSolScrollWnd::kBlitOnScroll, true);
  blitting.SetSwitch(CSolScrollWnd::kInvalidateOnScroll, false);
  const HWND plain = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 540, 10,
                                       510, 540, frame.m_hWnd, nullptr, wc.hInstance, nullptr);
  ::SetScrollRange(plain, SB_VERT, 0, kHeight - 540, FALSE);
  ::UpdateWindow(plain);

  // Notches of one toolkit window, shown alone on its side, and of the plain window beside it.
  const auto run = [&](CCanvas& c, std::vector<double>& toolkit, std::vector<double>& plainTimes) {
    c.ShowWindow(SW_SHOW);
    c.UpdateScrollBars();
    c.UpdateWindow();
    for (int i = 0; i < notches; ++i) {
      // Down for the first half, back up for the second, one notch at a time in each window.
      const short delta = i < notches / 2 ? -WHEEL_DELTA : WHEEL_DELTA;
      auto t0 = std::chrono::steady_clock::now();
      c.OnMouseWheelScroll(0, delta, 0, 0);
      c.UpdateWindow();
      ::GdiFlush();
      toolkit.push_back(Ms(t0));

      t0 = std::chrono::steady_clock::now();
      const int step = (delta < 0 ? 1 : -1) * kLinesPerNotch * kLine;
      const int pos = std::clamp(g_plainPos + step, 0, kHeight - 540);
      ::ScrollWindowEx(plain, 0, g_plainPos - pos, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
      g_plainPos = pos;
      ::SetScrollPos(plain, SB_VERT, pos, TRUE);
      ::UpdateWindow(plain);
      ::GdiFlush();
      plainTimes.push_back(Ms(t0));
    }
    c.ShowWindow(SW_HIDE);
  };
  std::vector<double> invalidating, blitted, plainA, plainB;
  run(canvas, invalidating, plainA);
  run(blitting, blitted, plainB);
  plainA.insert(plainA.end(), plainB.begin(), plainB.end());
  const double frameMs = 1000.0 / 60.0;
  const double a = Median(invalidating), c = Median(blitted), b = Median(plainA);
  std::printf("notches %d\n", notches);
  std::printf(
      "toolkit scroll window, content invalidated after a scroll (its default): median %.3f ms a notch, "
      "%.2f of a 60 Hz frame, %.2f times the plain window\n",
      a, a / frameMs, b > 0 ? a / b : 0);
  std::printf(
      "toolkit scroll window, pixels moved and the strip painted through the buffer: median %.3f ms a "
      "notch, %.2f of a 60 Hz frame, %.2f times the plain window\n",
      c, c / frameMs, b > 0 ? c / b : 0);
  std::printf("plain ScrollWindowEx window: median %.3f ms a notch, %.2f of a 60 Hz frame\n", b, b / frameMs);
  std::printf(
      "targets: at most one frame a notch; the pixel-moving way at most 1.5 times the plain window\n");
  ::DestroyWindow(plain);
  canvas.DestroyWindow();
  blitting.DestroyWindow();
  frame.DestroyWindow();
  return 0;
}
