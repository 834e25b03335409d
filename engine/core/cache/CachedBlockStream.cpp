/*
 * Serves a byte stream from numbered fixed-size blocks in a CFileBlockCache, getting missing ones
 * through a callback. Character reads use a window in blockBuffer that fillBuffer loads; bulk
 * reads and writes take the same buffer as scratch space and leave the window empty. Sub-streams
 * share the cache, the block map and the callback, but each has its own lock, position and bounds.
 * Fetches run with the stream's lock released. Block access takes the cache's lock inside the
 * stream's, and a cache error met there becomes the stream's and stops further reading and
 * writing.
 */
#include "engine/core/cache/CachedBlockStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CFileBlockMap.h"
#include "engine/core/base/Memory.h"
#include "platform/os/Lock.h"

namespace {
const int defaultMemoryBlocks = 100;
const int rewriteChunk = 40960;

// Stream and cache must agree on the block size, so it is brought into range before either uses
// it.
int clampBlockSize(int size) {
  if (size <= 0) return CFileBlockCache::defaultBlockSize;
  return size > CFileBlockCache::maxBlockSize ? CFileBlockCache::maxBlockSize : size;
}

// Rounds up, so a partly filled last block counts: 10241 bytes in blocks of 10240 make 2.
int blocksFor(long long bytes, int blockSize) {
  return bytes > 0 ? (int)((bytes + blockSize - 1) / blockSize) : 0;
}

long long minLL(long long a, long long b) { return a < b ? a : b; }

// Per reading thread: a render on one worker must not take another worker's failed fetch for
// its own.
thread_local unsigned failedFetches = 0;
}  // namespace

// The count only grows; a caller compares the values from before and after its own reads.
unsigned CachedBlockStream::failedFetchesOnThisThread() { return failedFetches; }

// The answer is only compared with want. Whether a block has arrived is decided by hasBlock, so
// the callback has to store the bytes in the stream it is handed. Call this without the stream's
// lock.
int CachedBlockStream::fetch(int offset, int want) {
  int got = callback(userData, this, offset, want);
  if (got != want) ++failedFetches;
  return got;
}

// Takes no reference on the cache; the constructors that share one add it themselves, matching the
// Release in the destructor.
void CachedBlockStream::init(CFileBlockCache* blockCache, int size) {
  userData = nullptr;
  blockMap = nullptr;
  start = 0;
  limited = false;
  length = 0;
  bufferPos = 0;
  ok = false;
  blockCount = 0;
  writeBuffer = nullptr;
  dataLength = 0;
  cache = blockCache;
  blockSize = size;
  lock = new OsLock();
  callback = nullptr;
  errorCode = 0;
  errorMessage = nullptr;
  // Only the window [bufferPtr, bufferEnd) is ever read, and it holds fetched bytes.
  blockBuffer = (char*)memAlloc(blockSize);
  bufferPtr = bufferEnd = blockBuffer;
}

CachedBlockStream::CachedBlockStream(int totalLength, const char* tempPath, PdfObject* dict, int cipherFlag,
                                     int memoryBlockCount, int size, fetchCallback fetch)
    : BaseStream(dict) {
  init(nullptr, clampBlockSize(size));
  if (totalLength < 0) totalLength = 0;
  dataLength = length = totalLength;
  blockCount = blocksFor(totalLength, blockSize);
  cache = new CFileBlockCache(tempPath, totalLength,
                              memoryBlockCount > 0 ? memoryBlockCount : defaultMemoryBlocks, cipherFlag,
                              blockSize);
  // A cache that failed to set itself up leaves its code here, and from then on reads and writes
  // answer 0.
  ok = cache->GetErrorCode() == 0;
  errorCode = cache->GetErrorCode();
  callback = fetch;
}

