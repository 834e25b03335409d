/*
 * Fills a buffer from getrandom in a loop that copes with short reads and interrupted calls, and
 * hands whatever is still unfilled to /dev/urandom when that call fails.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/RandomBytes.h"

namespace {

bool readUrandom(uint8_t* output, size_t count) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (count > 0) {
    const ssize_t n = read(fd, output, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return false;
    }
    output += n;
    count -= size_t(n);
  }
  close(fd);
  return true;
}

}  // namespace

bool systemRandomBytes(uint8_t* output, size_t count) {
  while (count > 0) {
    const ssize_t n = getrandom(output, count, 0);
    if (n < 0 && errno == EINTR) continue;
    // output and count have already moved past the bytes received, so the fallback fills only the
    // rest.
    if (n <= 0) return readUrandom(output, count);  // kernels or sandboxes without getrandom
    output += n;
    count -= size_t(n);
  }
  return true;
}
