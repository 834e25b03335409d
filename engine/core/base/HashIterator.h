#pragma once
#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

// The walking position of StringHashMap and IntHashMap: the bucket index (-1 before the
// first) and the current chain entry. Made by startIteration, deleted by the map at the end.
struct HashIterator {
  int bucketIndex = -1;
  void* bucket = nullptr;
};

// One step of a walk over a chained table (table[0..size), chains linked by next): answers
// the next entry, or null at the end, when the iterator is deleted and cleared.
template <class Bucket>
Bucket* nextHashBucket(HashIterator** iterator, Bucket* const* table, int size) {
  HashIterator* it = *iterator;
  if (!it) return nullptr;
  Bucket* b = (Bucket*)it->bucket;
  if (b) b = b->next;
  while (!b && ++it->bucketIndex < size) b = table[it->bucketIndex];
  if (!b) {
    delete it;
    *iterator = nullptr;
    return nullptr;
  }
  it->bucket = b;
  return b;
}

// Ends a walk early (nothing to do after the last step).
inline void endHashIteration(HashIterator** iterator) {
  delete *iterator;
  *iterator = nullptr;
}

// Deletes every entry of a chained table (drop is called on each first, for what the entry
// owns) and the table itself.
template <class Bucket, class Drop>
void freeHashChains(Bucket** table, int size, Drop drop) {
  for (int i = 0; i < size; ++i) {
    for (Bucket* b = table[i]; b;) {
      Bucket* next = b->next;
      drop(b);
      delete b;
      b = next;
    }
  }
  free(table);
}

// Moves every entry of a chained table into a new zeroed table of newSize slots, placed by
// slotOf(entry, newSize); frees the old table and answers the new one.
template <class Bucket, class SlotOf>
Bucket** rehashChains(Bucket** table, int size, int newSize, SlotOf slotOf) {
  Bucket** newTable = (Bucket**)memAllocArray(newSize, (int)sizeof(Bucket*));
  memset(newTable, 0, sizeof(Bucket*) * (size_t)newSize);
  for (int i = 0; i < size; ++i) {
    for (Bucket* b = table[i]; b;) {
      Bucket* next = b->next;
      unsigned h = slotOf(b, newSize);
      b->next = newTable[h];
      newTable[h] = b;
      b = next;
    }
  }
  free(table);
  return newTable;
}
