/*
 * Maps int keys to untyped pointers, with colliding entries chained from a table of buckets. The
 * bucket is always the hash modulo the current size, so growing has to place every entry anew.
 */
#include "engine/core/base/IntHashMap.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

unsigned IntHashMap::hash(int key) {
  unsigned k = (unsigned)key, h = 0;
  // Takes the bytes from the lowest up. Key 258 has bytes 2, 1, 0, 0, so h runs 2, 35, 595, 10115,
  // which is bucket 0 of 7.
  for (int i = 0; i < 4; ++i) h = h * 17 + ((k >> (8 * i)) & 0xFF);
  return h;
}

IntHashMap::IntHashMap() : size(7), count(0) {
  table = (Bucket**)memAllocArray(size, (int)sizeof(Bucket*));
  memset(table, 0, sizeof(Bucket*) * (size_t)size);
}

IntHashMap::~IntHashMap() {
  freeHashChains(table, size, [](Bucket*) {});
}

void IntHashMap::grow() {
  long long newSize = 2LL * size + 1;
  if (newSize > 0x7FFFFFFF / (long long)sizeof(Bucket*)) fatalError("Bogus memory allocation size");
  table = rehashChains(table, size, (int)newSize,
                       [](Bucket* b, int slots) { return hash(b->key) % (unsigned)slots; });
  size = (int)newSize;
}

void IntHashMap::add(int key, void* value) {
  if (count >= size) grow();
  unsigned h = hash(key) % (unsigned)size;
  // The key is not searched for first: adding it twice leaves two entries, and the newer one
  // stands in front.
  table[h] = new Bucket{key, value, table[h]};
  ++count;
}

void* IntHashMap::lookup(int key) const {
  for (Bucket* b = table[hash(key) % (unsigned)size]; b; b = b->next)
    if (b->key == key) return b->value;
  return nullptr;
}

void* IntHashMap::remove(int key) {
  // slot is the link that leads to the entry, so the first entry of a chain is unlinked like a
  // later one.
  for (Bucket** slot = &table[hash(key) % (unsigned)size]; *slot; slot = &(*slot)->next) {
    Bucket* b = *slot;
    if (b->key == key) {
      *slot = b->next;
      void* value = b->value;
      delete b;
      --count;
      return value;
    }
  }
  return nullptr;
}

void IntHashMap::startIteration(HashIterator** iterator) const { *iterator = new HashIterator(); }

bool IntHashMap::getNext(HashIterator** iterator, int* key, void** value) const {
  Bucket* b = nextHashBucket(iterator, table, size);
  if (!b) return false;
  if (key) *key = b->key;
  if (value) *value = b->value;
  return true;
}

void IntHashMap::endIteration(HashIterator** iterator) const { endHashIteration(iterator); }
