/*
 * Asks Windows for the drive type of the root built from the path's letter.
 */
#include "platform/os/Volume.h"

#include <windows.h>

#include <cstring>

bool osIsOnOpticalDisc(const char* utf8Path) {
  if (!utf8Path || strlen(utf8Path) <= 3 || utf8Path[1] != ':') return false;
  char root[4] = {utf8Path[0], ':', '\\', '\0'};
  return GetDriveTypeA(root) == DRIVE_CDROM;
}
