#pragma once
#include <atomic>
#include <cstdio>

#include "platform/os/Lock.h"

class ByteString;
class Stream;

// One open file shared by a FileStream and all its clones and sub-streams. Every positioned
// read happens as one step under the lock, so streams on different threads never see each
// other's file position; the write-back of an incremental save runs under the same lock.
class SharedFile {
public:
  // path (UTF-8, may be null) is taken over. closeOnRelease: the last release closes file.
  SharedFile(FILE* file, ByteString* path, bool closeOnRelease);
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  void addRef();
  // Drops one reference; the last one deletes the record.
  void release();

  // Reads up to n bytes at offset; 0 when positioning fails or the file ends there.
  int readAt(int offset, char* buffer, int n);
  // The file's size in bytes (0 when the record has no open file).
  int getSize();
  ByteString* getPath() { return path; }
  // Writes update over the file from offset and cuts the file after it, then reopens the file
  // for reading. 0 on success; 1 without a path, when the file cannot be opened for writing or
  // reopened; 10 when positioning or writing failed (the file then keeps its old length).
  int rewriteFrom(int offset, Stream* update);
  // Copies the file's first count bytes to the end of out, under the lock (the system copies
  // them where it can); false with lastFileError set when fewer went out.
  bool copyHeadTo(int count, FILE* out);
  // Closes the old file and installs another (a copy saved under a new name).
  void replaceFile(FILE* newFile, ByteString* newPath);

private:
  ~SharedFile();

  // Small reads (objects fetched again and again, such as glyph procedures) are served from a
  // few recently read blocks instead of positioning the file each time. Only whole blocks are
  // kept, so the file's end is always read afresh.
  static const int blockSize = 16384;
  static const int numBlocks = 8;
  struct Block {
    int offset;  // -1: empty
    unsigned int lastUse;
    char* data;
  };

  // Under the lock: the block at offset (a multiple of blockSize), read when not held; null
  // when that block is not whole in the file.
  const char* blockAt(int offset);
  void dropBlocks();

  FILE* file;
  ByteString* path;
  bool closeOnRelease;
  // Taken and dropped by every sub-stream an object fetch makes: atomic, not under the lock.
  std::atomic<int> refCount;
  OsLock lock;
  Block blocks[numBlocks];
  unsigned int useClock;
};
