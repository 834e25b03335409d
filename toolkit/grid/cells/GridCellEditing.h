// What the cell kinds share while their text is edited: ending the editor at once from a hook.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CWnd.h"
#include "toolkit/grid/CSolGridInplaceEdit.h"

// Ends the grid's own editor with its text saved (or not); another editor window is sent
// Enter (saving) or Escape.
inline void CompleteCellEditor(HWND hWndEditor, BOOL bSave) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWndEditor);
  if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CSolGridInplaceEdit))) {
    static_cast<CSolGridInplaceEdit*>(wnd)->CompleteEdit(bSave);
    return;
  }
  if (::IsWindow(hWndEditor)) ::SendMessageW(hWndEditor, WM_KEYDOWN, bSave ? VK_RETURN : VK_ESCAPE, 0);
}
