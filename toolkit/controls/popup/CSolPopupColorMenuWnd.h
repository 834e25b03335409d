// A popup menu whose content is a palette: 40 named colours in 8 columns and 5 rows, with an
// optional "Default Color" button above and "Custom Color ..." button below. It posts the
// colour being pointed at (live preview), the colour finally chosen, or the wish for the
// custom colour dialog to its notify window.
#pragma once

#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/rules/ColorPopupRules.h"

class CSolPopupColorMenuWnd : public CSolPopupMenuWnd {
  DECLARE_DYNCREATE(CSolPopupColorMenuWnd)
public:
  static UINT g_nMsgNotifyColorChanged, g_nMsgNotifyColorChangedFinally, g_nMsgNotifyCustColor;

  CSolPopupColorMenuWnd();
  ~CSolPopupColorMenuWnd() override = default;

  BOOL CreateMenuWindow(HWND hWndParent) override;
  int HitTest(CPoint ptClient) const override { return -1; }
  BOOL OnMouseMove(UINT message, CPoint point, BOOL& bPass) override;
  BOOL OnMouseClick(UINT message, CPoint point, BOOL& bPass) override;
  BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, BOOL& bPass) override;
  BOOL CanOpenAsSubMenu() const override;
  CSize MeasureMenu() override;
  void PaintContent(CDC& dc, BOOL bDoubleBuffer) override;

  // Cells and buttons in client coordinates of the created window.
  CRect GetCellRect(int nIndex) const;
  int HitTestColor(CPoint ptClient) const;
  static int FindColorIndex(COLORREF clr);
  void NotifyColor(BOOL bFinal);
  int GetHotIndex() const { return m_nHotIndex; }
  int GetSelectedIndex() const { return m_nSelectedIndex; }
  CRect GetDefaultButtonRect() const { return m_rcDefault; }
  CRect GetCustomButtonRect() const { return m_rcCustom; }

  HWND m_hWndNotify = nullptr;
  LPARAM m_lNotifyCookie = 0;
  COLORREF* m_pOutColor = nullptr;
  COLORREF m_clrDefault = 0;
  COLORREF m_clrInitial = COLORREF(-1);
  BYTE m_nButtonFlags = 0x03;  // 0x01 default button, 0x02 custom button
  CString m_strDefaultText, m_strCustomText;

private:
  kv::toolkit::ColorPopupLayout Layout() const;
  CPoint ContentOrigin() const;
  void SetHot(int nHot, BOOL bNotify);

  CRect m_rcDefault, m_rcCustom;
  int m_nHotIndex = -1;
  int m_nSelectedIndex = -1;
  BYTE m_nNotifying = 0;
};
