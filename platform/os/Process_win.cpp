/*
 * Takes the process id from GetCurrentProcessId, cast to the shared type.
 */
#include "platform/os/Process.h"

#include <windows.h>

unsigned long osProcessId() { return (unsigned long)GetCurrentProcessId(); }
