// The toolkit's static text and icon control: painted flicker-free over the dialog
// background of the current look, with its own font style and colours for the enabled and
// disabled states, and repainted at once when its text or enabled state changes.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CStatic.h"

class CDC;

class CSolLabel : public CStatic {
  DECLARE_DYNCREATE(CSolLabel)
public:
  CSolLabel();
  ~CSolLabel() override;

  // -1 returns to the look's colour.
  void SetTextColor(BOOL bEnabled, COLORREF clr);
  COLORREF GetTextColor(BOOL bEnabled) const { return bEnabled ? m_clrTextEnabled : m_clrTextDisabled; }

  virtual void DrawLabelText(CDC& dc, const RECT& rect, LPCWSTR lpszText, UINT nFormat, BOOL bEnabled);
  virtual COLORREF GetTextColorForState(BOOL bEnabled);

  // The DrawText flags of a text label: from the static's kind, a tab in the text and
  // SS_CENTERIMAGE (one centred line unless the text has "\r\n").
  static UINT TextFormatFor(DWORD dwStyle, const CString& text);

  bool m_bBold = false;
  bool m_bItalic = false;
  bool m_bUnderline = false;
  bool m_bStrikeOut = false;
  COLORREF m_clrBackground = COLORREF(-1);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();

  COLORREF m_clrTextEnabled = COLORREF(-1);
  COLORREF m_clrTextDisabled = COLORREF(-1);

  DECLARE_MESSAGE_MAP()
};
