#pragma once
#include <cstdint>

// One glyph width of a standard font. The entries are the static lists of the built-in
// font tables; a table links them through next.
struct StandardFontWidthEntry {
  const char* name;
  int16_t width;
  StandardFontWidthEntry* next;
};

// Glyph name to width in one of the 14 standard fonts: a chained hash over the static
// entries, one bucket per entry.
class StandardFontWidthTable {
public:
  // Links the n entries (in the given order, each to the head of its chain).
  StandardFontWidthTable(StandardFontWidthEntry* entries, int n);
  ~StandardFontWidthTable();
  StandardFontWidthTable(const StandardFontWidthTable&) = delete;
  StandardFontWidthTable& operator=(const StandardFontWidthTable&) = delete;

  // The width of the first entry with exactly that name.
  bool getWidth(const char* name, int* width) const;

private:
  StandardFontWidthEntry** buckets;
  int bucketCount;

  static unsigned hash(const char* name);
};
