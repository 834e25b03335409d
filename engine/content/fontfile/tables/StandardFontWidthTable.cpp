/*
 * Finds widths through chains threaded into the caller's own entries, so just the bucket array is
 * allocated and freed here. The entries must outlive the table, and as the constructor overwrites
 * their next fields, they can serve one table at a time.
 */
#include "engine/content/fontfile/tables/StandardFontWidthTable.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

StandardFontWidthTable::StandardFontWidthTable(StandardFontWidthEntry* entries, int n)
    : buckets(nullptr), bucketCount(n > 0 ? n : 0) {
  if (bucketCount == 0) return;
  buckets = (StandardFontWidthEntry**)memAllocArray(bucketCount, sizeof(StandardFontWidthEntry*));
  memset(buckets, 0, (size_t)bucketCount * sizeof(StandardFontWidthEntry*));
  for (int i = 0; i < n; ++i) {
    unsigned slot = hash(entries[i].name) % (unsigned)bucketCount;
    // Of two entries with one name the later ends up nearer the head, and getWidth returns its
    // width.
    entries[i].next = buckets[slot];
    buckets[slot] = &entries[i];
  }
}

StandardFontWidthTable::~StandardFontWidthTable() {
  free(buckets);
}

unsigned StandardFontWidthTable::hash(const char* name) {
  unsigned h = 0;
  for (const unsigned char* p = (const unsigned char*)name; *p; ++p) h = h * 17 + *p;
  return h;
}

bool StandardFontWidthTable::getWidth(const char* name, int* width) const {
  if (bucketCount == 0 || !name) return false;
  for (const StandardFontWidthEntry* e = buckets[hash(name) % (unsigned)bucketCount]; e; e = e->next) {
    if (strcmp(e->name, name) == 0) {
      *width = e->width;
      return true;
    }
  }
  return false;
}
