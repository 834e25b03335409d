#include "panels/dialogs/PropertyGridValues.h"

#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyValue.h"

CString LoadPropertyString(UINT id) {
  CString text;
  if (id != 0 && !text.LoadString(id)) text.Empty();
  return text;
}

CSolPropertyCategory* MakePropertyCategory(UINT nameId, UINT descriptionId) {
  auto* category = new CSolPropertyCategory(LoadPropertyString(nameId));
  category->SetDescription(LoadPropertyString(descriptionId));
  return category;
}

CSolPropertyValue* MakeTextProperty(UINT nameId, UINT descriptionId, LPCWSTR text, BOOL readOnly) {
  auto* value = new CSolPropertyValue(LoadPropertyString(nameId), nullptr, FALSE);
  value->SetDescription(LoadPropertyString(descriptionId));
  if (CSolGridCell* cell = value->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellString))) {
    cell->SetText(text ? text : L"", 0);
    if (readOnly) cell->ModifyStyle(0x20000001, 0);
  }
  return value;
}
