#pragma once
#include <vector>

#include "engine/core/objects/PdfObject.h"

class ByteString;
class CrossRefTable;
class LinkAction;
class PdfDict;
class PdfDocument;

// One outline (bookmark) item. Its children are read on first need and then kept; inserting
// and removing children keeps First, Last and Count consistent in memory, so that an editor
// can write the outline back.
class PdfOutlineItem {
public:
  // From the item's dictionary; selfRef is its own reference (may be null).
  PdfOutlineItem(PdfDict* dict, PdfDocument* doc, const PdfObject* selfRef);
  ~PdfOutlineItem();
  PdfOutlineItem(const PdfOutlineItem&) = delete;
  PdfOutlineItem& operator=(const PdfOutlineItem&) = delete;

  // The sibling chain from first (a new list, caller owns the items). The chain ends at a
  // missing or non-reference Next, or where Next returns to an item already read.
  static std::vector<PdfOutlineItem*>* readItemList(PdfObject* first, PdfObject* last, PdfDocument* doc);

  // Reads the children on first call (their parent is this item); a Count that disagrees
  // with them is recounted.
  void open();
  // Count recomputed: the children plus the counts of open children; negative when closed.
  int recount();
  // Inserts a child (taking it over) at a position clamped to 0..children; answers it.
  int insertKid(int position, PdfOutlineItem* item);
  // Takes a child out (the caller owns it again); true when it was a child.
  bool removeKid(PdfOutlineItem* item);

  const ByteString* getTitle() const { return title; }
  // Takes the new title over (a PDF text string; null clears it).
  void setTitle(ByteString* newTitle);
  // The item's action: its Dest as a go-to, else its A; null when neither is usable.
  LinkAction* getAction() const { return action; }
  PdfObject* getFirstRef() { return &firstRef; }
  PdfObject* getLastRef() { return &lastRef; }
  PdfOutlineItem* getParent() const { return parent; }
  int getCount() const { return count; }
  bool isOpen() const { return open_; }
  void setOpen(bool value) { open_ = value; }
  bool hasKids() const;
  std::vector<PdfOutlineItem*>* getKids() const { return kids; }
  int getSelfNum() const { return selfNum; }
  int getSelfGen() const { return selfGen; }

private:
  PdfDocument* doc;
  CrossRefTable* xref;
  ByteString* title;   // as stored (a PDF text string), may be null
  LinkAction* action;  // shared; released with the item
  PdfObject firstRef, lastRef;
  PdfOutlineItem* parent;
  int count;
  bool open_;
  std::vector<PdfOutlineItem*>* kids;  // owned, null until read
  int selfNum, selfGen;

  void readKidsIfNeeded();
  void refer(PdfObject* ref, PdfOutlineItem* item);
};
