// One step of a bar drag among 20 docked toolkit bars in 3 rings (windows build, under Wine): the
// target search for a cursor position (floating and docked targets, the resizable area, the
// view) and the tracking rectangle erased at the old state and drawn at the new one, as a live
// drag does at each mouse move. The cursor walks the frame, over bars, edges and the view.
// Reports the median and the slowest step as shares of a 60 Hz frame (16.7 ms; target: one step
// within a frame).
//
//   bench_bar_drag [STEPS]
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

class DragBenchApp : public CWinApp {
public:
  DragBenchApp() : CWinApp(L"KaviroDragBench") {}
};

struct Row {
  UINT nID;
  int nRing;
  int nBars;
};
// 20 bars: ring 0 on all four sides, ring 1 at the left and the top, ring 2 at the right.
const Row kRows[] = {{AFX_IDW_DOCKBAR_TOP, 0, 3},  {AFX_IDW_DOCKBAR_BOTTOM, 0, 3},
                     {AFX_IDW_DOCKBAR_LEFT, 0, 3}, {AFX_IDW_DOCKBAR_RIGHT, 0, 3},
                     {AFX_IDW_DOCKBAR_LEFT, 1, 3}, {AFX_IDW_DOCKBAR_TOP, 1, 2},
                     {AFX_IDW_DOCKBAR_RIGHT, 2, 3}};

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
  DragBenchApp app;
  auto* frame = new CFrameWnd;
  frame->Create(nullptr, L"Drag bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 740));
  FrameEnableDocking(frame, CBRS_ALIGN_ANY, true);
  std::vector<CSolControlBar*> bars;
  for (const Row& row : kRows) {
    CSolDockBar* pDock = CSolDockBar::FindDockBar(frame, row.nRing, row.nID, true);
    for (int i = 0; i < row.nBars && pDock; i++) {
      auto* bar = new CSolControlBar;
      bar->m_bAutoDelete = TRUE;
      bar->Create(L"Bar", frame, UINT(0x7400 + bars.size()));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      bar->m_nHorzThickness = bar->m_nVertThickness = 70;
      pDock->DockControlBarInEdgeRow(bar, i == 0);
      bars.push_back(bar);
    }
  }
  frame->RecalcLayout();
  PumpMessages();
  CSolControlBar* dragged = bars.front();
  CRect rw;
  frame->GetWindowRect(&rw);

  CSolControlBar::DraggingState previous, current;
  std::vector<double> times;
  for (int i = 0; i < steps; ++i) {
    // A walk over the frame in a diagonal lattice that crosses bars, edges and the view.
    const CPoint pt(rw.left + 8 + (i * 37) % (rw.Width() - 16), rw.top + 30 + (i * 53) % (rw.Height() - 40));
    const auto t0 = std::chrono::steady_clock::now();
    dragged->CalcTrackingState(current, pt, false);
    if (!previous.IsEmpty()) dragged->DrawTrackedState(previous, true);
    dragged->DrawTrackedState(current, false);
    ::GdiFlush();
    times.push_back(Ms(t0));
    previous = current;
  }
  if (!previous.IsEmpty()) dragged->DrawTrackedState(previous, true);
  const double frameMs = 1000.0 / 60.0;
  const double median = Median(times), slowest = *std::max_element(times.begin(), times.end());
  std::printf("steps %d, bars %zu in 3 rings\n", steps, bars.size());
  std::printf(
      "drag step (target search, rectangle erased and drawn): median %.3f ms (%.3f of a 60 Hz frame), "
      "slowest %.3f ms (%.2f)\n",
      median, median / frameMs, slowest, slowest / frameMs);
  frame->DestroyWindow();
  PumpMessages();
  return 0;
}
