// The menu bar and the dock markers under Wine (windows build): a rebuild of a 12-item menu bar
// (buttons, layout and paint), the relayout when an MDI child is maximised and restored (the
// deferred rebuild with the child's buttons, the frame's layout, the paint), and the inner
// markers made and shown when the pointer moves from one bar onto another during a marker drag.
// Each as median and slowest against a 60 Hz frame (16.7 ms; target: within one frame).
//
//   bench_menubar [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolDynDockMarkerWnd.h"
#include "toolkit/bars/CSolMenuControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

class MenuBenchApp : public CWinApp {
public:
  MenuBenchApp() : CWinApp(L"KaviroMenuBarBench") {}
};

void Report(const char* what, std::vector<double>& times) {
  const double frameMs = 1000.0 / 60.0;
  const double median = Median(times), slowest = *std::max_element(times.begin(), times.end());
  std::printf("%s: median %.3f ms (%.3f of a 60 Hz frame), slowest %.3f ms (%.2f)\n", what, median,
              median / frameMs, slowest, slowest / frameMs);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  MenuBenchApp app;
  auto* frame = new CMDIFrameWnd;
  frame->Create(nullptr, L"Menu bar bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 740));
  g_CmdManager->SetupProfile(L"MenuBarBench", frame->m_hWnd);
  HMENU hMenu = ::CreateMenu();
  const wchar_t* names[12] = {L"&File",  L"&Edit", L"&View",   L"&Insert", L"F&ormat", L"&Tools",
                              L"T&able", L"&Draw", L"&Review", L"&Notes",  L"&Window", L"&Help"};
  for (int i = 0; i < 12; ++i) {
    HMENU hSub = ::CreatePopupMenu();
    for (int j = 0; j < 8; ++j) ::AppendMenuW(hSub, MF_STRING, 0x7000 + UINT(i * 16 + j), L"Command");
    ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(hSub), names[i]);
  }
  g_CmdManager->UpdateFromMenu(L"MenuBarBench", hMenu, FALSE, TRUE, TRUE);
  ::SetMenu(frame->m_hWnd, hMenu);
  FrameEnableDocking(frame, CBRS_ALIGN_ANY, true);
  auto* bar = new CSolMenuControlBar;
  bar->SetWindowListPopupText(L"&Window");
  bar->Create(L"Menu", frame, 0x7301);
  bar->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  Pump();

  std::vector<double> rebuild;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    bar->RebuildButtons(true);
    frame->RecalcLayout();
    bar->UpdateWindow();
    ::GdiFlush();
    rebuild.push_back(Ms(t0));
  }

  auto* child = new CMDIChildWnd;
  child->Create(nullptr, L"Document", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), frame);
  for (int i = 0; i < 10; ++i) {
    Pump();
    ::Sleep(5);
  }
  std::vector<double> maximise;
  for (int i = 0; i < rounds; ++i) {
    const int before = bar->GetButtonsCount();
    const auto t0 = std::chrono::steady_clock::now();
    child->ShowWindow(i % 2 == 0 ? SW_MAXIMIZE : SW_RESTORE);
    // The deferred rebuild comes through the message queue.
    for (int guard = 0; guard < 200 && bar->GetButtonsCount() == before; ++guard) Pump();
    frame->RecalcLayout();
    frame->UpdateWindow();
    bar->UpdateWindow();
    ::GdiFlush();
    maximise.push_back(Ms(t0));
  }
  child->ShowWindow(SW_RESTORE);
  Pump();

  // Marker style: the pointer moves between two bars of the inner ring while one is dragged.
  auto* a = new CSolControlBar;
  auto* b = new CSolControlBar;
  auto* dragged = new CSolControlBar;
  for (CSolControlBar* p : {a, b, dragged}) {
    p->m_bAutoDelete = TRUE;
    p->Create(L"Bar", frame, UINT(0x7310 + (p == a ? 0 : p == b ? 1 : 2)));
    p->EnableDocking(CBRS_ALIGN_ANY);
  }
  CSolDockBar* left = CSolDockBar::FindDockBar(frame, 1, AFX_IDW_DOCKBAR_LEFT, true);
  CSolDockBar* right = CSolDockBar::FindDockBar(frame, 1, AFX_IDW_DOCKBAR_RIGHT, true);
  if (left) left->DockControlBarAt(a, nullptr, false);
  if (right) right->DockControlBarAt(b, nullptr, false);
  frame->DockControlBar(dragged, AFX_IDW_DOCKBAR_BOTTOM);
  frame->RecalcLayout();
  Pump();
  CSolControlBar::DraggingState& drag = CSolControlBar::PreviousDraggingState();
  drag.Clear(true, false);
  drag.flags = 0;
  drag.bar = dragged;
  CSolDynDockMarkerWnd::ShowOuterMarkers(frame, true);
  CRect ra, rb;
  a->GetWindowRect(&ra);
  b->GetWindowRect(&rb);
  std::vector<double> markers;
  for (int i = 0; i < rounds; ++i) {
    const CPoint pt = (i % 2 == 0 ? ra : rb).CenterPoint();
    ::SetCursorPos(pt.x, pt.y);
    const auto t0 = std::chrono::steady_clock::now();
    CSolDynDockMarkerWnd::UpdateInnerMarkers(frame, true);
    ::GdiFlush();
    markers.push_back(Ms(t0));
  }
  const INT_PTR inner = CSolDynDockMarkerWnd::InnerMarkers().GetSize();
  CSolDynDockMarkerWnd::DestroyAllMarkers();
  drag.Clear(true, true);

  std::printf("rounds %d, menu of 12 items (8 commands each), marker group of %d windows\n", rounds,
              int(inner));
  Report("menu bar rebuild (buttons, frame layout, paint)", rebuild);
  Report("MDI child maximised or restored (deferred rebuild, layout, paint)", maximise);
  Report("inner markers for a new target (made and shown)", markers);
  frame->DestroyWindow();
  Pump();
  return 0;
}
