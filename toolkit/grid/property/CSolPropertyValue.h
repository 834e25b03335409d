// A property: a named item that owns one grid cell holding its value. The cell decides how the
// value is painted and edited; the views show a copy of it and write edits back.
#pragma once

#include "toolkit/grid/property/CSolPropertyItem.h"

class CSolPropertyValue : public CSolPropertyItem {
  DECLARE_DYNCREATE(CSolPropertyValue)
public:
  // With bCopy the value keeps a copy of the cell, without it the cell itself (owned from then).
  explicit CSolPropertyValue(LPCWSTR lpszName = nullptr, CSolGridCell* pCell = nullptr, BOOL bCopy = FALSE);
  ~CSolPropertyValue() override;

  CSolGridCell* GetValueCell() const override;
  BOOL SetValueCell(CSolGridCell* pCell, BOOL bCopy) override;

  // A new cell of the class becomes the value's cell; a class that cannot be made (or is no
  // grid cell) installs nothing. Answers the value's cell.
  CSolGridCell* SetValueCellByRuntimeClass(CRuntimeClass* pClass);

protected:
  CSolGridCell* m_pValueCell = nullptr;
};
