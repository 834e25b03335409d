#include "platform/os/ThreadPriority.h"

#include <sys/resource.h>
#include <time.h>
#include <sys/syscall.h>
#include <unistd.h>

// Linux schedules threads one by one: the nice value of the thread's own id lowers only it.
bool osLowerThreadPriority() { return setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 19) == 0; }

double osThreadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
