#pragma once
#include "engine/core/base/HashIterator.h"

// A chained hash table from int keys to untyped values (values are never deleted by the map).
// Starts with 7 buckets and grows to 2 * size + 1 when an add finds it full.
class IntHashMap {
public:
  IntHashMap();
  ~IntHashMap();
  IntHashMap(const IntHashMap&) = delete;
  IntHashMap& operator=(const IntHashMap&) = delete;

  void add(int key, void* value);
  void* lookup(int key) const;
  void* remove(int key);

  void startIteration(HashIterator** iterator) const;
  bool getNext(HashIterator** iterator, int* key, void** value) const;
  void endIteration(HashIterator** iterator) const;

  void grow();

  int getCount() const { return count; }
  int getSize() const { return size; }

  static unsigned hash(int key);

private:
  struct Bucket {
    int key;
    void* value;
    Bucket* next;
  };

  int size;
  int count;
  Bucket** table;
};
