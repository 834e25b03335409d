/*
 * Converts between UTC seconds and local broken-down time with the 64-bit C run-time calls,
 * refreshing the zone settings before each conversion.
 */
#include "platform/os/LocalTime.h"

bool osLocalTime(int64_t seconds, struct tm* out) {
  __time64_t t = (__time64_t)seconds;
  _tzset();
  return _localtime64_s(out, &t) == 0;
}

bool osLocalToUtc(const struct tm* local, int64_t* seconds) {
  struct tm copy = *local;
  copy.tm_isdst = -1;
  _tzset();
  __time64_t t = _mktime64(&copy);
  if (t == (__time64_t)-1) return false;
  *seconds = (int64_t)t;
  return true;
}
