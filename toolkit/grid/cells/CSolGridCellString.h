// The text cells: CSolGridCellString keeps its text in a string of its own;
// CSolGridCellStringDM keeps it in its data provider's text memory (a null pointer or a
// zero-terminated buffer), so a grid of many short texts costs one provider slot each; the
// header cell CSolGridCellHeader is a provider-text cell with extents, from which the grid
// window sizes its columns and rows.
//
// Archive forms after the cell's 16 bytes: the text in the class library's string form (a null
// provider text as ""); the header adds the five extents. A record that fails to load leaves
// the cell as it was.
#pragma once

#include "platform/mfc/base/CString.h"
#include "toolkit/grid/data/CSolGCE.h"
#include "toolkit/grid/data/CSolGridCell.h"

class CSolGridCellString : public CSolGridCell {
  DECLARE_SERIAL(CSolGridCellString)
public:
  explicit CSolGridCellString(CSolGridDataProvider* pDataProvider = nullptr);

  void Serialize(CArchive& ar) override;
  BOOL IsEmpty() const override;
  void Empty() override;
  void Assign(const CSolGridCell& other) override;
  void GetText(CString& strText) const override;
  // Null stores ""; the flags are not read.
  void SetText(LPCWSTR lpszText, DWORD dwFlags = 0) override;
  // VT_BSTR of the text, an empty text included.
  void GetVariant(VARIANT& var) const override;

protected:
  CString m_strText;
};

class CSolGridCellStringDM : public CSolGridCell {
  DECLARE_SERIAL(CSolGridCellStringDM)
public:
  explicit CSolGridCellStringDM(CSolGridDataProvider* pDataProvider = nullptr);
  // Frees the text through the provider; without one the text cannot be given back and is
  // left to the provider's memory.
  ~CSolGridCellStringDM() override;

  void Serialize(CArchive& ar) override;
  BOOL IsEmpty() const override;
  // Frees the text, then the base reset (which drops the provider too).
  void Empty() override;
  void Assign(const CSolGridCell& other) override;
  void GetText(CString& strText) const override;
  // A copy in provider memory; "" is an empty buffer, null frees the text. Without a provider
  // a change of a held or a new text throws the memory exception; a failed allocation leaves
  // the text null.
  void SetText(LPCWSTR lpszText, DWORD dwFlags = 0) override;
  void GetVariant(VARIANT& var) const override;
  LPCWSTR GetTextBuffer() const override;

protected:
  void FreeText();

  LPWSTR m_lpszText;
};

template <>
CRuntimeClass CSolGCE<CSolGridCellStringDM>::classCSolGCE;

class CSolGridCellHeader : public CSolGCE<CSolGridCellStringDM> {
  DECLARE_SERIAL(CSolGridCellHeader)
public:
  // Current extent SM_CYHSCROLL + 1, minimum 0, maximum 0x7FFF, no spacing; end ellipsis.
  explicit CSolGridCellHeader(CSolGridDataProvider* pDataProvider = nullptr);

  // A record that fails part way leaves the text and extents as they were.
  void Serialize(CArchive& ar) override;
};
