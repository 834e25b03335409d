/*
 * Wraps the list-view control: methods pack their arguments into LVM_ messages or LVITEMW and
 * LVCOLUMNW structures, and the control keeps the rows, columns and states. The convenience
 * overloads of InsertColumn, InsertItem, SetItem and HitTest fill a zeroed structure and pass it
 * to the overload that sends it. In those structures the mask decides which fields count, so
 * unused arguments can be zero. Selected rows are walked with a POSITION that encodes a row index,
 * and check boxes are read and set through the state image bits. Owner-draw messages come back
 * through OnChildNotify to DrawItem and MeasureItem.
 */
#include "platform/mfc/window/CListCtrl.h"

#include "platform/mfc/gdi/CImageList.h"

#include <vector>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::GetItemCount() const
{
    return int(SendMessage(LVM_GETITEMCOUNT));
}
// Passes no flags, so a virtual list repaints after the change. In an ordinary list the count adds
// no rows; it only lets the control reserve room for them.
BOOL CListCtrl::SetItemCount(int nItems)
{
    return BOOL(SendMessage(LVM_SETITEMCOUNT, WPARAM(nItems)));
}
BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags)
{
    return BOOL(SendMessage(LVM_SETITEMCOUNT, WPARAM(iCount), LPARAM(dwFlags)));
}

int CListCtrl::InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    // The cast only satisfies the structure's non-const field; the control reads the heading on
    // insertion and does not write to it.
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    // -1 stands for "not given" and keeps the field out of the mask, leaving the control's
    // default. With nWidth 80 and nSubItem -1, the mask is text, format and width, and iSubItem is
    // ignored.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMNW* p)
{
    return int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(nCol), reinterpret_cast<LPARAM>(p)));
}
BOOL CListCtrl::DeleteColumn(int nCol)
{
    return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(nCol)));
}
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMNW* p) const
{
    return BOOL(SendMessage(LVM_GETCOLUMNW, WPARAM(nCol), reinterpret_cast<LPARAM>(p)));
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMNW* p)
{
    return BOOL(SendMessage(LVM_SETCOLUMNW, WPARAM(nCol), reinterpret_cast<LPARAM>(p)));
}
int CListCtrl::GetColumnWidth(int nCol) const
{
    return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(nCol)));
}
// The width travels in the low word, so LVSCW_AUTOSIZE (-1) goes out as 0xFFFF.
BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(nCol), MAKELPARAM(cx, 0)));
}

// Only LVIF_TEXT is in the mask, so the zeros for state, image and data are ignored. The result is
// the index the row really got, which in a sorted list may differ from nItem, or -1 on failure.
int CListCtrl::InsertItem(int nItem, LPCWSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCWSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(const LVITEMW* p)
{
    return int(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(p)));
}

// iSubItem stays 0 from the zeroed structure, as LVM_INSERTITEMW requires: it inserts whole rows,
// and other columns are filled afterwards with SetItemText.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCWSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEMW item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(nItem)));
}
BOOL CListCtrl::DeleteAllItems()
{
    return BOOL(SendMessage(LVM_DELETEALLITEMS));
}
BOOL CListCtrl::GetItem(LVITEMW* p) const
{
    return BOOL(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(p)));
}
BOOL CListCtrl::SetItem(const LVITEMW* p)
{
    return BOOL(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(p)));
}

