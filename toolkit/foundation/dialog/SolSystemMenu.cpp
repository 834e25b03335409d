/*
 * Holds two process-wide values: the installed popups, returned by reference so that the installer
 * can assign them, and the cached background brush, which stays owned here and must not be deleted
 * by callers.
 */
#include "toolkit/foundation/dialog/SolSystemMenu.h"

#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

CSolSystemMenuPopups*& CSolSystemMenuPopups::Installed() {
  static CSolSystemMenuPopups* s_pPopups = nullptr;
  return s_pPopups;
}

HBRUSH SolGetDialogBackgroundBrush() {
  static HBRUSH s_hBrush = nullptr;
  static COLORREF s_clr = CLR_INVALID;
  const COLORREF clr = g_PaintManager->GetColor(1000);
  if (s_hBrush == nullptr || clr != s_clr) {
    if (s_hBrush) ::DeleteObject(s_hBrush);
    s_hBrush = ::CreateSolidBrush(clr);
    s_clr = clr;
  }
  return s_hBrush;
}
