// The grid base window with 100,000 rows × 30 columns in item mode and the default look
// (windows build, under Wine): the hit test a mouse move makes, and a Page Down with its repaint,
// without a selection and, in the same run, with a toggling selection of three whole columns
// (styles 0x1000000 | 0x20000000), whose cells ask their coverage from the ranges' spans.
// Reports the hit test's median in µs (target: at most 20), the Page Down's median as a share of
// a 60 Hz frame (target: at most 1) and the selected run's ratio to the plain one (target: at
// most 1.5).
//
//   bench_grid_base [PAGES]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/grid/GridPageDowns.h"
#include "platform/mfc/base/CRect.h"
#include "toolkit/grid/CSolGridBaseWnd.h"
#include "toolkit/grid/rules/GridBaseRules.h"

namespace {

namespace rules = kv::toolkit;

constexpr int kColumns = 30, kRows = 100000;

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(4, std::atoi(argv[1])) : 80;
  CWnd frame;
  frame.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 820, 620), nullptr,
                 0);
  CSolGridBaseWnd grid;
  if (!grid.Create(&frame, CRect(10, 10, 810, 610), 1,
                   0x000A | rules::kGridSelectCells | rules::kGridHorzLines | rules::kGridVertLines,
                   WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL)) {
    std::printf("the grid could not be made\n");
    return 1;
  }
  grid.SetColumnCount(kColumns, FALSE);
  grid.SetRowCount(kRows, FALSE);
  grid.SetTopOuterRowCount(1, FALSE);
  grid.SetLeftOuterColumnCount(1, FALSE);
  grid.UpdateScrollBars();
  grid.UpdateWindow();

  // Hit tests over the client area, as mouse moves ask them.
  std::vector<double> hits;
  CRect client;
  grid.GetClientRect(&client);
  for (int i = 0; i < 4000; ++i) {
    GridHitTestRecord rec(
        CPoint(int(client.left) + (i * 37) % client.Width(), int(client.top) + (i * 53) % client.Height()));
    const auto t0 = std::chrono::steady_clock::now();
    grid.HitTest(rec, FALSE, TRUE, FALSE);
    hits.push_back(Ms(t0) * 1000.0);
  }

  // The two parts every Page Down pays, measured alone: the grid's repaint, and the vertical
  // bar's new position drawn by the system (most of a step under Wine, as in any scrolling
  // window).
  std::vector<double> repaints, bar;
  for (int i = 0; i < pages; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    grid.InvalidateRect(nullptr, FALSE);
    grid.UpdateWindow();
    ::GdiFlush();
    repaints.push_back(Ms(t0));
    t0 = std::chrono::steady_clock::now();
    ::SetScrollPos(grid.m_hWnd, SB_VERT, (i % 2) ? 10 : 20, TRUE);
    ::GdiFlush();
    bar.push_back(Ms(t0));
  }

  const std::vector<double> plain = GridPageDowns(grid, pages, 1);
  grid.ModifyScrollStyle(rules::kGridMultiRange | rules::kGridToggleRanges, 0, FALSE);
  grid.ModifyScrollStyleEx(rules::kGridSelColumnData | rules::kGridSelRowData, 0, FALSE);
  for (int c : {2, 5, 9}) grid.SelectRange(CRect(c, 0, c, kRows - 1), FALSE, FALSE, FALSE);
  const std::vector<double> selected = GridPageDowns(grid, pages, 1);
  // The plain case again, so that a warming machine does not favour either.
  grid.ClearSelection(FALSE, FALSE);
  grid.ModifyScrollStyle(0, rules::kGridMultiRange | rules::kGridToggleRanges, FALSE);
  std::vector<double> plain2 = GridPageDowns(grid, pages, 1);
  plain2.insert(plain2.end(), plain.begin(), plain.end());

  const double frameMs = 1000.0 / 60.0;
  const double h = Median(hits), p = Median(plain2), s = Median(selected);
  std::printf("rows %d, columns %d, page downs %d\n", kRows, kColumns, pages);
  std::printf("alone: the repaint %.3f ms, the bar's position drawn by the system %.3f ms\n",
              Median(repaints), Median(bar));
  std::printf("hit test for a mouse move: median %.2f us (target: at most 20)\n", h);
  std::printf("Page Down with repaint: median %.3f ms, %.2f of a 60 Hz frame (target: at most 1)\n", p,
              p / frameMs);
  std::printf(
      "Page Down with repaint, three whole columns selected by toggling ranges: median %.3f ms, %.2f of a "
      "frame, %.2f times the plain repaint (target: at most 1.5)\n",
      s, s / frameMs, p > 0 ? s / p : 0);
  grid.DestroyWindow();
  frame.DestroyWindow();
  return 0;
}
