// The progress window of work that holds the window's thread from start to end (a document
// opened on the interface thread): it is made on a thread of its own and only once the work has
// run for a while. Quick work shows no window at all, so that a window flashing up and away
// does not delay the page it opens; slow work gets a window that paints and moves its bar while
// the interface thread is still busy.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

class CWnd;

class CDeferredProgressWindow {
public:
  // The window is centred over parent (the main window when null), owned by it, and shown
  // delayMs after this call unless closed before; while the parent is disabled by a modal
  // dialog, not before that dialog has gone.
  CDeferredProgressWindow(CWnd* parent, LPCWSTR title, int delayMs);
  // Closes the window, if it was ever shown, and ends its thread.
  ~CDeferredProgressWindow();
  CDeferredProgressWindow(const CDeferredProgressWindow&) = delete;
  CDeferredProgressWindow& operator=(const CDeferredProgressWindow&) = delete;

  // Kept and shown at once when the window is up, else when it comes.
  void SetMessage(LPCWSTR text);
  void SetPosition(long long done, long long total);

  // The window's handle while it is shown (null before and after): for tests.
  HWND Window();

private:
  static DWORD WINAPI Start(LPVOID self);
  void Run();

  HWND owner = nullptr;
  std::wstring title;
  int delayMs = 0;
  std::mutex lock;  // guards what follows
  std::wstring message;
  long long done = 0;
  long long total = 0;
  HWND shown = nullptr;
  HANDLE finished = nullptr;  // manual reset: the work has ended
  HANDLE changed = nullptr;   // auto reset: the message or position changed
  HANDLE thread = nullptr;
};
