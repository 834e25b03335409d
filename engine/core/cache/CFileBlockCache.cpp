/*
 * Keeps numbered blocks of equal size in a limited set of memory slots and, given a temporary
 * path, spills the least recently used ones to a file. WriteBlock and ReadBlockFrom try memory
 * first; a miss goes through ReadBlockFromFile and a spill through WriteBlockToFile, which creates
 * the file on first need and can encipher it. Three arrays must change in step: memSlot says where
 * a block is in memory, fileSlot where its file copy is, and lru orders the used slots, followed
 * by the free ones. Block 0 has a buffer of its own and never goes to the file.
 */
#include "engine/core/cache/CFileBlockCache.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/crypto/QzEncLib.h"
#include "platform/os/TempFile.h"

namespace {
// How many other names are tried when the temporary name is taken already (a stale file, or
// an owner address and second that another cache used before).
const int tempNameAttempts = 16;

// Rounds up for a >= 0 and b > 0: ceilDiv(10, 4) is 13 / 4 = 3. The long long type keeps the sum
// from overflowing int.
long long ceilDiv(long long a, long long b) { return (a + b - 1) / b; }
}  // namespace

CFileBlockCache::CFileBlockCache(const char* path, int totalLength, int memoryBlockCount, int cipherFlag,
                                 int size)
    : blockSize(size > 0 ? size : defaultBlockSize),
      tempFile(nullptr),
      block0Buffer(nullptr),
      blockCount(0),
      freeCount(0),
      freeHead(0),
      fileSlotCount(0),
      memUsed(0),
      fileSlot(nullptr),
      memSlot(nullptr),
      lru(nullptr),
      memBlockCount(0),
      groupCount(0),
      groupSize(1),
      groups(nullptr),
      cipherOn(cipherFlag != 0),
      cipherBuffer(nullptr),
      tableCapacity(0),
      tempPath(path ? new ByteString(path) : nullptr),
      errorCode(0),
      refCount(1) {
  memset(key, 0, sizeof key);
  if (blockSize > maxBlockSize || memoryBlockCount > maxMemoryBlocks) {
    blockSize = defaultBlockSize;
    SetError(errTableMemory);
    return;
  }
  block0Buffer = (char*)calloc(1, (size_t)blockSize);
  if (!block0Buffer) {
    SetError(errTableMemory);
    return;
  }
  if (cipherOn) {
    cipherBuffer = (uint8_t*)malloc((size_t)blockSize);
    if (!cipherBuffer) {
      SetError(errTableMemory);
      return;
    }
    QzEncRandomBytes(key);
  }

  groupSize = groupBytes / blockSize;
  if (groupSize < 1) groupSize = 1;
  memBlockCount = memoryBlockCount > 0 ? memoryBlockCount : groupSize;
  if (memBlockCount < groupSize) groupSize = memBlockCount;

  long long blocks = totalLength > 0 ? ceilDiv(totalLength, blockSize) : 0;
  // The tables hold whole groups, at least one: with groupSize 4, 10 blocks give 4 * 3 = 12
  // entries, so two more blocks need no reallocation.
  long long capacity = groupSize * ceilDiv(blocks, groupSize);
  if (capacity < groupSize) capacity = groupSize;
  if (capacity > maxTableEntries) {
    SetError(errTableMemory);
    return;
  }
  if (!AllocateTables((int)capacity)) return;
  blockCount = (int)blocks;

  groupCount = (int)ceilDiv(memBlockCount, groupSize);
  lru = (int*)malloc(sizeof(int) * (size_t)memBlockCount);
  groups = (char**)calloc((size_t)groupCount, sizeof(char*));
  if (!lru || !groups) {
    SetError(errTableMemory);
    return;
  }
  // ~j marks slot j as free. It is negative for every j, so it cannot be confused with a used
  // entry, which holds a block number plus one.
  for (int j = 0; j < memBlockCount; ++j) lru[j] = ~j;
}

