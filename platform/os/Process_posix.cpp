/*
 * Takes the process id from getpid, cast to the shared type.
 */
#include "platform/os/Process.h"

#include <unistd.h>

unsigned long osProcessId() { return (unsigned long)getpid(); }
