/*
 * Draws a button as a line of link text and opens an address when it is clicked. A click goes from
 * OnClick to OpenLink, which tries the registered browser, an Internet shortcut object or
 * ShellExecute in the order PlanLinkOpening gives and stops at the first success. Success sets the
 * visited bit in m_nLinkOptions and repaints. Painting runs from RenderFace through DrawLinkText
 * to GetLinkTextColor, combining that bit with the hover and press bits kept in m_nOptions.
 */
#include "toolkit/controls/button/CSolHyperLinkButton.h"

#include <intshcut.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "services/text/BrowserCommand.h"
#include "toolkit/controls/rules/LinkButtonRules.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

using namespace kv::toolkit;

namespace {

// A registry default value as text, sized from the value's size in bytes and always ended,
// whatever the value holds.
bool ReadDefaultValue(HKEY hRoot, const std::wstring& subKey, std::wstring& out) {
  HKEY hKey = nullptr;
  if (::RegOpenKeyExW(hRoot, subKey.c_str(), 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) return false;
  DWORD type = 0, bytes = 0;
  // The first query fetches only type and size. Anything but a string type, or a value above 64
  // KB, is refused before memory is allocated.
  bool ok = ::RegQueryValueExW(hKey, nullptr, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ) && bytes <= 64 * 1024;
  if (ok) {
    // Registry strings may be stored without a terminator, so there is spare room for one. For 8
    // bytes holding four characters the buffer has 6 elements, the read may fill 5, and the
    // terminator goes to index 4.
    std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 2, L'\0');
    DWORD got = DWORD((buf.size() - 1) * sizeof(wchar_t));
    ok = ::RegQueryValueExW(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got) ==
         ERROR_SUCCESS;
    if (ok) {
      buf[std::min<size_t>(got / sizeof(wchar_t), buf.size() - 1)] = L'\0';
      out = buf.data();
    }
  }
  ::RegCloseKey(hKey);
  // An empty value counts as a failure, so callers never get an empty class name or command.
  return ok && !out.empty();
}

}  // namespace

IMPLEMENT_DYNCREATE(CSolHyperLinkButton, CSolButton)

CSolHyperLinkButton::CSolHyperLinkButton() {
  m_clrText = RGB(0, 0, 255);
  m_clrHoverText = RGB(255, 0, 0);
  // LoadCursorW returns a shared system cursor that must not be destroyed; the copy is a separate
  // handle that can be.
  m_hCursor = static_cast<HCURSOR>(::CopyImage(::LoadCursorW(nullptr, IDC_HAND), IMAGE_CURSOR, 0, 0, 0));
}

CSolHyperLinkButton::~CSolHyperLinkButton() = default;

// Looks up the class registered for .htm, then that class's command for the verb. A failure at
// either step gives an empty string, which OpenByRegisteredBrowser takes as "try another way".
CString CSolHyperLinkButton::RegisteredBrowserCommand(LPCWSTR lpszAddress, int nVerb) {
  std::wstring docClass, command;
  if (!ReadDefaultValue(HKEY_CLASSES_ROOT, L".htm", docClass)) return CString();
  if (!ReadDefaultValue(HKEY_CLASSES_ROOT, LinkVerbCommandKey(docClass, nVerb), command)) return CString();
  // The address is one quoted argument: blanks, quotes or '&' in it add no argument or command.
  return CString(kv::services::browserCommandLine(command, lpszAddress ? lpszAddress : L"").c_str());
}

