#pragma once
#include <vector>
#include <atomic>

#include "engine/core/stream/BaseStream.h"

class ByteString;
class CFileBlockCache;
class CFileBlockMap;
class CachedBlockStream;
class OsLock;

// Supplies missing bytes of a CachedBlockStream (the HTTP stream downloads them). Called with
// offset a multiple of the block size and length = min(k x block size, data length - offset)
// for some k >= 1, never with the stream's lock held and never while the stream's error code
// is set. It must make [offset, offset + length) present with CachedBlockStream::writeAt and
// answer the number of bytes made present; any other answer than length is a failure. It may
// set the stream's error (Stream::setError) to make every later read fail.
typedef int (*fetchCallback)(void* userData, CachedBlockStream* stream, int offset, int length);

// A readable and writable base stream whose bytes live block by block in a CFileBlockCache:
// the base stream of remote documents (missing blocks come from the fetch callback), of
// documents opened from memory or a temporary copy, the decoded data of object streams, the
// pixels of cached images and the writers' growable buffers.
//
// Locks: the stream's own lock guards its window, position and lengths; the cache's lock
// guards every block operation and the shared block map; the stream's lock is always taken
// first. readChar and peekChar read the current window without a lock: a stream object
// belongs to one reading thread (other threads use clones), although any thread may store
// bytes into it with writeAt.
class CachedBlockStream : public BaseStream {
public:
  // A stream with a cache of its own: dataLength = length = totalLength; a block size of 0
  // or less means 10240, a memory block count of 0 or less means 100.
  CachedBlockStream(int totalLength, const char* tempPath, PdfObject* dict, int cipherFlag,
                    int memoryBlockCount, int blockSize, fetchCallback callback);
  // An empty writable stream on a cache shared with other streams (one block map each).
  CachedBlockStream(CFileBlockCache* cache, PdfObject* dict);
  // A sub-stream sharing the parent's cache, block map and fetch callback, with the parent's
  // lengths as they are now; positioned at start.
  CachedBlockStream(CachedBlockStream* parent, int start, bool limited, int length, PdfObject* dict);
  ~CachedBlockStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  void close() override;
  int readChar() override;
  int peekChar() override;
  // The window, as readChar reads it (by the reading thread, without a lock).
  int bufferedBytes(const unsigned char** at) override;
  void consumeBuffered(int n) override;
  int readBlock(char* buffer, int n) override;
  int getPos() override;
  void setPos(int position, int direction = 0) override;
  int getLength() override;
  int getErrorCode() override;
  const char* getErrorMessage() override;
  void setError(int code, const char* message) override;

  BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) override;
  ByteString* getFileName() override;
  int getStart() override;
  void moveStart(int delta) override;
  bool hasFileName() override;
  bool rewriteFileRange(int offset, Stream* update) override;

  // Moves to position (at start while the stream is in error; at most start + length when
  // limited) and answers it. A position beyond the data reads nothing until a write there
  // extends the data.
  int seek(int position);
  int read(char* buffer, int n);
  // Writes at the current position, extending the data (with zeros before the written bytes
  // when the position lies beyond its end); the count written; the position moves past it.
  int write(const char* data, int n);
  // Stores n bytes at offset (offset < 0: at the end of the data) without moving the position
  // or the read window; safe from another thread while the stream is being read.
  int writeAt(const char* data, int n, int offset);
  int setLength(int n);
  // Makes [start, end] present before it is parsed, fetching one range when most of its
  // blocks are missing and block by block otherwise. 0 when there is nothing to do (or no
  // fetch callback), else the blocks fetched in one call or the number of calls; -1 when a
  // call fell short; the negated error code when the stream is already in error.
  int prefetchRange(int start, int end);
  bool isUsable();
  bool hasBlock(int i);
  int storeBlock(int i, const char* data, bool dirty);
  int fetchBlock(int i, char* out);
  // Block i's bytes from offset from on, at that offset in out (the whole block when it comes
  // from the cache's file).
  int fetchBlockFrom(int i, int from, char* out);

  // How many fetches on the calling thread have not supplied the bytes asked for, in the
  // thread's life. A fetch may fail one read without setting the stream's error (a server that
  // failed one range): the read then ends short, and a reader that must not take short data
  // for the whole (a page render, a cache of parsed objects) compares the count before and
  // after its work.
  static unsigned failedFetchesOnThisThread();

  CFileBlockCache* getCache() const { return cache; }
  int getBlockSize() const { return blockSize; }
  fetchCallback getFetchCallback() const { return callback; }

  // First argument of the fetch callback; the HTTP stream sets it to itself.
  void* userData;

protected:
  // The stream's window (start, whether it is limited, its length), read under the lock, for
  // the clones of derived streams.
  void getWindow(int* windowStart, bool* windowLimited, int* windowLength);
  // With the stream's lock held.
  void setLengthLocked(int n);
  void loadBlockAt(int position);
  // Positions the stream with nothing in its window; the next read loads the block.
  void emptyWindowAt(int position);
  // Takes the lock itself; fetches the missing block of the position first.
  bool fillBuffer();
  void lockStream();
  void unlockStream();

private:
  void init(CFileBlockCache* blockCache, int size);
  int positionLocked() const;
  // The end of what may be read: dataLength, or start + length when that is less in a
  // limited stream.
  long long readLimitLocked() const;
  // Grows the data to n bytes. Without a fetch callback the blocks between the old end and
  // block fillEnd are stored as zeros (a gap never reads as missing data).
  void extendLocked(int n, int fillEnd);
  // The read-modify-write of block-sized pieces shared by write and writeAt; extend allows
  // the data to grow.
  int storeRangeLocked(const char* data, int n, int offset, char* buffer, bool extend);
  bool storeZeroBlockLocked(int i, char* buffer);
  // The fetch callback, without the stream's lock; a short answer is counted for the thread.
  int fetch(int offset, int want);

  CFileBlockMap* blockMap;
  int start;
  bool limited;
  int length;
  char* bufferPtr;
  char* bufferEnd;
  int bufferPos;
  bool ok;
  int blockCount;
  char* blockBuffer;
  char* writeBuffer;
  int dataLength;
  CFileBlockCache* cache;
  int blockSize;
  OsLock* lock;
  fetchCallback callback;
  std::atomic<int> errorCode;
  ByteString* errorMessage;
  std::vector<ByteString*> retiredMessages;  // texts replaced by setError, kept for readers
};
