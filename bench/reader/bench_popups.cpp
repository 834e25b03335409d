// The popups' costs (windows build, under Wine).
//
//   wine bench_popups.exe --titlebar [MOVES]
// Shows a popup 1280 pixels wide and sends it MOVES non-client mouse moves (400 by default) along
// its title bar, alternating between the bar and its close button; each repaints the whole bar
// through one off-screen copy. Prints the median and the slowest time of one move (the target is
// a median under 2 ms), and the repaints counted.
//
//   wine bench_popups.exe --region [ROUNDS]
// Builds the window region of a 174 x 624 button strip (the quick bar's four states, a round
// shape with a transparent outside, shaded so that no two rows are alike) ROUNDS times (200 by
// default), beside reading its pixels alone the same number of times, alternating: once from a
// 32-bit section, which the region reads in place, and once from a device bitmap as a button keeps
// its cells, which it copies out first. Prints the medians and their ratios (the target is at most
// 3), the rectangles' part (from the pixels) and what the system's region of them all in one call
// would take (under Wine that grows with the square of their count: the region is made in pieces).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/CModelessDlg.h"
#include "reader/skin/CVulBitButton.h"
#include "reader/skin/PopupResource.h"

namespace {

using Clock = std::chrono::steady_clock;

int RunTitleBar(int moves) {
  CModelessDlg dlg(IDD_COMMON_MESSAGE, nullptr, 5, 3);
  if (!dlg.Create(IDD_COMMON_MESSAGE, nullptr)) return 1;
  dlg.SetWindowText(L"A popup as wide as the screen");
  dlg.SetWindowPos(nullptr, 0, 0, 1280, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  PumpMessages();
  CRect w;
  dlg.GetWindowRect(&w);
  std::vector<double> times;
  const int before = dlg.m_ncPaints;
  for (int i = 0; i < moves; ++i) {
    const int x = i % 2 ? w.left + 1255 : w.left + 200 + i % 700;
    const auto t0 = Clock::now();
    dlg.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(x, w.top + 23));
    times.push_back(Ms(t0));
  }
  PumpMessages();
  std::printf(
      "%d non-client moves over a 1280-pixel title bar: median %.3f ms, slowest %.3f ms "
      "(target: median under 2 ms); %d repaints\n",
      moves, Median(times), *std::max_element(times.begin(), times.end()), dlg.m_ncPaints - before);
  dlg.DestroyWindow();
  return 0;
}

int RunRegion(int rounds) {
  const int w = 174, h = 624;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP strip = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!strip) return 1;
  auto* p = static_cast<uint32_t*>(bits);
  // Four cells of a rounded button on the green key, shaded across and down as a drawn button is,
  // so that no two rows have the same bytes.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int cy = y % 156,
                dx = x < 20    ? 20 - x
                     : x > 153 ? x - 153
                               : 0,
                dy = cy < 20    ? 20 - cy
                     : cy > 135 ? cy - 135
                                : 0;
      p[y * w + x] =
          dx * dx + dy * dy > 400 ? 0x0000FF00u : 0x00406080u + uint32_t(x % 16) + uint32_t(y << 8);
    }
  // The same picture as a device bitmap, as a button keeps its cells.
  HDC screen = GetDC(nullptr);
  HBITMAP device = CreateCompatibleBitmap(screen, w, h);
  {
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HGDIOBJ a = SelectObject(from, strip), b = SelectObject(to, device);
    BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
    SelectObject(from, a);
    SelectObject(to, b);
    DeleteDC(from);
    DeleteDC(to);
  }
  std::vector<uint32_t> pixels(size_t(w) * h);
  std::printf("174 x 624 strip, %d rounds, medians (targets: building at most 3 times reading):\n", rounds);
  for (HBITMAP picture : {strip, device}) {
    std::vector<double> read, built, runs, system;
    size_t rects = 0;
    for (int i = 0; i < rounds; ++i) {
      auto t0 = Clock::now();
      GetDIBits(screen, picture, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
      read.push_back(Ms(t0));
      t0 = Clock::now();
      HRGN region = CVulBitButton::CreateRegionFromBitmap(picture, RGB(0, 255, 0));
      built.push_back(Ms(t0));
      DeleteObject(region);
      // The arithmetic alone, without the system making the region.
      t0 = Clock::now();
      const auto joined = kv::reader::OpaqueBands(pixels.data(), w, h, w, RGB(0, 255, 0));
      runs.push_back(Ms(t0));
      rects = joined.size();
      // The system's part: the region from those rectangles.
      std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + joined.size() * sizeof(RECT));
      auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
      *header = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(joined.size()),
                 DWORD(joined.size() * sizeof(RECT)), RECT{0, 0, w, h}};
      auto* out = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
      for (size_t k = 0; k < joined.size(); ++k)
        out[k] = RECT{joined[k].left, joined[k].top, joined[k].right, joined[k].bottom};
      t0 = Clock::now();
      HRGN made = ExtCreateRegion(nullptr, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
      system.push_back(Ms(t0));
      DeleteObject(made);
    }
    const double r = Median(read), b = Median(built), a = Median(runs);
    std::printf(
        "  %s: reading its pixels %.4f ms, building its region %.4f ms, ratio %.2f; of it the "
        "runs (%zu rectangles) %.4f ms; the system's region from them in one call would take "
        "%.4f ms\n",
        picture == strip ? "a 32-bit section (read in place)" : "a device bitmap (copied out)", r, b,
        r > 0 ? b / r : 0.0, rects, a, Median(system));
  }
  ReleaseDC(nullptr, screen);
  DeleteObject(device);
  DeleteObject(strip);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int count = argc > 2 ? _wtoi(argv[2]) : 0;
  if (argc > 1 && wcscmp(argv[1], L"--titlebar") == 0) return RunTitleBar(count > 0 ? count : 400);
  if (argc > 1 && wcscmp(argv[1], L"--region") == 0) return RunRegion(count > 0 ? count : 200);
  std::printf("usage: bench_popups --titlebar [MOVES] | --region [ROUNDS]\n");
  return 2;
}
