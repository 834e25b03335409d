#pragma once

// A growable array of untyped pointers. The list never touches its items: deleting them is
// the owner's business. Items are read directly through items[i] for i < length.
class PtrList {
public:
  void** items;
  int capacity;
  int length;
  int growBy;  // growth (and shrink) step; 0 or less doubles and halves

  PtrList();
  ~PtrList();
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  void append(void* item);
  void append(const PtrList* other);
  // A negative index inserts at the front; index <= length is the caller's duty.
  void insert(int index, void* item);
  // The item at index; later items move down and spare capacity is given back.
  void* remove(int index);
  // compare receives pointers to two item slots, as qsort passes them.
  void sort(int (*compare)(const void*, const void*));
  void grow();

private:
  void setCapacity(long long newCapacity);
  void shrink();
};
