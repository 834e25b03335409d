/*
 * Keeps a document's page bookmarks as item records in memory and carries edits of them into the
 * writer's objects. Bind reads the catalog's array and must come first; the edits then reach the
 * array through GetBookmarkArray and an item's dictionary through GetItemObject. Both turn a value
 * that sits directly in its container into a writer object the first time an edit needs one. Each
 * record remembers its element's index in the array, so code that adds or removes elements must
 * keep those indexes in step. The editing methods take the document lock themselves, while the
 * helpers they call do not.
 */
#include "panels/document/CTavroBookmarkList.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

const char kListKey[] = "TAVROBookmarks";

// Scoped, because the edits have early returns after taking the lock and each of them must give it
// back.
class ListLock {
public:
  explicit ListLock(PdfDocument* docA) : doc(docA) { doc->lock(); }
  ~ListLock() { doc->unlock(); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

private:
  PdfDocument* doc;
};

bool holdsArray(const XPDObj* object) { return object && object->value && object->value->isArray(); }
bool holdsDict(const XPDObj* object) { return object && object->value && object->value->isDict(); }

// A new container with the entries of src (their values copied), so that edits of the copy
// never reach an object the document or the writer shares.
void shallowCopy(CrossRefTable* xref, const PdfObject& src, PdfObject* out) {
  // The raw getters hand over a reference as a reference, so only the top level is duplicated: a
  // copied item's /P still names its page and does not hold the page's dictionary.
  if (src.isArray()) {
    out->makeArray(xref);
    for (int i = 0; i < src.getArray()->getLength(); ++i) {
      PdfObject item;
      src.getArray()->getRaw(i, &item);
      out->getArray()->add(&item);
    }
  } else if (src.isDict()) {
    out->makeDict(xref);
    for (int i = 0; i < src.getDict()->getLength(); ++i) {
      PdfObject value;
      src.getDict()->getValueRaw(i, &value);
      out->getDict()->set(src.getDict()->getKey(i), &value);
    }
  } else {
    src.copyTo(out);
  }
}

// Returns out so that the call can stand as the value argument of a dictionary's set. The
// components are written as given, without a range check.
PdfObject* colourArray(CrossRefTable* xref, double red, double green, double blue, PdfObject* out) {
  out->makeArray(xref);
  PdfObject v;
  out->getArray()->add(v.makeReal(red));
  out->getArray()->add(v.makeReal(green));
  out->getArray()->add(v.makeReal(blue));
  return out;
}

}  // namespace

CTavroBookmarkItem::~CTavroBookmarkItem() { delete title; }

// The colour starts at red (1, 0, 0), which stays when /C is missing or has not exactly three
// elements. A /P that names no object leaves pageNum as it was: 0 in a new item, which Bind then
// drops.
void CTavroBookmarkItem::Read(PdfDict* dict) {
  red = 1;
  green = 0;
  blue = 0;
  PdfObject v;
  // Looked up raw because the object number is wanted; a resolving lookup would give the page
  // dictionary instead.
  dict->lookupRaw("P", &v);
  if (v.isRef()) {
    pageNum = v.getRefNum();
    pageGen = v.getRefGen();
  } else if (v.isXPDObj() && v.getXPDObj()) {
    pageNum = v.getXPDObj()->origNum;
    pageGen = v.getXPDObj()->origGen;
  }
  v.release();
  dict->lookup("T", &v);
  if (v.isString()) {
    delete title;
    title = v.getString()->copy();
  }
  v.release();
  dict->lookup("C", &v);
  if (v.isArray() && v.getArray()->getLength() == 3) {
    double* components[3] = {&red, &green, &blue};
    for (int k = 0; k < 3; ++k) {
      PdfObject c;
      v.getArray()->get(k, &c);
      // A component that is no number keeps its default: [/X 0.5 0.5] reads as 1, 0.5, 0.5.
      if (c.isNum()) *components[k] = c.getNum();
      c.release();
    }
  }
  v.release();
}

CTavroBookmarkList::~CTavroBookmarkList() { freeItems(); }

