#include "shell/AppFolders.h"

#include <shlobj.h>

#include "shell/AppGlobals.h"
#include "services/zip/ZipArchive.h"

const wchar_t kAppProfileName[] = L"TavroPlayer3.0.Dorvan";

namespace {

CourseTitleSource gCourseTitleSource = nullptr;

CString appDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path)))
    return CString();
  return CString(path);
}

bool isFolder(LPCWSTR path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CString GetAppDataResourceFolder(LPCWSTR moduleFolder) {
  CString folder = appDataFolder();
  if (!folder.IsEmpty()) {
    folder += L"\\";
    folder += kAppProfileName;
    ::CreateDirectoryW(folder, nullptr);
  } else {
    folder = moduleFolder;
  }
  folder += L"\\Resource";
  ::CreateDirectoryW(folder, nullptr);
  gResourceFolder = folder;
  return folder;
}

BOOL ExtractResourcePack(HINSTANCE instance, LPCWSTR folder) {
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(192), L"DATA");
  HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = found ? ::SizeofResource(instance, found) : 0;
  if (!bytes || size == 0) return FALSE;
  // Read where it lies: no copy of the archive is written, and entries already in place are
  // only compared, so a start after the first writes nothing. Each entry is written aside
  // under a name of this process's own and then put in place, so viewers that start together
  // never see each other's half-written files.
  return UnzipMemory(bytes, size, folder) == 0;
}

CString ContentFolderFor(LPCWSTR programPath, LPCWSTR courseTitle) {
  CString program(programPath);
  if (program.GetLength() >= 3 && program[1] == L':') {
    const CString drive = program.Left(3);
    if (::GetDriveTypeW(drive) == DRIVE_CDROM) {
      const CString appData = appDataFolder();
      if (!appData.IsEmpty()) {
        CString candidate = appData + L"\\" + kAppProfileName + L"\\" + courseTitle + L"\\ebook\\";
        if (isFolder(candidate)) return candidate;
      }
    }
  }
  const int slash = program.ReverseFind(L'\\');
  return slash >= 0 ? program.Left(slash + 1) : CString();
}

CString GetContentFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const CString title = gCourseTitleSource ? gCourseTitleSource() : CString();
  return ContentFolderFor(path, title);
}

void SetCourseTitleSource(CourseTitleSource source) { gCourseTitleSource = source; }

CString GetResourcesFolder() { return GetContentFolder() + L"resources\\"; }
