// A tab control.
#pragma once

#include "platform/mfc/window/CWnd.h"

// Pointers are the only use made of the image list here, so a forward declaration is enough.
class CImageList;

class CTabCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl();
    ~CTabCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int nItem);
    // The focused tab can differ from the selected one, in a button-style control for instance, so
    // each has its own pair of accessors.
    int GetCurFocus() const;
    void SetCurFocus(int nItem);
    LONG InsertItem(int nItem, LPCWSTR lpszItem);
    LONG InsertItem(int nItem, LPCWSTR lpszItem, int nImage);
    LONG InsertItem(int nItem, TCITEMW* pTabCtrlItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL GetItem(int nItem, TCITEMW* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEMW* pTabCtrlItem);
    BOOL GetItemRect(int nItem, LPRECT lpRect) const;
    // Converts the rectangle in place: TRUE turns a display area into the window rectangle that
    // holds it with its tabs, FALSE does the reverse.
    void AdjustRect(BOOL bLarger, LPRECT lpRect);
    CImageList* GetImageList() const;
    CImageList* SetImageList(CImageList* pImageList);
    int HitTest(TCHITTESTINFO* pHitTestInfo) const;
    CSize SetItemSize(CSize size);
    void SetPadding(CSize size);
    int GetRowCount() const;
    int SetMinTabWidth(int cx);
};