BOOL CSolHyperLinkButton::OpenByRegisteredBrowser(LPCWSTR lpszAddress, int nVerb, BOOL bShowErrors) {
  const CString command = RegisteredBrowserCommand(lpszAddress, nVerb);
  if (command.IsEmpty()) return FALSE;
  // WinExec takes only ANSI text, so the command is converted first. With length -1 the count
  // includes the terminator.
  const int n = ::WideCharToMultiByte(CP_THREAD_ACP, 0, command, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return FALSE;
  std::string ansi(size_t(n), '\0');
  ::WideCharToMultiByte(CP_THREAD_ACP, 0, command, -1, &ansi[0], n, nullptr, nullptr);
  const UINT nResult = ::WinExec(ansi.c_str(), SW_SHOW);
  if (nResult > 32) return TRUE;
  if (bShowErrors) ShowOpenError(nResult);
  return FALSE;
}

BOOL CSolHyperLinkButton::OpenByShellExecute(LPCWSTR lpszAddress, int nVerb, BOOL bShowErrors) {
  const UINT_PTR nResult = reinterpret_cast<UINT_PTR>(
      ::ShellExecuteW(::GetDesktopWindow(), LinkVerbName(nVerb), lpszAddress, nullptr, nullptr, SW_SHOW));
  // ShellExecuteW's result is not a real handle: values above 32 mean success, lower ones are
  // error codes that ShowOpenError turns into text.
  if (nResult > 32) return TRUE;
  if (bShowErrors) ShowOpenError(UINT(nResult));
  return FALSE;
}

// The last parameter is unused: a failure here shows no message from this class and is reported
// only by the result.
BOOL CSolHyperLinkButton::OpenByInternetShortcut(LPCWSTR lpszAddress, int nVerb, BOOL) {
  IUniformResourceLocatorW* pUrl = nullptr;
  const HRESULT hrInit = ::CoInitialize(nullptr);
  BOOL bOk = FALSE;
  if (SUCCEEDED(::CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IUniformResourceLocatorW, reinterpret_cast<void**>(&pUrl))) &&
      pUrl) {
    if (SUCCEEDED(pUrl->SetURL(lpszAddress, IURL_SETURL_FL_GUESS_PROTOCOL))) {
      URLINVOKECOMMANDINFOW info = {};
      info.dwcbSize = sizeof info;
      info.dwFlags = IURL_INVOKECOMMAND_FL_ALLOW_UI;
      info.hwndParent = ::GetDesktopWindow();
      info.pcszVerb = LinkVerbName(nVerb);
      bOk = SUCCEEDED(pUrl->InvokeCommand(&info));
    }
    // The interface must be released before CoUninitialize, which may unload the COM libraries
    // behind it.
    pUrl->Release();
  }
  // CoUninitialize must match each successful CoInitialize, including S_FALSE for a thread already
  // initialised. If the thread has another apartment model the call fails and must not be
  // balanced.
  if (SUCCEEDED(hrInit)) ::CoUninitialize();
  return bOk;
}

void CSolHyperLinkButton::ShowOpenError(UINT nCode) {
  UINT nType = MB_OK | MB_ICONERROR;
  if (g_ResourceManager->OnQueryLangLayout()) nType |= MB_RTLREADING;
  ::MessageBoxW(m_hWnd, LinkOpenErrorText(nCode).c_str(), nullptr, nType);
}

BOOL CSolHyperLinkButton::OpenLink(LPCWSTR lpszAddress, int nVerb, BOOL bShowErrors) {
  // The attempts below use the plan's showErrors, not the caller's bShowErrors.
  const LinkOpenPlan plan = PlanLinkOpening(lpszAddress ? lpszAddress : L"", bShowErrors != FALSE);
  HWND hWnd = m_hWnd;
  for (LinkOpenWay way : plan.order) {
    BOOL bOk = FALSE;
    switch (way) {
      case LinkOpenWay::kRegisteredBrowser:
        bOk = OpenByRegisteredBrowser(lpszAddress, nVerb, plan.showErrors);
        break;
      case LinkOpenWay::kInternetShortcut:
        bOk = OpenByInternetShortcut(lpszAddress, nVerb, plan.showErrors);
        break;
      case LinkOpenWay::kShellExecute:
        bOk = OpenByShellExecute(lpszAddress, nVerb, plan.showErrors);
        break;
    }
    if (bOk) {
      m_nLinkOptions |= kLinkVisited;
      if (::IsWindow(hWnd)) PaintNow();
      return TRUE;
    }
  }
  return FALSE;
}

void CSolHyperLinkButton::OnClick(BOOL bSelectFirstItem, BOOL bDropDownPart) {
  // In plain button mode the base class handles the click and no address is opened here, yet the
  // face still turns visited. The handle is checked because handling the click may have destroyed
  // the window.
  if (m_nLinkOptions & kLinkPlainButton) {
    CSolButton::OnClick(bSelectFirstItem, bDropDownPart);
    m_nLinkOptions |= kLinkVisited;
    if (GetSafeHwnd()) PaintNow();
    return;
  }
  const std::wstring address = LinkAddressToOpen(std::wstring(m_strLinkAddress.GetString()),
                                                 std::wstring(GetButtonText().GetString()));
  OpenLink(address.c_str(), 0, FALSE);
}

