/*
 * Holds one descriptor with an exclusive flock on it from open to close. Seeking and writing work
 * at the descriptor's own position, so a caller seeks first and then writes. A failing call stores
 * its errno for error(), and a successful open resets it to 0.
 */
#include "platform/os/ExclusiveFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct OsExclusiveFile::Impl {
  int fd = -1;
};

OsExclusiveFile::OsExclusiveFile() : impl(new Impl), lastError(0) {}

OsExclusiveFile::~OsExclusiveFile() {
  close();
  delete impl;
}

bool OsExclusiveFile::open(const char* utf8Path, int maxPathChars) {
  // An earlier file and its lock are given up first, even when the new open then fails.
  close();
  int fd = ::open(utf8Path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    lastError = errno;
    return false;
  }
  // LOCK_NB makes a file locked elsewhere fail at once instead of waiting for it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before the close below, which may change errno.
    lastError = errno;
    ::close(fd);
    return false;
  }
  impl->fd = fd;
  lastError = 0;
  return true;
}

bool OsExclusiveFile::isOpen() const { return impl->fd >= 0; }

long long OsExclusiveFile::size() {
  struct stat st;
  if (fstat(impl->fd, &st) != 0) {
    lastError = errno;
    return -1;
  }
  return (long long)st.st_size;
}

bool OsExclusiveFile::seek(long long offset) {
  if (lseek(impl->fd, (off_t)offset, SEEK_SET) < 0) {
    lastError = errno;
    return false;
  }
  return true;
}

bool OsExclusiveFile::write(const void* data, int count) {
  const char* p = (const char*)data;
  while (count > 0) {
    ssize_t n = ::write(impl->fd, p, (size_t)count);
    // A signal arrived before any byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so EIO is reported for it.
      lastError = n < 0 ? errno : EIO;
      return false;
    }
    p += n;
    count -= (int)n;
  }
  return true;
}

bool OsExclusiveFile::truncateHere() {
  // Moving by zero from the current position only reads that position.
  off_t here = lseek(impl->fd, 0, SEEK_CUR);
  if (here < 0) {
    lastError = errno;
    return false;
  }
  return truncateTo((long long)here);
}

bool OsExclusiveFile::truncateTo(long long length) {
  if (ftruncate(impl->fd, (off_t)length) != 0) {
    lastError = errno;
    return false;
  }
  return true;
}

void OsExclusiveFile::close() {
  if (impl->fd >= 0) {
    ::close(impl->fd);  // also drops the lock
    impl->fd = -1;
  }
}

int osLastSystemError() { return errno; }
