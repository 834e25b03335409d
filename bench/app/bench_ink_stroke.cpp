// bench_ink_stroke (windows build, under Wine and Xvfb): the pen tool's feedback while a long
// stroke is drawn. A CInkTracker over a 1280 x 1024 window is fed POINTS corners along a spiral,
// one step at a time as the library's tracking loop does (the band's corner set, then
// OnChangedRect: the polyline so far erased by XOR, the point appended, the polyline drawn again),
// each step timed alone with the drawing flushed. It prints the median, the 95th percentile and
// the largest step over the whole stroke and the median of its last hundred steps, each against
// the 16-ms frame budget (target: every step under 16 ms at 2,000 points).
//
//   wine bench_ink_stroke.exe [POINTS [ROUNDS]]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "layers/tools/CInkTracker.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"

namespace {

const int kWidth = 1280, kHeight = 1024;
const double kBudgetMs = 16.0;

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * (values.size() - 1) + 0.5));
  return values[at];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int points = argc > 1 ? std::max(2, _wtoi(argv[1])) : 2000;
  const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 3;
  CWinApp app(L"Kaviro Ink Stroke Benchmark");
  CWnd window;
  if (!window.CreateEx(0, nullptr, L"ink stroke", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                       nullptr)) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  window.UpdateWindow();
  std::vector<double> all, last;
  for (int round = 0; round < rounds; ++round) {
    const int cx = kWidth / 2, cy = kHeight / 2;
    CInkTracker tracker(&window, nullptr, cx, cy);
    for (int i = 1; i <= points; ++i) {
      // A spiral out from the centre: every corner differs from the one before.
      const double angle = i * 0.05, radius = 10 + i * 0.2;
      tracker.m_rect.left = cx;
      tracker.m_rect.top = cy;
      tracker.m_rect.right = cx + static_cast<int>(radius * std::cos(angle));
      tracker.m_rect.bottom = cy + static_cast<int>(radius * std::sin(angle));
      const auto begun = std::chrono::steady_clock::now();
      tracker.OnChangedRect(tracker.m_rect);
      ::GdiFlush();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
      all.push_back(ms);
      if (i > points - 100) last.push_back(ms);
    }
    tracker.ErasePolyline();
    std::printf("round %d: %zu points in the stroke\n", round + 1, tracker.points.size());
  }
  const double median = Percentile(all, 0.5), p95 = Percentile(all, 0.95), worst = Percentile(all, 1.0);
  const double tail = Percentile(last, 0.5);
  std::printf(
      "ink step over %d points, %d rounds: median %.3f ms (%.3f of the budget), 95%% %.3f ms, "
      "largest %.3f ms (%.3f of the budget), last hundred median %.3f ms\n",
      points, rounds, median, median / kBudgetMs, p95, worst, worst / kBudgetMs, tail);
  window.DestroyWindow();
  return worst < kBudgetMs ? 0 : 2;
}
