// An item of an icon-and-text list (a shortcut bar's items): its icon on a hot or pushed
// plate and its text, or, in drop-marker mode, only the mark where a dragged item would land.
// Both looks draw it; the flat look with its blended plate and one-colour frame.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CRect.h"

class CDC;
class CObject;
class CSolCmdIcon;
class CSolPaintManager;

// The item's icons (the hot one and the normal one; either may be missing), where the icon
// and the text go, and the text's own clip for horizontal text.
struct SolIconTextItemData {
  CObject* m_pObject = nullptr;
  LPARAM m_lParam = 0;
  CSolCmdIcon* m_pIconHot = nullptr;
  CSolCmdIcon* m_pIcon = nullptr;
  CRect m_rcItem, m_rcIcon, m_rcText;
  const RECT* m_pRcClip = nullptr;  // null: the text rectangle
  LPCWSTR m_lpszText = L"";
  UINT m_nTextFlags = 0;  // bit 0x10: vertical text anchored at the top
  HFONT m_hFont = nullptr;
  // bit 0 hot, 1 pushed, 4 selected, 5 vertical text, 6 use the hot icon, 7 drop marker
  BYTE m_nFlags = 0;
};
// The paint manager draws it in its look (CSolPaintManager::PaintIconTextItem).
