// A frame docking 20 toolkit bars in 6 rows over 2 rings (windows build, under Wine): each
// step resizes the frame and lays it out again (the bars' row fitting, the dock bars' rows, the
// rings) and repaints it; a splitter step moves a row splitter by a pixel and lays the frame out
// as a live drag would. In the same run a plain window moves 20 child windows into rows with
// one DeferWindowPos batch and repaints. Reports the medians as shares of a 60 Hz frame (16.7
// ms; target: at most 1) and the ratios.
//
//   bench_dock_relayout [STEPS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"

namespace {

class BenchApp : public CWinApp {
public:
  BenchApp() : CWinApp(L"KaviroDockBench") {}
};

// The rows: dock bar id, ring and number of bars.
struct Row {
  UINT nID;
  int nRing;
  int nBars;
};
const Row kRows[] = {{AFX_IDW_DOCKBAR_TOP, 0, 3},    {AFX_IDW_DOCKBAR_TOP, 0, 3},
                     {AFX_IDW_DOCKBAR_BOTTOM, 0, 4}, {AFX_IDW_DOCKBAR_LEFT, 0, 3},
                     {AFX_IDW_DOCKBAR_RIGHT, 0, 3},  {AFX_IDW_DOCKBAR_LEFT, 1, 4}};

// The plain window's rows: the same counts, moved in one batch.
void PlainLayout(HWND hParent, const std::vector<HWND>& children) {
  RECT rc;
  ::GetClientRect(hParent, &rc);
  HDWP hDWP = ::BeginDeferWindowPos(int(children.size()));
  size_t k = 0;
  int y = 0;
  for (const Row& row : kRows) {
    const int w = std::max<int>(rc.right / row.nBars, 1);
    for (int i = 0; i < row.nBars && k < children.size(); i++, k++)
      hDWP = ::DeferWindowPos(hDWP, children[k], nullptr, i * w, y, w, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    y += 60;
  }
  ::EndDeferWindowPos(hDWP);
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(4, std::atoi(argv[1])) : 60;
  BenchApp app;
  auto* frame = new CFrameWnd;
  frame->Create(nullptr, L"Docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
  FrameEnableDocking(frame, CBRS_ALIGN_ANY, true);
  std::vector<CSolControlBar*> bars;
  CSolControlBar* pSplitterBar = nullptr;
  for (const Row& row : kRows) {
    CSolDockBar* pDock = CSolDockBar::FindDockBar(frame, row.nRing, row.nID, true);
    CRect previous(0, 0, 0, 0);
    for (int i = 0; i < row.nBars && pDock; i++) {
      auto* bar = new CSolControlBar;
      bar->m_bAutoDelete = TRUE;
      bar->Create(L"Bar", frame, UINT(0x7300 + bars.size()));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      bar->m_nHorzThickness = bar->m_nVertThickness = 60;
      if (i == 0) {
        pDock->DockControlBarAt(bar, nullptr, false);
      } else {
        // Beside the previous bar of the row.
        CRect beside = previous;
        beside.OffsetRect(previous.Width() / 2, previous.Height() / 4);
        pDock->DockControlBarAt(bar, &beside, false);
      }
      frame->RecalcLayout();
      bar->GetWindowRect(&previous);
      if (!pSplitterBar) pSplitterBar = bar;
      bars.push_back(bar);
    }
  }
  frame->RecalcLayout();
  PumpMessages();

  CWnd plain;
  plain.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(920, 0, 1820, 700),
                 nullptr, 0);
  std::vector<HWND> children;
  for (int i = 0; i < 20; i++)
    children.push_back(::CreateWindowExW(0, L"STATIC", L"Bar", WS_CHILD | WS_VISIBLE | SS_SUNKEN, 0, 0, 10,
                                         10, plain.m_hWnd, nullptr, nullptr, nullptr));

  std::vector<double> relayout, plainTimes, splitter, layoutOnly, plainLayoutOnly;
  for (int i = 0; i < steps; ++i) {
    const int cx = i % 2 ? 900 : 860, cy = i % 2 ? 700 : 660;
    // The layout alone: the resize lays the frame out (WM_SIZE); the painting waits.
    auto t0 = std::chrono::steady_clock::now();
    frame->SetWindowPos(nullptr, 0, 0, cx - 10, cy - 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    layoutOnly.push_back(Ms(t0));
    t0 = std::chrono::steady_clock::now();
    plain.SetWindowPos(nullptr, 0, 0, cx - 10, cy - 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlainLayout(plain.m_hWnd, children);
    plainLayoutOnly.push_back(Ms(t0));
    PumpMessages();

    t0 = std::chrono::steady_clock::now();
    frame->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
    frame->UpdateWindow();
    ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    relayout.push_back(Ms(t0));

    t0 = std::chrono::steady_clock::now();
    plain.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlainLayout(plain.m_hWnd, children);
    ::RedrawWindow(plain.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    plainTimes.push_back(Ms(t0));

    // A live splitter step: the first bar's row one pixel thicker or thinner, laid out again.
    t0 = std::chrono::steady_clock::now();
    if (pSplitterBar) {
      pSplitterBar->m_nHorzThickness += i % 2 ? -1 : 1;
      frame->RecalcLayout();
      ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      ::GdiFlush();
    }
    splitter.push_back(Ms(t0));
  }
  const double frameMs = 1000.0 / 60.0;
  const double a = Median(relayout), b = Median(plainTimes), c = Median(splitter);
  std::printf("steps %d, bars %zu\n", steps, bars.size());
  std::printf("docking frame resize and relayout: median %.3f ms, %.2f of a 60 Hz frame\n", a, a / frameMs);
  std::printf("splitter step: median %.3f ms, %.2f of a 60 Hz frame\n", c, c / frameMs);
  std::printf("plain window of 20 children: median %.3f ms, %.2f of a 60 Hz frame\n", b, b / frameMs);
  std::printf("ratio docking / plain: %.2f (frame share target at most 1)\n", b > 0 ? a / b : 0);
  const double d = Median(layoutOnly), e = Median(plainLayoutOnly);
  std::printf("layout alone: docking frame median %.3f ms (%.2f of a frame), plain window %.3f ms (%.2f)\n",
              d, d / frameMs, e, e / frameMs);
  plain.DestroyWindow();
  frame->DestroyWindow();
  PumpMessages();
  return 0;
}
