// The toolkit's status bar: the class library's status bar painted in the toolkit's look, with
// per-pane text formats and tips, child controls that sit in panes and follow them, a size grip
// while the parent can be sized, the bars' list on a right click, and system changes passed on
// to the paint and command managers. Setting a pane's text repaints the toolkit's look at once,
// so that the status control's own drawing is never seen.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CStatusBar.h"

#ifndef SBPS_NORMAL
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000
#endif

class CSolStatusControlBar : public CStatusBar {
  DECLARE_DYNCREATE(CSolStatusControlBar)
public:
  enum : BYTE {
    kFirstPaneBorder = 0x01,
    kToolkitLook = 0x02,
    kPaneSeparators = 0x04,
    kHideDisabledText = 0x08,
    kNoPaneIcons = 0x10,
  };
  struct _ED_ {
    UINT m_nDrawTextFlags = 0;
    CString m_strTipText;
  };
  struct _STATUSBAR_PANE_CTRL_ {
    HWND m_hWnd = nullptr;
    UINT m_nID = 0;
    bool m_bAutoDestroy = false;
  };

  CSolStatusControlBar();
  ~CSolStatusControlBar() override;

  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  virtual int HitTestPane(POINT pt) const;
  virtual void PaintBackground(CDC* pDC, const RECT& rc);
  virtual void PaintPaneBackground(CDC*, int, const RECT&) {}
  virtual void PaintPane(CDC* pDC, int nPane, const RECT& rc, DWORD dwPaneStyle, HICON hIcon, LPCWSTR pszText,
                         UINT nDrawTextFlags);
  virtual COLORREF GetPaneTextColor(int) const { return COLORREF(-1); }
  virtual bool IsGripEnabled() const { return true; }
  virtual void PaintGrip(CDC* pDC, const RECT& rc);
  virtual void PaintPaneSeparator(CDC* pDC, int nPane, const RECT& rcPrev, const RECT& rcPane);

  UINT GetPaneID(int nPane) const;
  UINT GetPaneDrawTextFlags(int nPane) const;
  CString GetPaneTipText(int nPane) const;
  void RepositionPaneCtrls();
  void SyncColors();
  // The pane's corrected rectangle (the last one reaches the bar's end or its own width).
  CRect GetPaneRect(int nPane) const;
  // The grip's rectangle, empty while the parent is maximised or has no border.
  CRect GetGripRect() const;

  // What the owner adds (nothing in the toolkit does): pane styles, pane data, pane controls.
  void SetPaneStyle(int nPane, DWORD dwStyle);
  // A fixed pane's width (the panes after the first).
  void SetPaneWidth(int nPane, int cx);
  DWORD GetPaneStyle(int nPane) const;
  void SetPaneData(UINT nID, UINT nDrawTextFlags, LPCWSTR lpszTip);
  bool AddPaneControl(HWND hWnd, UINT nID, bool bAutoDestroy);
  // How many times the status control painted itself (never, while the toolkit look is on).
  int GetOwnPaintCount() const { return m_nOwnPaints; }

  BYTE m_bInDefaultProc;
  std::map<UINT, _ED_> m_mapPaneData;
  BYTE m_nStatusFlags;
  UINT m_nDefaultDrawTextFlags;
  COLORREF m_clrBackground;
  COLORREF m_clrText;
  COLORREF m_clrDisabledText;
  std::vector<_STATUSBAR_PANE_CTRL_*> m_arrPaneCtrls;

protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);

  bool IsParentSizable() const;
  std::map<int, DWORD> m_paneStyles;
  int m_nOwnPaints = 0;

  DECLARE_MESSAGE_MAP()
};
