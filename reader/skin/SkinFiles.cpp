#include "reader/skin/SkinFiles.h"

#include <shlobj.h>

#include "services/settings/CIniFile.h"
#include "shell/AppFolders.h"

CString gSkinFolder;
CString gSkinFile = L"TavroReader.skn";

CString InitUserSkinFolder(LPCWSTR) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path)))
    return CString();
  CString folder(path);
  folder += L"\\";
  folder += kAppProfileName;
  ::CreateDirectoryW(folder, nullptr);
  folder += L"\\Skin";
  ::CreateDirectoryW(folder, nullptr);
  return folder;
}

void SetSkinFile(LPCWSTR name) { gSkinFile = name ? name : L""; }

CIniFile* OpenSkinIniFile(LPCWSTR name) {
  CString path = gSkinFolder + L"\\" + (name ? name : L"");
  path.Replace(L'/', L'\\');
  const DWORD attributes = ::GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  return new CIniFile(path);
}

void CloseSkinIniFile(CIniFile* ini) { delete ini; }

CString GetSkinString(LPCWSTR) { return CString(); }
