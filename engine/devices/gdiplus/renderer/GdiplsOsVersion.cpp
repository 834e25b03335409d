#include <windows.h>

#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"

void recordOsVersion() {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&info)) return;
#pragma GCC diagnostic pop
  osMajorVersion = (int)info.dwMajorVersion;
  osMinorVersion = (int)info.dwMinorVersion;
}
