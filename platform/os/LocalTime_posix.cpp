#include "platform/os/LocalTime.h"

bool osLocalTime(int64_t seconds, struct tm* out) {
  time_t t = (time_t)seconds;
  tzset();  // follow a TZ changed since the last call
  return localtime_r(&t, out) != nullptr;
}
