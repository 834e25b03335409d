/*
 * Builds property grid entries from string-table ids and reads their values back by the same ids.
 * A maker creates the item, gives it a cell of the kind its value needs and fills that cell; the
 * caller then places the item in a store. A reader rebuilds the lookup from a path and a name id,
 * walks the store's categories and checks the cell's class before casting. Since the displayed
 * names are also the keys, makers and readers must use the same ids and load the same strings.
 */
#include "panels/dialogs/PropertyGridValues.h"

#include <string>

#include "panels/dialogs/PropertyDialogRules.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellColor.h"
#include "toolkit/grid/cells/CSolGridCellComboBox.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"

CString LoadPropertyString(UINT id) {
  CString text;
  if (id != 0 && !text.LoadString(id)) text.Empty();
  return text;
}

// The category is allocated here and not attached to anything, so the caller has to take it over;
// the value makers below return their items the same way.
CSolPropertyCategory* MakePropertyCategory(UINT nameId, UINT descriptionId) {
  auto* category = new CSolPropertyCategory(LoadPropertyString(nameId));
  category->SetDescription(LoadPropertyString(descriptionId));
  return category;
}

CSolPropertyValue* MakeTextProperty(UINT nameId, UINT descriptionId, LPCWSTR text, BOOL readOnly) {
  auto* value = new CSolPropertyValue(LoadPropertyString(nameId), nullptr, FALSE);
  value->SetDescription(LoadPropertyString(descriptionId));
  // Without a cell the value is still returned, with its name and description only, so callers get
  // an item in either case.
  if (CSolGridCell* cell = value->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellString))) {
    cell->SetText(text ? text : L"", 0);
    if (readOnly) cell->ModifyStyle(0x20000001, 0);
  }
  return value;
}

CString BuildPropertyPath(UINT categoryId, UINT subCategoryId) {
  // The names are joined as loaded. They must not contain a backslash themselves, because
  // FindPropertyByPath would split such a name into two levels.
  const std::wstring path = kv::panels::buildPropertyPath(
      static_cast<LPCWSTR>(LoadPropertyString(categoryId)),
      subCategoryId ? std::wstring(static_cast<LPCWSTR>(LoadPropertyString(subCategoryId))) : std::wstring());
  return CString(path.c_str());
}

CSolPropertyValue* FindPropertyByPath(LPCWSTR path, LPCWSTR valueName, CSolPropertyStore* store) {
  if (!store || !path || !valueName) return nullptr;
  // The store is the root of the walk, and each part replaces current by a child category. An
  // empty path still yields one empty part, so it doesn't mean the store itself.
  CSolPropertyItem* current = store;
  for (const std::wstring& part : kv::panels::splitPropertyPath(path)) {
    int position = -1;
    current = current->ItemGetByName(part.c_str(), position, RUNTIME_CLASS(CSolPropertyCategory));
    if (!current) return nullptr;
  }
  int position = -1;
  // The lookup is restricted to CSolPropertyValue, which is what this downcast relies on.
  return static_cast<CSolPropertyValue*>(
      current->ItemGetByName(valueName, position, RUNTIME_CLASS(CSolPropertyValue)));
}

namespace {

// Shared start of the typed makers: cell receives the new cell, or null, and each maker casts it
// to the class it passed as kind.
CSolPropertyValue* NewValue(UINT nameId, UINT descriptionId, CRuntimeClass* kind, CSolGridCell** cell) {
  auto* value = new CSolPropertyValue(LoadPropertyString(nameId), nullptr, FALSE);
  value->SetDescription(LoadPropertyString(descriptionId));
  *cell = value->SetValueCellByRuntimeClass(kind);
  return value;
}

CSolGridCell* FoundCell(LPCWSTR path, CSolPropertyStore* store, UINT nameId, CRuntimeClass* kind) {
  CSolPropertyValue* value = FindPropertyByPath(path, LoadPropertyString(nameId), store);
  CSolGridCell* cell = value ? value->GetValueCell() : nullptr;
  // A cell of another class counts as not found. This check is what makes the readers'
  // static_casts valid, so each must pass the class it casts to.
  return cell && cell->IsKindOf(kind) ? cell : nullptr;
}

}  // namespace

