/*
 * Copies the system's major and minor version into shared globals, leaving them unchanged when
 * unknown.
 */
#include <windows.h>

#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "platform/os/OsVersion.h"

void recordOsVersion() {
  const OsVersion v = osVersion();
  if (!v.known) return;
  osMajorVersion = (int)v.major;
  osMinorVersion = (int)v.minor;
}
