// The update layer's page operations: copying objects and pages between documents, editing the
// page tree (insert, remove, reparent, rebuild) and duplicating pages inside one document.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"
#include "writer/encoders/CEncoder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Size in bytes of the buffer through which copyStreamBytes moves stream data. It limits the
// memory a copy needs at one time, not the size of the stream: 100000 bytes pass as 40960, 40960
// and 18080 when each read fills the buffer.
const int copyPieceSize = 40960;
// Direct arrays and dictionaries nest at most this deep in a copy; deeper values copy as null.
const int maxCopyDepth = 100;
// Page trees are walked at most this many levels up or down.
const int maxTreeDepth = 64;

// Only the addresses of these two bytes matter. They give two pointer values that no real XPDObj
// can have, so a mark slot can hold a verdict in place of a copy. Such a pointer must be compared
// before it is followed, as copyReference and copyMarkOf do.
char excludedTag, selfTag;
// Mark values besides a copy: the object copies as null, or as the same reference (a page
// duplicated inside its own document keeps pointing at the same pages).
XPDObj* const excludedMark = (XPDObj*)&excludedTag;
XPDObj* const selfMark = (XPDObj*)&selfTag;

// Packs an object number and generation into one map key, the number in the upper 32 bits. The
// cast to unsigned keeps a negative generation from spreading its sign over the number: without
// it, every number with generation -1 would give the key -1. Object 2 generation 0 gives
// 8589934592.
long long refKey(int num, int gen) { return ((long long)num << 32) | (unsigned)gen; }

// The list ends with a null pointer, and a null list counts as empty. CopyWalk relies on this when
// the caller gives no skip or shallow keys.
bool listHas(const char* const* list, const char* key) {
  for (; list && *list; ++list) {
    if (strcmp(*list, key) == 0) return true;
  }
  return false;
}

// Null when there is no object, it has no value yet or the value is not a dictionary, so one test
// of the result covers all three cases. The pointer leads into the held object itself: entries set
// through it change what the writer holds.
PdfDict* heldDict(XPDObj* o) { return o && o->value && o->value->isDict() ? o->value->getDict() : nullptr; }

// A value can point at an object in two ways: as a plain reference by number, or as a pointer to
// an object held by the writer. Tree walks and copies must accept both, because edits in this
// layer put held objects where references stood.
bool isIndirect(const PdfObject* v) { return v->isRef() || v->isXPDObj(); }

// Whether item (a reference or held object) stands for object ref.
bool namesObject(const PdfObject* item, PdfRef ref) {
  PdfRef r;
  return item->getSourceRef(&r) && r == ref;
}

// Writes the four numbers as a new direct array, so a box array that the entry named before,
// perhaps shared with other pages, is not changed.
void setBoxEntry(PdfDict* dict, const char* key, const double* box, CrossRefTable* xref) {
  PdfObject array, item;
  array.makeArray(xref);
  for (int i = 0; i < 4; ++i) array.getArray()->add(item.makeReal(box[i]));
  dict->set(key, &array);
}

