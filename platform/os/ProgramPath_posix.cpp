/*
 * Reads the program's path from the link /proc/self/exe.
 */
#include "platform/os/ProgramPath.h"

#include <unistd.h>

bool osProgramPath(char* buffer, int size) {
  if (size < 1) {
    return false;
  }
  buffer[0] = '\0';
  ssize_t n = readlink("/proc/self/exe", buffer, (size_t)size);
  // readlink adds no NUL and cuts silently, so a filled buffer counts as too small.
  if (n <= 0 || n >= size) {
    buffer[0] = '\0';
    return false;
  }
  buffer[n] = '\0';
  return true;
}