// Starts empty and without a callback, so it grows by being written. With a null cache ok stays
// false and isUsable refuses the stream.
CachedBlockStream::CachedBlockStream(CFileBlockCache* shared, PdfObject* dict) : BaseStream(dict) {
  init(shared, shared ? shared->GetBlockSize() : CFileBlockCache::defaultBlockSize);
  if (!cache) return;
  cache->AddRef();
  blockMap = new CFileBlockMap(cache, blockSize);
  ok = true;
}

CachedBlockStream::CachedBlockStream(CachedBlockStream* parent, int subStart, bool subLimited, int subLength,
                                     PdfObject* dict)
    : BaseStream(dict) {
  init(parent->cache, parent->blockSize);
  parent->lockStream();
  // These are copies taken at this moment: if the parent grows or shrinks later, this stream does
  // not notice.
  dataLength = parent->dataLength;
  blockCount = parent->blockCount;
  parent->unlockStream();
  if (cache) {
    cache->AddRef();
    if (parent->blockMap) {
      cache->Lock();
      blockMap = parent->blockMap;
      blockMap->incRef();
      cache->Unlock();
    }
  }
  callback = parent->callback;
  userData = parent->userData;
  ok = parent->ok;
  start = subStart > 0 ? subStart : 0;
  limited = subLimited;
  length = subLength > 0 ? subLength : 0;
  // seek also needs start, limited and length, so it comes after them.
  seek(start);
}

CachedBlockStream::~CachedBlockStream() {
  delete lock;
  free(blockBuffer);
  free(writeBuffer);
  delete errorMessage;
  for (ByteString* old : retiredMessages) delete old;
  // The map goes before the cache is released, since its destructor still locks the cache and
  // frees blocks in it.
  if (blockMap) {
    cache->Lock();
    int left = blockMap->decRef();
    cache->Unlock();
    // The last stream of the map gives its blocks back to the cache.
    if (left == 0) delete blockMap;
  }
  if (cache) cache->Release();
}

void CachedBlockStream::lockStream() { lock->enter(); }

void CachedBlockStream::unlockStream() { lock->leave(); }

// Reads the three values under one lock, so that a concurrent moveStart or setLength cannot give a
// mixed set.
void CachedBlockStream::getWindow(int* windowStart, bool* windowLimited, int* windowLength) {
  lockStream();
  *windowStart = start;
  *windowLimited = limited;
  *windowLength = length;
  unlockStream();
}

// The copy has the same bounds but stands at the start, not at this stream's current position.
Stream* CachedBlockStream::clone() {
  PdfObject dictCopy;
  dict.copyTo(&dictCopy);
  int s, n;
  bool l;
  getWindow(&s, &l, &n);
  return new CachedBlockStream(this, s, l, n, &dictCopy);
}

BaseStream* CachedBlockStream::makeSubStream(int subStart, bool subLimited, int subLength,
                                             PdfObject* subDict) {
  return new CachedBlockStream(this, subStart, subLimited, subLength, subDict);
}

int CachedBlockStream::getStreamKind() { return streamKindCachedBlock; }

void CachedBlockStream::reset() {
  lockStream();
  int s = start;
  long long end = minLL((long long)start + length, INT_MAX);
  bool prefetch = callback && limited && length > 0;
  unlockStream();
  // Runs after the lock is released, because prefetchRange takes it itself and fetches without it.
  if (prefetch && getStreamKind() == streamKindHttp) prefetchRange(s, (int)end);
  seek(s);
}

// Only rewinds: the blocks stay in the cache and the stream can be read again.
void CachedBlockStream::close() {
  lockStream();
  int s = start;
  unlockStream();
  seek(s);
}

int CachedBlockStream::readChar() {
  if (bufferPtr >= bufferEnd && !fillBuffer()) return -1;
  return (unsigned char)*bufferPtr++;
}

int CachedBlockStream::peekChar() {
  if (bufferPtr >= bufferEnd && !fillBuffer()) return -1;
  return (unsigned char)*bufferPtr;
}

