/*
 * A path exists when a directory search finds an entry for it; null or empty gives FALSE.
 */
#include "platform/os/FileExists.h"

BOOL FileExists(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  WIN32_FIND_DATAW data;
  HANDLE found = ::FindFirstFileW(path, &data);
  if (found == INVALID_HANDLE_VALUE) return FALSE;
  ::FindClose(found);
  return TRUE;
}
