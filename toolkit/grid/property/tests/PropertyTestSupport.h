// What the property grid's tests share: stores made of text, Bool and combo-box values, a
// control in a top-level frame, and a dialog template holding a control of the property grid's
// class as the viewer's dialogs embed it.
#pragma once

#include <windows.h>

#include <vector>

#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"
#include "toolkit/grid/property/CSolPropertyGridWnd.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace property_test {

inline CSolPropertyValue* AddText(CSolPropertyItem* parent, LPCWSTR name, LPCWSTR text,
                                  LPCWSTR description = L"") {
  auto* v = new CSolPropertyValue(name);
  if (CSolGridCell* cell = v->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellString)))
    cell->SetText(text);
  v->SetDescription(description);
  parent->InsertItem(v, -1);
  return v;
}

inline CSolPropertyValue* AddBool(CSolPropertyItem* parent, LPCWSTR name, bool value) {
  auto* v = new CSolPropertyValue(name);
  if (CSolGridCell* cell = v->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellBool)))
    cell->ModifyStyle(0x10000 | (value ? DWORD(CSolGridCell::kChecked) : 0u), CSolGridCell::kChecked);
  parent->InsertItem(v, -1);
  return v;
}

inline CSolPropertyCategory* AddCategory(CSolPropertyItem* parent, LPCWSTR name, LPCWSTR description = L"") {
  auto* c = new CSolPropertyCategory(name);
  c->SetDescription(description);
  parent->InsertItem(c, -1);
  return c;
}

inline CString TextOf(const CSolGridCell* cell) {
  CString text;
  if (cell) cell->GetText(text);
  return text;
}

// The control's views by id.
inline CSolPropertyGridWnd* View(CSolPropertyGridCtrl& ctrl, UINT id) {
  CWnd* w = ctrl.m_hWnd ? CWnd::FromHandlePermanent(::GetDlgItem(ctrl.m_hWnd, int(id))) : nullptr;
  return w && w->IsKindOf(RUNTIME_CLASS(CSolPropertyGridWnd)) ? static_cast<CSolPropertyGridWnd*>(w)
                                                              : nullptr;
}

// The items of a view's rows, top to bottom.
inline std::vector<CSolPropertyItem*> RowItems(CSolPropertyGridWnd& view) {
  std::vector<CSolPropertyItem*> items;
  for (int row = 0; row < view.GetRowCount(); ++row)
    items.push_back(view.ItemFromNode(view.GetNodeFromRow(row)));
  return items;
}

// A dialog template (in dialog units) with one custom control of the property grid's class,
// id 1100, over most of the dialog.
inline std::vector<WORD> PropertyDialogTemplate(short cx, short cy) {
  std::vector<WORD> t;
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto text = [&](const wchar_t* s) {
    for (; *s; ++s) t.push_back(WORD(*s));
    t.push_back(0);
  };
  dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT);
  dword(0);
  t.push_back(1);  // one item
  t.push_back(0), t.push_back(0), t.push_back(WORD(cx)), t.push_back(WORD(cy));
  t.push_back(0), t.push_back(0);  // no menu, the default class
  text(L"Properties");
  t.push_back(8);
  text(L"MS Shell Dlg");
  if (t.size() % 2) t.push_back(0);  // items start on a DWORD
  dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  dword(0);
  t.push_back(4), t.push_back(4), t.push_back(WORD(cx - 8)), t.push_back(WORD(cy - 8));
  t.push_back(1100);
  text(CSolPropertyGridCtrl::kClassName);
  text(L"");
  t.push_back(0);  // no creation data
  return t;
}

}  // namespace property_test
