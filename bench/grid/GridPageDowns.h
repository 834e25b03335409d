// The step both grid benchmarks time: Page Downs from the top of the grid, each repainted at once.
#pragma once

#include <windows.h>

#include <chrono>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/mfc/base/CRect.h"
#include "toolkit/grid/CSolGridBaseWnd.h"

// The focus starts at (focusColumn, 0); answers each step's milliseconds.
inline std::vector<double> GridPageDowns(CSolGridBaseWnd& grid, int pages, int focusColumn) {
  std::vector<double> times;
  grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
  grid.SetFocusCell(nullptr, CPoint(focusColumn, 0), TRUE, TRUE, FALSE, TRUE);
  grid.UpdateWindow();
  for (int i = 0; i < pages; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    grid.SendMessage(WM_KEYDOWN, VK_NEXT, 1);
    grid.UpdateWindow();
    ::GdiFlush();
    times.push_back(Ms(t0));
  }
  return times;
}
