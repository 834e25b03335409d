/*
 * Keeps one heap cell per property and swaps it in a single place, SetValueCell, which the
 * constructor and the runtime-class route both use. The old cell is deleted before the new one is
 * stored, so a pointer got from GetValueCell is dead after a replacement. When a copy fails, the
 * value is left with no cell.
 */
#include "toolkit/grid/property/CSolPropertyValue.h"

#include "platform/mfc/base/CException.h"
#include "toolkit/grid/data/CSolGridCell.h"

IMPLEMENT_DYNCREATE(CSolPropertyValue, CSolPropertyItem)

CSolPropertyValue::CSolPropertyValue(LPCWSTR lpszName, CSolGridCell* pCell, BOOL bCopy)
    : CSolPropertyItem(lpszName) {
  SetValueCell(pCell, bCopy);
}

CSolPropertyValue::~CSolPropertyValue() {
  delete m_pValueCell;
  m_pValueCell = nullptr;
}

CSolGridCell* CSolPropertyValue::GetValueCell() const { return m_pValueCell; }

BOOL CSolPropertyValue::SetValueCell(CSolGridCell* pCell, BOOL bCopy) {
  // Must come before the delete, which would otherwise free the very cell the caller wants kept.
  if (pCell == m_pValueCell) return TRUE;
  delete m_pValueCell;
  m_pValueCell = nullptr;
  if (!pCell) return TRUE;
  if (bCopy) {
    m_pValueCell = pCell->Clone(nullptr);
    return m_pValueCell != nullptr;
  }
  m_pValueCell = pCell;
  return TRUE;
}

CSolGridCell* CSolPropertyValue::SetValueCellByRuntimeClass(CRuntimeClass* pClass) {
  if (!pClass) return GetValueCell();
  CObject* object = nullptr;
  try {
    object = pClass->CreateObject();
  } catch (CException* e) {
    e->Delete();
    return GetValueCell();
  }
  if (!object) return GetValueCell();
  if (!object->IsKindOf(RUNTIME_CLASS(CSolGridCell))) {
    delete object;
    return GetValueCell();
  }
  try {
    SetValueCell(static_cast<CSolGridCell*>(object), FALSE);
  } catch (CException* e) {
    e->Delete();
  }
  return GetValueCell();
}
