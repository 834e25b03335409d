// What the toolkit builds before WinMain: the command manager's holder, the glyph set, the
// registered window messages of the toolkit's classes, and the toolkit's version.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"

// The number registered under the name, 0 for a name the toolkit does not register.
UINT SolGetToolkitMessage(LPCWSTR lpszName);
// The number of the message at this position of the registration order.
UINT SolGetToolkitMessageAt(size_t nIndex);

const kv::toolkit::ToolkitGlyphSet& SolGetToolkitGlyphs();

class CWnd;
// A system change a toolkit window received (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE,
// WM_DISPLAYCHANGE, WM_THEMECHANGED) handed to both holders, the paint manager's and the
// command manager's; each acts only for the window of a frame that forwards changes. Other
// messages are ignored.
void SolForwardSystemChange(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The version word 0x02030300, or 0x0203 when bShort.
DWORD SolGetToolkitVersion(BOOL bShort = FALSE);
// "2.3.3.0" with '.' as separator.
CString SolGetToolkitVersionText(wchar_t chSeparator = L'.');
