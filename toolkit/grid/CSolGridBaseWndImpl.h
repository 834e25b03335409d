// What the grid base window's files share: conversions between the window's rectangles and
// the rules' ones, the key state, and the two axes as the rules see them.
#pragma once

#include <windows.h>

#include "toolkit/grid/CSolGridBaseWnd.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/rules/ScrollRules.h"

namespace solgrid {

namespace rules = kv::toolkit;

inline rules::IntRect ToInt(const CRect& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
inline CRect ToCRect(const rules::IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }
inline bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// An axis of the grid as the rules see it; its extents come from the window's virtual
// operations.
inline rules::GridAxis ColumnAxis(CSolGridBaseWnd& w) {
  rules::GridAxis a;
  a.count = w.GetColumnCount();
  a.mode = w.GetHorzScrollMode();
  a.defaultExtent = w.GetDefaultColumnExtent();
  a.uniform = (w.GetScrollStyle() & rules::kGridUniformColumns) != 0;
  a.extent = [&w](int i) {
    int b = 0, f = 0;
    return w.GetColumnExtent(i, b, f);
  };
  return a;
}

inline rules::GridAxis RowAxis(CSolGridBaseWnd& w) {
  rules::GridAxis a;
  a.count = w.GetRowCount();
  a.mode = w.GetVertScrollMode();
  a.defaultExtent = w.GetDefaultRowExtent();
  a.uniform = (w.GetScrollStyle() & rules::kGridUniformRows) != 0;
  a.extent = [&w](int i) {
    int b = 0, f = 0;
    return w.GetRowExtent(i, b, f);
  };
  return a;
}

}  // namespace solgrid
