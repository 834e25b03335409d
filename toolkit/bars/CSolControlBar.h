// The base of the toolkit's control bars, as far as the windows holding bars rely on it: the
// bars among a window's children see its keyboard messages first and take its idle command
// updates (a resizable dialog that holds a tool bar, or a dialog living inside a bar).
// Docking, floating, captions and row layout come with the rest of the bars.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CControlBar.h"

class CFrameWnd;

class CSolControlBar : public CControlBar {
  DECLARE_DYNAMIC(CSolControlBar)
public:
  CSolControlBar();
  ~CSolControlBar() override;

  // Offers the message to each direct child of pParent that is a toolkit bar, in z-order,
  // while pParent stays a window; TRUE as soon as one consumes it, FALSE otherwise and for a
  // missing window.
  static BOOL ChildBarsPreTranslateMessage(CWnd* pParent, MSG* pMsg);
  // Each direct child of pParent that is a toolkit bar updates its commands' states.
  static void ChildBarsIdleUpdate(CWnd* pParent, BOOL bDisableIfNoHndler);

  // The bar's command update against its dock site (null when it is not docked). TRUE at once
  // while an update or the bar's destruction is under way (no second update inside the
  // first), FALSE without a live window.
  bool IdleUpdateCmdUI(BOOL bDisableIfNoHndler);
  // Updates the states of what the bar holds; the base bar holds nothing.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
  CFrameWnd* GetDockSiteFrame() const { return m_pDockSite; }

protected:
  afx_msg void OnDestroy();

  // Set while the bar updates its commands and once its window is being destroyed.
  bool m_bDestroying = false;

  DECLARE_MESSAGE_MAP()
};
