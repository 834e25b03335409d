// What the cell kinds share for their drop-down lists: a text measured as the lists measure
// it (the paint manager's normal font on a screen context, one line, no prefix).
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

inline kv::toolkit::IntSize MeasureListText(const CString& text) {
  if (text.IsEmpty()) return {0, 0};
  const HDC hDC = ::GetDC(nullptr);
  const HFONT font =
      g_PaintManager.Get()
          ? static_cast<HFONT>(g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle())
          : nullptr;
  const HGDIOBJ old = font ? ::SelectObject(hDC, font) : nullptr;
  RECT rc = {0, 0, 0, 0};
  ::DrawTextW(hDC, text.GetString(), text.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  if (old) ::SelectObject(hDC, old);
  ::ReleaseDC(nullptr, hDC);
  return {int(rc.right - rc.left), int(rc.bottom - rc.top)};
}