CFileBlockCache::~CFileBlockCache() {
  free(fileSlot);
  free(memSlot);
  free(lru);
  if (groups) {
    for (int g = 0; g < groupCount; ++g) free(groups[g]);
    free(groups);
  }
  free(block0Buffer);
  free(cipherBuffer);
  memset(key, 0, sizeof key);
  // An open tempFile means that this cache created the file, and tempPath then holds the name
  // really used. The file is closed first because Windows can refuse to delete an open one.
  if (tempFile) {
    fclose(tempFile);
    deleteFileUtf8(tempPath->data);
  }
  delete tempPath;
}

ByteString* CFileBlockCache::MakeTempName(const char* directory, const char* prefix, const void* owner) {
  if (directory && *directory) return makeTempFileName(directory, prefix, owner);
  char systemDir[1025];
  if (osSystemTempDir(systemDir, (int)sizeof systemDir) > 0)
    return makeTempFileName(systemDir, prefix, owner);
  return makeTempFileName(".", prefix, owner);
}

CFileBlockCache* CFileBlockCache::AddRef() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  ++refCount;
  return this;
}

void CFileBlockCache::Release() {
  int left;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    left = --refCount;
  }
  // The guard's scope has ended by now: the mutex is a member, and destroying it while locked
  // would be undefined behaviour.
  if (left == 0) delete this;
}

bool CFileBlockCache::AllocateTables(int capacity) {
  int* files = (int*)realloc(fileSlot, sizeof(int) * (size_t)capacity);
  if (!files) {
    SetError(errTableMemory);
    return false;
  }
  // Stored at once, because realloc may have freed the old array. If the second realloc fails,
  // tableCapacity keeps the old value, which is still right for both arrays.
  fileSlot = files;
  int* mems = (int*)realloc(memSlot, sizeof(int) * (size_t)capacity);
  if (!mems) {
    SetError(errTableMemory);
    return false;
  }
  memSlot = mems;
  for (int j = tableCapacity; j < capacity; ++j) {
    fileSlot[j] = 0;
    memSlot[j] = -1;
  }
  tableCapacity = capacity;
  return true;
}

// Zero counts as held: the block was moved out of memory or its number was just taken. Negative
// means freed, dropped or never written.
bool CFileBlockCache::HasBlock(int i) const { return memSlot && i >= 0 && i < blockCount && memSlot[i] >= 0; }

int CFileBlockCache::GrowBlockTable(int n) {
  if (!memSlot || !fileSlot || n < 0) return -1;
  if (n <= blockCount) return blockCount;
  if (n > tableCapacity) {
    long long capacity = groupSize * ceilDiv(n, groupSize);
    if (capacity > maxTableEntries) {
      SetError(errTableMemory);
      return -1;
    }
    if (!AllocateTables((int)capacity)) return -1;
  }
  blockCount = n;
  return blockCount;
}

int CFileBlockCache::SetMemoryBlockCount(int n) {
  if (!lru || !groups) return -1;
  if (n <= memBlockCount) return memBlockCount;
  // Growth is in whole groups on top of the present count: from 10 slots with groupSize 4, asking
  // for 11 gives 10 + 4 = 14. The count never shrinks.
  long long count = memBlockCount + groupSize * ceilDiv((long long)n - memBlockCount, groupSize);
  if (count > maxMemoryBlocks) {
    SetError(errTableMemory);
    return -1;
  }
  int* newLru = (int*)realloc(lru, sizeof(int) * (size_t)count);
  if (!newLru) {
    SetError(errTableMemory);
    return -1;
  }
  lru = newLru;
  int newGroupCount = (int)ceilDiv(count, groupSize);
  char** newGroups = (char**)realloc(groups, sizeof(char*) * (size_t)newGroupCount);
  if (!newGroups) {
    SetError(errTableMemory);
    return -1;
  }
  groups = newGroups;
  for (int g = groupCount; g < newGroupCount; ++g) groups[g] = nullptr;
  groupCount = newGroupCount;
  // Entries from memUsed on name the free slots; the new slots join them at the end.
  for (int j = memBlockCount; j < (int)count; ++j) lru[j] = ~j;
  memBlockCount = (int)count;
  return memBlockCount;
}

