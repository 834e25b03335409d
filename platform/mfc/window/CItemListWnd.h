// What list boxes and combo boxes share: a list of string items with a data value each, a
// current selection and a top index, kept by the control and reached through its messages
// (the two controls take the same requests under different message numbers); owner-drawn
// items are drawn, measured, compared and deleted by the object.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CItemListWnd : public CWnd
{
public:
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int AddString(LPCWSTR lpszString);
    int InsertString(int nIndex, LPCWSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int FindString(int nStartAfter, LPCWSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCWSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCWSTR lpszString);
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* pData);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // A control's message numbers for the shared requests: the list box's and the combo box's.
    struct ItemMessages
    {
        UINT getCount, getCurSel, setCurSel, addString, insertString, deleteString, resetContent;
        UINT findString, findStringExact, selectString, getItemData, setItemData, getTopIndex, setTopIndex;
        UINT getText, getTextLen;
    };
    static const ItemMessages listBoxMessages;
    static const ItemMessages comboBoxMessages;

    explicit CItemListWnd(const ItemMessages& messages) : m_messages(messages) {}
    // An item's text, whatever its length (empty for an index the control does not have).
    void GetItemText(int nIndex, CString& rString) const;

private:
    const ItemMessages& m_messages;
};
