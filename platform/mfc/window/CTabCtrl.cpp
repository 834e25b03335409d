/*
 * Wraps the system tab control. Calls become TCM_ messages, and the control holds the tabs, the
 * selection and the image list handle. The two text forms of InsertItem build a TCITEMW and pass
 * it to the third, which sends it. Indexes count from 0, and -1 stands for no tab.
 */
#include "platform/mfc/window/CTabCtrl.h"

#include "platform/mfc/gdi/CImageList.h"
#include <vector>

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

CTabCtrl::CTabCtrl() = default;

CTabCtrl::~CTabCtrl() = default;

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TABCONTROLW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CTabCtrl::GetItemCount() const
{
    return int(SendMessage(TCM_GETITEMCOUNT));
}
int CTabCtrl::GetCurSel() const
{
    return int(SendMessage(TCM_GETCURSEL));
}
int CTabCtrl::SetCurSel(int nItem)
{
    // Returns the index selected before. The parent gets no selection-change notification for this
    // message, so the caller must switch pages itself.
    return int(SendMessage(TCM_SETCURSEL, WPARAM(nItem)));
}
int CTabCtrl::GetCurFocus() const
{
    return int(SendMessage(TCM_GETCURFOCUS));
}
void CTabCtrl::SetCurFocus(int nItem)
{
    // Without the TCS_BUTTONS style, moving the focus selects the tab too, and the parent is
    // notified.
    SendMessage(TCM_SETCURFOCUS, WPARAM(nItem));
}

LONG CTabCtrl::InsertItem(int nItem, LPCWSTR lpszItem)
{
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    // The cast only satisfies the structure's type; the control copies the text on insertion and
    // doesn't write to it.
    item.pszText = const_cast<LPWSTR>(lpszItem);
    return InsertItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(int nItem, LPCWSTR lpszItem, int nImage)
{
    TCITEMW item = {};
    // The mask must name both fields, or iImage would be ignored.
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(int nItem, TCITEMW* p)
{
    return LONG(SendMessage(TCM_INSERTITEMW, WPARAM(nItem), reinterpret_cast<LPARAM>(p)));
}
BOOL CTabCtrl::DeleteItem(int nItem)
{
    return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(nItem)));
}
BOOL CTabCtrl::DeleteAllItems()
{
    return BOOL(SendMessage(TCM_DELETEALLITEMS));
}
BOOL CTabCtrl::GetItem(int nItem, TCITEMW* p) const
{
    // The caller sets the mask first and, for text, supplies a buffer and its size.
    return BOOL(SendMessage(TCM_GETITEMW, WPARAM(nItem), reinterpret_cast<LPARAM>(p)));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEMW* p)
{
    return BOOL(SendMessage(TCM_SETITEMW, WPARAM(nItem), reinterpret_cast<LPARAM>(p)));
}
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
}
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
    // bLarger TRUE turns a page area into the window rectangle around it; FALSE turns a window
    // rectangle into the area left for the page. The result overwrites lpRect.
    SendMessage(TCM_ADJUSTRECT, bLarger, reinterpret_cast<LPARAM>(lpRect));
}
CImageList* CTabCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
}
CImageList* CTabCtrl::SetImageList(CImageList* p)
{
    // A null p removes the list. The control doesn't own the list, so the caller keeps it alive
    // while it is in use.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(p ? p->m_hImageList : nullptr))));
}
int CTabCtrl::HitTest(TCHITTESTINFO* p) const
{
    // The caller fills in the point in client coordinates; the control writes the flags back.
    return int(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(p)));
}
CSize CTabCtrl::SetItemSize(CSize size)
{
    // The old size comes back packed, width in the low word and height in the high word.
    return CSize(DWORD(SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy))));
}
void CTabCtrl::SetPadding(CSize size)
{
    SendMessage(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy));
}
int CTabCtrl::GetRowCount() const
{
    return int(SendMessage(TCM_GETROWCOUNT));
}
int CTabCtrl::SetMinTabWidth(int cx)
{
    // Returns the previous minimum; a cx of -1 goes back to the default width.
    return int(SendMessage(TCM_SETMINTABWIDTH, 0, cx));
}
