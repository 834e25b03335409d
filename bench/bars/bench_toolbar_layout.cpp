// A 40-button tool bar (windows build, under Wine): docked at a frame's top, each step resizes
// the frame so that the bar lays out again (buttons measured, wrapped, hidden into the expand
// button) and repaints; floating, each step asks the floating width search for a height and
// repaints; the pointer moved from button to button counts the buttons the bar repaints. In the
// same run the system's tool-bar control with 40 buttons is resized and repainted. Reports the
// medians as shares of a 60 Hz frame (16.7 ms; target: at most 1) and the ratio.
//
//   bench_toolbar_layout [STEPS]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

class ToolBarBenchApp : public CWinApp {
public:
  ToolBarBenchApp() : CWinApp(L"KaviroToolBarBench") {}
};

constexpr int kButtons = 40;
constexpr UINT kFirstId = 0x7400;

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(4, std::atoi(argv[1])) : 60;
  ToolBarBenchApp app;
  auto* frame = new CFrameWnd;
  frame->Create(nullptr, L"Tool bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 300));
  FrameEnableDocking(frame, CBRS_ALIGN_ANY, true);
  g_CmdManager->SetupProfile(L"ToolBarBench", frame->m_hWnd);
  std::vector<UINT> ids;
  for (int i = 0; i < kButtons; ++i) {
    const UINT id = kFirstId + UINT(i);
    ids.push_back(i % 8 == 7 ? 0 : id);
    CSolCmdItem* pCmd = g_CmdManager->AllocCommand(L"ToolBarBench", id);
    pCmd->m_strTipText = L"Tip";
    if (i % 5 == 0) pCmd->m_strToolbarText = L"Text";
    auto* pIcon = new CSolCmdIcon;
    pIcon->CreateColorImage(RGB(40 * (i % 6), 90, 200), 16, 16);
    g_CmdManager->GetProfile(L"ToolBarBench")->SetCommandIcon(id, pIcon, TRUE);
  }
  auto* bar = new CSolToolControlBar;
  bar->m_bAutoDelete = TRUE;
  bar->Create(L"Bench", frame, 0xE800,
              WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC);
  bar->EnableDocking(CBRS_ALIGN_ANY);
  bar->SetButtons(ids.data(), int(ids.size()));
  frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  PumpMessages();

  // The peer: the system's tool-bar control with as many buttons.
  HWND peerParent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 320,
                                      1000, 100, nullptr, nullptr, nullptr, nullptr);
  HWND peer =
      ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_WRAPABLE, 0,
                        0, 0, 0, peerParent, nullptr, nullptr, nullptr);
  ::SendMessageW(peer, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBADDBITMAP std = {HINST_COMMCTRL, IDB_STD_SMALL_COLOR};
  ::SendMessageW(peer, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&std));
  std::vector<TBBUTTON> buttons(kButtons);
  for (int i = 0; i < kButtons; ++i) {
    buttons[size_t(i)] = {};
    buttons[size_t(i)].iBitmap = i % 15;
    buttons[size_t(i)].idCommand = int(kFirstId) + i;
    buttons[size_t(i)].fsState = TBSTATE_ENABLED;
    buttons[size_t(i)].fsStyle = BYTE(ids[size_t(i)] ? BTNS_BUTTON : BTNS_SEP);
  }
  ::SendMessageW(peer, TB_ADDBUTTONSW, WPARAM(kButtons), reinterpret_cast<LPARAM>(buttons.data()));

  std::vector<double> docked, peerTimes, floating, hoverPaints;
  for (int i = 0; i < steps; ++i) {
    const int cx = i % 2 ? 1000 : 600;
    auto t0 = std::chrono::steady_clock::now();
    frame->SetWindowPos(nullptr, 0, 0, cx, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
    ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    docked.push_back(Ms(t0));

    t0 = std::chrono::steady_clock::now();
    ::SetWindowPos(peerParent, nullptr, 0, 0, cx, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(peer, nullptr, 0, 0, cx, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(peer, TB_AUTOSIZE, 0, 0);
    ::RedrawWindow(peerParent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    ::GdiFlush();
    peerTimes.push_back(Ms(t0));
    PumpMessages();
  }

  // The pointer across the docked bar: the buttons painted per move.
  frame->SetWindowPos(nullptr, 0, 0, 1000, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  frame->RecalcLayout();
  bar->RecalcButtonPositions();
  ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::SetForegroundWindow(frame->m_hWnd);
  for (int i = 0; i + 1 < bar->GetButtonsCount(); ++i) {
    CSolBarButton* p = bar->GetButton(i);
    if (!p->IsVisible() || p->IsSeparator()) continue;
    const int before = bar->GetButtonPaintCount();
    const CPoint pt = p->GetRect().CenterPoint();
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    hoverPaints.push_back(double(bar->GetButtonPaintCount() - before));
  }

  // Floating: the height search for the floating frame's size, then the paint.
  frame->FloatControlBar(bar, CPoint(100, 100));
  frame->RecalcLayout();
  PumpMessages();
  for (int i = 0; i < steps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    bar->CalcDynamicLayout(i % 2 ? 60 : 200, LM_HORZ | LM_LENGTHY);
    bar->CalcDynamicLayout(i % 2 ? 300 : 500, LM_HORZ | LM_COMMIT);
    bar->RecalcButtonPositions();
    ::RedrawWindow(bar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    floating.push_back(Ms(t0));
  }

  const double frameMs = 1000.0 / 60.0;
  const double a = Median(docked), b = Median(peerTimes), c = Median(floating);
  std::printf("steps %d, buttons %d\n", steps, kButtons);
  std::printf("docked tool bar resize, layout and paint: median %.3f ms, %.2f of a 60 Hz frame\n", a,
              a / frameMs);
  std::printf("floating width search, layout and paint: median %.3f ms, %.2f of a 60 Hz frame\n", c,
              c / frameMs);
  std::printf("system tool-bar control resize and paint: median %.3f ms, %.2f of a 60 Hz frame\n", b,
              b / frameMs);
  std::printf("ratio docked / system control: %.2f\n", b > 0 ? a / b : 0);
  double maxPaints = 0, sum = 0;
  for (double v : hoverPaints) {
    maxPaints = std::max(maxPaints, v);
    sum += v;
  }
  std::printf("buttons painted per pointer move over %zu buttons: median %.0f, max %.0f, mean %.2f\n",
              hoverPaints.size(), Median(hoverPaints), maxPaints,
              hoverPaints.empty() ? 0 : sum / hoverPaints.size());
  ::DestroyWindow(peerParent);
  frame->DestroyWindow();
  PumpMessages();
  g_CmdManager->RemoveProfile(L"ToolBarBench", TRUE);
  return 0;
}