void CTavroBookmarkList::freeItems() {
  if (!items) return;
  for (CTavroBookmarkItem* item : *items) delete item;
  delete items;
  items = nullptr;
}

void CTavroBookmarkList::Clear() {
  freeItems();
  document = nullptr;
  updater = nullptr;
  writer = nullptr;
}

// A document bound without an updater has no writer: its items can be read and searched, but the
// edits refuse.
bool CTavroBookmarkList::usable() const { return document && document->isOk() && writer; }

CTavroBookmarkItem* CTavroBookmarkList::GetItem(int index) const {
  return items && index >= 0 && index < (int)items->size() ? (*items)[(size_t)index] : nullptr;
}

bool CTavroBookmarkList::fetchCatalog(PdfObject* out) {
  // Set to null first, so that out holds a defined value on every return and the caller can
  // release it even after a failure.
  out->makeNull();
  CrossRefTable* xref = document ? document->getXRef() : nullptr;
  if (!xref) return false;
  xref->fetch(xref->rootNum, xref->rootGen, out);
  return out->isDict();
}

// Drops the items of the previous binding before anything can fail. The answer is 1 for a valid
// document even when it has no list; items is then null.
int CTavroBookmarkList::Bind(PdfDocument* doc, XPDUpdater* updaterA) {
  freeItems();
  document = doc;
  updater = updaterA;
  writer = updaterA ? updaterA->writer : nullptr;
  if (!doc || !doc->isOk()) return 0;
  CrossRefTable* xref = doc->getXRef();
  PdfObject catalog, raw, list;
  if (fetchCatalog(&catalog)) {
    catalog.getDict()->lookupRaw(kListKey, &raw);
    // A writer object stands for its value, a reference is fetched, anything else copied.
    raw.fetch(xref, &list);
  }
  const int length = list.isArray() ? list.getArray()->getLength() : 0;
  // Made for any array that is not empty, before its elements are checked, so HasItems can be true
  // while GetItemCount is 0.
  if (length > 0) items = new std::vector<CTavroBookmarkItem*>();
  for (int i = 0; i < length; ++i) {
    PdfObject element, value;
    list.getArray()->getRaw(i, &element);
    int num = 0, gen = 0;
    if (element.isRef()) {
      num = element.getRefNum();
      gen = element.getRefGen();
    } else if (element.isXPDObj() && element.getXPDObj()) {
      // An item an earlier edit gave an object of its own.
      num = element.getXPDObj()->origNum;
      gen = element.getXPDObj()->origGen;
    }
    element.fetch(xref, &value);
    if (value.isDict() && value.getDict()->hasType("TAVROBookmark")) {
      auto* item = new CTavroBookmarkItem;
      item->Read(value.getDict());
      // The index in the array, not in items, since skipped elements still take a place. With an
      // unusable element first and two good ones after it, items 0 and 1 get positions 1 and 2.
      item->position = i;
      item->objNum = num;
      item->objGen = gen;
      if (item->pageNum >= 1)
        items->push_back(item);
      else
        delete item;
    }
    value.release();
    element.release();
  }
  list.release();
  raw.release();
  catalog.release();
  return 1;
}

int CTavroBookmarkList::FindItemByPage(int page) {
  if (!items || !document || !document->isOk()) return -1;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || page < 1 || page > catalog->getNumPages()) return -1;
  const PdfRef* ref = catalog->getPageRef(page);
  if (!ref) return -1;
  // Object numbers only: a page object the writer renewed keeps its number.
  for (size_t i = 0; i < items->size(); ++i)
    if ((*items)[i]->pageNum == ref->num) return (int)i;
  return -1;
}

