#include "panels/document/COutlineEditor.h"

#include <algorithm>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

PdfDict* dictOf(XPDObj* object) {
  return object && object->value && object->value->isDict() ? object->value->getDict() : nullptr;
}

// Points the key at a writer object: it follows the object whatever number the save gives it.
void setLink(XPDObj* target, const char* key, XPDObj* to) {
  PdfObject v;
  dictOf(target)->set(key, v.makeXPDObj(to));
}

// Points the key at an entry by its object number in the document.
void setRef(XPDObj* target, const char* key, CrossRefTable* table, PdfOutlineItem* item) {
  PdfObject v;
  table->makeRef(item->getSelfNum(), item->getSelfGen(), &v);
  dictOf(target)->set(key, &v);
}

void setCount(XPDObj* target, int count) {
  PdfObject v;
  dictOf(target)->set("Count", v.makeInt(count));
}

void removeKey(XPDObj* target, const char* key) { dictOf(target)->remove(key); }

class DocumentLock {
public:
  explicit DocumentLock(PdfDocument* docA) : doc(docA) { doc->lock(); }
  ~DocumentLock() { doc->unlock(); }
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

private:
  PdfDocument* doc;
};

int indexIn(const std::vector<PdfOutlineItem*>& list, PdfOutlineItem* item) {
  auto it = std::find(list.begin(), list.end(), item);
  return it == list.end() ? -1 : (int)(it - list.begin());
}

// The ancestors above an open entry whose /Count a change of its children rewrites: up while
// they are open, the first closed one included; atTop when every one was open, so that the
// outline dictionary's /Count changes too. Walked without recursion: outlines nest as deep as
// a file likes.
struct CountWalk {
  std::vector<PdfOutlineItem*> items;
  bool atTop = false;
};

CountWalk countWalkAbove(PdfOutlineItem* from) {
  CountWalk walk;
  for (PdfOutlineItem* a = from->getParent();; a = a->getParent()) {
    if (!a) {
      walk.atTop = true;
      break;
    }
    walk.items.push_back(a);
    if (!a->isOpen()) break;
  }
  return walk;
}

}  // namespace

int COutlineEditor::Bind(PdfDocument* doc, XPDUpdater* updaterA) {
  document = doc;
  updater = updaterA;
  writer = updaterA ? updaterA->writer : nullptr;
  outline = doc && doc->isOk() ? doc->getOutline() : nullptr;
  return 1;
}

bool COutlineEditor::usable() const { return document && document->isOk() && writer; }

XPDObj* COutlineEditor::heldObject(PdfOutlineItem* item) {
  if (!item || item->getSelfNum() <= 0) return nullptr;
  XPDObj* object = writer->getObject(item->getSelfNum(), item->getSelfGen());
  return dictOf(object) ? object : nullptr;
}

XPDObj* COutlineEditor::outlineObject() {
  if (!outline || outline->getOutlinesNum() <= 0) return nullptr;
  XPDObj* object = writer->getObject(outline->getOutlinesNum(), outline->getOutlinesGen());
  return dictOf(object) ? object : nullptr;
}

int COutlineEditor::RenameItem(PdfOutlineItem* entry, const wchar_t* title) {
  if (!usable() || !entry || !title) return 0;
  DocumentLock lock(document);
  XPDObj* held = heldObject(entry);
  if (!held) return 0;
  ByteString* text = makePdfTextString(title, nullptr);
  entry->setTitle(text->copy());
  PdfObject v;
  dictOf(held)->set("Title", v.makeString(text));
  return 1;
}

