// The toolkit's combo box: its frame and drop-down button drawn by the paint manager (hot
// under the pointer or with the focus, pushed while dropped), type-ahead completion from its
// own list, and its edit part hooked for the toolkit's edit commands.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CComboBox.h"
#include "platform/mfc/window/CToolTipCtrl.h"
#include "toolkit/controls/common/CSolMouseCaptureSink.h"
#include "toolkit/controls/edit/CSolEdit.h"

class CDC;

class CSolComboBox : public CComboBox, public CSolMouseCaptureSink {
  DECLARE_DYNCREATE(CSolComboBox)
public:
  enum : BYTE {
    kAutoComplete = 0x01,
    kEditMenu = 0x02,
    kRepaintPending = 0x04,
    kTimerRunning = 0x08,
    kArmed = 0x10
  };

  CSolComboBox();
  ~CSolComboBox() override;

  virtual int GetMultiLineTipWidth(LPCWSTR) { return 250; }
  virtual void PaintCombo(BOOL bPushed, BOOL bHover);
  virtual void PaintFrame(BOOL bPushed, BOOL bHover, CDC* pDC);

  void SubclassEditPart();
  void DisarmAutoComplete() { m_nFlags &= BYTE(~kArmed); }
  BYTE GetComboFlags() const { return m_nFlags; }
  void EnableAutoComplete(BOOL bEnable) {
    m_nFlags = bEnable ? BYTE(m_nFlags | kAutoComplete) : BYTE(m_nFlags & ~kAutoComplete);
  }
  // How many hover repaints ran (a test counts them against the timer's ticks).
  int GetHoverRepaints() const { return m_nHoverRepaints; }
  CSolComboEditCtrlHook& GetEditHook() { return m_editHook; }
  BOOL SetTooltipText(LPCWSTR lpszText, BOOL bActivate = TRUE);
  void ActivateTooltip(BOOL bActivate);
  CToolTipCtrl& GetToolTip() { return m_tooltip; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // On a toolkit tool bar the bar's tip for the combo's command becomes the combo's own tip.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // bTick: FALSE when a move runs it at once rather than the timer.
  void OnHoverTimer(BOOL bTick = TRUE);
  void StartHover();
  void AutoComplete();

  BYTE m_nFlags = kAutoComplete | kEditMenu | kArmed;
  UINT_PTR m_nHoverTimerId = 10;
  UINT m_nHoverInterval = 50;
  int m_nHoverRepaints = 0;
  CSolComboEditCtrlHook m_editHook;
  CToolTipCtrl m_tooltip;
};