XPDObj* CTavroBookmarkList::GetBookmarkArray() {
  if (!writer) return nullptr;
  PdfObject catalog, raw;
  if (!fetchCatalog(&catalog)) {
    catalog.release();
    return nullptr;
  }
  catalog.getDict()->lookupRaw(kListKey, &raw);
  catalog.release();
  // The catalog may hold a link to a writer object, a reference, or the array itself. Only the
  // first two can yield an existing object; the last falls through to the copy below.
  XPDObj* found = raw.isXPDObj() ? raw.getXPDObj()
                  : raw.isRef()  ? writer->getObject(raw.getRefNum(), raw.getRefGen())
                                 : nullptr;
  if (holdsArray(found)) {
    raw.release();
    return found;
  }
  // A direct array (or anything that is no array, which has no items to keep) becomes an
  // object of the writer's that the catalog points at.
  CrossRefTable* xref = document->getXRef();
  // Checked before newObject, so that a catalog that cannot be written leaves no new array behind
  // that nothing points at.
  XPDObj* root = writer->getObject(xref->rootNum, xref->rootGen);
  if (!holdsDict(root)) {
    raw.release();
    return nullptr;
  }
  PdfObject value;
  if (raw.isArray())
    shallowCopy(xref, raw, &value);
  else
    value.makeArray(xref);
  raw.release();
  XPDObj* made = writer->newObject();
  made->setValue(&value);
  PdfObject link;
  root->value->getDict()->set(kListKey, link.makeXPDObj(made));
  return made;
}

XPDObj* CTavroBookmarkList::GetItemObject(CTavroBookmarkItem* item) {
  if (!item || !writer || !document) return nullptr;
  // The result may be null or hold something other than a dictionary, so the callers test it with
  // holdsDict.
  if (item->objNum > 0) return writer->getObject(item->objNum, item->objGen);
  XPDObj* array = GetBookmarkArray();
  if (!holdsArray(array) || item->position >= array->value->getArray()->getLength()) return nullptr;
  PdfArray* elements = array->value->getArray();
  PdfObject element;
  elements->get(item->position, &element);
  if (!element.isDict()) {
    element.release();
    return nullptr;
  }
  XPDObj* made = writer->newObject();
  PdfObject value;
  shallowCopy(document->getXRef(), element, &value);
  element.release();
  made->setValue(&value);
  // The new object goes in at the index just vacated, so no other item's position changes. The
  // copy has to be complete by now, because this drops the original element.
  elements->remove(item->position);
  PdfObject link;
  elements->insert(item->position, link.makeXPDObj(made));
  // Later edits of the item find the object it now has.
  item->objNum = made->origNum;
  item->objGen = made->origGen;
  return made;
}

int CTavroBookmarkList::AddItem(int page, const wchar_t* title, double red, double green, double blue) {
  if (!usable() || FindItemByPage(page) >= 0) return 0;
  ListLock lock(document);
  PdfCatalog* catalog = document->getCatalog();
  CrossRefTable* xref = document->getXRef();
  if (!catalog || catalog->getNumPages() < 1) return 0;
  if (page < 1 || page > catalog->getNumPages()) page = 1;
  const PdfRef* pageRef = catalog->getPageRef(page);
  // The page's reference is settled first, so that a page without one does not cause an array to
  // be created.
  XPDObj* array = pageRef ? GetBookmarkArray() : nullptr;
  if (!holdsArray(array)) return 0;

  PdfObject dict, v;
  dict.makeDict(xref);
  dict.getDict()->set("Type", v.makeName("TAVROBookmark"));
  xref->makeRef(pageRef->num, pageRef->gen, &v);
  dict.getDict()->set("P", &v);
  if (title && *title) dict.getDict()->set("T", v.makeString(makePdfTextString(title, nullptr)));
  // One negative component is enough to leave /C out; the item then shows the default red that
  // Read sets.
  if (red >= 0 && green >= 0 && blue >= 0) dict.getDict()->set("C", colourArray(xref, red, green, blue, &v));

  auto* item = new CTavroBookmarkItem;
  // Read while dict is still held here, before setValue passes it to the new object. Going through
  // Read gives the record the same fields a later Bind would find.
  item->Read(dict.getDict());
  XPDObj* made = writer->newObject();
  made->setValue(&dict);
  PdfObject link;
  array->value->getArray()->add(link.makeXPDObj(made));
  // Appending shifts no other element. The position can be larger than the item's index in items
  // when the array has elements that Bind skipped.
  item->position = array->value->getArray()->getLength() - 1;
  item->objNum = made->origNum;
  item->objGen = made->origGen;
  if (!items) items = new std::vector<CTavroBookmarkItem*>();
  items->push_back(item);
  return made->origNum;
}

