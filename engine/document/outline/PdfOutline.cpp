/*
 * Reads the top-level bookmark chain while the document opens and owns the resulting items. Deeper
 * levels are read later by the items themselves, which record their references here, so one set
 * serves the loop check for the whole tree. Searching covers only the levels read so far.
 */
#include "engine/document/outline/PdfOutline.h"

#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutlineItem.h"

// The number fills the high half and the generation the low half, so (4, 0) gives 0x400000000. The
// unsigned cast stops a negative generation from spreading sign bits over the number.
static long long refKey(int num, int gen) { return ((long long)num << 32) | (unsigned int)gen; }

PdfOutline::PdfOutline(PdfObject* outlines, PdfDocument* docA)
    : doc(docA), xref(docA->getXRef()), items(nullptr), outlinesNum(0), outlinesGen(0) {
  if (!outlines->isDict()) return;
  PdfObject root, raw;
  xref->fetch(xref->rootNum, xref->rootGen, &root);
  // The argument is already resolved, so its own reference has to come from the catalog's raw
  // entry; a direct dictionary leaves both numbers 0.
  if (root.isDict()) root.getDict()->lookupRaw("Outlines", &raw);
  if (raw.isRef()) {
    outlinesNum = raw.getRefNum();
    outlinesGen = raw.getRefGen();
    // An item list that leads back to the outline dictionary loops like one that leads to an item.
    noteRead(outlinesNum, outlinesGen);
  }
  raw.release();
  root.release();
  PdfObject first, last;
  outlines->getDict()->lookupRaw("First", &first);
  outlines->getDict()->lookupRaw("Last", &last);
  if (first.isRef() && last.isRef()) {
    // The loop check of the item lists asks this outline while it is being built.
    PdfOutline* previous = doc->getOutline();
    doc->setOutline(this);
    items = PdfOutlineItem::readItemList(&first, &last, doc);
    doc->setOutline(previous);
  }
  first.release();
  last.release();
}

PdfOutline::~PdfOutline() {
  if (!items) return;
  for (PdfOutlineItem* item : *items) delete item;
  delete items;
}

int PdfOutline::insertItem(int position, PdfOutlineItem* item) {
  if (!items) {
    items = new std::vector<PdfOutlineItem*>{item};
    return 0;
  }
  if (position < 0) position = 0;
  if (position > (int)items->size()) position = (int)items->size();
  items->insert(items->begin() + position, item);
  return position;
}

bool PdfOutline::removeItem(PdfOutlineItem* item) {
  if (!items) return false;
  for (auto it = items->begin(); it != items->end(); ++it) {
    if (*it == item) {
      items->erase(it);
      return true;
    }
  }
  return false;
}

int PdfOutline::getVisibleCount() const {
  if (!items) return 0;
  int total = 0;
  // An open item with Count 3 adds 4 rows, a closed one adds 1. Since setOpen leaves Count's sign
  // alone, recount has to follow it before this sum is right.
  for (PdfOutlineItem* item : *items) total += 1 + (item->isOpen() ? item->getCount() : 0);
  return total;
}

bool PdfOutline::wasRead(int num, int gen) const { return readRefs.count(refKey(num, gen)) != 0; }

void PdfOutline::noteRead(int num, int gen) { readRefs.insert(refKey(num, gen)); }

// Tests an item before its children. Fetching the kids reads nothing new, so a search leaves the
// tree unchanged.
static PdfOutlineItem* findIn(std::vector<PdfOutlineItem*>* list, int num, int gen) {
  if (!list) return nullptr;
  for (PdfOutlineItem* item : *list) {
    if (item->getSelfNum() == num && (gen < 0 || item->getSelfGen() == gen)) return item;
    PdfOutlineItem* found = findIn(item->getKids(), num, gen);
    if (found) return found;
  }
  return nullptr;
}

PdfOutlineItem* findOutlineItem(int num, int gen, PdfDocument* doc) {
  PdfOutline* outline = doc ? doc->getOutline() : nullptr;
  return outline ? findIn(outline->getItems(), num, gen) : nullptr;
}
