/*
 * Builds the path of the annotation folder below a per-user system folder and creates the levels
 * on the way; the two public functions differ only in the system folder they name.
 */
#include "annotations/AnnotFolders.h"

#include <windows.h>

#include <shlobj.h>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "shell/AppFolders.h"

namespace {

CString profileName() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszProfileName && *app->m_pszProfileName ? CString(app->m_pszProfileName)
                                                                : CString(kAppProfileName);
}

CString folderUnder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path)) || !path[0])
    return CString();
  CString folder = path;
  folder += L"\\";
  folder += profileName();
  ::CreateDirectoryW(folder, nullptr);
  // CreateDirectoryW makes one level at a time, so the profile folder comes first. Its result is
  // ignored: an existing folder is no error.
  folder += L"\\Annotation";
  ::CreateDirectoryW(folder, nullptr);
  return folder;
}

}  // namespace

CString GetAppDataFolder() { return folderUnder(CSIDL_APPDATA); }
CString GetAnnotationDataFolder() { return folderUnder(CSIDL_PERSONAL); }
