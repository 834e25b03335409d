#include "platform/os/OsVersion.h"

#include <sys/utsname.h>

#include <cctype>

OsVersion osVersion() {
  OsVersion v;
  struct utsname names;
  if (uname(&names) != 0) return v;
  // A release such as "6.1.0-18-amd64": up to three numbers before anything else.
  unsigned long* parts[3] = {&v.major, &v.minor, &v.build};
  const char* p = names.release;
  for (int i = 0; i < 3 && isdigit((unsigned char)*p); ++i) {
    unsigned long n = 0;
    for (; isdigit((unsigned char)*p); ++p) n = n < 100000000 ? n * 10 + (unsigned long)(*p - '0') : n;
    *parts[i] = n;
    if (*p != '.') break;
    ++p;
  }
  v.known = true;
  return v;
}
