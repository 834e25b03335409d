// The VARIANT cell: a value of any automation type, shown as its text, parsed back to its own
// type when edited, stepped by the spin buttons for the number, date, currency and boolean
// types, and aligned by its type (numbers right, dates and booleans centred).
//
// Archive form after the cell's 16 bytes: the VARIANT stream form (toolkit/grid/rules/
// GridValueForms.h), written and read through an IStream over the archive. A value that has no
// text form (VT_NULL, arrays, records) is stored as VT_EMPTY's form. Loading never trusts the
// stored byte count past the bytes left, and makes objects only of the null class or of the
// classes the application allows; whatever fails leaves the value empty.
#pragma once

#include <oaidl.h>

#include "toolkit/grid/data/CSolGridCell.h"

struct IStream;

class CSolGridCellVariant : public CSolGridCell {
  DECLARE_SERIAL(CSolGridCellVariant)
public:
  // SetText's flag: store the text as VT_BSTR instead of converting it to the value's type.
  enum : DWORD { kSetAsText = 0x1 };

  explicit CSolGridCellVariant(CSolGridDataProvider* pDataProvider = nullptr);
  ~CSolGridCellVariant() override;

  void Serialize(CArchive& ar) override;
  BOOL IsEmpty() const override;
  void Empty() override;
  void Assign(const CSolGridCell& other) override;
  int Compare(const CSolGridCell& other, DWORD dwStyleMask = 0, DWORD dwStyleExMask = 0) const override;
  void GetText(CString& strText) const override;
  void SetText(LPCWSTR lpszText, DWORD dwFlags = 0) override;
  void GetVariant(VARIANT& var) const override;
  UINT GetTextFormat(LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                     INT nRowType, DWORD dwAreaFlags, BOOL bHorz, BOOL bVert,
                     BOOL bSingleLine) const override;
  BOOL CanIncrement() const override;
  BOOL CanDecrement() const override;
  BOOL Increment() override;
  BOOL Decrement() override;
  HRESULT ParseText(LPCWSTR lpszText) const override;

  // The type loses VT_BYREF; another type clears the value first; then the first 32-bit word
  // of the value's data becomes nValue.
  void SetVariantType(LONG nValue, VARTYPE vt);
  const VARIANT& GetValue() const { return m_var; }
  // A copy of the value (VariantCopy); its result.
  HRESULT SetValue(const VARIANT& var);

  // The stream form of a value, and loading one; the codes as the form's failures give them.
  static HRESULT WriteValue(IStream* pStream, const VARIANT& var);
  static HRESULT ReadValue(IStream* pStream, VARIANT& var, ULONGLONG nBytesLeft);
  // Classes whose objects a loaded value may make; the null class always loads (as no object).
  static void AllowObjectClass(REFCLSID clsid);
  static void DisallowObjectClasses();

protected:
  BOOL Step(BOOL bUp);
  BOOL CanStep(BOOL bUp) const;

  VARIANT m_var;
};