// The comparison is exact, without tolerance. Boxes that differ only by rounding count as
// different, which at worst writes an entry that could have been left out.
bool sameBoxes(const double* a, const double* b) {
  for (int i = 0; i < 4; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// An array of another length, or one holding anything but numbers, is unequal to every box.
// reparentPage then writes the page's own box instead of relying on a malformed inherited one.
bool boxArrayEquals(const PdfObject* array, const double* box) {
  if (!array->isArray() || array->getArray()->getLength() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    PdfObject v;
    array->getArray()->get(i, &v);
    bool same = v.isNum() && v.getNum() == box[i];
    v.release();
    if (!same) return false;
  }
  return true;
}

void setIntEntry(PdfDict* dict, const char* key, int value) {
  PdfObject v;
  dict->set(key, v.makeInt(value));
}

void setHeldEntry(PdfDict* dict, const char* key, XPDObj* object) {
  PdfObject v;
  dict->set(key, v.makeXPDObj(object));
}

// The value of key found first walking up from node (a reference or held object) through
// "Pages" nodes; null when none. The walk ends at a cycle or the depth cap.
void findInheritedAttr(PdfObject* out, const PdfObject* node, CrossRefTable* xref, const char* key) {
  out->makeNull();
  PdfObject current;
  node->copyTo(&current);
  std::unordered_set<long long> seen;
  // A direct value or a missing Parent ends the loop. The parent is read raw at the bottom so that
  // its reference is still there to be checked for a cycle; a resolved dictionary would no longer
  // tell which object it was.
  while (isIndirect(&current)) {
    PdfRef r;
    if (!current.getSourceRef(&r) || !seen.insert(refKey(r.num, r.gen)).second ||
        (int)seen.size() > maxTreeDepth)
      break;
    PdfObject dict;
    current.fetch(xref, &dict);
    current.release();
    if (!dict.isDictOfType("Pages")) {
      dict.release();
      break;
    }
    PdfObject v;
    dict.getDict()->lookup(key, &v);
    if (!v.isNull() && !v.isNone()) {
      *out = v;
      dict.release();
      return;
    }
    v.release();
    dict.getDict()->lookupRaw("Parent", &current);
    dict.release();
  }
  current.release();
}

// The page tree nodes above a page, nearest first, from the page's raw Parent. False when the
// walk meets a cycle or goes too deep (reported), or a node is not a dictionary.
bool collectAncestors(XTavroWriter* writer, const PdfObject* parentRaw, std::vector<XPDObj*>* nodes) {
  // The nodes come from the writer as held objects, not as fetched values, so callers can change
  // Count and Kids in them directly. The order matters to them too: nodes[0] is the direct parent,
  // whose Kids must name the page, and the last entry is the top of the tree.
  PdfObject current;
  parentRaw->copyTo(&current);
  std::unordered_set<long long> seen;
  bool ok = true;
  while (isIndirect(&current)) {
    PdfRef r;
    current.getSourceRef(&r);
    if (!seen.insert(refKey(r.num, r.gen)).second || (int)seen.size() > maxTreeDepth) {
      reportError(errSyntaxError, -1, "Loop or excessive depth in the page tree at object {0:d}", r.num);
      ok = false;
      break;
    }
    XPDObj* node = writer->getObjectForRef(&current);
    PdfDict* dict = heldDict(node);
    if (!dict) {
      ok = false;
      break;
    }
    nodes->push_back(node);
    current.release();
    dict->lookupRaw("Parent", &current);
  }
  current.release();
  // A page whose Parent is missing or direct yields no nodes and counts as a failure, so callers
  // may use nodes[0] without a check after a true result.
  return ok && !nodes->empty();
}

// The index in node's Kids (resolved) of the item naming ref; -1 when none. kids receives
// the array (or null).
int findKid(XPDObj* node, PdfRef ref, PdfObject* kids) {
  // Kids is resolved here, so it may be an array object of its own. The items are read raw,
  // because only the reference tells which object an item is; a fetched page dictionary could not
  // be compared with ref. The caller must release kids or hand it on, also when the result is -1.
  heldDict(node)->lookup("Kids", kids);
  if (!kids->isArray()) return -1;
  PdfArray* a = kids->getArray();
  for (int i = 0; i < a->getLength(); ++i) {
    PdfObject item;
    a->getRaw(i, &item);
    bool hit = namesObject(&item, ref);
    item.release();
    if (hit) return i;
  }
  return -1;
}

}  // namespace

// The copy marks of one source and the references still to be copied.
class PageCopyMarks {
public:
  CrossRefTable* source = nullptr;
  std::unordered_map<long long, XPDObj*> byRef;       // source objects by number and generation
  std::unordered_map<XPDObj*, XPDObj*> byHeld;        // new objects of the source's writer
  std::deque<std::pair<PdfObject, XPDObj*>> pending;  // a reference or held object, its copy
  int active = 0;                                     // nesting of copyObject calls
  // Every page, or every page's annotation, of the source is excluded already: the marks are
  // made once per source, not once per copied page.
  bool pagesExcluded = false, annotsExcluded = false;

  // The mark slot of a source reference or held object; null when it cannot carry one.
  XPDObj** slot(const PdfObject* v, bool create) {
    // A held object that came from the document is filed under its number and generation, the same
    // key a plain reference to it gets. Both forms thus share one mark and lead to one copy. A new
    // object has no source generation and is filed by its address instead.
    if (v->isXPDObj()) {
      XPDObj* o = v->getXPDObj();
      if (!o) return nullptr;
      if (o->origGen < 0 || !o->doc) {
        auto it = byHeld.find(o);
        if (it != byHeld.end()) return &it->second;
        return create ? &byHeld[o] : nullptr;
      }
      return refSlot(o->origNum, o->origGen, create);
    }
    if (v->isRef()) return refSlot(v->getRefNum(), v->getRefGen(), create);
    return nullptr;
  }

private:
  // The pointer returned stays valid while other marks are added, since an unordered_map does not
  // move its elements when it grows. It is lost when the maps are cleared. A slot just created
  // holds null, which means not copied yet.
  XPDObj** refSlot(int num, int gen, bool create) {
    long long key = refKey(num, gen);
    auto it = byRef.find(key);
    if (it != byRef.end()) return &it->second;
    return create ? &byRef[key] : nullptr;
  }
};

// Marks belong to one source at a time. Asking for another source drops the earlier marks, so
// copying in turn from A, B and A copies the shared objects of A twice. While a copy is running
// the marks are not switched, as its queue still depends on them.
PageCopyMarks* XPDUpdater::marksFor(CrossRefTable* src) {
  if (!copyMarks) copyMarks = new PageCopyMarks();
  if (copyMarks->source != src && copyMarks->active == 0) {
    copyMarks->byRef.clear();
    copyMarks->byHeld.clear();
    copyMarks->source = src;
    copyMarks->pagesExcluded = copyMarks->annotsExcluded = false;
  }
  return copyMarks;
}

// Needed where marks from an earlier copy must not be reused although the source stays the same,
// as when a page is duplicated twice within one document. The next call of marksFor starts an
// empty set.
void XPDUpdater::clearCopyMarks() {
  delete copyMarks;
  copyMarks = nullptr;
}

// Without force an existing mark wins, so excluding pages does not undo a copy that is already
// recorded. With force the target replaces whatever is there, which is how a chosen page or
// annotation gets past its earlier exclusion.
void XPDUpdater::markCopied(CrossRefTable* src, const PdfObject* source, XPDObj* target, bool force) {
  XPDObj** slot = marksFor(src)->slot(source, true);
  if (slot && (force || !*slot)) *slot = target;
}

// Reports the mark without creating a slot. The two special marks come back as null, so a caller
// never receives a pointer it must not follow; excluded tells an excluded object from one that has
// no mark. With forget the slot is emptied, and the next copy of that object starts afresh.
XPDObj* XPDUpdater::copyMarkOf(CrossRefTable* src, const PdfObject* v, bool* excluded, bool forget) {
  XPDObj** slot = marksFor(src)->slot(v, false);
  XPDObj* mark = slot ? *slot : nullptr;
  *excluded = mark == excludedMark;
  if (slot && forget) *slot = nullptr;
  return mark == excludedMark || mark == selfMark ? nullptr : mark;
}

void XPDUpdater::markExcluded(CrossRefTable* src, const PdfObject* source) {
  markCopied(src, source, excludedMark, false);
}

// Page references lead from annotations, destinations and Parent entries into the whole source
// document. Without these marks, copying one page could draw in every other page through such
// links. Pages that already have a copy keep their mark, because markExcluded does not overwrite.
void XPDUpdater::excludePages(CrossRefTable* src, PdfCatalog* catalog) {
  if (!src || !catalog || marksFor(src)->pagesExcluded) return;
  marksFor(src)->pagesExcluded = true;
  for (int n = 1; n <= catalog->getNumPages(); ++n) {
    PdfRef* ref = catalog->getPageRef(n);
    // The catalog may not know the reference of a page that has not been loaded, so the page is
    // loaded and the reference asked for again. A page still without a valid number cannot be
    // marked and is passed over.
    if (!ref || ref->num <= 0) {
      catalog->getPage(n);
      ref = catalog->getPageRef(n);
    }
    if (!ref || ref->num <= 0) continue;
    PdfObject v;
    v.makeRef(ref->num, ref->gen);
    markExcluded(src, &v);
  }
}

// Keeps a link from one annotation to another from bringing along annotations that were not
// chosen. Annotations already copied keep their marks. Items written directly in the Annots array
// have no reference and so take no mark.
void XPDUpdater::excludePageAnnots(CrossRefTable* src, PdfCatalog* catalog) {
  if (!src || !catalog || marksFor(src)->annotsExcluded) return;
  marksFor(src)->annotsExcluded = true;
  for (int n = 1; n <= catalog->getNumPages(); ++n) {
    PdfRef* ref = catalog->getPageRef(n);
    if (!ref || ref->num <= 0) continue;
    PdfObject page, annots;
    src->fetch(ref->num, ref->gen, &page);
    if (page.isDictOfType("Page") && page.getDict()->lookup("Annots", &annots)->isArray()) {
      PdfArray* a = annots.getArray();
      for (int i = 0; i < a->getLength(); ++i) {
        PdfObject item;
        a->getRaw(i, &item);
        markExcluded(src, &item);
        item.release();
      }
    }
    annots.release();
    page.release();
  }
}

// What one walk of a copy does with what it meets. A deep walk follows references (the objects
// they name are copied once each, after the walk) and copies stream bytes; a shallow one keeps
// references as they are and leaves streams out (null). Both leave the skipped keys out of
// every dictionary and copy values nested deeper than maxCopyDepth as null; a deep walk copies
// the values of its shallow keys with a shallow walk.
struct XPDUpdater::CopyWalk {
  bool deep;
  const char* const* skip;
  const char* const* shallow;

  // Keys may be null, which gives a deep walk with nothing skipped and nothing shallow. The key
  // lists are only pointed to, so they must outlive the walk and the queue it fills; the callers
  // here use static arrays.
  static CopyWalk deepCopy(const CopyKeys* keys) {
    return {true, keys ? keys->skip : nullptr, keys ? keys->shallow : nullptr};
  }
  static CopyWalk shallowCopy(const char* const* skip) { return {false, skip, nullptr}; }
};

// Copies a value for use in this document. The direct part is built at once, while each reference
// in it becomes a held target object whose value is filled in before the outermost call returns. A
// caller outside any running copy can therefore look into the targets right away, as copyPage does
// with the resources. On missing input the result is null.
PdfObject* XPDUpdater::copyObject(CrossRefTable* src, const PdfObject* obj, PdfObject* out,
                                  const CopyKeys* keys) {
  out->makeNull();
  if (!writer || !document || !src || !obj) return out;
  PageCopyMarks* marks = marksFor(src);
  const CopyWalk walk = CopyWalk::deepCopy(keys);
  // The raised count keeps marksFor from switching sources during the walk and tells a nested call
  // to leave the queue to the outermost one.
  ++marks->active;
  out->release();
  copyWalk(src, obj, out, walk, 0);
  --marks->active;
  // References met on the way are copied here, one after another, so that long chains of
  // objects never deepen the stack.
  if (marks->active == 0) drainCopies(src, walk);
  return out;
}

// Works the queue off in the order the references were met. Copying one object may queue more, and
// the loop runs until none are left. The same walk is used for each of them, so skipped and
// shallow keys also apply deep inside the objects reached, not just to the value first passed in.
void XPDUpdater::drainCopies(CrossRefTable* src, const CopyWalk& walk) {
  PageCopyMarks* marks = copyMarks;
  ++marks->active;
  while (!marks->pending.empty()) {
    std::pair<PdfObject, XPDObj*> next = marks->pending.front();
    // The entry is taken out before its object is copied, because that copy appends to the same
    // queue. The target already exists and is already marked, so an object that refers back to
    // itself gets that target and is not queued again.
    marks->pending.pop_front();
    PdfObject value, copy;
    next.first.fetch(src, &value);
    copyWalk(src, &value, &copy, walk, 0);
    value.release();
    next.second->setValue(&copy);
  }
  --marks->active;
}

// Copies one value by its type. Depth counts direct nesting alone: a reference ends the descent,
// and the object it names starts again at 0 when the queue reaches it. The value first passed in
// has depth 0, so depth 100 is still copied and depth 101 becomes null.
void XPDUpdater::copyWalk(CrossRefTable* src, const PdfObject* obj, PdfObject* out, const CopyWalk& walk,
                          int depth) {
  if (depth > maxCopyDepth) {
    if (walk.deep) reportError(errSyntaxError, -1, "Objects nest too deeply to be copied");
    out->makeNull();
    return;
  }
  CrossRefTable* xref = document->getXRef();
  if (obj->isArray()) {
    out->makeArray(xref);
    PdfArray* a = obj->getArray();
    for (int i = 0; i < a->getLength(); ++i) {
      PdfObject item, copy;
      // Raw access is essential here: a resolved item would lose its reference, and an object used
      // in several places would be copied into each of them.
      a->getRaw(i, &item);
      copyWalk(src, &item, &copy, walk, depth + 1);
      item.release();
      out->getArray()->add(&copy);
    }
  } else if (obj->isDict()) {
    out->makeDict(xref);
    const CopyWalk shallowWalk = CopyWalk::shallowCopy(walk.skip);
    PdfDict* d = obj->getDict();
    for (int i = 0; i < d->getLength(); ++i) {
      const char* key = d->getKey(i);
      if (listHas(walk.skip, key)) continue;
      PdfObject item, copy;
      d->getValueRaw(i, &item);
      // Below a shallow key the whole value is walked shallowly, including its nested
      // dictionaries, so references keep their numbers. That has meaning only when source and
      // target are the same document. The skip list stays in force there.
      copyWalk(src, &item, &copy, listHas(walk.shallow, key) ? shallowWalk : walk, depth + 1);
      item.release();
      out->getDict()->set(key, &copy);
    }
  } else if (obj->isStream()) {
    if (walk.deep) {
      copyStreamBytes(src, obj, out, walk, depth);
    } else {
      out->makeNull();
    }
  } else if (walk.deep && isIndirect(obj)) {
    copyReference(src, obj, out);
  } else {
    obj->copyTo(out);
  }
}

// Turns a source reference into a held object of this document, making that object on the first
// meeting and naming it again on later ones. The outcome depends on the mark: excluded gives null,
// the self mark keeps the reference, a copy is reused if the writer still has it, and anything
// else gets a new target and a place in the queue.
void XPDUpdater::copyReference(CrossRefTable* src, const PdfObject* obj, PdfObject* out) {
  out->makeNull();
  if (obj->isXPDObj() && (!obj->getXPDObj() || obj->getXPDObj()->state < 0)) return;
  // Object 0 is not a usable object, and numbers at or beyond the source's table size name
  // nothing, so both copy as null. With a size of 50, references 1 to 49 go on.
  if (obj->isRef() && (obj->getRefNum() < 1 || obj->getRefNum() >= src->size)) return;
  PageCopyMarks* marks = marksFor(src);
  XPDObj** slot = marks->slot(obj, true);
  if (!slot) return;
  XPDObj* mark = *slot;
  if (mark == excludedMark) return;
  if (mark == selfMark) {
    obj->copyTo(out);
    return;
  }
  if (mark) {
    // A copy removed since (an edit replaced it) counts as not copied.
    bool alive = mark->origGen < 0
                     ? writer->findObject(mark->origNum, -1, nullptr, false) == mark
                     : writer->findObject(mark->origNum, mark->origGen, document, false) == mark;
    if (alive) {
      out->makeXPDObj(mark);
      return;
    }
  }
  // The mark is set before anything of the object is copied. This ends cycles: if A names B and B
  // names A, the second meeting with A finds the mark and uses the same target.
  XPDObj* target = writer->newObject();
  *slot = target;
  PdfObject source;
  obj->copyTo(&source);
  marks->pending.emplace_back(source, target);
  out->makeXPDObj(target);
}

// Builds a new stream from the source's dictionary and its stored bytes. If the encoder cannot be
// started, a write falls short or the stream cannot be finished, out stays null, so callers must
// check that they got a stream.
void XPDUpdater::copyStreamBytes(CrossRefTable* src, const PdfObject* obj, PdfObject* out,
                                 const CopyWalk& walk, int depth) {
  out->makeNull();
  Stream* s = obj->getStream();
  PdfDict* sd = s ? s->getDictionary() : nullptr;
  if (!sd) return;
  PdfObject dict;
  dict.makeDict(document->getXRef());
  for (int i = 0; i < sd->getLength(); ++i) {
    const char* key = sd->getKey(i);
    if (strcmp(key, "Length") == 0) continue;  // the copy's own length is set when it is made
    PdfObject item, copy;
    sd->getValueRaw(i, &item);
    if (listHas(walk.skip, key)) {
      item.release();
      continue;
    }
    // Without a source (a stream duplicated inside its own document) the dictionary's
    // references stay as they are.
    copyWalk(src, &item, &copy, src ? walk : CopyWalk::shallowCopy(nullptr), depth + 1);
    item.release();
    dict.getDict()->set(key, &copy);
  }
  CEncoder* chain = beginFlateStream(&dict, 0);
  if (!chain) return;
  // The bytes as stored (decrypted, still encoded): nothing is decoded and encoded again.
  Stream* raw = undecodedSource(s);
  raw->reset();
  char* piece = new char[copyPieceSize];
  bool ok = true;
  for (;;) {
    int got = raw->readBlock(piece, copyPieceSize);
    if (got <= 0) break;
    // A short write means that bytes were lost, so the whole stream is abandoned instead of being
    // stored cut off. A read that returns nothing simply ends the loop.
    if (chain->write(piece, got) != got) {
      ok = false;
      break;
    }
  }
  delete[] piece;
  raw->close();
  if (!ok) {
    abortStream(chain);
    return;
  }
  Stream* made = finishStream(chain);
  if (made) out->makeStream(made);
}

// Gives new arrays and dictionaries whose references still name the same objects. It serves to
// change a container without touching one that others share, and it sets no marks. Since
// references are not translated, the value must come from this document. A stream passed directly
// becomes null.
PdfObject* XPDUpdater::copyObjectShallow(CrossRefTable* src, const PdfObject* obj, PdfObject* out,
                                         const char* const* skip) {
  out->makeNull();
  if (!document || !obj) return out;
  out->release();
  copyWalk(src, obj, out, CopyWalk::shallowCopy(skip), 0);
  return out;
}

// Walks up the source page's ancestors and adds what destResources lacks, category by category.
// Because the walk starts at the nearest node and skips names already present, the page's own
// entry beats an inherited one and a near ancestor beats a far one. The result is 1 when anything
// is missing, not a count. With apply false nothing is changed or copied, which lets copyPage ask
// first whether a merge is needed.
int XPDUpdater::mergeInheritedResources(CrossRefTable* src, PdfObject* srcPageDict, PdfObject* destResources,
                                        bool apply) {
  if (!srcPageDict->isDict() || !destResources->isDict()) return 0;
  int added = 0;
  PdfObject current;
  srcPageDict->getDict()->lookupRaw("Parent", &current);
  std::unordered_set<long long> seen;
  while (isIndirect(&current)) {
    PdfRef r;
    current.getSourceRef(&r);
    if (!seen.insert(refKey(r.num, r.gen)).second || (int)seen.size() > maxTreeDepth) break;
    PdfObject node, resources;
    current.fetch(src, &node);
    current.release();
    if (!node.isDictOfType("Pages")) {
      node.release();
      break;
    }
    node.getDict()->lookup("Resources", &resources);
    PdfDict* r2 = resources.isDict() ? resources.getDict() : nullptr;
    for (int i = 0; r2 && i < r2->getLength(); ++i) {
      const char* category = r2->getKey(i);
      PdfObject theirs, ours;
      r2->getValue(i, &theirs);
      destResources->getDict()->lookup(category, &ours);
      int gained = 0;
      if (theirs.isDict()) {
        if (!ours.isDict()) {
          ours.release();
          ours.makeDict(document->getXRef());
        }
        PdfDict* t = theirs.getDict();
        // Names are merged one at a time. If the page's Font has F1 and the ancestor's has F1 and
        // F2, only F2 is added, and F1 keeps the page's meaning. An entry that is present but null
        // counts as missing.
        for (int k = 0; k < t->getLength(); ++k) {
          PdfObject have;
          ours.getDict()->lookupRaw(t->getKey(k), &have);
          bool missing = have.isNull() || have.isNone();
          have.release();
          if (!missing) continue;
          ++gained;
          if (!apply) continue;
          PdfObject item, copy;
          t->getValueRaw(k, &item);
          copyObject(src, &item, &copy);
          item.release();
          ours.getDict()->set(t->getKey(k), &copy);
        }
      } else if (theirs.isArray()) {
        if (!ours.isArray()) {
          ours.release();
          ours.makeArray(document->getXRef());
        }
        PdfArray* t = theirs.getArray();
        for (int k = 0; k < t->getLength(); ++k) {
          PdfObject item;
          t->getRaw(k, &item);
          bool held = false;
          // Only names are compared, as in a ProcSet list: with [/PDF] present, an inherited [/PDF
          // /Text] adds just /Text. An item that is not a name is taken as missing and is
          // appended.
          for (int j = 0; item.isName() && j < ours.getArray()->getLength(); ++j) {
            PdfObject h;
            ours.getArray()->getRaw(j, &h);
            held = held || h.isName(item.getName());
            h.release();
          }
          if (!held && apply) {
            PdfObject copy;
            copyObject(src, &item, &copy);
            ours.getArray()->add(&copy);
          }
          gained += held ? 0 : 1;
          item.release();
        }
      }
      // The category is set again even if it was there before, because ours may be a dictionary or
      // array made just above for a category the page did not have. A successful set hands ours
      // over; the other two branches release it.
      if (gained > 0 && apply) {
        destResources->getDict()->set(category, &ours);
        added = 1;
      } else if (gained > 0) {
        ours.release();
        added = 1;
      } else {
        ours.release();
      }
      theirs.release();
    }
    resources.release();
    node.getDict()->lookupRaw("Parent", &current);
    node.release();
  }
  current.release();
  return added;
}

namespace {

// The page keys that copyPage handles itself or that belong to the page's place in its own
// document: the tree, the drawing (resources, contents, boxes, rotation), the annotations
// (copyPageAnnots), the article beads (they point into the source's threads) and the
// structure parents (an index into the source's structure tree, which is not copied: the
// copy carries no structure rather than a number that means another page's in the target).
bool copiedApart(const char* key) {
  static const char* const keys[] = {"Type",    "Parent",   "Resources",    "Contents", "MediaBox",
                                     "CropBox", "BleedBox", "TrimBox",      "ArtBox",   "Rotate",
                                     "Annots",  "B",        "StructParents"};
  for (const char* k : keys) {
    if (strcmp(k, key) == 0) return true;
  }
  return false;
}

}  // namespace

// Replaces the target page's remaining entries with the source's, in two passes: first the old
// ones go, then the copies come in. The order matters, since removing afterwards would also take
// out the new values. The target's Annots and B entries are left alone, as copyPageAnnots deals
// with the annotations.
void XPDUpdater::copyOtherPageKeys(CrossRefTable* srcXref, PdfDict* sp, PdfDict* dest) {
  // What the target page had of its own goes first: the page now shows the source page, and
  // a group, unit or action left from the old page would change how the new one is drawn.
  std::vector<std::string> stale;
  for (int i = 0; i < dest->getLength(); ++i) {
    const char* key = dest->getKey(i);
    // StructParents is on the list of keys not copied, yet the target's own value must go as well:
    // its number describes the content that has just been replaced. The keys are gathered before
    // any is removed, since removal would disturb the positions the loop counts through.
    if (!copiedApart(key) || strcmp(key, "StructParents") == 0) stale.push_back(key);
  }
  for (const std::string& key : stale) {
    PdfObject raw;
    dest->lookupRaw(key.c_str(), &raw);
    if (isIndirect(&raw)) writer->removeObject(&raw);
    raw.release();
    dest->remove(key.c_str());
  }
  // Every other key goes with the page: UserUnit, Group, Tabs, AA, BoxColorInfo, PieceInfo,
  // LastModified, Metadata, Thumb, Trans, Dur, SeparationInfo, VP and whatever else a page
  // holds beside its resources and contents.
  for (int i = 0; i < sp->getLength(); ++i) {
    const char* key = sp->getKey(i);
    if (copiedApart(key)) continue;
    PdfObject raw, copy;
    sp->getValueRaw(i, &raw);
    copyObject(srcXref, &raw, &copy);
    raw.release();
    // A value can copy as null when it refers to an excluded page. A null entry means the same as
    // no entry in a PDF dictionary, so it is left out.
    if (copy.isNull() || copy.isNone()) {
      copy.release();
      continue;
    }
    dest->set(key, &copy);
  }
}

// Replaces the content of an existing page; it does not add one. Both the stored page dictionary
// and the open page object are brought up to date, so the change shows without loading the
// document again. Annotations are not copied here. An invalid target number fails with 0, while
// the source number is forced into range: page 9 of a five-page source means page 5.
int XPDUpdater::copyPage(int destPage, PdfDocument* src, int srcPage) {
  if (!writer || !document || !src || !src->isOk() || !src->getCatalog()) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || destPage < 1 || destPage > catalog->getNumPages()) return 0;
  PdfCatalog* srcCatalog = src->getCatalog();
  if (srcCatalog->getNumPages() < 1) return 0;
  srcPage = std::clamp(srcPage, 1, srcCatalog->getNumPages());
  PdfPage* destEngine = catalog->getPage(destPage);
  PdfPage* srcEngine = srcCatalog->getPage(srcPage);
  PdfRef* destRef = catalog->getPageRef(destPage);
  PdfRef* srcRef = srcCatalog->getPageRef(srcPage);
  if (!destEngine || !srcEngine || !destRef || !srcRef || srcRef->num <= 0) return 0;
  XPDObj* destHeld = writer->getObject(destRef->num, destRef->gen);
  PdfDict* dest = heldDict(destHeld);
  if (!dest) return 0;
  CrossRefTable* srcXref = src->getXRef();
  CrossRefTable* xref = document->getXRef();

  // References to other source pages copy as null, those to this one lead to the new page.
  excludePages(srcXref, srcCatalog);
  PdfObject srcRefObj;
  srcRefObj.makeRef(srcRef->num, srcRef->gen);
  // Force is needed because excludePages has just marked this page, or did so for an earlier copy
  // from the same source. The mark must stand before anything is copied, or a reference back to
  // the page would already have become null.
  markCopied(srcXref, &srcRefObj, destHeld, true);

  PdfObject page;
  srcXref->fetch(srcRef->num, srcRef->gen, &page);
  if (!page.isDictOfType("Page")) {
    page.release();
    return 0;
  }
  PdfDict* sp = page.getDict();

  PdfObject raw;
  dest->lookupRaw("Resources", &raw);
  if (isIndirect(&raw)) writer->removeObject(&raw);
  raw.release();
  PdfObject own, ownRaw, resources, resourcesCopy;
  sp->lookupRaw("Resources", &ownRaw);
  ownRaw.fetch(srcXref, &own);
  // The trial merge comes first because the shared copy is used only if no ancestor would add to
  // it. Merging into it would give one page's inherited names to every other page that names the
  // same object.
  if (isIndirect(&ownRaw) && own.isDict() && !mergeInheritedResources(srcXref, &page, &own, false)) {
    // Resources of their own object, often shared by many pages, stay one object: the first
    // page copies it and the others name that copy.
    copyObject(srcXref, &ownRaw, &resourcesCopy);
    XPDObj* copied = resourcesCopy.isXPDObj() ? resourcesCopy.getXPDObj() : nullptr;
    // The target already has its value here, since copyObject works off its queue before it
    // returns. This second handle is what the open page receives later, while the dictionary entry
    // keeps naming the shared object.
    if (copied && copied->value && copied->value->isDict()) copied->value->copyTo(&resources);
  }
  if (resources.isDict()) {
    dest->set("Resources", &resourcesCopy);
  } else {
    resourcesCopy.release();
    // Resources of the page itself come first. The resource dictionary the open source page works
    // with is used only when the page has no entry, and an empty dictionary stands in when neither
    // gives one, so the merge below always has a dictionary to fill.
    if (!own.isNull() && !own.isNone()) {
      copyObject(srcXref, &own, &resources);
    } else if (PdfObject* effective = srcEngine->getResourceDict()) {
      copyObject(srcXref, effective, &resources);
    }
    if (!resources.isDict()) {
      resources.release();
      resources.makeDict(xref);
    }
    mergeInheritedResources(srcXref, &page, &resources);
    resources.copyTo(&resourcesCopy);
    dest->set("Resources", &resourcesCopy);
  }
  own.release();
  ownRaw.release();

  dest->lookupRaw("Contents", &raw);
  if (isIndirect(&raw)) writer->removeObject(&raw);
  raw.release();
  PdfObject contents;
  sp->lookupRaw("Contents", &raw);
  if (raw.isNull() || raw.isNone()) {
    dest->remove("Contents");
    contents.makeNull();
  } else {
    copyObject(srcXref, &raw, &contents);
    PdfObject stored;
    // Two handles are needed: the dictionary takes over stored, while contents is kept for the
    // open page further down.
    contents.copyTo(&stored);
    dest->set("Contents", &stored);
  }
  raw.release();

  PdfPageAttrs* sa = srcEngine->getAttrs();
  PdfPageAttrs* da = destEngine->getAttrs();
  // A true effective flag marks the boxes a page can inherit. If the source page lacks such a key,
  // the value in force is compared with the target's and written when they differ: an inherited 0
  // 0 595 842 is written to a target showing 0 0 612 792.
  struct BoxKey {
    const char* key;
    const double* srcBox;
    const double* destBox;
    bool effective;
  } boxes[] = {{"MediaBox", sa->mediaBox, da->mediaBox, true},
               {"CropBox", sa->cropBox, da->cropBox, true},
               {"BleedBox", sa->bleedBox(), da->bleedBox(), false},
               {"TrimBox", sa->trimBox(), da->trimBox(), false},
               {"ArtBox", sa->artBox(), da->artBox(), false}};
  for (BoxKey& b : boxes) {
    PdfObject v;
    sp->lookup(b.key, &v);
    if (!v.isNull() && !v.isNone()) {
      PdfObject copy;
      dest->set(b.key, copyObject(srcXref, &v, &copy));
    } else if (!b.effective) {
      // These three boxes are not inherited and have defaults when absent. An entry left from the
      // old page would override that default, so it goes when the source has none.
      dest->remove(b.key);
    } else if (!sameBoxes(b.srcBox, b.destBox)) {
      setBoxEntry(dest, b.key, b.srcBox, xref);
    }
    v.release();
  }
  // This must follow the loop, which compares against the target's old boxes. Updated earlier, the
  // two sides would be equal and an inherited MediaBox would not reach the page dictionary.
  da->copyBoxesFrom(*sa);

  PdfObject rotate;
  sp->lookup("Rotate", &rotate);
  if (!rotate.isNull() && !rotate.isNone()) {
    PdfObject copy;
    dest->set("Rotate", copyObject(srcXref, &rotate, &copy));
  } else if (sa->rotate != da->rotate) {
    // Written when the source has no Rotate of its own but the two pages show different angles.
    // The comparison needs the target's old angle, so the open page takes the new one afterwards.
    setIntEntry(dest, "Rotate", sa->rotate);
  }
  rotate.release();
  da->rotate = sa->rotate;
  copyOtherPageKeys(srcXref, sp, dest);

  destEngine->setResources(&resources);
  destEngine->setContents(&contents);
  resources.release();
  contents.release();
  page.release();
  return 1;
}

