#include "platform/os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Linux schedules threads one by one: the nice value of the thread's own id lowers only it.
bool osLowerThreadPriority() { return setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 19) == 0; }
