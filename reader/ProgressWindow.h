// The progress window shown while a document opens or downloads and while long work runs on the
// window's thread: a caption, one line of text, a bar and, when the work can be stopped, a
// Cancel (or Close) button. Plain for now; the skinned look comes with the reader.
#pragma once

#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CProgressCtrl.h"
#include "platform/mfc/window/CStatic.h"
#include "platform/mfc/window/CWnd.h"

class CProgressDlg : public CWnd {
public:
  enum { kCancelId = 2 };
  CStatic message;
  CProgressCtrl bar;
  CButton button;
  bool cancellable = false;
  bool cancelled = false;
  bool finished = false;
  int percent = 0;
  // The window kept placed against: modes 0 none, 1 start, 2 centre, 3 end.
  HWND anchor = nullptr;
  int anchorHorizontal = 0;
  int anchorVertical = 0;

  // Shows the percentage; with a button, handles the clicks waiting for this window first,
  // since long work runs on the window's own thread. False once cancelled.
  bool SetProgress(long long done, long long total);
  // The Cancel button, under a new caption when one is given ("Close" once the work is done).
  void ShowCloseButton(LPCWSTR caption);
  void SetAnchor(HWND window, int horizontal, int vertical);
  void Reposition();
  // Dispatches the messages waiting for this window and its button.
  void PumpMessages();

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Null when the window cannot be made; the other calls accept null.
CProgressDlg* OpenProgressWindow(CWnd* parent, LPCWSTR title, bool cancellable = false);
void SetProgressMessage(CProgressDlg* window, LPCWSTR text);
void SetProgressPosition(CProgressDlg* window, long long done, long long total);
void AnchorProgressWindow(CProgressDlg* window, HWND anchor, int horizontal, int vertical);
// True once the user cancelled, and when there is no window (work that nobody could stop does
// not start).
bool IsProgressCancelled(CProgressDlg* window);
// Hides, destroys and deletes the window.
void CloseProgressWindow(CProgressDlg* window);

// Runs the worker with a cancellable progress window over the parent, the parent disabled
// meanwhile as under a modal dialog: the worker's result, -1 when the user cancelled, -2 when
// no window could be made.
typedef int (*ProgressWindowWorker)(void* job, CProgressDlg* window);
int RunProgressWindow(LPCWSTR title, ProgressWindowWorker worker, void* job, HWND parent);
