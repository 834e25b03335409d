/*
 * Carries out calls on a combo box by sending the control the matching window messages and casting
 * each reply to the type the caller expects. Items and selection shared with other list controls
 * are handled by the base class, which the constructor gives the combo box's own message table.
 * Nothing is cached here: answers come from the control at the time of the call, so its window
 * must exist first.
 */
#include "platform/mfc/window/CComboBox.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::CComboBox() : CItemListWnd(comboBoxMessages) {}

CComboBox::~CComboBox() = default;

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CComboBox::GetLBText(int nIndex, LPWSTR lpszText) const
{
    // The control copies the text and its terminating null without knowing the buffer's size, so
    // lpszText needs room for GetLBTextLen(nIndex) + 1 characters. A bad index gives CB_ERR (-1).
    return int(SendMessage(CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    GetItemText(nIndex, rString);
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex)));
}
BOOL CComboBox::LimitText(int nMaxChars)
{
    return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(nMaxChars)));
}
DWORD CComboBox::GetEditSel() const
{
    return DWORD(SendMessage(CB_GETEDITSEL));
}
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar)
{
    // Start goes in the low word and end in the high word, each cut to 16 bits: SetEditSel(0, -1)
    // sends 0xFFFF0000, which selects all the text.
    return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
}
void CComboBox::ShowDropDown(BOOL bShowIt)
{
    SendMessage(CB_SHOWDROPDOWN, bShowIt);
}
BOOL CComboBox::GetDroppedState() const
{
    return BOOL(SendMessage(CB_GETDROPPEDSTATE));
}
void CComboBox::GetDroppedControlRect(LPRECT r) const
{
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(r));
}
int CComboBox::SetDroppedWidth(UINT nWidth)
{
    return int(SendMessage(CB_SETDROPPEDWIDTH, nWidth));
}
int CComboBox::GetDroppedWidth() const
{
    return int(SendMessage(CB_GETDROPPEDWIDTH));
}
int CComboBox::SetItemHeight(int nIndex, UINT cy)
{
    return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(nIndex), LPARAM(cy)));
}
int CComboBox::GetItemHeight(int nIndex) const
{
    return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(nIndex)));
}
BOOL CComboBox::SetMinVisibleItems(int n)
{
    return BOOL(SendMessage(CB_SETMINVISIBLE, WPARAM(n)));
}

BOOL CComboBox::GetComboBoxInfo(PCOMBOBOXINFO pcbi) const
{
    // The size has to be set before the call, because Windows rejects a structure whose cbSize is
    // wrong.
    pcbi->cbSize = sizeof(COMBOBOXINFO);
    return ::GetComboBoxInfo(m_hWnd, pcbi);
}

void CComboBox::Clear()
{
    SendMessage(WM_CLEAR);
}
void CComboBox::Copy()
{
    SendMessage(WM_COPY);
}
void CComboBox::Cut()
{
    SendMessage(WM_CUT);
}
void CComboBox::Paste()
{
    SendMessage(WM_PASTE);
}
