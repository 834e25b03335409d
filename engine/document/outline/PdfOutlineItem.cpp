#include "engine/document/outline/PdfOutlineItem.h"

#include <unordered_set>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/outline/PdfOutline.h"

PdfOutlineItem::PdfOutlineItem(PdfDict* dict, PdfDocument* docA, const PdfObject* selfRef)
    : doc(docA),
      xref(docA->getXRef()),
      title(nullptr),
      action(nullptr),
      parent(nullptr),
      count(0),
      open_(false),
      kids(nullptr),
      selfNum(0),
      selfGen(0) {
  if (selfRef && selfRef->isRef()) {
    selfNum = selfRef->getRefNum();
    selfGen = selfRef->getRefGen();
  }
  PdfObject obj;
  dict->lookup("Title", &obj);
  if (obj.isString()) title = obj.getString()->copy();
  obj.release();
  dict->lookup("Dest", &obj);
  if (!obj.isNull() && !obj.isNone()) {
    action = LinkAction::parseDest(&obj);
  } else {
    obj.release();
    dict->lookup("A", &obj);
    if (!obj.isNull() && !obj.isNone()) {
      PdfObject raw;
      dict->lookupRaw("A", &raw);
      action = LinkAction::parse(doc, &obj, &raw, nullptr, 0);
      raw.release();
    }
  }
  obj.release();
  dict->lookupRaw("First", &firstRef);
  dict->lookupRaw("Last", &lastRef);
  dict->lookup("Count", &obj);
  if (obj.isInt()) {
    count = obj.getInt();
    open_ = count > 0;
  }
  obj.release();
}

PdfOutlineItem::~PdfOutlineItem() {
  // The descendants are freed without recursion: a file may nest its items thousands deep.
  std::vector<std::vector<PdfOutlineItem*>*> lists;
  if (kids) lists.push_back(kids);
  kids = nullptr;
  while (!lists.empty()) {
    std::vector<PdfOutlineItem*>* list = lists.back();
    lists.pop_back();
    for (PdfOutlineItem* kid : *list) {
      if (kid->kids) lists.push_back(kid->kids);
      kid->kids = nullptr;
      delete kid;
    }
    delete list;
  }
  delete title;
  if (action) ReleaseSharedObject(action);
  firstRef.release();
  lastRef.release();
}

std::vector<PdfOutlineItem*>* PdfOutlineItem::readItemList(PdfObject* first, PdfObject* last,
                                                           PdfDocument* doc) {
  std::vector<PdfOutlineItem*>* list = new std::vector<PdfOutlineItem*>();
  if (!first->isRef() || !last->isRef()) return list;
  CrossRefTable* xref = doc->getXRef();
  PdfOutline* outline = doc->getOutline();
  // A First that returns to an item already read (the item itself, an ancestor) would nest the
  // outline without end, one level at each open: the list is empty.
  if (outline && outline->wasRead(first->getRefNum(), first->getRefGen())) {
    reportError(errSyntaxError, -1, "Loop detected in outline item list");
    return list;
  }
  std::unordered_set<long long> ownRefs;
  PdfObject current;
  first->copyTo(&current);
  while (true) {
    PdfObject obj;
    current.fetch(xref, &obj);
    if (!obj.isDict()) {
      obj.release();
      break;
    }
    PdfOutlineItem* item = new PdfOutlineItem(obj.getDict(), doc, &current);
    if (outline)
      outline->noteRead(item->selfNum, item->selfGen);
    else
      ownRefs.insert(((long long)item->selfNum << 32) | (unsigned)item->selfGen);
    PdfObject next;
    obj.getDict()->lookupRaw("Next", &next);
    obj.release();
    list->push_back(item);
    if (!next.isRef()) {
      next.release();
      break;
    }
    // A Next that returns to an item of this list, or to any item read so far (a parent, an
    // earlier branch), would repeat the outline forever: the list ends there. The outline
    // keeps every item read in a set, so the check costs the same for the 40,000th item as
    // for the first; a list read without an outline keeps its own.
    bool loop = outline
                    ? outline->wasRead(next.getRefNum(), next.getRefGen())
                    : ownRefs.count(((long long)next.getRefNum() << 32) | (unsigned)next.getRefGen()) != 0;
    if (loop) {
      reportError(errSyntaxError, -1, "Loop detected in outline item list");
      next.release();
      break;
    }
    current.release();
    next.copyTo(&current);
    next.release();
  }
  current.release();
  return list;
}

void PdfOutlineItem::setTitle(ByteString* newTitle) {
  delete title;
  title = newTitle;
}

bool PdfOutlineItem::hasKids() const { return (kids && !kids->empty()) || (!kids && firstRef.isRef()); }

void PdfOutlineItem::open() {
  if (kids) return;
  kids = readItemList(&firstRef, &lastRef, doc);
  for (PdfOutlineItem* kid : *kids) kid->parent = this;
  // A Count that disagrees with the children read is recounted, so that a view sized by it
  // shows the items that are there (a lying Count could ask for millions of rows).
  int sum = 0;
  for (PdfOutlineItem* kid : *kids) sum += 1 + (kid->firstRef.isRef() && kid->open_ ? kid->count : 0);
  if (count != (open_ ? sum : -sum) && !(count == 0 && sum == 0)) recount();
}

void PdfOutlineItem::readKidsIfNeeded() {
  if (firstRef.isRef() && !kids) open();
}

int PdfOutlineItem::recount() {
  readKidsIfNeeded();
  int sum = 0;
  if (kids) {
    for (PdfOutlineItem* kid : *kids) {
      sum += 1;
      if (kid->firstRef.isRef() && kid->open_) sum += kid->count;
    }
  }
  count = open_ ? sum : -sum;
  return count;
}

void PdfOutlineItem::refer(PdfObject* ref, PdfOutlineItem* item) {
  ref->release();
  xref->makeRef(item->selfNum, item->selfGen, ref);
}

int PdfOutlineItem::insertKid(int position, PdfOutlineItem* item) {
  readKidsIfNeeded();
  if (kids && !kids->empty()) {
    int n = (int)kids->size();
    if (position > 0) {
      if (position > n) position = n;
      if (position == n) refer(&lastRef, item);
    } else {
      position = 0;
      refer(&firstRef, item);
    }
    kids->insert(kids->begin() + position, item);
  } else if (kids) {
    refer(&firstRef, item);
    refer(&lastRef, item);
    position = 0;
    kids->push_back(item);
  } else {
    refer(&firstRef, item);
    refer(&lastRef, item);
    kids = new std::vector<PdfOutlineItem*>{item};
    open_ = true;
    count = 1;
    position = 0;
  }
  item->parent = this;
  recount();
  return position;
}

bool PdfOutlineItem::removeKid(PdfOutlineItem* item) {
  bool found = false;
  if (kids) {
    for (auto it = kids->begin(); it != kids->end(); ++it) {
      if (*it == item) {
        kids->erase(it);
        found = true;
        break;
      }
    }
    if (!kids->empty()) {
      refer(&firstRef, kids->front());
      refer(&lastRef, kids->back());
    }
  }
  item->parent = nullptr;
  recount();
  return found;
}
