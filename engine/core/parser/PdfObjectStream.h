#pragma once
#include <unordered_map>

#include "engine/core/objects/PdfObject.h"

class CachedBlockStream;
class CrossRefTable;
class OsLock;
struct XRefCacheItemOps;

// One decoded object stream: the object numbers and offsets of its header, and the objects
// themselves, parsed when the stream is read (or, with a block cache, its decoded data, from
// which each object is parsed when asked for). Shared by reference count between the table's
// object-stream cache and the fetches that use it.
class PdfObjectStream {
public:
  // Reads object stream streamNum (generation 0) through the table; usable only when isOk.
  // recursion counts the nested fetches that led here.
  PdfObjectStream(CrossRefTable* table, int streamNum, int recursion = 0);
  PdfObjectStream(const PdfObjectStream&) = delete;
  PdfObjectStream& operator=(const PdfObjectStream&) = delete;

  bool isOk() const { return ok; }
  int getCount() const { return count; }
  // Bytes of decoded data kept in the block cache; 0 when the objects are parsed.
  int getDataLength() const { return dataLength; }
  // What the object-stream cache charges: the decoded data kept, or the objects parsed.
  int getCost() const { return objects ? (int)parsedBytes : dataLength; }
  // A copy of object index when its number is num; otherwise of the object that the header
  // lists under num; null when it lists none.
  PdfObject* getObject(int index, int num, PdfObject* out);
  void addRef();
  // Drops one reference; the holder whose release reaches 0 deletes the stream.
  void release();

  // How the table's object-stream cache counts and charges these streams.
  static const XRefCacheItemOps cacheOps;

  PdfRef key;  // (stream number, 0)

private:
  ~PdfObjectStream();

  int streamNum;
  int count;
  PdfObject* objects;  // the parsed objects, without a block cache
  int* numbers;
  bool ok;
  OsLock* lock;  // guards parsing and the reference count
  int* offsets;
  int dataLength;
  long long parsedBytes;  // charged to the budget while parsing every object
  // The data passed the object budget: the objects it cut, or all of them when the data
  // before the first passed it, are over-budget errors.
  bool dataCut;
  CachedBlockStream* cachedData;
  CrossRefTable* table;
  int refCount;

  // Object number to index, built on the first request whose index does not match.
  std::unordered_map<int, int> indexOf;

  void read(int recursion);
  // The index of object num in the header, or -1 (under the lock).
  int findIndex(int num);
};
