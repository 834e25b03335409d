/*
 * Keeps ints in a sorted array without repeats, so that a lookup is a binary search and an
 * insertion shifts the larger ones up.
 */
#include "engine/core/parser/XRefPosSet.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

XRefPosSet::XRefPosSet() : capacity(16), length(0) {
  offsets = (int*)memAllocArray(capacity, (int)sizeof(int));
}

XRefPosSet::~XRefPosSet() { free(offsets); }

int XRefPosSet::find(int offset) const {
  int lo = 0, hi = length;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (offsets[mid] < offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool XRefPosSet::contains(int offset) const {
  int i = find(offset);
  return i < length && offsets[i] == offset;
}

void XRefPosSet::add(int offset) {
  int i = find(offset);
  if (i < length && offsets[i] == offset) return;
  if (length == capacity) {
    if (capacity > 0x3FFFFFFF / 2) fatalError("Integer overflow in XRefPosSet::add()");
    capacity *= 2;
    offsets = (int*)memReallocArray(offsets, capacity, (int)sizeof(int));
  }
  // With {10, 30} and a new 20, find gives 1 and 30 moves to index 2; a new largest offset moves
  // nothing. The array has grown by now if it was full.
  memmove(offsets + i + 1, offsets + i, sizeof(int) * (size_t)(length - i));
  offsets[i] = offset;
  ++length;
}
