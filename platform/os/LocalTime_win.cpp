#include "platform/os/LocalTime.h"

bool osLocalTime(int64_t seconds, struct tm* out) {
  __time64_t t = (__time64_t)seconds;
  _tzset();
  return _localtime64_s(out, &t) == 0;
}
