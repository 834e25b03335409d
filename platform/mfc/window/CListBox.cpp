/*
 * Adds to the shared item requests those that only a list box has, such as multiple selection,
 * item geometry, the caret and horizontal scrolling. These send LB_ messages directly, while the
 * CString form of GetText goes through the base's sized read.
 */
#include "platform/mfc/window/CListBox.h"

// The runtime class names CWnd as its base because CItemListWnd declares no runtime class of its
// own.
IMPLEMENT_DYNAMIC(CListBox, CWnd)

CListBox::CListBox() : CItemListWnd(listBoxMessages) {}

CListBox::~CListBox() = default;

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListBox::GetText(int nIndex, LPWSTR lpszBuffer) const
{
    return int(SendMessage(LB_GETTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    GetItemText(nIndex, rString);
}

int CListBox::GetTextLen(int nIndex) const
{
    return int(SendMessage(LB_GETTEXTLEN, WPARAM(nIndex)));
}
int CListBox::GetSel(int nIndex) const
{
    return int(SendMessage(LB_GETSEL, WPARAM(nIndex)));
}
// The flag travels in wParam and the index in lParam, the reverse of the other item requests. It
// is for multiple-selection lists, where index -1 applies the flag to all items.
int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    return int(SendMessage(LB_SETSEL, bSelect, nIndex));
}
int CListBox::GetSelCount() const
{
    return int(SendMessage(LB_GETSELCOUNT));
}
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const
{
    return int(SendMessage(LB_GETSELITEMS, WPARAM(nMaxItems), reinterpret_cast<LPARAM>(rgIndex)));
}
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const
{
    return int(SendMessage(LB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect)));
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    // The answer packs two words: 0x00010003 means nearest item 3, with the point outside the
    // client area.
    DWORD r = DWORD(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}

int CListBox::SetItemHeight(int nIndex, UINT cy)
{
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(nIndex), MAKELPARAM(cy, 0)));
}
int CListBox::GetItemHeight(int nIndex) const
{
    return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(nIndex)));
}
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll)
{
    return int(SendMessage(LB_SETCARETINDEX, WPARAM(nIndex), MAKELPARAM(bScroll, 0)));
}
int CListBox::GetCaretIndex() const
{
    return int(SendMessage(LB_GETCARETINDEX));
}
void CListBox::SetHorizontalExtent(int cxExtent)
{
    SendMessage(LB_SETHORIZONTALEXTENT, WPARAM(cxExtent));
}
