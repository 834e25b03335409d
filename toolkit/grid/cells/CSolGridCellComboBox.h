// The combo-box cell: a text cell with a list of items to choose from in its drop-down list or
// to step through with the spin buttons and the editor's arrow keys. Each item has a text, an
// application value, three image indexes into the cell's own image list (normal, selected,
// and a third that only enlarges the measured item) and an indent; the current item is one of
// the cell's items or none, and its selected image is the cell's icon.
//
// Archive form after the string cell's: the item count; per item its text and five 32-bit
// fields (data, normal, selected and third image, indent); the current index (-1 for none);
// the spin option; an image-list flag and, when 1, the image list. The item count is bounded
// by the bytes the archive has left, an index that names no item means no current item, and a
// record that fails part way leaves the cell as it was.
#pragma once

#include <vector>

#include "toolkit/grid/cells/CSolGridCellString.h"

class CImageList;

class CSolGridCellComboBox : public CSolGridCellString {
  DECLARE_SERIAL(CSolGridCellComboBox)
public:
  struct ITEM_INFO {
    virtual ~ITEM_INFO() = default;
    CString strText;
    DWORD dwData = 0;
    INT nImageNormal = -1;
    INT nImageSelected = -1;
    INT nImageThird = -1;
    INT nIndent = 0;
  };

  // No items, no image list, no spin option; the drop-down button.
  explicit CSolGridCellComboBox(CSolGridDataProvider* pDataProvider = nullptr);
  ~CSolGridCellComboBox() override;

  void Serialize(CArchive& ar) override;
  // The text as a string cell; the items, current item, spin option and a duplicate of the
  // image list from another combo-box cell (none from any other cell).
  void Assign(const CSolGridCell& other) override;
  // The spin option.
  BOOL CanIncrement() const override;
  BOOL CanDecrement() const override;
  // The previous item (the first wraps to the last, none goes to the last) and the next (the
  // last wraps to the first, none goes to the first), text included. FALSE without items.
  BOOL Increment() override;
  BOOL Decrement() override;
  // The current item's selected image, and its painting at the icon rectangle's corner.
  CSize GetIconSize() const override;
  void PaintIcon(CSolCmdIcon* pIcon, const RECT& rcIcon, CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                 LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                 const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcVisibleRange, DWORD dwAreaFlags,
                 DWORD dwHelperPaintFlags) const override;

  // With the spin option a double click steps forward and saves, Up and Down step backward
  // and forward with the text selected; F4 saves and opens the list.
  BOOL OnEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridWnd& wndGrid,
                            const GridHitTestRecord& htInfo) override;
  // A saved text that differs names the current item (case ignored; none when no item has
  // it) before the text is stored.
  void OnEditorComplete(HWND hWndEditor, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                        LPCWSTR lpszText, BOOL bSaveChanges) override;

  // The list of the items (texts with their data), the current item selected; a choice makes
  // its item current and its text the cell's.
  void GetDropDownListSize(CSize& size, GridDropDownRecord& record, HWND hWndPopup) const override;
  BOOL OnDropDownListInit(CListBox& wndListBox, GridDropDownRecord& record) override;
  BOOL OnDropDownListSelEnd(CListBox& wndListBox, GridDropDownRecord& record) override;
  // Items with their images: indented, the image (the selected one for the selected item) before
  // the text, the selection only as wide as the text; measured with the larger of the normal and
  // the third image.
  BOOL DrawListItem(CListBox& wndListBox, GridDropDownRecord& record, LPDRAWITEMSTRUCT pDIS) override;
  BOOL MeasureListItem(CListBox& wndListBox, GridDropDownRecord& record, LPMEASUREITEMSTRUCT pMIS) override;

  // Icons of an item's images that lie in the image list (each output left as it is
  // otherwise); the caller destroys them.
  virtual void GetItemIcons(INT nIndex, HICON* phNormal, HICON* phThird, HICON* phSelected) const;
  virtual INT GetItemIndent(INT nIndex) const;
  virtual INT GetIndentUnit() const;

  // Appends an item with the text, the image as normal and selected image and data 0; its
  // index, or -1.
  INT AddItem(LPCWSTR lpszText, INT nImage = -1);
  INT GetItemCount() const { return INT(m_items.size()); }
  INT GetCurSel() const;
  // -1 clears the current item, another invalid index answers FALSE and changes nothing; with
  // bSetText the cell's text becomes the current item's ("" for none).
  BOOL SetCurSel(INT nIndex, BOOL bSetText);
  // The first item whose text equals the text, case ignored; -1 for none.
  INT FindItem(LPCWSTR lpszText) const;
  ITEM_INFO* GetItem(INT nIndex) const;
  LPCWSTR GetItemText(INT nIndex) const;
  void RemoveAllItems();
  // The cell keeps a duplicate; null removes its list.
  void SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const { return m_pImageList; }
  BYTE SetOptionFlag(BYTE bSpin);
  BYTE GetOptionFlag() const { return m_bSpin; }

protected:
  BOOL Step(BOOL bBackward);
  // The index a step goes to: backward the previous item (the first wraps, none goes to the
  // last), forward the next (the last wraps, none goes to the first); -1 without items.
  INT StepIndex(BOOL bBackward) const;
  void StepInEditor(HWND hWndEditor, BOOL bBackward, BOOL bSelect);

  BYTE m_bSpin;
  CImageList* m_pImageList;
  ITEM_INFO* m_pCurItem;
  std::vector<ITEM_INFO*> m_items;
};
