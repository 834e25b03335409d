/*
 * Keeps a dictionary's entries in one array that starts inside the object and moves to the heap
 * once it outgrows that space. Writers find the key by a linear scan, then replace the value in
 * place or append. Values move in as plain bits and the source is retagged none, so one owner
 * remains. Readers fill the caller's object with a copy or a resolved value, or with null.
 */
#include "engine/core/objects/PdfDict.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfNameText.h"

namespace {
std::atomic<int> liveDicts{0};
}

int PdfDict::getLiveCount() { return liveDicts.load(); }

// The count starts at 1: the creator holds the first reference and gives it up with decRef.
PdfDict::PdfDict(CrossRefTable* xrefIn)
    : xref(xrefIn), entries((PdfDictEntry*)inlineEntries), capacity(inlineCapacity), length(0), refCount(1) {
  liveDicts.fetch_add(1, std::memory_order_relaxed);
}

PdfDict::~PdfDict() {
  for (int i = 0; i < length; ++i) {
    freeNameText(entries[i].key);
    entries[i].value.release();
  }
  // The inline block is part of this object, so only a heap array is freed.
  if (entries != (PdfDictEntry*)inlineEntries) free(entries);
  liveDicts.fetch_sub(1, std::memory_order_relaxed);
}

void PdfDict::decRef() {
  // acq_rel: every holder's use of the dictionary happens before the deleting holder's delete.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// Doubles until needed fits: a ninth entry takes the capacity from 8 to 16. The arithmetic is in
// long long so that neither length + 1 nor the doubling overflows an int. Growing can move the
// array, so pointers from find do not outlive an append.
void PdfDict::growFor(long long needed) {
  if (needed <= capacity) return;
  long long next = capacity;
  while (next < needed) next *= 2;
  if (next > 0x7FFFFFFF) fatalError("Bogus memory allocation size");
  entries = (PdfDictEntry*)memGrowArray(entries, inlineEntries, length, (int)next, (int)sizeof(PdfDictEntry));
  capacity = (int)next;
}

PdfDictEntry* PdfDict::find(const char* key) const {
  // Most keys differ in their first byte: compared inline before the full comparison.
  for (int i = 0; i < length; ++i)
    if (entries[i].key[0] == key[0] && strcmp(entries[i].key, key) == 0) return &entries[i];
  return nullptr;
}

void PdfDict::add(char* key, PdfObject* object) {
  if (PdfDictEntry* e = find(key)) {
    // The old value is released first, so object must not be this entry's own value.
    e->value.release();
    e->value = *object;
    freeNameText(key);
  } else {
    growFor((long long)length + 1);
    entries[length].key = key;
    entries[length].value = *object;
    ++length;
  }
  object->type = pdfNone;
}

void PdfDict::addNew(char* key, PdfObject* object) {
  growFor((long long)length + 1);
  entries[length].key = key;
  entries[length].value = *object;
  ++length;
  object->type = pdfNone;
}

void PdfDict::set(const char* key, PdfObject* object) {
  if (PdfDictEntry* e = find(key)) {
    e->value.release();
    e->value = *object;
    object->type = pdfNone;
  } else {
    add(dupNameText(key), object);
  }
}

void PdfDict::remove(const char* key) {
  for (int i = 0; i < length; ++i) {
    if (strcmp(entries[i].key, key) == 0) {
      freeNameText(entries[i].key);
      entries[i].value.release();
      // Entries shift down as raw bits, keeping their order: removing index 1 of 4 moves two.
      memmove((void*)(entries + i), (const void*)(entries + i + 1),
              sizeof(PdfDictEntry) * (size_t)(length - i - 1));
      --length;
      return;
    }
  }
}

bool PdfDict::hasType(const char* text) const {
  PdfDictEntry* e = find("Type");
  return e && e->value.isName(text);
}

PdfObject* PdfDict::lookup(const char* key, PdfObject* out, int recursion) const {
  PdfDictEntry* e = find(key);
  if (!e) return out->makeNull();
  return e->value.fetch(xref, out, recursion);
}

PdfObject* PdfDict::lookupRaw(const char* key, PdfObject* out) const {
  PdfDictEntry* e = find(key);
  if (!e) return out->makeNull();
  return e->value.copyTo(out);
}

PdfObject* PdfDict::getValue(int index, PdfObject* out, int recursion) const {
  if (index < 0 || index >= length) return out->makeNull();
  return entries[index].value.fetch(xref, out, recursion);
}

PdfObject* PdfDict::getValueRaw(int index, PdfObject* out) const {
  if (index < 0 || index >= length) return out->makeNull();
  return entries[index].value.copyTo(out);
}
