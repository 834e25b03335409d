/*
 * Maps a whole file read-only through a mapping object and hands the view to a MappedFile, whose
 * destructor unmaps it.
 */
#include "platform/os/MappedFile.h"

#include <windows.h>

#include <new>

#include "platform/os/FileName.h"

MappedFile* MappedFile::open(const char* utf8Path) {
  if (!utf8Path) return nullptr;
  wchar_t path[maxFileNameChars + 1];
  bool complete = false;
  decodeUtf8FileName(utf8Path, path, maxFileNameChars, &complete);
  if (!complete) return nullptr;
  // Without FILE_SHARE_WRITE the open fails while another handle has the file open for writing.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  const void* view = nullptr;
  // An empty file cannot be mapped, and a size beyond size_t, such as 5 GB in a 32-bit process, is
  // refused rather than cut.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && (unsigned long long)size.QuadPart <= (size_t)-1) {
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping) {
      view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      // The view keeps the mapping alive.
      CloseHandle(mapping);
    }
  }
  CloseHandle(file);
  if (!view) return nullptr;
  MappedFile* mapped = new (std::nothrow) MappedFile((const unsigned char*)view, (size_t)size.QuadPart);
  if (!mapped) UnmapViewOfFile(view);
  return mapped;
}

MappedFile::~MappedFile() { UnmapViewOfFile(bytes); }
