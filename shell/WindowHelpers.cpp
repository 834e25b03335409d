/*
 * Gives windows CString and pointer versions of the text rules and adds the helpers that need the
 * system: popup menus, font lookup, the browser's protected-mode save dialog and opening an
 * address. Saving a copy in protected mode runs through several calls: ShowProtectedSaveCopyDialog
 * prepares name and filter, IEShowSaveDialog returns a state handle, and IESaveFile or
 * IECancelSaveFile takes that handle. The browser's functions are looked up in ieframe.dll at run
 * time, and only from system version 6 on.
 */
#include "shell/WindowHelpers.h"

#include <objbase.h>

#include <cstring>
#include <string>

#include "shell/WindowHelperRules.h"
#include "book/CPDFBook.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/os/OsVersion.h"
#include "resources/resource.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "services/settings/CRegistryKey.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"

namespace {

// Travels through the enumeration's LPARAM: font carries the wanted face name in and the found
// font's description out.
struct FontSearch {
  LOGFONTW font;
  BOOL found;
};

// Answering 0 ends the enumeration at the first match and 1 continues it. The face name must match
// exactly, including case, and only TrueType fonts that are not device fonts count.
int CALLBACK findFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
  auto* search = reinterpret_cast<FontSearch*>(data);
  if ((type & TRUETYPE_FONTTYPE) && !(type & DEVICE_FONTTYPE) &&
      lstrcmpW(font->lfFaceName, search->font.lfFaceName) == 0) {
    search->font = *font;
    search->font.lfHeight = 100;  // the mark of a face found
    search->found = TRUE;
    return 0;
  }
  return 1;
}

std::vector<CString> toCStrings(const std::vector<std::wstring>& items) {
  std::vector<CString> out;
  for (const std::wstring& item : items) out.emplace_back(item.c_str());
  return out;
}

// Answers 1 when the function was found and called, -1 when it could not be; the function's own
// result is not passed on.
int ieFunction(const char* name, HANDLE state, LPCWSTR path) {
  if (osVersion().major < 6) return -1;
  HMODULE library = ::LoadLibraryW(L"ieframe.dll");
  if (!library) return -1;
  FARPROC function = ::GetProcAddress(library, name);
  if (function) {
    // The path also selects the signature: a null path means the form that takes only the state.
    // IESaveFile therefore turns a null path into an empty text.
    if (path)
      reinterpret_cast<HRESULT(WINAPI*)(HANDLE, LPCWSTR)>(reinterpret_cast<void (*)()>(function))(state,
                                                                                                  path);
    else
      reinterpret_cast<HRESULT(WINAPI*)(HANDLE)>(reinterpret_cast<void (*)()>(function))(state);
  }
  ::FreeLibrary(library);
  return function ? 1 : -1;
}

// -1 means not asked yet; 0 and 1 are the remembered answer.
int gProtectedMode = -1;

}  // namespace

// FALSE means only that the menu resource could not be loaded; a popup that fails to open still
// gives TRUE.
BOOL TrackMenuPopup(UINT menuId, CWnd* owner, int x, int y) {
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return FALSE;
  // Items are offered to the owner for drawing first (0x800); the popup deletes itself when it
  // closes, so only a popup that never started tracking is deleted here.
  auto* popup = new CSolPopupMenuWnd;
  const HWND ownerWindow = owner ? owner->GetSafeHwnd() : nullptr;
  if (!popup->UpdateFromMenu(ownerWindow, &menu, TRUE, TRUE, FALSE) || !popup->TrackPopupMenu(0x800, x, y))
    delete popup;
  menu.DestroyMenu();
  return TRUE;
}

BOOL FindFontFamily(LPCWSTR face, LOGFONTW* found) {
  FontSearch search = {};
  lstrcpynW(search.font.lfFaceName, face ? face : L"", LF_FACESIZE);
  search.font.lfCharSet = DEFAULT_CHARSET;
  // An empty face name would make the enumeration below run over every family.
  if (!search.font.lfFaceName[0]) return FALSE;
  HDC dc = ::GetDC(nullptr);
  // Only the named family, in every character set: enumerating every family makes the system
  // load each installed face the first time.
  LOGFONTW family = {};
  family.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(family.lfFaceName, search.font.lfFaceName, LF_FACESIZE);
  ::EnumFontFamiliesExW(dc, &family, findFamily, reinterpret_cast<LPARAM>(&search), 0);
  ::ReleaseDC(nullptr, dc);
  // The caller's structure is written only on success and may be null when just the presence of
  // the font matters.
  if (found && search.found) *found = search.font;
  return search.found;
}

COLORREF ParseHexColor(LPCWSTR text) { return kv::app::parseHexColor(text ? text : L""); }