int COutlineEditor::MoveItem(PdfOutlineItem* entry, PdfOutlineItem* newParent, int position) {
  if (!usable() || !outline || !entry || entry == newParent) return 0;
  DocumentLock lock(document);
  CrossRefTable* table = document->getXRef();

  PdfOutlineItem* oldParent = entry->getParent();
  std::vector<PdfOutlineItem*>* oldList = oldParent ? oldParent->getKids() : outline->getItems();
  int oldIndex = oldList ? indexIn(*oldList, entry) : -1;
  if (oldIndex < 0) return 0;
  // The new parent must be an entry of this outline and must not lie in the entry's subtree.
  if (newParent) {
    PdfOutlineItem* top = newParent;
    for (PdfOutlineItem* a = newParent; a; a = a->getParent()) {
      if (a == entry) return 0;
      top = a;
    }
    std::vector<PdfOutlineItem*>* items = outline->getItems();
    if (!items || indexIn(*items, top) < 0) return 0;
  }
  const int n = (int)oldList->size();
  if (position < 0) position = 0;
  if (newParent == oldParent) {
    if (position > n) position = n;
    // Before or after itself: the order would not change.
    if (position == oldIndex || position == oldIndex + 1) return 0;
  }

  // What the move will write is known before any writer object is made: the outline
  // dictionary is written when the top level's ends or the visible count change, and one that
  // has no object of its own (direct in the catalog) refuses such a move untouched.
  const bool outlineWritable = outline->getOutlinesNum() > 0;
  bool endsChange = false;
  std::vector<PdfOutlineItem*>* newList = nullptr;
  int m = 0, at = 0;
  bool newParentWasEmpty = false;
  CountWalk oldWalk, newWalk;
  if (newParent == oldParent) {
    endsChange = oldIndex == 0 || oldIndex == n - 1 || position == 0 || position == n;
    if (endsChange && !oldParent && !outlineWritable) return 0;
  } else {
    if (newParent && !newParent->getKids() && newParent->getFirstRef()->isRef()) newParent->open();
    newList = newParent ? newParent->getKids() : outline->getItems();
    m = newList ? (int)newList->size() : 0;
    at = std::min(position, m);
    // A new parent without children opens with its first child, as the panel shows it.
    newParentWasEmpty = newParent && m == 0;
    if (oldParent && oldParent->isOpen()) oldWalk = countWalkAbove(oldParent);
    if (newParent && (newParent->isOpen() || newParentWasEmpty)) newWalk = countWalkAbove(newParent);
    if ((!oldParent || !newParent || oldWalk.atTop || newWalk.atTop) && !outlineWritable) return 0;
  }

  XPDObj* h = heldObject(entry);
  if (!h) return 0;
  PdfOutlineItem* oldPrev = oldIndex > 0 ? (*oldList)[oldIndex - 1] : nullptr;
  PdfOutlineItem* oldNext = oldIndex + 1 < n ? (*oldList)[oldIndex + 1] : nullptr;
  XPDObj* p = oldPrev ? heldObject(oldPrev) : nullptr;
  XPDObj* nx = oldNext ? heldObject(oldNext) : nullptr;
  if ((oldPrev && !p) || (oldNext && !nx)) return 0;
  // The entry's old neighbours close the gap it leaves; its new ones take it in.
  auto closeGap = [&] {
    if (p) nx ? setLink(p, "Next", nx) : removeKey(p, "Next");
    if (nx) p ? setLink(nx, "Prev", p) : removeKey(nx, "Prev");
  };
  auto linkBetween = [&](XPDObj* prev, XPDObj* next) {
    if (prev) {
      setLink(prev, "Next", h);
      setLink(h, "Prev", prev);
    } else {
      removeKey(h, "Prev");
    }
    if (next) {
      setLink(next, "Prev", h);
      setLink(h, "Next", next);
    } else {
      removeKey(h, "Next");
    }
  };

  if (newParent == oldParent) {
    std::vector<PdfOutlineItem*> after(*oldList);
    after.erase(after.begin() + oldIndex);
    int at = position > oldIndex ? position - 1 : position;
    after.insert(after.begin() + at, entry);
    PdfOutlineItem* newPrev = at > 0 ? after[at - 1] : nullptr;
    PdfOutlineItem* newNext = at + 1 < n ? after[at + 1] : nullptr;
    XPDObj* p2 = newPrev ? heldObject(newPrev) : nullptr;
    XPDObj* n2 = newNext ? heldObject(newNext) : nullptr;
    XPDObj* parentObject = nullptr;
    if (endsChange) parentObject = oldParent ? heldObject(oldParent) : outlineObject();
    if ((newPrev && !p2) || (newNext && !n2) || (endsChange && !parentObject)) return 0;

    if (oldParent) {
      oldParent->removeKid(entry);
      oldParent->insertKid(at, entry);
    } else {
      outline->removeItem(entry);
      outline->insertItem(at, entry);
    }
    closeGap();
    // Link it to its new neighbours.
    linkBetween(p2, n2);
    if (endsChange) {
      setRef(parentObject, "First", table, after.front());
      setRef(parentObject, "Last", table, after.back());
      // The count goes with the ends it now describes: a list cut short by a damaged entry
      // would otherwise keep counting what can no longer be reached.
      setCount(parentObject, oldParent ? oldParent->recount() : outline->getVisibleCount());
    }
    return 1;
  }

  // A move to another parent. Every writer object the move writes is made before anything
  // changes, so that a move that cannot write all of them changes nothing.
  XPDObj* oldParentObject = oldParent ? heldObject(oldParent) : outlineObject();
  XPDObj* newParentObject = newParent ? heldObject(newParent) : outlineObject();
  if (!oldParentObject || !newParentObject) return 0;
  PdfOutlineItem* newPrev = at > 0 ? (*newList)[at - 1] : nullptr;
  PdfOutlineItem* newNext = at < m ? (*newList)[at] : nullptr;
  XPDObj* p2 = newPrev ? heldObject(newPrev) : nullptr;
  XPDObj* n2 = newNext ? heldObject(newNext) : nullptr;
  if ((newPrev && !p2) || (newNext && !n2)) return 0;
  std::vector<XPDObj*> oldWalkObjects, newWalkObjects;
  for (PdfOutlineItem* a : oldWalk.items) oldWalkObjects.push_back(heldObject(a));
  for (PdfOutlineItem* a : newWalk.items) newWalkObjects.push_back(heldObject(a));
  XPDObj* top = oldWalk.atTop || newWalk.atTop ? outlineObject() : nullptr;
  if (std::count(oldWalkObjects.begin(), oldWalkObjects.end(), nullptr) ||
      std::count(newWalkObjects.begin(), newWalkObjects.end(), nullptr) ||
      ((oldWalk.atTop || newWalk.atTop) && !top))
    return 0;

  auto writeWalk = [&](const CountWalk& walk, const std::vector<XPDObj*>& objects) {
    for (size_t i = 0; i < walk.items.size(); ++i) setCount(objects[i], walk.items[i]->recount());
    if (walk.atTop) setCount(top, outline->getVisibleCount());
  };

  // The source side.
  if (oldParent)
    oldParent->removeKid(entry);
  else
    outline->removeItem(entry);
  if (!oldList->empty()) {
    setRef(oldParentObject, "First", table, oldList->front());
    setRef(oldParentObject, "Last", table, oldList->back());
    closeGap();
  } else {
    removeKey(oldParentObject, "Count");
    removeKey(oldParentObject, "First");
    removeKey(oldParentObject, "Last");
  }
  int oldCount = oldParent ? oldParent->recount() : outline->getVisibleCount();
  if (oldCount != 0) setCount(oldParentObject, oldCount);
  writeWalk(oldWalk, oldWalkObjects);

  // The target side.
  if (newParentWasEmpty) newParent->setOpen(true);
  int index = newParent ? newParent->insertKid(at, entry) : outline->insertItem(at, entry);
  setCount(newParentObject, newParent ? newParent->recount() : outline->getVisibleCount());
  writeWalk(newWalk, newWalkObjects);
  newList = newParent ? newParent->getKids() : outline->getItems();
  if (index == 0) setLink(newParentObject, "First", h);
  if (index == (int)newList->size() - 1) setLink(newParentObject, "Last", h);
  setLink(h, "Parent", newParentObject);
  linkBetween(p2, n2);
  return 1;
}