// Hands out a pointer straight into blockBuffer. It holds only until the next seek, bulk read,
// write or refill, each of which may reuse the buffer.
int CachedBlockStream::bufferedBytes(const unsigned char** at) {
  if (bufferPtr >= bufferEnd && !fillBuffer()) {
    *at = nullptr;
    return 0;
  }
  *at = (const unsigned char*)bufferPtr;
  return (int)(bufferEnd - bufferPtr);
}

// n may be at most the count bufferedBytes answered, as nothing here keeps bufferPtr inside the
// window.
void CachedBlockStream::consumeBuffered(int n) { bufferPtr += n; }

int CachedBlockStream::readBlock(char* buffer, int n) { return read(buffer, n); }

// Holds for an empty window too, where bufferPos alone is the position. With a block loaded,
// bufferPos is the block's start: 20480 plus 4520 bytes into the buffer gives 25000.
int CachedBlockStream::positionLocked() const { return bufferPos + (int)(bufferPtr - blockBuffer); }

int CachedBlockStream::getPos() { return positionLocked(); }

void CachedBlockStream::setPos(int position, int direction) {
  if (position < 0) position = 0;
  if (direction < 0) {
    lockStream();
    // Counts back from the end of the data: 100 in 1000 bytes gives 900, and anything beyond the
    // length gives 0.
    position = dataLength - (position < dataLength ? position : dataLength);
    unlockStream();
  }
  seek(position);
}

int CachedBlockStream::getLength() {
  lockStream();
  int n = length;
  unlockStream();
  return n;
}

int CachedBlockStream::getErrorCode() { return errorCode; }

const char* CachedBlockStream::getErrorMessage() {
  lockStream();
  const char* text = errorMessage ? errorMessage->data : "";
  unlockStream();
  return text;
}

// A code other than 0 makes reads and writes answer 0 and sends seek to the start. A null message
// clears the text, so getErrorMessage then answers an empty string.
void CachedBlockStream::setError(int code, const char* message) {
  lockStream();
  errorCode = code;
  // Another thread may still read the text it was handed: earlier texts live on until the
  // stream is deleted (an unchanged text is not stored again).
  if (errorMessage && !(message && !strcmp(errorMessage->data, message))) {
    retiredMessages.push_back(errorMessage);
    errorMessage = nullptr;
  }
  if (message && !errorMessage) errorMessage = new ByteString(message);
  unlockStream();
}

ByteString* CachedBlockStream::getFileName() { return nullptr; }

int CachedBlockStream::getStart() {
  lockStream();
  int s = start;
  unlockStream();
  return s;
}

// length stays as it is, so the end of a limited stream moves along with its start.
void CachedBlockStream::moveStart(int delta) {
  lockStream();
  long long s = (long long)start + delta;
  start = s < 0 ? 0 : s > INT_MAX ? INT_MAX : (int)s;
  int now = start;
  unlockStream();
  seek(now);
}

bool CachedBlockStream::hasFileName() { return true; }

// The first offset that may not be read. With 1000 bytes of data, start 200 and length 300, a
// limited stream ends at 500 and an unlimited one at 1000. start + length can exceed an int, hence
// long long.
long long CachedBlockStream::readLimitLocked() const {
  long long limit = dataLength;
  if (limited) limit = minLL(limit, (long long)start + length);
  return limit;
}

// Answers the position really taken. An unlimited stream may be placed beyond its data: reads find
// nothing there, while a write extends the data up to it.
int CachedBlockStream::seek(int position) {
  lockStream();
  if (errorCode) position = start;
  if (limited && (long long)position > (long long)start + length)
    position = (int)minLL((long long)start + length, INT_MAX);
  if (position < 0) position = 0;
  emptyWindowAt(position);
  unlockStream();
  return position;
}

void CachedBlockStream::emptyWindowAt(int position) {
  // The block is copied in by the first read that needs it: a stream is positioned several
  // times for each read (made, reset and closed around one parsed object), and every load
  // copies a whole block.
  bufferPos = position;
  bufferPtr = bufferEnd = blockBuffer;
}

