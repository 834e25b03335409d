#pragma once
#include "engine/core/base/HashIterator.h"

class ByteString;

// A chained hash table from byte-string keys (also binary keys) to untyped values. It never
// deletes values; it deletes its keys only when it owns them. A later add of an equal key
// shadows the older entry until that one is removed.
class StringHashMap {
public:
  StringHashMap(bool ownsKeys, int size);
  ~StringHashMap();
  StringHashMap(const StringHashMap&) = delete;
  StringHashMap& operator=(const StringHashMap&) = delete;

  void add(ByteString* key, void* value);
  void* lookup(const ByteString* key) const;
  void* lookup(const char* key) const;
  void* lookup(const void* key, int keyLength) const;
  void* remove(const ByteString* key);
  void* remove(const char* key);
  void* remove(const void* key, int keyLength);

  // Walk: startIteration, then getNext until it answers false (which also deletes the
  // iterator), or endIteration to stop early. No adds or removals during a walk.
  void startIteration(HashIterator** iterator) const;
  bool getNext(HashIterator** iterator, ByteString** key, void** value) const;
  void endIteration(HashIterator** iterator) const;

  int getCount() const { return count; }
  int getSize() const { return size; }

  static unsigned hash(const void* key, int keyLength);

private:
  struct Bucket {
    ByteString* key;
    void* value;
    Bucket* next;
  };

  bool ownsKeys;
  int size;
  int count;
  Bucket** table;

  void grow();
  Bucket** findSlot(const void* key, int keyLength) const;
  void* removeAt(Bucket** slot);
};
