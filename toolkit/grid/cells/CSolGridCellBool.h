// The boolean cell: its value is the checked style bit, shown as one of two labels ("True",
// "False" unless the application sets others), chosen from a two-item drop-down list or
// toggled by the spin buttons and the editor's keys. Archive form after the cell's 16 bytes:
// the true label, then the false label.
#pragma once

#include "platform/mfc/base/CString.h"
#include "toolkit/grid/data/CSolGridCell.h"

class CSolGridCellBool : public CSolGridCell {
  DECLARE_SERIAL(CSolGridCellBool)
public:
  // Labels "True" and "False"; the drop-down button.
  explicit CSolGridCellBool(CSolGridDataProvider* pDataProvider = nullptr);

  void Serialize(CArchive& ar) override;
  // From another Bool cell its labels too; from any other cell the labels are the defaults.
  void Assign(const CSolGridCell& other) override;
  // Against another Bool cell FALSE sorts before TRUE, equal values by the styles.
  int Compare(const CSolGridCell& other, DWORD dwStyleMask = 0, DWORD dwStyleExMask = 0) const override;
  void GetText(CString& strText) const override;
  // VT_BOOL, VARIANT_TRUE or VARIANT_FALSE.
  void GetVariant(VARIANT& var) const override;
  BOOL CanIncrement() const override;
  BOOL CanDecrement() const override;
  // Both toggle the value.
  BOOL Increment() override;
  BOOL Decrement() override;
  // No editor for a check box without the drop-down button whose labels are both empty.
  HWND CreateEditor(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, LONG nLastEditedColNo,
                    LONG nLastEditedRowNo) override;
  // The editor shows the label read-only on the window colour.
  void GetEditorOptions(CSolGridWnd& wndGrid, BOOL& bReadOnly, BOOL& bPassword, COLORREF& clrBack,
                        COLORREF& clrText) const override;
  // A double click toggles and saves, Enter and Escape save, Up and Down set TRUE and FALSE,
  // F4 saves and opens the list.
  BOOL OnEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridWnd& wndGrid,
                            const GridHitTestRecord& htInfo) override;
  // The list of the two labels (item data 1 and 0), the current value selected; a choice sets
  // the value.
  void GetDropDownListSize(CSize& size, GridDropDownRecord& record, HWND hWndPopup) const override;
  BOOL OnDropDownListInit(CListBox& wndListBox, GridDropDownRecord& record) override;
  BOOL OnDropDownListSelEnd(CListBox& wndListBox, GridDropDownRecord& record) override;
  // S_OK for either label, case ignored; E_INVALIDARG otherwise and for null.
  HRESULT ParseText(LPCWSTR lpszText) const override;

  virtual BOOL GetValue() const;
  // Sets the text to the new value's label (the base keeps no text), then the bit; returns the
  // previous value.
  virtual BOOL SetValue(BOOL bValue);
  virtual LPCWSTR GetLabel(BOOL bValue) const;
  virtual void SetLabel(BOOL bValue, LPCWSTR lpszText);

protected:
  CString m_strTrue;
  CString m_strFalse;
};
