#include "reader/ProgressWindow.h"

#include <commctrl.h>

#include <algorithm>

namespace {

const int kWidth = 360;
const int kHeight = 110;

// Where a span of `size` goes against [start, end) in one anchoring mode.
int AnchoredStart(int mode, int start, int end, int size, int current) {
  switch (mode) {
    case 1:
      return start;
    case 2:
      return start + (end - start - size) / 2;
    case 3:
      return end - size;
    default:
      return current;
  }
}

}  // namespace

bool CProgressDlg::SetProgress(long long done, long long total) {
  const long long shown = total > 0 ? std::clamp(done, 0LL, total) * 100 / total : 0;
  if (shown != percent && m_hWnd) {
    percent = static_cast<int>(shown);
    bar.SetPos(percent);
    bar.UpdateWindow();
    Reposition();
  }
  if (cancellable) PumpMessages();
  return !cancelled;
}

void CProgressDlg::PumpMessages() {
  for (HWND target : {m_hWnd, button.m_hWnd}) {
    MSG msg;
    while (target && ::IsWindow(target) && ::PeekMessageW(&msg, target, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

void CProgressDlg::ShowCloseButton(LPCWSTR caption) {
  cancellable = true;
  if (!button.m_hWnd) return;
  if (caption && *caption) button.SetWindowText(caption);
  button.EnableWindow(TRUE);
  button.ShowWindow(SW_SHOW);
}

void CProgressDlg::SetAnchor(HWND window, int horizontal, int vertical) {
  anchor = window;
  anchorHorizontal = horizontal;
  anchorVertical = vertical;
  Reposition();
}

void CProgressDlg::Reposition() {
  if (!m_hWnd || !anchor || !::IsWindow(anchor)) return;
  RECT area, mine;
  ::GetWindowRect(anchor, &area);
  ::GetWindowRect(m_hWnd, &mine);
  const int width = mine.right - mine.left;
  const int height = mine.bottom - mine.top;
  const int x = AnchoredStart(anchorHorizontal, area.left, area.right, width, mine.left);
  const int y = AnchoredStart(anchorVertical, area.top, area.bottom, height, mine.top);
  if (x != mine.left || y != mine.top)
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCancelId && cancellable) {
    cancelled = true;
    // A Close button after the work ends only puts the window away; its owner closes it.
    if (finished) ShowWindow(SW_HIDE);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

CProgressDlg* OpenProgressWindow(CWnd* parent, LPCWSTR title, bool cancellable) {
  const HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  if (owner) ::GetWindowRect(owner, &area);
  const int x = area.left + (area.Width() - kWidth) / 2;
  const int y = area.top + (area.Height() - kHeight) / 2;
  auto* window = new CProgressDlg;
  window->cancellable = cancellable;
  if (!window->CreateEx(WS_EX_TOOLWINDOW, nullptr, title ? title : L"", WS_POPUP | WS_CAPTION | WS_BORDER, x,
                        y, kWidth, kHeight, owner, nullptr)) {
    delete window;
    return nullptr;
  }
  CRect client;
  window->GetClientRect(&client);
  const HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
  const int barRight = client.right - 10 - 80;
  window->message.Create(L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_ENDELLIPSIS,
                         CRect(10, 10, client.right - 10, 30), window, 1);
  window->message.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
  window->bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, cancellable ? barRight : client.right - 10, 60),
                     window, 3);
  window->bar.SetRange32(0, 100);
  window->button.Create(L"Cancel", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | (cancellable ? WS_VISIBLE : 0),
                        CRect(barRight + 8, 36, client.right - 10, 64), window, CProgressDlg::kCancelId);
  window->button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
  window->ShowWindow(SW_SHOWNOACTIVATE);
  window->UpdateWindow();
  return window;
}

void SetProgressMessage(CProgressDlg* window, LPCWSTR text) {
  if (!window || !window->m_hWnd) return;
  window->message.SetWindowText(text ? text : L"");
  window->message.UpdateWindow();
}

void SetProgressPosition(CProgressDlg* window, long long done, long long total) {
  if (!window || !window->m_hWnd) return;
  window->SetProgress(done, total);
  window->UpdateWindow();
}

void AnchorProgressWindow(CProgressDlg* window, HWND anchor, int horizontal, int vertical) {
  if (window && window->m_hWnd) window->SetAnchor(anchor, horizontal, vertical);
}

bool IsProgressCancelled(CProgressDlg* window) {
  if (!window) return true;
  if (window->cancellable && window->m_hWnd) window->PumpMessages();
  return window->cancelled;
}

void CloseProgressWindow(CProgressDlg* window) {
  if (!window) return;
  if (window->m_hWnd) {
    window->ShowWindow(SW_HIDE);
    window->DestroyWindow();
  }
  delete window;
}

int RunProgressWindow(LPCWSTR title, ProgressWindowWorker worker, void* job, HWND parent) {
  CProgressDlg* window = OpenProgressWindow(parent ? CWnd::FromHandle(parent) : nullptr, title, true);
  if (!window) return -2;
  const bool wasEnabled = parent && ::IsWindowEnabled(parent);
  if (wasEnabled) ::EnableWindow(parent, FALSE);
  const int result = worker ? worker(job, window) : 0;
  window->finished = true;
  const bool cancelled = window->cancelled;
  // The parent takes input again before the window goes, so that activation returns to it.
  if (wasEnabled) ::EnableWindow(parent, TRUE);
  CloseProgressWindow(window);
  if (parent && ::IsWindow(parent)) ::SetForegroundWindow(parent);
  return cancelled ? -1 : result;
}
