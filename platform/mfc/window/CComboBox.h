// A combo box: its items, selection and owner drawing as CItemListWnd has them, and its own requests.
#pragma once

#include "platform/mfc/window/CItemListWnd.h"

class CImageList;

class CComboBox : public CItemListWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();
    ~CComboBox() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetLBText(int nIndex, LPWSTR lpszText) const;
    // Takes its text through the base class's GetItemText, so the caller has no buffer to size.
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    BOOL LimitText(int nMaxChars);
    // Both ends come packed in one value: a selection from 2 to 5 answers 0x00050002.
    DWORD GetEditSel() const;
    BOOL SetEditSel(int nStartChar, int nEndChar);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(LPRECT lprect) const;
    int SetDroppedWidth(UINT nWidth);
    int GetDroppedWidth() const;
    // An index of -1 means the selection field rather than a list item.
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    BOOL SetMinVisibleItems(int iMinVisible);
    // Sets cbSize itself; pcbi must not be null, since it is written to before Windows sees it.
    BOOL GetComboBoxInfo(PCOMBOBOXINFO pcbi) const;
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};
