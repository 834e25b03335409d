#pragma once
#include <atomic>
#include <cstddef>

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

  // Made by new only (with room for inlineCapacity items in the same allocation).
  explicit PdfArray(CrossRefTable* xref);
  // An array whose allocation has room for exactly n items (1 to inlineCapacity), for a
  // reader that knows the length: most arrays read from a file are short and never grow, and
  // the pages of a long book each keep one (their contents). It grows like any other.
  static PdfArray* makeSized(CrossRefTable* xref, int n);
  ~PdfArray();  // runs when the last reference is dropped

  // The inline items follow the array in its allocation.
  static void* operator new(size_t size) { return ::operator new(size + inlineCapacity * sizeof(PdfObject)); }
  static void* operator new(size_t size, void* where) { return where; }
  static void operator delete(void* p) { ::operator delete(p); }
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

  // The first items live right after the array, in its allocation: most arrays are short
  // (boxes, a page's contents), and one allocation then holds the array and its items.
  static constexpr int inlineCapacity = 4;

private:
  std::atomic<int> refCount;
  PdfArray(CrossRefTable* xref, int inlineRoom);
  PdfObject* inlineItems() { return reinterpret_cast<PdfObject*>(this + 1); }
  void growFor(long long needed);
};
