/*
 * Carries out the item requests that list boxes and combo boxes have in common by sending window
 * messages whose numbers come from a table. A derived class picks the table when it constructs
 * this base, so one method body serves both controls. Items, selection and scroll position live in
 * the control, so the requests need an existing window. In the other direction, OnChildNotify
 * takes the owner-draw messages and hands them to virtual methods that do nothing until a derived
 * class overrides them.
 */
#include "platform/mfc/window/CItemListWnd.h"

#include <vector>

// Filled by position: the entries must stand in the order of the ItemMessages fields, since two
// swapped numbers would still compile and send the wrong request.
const CItemListWnd::ItemMessages CItemListWnd::listBoxMessages = {
    LB_GETCOUNT,     LB_GETCURSEL,   LB_SETCURSEL,       LB_ADDSTRING,    LB_INSERTSTRING, LB_DELETESTRING,
    LB_RESETCONTENT, LB_FINDSTRING,  LB_FINDSTRINGEXACT, LB_SELECTSTRING, LB_GETITEMDATA,  LB_SETITEMDATA,
    LB_GETTOPINDEX,  LB_SETTOPINDEX, LB_GETTEXT,         LB_GETTEXTLEN};
// The last two are the CB_GETLBTEXT pair, which reads a list item; the edit field's text is not
// reached through this table.
const CItemListWnd::ItemMessages CItemListWnd::comboBoxMessages = {
    CB_GETCOUNT,     CB_GETCURSEL,   CB_SETCURSEL,       CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING,
    CB_RESETCONTENT, CB_FINDSTRING,  CB_FINDSTRINGEXACT, CB_SELECTSTRING, CB_GETITEMDATA,  CB_SETITEMDATA,
    CB_GETTOPINDEX,  CB_SETTOPINDEX, CB_GETLBTEXT,       CB_GETLBTEXTLEN};

int CItemListWnd::GetCount() const
{
    return int(SendMessage(m_messages.getCount));
}
int CItemListWnd::GetCurSel() const
{
    return int(SendMessage(m_messages.getCurSel));
}
int CItemListWnd::SetCurSel(int nSelect)
{
    return int(SendMessage(m_messages.setCurSel, WPARAM(nSelect)));
}
int CItemListWnd::AddString(LPCWSTR s)
{
    return int(SendMessage(m_messages.addString, 0, reinterpret_cast<LPARAM>(s)));
}
// An index of -1 appends. Unlike AddString, this does not sort the string into place in a sorted
// control.
int CItemListWnd::InsertString(int nIndex, LPCWSTR s)
{
    return int(SendMessage(m_messages.insertString, WPARAM(nIndex), reinterpret_cast<LPARAM>(s)));
}
int CItemListWnd::DeleteString(UINT nIndex)
{
    return int(SendMessage(m_messages.deleteString, nIndex));
}
void CItemListWnd::ResetContent()
{
    SendMessage(m_messages.resetContent);
}
// The search starts after nStartAfter and wraps round, so -1 covers the whole list from item 0. It
// matches a prefix, where FindStringExact needs the whole string.
int CItemListWnd::FindString(int nStartAfter, LPCWSTR s) const
{
    return int(SendMessage(m_messages.findString, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(s)));
}
int CItemListWnd::FindStringExact(int nIndexStart, LPCWSTR s) const
{
    return int(SendMessage(m_messages.findStringExact, WPARAM(nIndexStart), reinterpret_cast<LPARAM>(s)));
}
int CItemListWnd::SelectString(int nStartAfter, LPCWSTR s)
{
    return int(SendMessage(m_messages.selectString, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(s)));
}
DWORD_PTR CItemListWnd::GetItemData(int nIndex) const
{
    return DWORD_PTR(SendMessage(m_messages.getItemData, WPARAM(nIndex)));
}
int CItemListWnd::SetItemData(int nIndex, DWORD_PTR d)
{
    return int(SendMessage(m_messages.setItemData, WPARAM(nIndex), LPARAM(d)));
}
void* CItemListWnd::GetItemDataPtr(int nIndex) const
{
    return reinterpret_cast<void*>(GetItemData(nIndex));
}
int CItemListWnd::SetItemDataPtr(int nIndex, void* p)
{
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p));
}
int CItemListWnd::GetTopIndex() const
{
    return int(SendMessage(m_messages.getTopIndex));
}
int CItemListWnd::SetTopIndex(int nIndex)
{
    return int(SendMessage(m_messages.setTopIndex, WPARAM(nIndex)));
}
void CItemListWnd::DrawItem(LPDRAWITEMSTRUCT) {}
void CItemListWnd::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CItemListWnd::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}
void CItemListWnd::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CItemListWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Owner-drawn items are drawn, measured, compared and deleted by the control's object.
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        // The comparison value is itself the answer to the message, so this case returns before
        // the shared code below could overwrite it with TRUE.
        if (pResult)
            *pResult = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CItemListWnd::GetItemText(int nIndex, CString& rString) const
{
    // The text request carries no buffer size, so the length is asked for first: 5 characters give
    // a zeroed buffer of 6, the last for the terminator. A negative length means the control
    // refused the index.
    int len = int(SendMessage(m_messages.getTextLen, WPARAM(nIndex)));
    if (len < 0) {
        rString.Empty();
        return;
    }
    std::vector<wchar_t> buf(size_t(len) + 1, L'\0');
    SendMessage(m_messages.getText, WPARAM(nIndex), reinterpret_cast<LPARAM>(buf.data()));
    rString = buf.data();
}