void CachedBlockStream::loadBlockAt(int position) {
  if (position < 0) position = 0;
  int i = position / blockSize;
  // The window starts at the position: the block's bytes before it are not needed.
  bool loaded = errorCode == 0 && i < blockCount && hasBlock(i) &&
                fetchBlockFrom(i, position - i * blockSize, blockBuffer) > 0;
  // Set even when the load failed, so that the position survives and the window is merely empty.
  // For position 25000 and blocks of 10240, bufferPos is 20480 and bufferPtr stands at 4520; a
  // read limit of 26000 puts bufferEnd at 5520.
  bufferPos = i * blockSize;
  bufferPtr = blockBuffer + (position - bufferPos);
  bufferEnd = bufferPtr;
  if (loaded) {
    long long end = minLL((long long)bufferPos + blockSize, readLimitLocked());
    if (end > position) bufferEnd = blockBuffer + (end - bufferPos);
  }
}

bool CachedBlockStream::fillBuffer() {
  lockStream();
  int position = positionLocked();
  if (errorCode || position >= readLimitLocked()) {
    unlockStream();
    return false;
  }
  int i = position / blockSize;
  if (callback && errorCode == 0 && !hasBlock(i)) {
    int offset = i * blockSize;
    int want = (int)minLL(blockSize, (long long)dataLength - offset);
    unlockStream();
    // The result is not needed: if the block did not arrive, loadBlockAt leaves the window empty
    // and the caller sees the end.
    fetch(offset, want);
    lockStream();
  }
  loadBlockAt(position);
  bool filled = bufferPtr < bufferEnd;
  unlockStream();
  return filled;
}

int CachedBlockStream::read(char* buffer, int n) {
  if (!buffer || n <= 0) return 0;
  lockStream();
  if (errorCode) {
    unlockStream();
    return 0;
  }
  int position = positionLocked();
  // Beyond the limit the difference is negative, which the next test turns into an empty read.
  n = (int)minLL(n, readLimitLocked() - position);
  if (n <= 0) {
    unlockStream();
    return 0;
  }
  int first = position / blockSize;
  int last = (int)(((long long)position + n - 1) / blockSize);

  // Missing blocks come from the callback first, one call each, without the lock.
  for (int i = first; i <= last && i < blockCount; ++i) {
    if (!callback || errorCode || hasBlock(i)) continue;
    int offset = i * blockSize;
    int want = (int)minLL(blockSize, (long long)dataLength - offset);
    unlockStream();
    // The lock is already released here, and the position has not moved, so the same read can be
    // tried again.
    if (fetch(offset, want) != want) return 0;
    lockStream();
  }

  int copied = 0;
  for (int i = first; i <= last && i < blockCount && copied < n; ++i) {
    // A block that is still missing ends the read short; it is no I/O error of the cache.
    if (!hasBlock(i) || fetchBlock(i, blockBuffer) <= 0) break;
    int from = i == first ? position - i * blockSize : 0;
    int take = blockSize - from;
    if (take > n - copied) take = n - copied;
    memcpy(buffer + copied, blockBuffer + from, (size_t)take);
    copied += take;
  }
  // blockBuffer now holds whatever block was copied last, so the old window must not be used
  // again.
  emptyWindowAt(position + copied);
  unlockStream();
  return copied;
}

// A block already stored under this number is overwritten as dirty, making its file copy stale.
bool CachedBlockStream::storeZeroBlockLocked(int i, char* buffer) {
  memset(buffer, 0, (size_t)blockSize);
  return storeBlock(i, buffer, hasBlock(i)) >= 1;
}

