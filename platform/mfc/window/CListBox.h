// A list box: its items, selection and owner drawing as CItemListWnd has them, and its own requests.
#pragma once

#include "platform/mfc/window/CItemListWnd.h"

class CImageList;

// Binds the base to the list box's message table at construction. Create makes the window, and the
// item requests have nothing to act on before that.
class CListBox : public CItemListWnd
{
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox();
    ~CListBox() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The caller's buffer must hold GetTextLen(nIndex) + 1 characters, as no size is passed; the
    // CString form sizes its own.
    int GetText(int nIndex, LPWSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    int GetSelItems(int nMaxItems, LPINT rgIndex) const;
    int GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
    int GetCaretIndex() const;
    void SetHorizontalExtent(int cxExtent);
};
