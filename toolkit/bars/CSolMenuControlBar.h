// The toolkit's menu bar: a tool bar that takes over a frame's menu. Each top-level item of
// the menu becomes a button whose sub-menu opens as a toolkit popup menu; the frame shows no
// menu of its own. In an MDI frame it follows the menu each document type switches in, shows
// the maximised child's icon and caption buttons, and replaces the frame's and the child's
// system menus with toolkit popups. It gives the keyboard access of a window menu (Alt,
// mnemonics, arrows, Left and Right from one menu to the next) by watching the frame, its
// top-level window, the MDI client and the active child through its hook sink. A menu bar
// outside a frame (in a dialog) watches its parent instead.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CMenu.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/foundation/hook/CSolHookSink.h"

class CSolBarMdiRightButton;

class CSolMenuControlBar : public CSolToolControlBar, public CSolHookSink {
  DECLARE_DYNCREATE(CSolMenuControlBar)
public:
  // m_nOptions.
  enum : BYTE {
    kMdiMode = 0x01,
    kMultiRowLayout = 0x02,
    kSyncPending = 0x04,
    kRebuildPending = 0x08,
    kKeyboardSelectsFirst = 0x10,
    kReplaceFrameSystemMenu = 0x20,
    kReplaceChildSystemMenu = 0x40,
  };
  // m_nKeyFlags.
  enum : BYTE { kKeyboardMode = 0x01, kSystemMenuOpen = 0x02 };
  enum : UINT { kTimerSyncHook = 13, kTimerRebuild = 14, kTimerFindClient = 15 };

  // The caption buttons of the maximised child: which there are and where they stand.
  struct MdiButtonsLayout {
    MdiButtonsLayout();
    // Places the sub-buttons inside the group's rectangle (bar client coordinates).
    void LayoutRects(const RECT& rcButton, bool bHorz);

    CWnd* m_pWndMdiChild;
    CSolMenuControlBar* m_pBar;
    int m_cxButton, m_cyButton;
    int m_cxTotal, m_cyTotal;
    BYTE m_nFlags;  // 0x01 valid, 0x02 close, 0x04 maximise, 0x08 minimise and restore, 0x10 help
    CRect m_rcClose, m_rcMaximize, m_rcRestore, m_rcMinimize, m_rcHelp;
  };

  CSolMenuControlBar();
  ~CSolMenuControlBar() override;

  // Control-bar and tool-bar slots.
  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OccupiesWholeRow() const override { return TRUE; }
  void OnSettingChangeRecalc() override;
  void OnDraggingStarted() override;
  void OnDraggingStopped(bool bCancel) override;
  BOOL OnMouseMoveTracking(UINT nFlags, CPoint point) override;
  CSolBarContentExpandButton* CreateTrailingButton() override;
  bool TrackButtonMenu(int nIndex, bool bSelectAny, bool bDelayed, bool bExtra) override;
  bool IsMdiButtonsAlignedRight() const override;
  bool IsButtonOrderReversed() const override;
  void RecalcButtonPositions() override;
  CSize GetButtonDefaultSize() const override { return g_sizeButtonDefault; }
  // Docked, the bar takes its row's whole length, so that the caption buttons stand at its end.
  CSize CalcLayout(DWORD dwMode, int nLength) override;
  bool IsMultiRowLayout() const override;
  bool IsMenuBar() const override { return true; }

  // The hook sink: the messages of the watched windows.
  bool DispatchHookedMessage(LRESULT& lResult, HWND hWnd, UINT nMsg, WPARAM& wParam, LPARAM& lParam) override;

  // New operations.
  virtual bool GetMdiButtonsLayout(MdiButtonsLayout& layout, CSolBarMdiRightButton* pGroup, bool bHorz);
  virtual void UpdateKeyboardHighlight(bool bRedraw);
  virtual bool IsMdiMode() const { return (m_nOptions & kMdiMode) != 0; }
  virtual BOOL RebuildButtons(bool bRecalcLayout);
  virtual CMenu* GetMenuBarMenu();
  virtual HWND GetActiveMdiChild(BOOL* pbMaximized);
  virtual bool SyncMdiButtons(bool bRecalc);
  virtual bool SyncMdiChildHook();
  virtual BOOL OpenSystemMenuPopup(CWnd* pWnd, const POINT* pt, bool bSelectFirst, const RECT* pExclude,
                                   UINT nAlign, bool bFromButton);
  virtual bool HookMdiClient(HWND hWndClient);
  virtual void PostSyncMdiChildHook();
  virtual void PostRebuildButtons();
  virtual void SetWindowListPopupText(LPCWSTR lpszText);
  virtual BOOL LoadMenuResource(UINT nResourceID);
  virtual BOOL FilterHookedMessage(MSG* pMsg);
  virtual BOOL OpenFrameSystemMenu(const POINT* pt, bool bSelectFirst);
  virtual BOOL OpenChildSystemMenu(const POINT* pt, bool bSelectFirst);
  virtual void RemoveFrameMenu();
  virtual bool HasMdiButtons() const { return true; }

  // The MDI client among the frame's children (null for a bar outside a frame).
  HWND FindMdiClient() const;
  // The window the bar's keyboard and hooks answer for: the frame, or a standalone bar's parent.
  CWnd* GetHookTargetWnd() const;
  bool IsKeyboardMode() const { return (m_nKeyFlags & kKeyboardMode) != 0; }
  int GetHighlightIndex() const { return m_nHighlightIndex; }
  BYTE GetOptions() const { return m_nOptions; }
  void SetOptions(BYTE nOptions) { m_nOptions = nOptions; }
  HWND GetHookedChild() const { return m_hWndHooked; }
  const CString& GetWindowListPopupText() const { return m_strWindowListPopupText; }
  // How many times the buttons were rebuilt (what a deferred rebuild is seen by).
  int GetRebuildCount() const { return m_nRebuilds; }

  static UINT g_nMsgPrepareSystemMenu;
  static CSize g_sizeButtonDefault;
  static bool g_bHideIdleExpandButton;
  static BOOL g_bAltKeyInterrupted;

  UINT m_nMdiCmdId;
  HWND m_hWndHooked;
  CString m_strWindowListPopupText;
  BYTE m_nKeyFlags;
  int m_nHighlightIndex;
  int m_nPrevHighlightIndex;
  CMenu m_frameMenu;
  CMenu m_documentMenu;
  BYTE m_nOptions;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnTrackButtonMenu(WPARAM wParam, LPARAM lParam);

  // Pieces of the hook and the keys.
  bool HandleKey(MSG* pMsg, bool bLocked, bool bPreview, bool bDropped);
  bool HandleMnemonic(MSG* pMsg);
  bool OnPopupNavigation(HWND hWnd, bool bForward, bool bFromChild, LRESULT& lResult);
  void ResetCapture();
  // The child's hook after the client changed its menu; a sync still owed stays pending.
  void SettleMdiChildHook(HWND hWndClient);
  bool IsFocusInDroppedCombo() const;
  CFrameWnd* GetBarFrame() const;
  bool InsertMdiButton(int nPos, CSolBarButton* pButton);
  int FindDocButton() const;
  int FindGroupButton() const;
  HWND m_hWndMdiClient = nullptr;
  bool m_bSwallowChar = false;  // the next character message belongs to a key the bar used
  int m_nRebuilds = 0;

  DECLARE_MESSAGE_MAP()
};
