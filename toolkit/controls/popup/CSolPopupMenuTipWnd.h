// The balloon tip of a popup menu: a rounded box with a pointer and the information icon,
// shown one second after the cursor rests on an item, with the item's status text.
#pragma once

#include "toolkit/controls/popup/CSolPopupBaseWnd.h"
#include "toolkit/controls/rules/TipBalloonRules.h"

class CSolPopupMenuTipWnd : public CSolPopupBaseWnd {
  DECLARE_DYNCREATE(CSolPopupMenuTipWnd)
public:
  enum : BYTE { kPointerLeft = 0x01, kBelow = 0x02 };
  static constexpr wchar_t kClassName[] = L"SolvanePopupMenuTipWnd";

  CSolPopupMenuTipWnd();
  ~CSolPopupMenuTipWnd() override;

  // The text, trimmed on the left; null is empty.
  void SetTipText(LPCWSTR lpszText);
  const CString& GetTipText() const { return m_strText; }
  // Places the balloon for the item's screen rectangle and shows it after 1000 ms; FALSE
  // when the window cannot be made.
  BOOL ShowTipAt(CWnd* pPopup, const CRect& rcScreen);
  void HideTip();
  BYTE GetFlags() const { return m_nFlags; }

  void PaintContent(CDC& dc, BOOL bDoubleBuffer) override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  int m_cxIcon = 16, m_cyIcon = 16;
  HICON m_hIcon = nullptr;
  CString m_strText;
  BYTE m_nFlags = 0;
  kv::toolkit::TipBalloon m_balloon;
};
