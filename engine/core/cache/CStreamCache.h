#pragma once

class CFileBlockCache;
class CrossRefTable;
class OsLock;

// What a cross-reference table keeps for its object streams: the block cache that holds their
// decoded data (10240-byte blocks, at most 204 in memory, the rest in a temporary file named
// "_objstm_..." in the table's cache directory) and the limits of the table's object-stream
// cache. Object streams keep their data in CachedBlockStreams made on blockCache (the
// shared-cache constructor) while the holder has one and maxBytes is not 0.
class CStreamCache {
public:
  static const int blockSize = 10240;
  static const int memoryBlocks = 204;
  static const int defaultMaxStreams = 40;

  // The holder of a table: its cache directory (CrossRefTable::getCacheDir), enciphered when
  // the table is encrypted. Without a table there is no block cache.
  static CStreamCache* Create(CrossRefTable* table);
  // The same from the table's cache directory, its encrypted flag and the table as the owner
  // tag of the temporary name.
  static CStreamCache* Create(const char* cacheDir, bool encrypted, const void* owner);

  // Deletes the block cache outright, whatever its reference count: every stream on it (the
  // table's object streams) must be gone by then.
  virtual ~CStreamCache();
  CStreamCache(const CStreamCache&) = delete;
  CStreamCache& operator=(const CStreamCache&) = delete;

  // The table learns that its document is encrypted only after the holder exists: from then
  // on what spills is enciphered. False when that is no longer possible (nothing spills
  // before the document's key is known, so this does not happen in practice).
  bool enableCipher();

  int maxStreams;  // the most object streams the table's object-stream cache keeps
  int maxBytes;    // -1: no byte limit
  CFileBlockCache* blockCache;
  OsLock* lock;

private:
  explicit CStreamCache(CFileBlockCache* blockCache);
};
