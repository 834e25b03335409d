// A dock bar's array as the row rules see it, for the bars' row sharing and splitters: bar
// indexes, row breaks and placeholders (kept aside so that the array can be written back).
#pragma once

#include <vector>

#include "platform/mfc/window/CDockBar.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/rules/ResizableRowRules.h"

namespace kv::toolkit::bars {

// Gives null for a null pointer, a bar of another class and a toolkit bar in fixed mode, so
// callers need one test.
inline CSolControlBar* AsResizable(CControlBar* pBar) {
  if (!pBar || !pBar->IsKindOf(RUNTIME_CLASS(CSolControlBar))) return nullptr;
  auto* p = static_cast<CSolControlBar*>(pBar);
  return p->IsFixedMode() ? nullptr : p;
}

// An entry of 0 or more indexes both bars and records, which grow together; kRowBreak marks a row
// break, and lower values stand for placeholders. The pointers are borrowed from the dock bar.
struct RowModel {
  std::vector<int> entries;
  std::vector<CControlBar*> bars;
  std::vector<RowBar> records;
  std::vector<void*> placeholders;

  // Appends to the vectors, so it expects a fresh model.
  void Read(const CDockBar& dock, bool bHorz) {
    for (INT_PTR i = 0; i < dock.m_arrBars.GetSize(); i++) {
      void* p = dock.m_arrBars[i];
      if (!p) {
        entries.push_back(kRowBreak);
      } else if (CDockBar::IsPlaceholder(p)) {
        // The first placeholder becomes -2 and the second -3; WriteBack reverses this, -2 - (-3)
        // giving index 1.
        entries.push_back(-2 - int(placeholders.size()));
        placeholders.push_back(p);
      } else {
        auto* pBar = static_cast<CControlBar*>(p);
        RowBar r;
        r.visible = pBar->IsVisible() != FALSE;
        if (CSolControlBar* pSol = AsResizable(pBar)) {
          r.length = bHorz ? pSol->m_nHorzLength : pSol->m_nVertLength;
          r.thickness = bHorz ? pSol->m_nHorzThickness : pSol->m_nVertThickness;
          r.minLength = bHorz ? pSol->GetMinWidth() : pSol->GetMinHeight();
        } else {
          // Other bars cannot share out space, so the length they have on screen is taken.
          r.resizable = false;
          CRect rc;
          if (pBar->m_hWnd) pBar->GetWindowRect(&rc);
          r.windowLength = bHorz ? rc.Width() : rc.Height();
        }
        entries.push_back(int(bars.size()));
        bars.push_back(pBar);
        records.push_back(r);
      }
    }
  }
  void WriteBack(CDockBar& dock, bool bHorz) const {
    for (size_t i = 0; i < bars.size(); i++) {
      CSolControlBar* pSol = AsResizable(bars[i]);
      if (!pSol) continue;
      (bHorz ? pSol->m_nHorzLength : pSol->m_nVertLength) = records[i].length;
      (bHorz ? pSol->m_nHorzThickness : pSol->m_nVertThickness) = records[i].thickness;
    }
    // Only a changed number of entries rebuilds the array; with an equal count just the sizes
    // above are written.
    if (entries.size() == size_t(dock.m_arrBars.GetSize())) return;
    dock.m_arrBars.RemoveAll();
    for (int e : entries) {
      if (e == kRowBreak)
        dock.m_arrBars.Add(nullptr);
      else if (e < kRowBreak)
        dock.m_arrBars.Add(placeholders[size_t(-2 - e)]);
      else
        dock.m_arrBars.Add(bars[size_t(e)]);
    }
  }
  // The index is into bars and records, not into entries or the dock bar's array, which also count
  // breaks and placeholders.
  int IndexOf(const CControlBar* pBar) const {
    for (size_t i = 0; i < bars.size(); i++)
      if (bars[i] == pBar) return int(i);
    return -1;
  }
};

}  // namespace kv::toolkit::bars
