#include "PickersPage.h"

#include "PickersPageLayout.h"

#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CComboBox.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatic.h"
#include "toolkit/controls/color/CSolColorCtrl.h"
#include "toolkit/controls/color/CSolColorDlg.h"
#include "toolkit/controls/datepicker/CSolDatePickerWnd.h"

#include <cwchar>

using namespace gallery::pickers;

namespace {

CString DateText(const COleDateTime& dt) {
  const auto day = SolDayOf(dt);
  if (!day) return L"none";
  const kv::controls::Ymd ymd = kv::controls::ymdOf(*day);
  wchar_t text[32];
  std::swprintf(text, 32, L"%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
  return text;
}

CString ColorText(COLORREF clr) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%02X%02X%02X", GetRValue(clr), GetGValue(clr), GetBValue(clr));
  return text;
}

class CPickersFrame : public CFrameWnd {
public:
  explicit CPickersFrame(int rows) : m_nRows(rows), m_color(0) {}

  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    const CSize size = m_date.CalcSizeForDimension(CSize(3, m_nRows));
    m_date.Create(
        this, CRect(kDateLeft, kDateTop, kDateLeft + size.cx, kDateTop + size.cy), kDatePickerId, 3, m_nRows,
        3, m_nRows, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
        kv::controls::kDpDefaultStyle | kv::controls::kDpRangeSelection | kv::controls::kDpNoneButton);
    const int top = kDateTop + size.cy + 10;
    m_mode.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                  CRect(kColorLeft, top, kColorLeft + 300, top + 300), this, kModeComboId);
    for (int mode = 0; mode < CSolColorCtrl::kNamedModeCount; ++mode) {
      CString name;
      CSolColorCtrl::GetModeName(name, mode);
      m_mode.AddString(name);
    }
    m_mode.SetCurSel(0);
    m_mode.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    const int pickerTop = top + 30;
    m_placeholder.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                         CRect(kColorLeft, pickerTop, kColorLeft + kColorWidth, pickerTop + kColorHeight),
                         this, kColorPickerId);
    m_color.m_colors.clrInitial = m_color.m_colors.clrCurrent = m_color.m_colors.clrPrevious = RGB(255, 0, 0);
    m_color.SubclassWindow(m_placeholder.Detach());
    m_dialogButton.Create(
        L"Colour dialog...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
        CRect(kColorLeft + kColorWidth + 20, pickerTop, kColorLeft + kColorWidth + 180, pickerTop + 26), this,
        kColorDialogButtonId);
    m_dialogButton.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    const int statusTop = pickerTop + kColorHeight + 10;
    m_status.Create(L"ready", WS_CHILD | WS_VISIBLE, CRect(10, statusTop, kPageWidth - 10, statusTop + 20),
                    this, kStatusId);
    m_shown.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, statusTop + 22, kPageWidth - 10, statusTop + 42),
                   this, kShownId);
    for (CWnd* p : {static_cast<CWnd*>(&m_status), static_cast<CWnd*>(&m_shown)})
      p->SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    SetTimer(1, 50, nullptr);
    return 0;
  }

  afx_msg LRESULT OnDateNotify(WPARAM wParam, LPARAM) {
    const auto* rec = reinterpret_cast<const CSolDatePickerWnd::SelectionNotification*>(wParam);
    wchar_t flags[16];
    std::swprintf(flags, 16, L"%d", rec->nFlags);
    m_status.SetWindowText(L"date: " + DateText(rec->dtBegin) + L" " + DateText(rec->dtEnd) + L" flags " +
                           flags);
    return 0;
  }

  afx_msg LRESULT OnColorNotify(WPARAM, LPARAM lParam) {
    const auto* colors = reinterpret_cast<const CSolColorCtrl::COLORS*>(lParam);
    m_status.SetWindowText(L"color: " + ColorText(colors->clrCurrent) + L" previous " +
                           ColorText(colors->clrPrevious));
    return 0;
  }

  afx_msg void OnMode() {
    const int mode = m_mode.GetCurSel();
    if (mode < 0) return;
    m_color.ResetPickers();
    m_color.m_nMode = mode;
    m_color.ApplyLayout(FALSE);
    m_color.Invalidate(FALSE);
    m_status.SetWindowText(L"mode: " + CString(std::to_wstring(mode).c_str()));
  }

  afx_msg void OnColorDialog() {
    CSolColorDlg dlg(m_color.m_colors.clrCurrent, m_color.m_colors.clrCurrent, this);
    if (dlg.DoModal() == IDOK) {
      m_color.SetColor(dlg.m_clrNew, FALSE);
      m_status.SetWindowText(L"dialog: ok " + ColorText(dlg.m_clrNew));
    } else {
      m_status.SetWindowText(L"dialog: cancel " + ColorText(m_color.m_colors.clrCurrent));
    }
  }

  // The displayed range as a line of its own, for the month list's checks.
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != 1) return CFrameWnd::OnTimer(nIDEvent);
    COleDateTime first, last;
    m_date.GetDisplayedRange(first, last);
    const CString text = L"shown: " + DateText(first) + L" " + DateText(last);
    CString old;
    m_shown.GetWindowText(old);
    if (old != text) m_shown.SetWindowText(text);
  }

  int m_nRows;
  CSolDatePickerWnd m_date;
  CSolColorCtrl m_color;
  CStatic m_placeholder, m_status, m_shown;
  CComboBox m_mode;
  CButton m_dialogButton;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPickersFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(CSolDatePickerWnd::g_nMsgSelectionNotification, OnDateNotify)
ON_REGISTERED_MESSAGE(CSolColorCtrl::g_nMsgColorChanged, OnColorNotify)
ON_CBN_SELENDOK(kModeComboId, OnMode)
ON_BN_CLICKED(kColorDialogButtonId, OnColorDialog)
END_MESSAGE_MAP()

}  // namespace

CFrameWnd* CreatePickersPage(int rows, const wchar_t* title) {
  auto* pFrame = new CPickersFrame(rows < 1 ? 1 : rows);
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(0, 0, kPageWidth, rows > 1 ? 900 : 760)))
    return nullptr;
  return pFrame;
}
