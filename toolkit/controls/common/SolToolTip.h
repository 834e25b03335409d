// The controls' own tooltip: one tool over the client area whose text is replaced, made on
// first need and wrapped wider for texts of several lines.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CToolTipCtrl.h"

// Sets the tip of pOwner's tooltip (made inactive when missing): nothing for a null or empty
// text; the maximum width is multiLineWidth for texts with "\r", else 200. FALSE when nothing
// was set.
BOOL SolSetToolTipText(CToolTipCtrl& tooltip, CWnd* pOwner, LPCWSTR lpszText, BOOL bActivate,
                       int multiLineWidth);
