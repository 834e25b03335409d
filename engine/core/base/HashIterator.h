#pragma once

// The walking position of StringHashMap and IntHashMap: the bucket index (-1 before the
// first) and the current chain entry. Made by startIteration, deleted by the map at the end.
struct HashIterator {
  int bucketIndex = -1;
  void* bucket = nullptr;
};