// The caller owns the array and frees it with delete[]. Null means a digit was not hexadecimal; an
// empty text gives a non-null array with count 0.
BYTE* HexToBytes(LPCWSTR text, int& count) {
  count = 0;
  auto bytes = kv::app::hexToBytes(text ? text : L"");
  if (!bytes) return nullptr;
  count = static_cast<int>(bytes->size());
  // The extra byte keeps the allocation from being empty; it is not counted.
  BYTE* out = new BYTE[bytes->size() + 1];
  memcpy(out, bytes->data(), bytes->size());
  return out;
}

// Reads exactly 44 bytes, the size of a WINDOWPLACEMENT, and gives 88 digits, so the caller must
// pass at least that many bytes.
CString BytesToHex(const BYTE* bytes) { return kv::app::bytesToHex(bytes, 44).c_str(); }

CString HexDecodeString(LPCWSTR text) {
  const std::wstring decoded = kv::app::hexDecodeString(text ? text : L"");
  // The length is passed along because decoded text may contain zero characters, which would
  // otherwise end the string early.
  return CString(decoded.c_str(), static_cast<int>(decoded.size()));
}

// Answers the size of the whole vector, earlier items included, while SplitToArray answers only
// the number of pieces it added.
int SplitFilterString(LPCWSTR filter, std::vector<CString>& items) {
  std::vector<std::wstring> pieces;
  kv::app::splitFilterString(filter ? filter : L"", pieces);
  for (CString& item : toCStrings(pieces)) items.push_back(item);
  return static_cast<int>(items.size());
}

int FindFilterIndex(const std::vector<CString>& items, LPCWSTR extension) {
  std::vector<std::wstring> texts;
  for (const CString& item : items) texts.emplace_back(item.GetString(), item.GetLength());
  return static_cast<int>(kv::app::findFilterIndex(texts, extension ? extension : L""));
}

int SplitToArray(LPCWSTR text, LPCWSTR delimiter, std::vector<CString>& items) {
  std::vector<std::wstring> pieces;
  const size_t n = kv::app::splitToArray(text ? text : L"", delimiter ? delimiter : L"", pieces);
  for (CString& item : toCStrings(pieces)) items.push_back(item);
  return static_cast<int>(n);
}

BOOL LoadWindowPlacement(WINDOWPLACEMENT* placement) {
  const CString text = AfxGetApp()->GetProfileString(L"WindowPalcement", L"MainFrame");
  if (text.IsEmpty()) return FALSE;
  int count = 0;
  BYTE* bytes = HexToBytes(text, count);
  // The text must decode to exactly one structure of 44 bytes; anything else leaves the caller's
  // placement untouched. Checking the count before the copy keeps it within the decoded bytes.
  const bool fits = bytes && count == static_cast<int>(sizeof(WINDOWPLACEMENT)) && count == 44;
  if (fits) memcpy(placement, bytes, sizeof(WINDOWPLACEMENT));
  delete[] bytes;
  return fits;
}

BOOL IsIEProtectedMode() {
  if (gProtectedMode == 0 || gProtectedMode == 1) return gProtectedMode;
  // Set before asking, so that a missing library, a missing function or a failed call is
  // remembered as "not protected" until ResetIEProtectedMode.
  gProtectedMode = 0;
  if (osVersion().major >= 6) {
    if (HMODULE library = ::LoadLibraryW(L"ieframe.dll")) {
      auto isProtected = reinterpret_cast<HRESULT(WINAPI*)(BOOL*)>(
          reinterpret_cast<void (*)()>(::GetProcAddress(library, "IEIsProtectedModeProcess")));
      BOOL answer = FALSE;
      if (isProtected && SUCCEEDED(isProtected(&answer))) gProtectedMode = answer ? 1 : 0;
      ::FreeLibrary(library);
    }
  }
  return gProtectedMode;
}

void ResetIEProtectedMode() { gProtectedMode = -1; }

