// A list-view control (report, icon and list views).
#pragma once

#include "platform/mfc/window/CWnd.h"

// A declaration is enough here, as the class appears only as a pointer; the .cpp includes the full
// type to reach its handle.
class CImageList;

// Holds no state of its own beyond CWnd's: each request goes to the window, so the object has to
// be attached to one before they can work.
class CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl();
    ~CListCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const;
    BOOL SetItemCount(int nItems);
    // The flags matter to virtual lists (LVS_OWNERDATA). The default keeps a count change from
    // repainting every visible row, unlike SetItemCount.
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);
    // Columns after the first show subitem text, so give them an nSubItem that matches the index
    // later passed to SetItemText.
    int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int InsertColumn(int nCol, const LVCOLUMNW* pColumn);
    BOOL DeleteColumn(int nCol);
    BOOL GetColumn(int nCol, LVCOLUMNW* pColumn) const;
    BOOL SetColumn(int nCol, const LVCOLUMNW* pColumn);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    int InsertItem(int nItem, LPCWSTR lpszItem);
    int InsertItem(int nItem, LPCWSTR lpszItem, int nImage);
    int InsertItem(const LVITEMW* pItem);
    int InsertItem(UINT nMask, int nItem, LPCWSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                   LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEMW* pItem) const;
    BOOL SetItem(const LVITEMW* pItem);
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCWSTR lpszItem, int nImage, UINT nState,
                 UINT nStateMask, LPARAM lParam);
    // Use this form when the text length is unknown; the buffer form below cuts the text to fit
    // nLen.
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCWSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    // Start a walk here and call GetNextSelectedItem while the position is not null.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    // Takes client coordinates and returns the row, or -1 if there is none at the point. pFlags
    // may be null; otherwise it receives the LVHT_ bits that say what was hit.
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    // Fills in the column as well as the row, so the structure is written to.
    int SubItemHitTest(LPLVHITTESTINFO pInfo);
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    CImageList* GetImageList(int nImageList) const;
    // nImageListType is an LVSIL_ value. The control keeps the handle rather than a copy, so the
    // images must last while it uses them; without LVS_SHAREIMAGELISTS it destroys its lists along
    // with itself.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF cr);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF cr);
    BOOL SetTextBkColor(COLORREF cr);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL RedrawItems(int nFirst, int nLast);
    BOOL Update(int nItem);
    BOOL Scroll(CSize size);
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    HWND GetHeaderCtrlHandle() const;
    // nStart is itself left out of the search, so the default -1 begins with row 0.
    int FindItem(LVFINDINFOW* pFindInfo, int nStart = -1) const;
    DWORD SetView(int iView);
    // The check box of a row: its state image less one (0 clear, 1 ticked, -1 without one).
    BOOL GetCheck(int nItem) const;
    // Needs LVS_EX_CHECKBOXES, which supplies the two state images that serve as the clear and
    // ticked boxes.
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);

    // An owner-drawn report list (LVS_OWNERDRAWFIXED) draws and measures its rows here: the
    // parent's WM_DRAWITEM and WM_MEASUREITEM reflect to the list.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