// The caller has checked the index and that the list is usable; nothing is checked again here.
void CTavroBookmarkList::removeAt(int index) {
  CTavroBookmarkItem* item = (*items)[(size_t)index];
  XPDObj* array = GetBookmarkArray();
  if (holdsArray(array)) array->value->getArray()->remove(item->position);
  // An element that names the catalog, the array itself or a page is no object of the item's
  // own: only a hostile file makes one, and removing it would take the document apart.
  CrossRefTable* xref = document->getXRef();
  PdfCatalog* catalog = document->getCatalog();
  const bool isRoot = item->objNum == xref->rootNum && item->objGen == xref->rootGen;
  const bool isArray = array && item->objNum == array->origNum && item->objGen == array->origGen;
  const bool isPage = item->objGen >= 0 && catalog && catalog->findPage(item->objNum, item->objGen) != 0;
  // An item still direct in the array has objNum 0 and went with its element, so there is no
  // object to remove.
  if (item->objNum > 0 && !isRoot && !isArray && !isPage) writer->removeObject(item->objNum, item->objGen);
  items->erase(items->begin() + index);
  // Elements behind the removed one moved down by one: with positions 0, 2, 3, removing the item
  // at 2 leaves 0 and 2. The item is deleted only afterwards because its position is compared
  // here.
  for (CTavroBookmarkItem* other : *items)
    if (other->position > item->position) --other->position;
  delete item;
}

// The answer is 0 whether or not an item was removed; GetItemCount shows the difference.
int CTavroBookmarkList::RemoveItem(int index) {
  if (!usable() || !items || index < 0 || index >= (int)items->size()) return 0;
  ListLock lock(document);
  removeAt(index);
  return 0;
}

int CTavroBookmarkList::RemoveStale() {
  if (!items) return 0;
  if (!usable()) return 1;
  ListLock lock(document);
  PdfCatalog* catalog = document->getCatalog();
  // Runs from the end because removeAt erases from items; the indexes still to be visited stay
  // valid.
  for (int i = (int)items->size() - 1; i >= 0; --i) {
    CTavroBookmarkItem* item = (*items)[(size_t)i];
    if (!catalog || catalog->findPage(item->pageNum, item->pageGen) == 0) removeAt(i);
  }
  return 1;
}

int CTavroBookmarkList::SetItemTitle(int index, const wchar_t* title) {
  CTavroBookmarkItem* item = GetItem(index);
  if (!item || !usable()) return 0;
  ListLock lock(document);
  XPDObj* object = GetItemObject(item);
  if (!holdsDict(object)) return 0;
  // A null title is written like an empty one: /T is set, whereas AddItem leaves it out.
  ByteString* text = makePdfTextString(title ? title : L"", nullptr);
  PdfObject v;
  // The dictionary gets a copy and the item keeps text itself, since the item deletes its title on
  // its own.
  object->value->getDict()->set("T", v.makeString(text->copy()));
  delete item->title;
  item->title = text;
  return 1;
}

int CTavroBookmarkList::SetItemColor(int index, double red, double green, double blue) {
  CTavroBookmarkItem* item = GetItem(index);
  if (!item || !usable()) return 0;
  ListLock lock(document);
  XPDObj* object = GetItemObject(item);
  if (!holdsDict(object)) return 0;
  PdfDict* dict = object->value->getDict();
  // Removed first, so that a negative component clears the colour instead of leaving the old one
  // in the dictionary.
  dict->remove("C");
  if (red >= 0 && green >= 0 && blue >= 0) {
    PdfObject v;
    dict->set("C", colourArray(document->getXRef(), red, green, blue, &v));
  }
  // The item takes the values as passed, negative ones included; the default red returns only when
  // the dictionary is read again.
  item->red = red;
  item->green = green;
  item->blue = blue;
  return 1;
}
