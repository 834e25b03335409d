// The toolkit's edit controls: an edit whose context-menu commands are enabled from its own
// state and that keeps a tooltip (CSolEditBase), one with a frame drawn by the paint manager
// that is hot under the pointer or with the focus (CSolEdit), and the hook of a toolkit combo
// box's edit part (CSolComboEditCtrlHook).
#pragma once

#include <windows.h>

#include "platform/mfc/window/CEdit.h"
#include "platform/mfc/window/CToolTipCtrl.h"
#include "toolkit/controls/rules/EditRules.h"

class CSolComboBox;

class CSolEditBase : public CEdit {
  DECLARE_DYNCREATE(CSolEditBase)
public:
  CSolEditBase();
  ~CSolEditBase() override;

  virtual int GetMultiLineTipWidth(LPCWSTR) { return 250; }
  BOOL SetTooltipText(LPCWSTR lpszText, BOOL bActivate = TRUE);
  void ActivateTooltip(BOOL bActivate);
  CToolTipCtrl& GetToolTip() { return m_tooltip; }

  // The edit's state that decides the context menu's entries.
  kv::toolkit::EditCommandState ReadCommandState();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // On a toolkit tool bar the bar's tip for the edit's command becomes the edit's own tip.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

  // The toolkit's context menu at ptScreen (the edit's centre when the point lies outside
  // it, as for Shift+F10). FALSE when the system's own menu should show instead.
  BOOL TrackToolkitContextMenu(CPoint ptScreen);

  BYTE m_nEditFlags = 0x01;  // bit 0: the toolkit context menu

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CToolTipCtrl m_tooltip;
};

class CSolEdit : public CSolEditBase {
  DECLARE_DYNCREATE(CSolEdit)
public:
  CSolEdit();
  ~CSolEdit() override;

  virtual void RedrawFrame();
  virtual void DrawFrame(const CRect& rect, CDC* pDC);
  virtual BOOL IsEnabledState() { return IsWindowEnabled(); }
  BOOL IsHover() const { return m_bHover; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnNcPaintEdit();
  BOOL m_bHover = FALSE;
};

class CSolComboEditCtrlHook : public CSolEditBase {
  DECLARE_DYNCREATE(CSolComboEditCtrlHook)
public:
  CSolComboEditCtrlHook();
  ~CSolComboEditCtrlHook() override;
  // On a combo box that sits on a toolkit tool bar the bar's tip becomes the combo's tip.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
