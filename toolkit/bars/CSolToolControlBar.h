// The toolkit's tool bar, as far as the controls placed on it rely on it: a control bar along
// its frame's top or bottom that holds child controls (buttons, combo boxes, edits) whose
// window ids are command ids, answers their tips from the command manager, and keeps the bars'
// menu-tracking flag with the registered message that moves the tracking on to a button's
// menu, and updates its controls' states from their commands' handlers. Bar buttons of its
// own, docking and floating, the chevron and customising come with the rest of the bars.
#pragma once

#include <windows.h>

#include "toolkit/bars/CSolControlBar.h"

class CSolToolControlBar : public CSolControlBar {
  DECLARE_DYNAMIC(CSolToolControlBar)
public:
  CSolToolControlBar();
  ~CSolToolControlBar() override;

  BOOL Create(LPCWSTR lpszName, CWnd* pParent, UINT nID, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);

  // As wide as the frame, as high as the tallest control with a 2-pixel margin above and below.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  // Tool bars size themselves (fixed mode): their dynamic size is their fixed one.
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  // The controls on the bar take their keys and tips themselves: the bar only filters its
  // tool tips, as any window.
  BOOL PreTranslateMessage(MSG* pMsg) override { return CWnd::PreTranslateMessage(pMsg); }
  // The control under the point: its command id, its rectangle in the bar and its tip (the
  // command's tip text, else its tool-bar text; allocated with malloc, the caller frees it).
  // -1 off the controls or for a control without a command.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  // Enables, disables and checks the controls on the bar by their commands' handlers in the
  // target: the dock site's frame, or for a bar not docked to a frame (in a dialog, say) its
  // owner. Nothing while the bar is hidden.
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  // TRUE while a bar tracks a button's menu (a popup opened from a bar's button keeps it set).
  static BOOL g_bMenuTracking;
  // Sent to a button: open your menu (lParam non-zero: with its first item selected).
  static UINT g_nMsgContinueTrackMenu;
  // Ends the menu tracking of every tool bar and cancels the tracked popup menu.
  static void CancelAllMenuTracking();
  // The index of the bar button whose menu is open: these bars have no buttons of their own.
  int GetMenuTrackingButton() const { return -1; }

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
