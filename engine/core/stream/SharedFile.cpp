/*
 * Serves positioned reads of one open file to many holders and rewrites the file's tail in place.
 * Reads shorter than a block go through a small table of whole blocks, where the least recently
 * used one gives way; longer reads, and those that reach the last partial block, go to the file
 * itself. The file position is shared and left wherever the last call put it, so reads seek first,
 * under the lock. Code that changes or swaps the file drops the kept blocks under that same lock.
 */
#include "engine/core/stream/SharedFile.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/Stream.h"
#include "platform/os/ExclusiveFile.h"
#include "platform/os/File.h"

namespace {
const int rewriteChunkSize = 40960;
// The rewrite takes paths of at most this many UTF-16 units.
const int maxRewritePathChars = 259;
}  // namespace

// The creator holds the first reference, so it calls release() once without an addRef() of its
// own.
SharedFile::SharedFile(FILE* file, ByteString* path, bool closeOnRelease)
    : file(file), path(path), closeOnRelease(closeOnRelease), refCount(1), useClock(0) {
  // Offset -1 marks a block as empty; its buffer is allocated on first use and then kept for
  // reuse.
  for (Block& b : blocks) b = {-1, 0, nullptr};
}

SharedFile::~SharedFile() {
  if (closeOnRelease && file) fclose(file);
  delete path;
  for (Block& b : blocks) free(b.data);
}

void SharedFile::dropBlocks() {
  for (Block& b : blocks) b.offset = -1;
}

const char* SharedFile::blockAt(int offset) {
  Block* victim = &blocks[0];
  for (Block& b : blocks) {
    if (b.offset == offset) {
      b.lastUse = ++useClock;
      return b.data;
    }
    // An empty block is taken at once and ends the search; otherwise the block with the smallest
    // lastUse is replaced.
    if (b.offset < 0 || b.lastUse < victim->lastUse) victim = &b;
    if (b.offset < 0) break;
  }
  if (!victim->data) victim->data = (char*)memAlloc(blockSize);
  // Marked empty before the read: a failed or short read may already have overwritten the buffer,
  // and it must not be found under its old offset.
  victim->offset = -1;
  if (fseek(file, offset, SEEK_SET) != 0) return nullptr;
  if (fread(victim->data, 1, blockSize, file) != (size_t)blockSize) return nullptr;
  victim->offset = offset;
  victim->lastUse = ++useClock;
  return victim->data;
}

void SharedFile::addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }

void SharedFile::release() {
  // acq_rel: every holder's reads happen before the last holder's delete.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int SharedFile::readAt(int offset, char* buffer, int n) {
  OsLockGuard guard(&lock);
  if (!file || offset < 0 || n <= 0) return 0;
  if (n < blockSize) {
    // At most two blocks hold the range; fall back to a plain read near the file's end.
    int first = offset - offset % blockSize;
    int done = 0;
    for (int start = first; done < n && start - first < 2 * blockSize; start += blockSize) {
      // Block offsets are ints; stopping here keeps the end of the block and the next start from
      // overflowing.
      if (start > 0x7FFFFFFF - blockSize) break;
      const char* data = blockAt(start);
      if (!data) break;
      // Example: offset 16380, n 10. Block 0 gives from 16380 and take 4; block 16384 then gives
      // from 0 and take 6.
      int from = offset + done - start;
      int take = blockSize - from;
      if (take > n - done) take = n - done;
      memcpy(buffer + done, data + from, (size_t)take);
      done += take;
    }
    // With done still 0 the first block was not whole, and the plain read at the end of the
    // function serves the request.
    if (done == n) return n;
    if (done > 0) {
      // The rest lies in the file's last, partial block.
      if (fseek(file, offset + done, SEEK_SET) != 0) return done;
      return done + (int)fread(buffer + done, 1, (size_t)(n - done), file);
    }
  }
  if (fseek(file, offset, SEEK_SET) != 0) return 0;
  size_t got = fread(buffer, 1, (size_t)n, file);
  return (int)got;
}

int SharedFile::getSize() {
  OsLockGuard guard(&lock);
  if (!file || fseek(file, 0, SEEK_END) != 0) return 0;
  long size = ftell(file);
  if (size < 0) return 0;
  // Offsets are ints throughout, so a larger file is reported as the largest int.
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size;
}

int SharedFile::rewriteFrom(int offset, Stream* update) {
  OsLockGuard guard(&lock);
  if (!path) return 1;
  dropBlocks();
  if (file) {
    fclose(file);
    file = nullptr;
  }

  int result = 0;
  int overwriteError = 0;
  // The update is written from its first byte, wherever its reader stood before.
  update->reset();
  OsExclusiveFile out;
  if (!out.open(path->data, maxRewritePathChars)) {
    overwriteError = out.error();
    result = 1;
  } else {
    long long originalSize = out.size();
    // Writing beyond the end would leave a run of zeros inside the document.
    if (offset < 0 || (originalSize >= 0 && offset > originalSize) || !out.seek(offset)) {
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
      // The old tail may be longer than the update: 19 bytes written at offset 8000 of a 9000-byte
      // file leave 8019 bytes.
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
  // Reopened after success and failure alike, so that the other holders can go on reading.
  file = openFileUtf8(path->data, "rb");
  if (!file) {
    reopenError = lastFileError;
    reportError(errIOError, -1, "Couldn't open file '{0:t}'", path);
    result = 1;
  }
  // A write error takes precedence over a reopen error; with neither, lastFileError is cleared to
  // 0.
  lastFileError = overwriteError ? overwriteError : reopenError;
  return result;
}

// Takes over both newFile and newPath, and the last release closes the new file even if the first
// one was only lent.
void SharedFile::replaceFile(FILE* newFile, ByteString* newPath) {
  OsLockGuard guard(&lock);
  dropBlocks();
  if (file) fclose(file);
  delete path;
  file = newFile;
  path = newPath;
  closeOnRelease = true;
}

bool SharedFile::copyHeadTo(int count, FILE* out) {
  OsLockGuard guard(&lock);
  if (count <= 0) return true;
  int error = 0;
  if (!file || !osCopyFileBytes(file, 0, out, count, &error)) {
    lastFileError = error ? error : 5;
    return false;
  }
  return true;
}
