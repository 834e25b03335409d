// The viewer's main frame as start-up needs it: a window class of its own (so that another
// viewer can tell it from any other window), the first show, and the opening of the document
// named on the command line once the window exists.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

extern const wchar_t kMainFrameClassName[];

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  // The first show: hidden in skin mode, else maximised; a pending document is opened after.
  void ShowMainWindow();

  afx_msg void OnOpenPendingDocument();

protected:
  DECLARE_MESSAGE_MAP()
};