// Disabled comes first, then hover, press or shown focus, then visited, then the normal colour.
// COLORREF(-1) means "not set" and falls back to a system colour.
COLORREF CSolHyperLinkButton::GetLinkTextColor(BOOL bVisited, BOOL bEnabled, BOOL bShowFocus, BOOL bFocused,
                                               BOOL bHover, BOOL bPressed) {
  if (!bEnabled) return m_clrDisabledText != COLORREF(-1) ? m_clrDisabledText : ::GetSysColor(COLOR_GRAYTEXT);
  COLORREF clr;
  if (bHover || bPressed || (bFocused && bShowFocus))
    clr = m_clrHoverText;
  else if (bVisited)
    clr = m_clrVisited;
  else
    clr = m_clrText;
  return clr != COLORREF(-1) ? clr : ::GetSysColor(COLOR_BTNTEXT);
}

void CSolHyperLinkButton::DrawLinkText(CDC& dc, const CRect& rect, BOOL bVisited, BOOL bEnabled,
                                       BOOL bShowFocus, BOOL bFocused, BOOL bHover, BOOL bPressed) {
  const CString text = GetLinkText();
  if (text.IsEmpty()) return;
  HDC hdc = dc.GetSafeHdc();
  const int nOldMode = ::SetBkMode(hdc, TRANSPARENT);
  CFont& font = g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL);
  HFONT hUnderlined = nullptr;
  // Focus underlines the text even when kShowFocus is off, whereas the colour and the focus
  // rectangle need both.
  if (bHover || bPressed || bFocused || m_bAlwaysUnderline) {
    LOGFONTW lf = {};
    ::GetObjectW(font.GetSafeHandle(), sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    hUnderlined = ::CreateFontIndirectW(&lf);
  }
  // If the underlined font cannot be created, the text is drawn with the paint manager's plain
  // font.
  HGDIOBJ hOld = ::SelectObject(hdc, hUnderlined ? hUnderlined : font.GetSafeHandle());
  const COLORREF clrOld =
      ::SetTextColor(hdc, GetLinkTextColor(bVisited, bEnabled, bShowFocus, bFocused, bHover, bPressed));
  CRect rcText = rect;
  rcText.DeflateRect(2, 2);
  const UINT nAlign = m_nLinkAlignment == 1 ? DT_CENTER : m_nLinkAlignment == 2 ? DT_RIGHT : DT_LEFT;
  ::DrawTextW(hdc, text, -1, &rcText, nAlign | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (bShowFocus && bFocused) {
    CRect rcMeasure = rcText;
    ::DrawTextW(hdc, text, -1, &rcMeasure, DT_SINGLELINE | DT_CALCRECT);
    CRect rcFocus = rcMeasure;
    // Text too long is drawn with an ellipsis, so its measured width is cut to the space
    // available. In a client area 100 wide the text area is 2 to 98; text 120 wide ends at 98
    // instead of 122, leaving free at 0.
    rcFocus.right = std::min(rcFocus.right, rcText.right);
    const int free = rcText.Width() - rcFocus.Width();
    const int dx = m_nLinkAlignment == 1 ? (free - 4) / 2 : m_nLinkAlignment == 2 ? free - 4 : 0;
    rcFocus.OffsetRect(dx, (rcText.Height() - rcFocus.Height()) / 2);
    rcFocus.InflateRect(2, 2, 2, 1);
    ::DrawFocusRect(hdc, &rcFocus);
  }
  ::SetTextColor(hdc, clrOld);
  ::SelectObject(hdc, hOld);
  // Deleted only after the old font is selected back, since a font still selected into a DC must
  // not be deleted. The paint manager's own font is left alone.
  if (hUnderlined) ::DeleteObject(hUnderlined);
  ::SetBkMode(hdc, nOldMode);
}

// With bTransparent the background already in the DC stays. Focus is asked from the system at each
// paint, while hover and press come from the option bits.
void CSolHyperLinkButton::RenderFace(CDC& dc, BOOL bTransparent, BOOL) {
  CRect rc;
  GetClientRect(&rc);
  CSolPaintManager* pPM = g_PaintManager.Get();
  if (!bTransparent)
    dc.FillSolidRect(&rc, m_clrBackground != COLORREF(-1) ? m_clrBackground : pPM->GetColor(1000));
  DrawLinkText(dc, rc, IsLinkShownVisited(m_nLinkOptions), IsButtonEnabled(), (m_nOptions & kShowFocus) != 0,
               ::GetFocus() == m_hWnd, (m_nOptions & kHover) != 0, (m_nOptions & kPressed) != 0);
}