char* CFileBlockCache::GetMemoryBlock(int slot) {
  if (!groups || slot < 0 || slot >= memBlockCount) return nullptr;
  int g = slot / groupSize;
  // A group gets its memory when one of its slots is first used. With groupSize 4, slot 9 is the
  // second block of group 2, so groupSize must stay fixed once slots are in use.
  if (!groups[g]) {
    groups[g] = (char*)malloc((size_t)groupSize * (size_t)blockSize);
    if (!groups[g]) {
      SetError(errGroupMemory);
      return nullptr;
    }
  }
  return groups[g] + (size_t)(slot % groupSize) * (size_t)blockSize;
}

void CFileBlockCache::MoveToFront(int i) {
  int k = 0;
  while (k < memUsed && lru[k] != i + 1) ++k;
  if (k == memUsed) return;
  // Shifts the k entries before the block down by one; entries behind it keep their places. Moving
  // block 7 in {5, 3, 8} gives {8, 5, 3}.
  memmove(lru + 1, lru, sizeof(int) * (size_t)k);
  lru[0] = i + 1;
}

int CFileBlockCache::WriteBlock(int i, const void* data, bool dirty) {
  // The largest int is refused because i + 1 below would overflow.
  if (!data || i < 0 || i == 0x7fffffff || !lru) return 0;
  if (GrowBlockTable(i + 1) < 0) return 0;
  if (memSlot[i] > 0) {
    char* mem = GetMemoryBlock(memSlot[i] - 1);
    if (!mem) return 0;
    memcpy(mem, data, (size_t)blockSize);
    // A negative entry marks the file copy as out of date but remembers its slot, so the next
    // spill overwrites the same place.
    if (dirty && fileSlot[i] > 0) fileSlot[i] = -fileSlot[i];
    MoveToFront(i);
    return 1;
  }
  if (memBlockCount <= 0) return 0;

  int slot;
  char* mem;
  if (memUsed < memBlockCount) {
    slot = ~lru[memUsed];
    mem = GetMemoryBlock(slot);
    if (!mem) return 0;
    // Counted only once the memory is there, so a failed allocation leaves the slot free.
    ++memUsed;
  } else {
    // All slots are used, so the last entry is the victim. With three slots and lru {5, 3, 8},
    // writing block 9 evicts block 7 and leaves {10, 5, 3}.
    int v = lru[memBlockCount - 1] - 1;
    slot = memSlot[v] - 1;
    mem = GetMemoryBlock(slot);
    if (!mem) return 0;
    if (!tempPath) {
      // Without a temporary path there is nowhere to spill, so the evicted block's contents are
      // dropped and HasBlock turns false for it.
      memSlot[v] = -1;
    } else {
      // A failed spill leaves v where it was: nothing is lost but the new block.
      if (fileSlot[v] <= 0 && WriteBlockToFile(v, mem) < 0) return 0;
      memSlot[v] = 0;
    }
  }
  memSlot[i] = slot + 1;
  memcpy(mem, data, (size_t)blockSize);
  if (dirty && fileSlot[i] > 0) fileSlot[i] = -fileSlot[i];
  // The entry at memUsed - 1 (the free slot just taken, or the evicted block) is dropped.
  memmove(lru + 1, lru, sizeof(int) * (size_t)(memUsed - 1));
  lru[0] = i + 1;
  return 1;
}

int CFileBlockCache::ReadBlock(int i, void* out) { return ReadBlockFrom(i, 0, out); }

// The out buffer needs room for a whole block: from only spares the copying of earlier bytes on a
// memory hit, while a miss fills the block from its start.
int CFileBlockCache::ReadBlockFrom(int i, int from, void* out) {
  if (!out || !memSlot) return 0;
  if (memUsed > 0 && i >= 0 && i < blockCount && memSlot[i] > 0) {
    char* mem = GetMemoryBlock(memSlot[i] - 1);
    if (!mem) return 0;
    if (from < 0 || from >= blockSize) from = 0;
    memcpy((char*)out + from, mem + from, (size_t)(blockSize - from));
    MoveToFront(i);
    return 1;
  }
  if (ReadBlockFromFile(i, out) < 0) return 0;
  // Clean in memory: a later eviction finds the file copy up to date and writes nothing.
  return WriteBlock(i, out, false);
}

