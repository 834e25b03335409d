/*
 * Lowers and measures the calling thread through the handle that GetCurrentThread gives.
 */
#include "platform/os/ThreadPriority.h"

#include <windows.h>

bool osLowerThreadPriority() { return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST) != 0; }

double osThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    // FILETIME counts units of 100 nanoseconds, so 10000 of them make a millisecond.
    return (double)(((unsigned long long)t.dwHighDateTime << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}
