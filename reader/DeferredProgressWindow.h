// The progress window of work that holds the window's thread from start to end (a document
// opened on the interface thread): it is made on a thread of its own and only once the work has
// run for a while. Quick work shows no window at all, so that a window flashing up and away
// does not delay the page it opens; slow work gets a window that paints and moves its bar while
// the interface thread is still busy.
#pragma once

#include <windows.h>

#include <memory>

class CWnd;

class CDeferredProgressWindow {
public:
  // The window is centred over parent (the main window when null), owned by it, and shown
  // delayMs after this call unless closed before; while the parent is disabled by a modal
  // dialog, not before that dialog has gone. It never takes the activation.
  CDeferredProgressWindow(CWnd* parent, LPCWSTR title, int delayMs);
  // Closes the window, if it was ever shown, and ends its thread. Handles no message meanwhile:
  // the work's thread is not entered again from here.
  ~CDeferredProgressWindow();
  CDeferredProgressWindow(const CDeferredProgressWindow&) = delete;
  CDeferredProgressWindow& operator=(const CDeferredProgressWindow&) = delete;

  // Kept and shown at once when the window is up, else when it comes.
  void SetMessage(LPCWSTR text);
  void SetPosition(long long done, long long total);

  // The window's handle while it is shown (null before and after): for tests.
  HWND Window();

  struct State;

private:
  // Shared with the window's thread, which outlives this object only if its end were held up.
  std::shared_ptr<State> state;
  HANDLE thread = nullptr;
};
