// The toolkit's tool bar: a fixed-size control bar whose content is an ordered array of bar
// buttons (command buttons, separators, drop-downs and place holders for child controls). It
// builds its buttons from a tool-bar resource or an id list, keeps them updated from their
// commands' handlers, lays them out in rows (docked horizontally or floating) or a column
// (docked vertically) with a content-expand button at a docked bar's end for the buttons that
// do not fit, paints them through the paint manager, and drives hover, press, the buttons'
// menus (one open menu at a time across every tool bar) and context help with the mouse.
// Child controls placed on the bar by hand, without a place holder, still take their tips
// and states from the bar.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CArray.h"
#include "platform/mfc/window/CCmdUI.h"
#include "toolkit/bars/CSolBarButton.h"
#include "toolkit/bars/CSolControlBar.h"

class CSolPopupBaseWnd;

class CSolToolControlBar : public CSolControlBar {
  DECLARE_DYNCREATE(CSolToolControlBar)
public:
  // m_nToolBarFlags.
  enum : BYTE {
    kShowHidePanelsItem = 0x01,
    kAlwaysHorizontal = 0x02,
    kPropertyGridBar = 0x04,
  };

  // The record the dock bars keep for row priority and restore.
  using LayoutMemory = CSolControlBar::LayoutMemory;

