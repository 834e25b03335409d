/*
 * Creates temporary files with CreateFileW and wraps the handle first in a C descriptor, then in a
 * FILE. Each wrapper takes over the layer below it, so a failure closes only the outermost one
 * reached, then deletes the new file. Names cross into the system as UTF-16 and come back as
 * UTF-8.
 */
#include "platform/os/TempFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/os/FileName.h"

FILE* osCreateTempFile(const char* utf8Path, int* error) {
  if (!utf8Path || !*utf8Path) {
    *error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  wchar_t path[maxFileNameChars + 1];
  bool complete = false;
  decodeUtf8FileName(utf8Path, path, maxFileNameChars, &complete);
  // A name cut to the buffer would be the name of another file, so it is refused instead.
  if (!complete) {
    *error = ERROR_FILENAME_EXCED_RANGE;
    return nullptr;
  }
  // CREATE_NEW fails when the name exists, whatever it is; the file is not shared for writing.
  HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    *error = e ? (int)e : ERROR_OPEN_FAILED;
    return nullptr;
  }
  int fd = _open_osfhandle((intptr_t)h, _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    DeleteFileW(path);
    *error = ERROR_OPEN_FAILED;
    return nullptr;
  }
  FILE* f = _fdopen(fd, "w+b");
  if (!f) {
    // The descriptor owns h by now, so _close ends both. It comes before the deletion because the
    // file was opened without delete sharing.
    _close(fd);
    DeleteFileW(path);
    *error = ERROR_OPEN_FAILED;
    return nullptr;
  }
  *error = 0;
  return f;
}

bool osIsNameTakenError(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

int osSystemTempDir(char* buffer, int size) {
  if (!buffer || size <= 1) return 0;
  wchar_t wide[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 1, wide);
  // A result above the size passed in is the size needed, and wide then holds no path.
  if (n == 0 || n > MAX_PATH + 1) return 0;
  while (n > 3 && (wide[n - 1] == L'\\' || wide[n - 1] == L'/')) --n;
  wide[n] = 0;
  // Engine paths use '/' between folders; Windows takes either.
  for (DWORD i = 0; i < n; ++i) {
    if (wide[i] == L'\\') wide[i] = L'/';
  }
  // The form that the engine's file functions decode back into the same units.
  int out = encodeUtf8FileName(wide, (int)n, buffer, size);
  return out < 0 ? 0 : out;
}

bool osSeekFile64(FILE* file, long long offset) {
  if (!file || offset < 0) return false;
  return _fseeki64(file, offset, SEEK_SET) == 0;
}
