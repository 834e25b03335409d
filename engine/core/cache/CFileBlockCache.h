#pragma once
#include <vector>
#include <cstdint>
#include <cstdio>
#include <mutex>

class ByteString;

// Numbered blocks of one fixed size: the most recently used ones in memory, the others in a
// temporary file (optionally enciphered there). The storage under every CachedBlockStream:
// remote documents being downloaded, decoded object-stream data, decoded image pixels and
// the writers' growable buffers.
//
// The cache is reference counted and may be shared by several streams; every stream maps its
// own block numbers onto the cache's through a CFileBlockMap. Its operations take no lock
// (AddRef and Release excepted): callers hold Lock() around every call.
//
// Block 0 never goes to the file: evicted, it is kept in a buffer of its own. Without a
// temporary path an evicted block is dropped and counts as never stored.
class CFileBlockCache {
public:
  // Error codes, recorded (and reported) by SetError. errorCode keeps the last one for good.
  enum {
    errBlockRange = -1,   // block number outside the table on a file read or write
    errNoFileCopy = -2,   // a block to be read has no up-to-date file slot
    errCreateFile = -3,   // the temporary file cannot be created
    errReopenFile = -4,   // the created file cannot be used for update
    errNoFile = -5,       // a block is to be read from a file that does not exist
    errShortWrite = -6,   // a block could not be written whole
    errShortRead = -7,    // a block could not be read whole
    errGroupMemory = -8,  // no memory for a group of memory slots
    errTableMemory = -9   // no memory for the tables or buffers (or sizes beyond the bounds)
  };

  static const int defaultBlockSize = 10240;
  // Memory slots are allocated in groups of about this many bytes.
  static const int groupBytes = 1048576;
  // Bounds that keep every table and offset computation far from overflow.
  static const int maxBlockSize = 1 << 24;
  static const int maxTableEntries = 1 << 24;
  static const int maxMemoryBlocks = 1 << 22;

  // tempPath (UTF-8, copied) may be null: evicted blocks are then dropped. A block size of 0
  // or less means defaultBlockSize; a memory block count of 0 or less means one group. Any
  // non-zero cipherFlag enciphers what goes to the file, with a key drawn from the system's
  // random source that never leaves this object.
  CFileBlockCache(const char* tempPath, int totalLength, int memoryBlockCount, int cipherFlag, int blockSize);
  virtual ~CFileBlockCache();
  CFileBlockCache(const CFileBlockCache&) = delete;
  CFileBlockCache& operator=(const CFileBlockCache&) = delete;

  // The temporary file name for a cache owned by owner: makeTempFileName in directory, or in
  // the system's temporary folder when directory is null or empty (never the file system's
  // root). A new string owned by the caller.
  static ByteString* MakeTempName(const char* directory, const char* prefix, const void* owner);

  CFileBlockCache* AddRef();
  void Release();
  void Lock() { lock.lock(); }
  void Unlock() { lock.unlock(); }

  bool HasBlock(int i) const;
  // Stores blockSize bytes as block i; dirty marks an existing file copy as stale. 1 or 0.
  int WriteBlock(int i, const void* data, bool dirty);
  // Copies block i (blockSize bytes) into out. 1 or 0.
  int ReadBlock(int i, void* out);
  // The same for a reader that needs only the bytes from offset from on: a block held in
  // memory copies only those (to the same offset in out); one in the file comes whole.
  int ReadBlockFrom(int i, int from, void* out);
  // Forgets a stored block and puts its number on the free list; i, or -1 when not stored.
  int FreeBlock(int i);
  // A block number for a new block of a shared stream: the most recently freed one (taken off
  // the free list and counting as stored, its old file slot kept for reuse), else the next
  // number after the table, never 0.
  int TakeBlockNumber();
  int SetMemoryBlockCount(int n);
  int GrowBlockTable(int n);
  char* GetMemoryBlock(int slot);
  int WriteBlockToFile(int i, const void* data);
  int ReadBlockFromFile(int i, void* out);
  int SetError(int code);
  // Turns encipherment on for a cache whose owner learns only later that its data is
  // confidential. Refused (false) once a block has gone to the file in plain bytes.
  bool EnableCipher();

  int GetBlockSize() const { return blockSize; }
  int GetBlockCount() const { return blockCount; }
  int GetFreeCount() const { return freeCount; }
  int GetMemUsed() const { return memUsed; }
  int GetMemoryBlockCount() const { return memBlockCount; }
  int GetFileSlotCount() const { return fileSlotCount; }
  int GetGroupSize() const { return groupSize; }
  int GetGroupCount() const { return groupCount; }
  int GetErrorCode() const { return errorCode; }
  bool HasTempPath() const { return tempPath != nullptr; }
  // The temporary file's path (null without one); it exists only after the first spill.
  const ByteString* GetTempPath() const { return tempPath; }
  bool HasTempFile() const { return tempFile != nullptr; }
  // Bytes of the blocks in use: (blockCount - freeCount) x blockSize. Takes the lock.
  long long GetUsedBytes();

private:
  // Enciphers blockSize bytes for file slot slot into cipherBuffer, and back into out.
  void EncipherBlock(const void* data, int slot);
  void DecipherBlock(void* out, int slot);
  void ApplyKeystream(uint8_t* out, const uint8_t* in, int slot);
  bool CreateTempFile();
  void MoveToFront(int i);
  bool AllocateTables(int capacity);

  int blockSize;
  FILE* tempFile;
  char* block0Buffer;
  int blockCount;
  int freeCount;
  int freeHead;
  int fileSlotCount;
  int memUsed;
  int* fileSlot;
  int* memSlot;
  int* lru;
  int memBlockCount;
  int groupCount;
  int groupSize;
  char** groups;
  bool cipherOn;
  uint8_t* cipherBuffer;
  uint8_t key[16];
  // The nonce of the last write of each file slot (one count for all writes of the cache).
  std::vector<uint64_t> slotNonces;
  uint64_t writeCount = 0;
  int tableCapacity;
  ByteString* tempPath;
  int errorCode;
  int refCount;
  std::recursive_mutex lock;
};
