#pragma once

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
