/*
 * Maps byte strings to untyped values through an array of singly linked chains. Lookup and removal
 * share one search, which answers the link pointing at the matching bucket, so that removal can
 * unlink it without a second walk. An add doubles the table first when there are as many entries
 * as slots. A slot is the key's hash modulo the current size, so the size and the chains must
 * change together.
 */
#include "engine/core/base/StringHashMap.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"

unsigned StringHashMap::hash(const void* key, int keyLength) {
  const unsigned char* p = (const unsigned char*)key;
  // h * 17 + byte, four bytes a step (17^4 = 83521): the same value with a quarter of the
  // dependent multiplies, which glyph keys of 60 bytes feel on every glyph.
  unsigned h = 0;
  // A 6-byte key takes one four-byte step and two single ones; unsigned wrap-around keeps the
  // result equal to the bytewise one.
  int i = 0;
  for (; i + 4 <= keyLength; i += 4)
    h = h * 83521u + p[i] * 4913u + p[i + 1] * 289u + p[i + 2] * 17u + p[i + 3];
  for (; i < keyLength; ++i) h = h * 17 + p[i];
  return h;
}

StringHashMap::StringHashMap(bool ownsKeysIn, int sizeIn)
    : ownsKeys(ownsKeysIn), size(sizeIn > 0 ? sizeIn : 1), count(0) {
  table = (Bucket**)memAllocArray(size, (int)sizeof(Bucket*));
  memset(table, 0, sizeof(Bucket*) * (size_t)size);
}

StringHashMap::~StringHashMap() {
  freeHashChains(table, size, [this](Bucket* b) {
    if (ownsKeys) delete b->key;
  });
}

void StringHashMap::grow() {
  // Computed in 64 bits so that doubling cannot overflow before the check; 7 slots become 15.
  long long newSize = 2LL * size + 1;
  if (newSize > 0x7FFFFFFF / (long long)sizeof(Bucket*)) fatalError("Bogus memory allocation size");
  // The slot must be computed just as add and findSlot do, or moved entries could not be found
  // again.
  table = rehashChains(table, size, (int)newSize, [](Bucket* b, int slots) {
    return hash(b->key->data, b->key->length) % (unsigned)slots;
  });
  size = (int)newSize;
}

void StringHashMap::add(ByteString* key, void* value) {
  // Growing comes before the slot is chosen, because the slot depends on size.
  if (count >= size) grow();
  unsigned h = hash(key->data, key->length) % (unsigned)size;
  table[h] = new Bucket{key, value, table[h]};
  ++count;
}

StringHashMap::Bucket** StringHashMap::findSlot(const void* key, int keyLength) const {
  if (keyLength < 0) return nullptr;
  unsigned h = hash(key, keyLength) % (unsigned)size;
  for (Bucket** slot = &table[h]; *slot; slot = &(*slot)->next) {
    const ByteString* k = (*slot)->key;
    if (k->length == keyLength && memcmp(k->data, key, (size_t)keyLength) == 0) return slot;
  }
  return nullptr;
}

void* StringHashMap::lookup(const ByteString* key) const { return lookup(key->data, key->length); }

void* StringHashMap::lookup(const char* key) const { return lookup(key, (int)strlen(key)); }

void* StringHashMap::lookup(const void* key, int keyLength) const {
  Bucket** slot = findSlot(key, keyLength);
  return slot ? (*slot)->value : nullptr;
}

void* StringHashMap::removeAt(Bucket** slot) {
  if (!slot) return nullptr;
  Bucket* b = *slot;
  *slot = b->next;
  void* value = b->value;
  // Owned keys die here, so a caller that passed the stored key itself must not use it afterwards.
  if (ownsKeys) delete b->key;
  delete b;
  --count;
  return value;
}

void* StringHashMap::remove(const ByteString* key) { return removeAt(findSlot(key->data, key->length)); }

void* StringHashMap::remove(const char* key) { return removeAt(findSlot(key, (int)strlen(key))); }

void* StringHashMap::remove(const void* key, int keyLength) { return removeAt(findSlot(key, keyLength)); }

void StringHashMap::startIteration(HashIterator** iterator) const { *iterator = new HashIterator(); }

bool StringHashMap::getNext(HashIterator** iterator, ByteString** key, void** value) const {
  Bucket* b = nextHashBucket(iterator, table, size);
  if (!b) return false;
  // Either output pointer may be null when the caller wants only the other half.
  if (key) *key = b->key;
  if (value) *value = b->value;
  return true;
}

void StringHashMap::endIteration(HashIterator** iterator) const { endHashIteration(iterator); }
