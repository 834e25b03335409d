#include "annotations/AnnotFolders.h"

#include <windows.h>

#include <shlobj.h>

// The same name as the registry profile under which the application keeps its settings.
const wchar_t kAnnotProfileFolder[] = L"TavroPlayer3.0.Dorvan";

CString GetAnnotationDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path)) || !path[0])
    return CString();
  CString folder(path);
  folder += L"\\";
  folder += kAnnotProfileFolder;
  ::CreateDirectoryW(folder, nullptr);
  folder += L"\\Annotation";
  ::CreateDirectoryW(folder, nullptr);
  return folder;
}
