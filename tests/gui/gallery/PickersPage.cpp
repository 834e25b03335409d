/*
 * Lays out a date picker, a colour control and buttons that open popup pickers, and turns what
 * they report into status text. The creation handler stacks the controls from the size of the date
 * picker downwards, so the row count moves everything below it. Registered messages from the
 * controls and popups come in through the message map, and each handler rewrites the status line.
 * A timer keeps a second line in step with the date range on display.
 */
#include "PickersPage.h"

#include "PickersPageLayout.h"

#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CComboBox.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatic.h"
#include "toolkit/controls/color/CSolColorCtrl.h"
#include "toolkit/controls/color/CSolColorDlg.h"
#include "toolkit/controls/datepicker/CSolDatePickerWnd.h"
#include "toolkit/controls/hosted/CSolPopupDatePickerMenuWnd.h"
#include "toolkit/controls/hosted/CSolPopupListBoxMenuWnd.h"
#include "toolkit/controls/hosted/CSolPopupUndoRedoMenuWnd.h"
#include "platform/mfc/window/CEdit.h"

#include <cwchar>
#include <string>

using namespace gallery::pickers;

namespace {

// A date with no day value gives "none". Otherwise year, month and day are padded with zeros, so
// that month 3 shows as 03 and the text has a steady form.
CString DateText(const COleDateTime& dt) {
  const auto day = SolDayOf(dt);
  if (!day) return L"none";
  const kv::controls::Ymd ymd = kv::controls::ymdOf(*day);
  wchar_t text[32];
  std::swprintf(text, 32, L"%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
  return text;
}

// A COLORREF keeps red in its lowest byte, so printing it as one number would reverse the order.
// Taken apart, RGB(255, 0, 0) gives FF0000.
CString ColorText(COLORREF clr) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%02X%02X%02X", GetRValue(clr), GetGValue(clr), GetBValue(clr));
  return text;
}

class CPickersFrame : public CFrameWnd {
public:
  // The row count must be at least 1; CreatePickersPage sees to that.
  explicit CPickersFrame(int rows) : m_nRows(rows), m_color(0) {}

  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    // Asks for the size that the rows need before the window is created, so the picker's rectangle
    // fits them exactly.
    const CSize size = m_date.CalcSizeForDimension(CSize(3, m_nRows));
    m_date.Create(
        this, CRect(kDateLeft, kDateTop, kDateLeft + size.cx, kDateTop + size.cy), kDatePickerId, 3, m_nRows,
        3, m_nRows, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
        kv::controls::kDpDefaultStyle | kv::controls::kDpRangeSelection | kv::controls::kDpNoneButton);
    // Each later position is worked out from this one: the colour control starts 30 below it, and
    // the status lines follow the colour control.
    const int top = kDateTop + size.cy + 10;
    // The height of 300 includes the opened list.
    m_mode.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                  CRect(kColorLeft, top, kColorLeft + 300, top + 300), this, kModeComboId);
    // Names are added in mode order and the list has no sort style, so a list index is also a mode
    // number. OnMode relies on that.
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
    // Set before the control takes over its window, so it starts out with red as the initial,
    // current and previous colour.
    m_color.m_colors.clrInitial = m_color.m_colors.clrCurrent = m_color.m_colors.clrPrevious = RGB(255, 0, 0);
    // The static control only supplies a window with the right place and id. Detach first gives up
    // the handle, since MFC allows one object per window, and the colour control then subclasses
    // it.
    m_color.SubclassWindow(m_placeholder.Detach());
    m_dialogButton.Create(
        L"Colour dialog...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
        CRect(kColorLeft + kColorWidth + 20, pickerTop, kColorLeft + kColorWidth + 180, pickerTop + 26), this,
        kColorDialogButtonId);
    m_dialogButton.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // A date field that drops the popup date picker, and buttons for the list popups.
    const int x2 = kColorLeft + kColorWidth + 20;
    m_dateField.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_READONLY,
                         CRect(x2, pickerTop + 40, x2 + 130, pickerTop + 62), this, kDateFieldId);
    m_dateDrop.Create(L"v", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                      CRect(x2 + 132, pickerTop + 40, x2 + 154, pickerTop + 62), this, kDateDropId);
    m_listButton.Create(L"List popup...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                        CRect(x2, pickerTop + 72, x2 + 160, pickerTop + 98), this, kListPopupId);
    m_undoButton.Create(L"Undo list...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                        CRect(x2, pickerTop + 108, x2 + 160, pickerTop + 134), this, kUndoPopupId);
    for (CWnd* p : {static_cast<CWnd*>(&m_dateField), static_cast<CWnd*>(&m_dateDrop),
                    static_cast<CWnd*>(&m_listButton), static_cast<CWnd*>(&m_undoButton)})
      p->SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // Both ends start as null dates, so the popup opens without a selection.
    m_datePair[0] = m_datePair[1] = SolNullDate();
    const int statusTop = pickerTop + kColorHeight + 10;
    m_status.Create(L"ready", WS_CHILD | WS_VISIBLE, CRect(10, statusTop, kPageWidth - 10, statusTop + 20),
                    this, kStatusId);
    m_shown.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, statusTop + 22, kPageWidth - 10, statusTop + 42),
                   this, kShownId);
    for (CWnd* p : {static_cast<CWnd*>(&m_status), static_cast<CWnd*>(&m_shown)})
      p->SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // The displayed range is polled, 20 times a second; OnTimer checks for this id, 1.
    SetTimer(1, 50, nullptr);
    return 0;
  }

  afx_msg LRESULT OnDateNotify(WPARAM wParam, LPARAM) {
    // The record belongs to the sender and is read only during this call.
    const auto* rec = reinterpret_cast<const CSolDatePickerWnd::SelectionNotification*>(wParam);
    wchar_t flags[16];
    std::swprintf(flags, 16, L"%d", rec->nFlags);
    m_status.SetWindowText(L"date: " + DateText(rec->dtBegin) + L" " + DateText(rec->dtEnd) + L" flags " +
                           flags);
    // The embedded picker and the popup send the same message. Only the popup was given
    // m_datePair, so comparing the pointer tells them apart, and the field changes only on a final
    // selection, not while the user is still choosing.
    if ((rec->nFlags & CSolDatePickerWnd::SNF_FINAL) && rec->pExternalSelection == m_datePair)
      m_dateField.SetWindowText(DateText(m_datePair[0]));
    return 0;
  }

  // Below a control, in screen coordinates.
  CPoint Below(CWnd& wnd) const {
    CRect rc;
    wnd.GetWindowRect(&rc);
    return CPoint(rc.left, rc.bottom);
  }

  afx_msg void OnDateDrop() {
    auto* pPopup = new CSolPopupDatePickerMenuWnd(0, 1, 1);
    // The popup is still open after this handler returns, so it works on a member array; a local
    // one would be gone by then.
    pPopup->m_pExternalSelection = m_datePair;
    const CPoint at = Below(m_dateField);
    // Deleted here only if creating or tracking fails, and a failed create skips the tracking.
    // Once the popup is up, this handler no longer owns it.
    if (!pPopup->CreatePopupMenu(GetSafeHwnd()) || !pPopup->TrackPopupMenu(0, at.x, at.y)) delete pPopup;
  }

  afx_msg void OnListPopup() {
    // The first argument, 1, comes back as lParam in the list messages and tells this popup from
    // the undo list, which passes 2.
    auto* pPopup = new CSolPopupListBoxMenuWnd(
        1, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS);
    pPopup->m_nControlWidth = 160;
    pPopup->m_nControlHeight = 120;
    const CPoint at = Below(m_listButton);
    if (!pPopup->CreatePopupMenu(GetSafeHwnd()) || !pPopup->TrackPopupMenu(0, at.x, at.y)) delete pPopup;
  }

  afx_msg void OnUndoPopup() {
    // The multiple-selection style matters beyond looks: ListText counts the selected lines, and
    // LB_GETSELCOUNT gives an error for a single-selection list.
    auto* pPopup = new CSolPopupUndoRedoMenuWnd(
        2, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | LBS_MULTIPLESEL);
    pPopup->m_nControlWidth = 160;
    pPopup->m_nControlHeight = 128;
    const CPoint at = Below(m_undoButton);
    if (!pPopup->CreatePopupMenu(GetSafeHwnd()) || !pPopup->TrackPopupMenu(0, at.x, at.y)) delete pPopup;
  }

  // The list popups ask for their content (lParam 1 the list, 2 the undo list).
  afx_msg LRESULT OnListInit(WPARAM wParam, LPARAM lParam) {
    auto* pList = reinterpret_cast<CSolPopupInplaceListBox*>(wParam);
    // Texts count from 1 but list indexes from 0, so "Item 1" is index 0.
    for (int i = 1; i <= 20; ++i) {
      wchar_t text[32];
      std::swprintf(text, 32, lParam == 2 ? L"Action %d" : L"Item %d", i);
      pList->AddString(text);
    }
    return 0;
  }

  // For the undo list the number is how many lines are selected; for the plain list it is the
  // value in the record. Confirming three undo lines gives "undo: ok 3".
  CString ListText(LPCWSTR what, WPARAM wParam, LPARAM lParam) {
    const auto* rec = reinterpret_cast<const CSolPopupInplaceListBox::NOTIFICATION*>(wParam);
    const int value = lParam == 2 ? int(::SendMessageW(rec->pListBox->GetSafeHwnd(), LB_GETSELCOUNT, 0, 0))
                                  : int(rec->lValue);
    return CString(lParam == 2 ? L"undo: " : L"list: ") + what + L" " + std::to_wstring(value).c_str();
  }
  afx_msg LRESULT OnListOk(WPARAM wParam, LPARAM lParam) {
    m_status.SetWindowText(ListText(L"ok", wParam, lParam));
    return 0;
  }
  afx_msg LRESULT OnListCancel(WPARAM wParam, LPARAM lParam) {
    m_status.SetWindowText(ListText(L"cancel", wParam, lParam));
    return 0;
  }
  afx_msg LRESULT OnListChange(WPARAM wParam, LPARAM lParam) {
    m_status.SetWindowText(ListText(L"change", wParam, lParam));
    return 0;
  }

  afx_msg LRESULT OnColorNotify(WPARAM, LPARAM lParam) {
    // Here the data comes in lParam, unlike the date and list messages, which use wParam.
    const auto* colors = reinterpret_cast<const CSolColorCtrl::COLORS*>(lParam);
    m_status.SetWindowText(L"color: " + ColorText(colors->clrCurrent) + L" previous " +
                           ColorText(colors->clrPrevious));
    return 0;
  }

  afx_msg void OnMode() {
    const int mode = m_mode.GetCurSel();
    // GetCurSel gives -1 when nothing is selected, which is no valid mode.
    if (mode < 0) return;
    // The pickers of the old mode are reset before the mode number changes; the layout and the
    // repaint then follow the new mode.
    m_color.ResetPickers();
    m_color.m_nMode = mode;
    m_color.ApplyLayout(FALSE);
    m_color.Invalidate(FALSE);
    m_status.SetWindowText(L"mode: " + CString(std::to_wstring(mode).c_str()));
  }

  afx_msg void OnColorDialog() {
    // The current colour is passed for both colour arguments, so the dialog opens with no
    // difference between them.
    CSolColorDlg dlg(m_color.m_colors.clrCurrent, m_color.m_colors.clrCurrent, this);
    if (dlg.DoModal() == IDOK) {
      m_color.SetColor(dlg.m_clrNew, FALSE);
      // Written after SetColor, so this text is the one left standing even if setting the colour
      // reports a change of its own.
      m_status.SetWindowText(L"dialog: ok " + ColorText(dlg.m_clrNew));
    } else {
      m_status.SetWindowText(L"dialog: cancel " + ColorText(m_color.m_colors.clrCurrent));
    }
  }

  // The displayed range as a line of its own, for the month list's checks.
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    // Timers with another id belong to the base class.
    if (nIDEvent != 1) return CFrameWnd::OnTimer(nIDEvent);
    COleDateTime first, last;
    m_date.GetDisplayedRange(first, last);
    const CString text = L"shown: " + DateText(first) + L" " + DateText(last);
    CString old;
    m_shown.GetWindowText(old);
    // Written only when the text differs; otherwise the line would be repainted on every tick.
    if (old != text) m_shown.SetWindowText(text);
  }

  int m_nRows;
  CSolDatePickerWnd m_date;
  CSolColorCtrl m_color;
  // m_placeholder holds no window after OnCreate, since its handle has passed to m_color.
  CStatic m_placeholder, m_status, m_shown;
  CComboBox m_mode;
  CButton m_dialogButton, m_dateDrop, m_listButton, m_undoButton;
  CEdit m_dateField;
  // First and last day of the popup's selection. Its address also serves to recognise the popup's
  // notifications.
  COleDateTime m_datePair[2];
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPickersFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(CSolDatePickerWnd::g_nMsgSelectionNotification, OnDateNotify)
ON_REGISTERED_MESSAGE(CSolColorCtrl::g_nMsgColorChanged, OnColorNotify)
ON_CBN_SELENDOK(kModeComboId, OnMode)
ON_BN_CLICKED(kColorDialogButtonId, OnColorDialog)
ON_BN_CLICKED(kDateDropId, OnDateDrop)
ON_BN_CLICKED(kListPopupId, OnListPopup)
ON_BN_CLICKED(kUndoPopupId, OnUndoPopup)
ON_REGISTERED_MESSAGE(CSolPopupInplaceListBox::g_nMsgPopupListBoxInitContent, OnListInit)
ON_REGISTERED_MESSAGE(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK, OnListOk)
ON_REGISTERED_MESSAGE(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndCancel, OnListCancel)
ON_REGISTERED_MESSAGE(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelChange, OnListChange)
END_MESSAGE_MAP()

}  // namespace

CFrameWnd* CreatePickersPage(int rows, const wchar_t* title) {
  // Counts below 1 are raised to 1. The window is 900 high for more than one row and 760
  // otherwise, so a raised count gets the lower height.
  auto* pFrame = new CPickersFrame(rows < 1 ? 1 : rows);
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(0, 0, kPageWidth, rows > 1 ? 900 : 760)))
    return nullptr;
  // The caller doesn't delete the frame: an MFC frame window deletes itself when its window is
  // destroyed.
  return pFrame;
}
