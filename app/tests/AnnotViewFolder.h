// The folder that annot_view_check.py fills with the pages made by the peers before the
// annotation view tests run, and reads what they leave in afterwards.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/TestPaths.h"

// A file of that folder as a Windows path (backslashes: the save dialog takes no path typed
// with forward slashes); empty in a build without the folder.
inline std::wstring AnnotViewFile(const char* name) {
#ifdef KAVIRO_ANNOT_VIEW
  std::string path = std::string(KAVIRO_ANNOT_VIEW) + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::wstring(path.begin(), path.end());
#else
  (void)name;
  return std::wstring();
#endif
}

// Whether the file is there (the peers made it).
inline bool AnnotViewFileMade(const std::wstring& path) {
  return !path.empty() && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
