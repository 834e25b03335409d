// The modeless progress window shown while a document opens: a caption, one line of text and a
// bar, over its parent. Plain for now; the skinned look comes with the reader.
#pragma once

#include "platform/mfc/window/CProgressCtrl.h"
#include "platform/mfc/window/CStatic.h"
#include "platform/mfc/window/CWnd.h"

class CProgressDlg : public CWnd {
public:
  CStatic message;
  CProgressCtrl bar;
};

// Null when the window cannot be made; the other calls accept null.
CProgressDlg* OpenProgressWindow(CWnd* parent, LPCWSTR title);
void SetProgressMessage(CProgressDlg* window, LPCWSTR text);
void SetProgressPosition(CProgressDlg* window, long long done, long long total);
// Hides, destroys and deletes the window.
void CloseProgressWindow(CProgressDlg* window);