// The answer is the state handle for IESaveFile or IECancelSaveFile, or null when the dialog is
// not available or ended without a choice. The output buffer must hold MAX_PATH characters and is
// emptied first, so it never keeps an old name after a failure.
HANDLE IEShowSaveDialog(HWND owner, LPCWSTR initialName, LPCWSTR, LPCWSTR defaultExtension, LPCWSTR filter,
                        DWORD filterIndex, LPWSTR output) {
  if (output) output[0] = L'\0';
  if (osVersion().major < 6) return nullptr;
  HMODULE library = ::LoadLibraryW(L"ieframe.dll");
  if (!library) return nullptr;
  using ShowSave = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, DWORD, DWORD, LPWSTR*, HANDLE*);
  auto show = reinterpret_cast<ShowSave>(
      reinterpret_cast<void (*)()>(::GetProcAddress(library, "IEShowSaveFileDialog")));
  HANDLE state = nullptr;
  if (show) {
    // The dialog takes the file dialogs' filter form: items ending in zeros, two at the end.
    std::wstring items(filter ? filter : L"");
    // "PDF|*.pdf|" becomes "PDF", zero, "*.pdf", zero; the zeros added below close the list even
    // when the filter has no bar at its end.
    for (wchar_t& c : items)
      if (c == L'|') c = L'\0';
    items.push_back(L'\0');
    items.push_back(L'\0');
    LPWSTR chosen = nullptr;
    // The file dialogs' flags: overwrite prompt (0x2), path must exist (0x800), resizable (0x800000).
    const DWORD flags = 0x808002;
    const HRESULT result = show(owner, initialName, nullptr, items.c_str(), defaultExtension, filterIndex,
                                flags, &chosen, &state);
    if (result != S_OK || !chosen) state = nullptr;
    if (result == S_OK && chosen && output) lstrcpynW(output, chosen, MAX_PATH);
    // The dialog allocates the chosen path for the caller, so it is freed after the copy, whatever
    // the result was.
    if (chosen) ::CoTaskMemFree(chosen);
  }
  ::FreeLibrary(library);
  return state;
}

HANDLE ShowProtectedSaveCopyDialog(CWnd* owner, CPDFBook* book, LPCWSTR, LPWSTR output) {
  if (output) output[0] = L'\0';
  if (!book) return nullptr;
  CString filter;
  filter.LoadString(IDS_SAVE_COPY_FILTER);
  const CString filePath = book->GetFilePath();
  const std::wstring name = kv::app::makeDefaultSaveName(
      static_cast<LPCWSTR>(filePath), static_cast<LPCWSTR>(book->GetDisplayName()),
      static_cast<LPCWSTR>(book->GetOpenSource()), L".pdf");
  std::vector<CString> items;
  SplitFilterString(filter, items);
  // The index is 1-based, as file dialogs count their filters. When no item names ".pdf" it is the
  // item count, which selects the last item.
  const int index = FindFilterIndex(items, L".pdf");
  return IEShowSaveDialog(owner ? owner->GetSafeHwnd() : nullptr, name.c_str(), nullptr, L"PDF", filter,
                          static_cast<DWORD>(index), output);
}

int IESaveFile(HANDLE state, LPCWSTR path) { return ieFunction("IESaveFile", state, path ? path : L""); }

int IECancelSaveFile(HANDLE state) { return ieFunction("IECancelSaveFile", state, nullptr); }

namespace {

// The long form of a path; the full path when the file does not exist yet.
CString FullLongPath(LPCWSTR path) {
  wchar_t full[MAX_PATH * 2];
  DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  if (n == 0 || n >= MAX_PATH * 2) return CString(path);
  wchar_t longer[MAX_PATH * 2];
  n = ::GetLongPathNameW(full, longer, MAX_PATH * 2);
  return CString(n > 0 && n < MAX_PATH * 2 ? longer : full);
}

}  // namespace

// Both paths are made absolute and long before the comparison, so a relative or short 8.3 form
// equals the full one, and case is ignored. An empty or null path equals nothing, not even another
// empty one.
BOOL IsSameFilePath(LPCWSTR a, LPCWSTR b) {
  if (!a || !b || !*a || !*b) return FALSE;
  return FullLongPath(a).CompareNoCase(FullLongPath(b)) == 0;
}

// Finds the browser in two steps: the default value of ".htm" names a class, and that class's open
// command is the command line to run. It answers 0 when either is missing, otherwise the result of
// WinExec, where values above 31 mean success.
UINT OpenURLInBrowser(LPCWSTR address) {
  auto defaultValue = [](LPCWSTR path, CString& value) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    wchar_t buffer[261] = {};
    // Offers 520 of the buffer's 522 bytes, so the last character stays zero even if the stored
    // text has no terminator. A longer value makes the query fail and is read as empty.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status =
        ::RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    value = status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? buffer : L"";
    // True says only that the key could be opened, which is why the callers below test for an
    // empty value as well.
    return true;
  };
  CString htmlClass, command;
  if (!defaultValue(L".htm", htmlClass) || htmlClass.IsEmpty()) return 0;
  if (!defaultValue(htmlClass + L"\\shell\\open\\command", command) || command.IsEmpty()) return 0;
  const std::wstring line = kv::app::browserCommandLine(command.GetString(), address ? address : L"");
  // WinExec takes only ANSI text. The first call measures, with the closing zero included because
  // the length is given as -1; the second one converts.
  const int n = ::WideCharToMultiByte(CP_THREAD_ACP, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(n > 0 ? n : 1, '\0');
  if (n > 0) ::WideCharToMultiByte(CP_THREAD_ACP, 0, line.c_str(), -1, ansi.data(), n, nullptr, nullptr);
  return ::WinExec(ansi.c_str(), SW_SHOW);
}