// Zeroes the new blocks from the old end up to fillEnd; the caller writes those after it. Growing
// from 5000 bytes by a write at 30000 with blocks of 10240 zeroes block 1 and leaves block 2 to
// the write.
void CachedBlockStream::extendLocked(int n, int fillEnd) {
  int oldCount = blockCount;
  dataLength = length = n;
  blockCount = blocksFor(n, blockSize);
  if (blockMap) {
    cache->Lock();
    blockMap->setCount(blockCount);
    cache->Unlock();
  }
  // With a callback the new blocks must stay missing, or zeros would be served instead of fetched
  // bytes.
  if (callback) return;
  if (!writeBuffer) writeBuffer = (char*)memAlloc(blockSize);
  int end = fillEnd < blockCount ? fillEnd : blockCount;
  for (int i = oldCount; i < end; ++i) {
    if (!storeZeroBlockLocked(i, writeBuffer)) break;
  }
}

void CachedBlockStream::setLengthLocked(int n) {
  if (n < 0) n = 0;
  if (n >= dataLength) {
    extendLocked(n, blocksFor(n, blockSize));
    return;
  }
  // Bytes after the new end must read as zeros should the data grow again.
  int tail = n % blockSize;
  if (tail && hasBlock(n / blockSize)) {
    if (!writeBuffer) writeBuffer = (char*)memAlloc(blockSize);
    if (fetchBlock(n / blockSize, writeBuffer) > 0) {
      memset(writeBuffer + tail, 0, (size_t)(blockSize - tail));
      storeBlock(n / blockSize, writeBuffer, true);
    }
  }
  dataLength = length = n;
  blockCount = blocksFor(n, blockSize);
  // Only a mapped stream gives the cut blocks back. Without a map they remain in the cache, which
  // is why storeRangeLocked does not trust blocks beyond the old count.
  if (blockMap) {
    cache->Lock();
    blockMap->setCount(blockCount);
    cache->Unlock();
  }
  // The window must not reach beyond the new end.
  long long end = readLimitLocked();
  if (bufferEnd - blockBuffer + (long long)bufferPos > end) {
    long long keep = end - bufferPos;
    // The end never falls below bufferPtr, so the window cannot get a negative size and the
    // position stays.
    bufferEnd = blockBuffer + (keep > bufferPtr - blockBuffer ? keep : bufferPtr - blockBuffer);
  }
}

int CachedBlockStream::setLength(int n) {
  lockStream();
  if (n != dataLength) setLengthLocked(n);
  unlockStream();
  return n;
}

// Splits the range at block borders: 12000 bytes at offset 5000 with blocks of 10240 put 5240 in
// block 0 and 6760 in block 1. The caller holds the lock and lends a scratch buffer of one block.
// A failed store ends the loop, and the answer counts the bytes stored before it.
int CachedBlockStream::storeRangeLocked(const char* data, int n, int offset, char* buffer, bool extend) {
  // Blocks from freshFrom on lie beyond the data as it was: whatever the cache still holds
  // for them is stale and is not read back.
  int freshFrom = blockCount;
  if (extend && (long long)offset + n > dataLength) extendLocked(offset + n, offset / blockSize);
  int first = offset / blockSize;
  int last = (int)(((long long)offset + n - 1) / blockSize);
  int written = 0;
  for (int i = first; i <= last && i < blockCount && written < n; ++i) {
    int from = i == first ? offset - i * blockSize : 0;
    int take = blockSize - from;
    if (take > n - written) take = n - written;
    bool present = hasBlock(i);
    // The last block may be short if it reaches the end of the data: for 25000 bytes, block 2 is
    // accepted with 4520 bytes from its start but not with 4000.
    if (callback && !present && take < blockSize &&
        (from > 0 || (long long)i * blockSize + take < minLL((long long)(i + 1) * blockSize, dataLength))) {
      // A block that the callback fills counts as present once stored: part of one would be
      // served with zeros for the bytes that never came.
      break;
    }
    if (take == blockSize) {
      // A whole block goes to the cache straight from the caller's bytes.
      if (storeBlock(i, data + written, present) < 1) break;
      written += take;
      continue;
    }
    // A partial write must keep the block's other bytes, so they are read back first.
    if (present && i < freshFrom) {
      if (fetchBlock(i, buffer) <= 0) break;
    } else {
      memset(buffer, 0, (size_t)blockSize);
    }
    memcpy(buffer + from, data + written, (size_t)take);
    if (storeBlock(i, buffer, present) < 1) break;
    written += take;
  }
  return written;
}