// Links an existing page object into the tree beside a neighbour, the anchor, and then tells the
// catalog. With after at 3 the new page follows page 3 and becomes page 4; with 0 it goes in front
// of page 1; values past the end append. A document without pages is refused, since there is no
// neighbour to show where in the tree the page belongs.
int XPDUpdater::insertPageRef(int after, int num, int gen) {
  if (!writer || !document || !document->getCatalog()) return 0;
  PdfCatalog* catalog = document->getCatalog();
  int count = catalog->getNumPages();
  if (count < 1) return 0;
  int anchorIndex = std::clamp(after, 0, count);
  int anchorNo = std::max(anchorIndex, 1);
  catalog->getPage(anchorNo);
  PdfRef* anchorRef = catalog->getPageRef(anchorNo);
  XPDObj* pageObj = writer->getObject(num, gen);
  if (!anchorRef || anchorRef->num <= 0 || !heldDict(pageObj)) return 0;
  PdfRef anchor = *anchorRef;
  PdfObject anchorPage, parentRaw;
  document->getXRef()->fetch(anchor.num, anchor.gen, &anchorPage);
  if (anchorPage.isDict()) anchorPage.getDict()->lookupRaw("Parent", &parentRaw);
  anchorPage.release();
  std::vector<XPDObj*> nodes;
  // The nodes are collected and the anchor is found among the kids before anything is changed, so
  // each failure returns with Kids and Count as they were.
  bool ok = collectAncestors(writer, &parentRaw, &nodes);
  parentRaw.release();
  if (!ok) return 0;
  PdfObject kids;
  int at = findKid(nodes[0], anchor, &kids);
  if (at < 0) {
    kids.release();
    reportError(errSyntaxError, -1, "Page object {0:d} is not among its parent's kids", anchor.num);
    return 0;
  }
  PdfObject item;
  kids.getArray()->insert(anchorIndex > 0 ? at + 1 : at, item.makeXPDObj(pageObj));
  heldDict(nodes[0])->set("Kids", &kids);
  // Count covers all pages below a node, not just its direct kids, so each ancestor up to the root
  // grows by one. An entry that is not an integer is left as it is.
  for (XPDObj* node : nodes) {
    PdfObject c;
    if (heldDict(node)->lookup("Count", &c)->isInt()) setIntEntry(heldDict(node), "Count", c.getInt() + 1);
    c.release();
  }
  PdfObject own;
  heldDict(pageObj)->lookupRaw("Parent", &own);
  // The Parent entry is rewritten only when it names another node or nothing. Both forms are
  // checked, the held object by its address and a reference by its number and generation.
  if (!(own.isXPDObj() && own.getXPDObj() == nodes[0])) {
    PdfRef nodeRef{nodes[0]->origNum, nodes[0]->origGen};
    if (!namesObject(&own, nodeRef)) setHeldEntry(heldDict(pageObj), "Parent", nodes[0]);
  }
  own.release();
  catalog->insertPage(anchorIndex + 1, num, gen);
  return 1;
}

