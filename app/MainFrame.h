// The viewer's main frame: a window class of its own (so that another viewer can tell it from
// any other window), the placement kept between runs (always shown maximised, un-maximising
// restores the rectangle of the last exit), the first show, the opening of the document named
// on the command line once the window exists, the editing keys of edit controls, the size
// limits, the status bar, the side panels and the book notifications that concern the whole
// window.
#pragma once

#include <memory>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatusBar.h"

class CPanelHost;
class CPDFBook;

extern const wchar_t kMainFrameClassName[];

// Lets the shell open documents in the running viewer over DDE: the main frame answers
// conversations of the application name given (the program's) on the topic "System" and opens
// the files of their "[open(...)]" commands. Until it is called the frame answers none.
void EnableShellOpen(LPCWSTR applicationName);

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
public:
  CMainFrame();
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL DestroyWindow() override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  // The first show: hidden in skin mode, else the saved placement maximised; a pending
  // document is opened after.
  void ShowMainWindow();

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnClose();
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg void OnOpenPendingURL();
  afx_msg void OnSkinShow();
  afx_msg void OnMinimize();
  afx_msg void OnUpdateMinimize(CCmdUI* pCmdUI);
  afx_msg void OnMaximizeRestore();
  afx_msg void OnUpdateMaximizeRestore(CCmdUI* pCmdUI);
  afx_msg LRESULT OnDDEInitiate(WPARAM client, LPARAM atoms);
  afx_msg LRESULT OnDDEExecute(WPARAM client, LPARAM commands);
  afx_msg LRESULT OnDDETerminate(WPARAM client, LPARAM);
  // The seven side-panel commands of the View menu, enabled with an open book.
  afx_msg BOOL OnPanelCommand(UINT id);
  afx_msg void OnUpdatePanelCommand(CCmdUI* pCmdUI);

  // The frame's side panels (made with the window).
  CPanelHost* GetPanelHost() { return panels.get(); }

  WINDOWPLACEMENT placement;
  BOOL placementApplied;

protected:
  CStatusBar statusBar;
  int layoutDepth = 0;
  std::unique_ptr<CPanelHost> panels;
  // The panels the command line asked for ("/show_outline" and kin) open after the first open.
  bool panelRequestsDone = false;

  CPDFBook* ActiveBook();
  void OpenRequestedPanels();

  DECLARE_MESSAGE_MAP()
};