bool CFileBlockCache::CreateTempFile() {
  int error = 0;
  // Attempt 0 uses the name as given, and later ones append _1 to _15. An error other than a taken
  // name ends the loop, since another name would not help.
  for (int attempt = 0; attempt < tempNameAttempts; ++attempt) {
    ByteString* name = new ByteString(tempPath);
    if (attempt > 0) name->appendFormat("_{0:d}", attempt);
    tempFile = osCreateTempFile(name->data, &error);
    if (tempFile) {
      delete tempPath;
      tempPath = name;
      lastFileError = 0;
      return true;
    }
    delete name;
    if (!osIsNameTakenError(error)) break;
  }
  lastFileError = error;
  return false;
}

int CFileBlockCache::WriteBlockToFile(int i, const void* data) {
  if (!memSlot || i < 0 || i >= blockCount) return SetError(errBlockRange);
  if (i == 0) {
    memcpy(block0Buffer, data, (size_t)blockSize);
    return 0;
  }
  if (!tempPath) return 0;
  if (!tempFile && !CreateTempFile()) return SetError(errCreateFile);

  int slot;
  if (fileSlot[i] > 0) {
    slot = fileSlot[i] - 1;
  } else if (fileSlot[i] < 0) {
    // The block has a reserved slot with old contents; reusing it keeps the file from growing with
    // each rewrite.
    slot = -fileSlot[i] - 1;
  } else {
    slot = fileSlotCount++;
    // Reserved for i but not yet holding its data, until the write below succeeds.
    fileSlot[i] = -(slot + 1);
  }
  const void* bytes = data;
  if (cipherOn) {
    // Every write takes the next nonce, so that no two writes of a slot share a keystream.
    if ((size_t)slot >= slotNonces.size()) slotNonces.resize((size_t)slot + 1, 0);
    slotNonces[(size_t)slot] = ++writeCount;
    EncipherBlock(data, slot);
    bytes = cipherBuffer;
  }
  // Flushing here makes a delayed write error show up before fileSlot is marked as current below.
  if (!osSeekFile64(tempFile, (long long)slot * blockSize) ||
      fwrite(bytes, 1, (size_t)blockSize, tempFile) != (size_t)blockSize || fflush(tempFile) != 0) {
    return SetError(errShortWrite);
  }
  fileSlot[i] = slot + 1;
  return slot;
}

int CFileBlockCache::ReadBlockFromFile(int i, void* out) {
  if (!memSlot || i < 0 || i >= blockCount) return SetError(errBlockRange);
  if (i == 0) {
    memcpy(out, block0Buffer, (size_t)blockSize);
    return 0;
  }
  if (!tempFile) return SetError(errNoFile);
  if (fileSlot[i] <= 0) return SetError(errNoFileCopy);
  int slot = fileSlot[i] - 1;
  // Enciphered bytes go through the shared cipherBuffer and reach out only after deciphering.
  void* target = cipherOn ? (void*)cipherBuffer : out;
  if (!osSeekFile64(tempFile, (long long)slot * blockSize) ||
      fread(target, 1, (size_t)blockSize, tempFile) != (size_t)blockSize) {
    return SetError(errShortRead);
  }
  if (cipherOn) DecipherBlock(out, slot);
  return fileSlot[i];
}