// Takes a page out of the tree and the catalog's list; the page object itself is not removed from
// the writer. The last remaining page cannot be removed. If the page's object is not a dictionary,
// there is no tree position to follow and only the catalog drops it.
int XPDUpdater::removePageRef(int pageNum) {
  if (!writer || !document || !document->getCatalog()) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (catalog->getNumPages() < 2 || pageNum < 1 || pageNum > catalog->getNumPages()) return 0;
  catalog->getPage(pageNum);
  PdfRef* ref = catalog->getPageRef(pageNum);
  if (!ref) return 0;
  PdfRef child = *ref;
  PdfObject page;
  document->getXRef()->fetch(child.num, child.gen, &page);
  if (page.isDict()) {
    PdfObject parentRaw;
    page.getDict()->lookupRaw("Parent", &parentRaw);
    std::vector<XPDObj*> nodes;
    bool ok = collectAncestors(writer, &parentRaw, &nodes);
    parentRaw.release();
    if (!ok) {
      page.release();
      return 0;
    }
    bool removing = true;
    // One pass does two jobs. Every ancestor's Count falls by one, but Kids is edited only as long
    // as removal leaves a node empty. If a node held nothing but this page, child becomes that
    // node and it is taken out of its own parent. Once a node keeps other kids, only the counts go
    // on.
    for (XPDObj* node : nodes) {
      PdfDict* d = heldDict(node);
      PdfObject c;
      if (d->lookup("Count", &c)->isInt()) setIntEntry(d, "Count", std::max(c.getInt() - 1, 0));
      c.release();
      if (!removing) continue;
      PdfObject kids;
      int at = findKid(node, child, &kids);
      if (at >= 0) {
        kids.getArray()->remove(at);
        removing = kids.getArray()->getLength() == 0;
        d->set("Kids", &kids);
      } else {
        kids.release();
        removing = false;
      }
      child = PdfRef{node->origNum, node->origGen};
    }
  }
  page.release();
  catalog->removePage(pageNum);
  return 1;
}

