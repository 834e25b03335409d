#pragma once
#include <atomic>

#include "engine/core/objects/PdfObject.h"

struct PdfDictEntry {
  char* key;  // malloc'ed, owned
  PdfObject value;
};

// A shared, reference-counted PDF dictionary: entries in insertion order, each key once,
// searched linearly (dictionaries are small, and the written order of keys stays stable).
// The count changes atomically; the contents themselves are not locked.
class PdfDict {
public:
  CrossRefTable* xref;  // resolves references; not owned, must outlive the dictionary
  PdfDictEntry* entries;
  int capacity;
  int length;

  // Most entries a parser puts into one dictionary read from a file; no real file's
  // dictionary comes near it.
  static constexpr int maxParsedLength = 1 << 20;

  explicit PdfDict(CrossRefTable* xref);
  ~PdfDict();  // runs when the last reference is dropped
  PdfDict(const PdfDict&) = delete;
  PdfDict& operator=(const PdfDict&) = delete;

  void incRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; the holder whose drop takes the count to 0 deletes the dictionary.
  void decRef();
  int getRefCount() const { return refCount.load(std::memory_order_relaxed); }

  int getLength() const { return length; }
  const char* getKey(int index) const { return entries[index].key; }

  // Takes a malloc'ed key and moves the object in; an existing key keeps its place and gets
  // the new value (the given key is then freed).
  void add(char* key, PdfObject* object);
  // Appends a malloc'ed key known not to be present (no search), moving the object in.
  void addNew(char* key, PdfObject* object);
  // The same with the caller keeping its key.
  void set(const char* key, PdfObject* object);
  void remove(const char* key);
  PdfDictEntry* find(const char* key) const;
  // "Type" is a name equal to text (no reference is resolved).
  bool hasType(const char* text) const;
  // The value resolved through xref; null when the key is absent.
  PdfObject* lookup(const char* key, PdfObject* out, int recursion = 0) const;
  // The value copied with references left as they are; null when absent.
  PdfObject* lookupRaw(const char* key, PdfObject* out) const;
  PdfObject* getValue(int index, PdfObject* out, int recursion = 0) const;
  PdfObject* getValueRaw(int index, PdfObject* out) const;

  // Dictionaries alive in the process (for leak checks in tests and tools).
  static int getLiveCount();

  // The first entries live in the dictionary itself: most dictionaries are small, and one
  // allocation then holds the dictionary and its entries.
  static constexpr int inlineCapacity = 8;

private:
  std::atomic<int> refCount;
  alignas(PdfDictEntry) unsigned char inlineEntries[inlineCapacity * sizeof(PdfDictEntry)];
  void growFor(long long needed);
};
