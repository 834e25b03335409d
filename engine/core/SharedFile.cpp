/*
 * Shares one open file among several holders through a reference count, with positioned reads and
 * a rewrite of the file from a given offset. The lock covers each seek together with the read that
 * follows it, so callers on different threads cannot move the position under one another. A
 * rewrite closes the read handle, writes through an exclusive one and opens the path again for
 * reading, all under the same lock.
 */
#include "engine/core/SharedFile.h"

#include <cstdlib>

#include "engine/core/ByteString.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/Memory.h"
#include "engine/core/Stream.h"
#include "platform/os/ExclusiveFile.h"

namespace {
const int rewriteChunkSize = 40960;
// The rewrite takes paths of at most this many UTF-16 units.
const int maxRewritePathChars = 259;
}  // namespace

SharedFile::SharedFile(FILE* file, ByteString* path, bool closeOnRelease)
    : file(file), path(path), closeOnRelease(closeOnRelease), refCount(1) {}

SharedFile::~SharedFile() {
  if (closeOnRelease && file) fclose(file);
  delete path;
}

void SharedFile::addRef() {
  OsLockGuard guard(&lock);
  ++refCount;
}

void SharedFile::release() {
  bool last;
  {
    OsLockGuard guard(&lock);
    last = --refCount == 0;
  }
  // The lock is a member, so the guard must be gone before the object is deleted.
  if (last) delete this;
}

int SharedFile::readAt(int offset, char* buffer, int n) {
  OsLockGuard guard(&lock);
  if (!file || offset < 0 || n <= 0) return 0;
  if (fseek(file, offset, SEEK_SET) != 0) return 0;
  size_t got = fread(buffer, 1, (size_t)n, file);
  return (int)got;
}

int SharedFile::getSize() {
  OsLockGuard guard(&lock);
  if (!file || fseek(file, 0, SEEK_END) != 0) return 0;
  long size = ftell(file);
  if (size < 0) return 0;
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size;
}

// Returns 0 on success, 1 without a path or when an open fails, and 10 when seeking, writing or
// cutting the file fails.
int SharedFile::rewriteFrom(int offset, Stream* update) {
  OsLockGuard guard(&lock);
  if (!path) return 1;
  if (file) {
    fclose(file);
    file = nullptr;
  }

  int result = 0;
  int overwriteError = 0;
  update->reset();
  OsExclusiveFile out;
  if (!out.open(path->data, maxRewritePathChars)) {
    overwriteError = out.error();
    result = 1;
  } else {
    long long originalSize = out.size();
    if (offset < 0 || !out.seek(offset)) {
      overwriteError = out.error();
      result = 10;
    } else {
      char* buffer = (char*)memAlloc(rewriteChunkSize);
      for (;;) {
        int got = update->readBlock(buffer, rewriteChunkSize);
        if (got <= 0) break;
        if (!out.write(buffer, got)) {
          overwriteError = out.error();
          result = 10;
          break;
        }
      }
      free(buffer);
      // If the new tail is shorter than the old one, the old bytes beyond it are cut off.
      if (result == 0 && !out.truncateHere()) {
        overwriteError = out.error();
        result = 10;
      }
      // A partial update must not leave a damaged document on disk: cut the file back to the
      // length it had, so the document reads as before the save.
      if (result != 0 && originalSize >= 0) out.truncateTo(originalSize);
    }
    out.close();
  }
  update->close();

  int reopenError = 0;
  file = openFileUtf8(path->data, "rb");
  if (!file) {
    reopenError = lastFileError;
    reportError(errIOError, -1, "Couldn't open file '{0:t}'", path);
    // This replaces an earlier 10; file stays null, so later reads return 0.
    result = 1;
  }
  // The error of the overwrite wins, since it came first.
  lastFileError = overwriteError ? overwriteError : reopenError;
  return result;
}

void SharedFile::replaceFile(FILE* newFile, ByteString* newPath) {
  OsLockGuard guard(&lock);
  if (file) fclose(file);
  delete path;
  file = newFile;
  path = newPath;
  closeOnRelease = true;
}
