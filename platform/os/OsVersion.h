#pragma once

// The version of the system the program runs on, as the system reports it to the program. On
// Windows that is the version it claims (the one Wine is configured to give, or that of a
// compatibility mode), which is what the program's drawing, registry keys and dialogs follow;
// on POSIX systems the kernel's release numbers.
struct OsVersion {
  bool known = false;  // false when the system did not tell; the rest is then 0
  unsigned long major = 0, minor = 0, build = 0;
  // Windows: 1 for the 95, 98 and Me family, 2 for the NT family; 0 elsewhere.
  unsigned long platformId = 0;
  // Windows: the name of the service pack ("Service Pack 3"); empty without one and elsewhere.
  wchar_t servicePack[128] = {};
};

OsVersion osVersion();

#ifdef _WIN32
struct _OSVERSIONINFOW;
// The same query into the system's own record (cleared, its size set first), for the places
// that keep one. False when the system did not tell.
bool osVersionRecord(_OSVERSIONINFOW* out);
#endif
