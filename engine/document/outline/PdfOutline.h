#pragma once
#include <set>
#include <vector>

#include "engine/core/objects/PdfObject.h"

class CrossRefTable;
class PdfDocument;
class PdfOutlineItem;

// The document's outline (bookmarks): its top-level items, read when the document opens.
class PdfOutline {
public:
  // From the catalog's Outlines object (resolved).
  PdfOutline(PdfObject* outlines, PdfDocument* doc);
  ~PdfOutline();
  PdfOutline(const PdfOutline&) = delete;
  PdfOutline& operator=(const PdfOutline&) = delete;

  // Null when the document has no outline and nothing was inserted.
  std::vector<PdfOutlineItem*>* getItems() const { return items; }
  // Takes the item over; the position is clamped to 0..items (0 into an empty outline).
  int insertItem(int position, PdfOutlineItem* item);
  // Takes the item out of the top level (not deleted); true when it was there.
  bool removeItem(PdfOutlineItem* item);
  // Entries a fully expanded view of the open items shows.
  int getVisibleCount() const;
  int getOutlinesNum() const { return outlinesNum; }
  int getOutlinesGen() const { return outlinesGen; }

  // Whether an item of this reference was read into the outline (the loop check of item lists).
  bool wasRead(int num, int gen) const;
  void noteRead(int num, int gen);

private:
  PdfDocument* doc;
  CrossRefTable* xref;
  std::vector<PdfOutlineItem*>* items;
  int outlinesNum, outlinesGen;
  std::set<long long> readRefs;
};

// The first item, depth first over the top level and every child list already read, whose own
// reference is (num, gen); a negative gen matches any generation. Null when none.
PdfOutlineItem* findOutlineItem(int num, int gen, PdfDocument* doc);