CSolPropertyValue* MakeBoolProperty(UINT nameId, UINT descriptionId, BOOL value, BOOL readOnly) {
  CSolGridCell* cell = nullptr;
  CSolPropertyValue* property = NewValue(nameId, descriptionId, RUNTIME_CLASS(CSolGridCellBool), &cell);
  if (auto* check = static_cast<CSolGridCellBool*>(cell)) {
    check->ModifyStyle(readOnly ? 0x20013100 : 0x13100, 0x2000000);
    check->SetLabel(TRUE, L"");
    check->SetLabel(FALSE, L"");
    check->SetValue(value);
  }
  return property;
}

CSolPropertyValue* MakeIntProperty(UINT nameId, UINT descriptionId, int value, BOOL readOnly) {
  CSolGridCell* cell = nullptr;
  CSolPropertyValue* property = NewValue(nameId, descriptionId, RUNTIME_CLASS(CSolGridCellVariant), &cell);
  if (auto* number = static_cast<CSolGridCellVariant*>(cell)) {
    number->SetVariantType(0, VT_I4);
    number->ModifyStyle(readOnly ? 0x20400001 : 0x400001, 0);
    number->SetVariantType(value, VT_I4);
  }
  return property;
}

CSolPropertyValue* MakeColorProperty(UINT nameId, UINT descriptionId, COLORREF color, BOOL readOnly) {
  CSolGridCell* cell = nullptr;
  CSolPropertyValue* property = NewValue(nameId, descriptionId, RUNTIME_CLASS(CSolGridCellColor), &cell);
  if (auto* swatch = static_cast<CSolGridCellColor*>(cell)) {
    swatch->ModifyStyle(readOnly ? 0xA2000100 : 0x82000100, 0);
    swatch->SetColor(color);
  }
  return property;
}

CSolPropertyValue* MakeListProperty(UINT nameId, UINT descriptionId, const std::vector<CString>& texts,
                                    int selected) {
  CSolGridCell* cell = nullptr;
  CSolPropertyValue* property = NewValue(nameId, descriptionId, RUNTIME_CLASS(CSolGridCellComboBox), &cell);
  if (auto* list = static_cast<CSolGridCellComboBox*>(cell)) {
    list->ModifyStyle(0x82000000, 0);
    for (const CString& text : texts) list->AddItem(text);
    list->SetOptionFlag(1);
    // The count is taken after the entries are added, so the range check covers all of them; an
    // index outside it leaves the selection untouched.
    const int index = kv::panels::listSelection(selected, list->GetItemCount());
    if (index >= 0) list->SetCurSel(index, TRUE);
  }
  return property;
}

BOOL ReadBoolProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId) {
  auto* cell =
      static_cast<CSolGridCellBool*>(FoundCell(path, store, nameId, RUNTIME_CLASS(CSolGridCellBool)));
  // Only the low byte of the cell's value is kept, so callers should test for nonzero instead of
  // comparing with TRUE.
  return cell ? (cell->GetValue() & 0xFF) : 0;
}

int ReadIntProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId) {
  auto* cell =
      static_cast<CSolGridCellVariant*>(FoundCell(path, store, nameId, RUNTIME_CLASS(CSolGridCellVariant)));
  if (!cell) return 0;
  VARIANT value;
  ::VariantInit(&value);
  int answer = 0;
  // The conversion writes into a local VARIANT, leaving the cell's own value as it is; the
  // const_cast only satisfies the API's signature. A value that can't be turned into a 32-bit
  // integer gives 0.
  if (SUCCEEDED(::VariantChangeType(&value, const_cast<VARIANT*>(&cell->GetValue()), 0, VT_I4)))
    answer = static_cast<int>(value.lVal);
  ::VariantClear(&value);
  return answer;
}

COLORREF ReadColorProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId) {
  auto* cell =
      static_cast<CSolGridCellColor*>(FoundCell(path, store, nameId, RUNTIME_CLASS(CSolGridCellColor)));
  // A missing cell gives 0, which is also black, so the caller can't tell the two apart.
  return cell ? GridColorToColorref(cell) : 0;
}

int ReadListProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId) {
  auto* cell =
      static_cast<CSolGridCellComboBox*>(FoundCell(path, store, nameId, RUNTIME_CLASS(CSolGridCellComboBox)));
  // A missing list gives 0, the same answer as its first entry being selected.
  return cell ? cell->GetCurSel() : 0;
}

COLORREF GridColorToColorref(const CSolGridCellColor* cell) { return cell ? cell->GetColor() : 0; }
