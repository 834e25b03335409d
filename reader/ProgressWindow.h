// The progress window shown while a document opens or downloads and while long work runs on the
// window's thread: a caption, one line of text, a bar and, when the work can be stopped, a
// Cancel (or Close) button. Two looks: the plain one of window controls, and the skinned one, a
// layered picture whose title, message, bar and Cancel are image-command buttons, from the
// current skin's "ProgressBox" button map or, without a usable one, the built-in pictures.
#pragma once

#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CProgressCtrl.h"
#include "platform/mfc/window/CStatic.h"
#include "reader/skin/CDialogSK.h"

class CImageCommandMap;

class CProgressDlg : public CDialogSK {
public:
  enum { kCancelId = 2, kTitleId = 1011, kMessageId = 1124, kBarId = 1122, kStartId = 1123 };
  CProgressDlg();
  ~CProgressDlg() override;
  CStatic message;
  CProgressCtrl bar;
  CButton button;
  bool cancellable = false;
  bool cancelled = false;
  bool finished = false;
  int percent = 0;
  ULONGLONG lastPump = 0;   // when SetProgress last looked at the queue
  ULONGLONG lastShown = 0;  // when SetProgress last put the bar on the screen
  bool barBehind = false;   // the bar on the screen shows an older percentage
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

  // The skinned look: the current skin's "ProgressBox" map, or the built-in pictures when it has
  // none or it does not load; then the Cancel button only when cancellable.
  void LoadSkin();
  void PaintProgress(HDC dc);
  void SetTitleText(LPCWSTR text);
  void SetMessageText(LPCWSTR text);
  bool skinned = false;
  CString progressSkinFile;
  CImageCommandMap* map = nullptr;

  // The modal run (RunProgressWindow): the dialog on template 194 runs the worker from command
  // 1123 inside its own message loop and ends when the worker has returned.
  bool modal = false;
  CString title;
  int (*worker)(void* job, CProgressDlg* window) = nullptr;
  void* workerArgument = nullptr;
  int workerResult = 0;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnStartWork();
  afx_msg void OnPaint();
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The built-in look's plain (0), hover (1), pushed (2) and cleared (3) pictures, drawn as the
// resource pictures 229 to 232 are laid out: a 340 x 50 panel on the colour key, the bar at
// (10, 21, 310, 27) with its filled colour in the first column, Cancel at (321, 15, 337, 32).
HBITMAP BuiltInProgressPicture(int kind);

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

// Runs the worker in a cancellable modal progress window over the parent (the main window when
// none), the parent disabled meanwhile: the worker's result, -1 when the user cancelled, -2 when
// no window could be made. Without the program's template 194 the window is made without one.
typedef int (*ProgressWindowWorker)(void* job, CProgressDlg* window);
int RunProgressWindow(LPCWSTR title, ProgressWindowWorker worker, void* job, HWND parent);
