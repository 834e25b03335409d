// The reader's tool bars (windows build, under Wine), with the project's own pictures drawn
// beside the program (tools/gen/skin_pictures.py).
//
//   wine bench_reader_bars.exe [ROUNDS]
// Puts both bars of the wide class over a 1280-pixel host window and repaints each ROUNDS times
// (200 by default): the bar with all its buttons, then both sliders, each painted at once. Then
// drags the page slider of 240 pages ROUNDS times by one step: the mouse move, the position, the
// 10449 message the bar handles (the page edit's text) and the slider's repaint; then the same
// with the value tip following the thumb. Prints the medians and the slowest (the targets: a bar
// repaint under 4 ms, a drag step under 1 ms). The bottom bar's repaint is also timed followed by
// the queue going idle, as a message loop runs it. Options after ROUNDS: --plain measures the bars
// without their layering (colour key), for comparison; --parts prints where a bottom bar repaint
// goes (the bar alone, each child window alone, a slider step's paint, the page edit's text).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFullScreenBottomTool.h"
#include "reader/CFullScreenTool.h"
#include "reader/skin/CBitmapSlider.h"
#include "reader/skin/CSliderTooltip.h"

namespace {

void Repaint(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

struct Result {
  double median = 0, slowest = 0;
};

template <typename F>
Result Time(int rounds, F step) {
  std::vector<double> samples;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    step(i);
    samples.push_back(Ms(t0));
  }
  Result r;
  r.median = Median(samples);
  for (double s : samples) r.slowest = std::max(r.slowest, s);
  return r;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;
  CWinApp app{L"bench_reader_bars"};
  CWnd host;
  RECT r = {0, 0, 1280, 700};
  ::AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  if (!host.CreateEx(0, AfxRegisterWndClass(0), L"bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                     CRect(0, 0, r.right - r.left, r.bottom - r.top), nullptr, 0))
    return 1;
  CFullScreenTool top(&host, L"", 2);
  top.readerMode = 1;
  CFullScreenBottomTool bottom(&host, L"", 4);
  bottom.readerMode = 1;
  bottom.pageCount = 240;
  if (!top.CreateBar(&host) || !bottom.CreateBar(&host)) return 1;
  top.SetWindowPos(nullptr, 0, 0, 1280, top.m_bitmapHeight, SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  bottom.SetWindowPos(nullptr, 0, 600, 1280, bottom.m_bitmapHeight,
                      SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  PumpMessages();
  if (top.WidthClass() != 2 || bottom.WidthClass() != 2 || !top.BackgroundBitmap() ||
      !bottom.BackgroundBitmap()) {
    std::printf("the bars' wide pictures are missing beside the program\n");
    return 1;
  }

  const auto flag = [&](const wchar_t* name) {
    for (int i = 2; i < argc; ++i)
      if (wcscmp(argv[i], name) == 0) return true;
    return false;
  };
  if (flag(L"--plain")) {
    top.SetTransparency(255, 0, FALSE);
    bottom.SetTransparency(255, 0, FALSE);
    PumpMessages();
  }
  const Result topPaint = Time(rounds, [&](int) { Repaint(top.m_hWnd); });
  // The bar's paint repaints both sliders (and the edits over it).
  const Result bottomPaint = Time(rounds, [&](int) { Repaint(bottom.m_hWnd); });

  if (flag(L"--parts")) {
    // Where a bottom bar repaint goes: the bar alone, then each child window alone.
    const auto alone = [&](const char* name, HWND w) {
      const Result r = Time(rounds, [&](int) {
        ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN);
        PumpMessages();
      });
      std::printf("  %-24s median %.3f ms\n", name, r.median);
    };
    alone("bar without children", bottom.m_hWnd);
    alone("page slider", bottom.m_pageSlider.m_hWnd);
    alone("zoom slider", bottom.m_zoomSlider.m_hWnd);
    alone("page edit", bottom.m_pageEdit.m_hWnd);
    alone("search edit", bottom.m_searchEdit.m_hWnd);
    alone("zoom text", bottom.m_zoomText.m_hWnd);
    CBitmapSlider& s = bottom.m_pageSlider;
    const Result pos = Time(rounds, [&](int i) {
      s.SetPos(2 + i % 238);
      s.UpdateWindow();
    });
    std::printf("  %-24s median %.3f ms\n", "slider SetPos + paint", pos.median);
    const Result text = Time(rounds, [&](int i) {
      bottom.m_pageEdit.SetWindowText(CString(std::to_wstring(2 + i % 238).c_str()));
      PumpMessages();
      bottom.m_pageEdit.UpdateWindow();
    });
    std::printf("  %-24s median %.3f ms\n", "page edit text + paint", text.median);
  }
  // As a message loop runs it: the repaint, then the queue going idle, where Wine copies what was
  // drawn to the screen once (without it every window's end of paint copies the whole bar again
  // once the program has not been idle for 50 ms).
  const Result bottomIdle = Time(rounds, [&](int) {
    Repaint(bottom.m_hWnd);
    PumpMessages();
  });

  CBitmapSlider& slider = bottom.m_pageSlider;
  const int y = slider.m_nThumbHeight / 2;
  const auto dragSteps = [&] {
    slider.SetPos(1);
    slider.UpdateWindow();
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(slider.Pixel(1), y));
    PumpMessages();
    const Result r = Time(rounds, [&](int i) {
      const int position = 2 + i % 238;
      slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(slider.Pixel(position), y));
      PumpMessages();  // the posted 10449: the page edit's text
      slider.UpdateWindow();
    });
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(slider.Pixel(2), y));
    PumpMessages();
    return r;
  };
  // The step itself (position, 10449, repaint), then with the value tip following the thumb.
  CSliderTooltip* tip = slider.m_pTooltip;
  slider.m_pTooltip = nullptr;
  const Result drag = dragSteps();
  slider.m_pTooltip = tip;
  const Result dragWithTip = dragSteps();
  std::printf("top bar repaint: median %.3f ms, slowest %.3f ms (target under 4 ms)\n", topPaint.median,
              topPaint.slowest);
  std::printf("bottom bar and sliders repaint: median %.3f ms, slowest %.3f ms (target under 4 ms)\n",
              bottomPaint.median, bottomPaint.slowest);
  std::printf("bottom bar and sliders repaint, then idle: median %.3f ms, slowest %.3f ms\n",
              bottomIdle.median, bottomIdle.slowest);
  std::printf("page slider drag step: median %.3f ms, slowest %.3f ms (target under 1 ms)\n", drag.median,
              drag.slowest);
  std::printf("the same with the value tip following: median %.3f ms, slowest %.3f ms\n", dragWithTip.median,
              dragWithTip.slowest);
  top.DestroyWindow();
  bottom.DestroyWindow();
  host.DestroyWindow();
  return topPaint.median < 4 && bottomPaint.median < 4 && drag.median < 1 ? 0 : 2;
}