int CFileBlockCache::FreeBlock(int i) {
  if (!memSlot || i < 0 || i >= blockCount || memSlot[i] < 0) return -1;
  if (memSlot[i] > 0) {
    int slot = memSlot[i] - 1;
    int k = 0;
    while (k < memUsed && lru[k] != i + 1) ++k;
    if (k < memUsed) {
      memmove(lru + k, lru + k + 1, sizeof(int) * (size_t)(memUsed - k - 1));
      // The freed memory slot becomes the first free entry, right behind the used ones, and is the
      // next to be taken.
      lru[memUsed - 1] = ~slot;
      --memUsed;
    }
    memSlot[i] = 0;
  }
  // The file slot stays reserved for this block number, which a new block reuses.
  if (fileSlot[i] > 0) fileSlot[i] = -fileSlot[i];
  // Links the number into the free list. Freeing 3, then 7, stores ~0 = -1 and ~4 = -5 and leaves
  // freeHead at 8; TakeBlockNumber then returns 7 and gets ~(-5) = 4 as the next head.
  memSlot[i] = ~freeHead;
  freeHead = i + 1;
  ++freeCount;
  return i;
}

int CFileBlockCache::TakeBlockNumber() {
  if (memSlot && freeCount > 0 && freeHead > 0) {
    int n = freeHead - 1;
    freeHead = ~memSlot[n];
    memSlot[n] = 0;
    --freeCount;
    return n;
  }
  // The table does not grow here, so until it does, a second call returns the same number. Block 0
  // is not handed out for an empty table.
  return blockCount > 0 ? blockCount : 1;
}

int CFileBlockCache::SetError(int code) {
  errorCode = code;
  reportError(errIOError, -1, "File Block Cache Error({0:d})", code);
  return code;
}

bool CFileBlockCache::EnableCipher() {
  if (cipherOn) return true;
  // Refused once a file slot has been assigned: blocks already written in plain form would be
  // garbled when deciphered on reading.
  if (fileSlotCount > 0 || !block0Buffer) return false;
  cipherBuffer = (uint8_t*)malloc((size_t)blockSize);
  if (!cipherBuffer) {
    SetError(errTableMemory);
    return false;
  }
  QzEncRandomBytes(key);
  cipherOn = true;
  return true;
}

long long CFileBlockCache::GetUsedBytes() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  // Counts block numbers not on the free list, including those below blockCount that were never
  // written.
  return (long long)(blockCount - freeCount) * blockSize;
}

// Each write of a file slot gets its own RC4 key, the MD5 of the cache's key, the slot number
// and the write's nonce: with one keystream for every block, a single block of known bytes
// (zero padding is common) would give away the keystream and with it every other block in
// the file; with one per slot, two snapshots of a rewritten slot would give old XOR new.
void CFileBlockCache::ApplyKeystream(uint8_t* out, const uint8_t* in, int slot) {
  uint64_t nonce = (size_t)slot < slotNonces.size() ? slotNonces[(size_t)slot] : 0;
  // Four bytes of slot number and eight of nonce, lowest byte first whatever the machine's byte
  // order: slot 258 gives 2, 1, 0, 0.
  uint8_t slotBytes[12];
  for (int k = 0; k < 4; ++k) slotBytes[k] = (uint8_t)(slot >> (8 * k));
  for (int k = 0; k < 8; ++k) slotBytes[4 + k] = (uint8_t)(nonce >> (8 * k));
  Md5Context md5;
  QzEncMd5Init(&md5);
  QzEncMd5Update(&md5, key, sizeof key);
  QzEncMd5Update(&md5, slotBytes, sizeof slotBytes);
  uint8_t slotKey[16];
  QzEncMd5Final(slotKey, &md5);
  Rc4State rc4;
  QzEncRc4Init(&rc4, slotKey, sizeof slotKey);
  QzEncRc4Crypt(&rc4, out, in, blockSize);
  memset(slotKey, 0, sizeof slotKey);
  memset(&rc4, 0, sizeof rc4);
}

void CFileBlockCache::EncipherBlock(const void* data, int slot) {
  ApplyKeystream(cipherBuffer, (const uint8_t*)data, slot);
}

void CFileBlockCache::DecipherBlock(void* out, int slot) {
  // RC4 XORs the data with its keystream, so the same call reverses EncipherBlock as long as the
  // slot's nonce is still that of its last write.
  ApplyKeystream((uint8_t*)out, cipherBuffer, slot);
}