int CachedBlockStream::write(const char* data, int n) {
  if (!data || n <= 0) return 0;
  lockStream();
  if (errorCode) {
    unlockStream();
    return 0;
  }
  int position = positionLocked();
  // A limited stream cannot grow: the bytes are cut at its end and extend is passed as false.
  if (limited) n = (int)minLL(n, (long long)start + length - position);
  n = (int)minLL(n, (long long)INT_MAX - position);
  int written = n > 0 ? storeRangeLocked(data, n, position, blockBuffer, !limited) : 0;
  emptyWindowAt(position + written);
  unlockStream();
  return written;
}

int CachedBlockStream::writeAt(const char* data, int n, int offset) {
  if (!data || n <= 0) return 0;
  lockStream();
  if (errorCode) {
    unlockStream();
    return 0;
  }
  // A negative offset appends. Unlike write, this ignores the limits of the stream's window.
  if (offset < 0) offset = dataLength;
  n = (int)minLL(n, (long long)INT_MAX - offset);
  if (!writeBuffer) {
    writeBuffer = (char*)memAlloc(blockSize);
    memset(writeBuffer, 0, (size_t)blockSize);
  }
  // The window and position belong to the reading thread; only the cache changes.
  int written = n > 0 ? storeRangeLocked(data, n, offset, writeBuffer, true) : 0;
  unlockStream();
  return written;
}

// Answers the number of blocks when one fetch covers them all, the number of fetches when they go
// singly, 0 when nothing is missing and a negative value on failure.
int CachedBlockStream::prefetchRange(int first, int last) {
  if (!callback || first > last) return 0;
  int code = errorCode;
  if (code) return code < 0 ? code : -code;

  lockStream();
  if (first < 0) first = 0;
  if (last < 0) last = 0;
  if (first > dataLength) first = dataLength;
  if (last > dataLength) last = dataLength;
  cache->Lock();
  bool memoryOnly = !cache->HasTempPath();
  // With 100 memory blocks of 10240 this is 1013760 bytes, so a span of 3000000 is halved twice,
  // to 750000.
  long long memoryBytes = (long long)(cache->GetMemoryBlockCount() - 1) * blockSize;
  cache->Unlock();
  if (memoryOnly) {
    // A memory-only cache must be able to hold the whole range at once.
    long long span = (long long)last - first;
    while (span > 0 && span > memoryBytes) span /= 2;
    last = first + (int)span;
  }
  int firstBlock = first / blockSize;
  int lastBlock = last / blockSize;
  if (lastBlock >= blockCount) lastBlock = blockCount - 1;
  while (firstBlock <= lastBlock && hasBlock(firstBlock)) ++firstBlock;
  while (lastBlock >= firstBlock && hasBlock(lastBlock)) --lastBlock;
  // Blocks already present at either end have been trimmed off, so the first and last of these n
  // are missing.
  int n = lastBlock >= firstBlock ? lastBlock - firstBlock + 1 : 0;
  if (n == 0) {
    unlockStream();
    return 0;
  }
  int present = 0;
  for (int i = firstBlock; i <= lastBlock; ++i) {
    if (hasBlock(i)) ++present;
  }

  // One large fetch is preferred unless two thirds are already there: of 6 blocks with 3 present
  // all 6 are fetched at once, with 4 present the 2 missing ones are fetched singly.
  if (present == 0 || (n >= 3 && present < (2 * n) / 3)) {
    int offset = firstBlock * blockSize;
    int want = (int)minLL((long long)n * blockSize, (long long)dataLength - offset);
    unlockStream();
    if (fetch(offset, want) != want) {
      lockStream();
      // Drops the unread window but keeps the position, so the next read has to load its block
      // again.
      bufferEnd = bufferPtr;
      unlockStream();
      return -1;
    }
    return n;
  }

  int calls = 0;
  for (int i = firstBlock; i <= lastBlock; ++i) {
    // Asked again each time, since another thread may have stored the block while the lock was
    // released.
    if (hasBlock(i)) continue;
    if (errorCode) break;
    int offset = i * blockSize;
    int want = (int)minLL(blockSize, (long long)dataLength - offset);
    unlockStream();
    ++calls;
    int got = fetch(offset, want);
    lockStream();
    if (got != want) {
      bufferEnd = bufferPtr;
      unlockStream();
      return -1;
    }
  }
  unlockStream();
  return calls;
}

