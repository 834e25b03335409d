// A tab strip of 200 items laid out and painted at once (`UpdateTabWnd`), in a 600-pixel
// window: the median and the best of the rounds, in milliseconds and as shares of a 60 Hz frame
// (16.7 ms). Usage: bench_tab_layout [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "toolkit/controls/tab/CSolTabWnd.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroBenchTabParent";
  ::RegisterClassW(&wc);
  const HWND host = ::CreateWindowExW(0, wc.lpszClassName, L"tabs", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200,
                                      nullptr, nullptr, wc.hInstance, nullptr);
  CWnd parent;
  parent.Attach(host);
  CSolTabWnd tabs;
  if (!tabs.Create(&parent, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, 0)) {
    std::fprintf(stderr, "bench_tab_layout: no tab window\n");
    return 1;
  }
  for (int i = 0; i < 200; ++i) {
    wchar_t text[32];
    swprintf(text, 32, L"Item %d", i);
    tabs.InsertItem(text, nullptr, TRUE, 0, -1, i, FALSE);
  }
  tabs.UpdateTabWnd(TRUE);  // the first layout measures the texts
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    tabs.UpdateTabWnd(TRUE);
    times.push_back(Ms(t0));
  }
  const double median = Median(times), best = *std::min_element(times.begin(), times.end());
  std::printf(
      "tab strip, 200 items, layout and paint: median %.2f ms (%.3f frame), best %.2f ms (%.3f frame), "
      "%d rounds\n",
      median, median / 16.7, best, best / 16.7, rounds);
  tabs.DestroyWindow();
  parent.Detach();
  ::DestroyWindow(host);
  return 0;
}