  // The command update of one button.
  class CSolToolControlBarCmdUI : public CCmdUI {
  public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCWSTR) override {}
    void SetCheckState(int nCheck, bool bUpdateCmdItem);
  };

  CSolToolControlBar();
  ~CSolToolControlBar() override;

  BOOL Create(LPCWSTR lpszName, CWnd* pParent, UINT nID,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                              CBRS_SIZE_DYNAMIC) override;

  // Framework and control-bar slots.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void DoPaint(CDC* pDC) override;
  BOOL OccupiesWholeRow() const override { return FALSE; }
  CSize GetMinSize() const override;
  void* GetLayoutMemory() override { return &m_layoutMemory; }
  void ReservedHookB(LPARAM lParam) override;
  BOOL ReservedQuery() override { return !(m_nToolBarFlags & kAlwaysHorizontal); }
  void OnSettingChangeRecalc() override;
  void ToggleDocking() override;
  BOOL IsShowContentWhenDragging() const override { return TRUE; }
  int HelpHitTest(CPoint pt) override;
  // The mouse moving over the bar: hover, the pressed look, the capture.
  BOOL OnMouseMoveTracking(UINT nFlags, CPoint point) override;

  // New operations.
  virtual void GetButtonRect(int nIndex, RECT* pRect) const;
  virtual bool UsesLargeButtonIcons() const { return g_bUseLargeButtonIcons; }
  virtual bool ShowsButtonTips() const { return g_bShowButtonTips; }
  virtual bool ShowsAccelInButtonTips() const { return g_bShowAccelInButtonTips; }
  virtual CSolBarButton* OnCreateBarCommandBtn(UINT nCmdID, DWORD dwStyle);
  virtual CSolBarContentExpandButton* CreateTrailingButton();
  virtual bool TrackButtonMenu(int nIndex, bool bSelectAny, bool bDelayed, bool bExtra);
  virtual bool IsMdiButtonsAlignedRight() const { return false; }
  virtual bool IsButtonOrderReversed() const { return false; }
  virtual void RecalcButtonPositions();
  virtual void CalcLayoutInsideRect(RECT* pRect, bool bHorz) const;
  virtual CSize CalcLayout(DWORD dwMode, int nLength);
  virtual CSize CalcSize(bool bVertical);
  virtual void SizeToolBar(int nLength, bool bVert);
  virtual int WrapToolBarVertically(int nHeight);
  virtual int WrapToolBar(int nWidth, int nHeight);
  virtual CSize GetButtonDefaultSize() const { return g_sizeButtonDefault; }
  virtual bool IsMultiRowLayout() const { return false; }
  virtual HFONT GetBarFont(bool bVertical) const;
  virtual int HitTest(CPoint pt) const;
  // The menu bar answers TRUE.
  virtual bool IsMenuBar() const { return false; }

  // Buttons.
  int GetButtonsCount() const { return int(m_buttons.GetSize()); }
  CSolBarButton* GetButton(int nIndex) const;
  int GetButtonIndex(const CSolBarButton* pButton) const;
  bool IsContentExpandButton(int nIndex) const;
  UINT GetButtonID(int nIndex) const;
  DWORD GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, DWORD dwStyle);
  bool SetButtonMenu(int nIndex, HMENU hMenu, bool bPopupMenu = true, bool bMenuOwned = true,
                     bool bRecalcLayout = true);
  bool SetButtonAppendMdiWindowsMenu(int nIndex, bool bOn);
  bool InsertButton(int nPos = -1, UINT nCmdID = 0, bool bRecalcLayout = true);
  bool RemoveButton(int nPos, bool bRecalcLayout = true);
  void RemoveAllButtons();
  bool SetButtons(const UINT* pIDs = nullptr, int nCount = 0);
  bool LoadToolBarResource(UINT nResourceID, COLORREF clrTransparent = RGB(192, 192, 192));
  void InvalidateButton(int nIndex);
  void UpdateButtonCmdUI(int nIndex);
  int FindButtonByMnemonic(WCHAR ch) const;
  int GetNextVisibleButton(int nFrom, bool bForward, bool bSkipDisabled) const;
  int GetLayoutKind() const;
  CSolBarContentExpandButton* GetTrailingButton() const { return m_pTrailingButton; }
  bool HasPanelsOption() const { return (m_nToolBarFlags & kShowHidePanelsItem) != 0; }

  // Mouse and menus.
  int HitTestButton(CPoint pt, DWORD dwStyleInclude, DWORD dwStyleExclude, bool bNearest) const;
  bool UpdateHover(CPoint pt);
  void SetTrackedButton(int nIndex);
  int GetMenuButtonIndex() const { return m_nMenuButtonIndex; }
  int GetCapturedButtonIndex() const { return m_nCapturedButtonIndex; }
  int GetHoverButtonIndex() const { return m_nHoverButtonIndex; }
  static void CancelAllMenuTracking();
  // Makes the menus reach the tool bars (done by the first bar; a program without bars of its
  // own calls it at start-up so that its menus end any bar's tracking).
  static void InstallMenuLink();
  static int RunHelpModeLoop(CSolToolControlBar* pBar);
  // Paints the tracked button into its menu's surface where the menu covers it.
  static void PaintTrackedButtonArea(LPARAM lCookie, CDC& dc, CSolPopupBaseWnd& popup, const CRect& rcExclude,
                                     int nCombinedSide);
  // How many buttons the bar painted since it was created (the hover repaint budget).
  int GetButtonPaintCount() const { return m_nButtonPaints; }

  static BOOL g_bButtonMenuOpen;
  static BOOL g_bButtonMenuKeyboardOpen;
  static BOOL g_bInHelpModeLoop;
  static UINT g_nMsgTrackButtonMenu;
  static UINT g_nMsgContinueTrackMenu;
  static CSize g_sizeButtonDefault;
  static bool g_bUseLargeButtonIcons;
  static bool g_bShowButtonTips;
  static bool g_bShowAccelInButtonTips;

  CSolBarContentExpandButton* m_pTrailingButton;
  CArray<CSolBarButton*, CSolBarButton*> m_buttons;
  BYTE m_nToolBarFlags;
  LayoutMemory m_layoutMemory;
  int m_nMenuButtonIndex;
  int m_nCapturedButtonIndex;
  int m_nHoverButtonIndex;
  int m_nMRUWidth;

protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnCancelMode();
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg LRESULT OnTrackButtonMenu(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  bool IsResizingOrDragging() const { return (m_nTrackFlags & 0x07) != 0; }
  bool IsOrientHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
  // The child window that shows a control without a place holder under the point: its id.
  INT_PTR ChildControlToolHitTest(CPoint point, TOOLINFOW* pTI) const;
  int m_nButtonPaints = 0;

  DECLARE_MESSAGE_MAP()
};