// Prepares a page for moving beside the anchor page under another parent, where it would inherit
// different values. What it now gets from its old ancestors is written into the page wherever the
// new ones would give something else. Parent itself is not changed here; insertPageRef sets it.
// The result is 1 if the page object was taken for writing, and 0 if nothing was needed or
// possible.
int XPDUpdater::reparentPage(PdfPage* page, int num, int gen, int anchorNum, int anchorGen) {
  if (!writer || !document || !page) return 0;
  CrossRefTable* xref = document->getXRef();
  PdfObject anchor, self, newParent, oldParent;
  xref->fetch(anchorNum, anchorGen, &anchor);
  xref->fetch(num, gen, &self);
  if (anchor.isDictOfType("Page")) anchor.getDict()->lookupRaw("Parent", &newParent);
  if (self.isDictOfType("Page")) self.getDict()->lookupRaw("Parent", &oldParent);
  anchor.release();
  PdfRef a, b;
  // With the same parent on both sides the page inherits the same values after the move, so
  // nothing has to be written.
  if (!isIndirect(&newParent) || !isIndirect(&oldParent) || !newParent.getSourceRef(&a) ||
      !oldParent.getSourceRef(&b) || a.num == b.num) {
    newParent.release();
    oldParent.release();
    self.release();
    return 0;
  }
  PdfPageAttrs* attrs = page->getAttrs();
  XPDObj* held = nullptr;
  // The page is requested from the writer at the first real change, not before. Held therefore
  // doubles as the record of whether the page was touched, which the return value uses.
  auto writable = [&]() {
    if (!held) held = writer->getObject(num, gen);
    return heldDict(held);
  };
  auto hasOwn = [&](const char* key) {
    PdfObject v;
    bool has = !self.getDict()->lookup(key, &v)->isNull() && !v.isNone();
    v.release();
    return has;
  };
  if (!hasOwn("MediaBox")) {
    PdfObject inherited;
    findInheritedAttr(&inherited, &newParent, xref, "MediaBox");
    if (!boxArrayEquals(&inherited, attrs->mediaBox) && writable())
      setBoxEntry(writable(), "MediaBox", attrs->mediaBox, xref);
    inherited.release();
  }
  if (!hasOwn("CropBox")) {
    PdfObject inherited;
    findInheritedAttr(&inherited, &newParent, xref, "CropBox");
    // Without an inherited CropBox the crop box falls back to the media box, so it is written only
    // if the two differ. A page cropped to 0 0 300 300 on a 0 0 612 792 sheet needs the entry; an
    // uncropped one does not.
    bool write = inherited.isNull() ? !sameBoxes(attrs->cropBox, attrs->mediaBox)
                                    : !boxArrayEquals(&inherited, attrs->cropBox);
    if (write && writable()) setBoxEntry(writable(), "CropBox", attrs->cropBox, xref);
    inherited.release();
  }
  if (!hasOwn("Rotate")) {
    PdfObject inherited;
    findInheritedAttr(&inherited, &newParent, xref, "Rotate");
    // A missing Rotate means 0, and one that is not an integer is read the same way. A page turned
    // by 90 under its old parent gets its own entry unless the new parents give 90 too.
    int r = inherited.isInt() ? inherited.getInt() : 0;
    if (r != attrs->rotate && writable()) setIntEntry(writable(), "Rotate", attrs->rotate);
    inherited.release();
  }
  // Resources: the page's own, with everything its old ancestors gave it (the same objects).
  PdfObject resources;
  self.getDict()->lookup("Resources", &resources);
  bool fresh = !resources.isDict();
  if (fresh) {
    resources.release();
    resources.makeDict(xref);
  } else {
    // The page may share its resource dictionary with others, so the merge works on a copy. The
    // copy is shallow because the document stays the same: fonts and images go on being the same
    // objects.
    PdfObject copy;
    copyObjectShallow(xref, &resources, &copy);
    resources.release();
    resources = copy;
  }
  bool added = false;
  PdfObject current;
  oldParent.copyTo(&current);
  std::unordered_set<long long> seen;
  while (isIndirect(&current)) {
    PdfRef r;
    current.getSourceRef(&r);
    if (!seen.insert(refKey(r.num, r.gen)).second || (int)seen.size() > maxTreeDepth) break;
    PdfObject node, theirs;
    current.fetch(xref, &node);
    current.release();
    if (!node.isDictOfType("Pages")) {
      node.release();
      break;
    }
    node.getDict()->lookup("Resources", &theirs);
    for (int i = 0; theirs.isDict() && i < theirs.getDict()->getLength(); ++i) {
      const char* category = theirs.getDict()->getKey(i);
      PdfObject cat, ours;
      theirs.getDict()->getValue(i, &cat);
      resources.getDict()->lookup(category, &ours);
      bool gained = false;
      if (cat.isDict()) {
        PdfObject merged;
        if (ours.isDict()) {
          // The category gets a copy as well, for the same reason: it may be an object of its own
          // used by several pages. Only when a name is really gained does the copy replace it;
          // otherwise it is thrown away and the entry stays as it was.
          copyObjectShallow(xref, &ours, &merged);
        } else {
          merged.makeDict(xref);
        }
        for (int k = 0; k < cat.getDict()->getLength(); ++k) {
          PdfObject have;
          merged.getDict()->lookupRaw(cat.getDict()->getKey(k), &have);
          if (have.isNull() || have.isNone()) {
            PdfObject item;
            cat.getDict()->getValueRaw(k, &item);
            merged.getDict()->set(cat.getDict()->getKey(k), &item);
            gained = true;
          }
          have.release();
        }
        if (gained) {
          resources.getDict()->set(category, &merged);
        } else {
          merged.release();
        }
      } else if (cat.isArray() && !ours.isArray()) {
        PdfObject copy;
        copyObjectShallow(xref, &cat, &copy);
        resources.getDict()->set(category, &copy);
        gained = true;
      }
      added = added || gained;
      cat.release();
      ours.release();
    }
    theirs.release();
    node.getDict()->lookupRaw("Parent", &current);
    node.release();
  }
  current.release();
  // A page without resources of its own gets an entry even if nothing was gathered; an empty
  // dictionary keeps it from picking up those of its new ancestors. Set hands the dictionary over,
  // so it is released only in the other branch.
  if ((added || fresh) && writable()) {
    writable()->set("Resources", &resources);
  } else {
    resources.release();
  }
  newParent.release();
  oldParent.release();
  self.release();
  return held ? 1 : 0;
}

