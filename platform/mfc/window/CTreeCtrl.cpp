/*
 * Drives the system tree-view control by message, with no item data kept on this side. Items are
 * known by HTREEITEM handles, which the control hands out on insertion and which stop being valid
 * once the item is deleted. Item properties pass through GetItem and SetItem with a mask naming
 * the fields in play, while navigation funnels into GetNextItem and selection into Select. The
 * convenience overloads just fill in structures or codes for these few core calls.
 */
#include "platform/mfc/window/CTreeCtrl.h"

#include "platform/mfc/gdi/CImageList.h"

#include <vector>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCTW p)
{
    // The other overloads end here; a null handle means that the insertion failed.
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(p)));
}

// Copies the arguments into one structure. The control reads only the fields named in nMask, so
// values for fields left out of the mask have no effect.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCWSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW tvis = {};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    tvis.item.mask = nMask;
    tvis.item.pszText = const_cast<LPWSTR>(lpszItem);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    tvis.item.state = nState;
    tvis.item.stateMask = nStateMask;
    tvis.item.lParam = lParam;
    return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    // With only TVIF_TEXT set, the zeros for image, state and data are placeholders that the
    // control ignores.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    // Both image flags are needed: an item shows one image normally and the other while it is
    // selected.
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0,
                      hParent, hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    return BOOL(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem)));
}
BOOL CTreeCtrl::DeleteAllItems()
{
    // Deleting TVI_ROOT removes the whole tree in one message.
    return BOOL(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
}
UINT CTreeCtrl::GetCount() const
{
    return UINT(SendMessage(TVM_GETCOUNT));
}
BOOL CTreeCtrl::GetItem(TVITEMW* p) const
{
    return BOOL(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(p)));
}
BOOL CTreeCtrl::SetItem(TVITEMW* p)
{
    return BOOL(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(p)));
}

// Reads the text into a fixed buffer of 1024 characters, so at most 1023 are returned and longer
// text is cut. The buffer starts zeroed.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    std::vector<wchar_t> buf(1024, L'\0');
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_TEXT;
    item.pszText = buf.data();
    item.cchTextMax = int(buf.size());
    GetItem(&item);
    // Guarantees a terminator even when the text fills the whole buffer.
    buf.back() = L'\0';
    return CString(buf.data());
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCWSTR lpszItem)
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    return SetItem(&item);
}

// The structure starts zeroed, so a failed read gives 0, the same as an item whose data is 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    GetItem(&item);
    return DWORD_PTR(item.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    item.lParam = LPARAM(dwData);
    return SetItem(&item);
}

// The outputs are written even on failure, when they are not meaningful; check the result first.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    BOOL ok = GetItem(&item);
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return ok;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    // This message takes the item handle in WPARAM, unlike the others here, which pass it in
    // LPARAM.
    return UINT(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_STATE;
    item.state = nState;
    // Only bits set in the mask change, so one state can be altered while the rest, such as
    // selection or expansion, stay put.
    item.stateMask = nStateMask;
    return SetItem(&item);
}

// The state image index sits in bits 12 to 15. A checked item has 0x2000, which shifts to 2 and
// becomes 1, so TRUE; an unchecked one has 0x1000, which becomes 0, so FALSE.
BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    // State image 2 is the checked box.
    return ((GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) - 1) != 0;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    // Index 2 becomes 0x2000 and index 1 becomes 0x1000; the mask keeps the change within the
    // state image bits.
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMW item = {};
    item.hItem = hItem;
    // Asks for the item's child count field alone, without walking the tree.
    item.mask = TVIF_CHILDREN;
    GetItem(&item);
    return item.cChildren != 0;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    // The relation code goes in WPARAM and the starting item in LPARAM; null comes back when there
    // is no such item, which is what ends a walk.
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return GetNextItem(nullptr, TVGN_ROOT);
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    // To visit all the children of an item, start here and follow GetNextSiblingItem until it
    // returns null.
    return GetNextItem(hItem, TVGN_CHILD);
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_NEXT);
}
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PREVIOUS);
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PARENT);
}
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    // The item at the top of the window, which need not be the root when the tree is scrolled.
    return GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
}
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const
{
    // Follows display order through expanded branches, so it can move between levels; the starting
    // item must itself be visible.
    return GetNextItem(hItem, TVGN_NEXTVISIBLE);
}
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE);
}
HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    // The caret item is the selected one, so SelectItem uses the same code.
    return GetNextItem(nullptr, TVGN_CARET);
}
HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    // The code decides what is done with the item: selecting it, marking it as a drop target or
    // scrolling it to the top. A null item clears the selection or the drop mark.
    return BOOL(SendMessage(TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    return Select(hItem, TVGN_CARET);
}
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    return Select(hItem, TVGN_DROPHILITE);
}
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem)
{
    return Select(hItem, TVGN_FIRSTVISIBLE);
}
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    return BOOL(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    return BOOL(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem)));
}
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    // Sorts by item text, and only the direct children, because the recursion argument is 0.
    return BOOL(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(hItem)));
}

// Takes a point in client coordinates; the flags say which part of the item, or which side of the
// window, was hit.
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info = {};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    // The control fills the flags during the call above, so they are copied only afterwards;
    // callers may pass null.
    if (pFlags)
        *pFlags = info.flags;
    return h;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* p) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(p)));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    // The item handle goes in through the rectangle's memory.
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    // FALSE means the item is not visible, and the memory then holds no usable rectangle. With
    // bTextOnly the result covers just the label, otherwise the whole row.
    return BOOL(SendMessage(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect)));
}

CImageList* CTreeCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, WPARAM(nImageList))));
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    // A null list detaches the current one. The previous list is returned, and the tree does not
    // destroy the list it is given, so the caller must keep it alive while in use and free it
    // later.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, WPARAM(nImageListType),
                    reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}

UINT CTreeCtrl::GetIndent() const
{
    return UINT(SendMessage(TVM_GETINDENT));
}
void CTreeCtrl::SetIndent(UINT nIndent)
{
    SendMessage(TVM_SETINDENT, nIndent);
}
SHORT CTreeCtrl::GetItemHeight() const
{
    return SHORT(SendMessage(TVM_GETITEMHEIGHT));
}
SHORT CTreeCtrl::SetItemHeight(SHORT cyHeight)
{
    // Returns the previous height; -1 restores the default and survives the cast because it is
    // sign-extended.
    return SHORT(SendMessage(TVM_SETITEMHEIGHT, WPARAM(cyHeight)));
}
COLORREF CTreeCtrl::SetBkColor(COLORREF clr)
{
    return COLORREF(SendMessage(TVM_SETBKCOLOR, 0, LPARAM(clr)));
}
COLORREF CTreeCtrl::SetTextColor(COLORREF clr)
{
    return COLORREF(SendMessage(TVM_SETTEXTCOLOR, 0, LPARAM(clr)));
}
UINT CTreeCtrl::GetVisibleCount() const
{
    // Counts how many items fit fully in the window, not how many the tree holds.
    return UINT(SendMessage(TVM_GETVISIBLECOUNT));
}
HWND CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    // Returns the control's own edit window, or null on failure. The control destroys it when
    // editing ends, so the handle must not be kept.
    return reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(hItem)));
}
