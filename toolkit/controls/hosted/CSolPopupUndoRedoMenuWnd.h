// The control popup for choosing how many actions to undo or redo: a list of the actions,
// newest first, where the pointer always selects the first items down to the one under it,
// and below it the caption "Undo %d Actions" with the selected count.
#pragma once

#include "toolkit/controls/hosted/CSolPopupListBoxMenuWnd.h"

class CSolPopupUndoRedoListBox : public CSolPopupInplaceListBox {
  DECLARE_DYNCREATE(CSolPopupUndoRedoListBox)
public:
  enum { kScrollUpTimer = 2, kScrollDownTimer = 3 };

  void SelectFirstItems(int nLast);
  void StopScrollTimers();
  void OnSelChange() override;
  // The last item whose row reaches the bottom of the client area, at most the last item.
  int GetLastVisibleItem() const;

  BYTE m_nTimerFlags = 0;  // 0x01 upward, 0x02 downward
  int m_nUpInterval = 0, m_nDownInterval = 0;
  BYTE m_nPressFlags = 0;  // 0x01 pressed inside

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void StartScrollTimer(int nTimer, int nInterval);
  LRESULT OnScroll(UINT message, WPARAM wParam, LPARAM lParam);
  void OnUndoKey(UINT nKey);
  void Paint();
};

class CSolPopupUndoRedoMenuWnd : public CSolPopupControlMenuWnd, public SolPopupListBoxCallbacks {
  DECLARE_DYNCREATE(CSolPopupUndoRedoMenuWnd)
public:
  explicit CSolPopupUndoRedoMenuWnd(LPARAM lParamNotification = 0, DWORD dwListBoxStyle = 0x50200068);

  BOOL IsShadowEnabled() const override { return CSolPopupMenuWnd::IsShadowEnabled(); }
  void PaintContent(CDC& dc, BOOL bDoubleBuffer) override;
  BOOL CreateMenuWindow(HWND hWndParent) override;
  CSize MeasureMenu() override;
  CRect GetChildControlRect() const override;
  HWND CreateChildControl(const CRect& rect) override;
  virtual int GetCaptionHeight() const { return 24; }
  virtual void PaintCaption(CDC& dc, const CRect& rect);

  void SetSelectedCount(int nCount);
  int GetSelectedCount() const { return m_nSelectedCount; }
  CString GetCaptionText() const;
  const CRect& GetCaptionRect() const { return m_rcCaption; }

  LPARAM m_lParamNotification;
  DWORD m_dwListBoxStyle;

protected:
  CRect m_rcCaption;
  int m_nSelectedCount;
};
