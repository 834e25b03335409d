#include "reader/DeferredProgressWindow.h"

#include <mutex>
#include <string>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/ProgressWindow.h"

struct CDeferredProgressWindow::State {
  HWND owner = nullptr;
  std::wstring title;
  int delayMs = 0;
  HANDLE finished = nullptr;  // manual reset: the work has ended
  HANDLE changed = nullptr;   // auto reset: the message or position changed
  std::mutex lock;            // guards what follows
  std::wstring message;
  long long done = 0;
  long long total = 0;
  HWND shown = nullptr;

  ~State() {
    if (finished) ::CloseHandle(finished);
    if (changed) ::CloseHandle(changed);
  }
  void Run();
};

namespace {

// How long the end waits for the window's thread: it ends at once unless something holds it up,
// and the work's thread goes on rather than hang with it.
const DWORD kEndWaitMs = 2000;

DWORD WINAPI RunWindowThread(LPVOID param) {
  std::unique_ptr<std::shared_ptr<CDeferredProgressWindow::State>> state(
      static_cast<std::shared_ptr<CDeferredProgressWindow::State>*>(param));
  (*state)->Run();
  return 0;
}

}  // namespace

CDeferredProgressWindow::CDeferredProgressWindow(CWnd* parent, LPCWSTR title, int delayMs)
    : state(std::make_shared<State>()) {
  if (!parent && AfxGetApp()) parent = AfxGetApp()->m_pMainWnd;
  state->owner = parent ? parent->GetSafeHwnd() : nullptr;
  state->title = title ? title : L"";
  state->delayMs = delayMs < 0 ? 0 : delayMs;
  state->finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  state->changed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!state->finished || !state->changed) return;  // no window then: the work goes on without one
  auto* shared = new std::shared_ptr<State>(state);
  thread = ::CreateThread(nullptr, 0, RunWindowThread, shared, 0, nullptr);
  if (!thread) delete shared;
}

CDeferredProgressWindow::~CDeferredProgressWindow() {
  if (state->finished) ::SetEvent(state->finished);
  if (thread) {
    ::WaitForSingleObject(thread, kEndWaitMs);
    ::CloseHandle(thread);
  }
}

void CDeferredProgressWindow::SetMessage(LPCWSTR text) {
  {
    std::lock_guard<std::mutex> guard(state->lock);
    state->message = text ? text : L"";
  }
  if (state->changed) ::SetEvent(state->changed);
}

void CDeferredProgressWindow::SetPosition(long long done, long long total) {
  {
    std::lock_guard<std::mutex> guard(state->lock);
    state->done = done;
    state->total = total;
  }
  if (state->changed) ::SetEvent(state->changed);
}

HWND CDeferredProgressWindow::Window() {
  std::lock_guard<std::mutex> guard(state->lock);
  return state->shown;
}

void CDeferredProgressWindow::State::Run() {
  if (::WaitForSingleObject(finished, static_cast<DWORD>(delayMs)) != WAIT_TIMEOUT) return;
  // A dialog of the work itself (a password asked for) disables the owner: the window comes
  // once that dialog is closed, instead of covering it.
  while (owner && ::IsWindow(owner) && !::IsWindowEnabled(owner))
    if (::WaitForSingleObject(finished, 100) != WAIT_TIMEOUT) return;
  // Everything the window does happens on this thread: the window layer keeps its handle maps
  // per thread.
  CProgressDlg* window = OpenProgressWindow(owner ? CWnd::FromHandle(owner) : nullptr, title.c_str());
  if (!window) return;
  // Never active, so that neither a click on it nor its end moves the activation to or from the
  // owner, whose thread is busy.
  window->ModifyStyleEx(0, WS_EX_NOACTIVATE);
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
