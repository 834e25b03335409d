/*
 * Stores the items of a shared PDF array, first in the space behind the array object and, once
 * that is full, in a separate block that doubles as needed. Items are moved bytewise, so exactly
 * one slot owns each object, and the last decRef releases them.
 */
#include "engine/core/objects/PdfArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/base/Memory.h"

namespace {
std::atomic<int> liveArrays{0};
}

int PdfArray::getLiveCount() { return liveArrays.load(); }

static_assert(sizeof(PdfArray) % alignof(PdfObject) == 0, "the inline items follow the array aligned");

PdfArray::PdfArray(CrossRefTable* xrefIn)
    : xref(xrefIn), items(inlineItems()), capacity(inlineCapacity), length(0), refCount(1) {
  liveArrays.fetch_add(1, std::memory_order_relaxed);
}

PdfArray::PdfArray(CrossRefTable* xrefIn, int inlineRoom)
    : xref(xrefIn), items(inlineItems()), capacity(inlineRoom), length(0), refCount(1) {
  liveArrays.fetch_add(1, std::memory_order_relaxed);
}

PdfArray* PdfArray::makeSized(CrossRefTable* xref, int n) {
  if (n < 1) n = 1;  // room for one keeps growFor's doubling going
  if (n >= inlineCapacity) return new PdfArray(xref);
  // The global operator new is called directly because the class's own adds room for
  // inlineCapacity items; here only n are wanted.
  void* where = ::operator new(sizeof(PdfArray) + (size_t)n * sizeof(PdfObject));
  return new (where) PdfArray(xref, n);
}

PdfArray::~PdfArray() {
  for (int i = 0; i < length; ++i) items[i].release();
  // Inline items are part of the array's own allocation and must not be freed separately.
  if (items != inlineItems()) free(items);
  liveArrays.fetch_sub(1, std::memory_order_relaxed);
}

void PdfArray::decRef() {
  // acq_rel: every holder's use of the array happens before the deleting holder's delete.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void PdfArray::growFor(long long needed) {
  if (needed <= capacity) return;
  // Kept in long long so that doubling past the int range is caught below instead of wrapping. A
  // capacity of 4 with 5 needed becomes 8.
  long long next = capacity;
  while (next < needed) next *= 2;
  if (next > 0x7FFFFFFF) fatalError("Bogus memory allocation size");
  items = (PdfObject*)memGrowArray(items, inlineItems(), length, (int)next, (int)sizeof(PdfObject));
  capacity = (int)next;
}

void PdfArray::add(PdfObject* object) {
  growFor((long long)length + 1);
  items[length++] = *object;
  // The slot now owns the contents; without this, the caller's release would drop them a second
  // time.
  object->type = pdfNone;
}

void PdfArray::insert(int index, PdfObject* object) {
  if (index < 0) index = 0;
  if (index > length) index = length;
  growFor((long long)length + 1);
  memmove((void*)(items + index + 1), (const void*)(items + index),
          sizeof(PdfObject) * (size_t)(length - index));
  // The old bytes in this slot were moved up one place, so they are overwritten without a release.
  items[index] = *object;
  ++length;
  object->type = pdfNone;
}

void PdfArray::remove(int index) {
  if (index < 0 || index >= length) return;
  // Must come before the move, which overwrites this slot.
  items[index].release();
  memmove((void*)(items + index), (const void*)(items + index + 1),
          sizeof(PdfObject) * (size_t)(length - index - 1));
  --length;
}

PdfObject* PdfArray::get(int index, PdfObject* out, int recursion) const {
  if (index < 0 || index >= length) return out->makeNull();
  return items[index].fetch(xref, out, recursion);
}

PdfObject* PdfArray::getRaw(int index, PdfObject* out) const {
  if (index < 0 || index >= length) return out->makeNull();
  return items[index].copyTo(out);
}
