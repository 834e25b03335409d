// What the controls' Windows tests share: a top-most host window of a class of its own (a
// static host would be transparent to the pointer's hit test) attached to a CWnd, so that
// notifications reach its WindowProc and reflect to the controls; and a message pump that
// runs for a while.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"

class TestHost : public CWnd {
public:
  explicit TestHost(DWORD dwExStyle = 0) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvControlsTestHost";
    ::RegisterClassW(&wc);
    HWND h = ::CreateWindowExW(WS_EX_TOPMOST | dwExStyle, L"KvControlsTestHost", L"", WS_POPUP | WS_VISIBLE,
                               100, 100, 600, 300, nullptr, nullptr, wc.hInstance, nullptr);
    SubclassWindow(h);
  }
  ~TestHost() override { DestroyWindow(); }
};

inline void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  }
}

// Runs a step on the tracked root menu from inside the modal loop of the call that tracks it:
// a thread timer waits until a menu is shown (its opening animation over) and hands it to
// the step once, which closes it. A menu still open after five seconds is cancelled, so that
// a failing case never hangs.
class TrackedMenuStep {
public:
  explicit TrackedMenuStep(std::function<void(CSolPopupMenuWnd&)> fn)
      : m_fn(std::move(fn)), m_start(std::chrono::steady_clock::now()) {
    Current() = this;
    m_id = ::SetTimer(nullptr, 0, 20, &OnTimer);
  }
  ~TrackedMenuStep() {
    ::KillTimer(nullptr, m_id);
    Current() = nullptr;
  }
  bool Ran() const { return m_ran; }

private:
  static TrackedMenuStep*& Current() {
    static TrackedMenuStep* p = nullptr;
    return p;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    TrackedMenuStep* s = Current();
    CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
    if (!s) return;
    if (std::chrono::steady_clock::now() - s->m_start > std::chrono::seconds(5)) {
      CSolPopupMenuWnd::CancelMenuTracking();
      return;
    }
    if (s->m_ran || !ts.m_pRootMenu || ts.m_pAnimatingMenu) return;
    s->m_ran = true;
    CSolPopupMenuWnd::CBusy keep(ts.m_pRootMenu);
    s->m_fn(*ts.m_pRootMenu);
  }
  std::function<void(CSolPopupMenuWnd&)> m_fn;
  std::chrono::steady_clock::time_point m_start;
  UINT_PTR m_id = 0;
  bool m_ran = false;
};

// Presses a key in the focus menu as the menus' keyboard hook does.
inline void MenuKey(UINT nKey) {
  CSolPopupMenuWnd* pFocus = CSolPopupMenuWnd::GetFocusMenu();
  if (!pFocus) pFocus = CSolPopupMenuWnd::GetRootMenu();
  if (!pFocus) return;
  CSolPopupMenuWnd::CBusy keep(pFocus);
  BOOL bPass = FALSE;
  pFocus->OnKeyDown(nKey, 1, 0, bPass);
}
