#include "platform/os/ProgramPath.h"

#include <windows.h>

bool osProgramPath(char* buffer, int size) {
  if (size < 1) {
    return false;
  }
  buffer[0] = '\0';
  wchar_t wide[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(nullptr, wide, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) {
    return false;
  }
  int out = 0;
  for (DWORD i = 0; i < n; ++i) {
    unsigned u = wide[i];
    int need = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    if (out + need >= size) {
      buffer[0] = '\0';
      return false;
    }
    if (need == 1) {
      buffer[out++] = (char)u;
    } else if (need == 2) {
      buffer[out++] = (char)(0xC0 | (u >> 6));
      buffer[out++] = (char)(0x80 | (u & 0x3F));
    } else {
      buffer[out++] = (char)(0xE0 | (u >> 12));
      buffer[out++] = (char)(0x80 | ((u >> 6) & 0x3F));
      buffer[out++] = (char)(0x80 | (u & 0x3F));
    }
  }
  buffer[out] = '\0';
  return true;
}