// nMask must name each field that is to change; an argument whose flag is missing has no effect.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCWSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    LVITEMW item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grow the buffer until the text fits (the control says how much it copied).
    std::vector<wchar_t> buf(256, L'\0');
    for (;;) {
        LVITEMW item = {};
        item.iSubItem = nSubItem;
        item.pszText = buf.data();
        item.cchTextMax = int(buf.size());
        int n = int(SendMessage(LVM_GETITEMTEXTW, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
        // A count of size - 1 may be an exact fit or a cut-off text, so it triggers another pass:
        // in the first buffer of 256, 254 characters are accepted and 255 are read again. The size
        // grows from 256 by fours to 1048576, where the loop ends and returns whatever was copied,
        // so there are at most seven passes.
        if (n < int(buf.size()) - 1 || buf.size() >= 1024 * 1024)
            return CString(buf.data(), n);
        buf.assign(buf.size() * 4, L'\0');
    }
}

// nLen counts characters including the terminator, so a longer text is cut to nLen - 1. The row
// goes in wParam and only the column in the structure.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const
{
    LVITEMW item = {};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return int(SendMessage(LVM_GETITEMTEXTW, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCWSTR lpszText)
{
    LVITEMW item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return BOOL(SendMessage(LVM_SETITEMTEXTW, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // The result is not checked: the structure was zeroed, so a row the control cannot supply
    // yields 0, the same as a row whose data is 0.
    GetItem(&item);
    return DWORD_PTR(item.lParam);
}

// LVIF_PARAM alone is in the mask, so the null text and zero image and state leave the row's other
// attributes as they are.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(dwData));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(nItem), nMask));
}

// Only the bits set in nMask change. To deselect a row, pass state 0 with mask LVIS_SELECTED; a
// zero mask changes nothing.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMW item = {};
    item.state = nState;
    item.stateMask = nMask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

// The search excludes nItem itself, so -1 starts at the first row; -1 also comes back when no row
// matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    return int(SendMessage(LVM_GETNEXTITEM, WPARAM(nItem), MAKELPARAM(nFlags, 0)));
}
UINT CListCtrl::GetSelectedCount() const
{
    return UINT(SendMessage(LVM_GETSELECTEDCOUNT));
}

// Positions are item index + 1, so that null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // With rows 2 and 5 selected this gives position 3. With none selected, GetNextItem's -1
    // becomes 0, a null position.
    return reinterpret_cast<POSITION>(INT_PTR(1 + GetNextItem(-1, LVNI_SELECTED)));
}

// pos must not be null on entry. The following row is looked up before the current one is
// returned: for rows 2 and 5, position 3 returns 2 and becomes 6, then 6 returns 5 and becomes
// null. As pos holds a plain index, deleting or inserting rows during the walk can make it point
// at another row.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int nOld = int(reinterpret_cast<INT_PTR>(pos)) - 1;
    pos = reinterpret_cast<POSITION>(INT_PTR(1 + GetNextItem(nOld, LVNI_SELECTED)));
    return nOld;
}

int CListCtrl::GetSelectionMark() const
{
    return int(SendMessage(LVM_GETSELECTIONMARK));
}
int CListCtrl::SetSelectionMark(int iIndex)
{
    return int(SendMessage(LVM_SETSELECTIONMARK, 0, iIndex));
}
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(nItem), MAKELPARAM(bPartialOK, 0)));
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // The structure carries the request in as well as the answer out: left holds the LVIR_ code
    // until the control overwrites it, so lpRect cannot be null.
    lpRect->left = LONG(nCode);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    // On input, top is the column index and left the LVIR_ area; the control replaces both with
    // coordinates.
    ref.top = iSubItem;
    ref.left = nArea;
    return BOOL(
        SendMessage(LVM_GETSUBITEMRECT, WPARAM(iItem), reinterpret_cast<LPARAM>(static_cast<RECT*>(&ref))));
}

int CListCtrl::HitTest(LVHITTESTINFO* p) const
{
    return int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(p)));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info = {};
    info.pt = pt;
    int n = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return n;
}

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO p)
{
    return int(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(p)));
}
DWORD CListCtrl::GetExtendedStyle() const
{
    return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}
// A zero mask in wParam makes the control replace the whole extended style. To add one bit,
// combine it with GetExtendedStyle() first, or the styles already set are lost.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwNewStyle)));
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, WPARAM(nImageList))));
}

// A null pImageList sends a null handle, which detaches the current list. The returned object
// stands for the list that was set before.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, WPARAM(nImageListType),
                    reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}

COLORREF CListCtrl::GetBkColor() const
{
    return COLORREF(SendMessage(LVM_GETBKCOLOR));
}
BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(cr)));
}
COLORREF CListCtrl::GetTextColor() const
{
    return COLORREF(SendMessage(LVM_GETTEXTCOLOR));
}
BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(cr)));
}
BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(cr)));
}
int CListCtrl::GetTopIndex() const
{
    return int(SendMessage(LVM_GETTOPINDEX));
}
int CListCtrl::GetCountPerPage() const
{
    return int(SendMessage(LVM_GETCOUNTPERPAGE));
}
BOOL CListCtrl::RedrawItems(int nFirst, int nLast)
{
    return BOOL(SendMessage(LVM_REDRAWITEMS, WPARAM(nFirst), nLast));
}
BOOL CListCtrl::Update(int nItem)
{
    return BOOL(SendMessage(LVM_UPDATE, WPARAM(nItem)));
}
BOOL CListCtrl::Scroll(CSize size)
{
    return BOOL(SendMessage(LVM_SCROLL, WPARAM(size.cx), size.cy));
}
// The callback receives the data values of two rows, not their indices, plus dwData. Rows need
// telling data set beforehand, through SetItemData or LVIF_PARAM, for the order to mean anything.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    return BOOL(SendMessage(LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare)));
}
HWND CListCtrl::GetHeaderCtrlHandle() const
{
    return reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
}
int CListCtrl::FindItem(LVFINDINFOW* p, int nStart) const
{
    return int(SendMessage(LVM_FINDITEMW, WPARAM(nStart), reinterpret_cast<LPARAM>(p)));
}
DWORD CListCtrl::SetView(int iView)
{
    return DWORD(SendMessage(LVM_SETVIEW, WPARAM(iView)));
}

BOOL CListCtrl::GetCheck(int nItem) const
{
    const UINT state = UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(nItem), LPARAM(LVIS_STATEIMAGEMASK)));
    // The state image index sits in bits 12 to 15: 0x2000 gives 2 and so 1, 0x1000 gives 1 and so
    // 0, and no state image gives -1.
    return BOOL(int((state & LVIS_STATEIMAGEMASK) >> 12) - 1);
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    LVITEMW item = {};
    // The mask confines the change to the state image bits, so the row's selection and focus stay.
    // Index 2, the ticked image, becomes 0x2000.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1);
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(nItem), LPARAM(&item)));
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

void CListCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    // Messages other than the two owner-draw ones, WM_NOTIFY among them, keep the base class's
    // handling.
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
