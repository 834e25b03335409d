// A scroll-bar control that docks at one side of its parent during the parent's layout pass
// (WM_SIZEPARENT), shares the corner with a peer bar of the other axis, can place a companion
// window at each end and paints through a memory DC. A scroll window reports it through
// GetScrollBarCtrl and sends it every bar operation of its axis.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CScrollBar.h"

struct AFX_SIZEPARENTPARAMS;

class CSolScrollBar : public CScrollBar {
  DECLARE_DYNCREATE(CSolScrollBar)
public:
  CSolScrollBar();
  ~CSolScrollBar() override;

  void PreSubclassWindow() override;
  void PostNcDestroy() override;

  // Sets this bar's and the peer's corner switches when the peer comes right after this bar
  // in the z-order: the corner square then belongs to the peer.
  virtual void SyncWithPeerBar(CSolScrollBar* pPeer);
  // 0 top, 1 bottom, 2 left, 3 right: m_nBarAlignment, or from the control style when it is 4.
  virtual int GetBarAlignment();

  enum : BYTE {
    kAutoDelete = 0x01,
    kTakePartInLayout = 0x02,
    kNoCornerSharing = 0x04,
    kYieldStartCorner = 0x08,
    kYieldEndCorner = 0x10,
    kBufferedBarPaint = 0x20,
    kHideStartCompanion = 0x40,
    kHideEndCompanion = 0x80,
  };
  bool Switch(BYTE bit) const { return (m_nSwitches & bit) != 0; }
  void SetSwitch(BYTE bit, bool on) { m_nSwitches = BYTE(on ? (m_nSwitches | bit) : (m_nSwitches & ~bit)); }

  int m_nBarAlignment = 4;
  BYTE m_nSwitches = 0x22;
  HWND m_hWndStartCompanion = nullptr;
  HWND m_hWndEndCompanion = nullptr;
  int m_nHorzBarHeight;
  int m_nVertBarWidth;

protected:
  void ReadThickness();
  LRESULT OnSizeParent(AFX_SIZEPARENTPARAMS* pLayout);

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
  afx_msg LRESULT OnSizeParentMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
