// The toolkit's process-wide objects, constructed by the run-time start-up in this order and
// destroyed in the reverse one at exit. The menu and bar state come with their subsystems; the registered
// numbers wait here for their classes.
#include "toolkit/foundation/init/CSolToolkitStatics.h"

#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CSingleLock.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/rules/CommandRules.h"

using kv::toolkit::kToolkitMessageCount;
using kv::toolkit::kToolkitMessageNames;

CSolCmdManagerHolder g_CmdManager;
// Cleared here; the manager is made on first use.
CSolResourceManagerHolder g_ResourceManager;

namespace {

const kv::toolkit::ToolkitGlyphSet g_glyphs;

struct ToolkitMessages {
  ToolkitMessages() {
    // A failed registration leaves 0.
    for (size_t i = 0; i < kToolkitMessageCount; ++i)
      numbers[i] = ::RegisterWindowMessageW(kToolkitMessageNames[i]);
  }
  UINT numbers[kToolkitMessageCount] = {};
};

const ToolkitMessages g_messages;

CCriticalSection g_versionLock;
DWORD g_dwVersion = 0;

}  // namespace

UINT SolGetToolkitMessage(LPCWSTR lpszName) {
  if (!lpszName) return 0;
  for (size_t i = 0; i < kToolkitMessageCount; ++i)
    if (::lstrcmpW(lpszName, kToolkitMessageNames[i]) == 0) return g_messages.numbers[i];
  return 0;
}

UINT SolGetToolkitMessageAt(size_t nIndex) {
  return nIndex < kToolkitMessageCount ? g_messages.numbers[nIndex] : 0;
}

const kv::toolkit::ToolkitGlyphSet& SolGetToolkitGlyphs() { return g_glyphs; }

DWORD SolGetToolkitVersion(BOOL bShort) {
  CSingleLock lock(&g_versionLock, TRUE);
  if (g_dwVersion == 0) g_dwVersion = kv::toolkit::kToolkitVersion;
  return bShort ? (g_dwVersion >> 16) : g_dwVersion;
}

CString SolGetToolkitVersionText(wchar_t chSeparator) {
  return CString(kv::toolkit::FormatToolkitVersion(SolGetToolkitVersion(), chSeparator).c_str());
}

void SolForwardSystemChange(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
      g_PaintManager.OnSysColorChange(pWnd);
      g_CmdManager.OnSysColorChange(pWnd);
      break;
    case WM_SETTINGCHANGE:
      g_PaintManager.OnSettingChange(pWnd, wParam, lParam);
      g_CmdManager.OnSettingChange(pWnd, wParam, lParam);
      break;
    case WM_DISPLAYCHANGE: {
      const CSize size(int(LOWORD(lParam)), int(HIWORD(lParam)));
      g_PaintManager.OnDisplayChange(pWnd, int(wParam), size);
      g_CmdManager.OnDisplayChange(pWnd, int(wParam), size.cx, size.cy);
      break;
    }
    case WM_THEMECHANGED:
      g_PaintManager.OnThemeChanged(pWnd, wParam, lParam);
      g_CmdManager.OnThemeChanged(pWnd, wParam, lParam);
      break;
    default:
      break;
  }
}
