#include "platform/os/OsVersion.h"

#include <windows.h>

#include <cstring>

bool osVersionRecord(OSVERSIONINFOW* out) {
  *out = OSVERSIONINFOW{};
  out->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  // Deprecated in the headers, but it is what reports the version the system claims to the
  // program, which is the one the program is to follow.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return ::GetVersionExW(out) != FALSE;
#pragma GCC diagnostic pop
}

OsVersion osVersion() {
  OsVersion v;
  OSVERSIONINFOW info;
  if (!osVersionRecord(&info)) return v;
  v.known = true;
  v.major = info.dwMajorVersion;
  v.minor = info.dwMinorVersion;
  v.build = info.dwBuildNumber;
  v.platformId = info.dwPlatformId;
  static_assert(sizeof v.servicePack == sizeof info.szCSDVersion, "the service pack's name fits");
  memcpy(v.servicePack, info.szCSDVersion, sizeof v.servicePack);
  return v;
}
