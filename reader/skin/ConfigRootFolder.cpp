/*
 * Derives the configuration root from the Windows folder, which a replaceable source function
 * supplies when one is set and the system otherwise.
 */
#include "reader/skin/ConfigRootFolder.h"

#include <windows.h>

#include <string>

#include "reader/rules/PopupRules.h"

namespace {

WindowsFolderSource gWindowsFolderSource = nullptr;

CString SystemWindowsFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT n = ::GetWindowsDirectoryW(folder, MAX_PATH);
  // A result above MAX_PATH is the buffer size needed, not a length, and counts as failure.
  return n > 0 && n <= MAX_PATH ? CString(folder) : CString();
}

}  // namespace

void SetWindowsFolderSource(WindowsFolderSource source) { gWindowsFolderSource = source; }

CString GetConfigRootFolder() {
  const CString windows = gWindowsFolderSource ? gWindowsFolderSource() : SystemWindowsFolder();
  return kv::reader::ConfigRootFromWindowsFolder(std::wstring(windows.GetString(), windows.GetLength()))
      .c_str();
}
