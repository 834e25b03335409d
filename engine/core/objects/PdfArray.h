#pragma once
#include <atomic>

#include "engine/core/objects/PdfObject.h"

// A shared, reference-counted PDF array. Objects added are moved in (the caller's object is
// left none); objects read out are copies that the caller releases. The count changes
// atomically, so copies may be made and released on any thread; the contents themselves are
// not locked.
class PdfArray {
public:
  CrossRefTable* xref;  // resolves references; not owned, must outlive the array
  PdfObject* items;
  int capacity;
  int length;

  explicit PdfArray(CrossRefTable* xref);
  ~PdfArray();  // runs when the last reference is dropped
  PdfArray(const PdfArray&) = delete;
  PdfArray& operator=(const PdfArray&) = delete;

  void incRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; the holder whose drop takes the count to 0 deletes the array.
  void decRef();
  int getRefCount() const { return refCount.load(std::memory_order_relaxed); }

  int getLength() const { return length; }
  void add(PdfObject* object);
  // The index is clamped to 0..length.
  void insert(int index, PdfObject* object);
  // Releases the item; an index outside the array changes nothing.
  void remove(int index);
  // The item resolved through xref; null outside the array.
  PdfObject* get(int index, PdfObject* out, int recursion = 0) const;
  // The item copied with references left as they are; null outside the array.
  PdfObject* getRaw(int index, PdfObject* out) const;

  // Most items a parser puts into one array read from a file. An array this long is no
  // real file's; the bound keeps a small compressed stream from asking for gigabytes.
  static constexpr int maxParsedLength = 1 << 22;

  // Arrays alive in the process (for leak checks in tests and tools).
  static int getLiveCount();

  // The first items live in the array itself: most arrays are short (boxes, a page's
  // contents), and one allocation then holds the array and its items.
  static constexpr int inlineCapacity = 4;

private:
  std::atomic<int> refCount;
  alignas(PdfObject) unsigned char inlineItems[inlineCapacity * sizeof(PdfObject)];
  void growFor(long long needed);
};
