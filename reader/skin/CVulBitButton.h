// A button drawn from one bitmap strip (push button, check box or radio button): cell 0 normal,
// disabled and focused, cell 1 under the mouse, cell 2 pressed (with the three-state option or
// when checked). Pixels of the transparent colour are neither drawn nor part of the window's
// region, so the picture's shape is the button's.
#pragma once

#include <windows.h>

#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CToolTipCtrl.h"

class CVulBitButton : public CButton {
public:
  CVulBitButton();
  ~CVulBitButton() override;

  // The module's bitmap resource in 30 x 30 cells, three states, black transparent.
  void LoadBitmapResource(UINT resourceId);
  // A bitmap file; a missing file gives blank cells of that size.
  void LoadBitmapFile(const CString& path, int cellWidth, int cellHeight, BOOL threeState,
                      COLORREF transparent);
  // Cuts the cells from the strip (not taken over) and shapes the window.
  void SetBitmaps(HBITMAP strip, int cellWidth, int cellHeight, BOOL threeState, COLORREF transparent);
  void SetTooltipText(const CString& text);
  void SetCheck(BOOL check);
  BOOL IsChecked() const { return m_checked; }
  int Kind() const { return m_kind; }

  // The window region of a picture: its runs of other colours than the transparent one; an
  // empty region when all of it is transparent; null when the bitmap can't be read.
  static HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent);

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

  int m_cellWidth = 0, m_cellHeight = 0;
  bool m_checked = false;
  int m_kind = 0;  // 0 push button, 2 check box, 4 radio button
  bool m_hovering = false;
  bool m_pressing = false;
  CToolTipCtrl m_tooltip;
  CBitmap m_normal, m_pressed, m_disabled, m_hover, m_focus;
  COLORREF m_textColor;
  HRGN m_region = nullptr;
  COLORREF m_transparent = 0;

protected:
  void PreSubclassWindow() override;
  void Relay(UINT message, WPARAM wParam, LPARAM lParam);
  bool CursorOver() const;

  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* newWnd);
  DECLARE_MESSAGE_MAP()
};
