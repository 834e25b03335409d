/*
 * Keeps pointers in one contiguous block that grows when an insertion finds it full and shrinks as
 * items are removed. Both can move the block, so a saved items pointer is stale after either.
 */
#include "engine/core/base/PtrList.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

// items must be null before setCapacity, which hands it on to be reallocated.
PtrList::PtrList() : items(nullptr), capacity(0), length(0), growBy(0) { setCapacity(8); }

PtrList::~PtrList() { free(items); }

void PtrList::setCapacity(long long newCapacity) {
  // memReallocArray ends the process for counts that do not fit; no silent wrap here.
  if (newCapacity > 0x7FFFFFFF) fatalError("Bogus memory allocation size");
  items = (void**)memReallocArray(items, (int)newCapacity, (int)sizeof(void*));
  capacity = (int)newCapacity;
}

void PtrList::grow() {
  long long next = growBy > 0 ? (long long)capacity + growBy : (long long)capacity * 2;
  // A list whose capacity was given back entirely starts again with 8 slots.
  if (next <= capacity) next = capacity + 8;
  setCapacity(next);
}

void PtrList::append(void* item) {
  if (length >= capacity) grow();
  items[length++] = item;
}

void PtrList::append(const PtrList* other) {
  if (!other || other->length == 0) return;
  long long needed = (long long)length + other->length;
  while (capacity < needed) grow();
  // Reads other->items only after growing, so a list can be appended to itself.
  memcpy(items + length, other->items, sizeof(void*) * (size_t)other->length);
  length += other->length;
}

void PtrList::insert(int index, void* item) {
  if (length >= capacity) grow();
  if (index < 0) index = 0;
  // An index past the end appends.
  if (index > length) index = length;
  memmove(items + index + 1, items + index, sizeof(void*) * (size_t)(length - index));
  items[index] = item;
  ++length;
}

void* PtrList::remove(int index) {
  if (index < 0 || index >= length) return nullptr;
  void* item = items[index];
  memmove(items + index, items + index + 1, sizeof(void*) * (size_t)(length - index - 1));
  --length;
  shrink();
  return item;
}

void PtrList::shrink() {
  int step = growBy > 0 ? growBy : capacity / 2;
  if (step <= 0) return;
  // Gives back one step at most per removal. With doubling, capacity 16 drops to 8 once 8 items
  // remain; capacity 1 has step 0 and stays.
  if (capacity - length >= step) setCapacity(capacity - step);
}

void PtrList::sort(int (*compare)(const void*, const void*)) {
  if (length > 1) qsort(items, (size_t)length, sizeof(void*), compare);
}
