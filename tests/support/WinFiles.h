// What the Windows tests ask of the file system: the names directly in a folder, and a file's
// bytes read while the program under test may still hold it open.
#pragma once

#include <windows.h>

#include <cwchar>
#include <set>
#include <string>

namespace wintest {

// The names of the files and folders directly in folder (without "." and "..").
inline std::set<std::wstring> FilesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L"..")) names.insert(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// The whole file; empty when it cannot be opened.
inline std::string ReadWhole(const wchar_t* path) {
  std::string out;
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return out;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
  ::CloseHandle(file);
  return out;
}
inline std::string ReadWhole(const std::wstring& path) { return ReadWhole(path.c_str()); }

}  // namespace wintest
