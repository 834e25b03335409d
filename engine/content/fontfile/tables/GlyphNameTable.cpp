#include "engine/content/fontfile/tables/GlyphNameTable.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

GlyphNameTable::GlyphNameTable() : capacity(31), count(0) {
  slots = (Slot*)memAllocArray(capacity, sizeof(Slot));
  for (int i = 0; i < capacity; ++i) {
    slots[i].name = nullptr;
    slots[i].code = 0;
  }
}

GlyphNameTable::~GlyphNameTable() {
  for (int i = 0; i < capacity; ++i) {
    free(slots[i].name);
  }
  free(slots);
}

unsigned GlyphNameTable::hash(const char* name) {
  unsigned h = 0;
  for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
    h = h * 17 + *p;
  }
  return h;
}

void GlyphNameTable::grow() {
  Slot* oldSlots = slots;
  int oldCapacity = capacity;
  capacity = 2 * capacity + 1;
  slots = (Slot*)memAllocArray(capacity, sizeof(Slot));
  for (int i = 0; i < capacity; ++i) {
    slots[i].name = nullptr;
    slots[i].code = 0;
  }
  for (int i = 0; i < oldCapacity; ++i) {
    if (!oldSlots[i].name) {
      continue;
    }
    int h = (int)(hash(oldSlots[i].name) % (unsigned)capacity);
    while (slots[h].name) {
      h = (h + 1) % capacity;
    }
    slots[h] = oldSlots[i];
  }
  free(oldSlots);
}

void GlyphNameTable::add(const char* name, int code) {
  if (count >= capacity / 2) {
    grow();
  }
  int h = (int)(hash(name) % (unsigned)capacity);
  while (slots[h].name && strcmp(slots[h].name, name) != 0) {
    h = (h + 1) % capacity;
  }
  if (!slots[h].name) {
    slots[h].name = dupCString(name);
  }
  slots[h].code = code;
  ++count;
}

int GlyphNameTable::lookup(const char* name) const {
  int h = (int)(hash(name) % (unsigned)capacity);
  while (slots[h].name) {
    if (!strcmp(slots[h].name, name)) {
      return slots[h].code;
    }
    h = (h + 1) % capacity;
  }
  return 0;
}
