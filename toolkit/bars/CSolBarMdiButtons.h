// The buttons a menu bar shows for a maximised MDI child: the document button with the child's
// icon, which opens the child's system menu, and the group of caption buttons (help, minimise,
// restore, maximise, close) that act on the child. Both stand for the one command id the menu
// bar allocates for them and are never shown disabled.
#pragma once

#include <windows.h>

#include "toolkit/bars/CSolBarButton.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"

class CSolBarMdiDocButton : public CSolBarButton {
  DECLARE_DYNCREATE(CSolBarMdiDocButton)
public:
  explicit CSolBarMdiDocButton(CSolToolControlBar* pBar = nullptr, UINT nCmdID = 0, DWORD dwStyle = 0);
  ~CSolBarMdiDocButton() override;

  DWORD GetStyle() const override;
  void SetStyle(DWORD dwStyle) override;
  void ModifyStyle(DWORD dwAdd, DWORD dwRemove = 0) override;
  CSize CalculateLayout(CDC* pDC, CSize sizeDefault, bool bHorz) override;
  bool InsertToPopupMenu(CSolPopupMenuWnd* pPopup) override;
  CSolCmdIcon* GetCmdIcon() const override;
  CWnd* GetCmdTargetWnd() const override;
  UINT OnTrackPopup(CPoint pt, bool bSelectAny, bool bExtra) override;
  bool HasNoCtrlWindow() const override { return false; }

  // The child the button stands for: the stored one while it lives, else the active child.
  HWND GetMdiChildHwnd() const;
  // Answers the previous child; a change empties the cached icon.
  HWND SetMdiChildHwnd(HWND hWnd);
  // The child's small icon (the bar's icon query, WM_GETICON small then big, the class icons)
  // scaled to 16 × 16; empty when it has none.
  static void LoadMdiChildIcon(HWND hWndChild, CSolCmdIcon& icon);

protected:
  mutable CSolCmdIcon m_icon;
  mutable HWND m_hWndMdiChild;
};

class CSolBarMdiRightButton : public CSolBarMdiDocButton {
  DECLARE_DYNCREATE(CSolBarMdiRightButton)
public:
  explicit CSolBarMdiRightButton(CSolToolControlBar* pBar = nullptr, UINT nCmdID = 0, DWORD dwStyle = 0);

  CSize CalculateLayout(CDC* pDC, CSize sizeDefault, bool bHorz) override;
  bool InsertToPopupMenu(CSolPopupMenuWnd* pPopup) override;
  CSolCmdIcon* GetCmdIcon() const override { return nullptr; }
  void Paint(CDC* pDC, bool bHorz) override;
  UINT OnTrackPopup(CPoint, bool, bool) override { return UINT(-1); }
  void OnClick(CPoint pt, bool bDown) override;
  INT_PTR OnToolHitTest(CPoint pt, TOOLINFOW* pTI) override;
  int OnHelpHitTest(CPoint pt) override;

  // Which sub-button the point (bar client coordinates) is on, laid out for the bar's direction.
  int HitSubButton(CPoint pt) const;
  // The press that started on a sub-button (a release elsewhere does nothing).
  int m_nPressedSub = 0;
};
