#include "platform/os/LocalTime.h"

bool osLocalTime(int64_t seconds, struct tm* out) {
  time_t t = (time_t)seconds;
  tzset();  // follow a TZ changed since the last call
  return localtime_r(&t, out) != nullptr;
}

bool osLocalToUtc(const struct tm* local, int64_t* seconds) {
  struct tm copy = *local;
  copy.tm_isdst = -1;
  tzset();
  time_t t = mktime(&copy);
  if (t == (time_t)-1) return false;
  *seconds = (int64_t)t;
  return true;
}
