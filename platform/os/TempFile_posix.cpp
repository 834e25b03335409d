/*
 * Creates temporary files with open and then fdopen, so that exclusive creation and the owner-only
 * mode hold from the moment the file exists.
 */
#include "platform/os/TempFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

FILE* osCreateTempFile(const char* utf8Path, int* error) {
  if (!utf8Path || !*utf8Path) {
    *error = EINVAL;
    return nullptr;
  }
  if (strnlen(utf8Path, PATH_MAX) >= PATH_MAX) {
    *error = ENAMETOOLONG;
    return nullptr;
  }
  // O_EXCL with O_CREAT also refuses a symbolic link planted under the name.
  int fd = open(utf8Path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    *error = errno ? errno : EIO;
    return nullptr;
  }
  FILE* f = fdopen(fd, "w+b");
  if (!f) {
    *error = errno ? errno : EIO;
    close(fd);
    // This call created the file, so a failure must not leave the empty file behind under that
    // name.
    unlink(utf8Path);
    return nullptr;
  }
  *error = 0;
  return f;
}

bool osIsNameTakenError(int error) { return error == EEXIST; }

int osSystemTempDir(char* buffer, int size) {
  if (!buffer || size <= 1) return 0;
  const char* dir = getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  if (!dir || !*dir) dir = "/tmp";
  size_t n = strlen(dir);
  while (n > 1 && dir[n - 1] == '/') --n;
  // n leaves out the NUL, so a length equal to size is refused as well: "/tmp" needs a size of 5.
  if (n >= (size_t)size) {
    buffer[0] = '\0';
    return 0;
  }
  memcpy(buffer, dir, n);
  buffer[n] = '\0';
  return (int)n;
}

bool osSeekFile64(FILE* file, long long offset) {
  if (!file || offset < 0) return false;
  return fseeko(file, (off_t)offset, SEEK_SET) == 0;
}