// Tells whether the tree below node is out of shape. It is when a node has more than 20 kids,
// mixes pages with inner nodes, holds anything else, has no Kids array, or lies too deep. The root
// has depth 0, and pages may hang from nodes of depth 0 to 2, so at most three inner levels lie
// above a page.
int XPDUpdater::pageTreeNeedsRebuild(PdfObject* node, int depth) {
  static thread_local int level = 0;
  ScopedLoopGuard guard(level, maxTreeDepth);
  if (!guard.entered() || depth > 3) return 1;
  PdfObject kids;
  node->getDict()->lookup("Kids", &kids);
  if (!kids.isArray() || kids.getArray()->getLength() > 20) {
    kids.release();
    return 1;
  }
  int inner = 0, leaves = 0, result = 0;
  std::vector<PdfObject> innerNodes;
  for (int i = 0; i < kids.getArray()->getLength() && !result; ++i) {
    PdfObject kid;
    kids.getArray()->get(i, &kid);
    if (kid.isDictOfType("Pages")) {
      ++inner;
      // The handle is kept so that the descent happens after the whole level is checked: a bad kid
      // at this level settles the answer without any recursion. The loop further down releases
      // every handle kept, also when the answer is already known.
      innerNodes.push_back(kid);
      continue;
    }
    if (kid.isDictOfType("Page")) {
      ++leaves;
    } else {
      result = 1;
    }
    kid.release();
  }
  if (inner > 0 && leaves > 0) result = 1;
  if (!result && leaves > 0 && depth >= 3) result = 1;
  for (PdfObject& n : innerNodes) {
    if (!result) result = pageTreeNeedsRebuild(&n, depth + 1);
    n.release();
  }
  kids.release();
  return result;
}

// Fills node with the pages first to last and calls itself for groups. For 250 pages the root gets
// nodes of 100, 100 and 50; a node of 100 gets ten nodes of 10 pages, the one of 50 gets five. The
// node must already hold a dictionary, because Count and Kids are written into it.
void XPDUpdater::buildPageNode(XPDObj* node, int first, int last) {
  CrossRefTable* xref = document->getXRef();
  PdfCatalog* catalog = document->getCatalog();
  int n = last - first + 1;
  int run = n > 100 ? 100 : n > 10 ? 10 : 1;
  PdfObject kids;
  kids.makeArray(xref);
  for (int start = first; start <= last; start += run) {
    PdfObject item;
    if (run > 1) {
      XPDObj* child = writer->newObject();
      PdfObject value;
      value.makeDict(xref);
      PdfObject type;
      value.getDict()->set("Type", type.makeName("Pages"));
      setHeldEntry(value.getDict(), "Parent", node);
      // The child needs its dictionary before the recursion, which writes into it. Type and Parent
      // are set here; the call below adds Count and Kids.
      child->setValue(&value);
      buildPageNode(child, start, std::min(start + run - 1, last));
      kids.getArray()->add(item.makeXPDObj(child));
      continue;
    }
    PdfPage* page = catalog->getPage(start);
    PdfRef* ref = catalog->getPageRef(start);
    XPDObj* held = ref ? writer->getObject(ref->num, ref->gen) : nullptr;
    PdfDict* d = heldDict(held);
    if (!d || !page) continue;
    PdfPageAttrs* attrs = page->getAttrs();
    PdfObject v;
    // The inner nodes made above carry no inheritable entries, so each page must own what it used
    // to get from its ancestors. Values the page already has are left alone; the others come from
    // the open page, which settled them under the old tree.
    if (d->lookup("Resources", &v)->isNull() || v.isNone()) {
      PdfObject r;
      if (page->getResourceDict()) {
        page->getResourceDict()->copyTo(&r);
      } else {
        r.makeDict(xref);
      }
      d->set("Resources", &r);
    }
    v.release();
    if (d->lookup("MediaBox", &v)->isNull() || v.isNone()) setBoxEntry(d, "MediaBox", attrs->mediaBox, xref);
    v.release();
    if (d->lookup("CropBox", &v)->isNull() || v.isNone()) setBoxEntry(d, "CropBox", attrs->cropBox, xref);
    v.release();
    if (d->lookup("Rotate", &v)->isNull() || v.isNone()) setIntEntry(d, "Rotate", attrs->rotate);
    v.release();
    setHeldEntry(d, "Parent", node);
    kids.getArray()->add(item.makeXPDObj(held));
  }
  PdfDict* nd = heldDict(node);
  setIntEntry(nd, "Count", n);
  nd->set("Kids", &kids);
}

// Gives a long document a balanced page tree while keeping the root object, so the catalog's Pages
// entry still names the right one. It returns 1 also when there is nothing to do: documents of up
// to 20 pages and trees already in shape stay as they are. Page order does not change.
int XPDUpdater::rebuildPageTree() {
  if (!writer || !document || !document->getCatalog()) return 0;
  PdfObject raw;
  if (!catalogEntry("Pages", &raw)) return 0;
  if (!isIndirect(&raw)) {
    reportError(errSyntaxError, -1, "Top-level pages reference is wrong type ({0:s})",
                pdfObjectTypeName(raw.isNone() ? pdfNull : raw.type));
    raw.release();
    return 0;
  }
  PdfCatalog* catalog = document->getCatalog();
  int count = catalog->getNumPages();
  PdfObject root;
  raw.fetch(document->getXRef(), &root);
  bool needed = count > 20 && root.isDictOfType("Pages") && pageTreeNeedsRebuild(&root, 0);
  root.release();
  if (!needed) {
    raw.release();
    return 1;
  }
  XPDObj* node = writer->getObjectForRef(&raw);
  raw.release();
  if (!heldDict(node)) return 0;
  // Every page is loaded before the tree changes: the pages keep what they inherited.
  for (int n = 1; n <= count; ++n) {
    if (!catalog->getPage(n)) return 0;
  }
  // Inner nodes this layer made for an earlier tree are dropped once the new one stands.
  std::vector<XPDObj*> former;
  std::unordered_set<XPDObj*> seen;
  // Uses a list of its own instead of recursion. Only nodes created by the writer are gathered and
  // entered; nodes that came with the file are not removed. The set keeps a node named twice from
  // being listed, and later removed, twice.
  std::vector<std::pair<XPDObj*, int>> todo = {{node, 0}};
  while (!todo.empty()) {
    auto [at, depth] = todo.back();
    todo.pop_back();
    PdfObject kids;
    if (depth < maxTreeDepth && heldDict(at) && heldDict(at)->lookup("Kids", &kids)->isArray()) {
      for (int i = 0; i < kids.getArray()->getLength(); ++i) {
        PdfObject kid;
        kids.getArray()->getRaw(i, &kid);
        XPDObj* o = kid.isXPDObj() ? kid.getXPDObj() : nullptr;
        if (o && o->state == xpdObjNew && o->value && o->value->isDictOfType("Pages") &&
            seen.insert(o).second) {
          former.push_back(o);
          todo.emplace_back(o, depth + 1);
        }
        kid.release();
      }
    }
    kids.release();
  }
  catalog->pageTreeRebuilt();
  buildPageNode(node, 1, count);
  for (XPDObj* o : former) writer->removeObject(o->origNum, -1);
  return 1;
}

