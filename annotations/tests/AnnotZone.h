// Running a test in a named time zone. Natively the zone is switched inside the process. Under
// Wine the C runtime can read no zone database names: there a zone is the system's (which Wine
// takes from the TZ the program was started with) and only available when ctest started the
// program in it (KV_TEST_TZ names it); TZ is then taken out of the program's environment so
// that the runtime asks the system.
#pragma once

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

class AnnotZone {
public:
  // Whether the process now runs in the zone.
  static bool Enter(const char* zone) {
#ifdef _WIN32
    const char* started = getenv("KV_TEST_TZ");
    if (!started || strcmp(started, zone) != 0) return false;
    _putenv("TZ=");
    _tzset();
    return true;
#else
    setenv("TZ", zone, 1);
    tzset();
    return true;
#endif
  }
};

// Skips the test unless the zone can be entered.
#define ENTER_ZONE_OR_SKIP(zone) \
  if (!AnnotZone::Enter(zone)) GTEST_SKIP() << "runs in " << (zone) << " (KV_TEST_TZ under Wine)"
