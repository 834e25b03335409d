#include "reader/DeferredProgressWindow.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/ProgressWindow.h"

CDeferredProgressWindow::CDeferredProgressWindow(CWnd* parent, LPCWSTR titleText, int delay)
    : title(titleText ? titleText : L""), delayMs(delay < 0 ? 0 : delay) {
  if (!parent && AfxGetApp()) parent = AfxGetApp()->m_pMainWnd;
  owner = parent ? parent->GetSafeHwnd() : nullptr;
  finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  changed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!finished || !changed) return;  // no window then: the work goes on without one
  thread = ::CreateThread(nullptr, 0, &CDeferredProgressWindow::Start, this, 0, nullptr);
}

DWORD WINAPI CDeferredProgressWindow::Start(LPVOID self) {
  static_cast<CDeferredProgressWindow*>(self)->Run();
  return 0;
}

CDeferredProgressWindow::~CDeferredProgressWindow() {
  if (finished) ::SetEvent(finished);
  if (thread) {
    // The window's thread may be sending to this one (its owner) while it goes: such messages
    // are taken while waiting, the posted ones stay queued.
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    ::CloseHandle(thread);
  }
  if (finished) ::CloseHandle(finished);
  if (changed) ::CloseHandle(changed);
}

void CDeferredProgressWindow::SetMessage(LPCWSTR text) {
  {
    std::lock_guard<std::mutex> guard(lock);
    message = text ? text : L"";
  }
  if (changed) ::SetEvent(changed);
}

void CDeferredProgressWindow::SetPosition(long long doneNow, long long totalNow) {
  {
    std::lock_guard<std::mutex> guard(lock);
    done = doneNow;
    total = totalNow;
  }
  if (changed) ::SetEvent(changed);
}

HWND CDeferredProgressWindow::Window() {
  std::lock_guard<std::mutex> guard(lock);
  return shown;
}

void CDeferredProgressWindow::Run() {
  if (::WaitForSingleObject(finished, static_cast<DWORD>(delayMs)) != WAIT_TIMEOUT) return;
  // A dialog of the work itself (a password asked for) disables the owner: the window comes
  // once that dialog is closed, instead of covering it.
  while (owner && ::IsWindow(owner) && !::IsWindowEnabled(owner))
    if (::WaitForSingleObject(finished, 100) != WAIT_TIMEOUT) return;
  // Everything the window does happens on this thread: the window layer keeps its handle maps
  // per thread.
  CProgressDlg* window = OpenProgressWindow(owner ? CWnd::FromHandle(owner) : nullptr, title.c_str());
  if (!window) return;
  const auto show = [&] {
    std::wstring text;
    long long d = 0, t = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      text = message;
      d = done;
      t = total;
    }
    SetProgressMessage(window, text.c_str());
    SetProgressPosition(window, d, t);
  };
  show();
  {
    std::lock_guard<std::mutex> guard(lock);
    shown = window->m_hWnd;
  }
  const HANDLE events[2] = {finished, changed};
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
    if (woke == WAIT_OBJECT_0 + 1) show();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    shown = nullptr;
  }
  CloseProgressWindow(window);
}
