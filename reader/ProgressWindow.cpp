#include "reader/ProgressWindow.h"

#include <commctrl.h>

#include <algorithm>

CProgressDlg* OpenProgressWindow(CWnd* parent, LPCWSTR title) {
  const HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  const int width = 360;
  const int height = 110;
  CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  if (owner) ::GetWindowRect(owner, &area);
  const int x = area.left + (area.Width() - width) / 2;
  const int y = area.top + (area.Height() - height) / 2;
  auto* window = new CProgressDlg;
  if (!window->CreateEx(WS_EX_TOOLWINDOW, nullptr, title ? title : L"", WS_POPUP | WS_CAPTION | WS_BORDER, x,
                        y, width, height, owner, nullptr)) {
    delete window;
    return nullptr;
  }
  CRect client;
  window->GetClientRect(&client);
  window->message.Create(L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_ENDELLIPSIS,
                         CRect(10, 10, client.right - 10, 30), window, 1);
  window->message.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)));
  window->bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, client.right - 10, 60), window, 2);
  window->bar.SetRange32(0, 100);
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
  const long long percent = total > 0 ? std::clamp(done, 0LL, total) * 100 / total : 0;
  window->bar.SetPos(static_cast<int>(percent));
  window->bar.UpdateWindow();
}

void CloseProgressWindow(CProgressDlg* window) {
  if (!window) return;
  if (window->m_hWnd) {
    window->ShowWindow(SW_HIDE);
    window->DestroyWindow();
  }
  delete window;
}
