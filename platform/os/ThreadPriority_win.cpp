#include "platform/os/ThreadPriority.h"

#include <windows.h>

bool osLowerThreadPriority() { return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST) != 0; }
