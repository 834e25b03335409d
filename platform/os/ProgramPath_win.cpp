/*
 * Asks Windows for the program's path and encodes it as UTF-8.
 */
#include "platform/os/ProgramPath.h"

#include <windows.h>

#include "platform/os/FileName.h"

bool osProgramPath(char* buffer, int size) {
  if (size < 1) {
    return false;
  }
  buffer[0] = '\0';
  wchar_t wide[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(nullptr, wide, MAX_PATH + 1);
  // A cut path returns the buffer's full size, MAX_PATH + 1.
  if (n == 0 || n > MAX_PATH) {
    return false;
  }
  return encodeUtf8FileName(wide, (int)n, buffer, size) >= 0;
}