// Makes a second, independent stream object in the same document and returns it as a held object.
// No source table is passed on, so references in the stream's dictionary go on naming the same
// objects. Out stays null if stream is not a stream or the copy fails.
PdfObject* XPDUpdater::duplicateStream(const PdfObject* stream, PdfObject* out) {
  out->makeNull();
  if (!writer || !document || !stream || !stream->isStream()) return out;
  PdfObject copy;
  copyStreamBytes(nullptr, stream, &copy, CopyWalk::deepCopy(nullptr), 0);
  if (copy.isStream()) {
    XPDObj* o = writer->newObject();
    o->setValue(&copy);
    out->makeXPDObj(o);
  }
  copy.release();
  return out;
}

// Gives the duplicated page content streams of its own, so that editing one page does not change
// the other. For an array the result is the number of streams copied; items that are not streams
// are left out. A page without contents is a success that leaves the target untouched, while any
// other type returns 0.
int XPDUpdater::duplicatePageContents(PdfObject* srcPageDict, XPDObj* destPage) {
  if (!writer || !document || !srcPageDict || !srcPageDict->isDict() || !heldDict(destPage)) return 0;
  PdfObject contents;
  srcPageDict->getDict()->lookup("Contents", &contents);
  int result = 0;
  if (contents.isArray()) {
    PdfObject fresh;
    fresh.makeArray(document->getXRef());
    for (int i = 0; i < contents.getArray()->getLength(); ++i) {
      PdfObject item, copy;
      contents.getArray()->get(i, &item);
      if (item.isStream()) fresh.getArray()->add(duplicateStream(&item, &copy));
      item.release();
      copy.release();
    }
    result = fresh.getArray()->getLength();
    heldDict(destPage)->set("Contents", &fresh);
  } else if (contents.isStream()) {
    PdfObject copy;
    heldDict(destPage)->set("Contents", duplicateStream(&contents, &copy));
    result = 1;
  } else if (contents.isNull() || contents.isNone()) {
    result = 1;
  }
  contents.release();
  return result;
}

// Separates an object that is both form field and widget into a new field and the old object as
// its only kid. This lets a further widget join the same field. The widget keeps its object
// number, so the page's Annots entry stays correct, and the new field is returned. The field also
// takes over the old Parent entry, which links it to the field above.
XPDObj* XPDUpdater::splitWidget(int num, int gen) {
  static const char* const widgetKeys[] = {"Rect", "F",  "MK", "P",  "AS", "AP",   "Subtype",
                                           "Type", "BS", "BE", "DA", "M",  nullptr};
  static const char* const fieldKeys[] = {"FT",  "T",  "TU", "TM",     "Ff", "V",    "DV",
                                          "Opt", "TI", "I",  "MaxLen", "M",  "Kids", nullptr};
  if (!writer || !document) return nullptr;
  XPDObj* w = writer->getObject(num, gen);
  PdfDict* wd = heldDict(w);
  if (!wd) return nullptr;
  CrossRefTable* xref = document->getXRef();
  XPDObj* f = writer->newObject();
  PdfObject fv;
  fv.makeDict(xref);
  for (int i = 0; i < wd->getLength(); ++i) {
    // Entries in neither list, such as Q, are given to the field and stay on the widget too, so
    // neither side loses them.
    if (listHas(widgetKeys, wd->getKey(i))) continue;
    PdfObject item;
    wd->getValueRaw(i, &item);
    fv.getDict()->set(wd->getKey(i), &item);
  }
  f->setValue(&fv);
  PdfObject formerParent;
  // The old parent must be read before the Parent entry is pointed at the new field, as it decides
  // which list below has to be corrected.
  wd->lookupRaw("Parent", &formerParent);
  for (const char* const* k = fieldKeys; *k; ++k) wd->remove(*k);
  setHeldEntry(wd, "Parent", f);
  PdfObject kids, item;
  kids.makeArray(xref);
  kids.getArray()->add(item.makeXPDObj(w));
  heldDict(f)->set("Kids", &kids);

  PdfRef self{w->origNum, w->origGen};
  // Puts the new field at the position the widget had, so the order of the fields stays the same.
  // It stops at the first match.
  auto replaceIn = [&](PdfObject* array) {
    for (int i = 0; array->isArray() && i < array->getArray()->getLength(); ++i) {
      PdfObject it;
      array->getArray()->getRaw(i, &it);
      bool hit = namesObject(&it, self);
      it.release();
      if (hit) {
        array->getArray()->remove(i);
        PdfObject link;
        array->getArray()->insert(i, link.makeXPDObj(f));
        return;
      }
    }
  };
  // A field below another one is listed in that parent's Kids; a top-level field is listed in the
  // form's Fields. In either place the widget's entry must give way to the new field, or the form
  // would still list the widget as a field.
  if (isIndirect(&formerParent)) {
    XPDObj* parent = writer->getObjectForRef(&formerParent);
    PdfDict* pd = heldDict(parent);
    PdfObject pk;
    if (pd && pd->lookup("Kids", &pk)->isArray()) {
      replaceIn(&pk);
      pd->set("Kids", &pk);
    }
    pk.release();
  } else if (XPDObj* form = getAcroForm()) {
    PdfDict* fd = heldDict(form);
    PdfObject fields;
    if (fd && !fd->lookup("Fields", &fields)->isArray()) {
      fields.release();
      fields.makeArray(xref);
    }
    if (fd) {
      replaceIn(&fields);
      fd->set("Fields", &fields);
      // The open catalog has its own handle on the form dictionary. It is renewed so that the
      // document in memory sees the changed field list as well.
      PdfObject* engineForm = document->getCatalog() ? document->getCatalog()->getAcroForm() : nullptr;
      if (engineForm) {
        engineForm->release();
        form->value->copyTo(engineForm);
      }
    }
    fields.release();
  }
  formerParent.release();
  return f;
}

// Copies the annotations of a page to its duplicate in the same document and returns how many were
// copied. Form widgets are not given new fields: each copy becomes another widget of the
// original's field, so both show one value. The marks serve this one call and are dropped before
// and after it, otherwise a second duplicate would be linked to the first one's annotations.
int XPDUpdater::duplicatePageAnnots(PdfObject* srcPageDict, XPDObj* destPage) {
  static const char* const shallowKeys[] = {"Resources", "Parent", nullptr};
  if (!writer || !document || !srcPageDict || !srcPageDict->isDict() || !heldDict(destPage)) return 0;
  CrossRefTable* xref = document->getXRef();
  PdfObject annots;
  if (!srcPageDict->getDict()->lookup("Annots", &annots)->isArray()) {
    annots.release();
    return 0;
  }
  clearCopyMarks();
  PdfCatalog* catalog = document->getCatalog();
  for (int n = 1; catalog && n <= catalog->getNumPages(); ++n) {
    PdfRef* ref = catalog->getPageRef(n);
    if (!ref || ref->num <= 0) continue;
    PdfObject v;
    v.makeRef(ref->num, ref->gen);
    // A link that jumps to a page should go on jumping to that page, not to null or a copy. The
    // self mark makes copyReference keep such references as they are.
    markCopied(xref, &v, selfMark, true);
  }
  PdfArray* a = annots.getArray();
  std::vector<XPDObj*> made;
  for (int i = 0; i < a->getLength(); ++i) {
    // Every annotation gets its object before the first one is copied. An annotation that refers
    // to a later one, such as a note to its popup, then finds the new counterpart already marked.
    XPDObj* n = writer->newObject();
    made.push_back(n);
    PdfObject item;
    a->getRaw(i, &item);
    if (isIndirect(&item)) markCopied(xref, &item, n, true);
    item.release();
  }
  CopyKeys keys;
  // Resources and Parent keep their references, so the fonts of appearance streams are shared and
  // the field above a widget is not copied along with it.
  keys.shallow = shallowKeys;
  PdfObject fresh;
  fresh.makeArray(xref);
  for (int i = 0; i < a->getLength(); ++i) {
    PdfObject raw, value;
    a->getRaw(i, &raw);
    raw.fetch(xref, &value);
    if (!value.isDict()) {
      // The object made in advance for this position has no use when the item turns out not to be
      // a dictionary. The index i still fits, because made has one entry for each item of the
      // source array.
      writer->removeObject(made[i]->origNum, -1);
      raw.release();
      value.release();
      continue;
    }
    XPDObj* field = nullptr;
    {
      PdfObject subtype, title;
      bool widget = value.getDict()->lookup("Subtype", &subtype)->isName("Widget");
      // A widget with a name of its own is also the field. Two such objects would be two fields
      // with one name, so the field is split off first and both widgets are hung below it. A
      // widget without T already has its field in Parent.
      if (widget && value.getDict()->lookup("T", &title)->isString() && isIndirect(&raw)) {
        PdfRef r;
        raw.getSourceRef(&r);
        field = splitWidget(r.num, r.gen);
        value.release();
        // The split has moved entries out of the widget, so the value is fetched again. The old
        // one would bring the field's name and value back into the copy.
        raw.fetch(xref, &value);
      } else if (widget) {
        PdfObject parent;
        value.getDict()->lookupRaw("Parent", &parent);
        if (isIndirect(&parent)) field = writer->getObjectForRef(&parent);
        parent.release();
      }
      subtype.release();
      title.release();
    }
    PdfObject copy;
    copyObject(xref, &value, &copy, &keys);
    XPDObj* n = made[i];
    n->setValue(&copy);
    PdfDict* nd = heldDict(n);
    if (nd && field && heldDict(field)) {
      setHeldEntry(nd, "Parent", field);
      PdfObject kids, link;
      if (heldDict(field)->lookup("Kids", &kids)->isArray()) {
        kids.getArray()->add(link.makeXPDObj(n));
        heldDict(field)->set("Kids", &kids);
      }
      kids.release();
    }
    // The source's P names the original page, and the self mark would carry it over unchanged, so
    // it is replaced with the page the copy sits on.
    if (nd) setHeldEntry(nd, "P", destPage);
    PdfObject link;
    fresh.getArray()->add(link.makeXPDObj(n));
    raw.release();
    value.release();
  }
  clearCopyMarks();
  int length = fresh.getArray()->getLength();
  heldDict(destPage)->set("Annots", &fresh);
  annots.release();
  return length;
}