bool CachedBlockStream::isUsable() {
  if (!ok || !cache || errorCode) return false;
  cache->Lock();
  // The cache may be shared, so another stream's failure can have made it unusable without this
  // stream's errorCode showing it.
  bool usable = cache->GetErrorCode() == 0;
  cache->Unlock();
  return usable;
}

// Without a map, stream block numbers are the cache's own. Callers may hold the stream's lock
// here; never take that lock while holding the cache's, as the order would be reversed.
bool CachedBlockStream::hasBlock(int i) {
  if (!cache) return false;
  cache->Lock();
  bool has = blockMap ? blockMap->hasBlock(i) : cache->HasBlock(i);
  cache->Unlock();
  return has;
}

int CachedBlockStream::storeBlock(int i, const char* data, bool dirty) {
  if (!cache) return 0;
  cache->Lock();
  int result = blockMap ? blockMap->storeBlock(i, data, dirty) : cache->WriteBlock(i, data, dirty);
  int cacheError = cache->GetErrorCode();
  cache->Unlock();
  // A failure without a cache error, such as a refused block number, only shortens the write and
  // leaves the stream working.
  if (result < 1 && cacheError) errorCode = cacheError;
  return result;
}

int CachedBlockStream::fetchBlock(int i, char* out) { return fetchBlockFrom(i, 0, out); }

int CachedBlockStream::fetchBlockFrom(int i, int from, char* out) {
  if (!cache) return 0;
  cache->Lock();
  int result;
  if (blockMap) {
    int entry = blockMap->getEntry(i);
    // A block without an entry answers -1 and does not reach the cache, where number 0 is a real
    // block.
    result = entry > 0 ? cache->ReadBlockFrom(entry, from, out) : -1;
  } else {
    result = cache->ReadBlockFrom(i, from, out);
  }
  int cacheError = cache->GetErrorCode();
  cache->Unlock();
  if (result <= 0 && cacheError) errorCode = cacheError;
  return result;
}

// Puts the update's bytes at offset and ends the data right after them: 500 bytes at 1000 leave a
// length of 1500, whatever it was before. A null update just cuts or extends the data to offset.
bool CachedBlockStream::rewriteFileRange(int offset, Stream* update) {
  if (offset < 0) offset = 0;
  bool result = true;
  int written = 0;
  if (update) {
    seek(offset);
    update->reset();
    char* chunk = (char*)memAlloc(rewriteChunk);
    for (;;) {
      int got = update->readBlock(chunk, rewriteChunk);
      if (got <= 0) break;
      int put = write(chunk, got);
      written += put;
      // A short write answers false, yet the data is still ended after the bytes that were
      // written.
      if (put < got) {
        result = false;
        break;
      }
    }
    free(chunk);
  }
  lockStream();
  int end = (int)minLL((long long)offset + written, INT_MAX);
  if (end != dataLength) setLengthLocked(end);
  unlockStream();
  seek(end);
  return result;
}
