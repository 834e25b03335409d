// The colour picker's basic-hue panel of a 300 x 300 picker, rebuilt as a slider drag does on
// every move (windows build, under Wine): the panel computed into a DIB section, beside the same
// pixels set one SetPixel call at a time. Reports the median rebuild as a share of a 60 Hz
// frame (target: at most 0.5) and the ratio of the two ways.
//
//   bench_picker_panel [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/mfc/gdi/CDC.h"
#include "toolkit/controls/color/CSolColorCtrlKinds.h"
#include "toolkit/controls/rules/ColorPickerRules.h"

namespace {}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  HDC hScreen = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(hScreen);
  CSolColorCtrl::hsl_basic_hue_data_t hue;
  hue.SetColor(RGB(200, 50, 50));
  hue.Resize(dc, nullptr, 300, 300, false);
  const kv::controls::PanelLayout layout = hue.m_layout;

  std::vector<double> dib;
  for (int i = 0; i < rounds; ++i) {
    hue.SetHSL(i / double(rounds), 0.5, 1);  // invalidates the panel, as a hue drag does
    const auto t0 = std::chrono::steady_clock::now();
    hue.MakePanelBitmap(dc, nullptr);
    dib.push_back(Ms(t0));
  }

  // The same pixels through one GDI call each into a compatible bitmap.
  HDC hMem = ::CreateCompatibleDC(hScreen);
  HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, layout.panelWidth, layout.panelHeight);
  HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
  std::vector<double> perPixel;
  for (int i = 0; i < std::max(1, rounds / 8); ++i) {
    const double h = i / double(rounds);
    const auto t0 = std::chrono::steady_clock::now();
    for (int y = 0; y < layout.panelHeight; ++y)
      for (int x = 0; x < layout.panelWidth; ++x)
        ::SetPixel(hMem, x, y, kv::controls::basicHuePanelPixel(layout, x, y, h));
    ::GdiFlush();
    perPixel.push_back(Ms(t0));
  }
  ::SelectObject(hMem, hOld);
  ::DeleteObject(hBitmap);
  ::DeleteDC(hMem);
  dc.Detach();
  ::ReleaseDC(nullptr, hScreen);

  const double frame = 1000.0 / 60;
  const double a = Median(dib), b = Median(perPixel);
  std::printf("basic-hue panel %d x %d, %d rounds\n", layout.panelWidth, layout.panelHeight, rounds);
  std::printf("  DIB section:      %8.3f ms  = %.3f of a 60 Hz frame (target <= 0.5)\n", a, a / frame);
  std::printf("  one SetPixel each:%8.3f ms  = %.3f of a frame; the DIB section is %.1f times faster\n", b,
              b / frame, a > 0 ? b / a : 0);
  return 0;
}