// Copies chosen annotations of a source page and appends them to the target page, returning how
// many were copied. A positive number in the list is an object number. A negative one is a
// position in the source's Annots array counted from -1, for annotations without an object of
// their own: -3 means index 2. Zero is passed over. A missing or empty list returns 1, although
// nothing is copied.
int XPDUpdater::copyPageAnnots(int destPage, PdfDocument* src, int srcPage,
                               const std::vector<PdfRef>* annots) {
  static const char* const skipKeys[] = {"Parent", nullptr};
  if (!writer || !document || !src || !src->isOk() || !src->getCatalog()) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || destPage < 1 || destPage > catalog->getNumPages()) return 0;
  if (!annots || annots->empty()) return 1;
  PdfCatalog* srcCatalog = src->getCatalog();
  if (srcPage < 1 || srcPage > srcCatalog->getNumPages()) return 0;
  PdfRef* destRef = catalog->getPageRef(destPage);
  PdfRef* srcRef = srcCatalog->getPageRef(srcPage);
  XPDObj* destHeld = destRef ? writer->getObject(destRef->num, destRef->gen) : nullptr;
  if (!heldDict(destHeld) || !srcRef) return 0;
  CrossRefTable* srcXref = src->getXRef();
  CrossRefTable* xref = document->getXRef();
  PdfObject srcPageObj, srcAnnots, destAnnotsRaw, destAnnots;
  srcXref->fetch(srcRef->num, srcRef->gen, &srcPageObj);
  if (srcPageObj.isDictOfType("Page")) srcPageObj.getDict()->lookup("Annots", &srcAnnots);
  heldDict(destHeld)->lookupRaw("Annots", &destAnnotsRaw);
  destAnnotsRaw.fetch(xref, &destAnnots);
  if (!destAnnots.isArray()) {
    destAnnots.release();
    destAnnots.makeArray(xref);
  } else {
    PdfObject copy;
    // New entries are added to a copy, so the array the page has now stays unchanged until the
    // finished list replaces it.
    copyObjectShallow(xref, &destAnnots, &copy);
    destAnnots.release();
    destAnnots = copy;
  }
  excludePages(srcXref, srcCatalog);
  excludePageAnnots(srcXref, srcCatalog);
  // First every chosen annotation gets its object, so that references among them (a popup
  // and its parent) lead to the copies.
  std::vector<std::pair<PdfObject, XPDObj*>> chosen;
  for (const PdfRef& id : *annots) {
    PdfObject item, value;
    if (id.num > 0) {
      item.makeRef(id.num, id.gen);
    } else if (id.num < 0 && srcAnnots.isArray() && -id.num - 1 < srcAnnots.getArray()->getLength()) {
      srcAnnots.getArray()->getRaw(-id.num - 1, &item);
    } else {
      continue;
    }
    item.fetch(srcXref, &value);
    if (value.isDict()) {
      XPDObj* n = writer->newObject();
      // The forced mark lifts the exclusion that excludePageAnnots has just set. Annotations that
      // were not chosen keep theirs, so references to them copy as null.
      if (id.num > 0) markCopied(srcXref, &item, n, true);
      chosen.emplace_back(value, n);
    } else {
      value.release();
    }
    item.release();
  }
  CopyKeys keys;
  keys.skip = skipKeys;
  int copied = 0;
  for (auto& c : chosen) {
    PdfObject copy;
    copyObject(srcXref, &c.first, &copy, &keys);
    c.second->setValue(&copy);
    if (PdfDict* nd = heldDict(c.second)) setHeldEntry(nd, "P", destHeld);
    PdfObject link, subtype;
    destAnnots.getArray()->add(link.makeXPDObj(c.second));
    ++copied;
    if (c.first.getDict()->lookup("Subtype", &subtype)->isName("Widget")) {
      // The fields above the widget are brought over by the form merge.
      PdfObject parent;
      c.first.getDict()->lookupRaw("Parent", &parent);
      std::unordered_set<long long> seen;
      while (isIndirect(&parent)) {
        PdfRef r;
        parent.getSourceRef(&r);
        if (!seen.insert(refKey(r.num, r.gen)).second || (int)seen.size() > maxTreeDepth) break;
        // Marks the whole chain of fields above the widget, from the nearest up, so that later
        // copies from this source do not bring those fields in through a reference. Fields that
        // already have a copy keep it, since an exclusion does not replace a mark.
        markExcluded(srcXref, &parent);
        PdfObject field;
        parent.fetch(srcXref, &field);
        parent.release();
        if (field.isDict()) field.getDict()->lookupRaw("Parent", &parent);
        field.release();
      }
      parent.release();
    }
    subtype.release();
    c.first.release();
  }
  // The list keeps the form it had: an array of its own object is updated there, any other
  // stays inside the page, so that no object is made that the page did not have.
  PdfObject listed;
  // A second handle on the finished list, because destAnnots is handed over below and the open
  // page still needs the array.
  destAnnots.copyTo(&listed);
  if (XPDObj* holder = isIndirect(&destAnnotsRaw) ? writer->getObjectForRef(&destAnnotsRaw) : nullptr) {
    holder->setValue(&destAnnots);
    setHeldEntry(heldDict(destHeld), "Annots", holder);
  } else {
    heldDict(destHeld)->set("Annots", &destAnnots);
  }
  // The open page read its Annots when it was loaded: without the new array it would neither
  // draw nor list the copies until the document is opened again.
  if (PdfPage* page = catalog->getPage(destPage)) page->setAnnots(&listed);
  listed.release();
  destAnnotsRaw.release();
  srcAnnots.release();
  srcPageObj.release();
  return copied;
}

// Sets one text entry in the document information dictionary. An Info object already registered
// with the writer's trailer is used directly. Otherwise the one named by the file's trailer is
// taken over with its existing entries, or a new object is made if the trailer names none, and the
// result is registered with the writer.
int XPDUpdater::setInfoEntry(const char* key, const ByteString* value) {
  if (!writer || !document || !key || !value) return 0;
  CrossRefTable* table = document->getXRef();
  XPDObj* info = writer->trailerRefs ? (XPDObj*)writer->trailerRefs->lookup("Info") : nullptr;
  if (!info) {
    PdfObject raw, current;
    if (table->trailer.isDict()) table->trailer.getDict()->lookupRaw("Info", &raw);
    raw.fetch(table, &current);
    if (isIndirect(&raw)) info = writer->getObjectForRef(&raw);
    if (!info) info = writer->newObject();
    // A missing or malformed Info value is replaced with an empty dictionary, so the entry can
    // still be set.
    if (!current.isDict()) {
      current.release();
      current.makeDict(table);
    }
    info->setValue(&current);
    writer->setInfoRef(info);
    raw.release();
  }
  PdfDict* d = heldDict(info);
  if (!d) return 0;
  PdfObject text;
  // The dictionary gets a string object of its own, made from value; the caller's string is not
  // handed over.
  d->set(key, text.makeString(new ByteString(value)));
  return 1;
}
