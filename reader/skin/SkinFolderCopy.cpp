// Filling the per-user skin folder from the common one and from the program's own pictures.
#include <shlobj.h>

#include "reader/skin/SkinFiles.h"
#include "shell/AppFolders.h"

namespace {

const wchar_t kSkinCopyMutex[] = L"TavroReader Should Only Update Skin Directory One Time!";

bool IsSkinCopyFolder(const CString& path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether the copy in the target is still good: readable, not empty, not older than the source.
bool SkinTargetIsCurrent(const WIN32_FIND_DATAW& source, const CString& target) {
  WIN32_FILE_ATTRIBUTE_DATA status = {};
  if (!::GetFileAttributesExW(target, GetFileExInfoStandard, &status)) return false;
  if (status.nFileSizeHigh == 0 && status.nFileSizeLow == 0) return false;
  return ::CompareFileTime(&source.ftLastWriteTime, &status.ftLastWriteTime) <= 0;
}

}  // namespace

int CopySkinFolder(LPCWSTR destination, LPCWSTR source) {
  const CString target = destination ? destination : L"";
  const CString from = source ? source : L"";
  if (target.CompareNoCase(from) == 0) return 0;
  WIN32_FIND_DATAW found = {};
  HANDLE search = ::FindFirstFileW(from + L"\\*.*", &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int copied = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // also "." and ".."
    const CString targetFile = target + L"\\" + found.cFileName;
    if (SkinTargetIsCurrent(found, targetFile)) continue;
    if (::CopyFileW(from + L"\\" + found.cFileName, targetFile, FALSE)) ++copied;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return copied;
}

int UpdateUserSkinFolder(LPCWSTR userSkinFolder, LPCWSTR moduleFolder) {
  // Two instances starting together would copy over each other's half-written files; the
  // second one skips the copy instead of waiting, since the first one brings the same files.
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, kSkinCopyMutex);
  if (!mutex) return 0;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return 0;
  }
  int copied = 0;
  wchar_t common[MAX_PATH] = {};
  if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, common))) {
    const CString folder = CString(common) + L"\\" + kAppProfileName + L"\\Skin";
    if (IsSkinCopyFolder(folder)) copied += CopySkinFolder(userSkinFolder, folder);
  }
  const CString images = CString(moduleFolder ? moduleFolder : L"") + L"\\Resource\\Image";
  if (IsSkinCopyFolder(images)) copied += CopySkinFolder(userSkinFolder, images);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
  return copied;
}
