// The editor's FDF exchange: markup annotations with their popups and replies written into an
// FDF writer, and FDF annotation records made into annotations or merged into those of the
// same /NM. Replies travel by name: in the FDF a reply's /IRT is the /NM text it answers.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/EditorObjects.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// Used only when the caller gives no filter. Popup is missing on purpose of the export path:
// popups are written together with the annotation they belong to.
const char* const defaultSubtypes[] = {"Highlight", "Underline", "Squiggly", "StrikeOut", "Ink",
                                       "Circle",    "Square",    "Polygon",  "PolyLine",  "Line",
                                       "Text",      "Caret",     "FreeText", "Redact"};

// A filter replaces the default list instead of narrowing it, and only the presence of the subtype
// as a key counts. An annotation without a subtype is never exported.
bool exportedSubtype(PdfAnnot* a, StringHashMap* filter) {
  if (!a->subtype) return false;
  if (filter) return filter->lookup(a->subtype->data) != nullptr;
  for (const char* name : defaultSubtypes)
    if (a->isSubtype(name)) return true;
  return false;
}

// Makes a copy that stands alone in another document: references, streams and writer objects
// become null instead of being followed, as their numbers mean nothing there. Nesting beyond
// maxCopyDepth also ends in null, which bounds the recursion.
void copyDirect(const PdfObject* source, CrossRefTable* xref, PdfObject* out, int depth) {
  out->makeNull();
  if (depth > maxCopyDepth) return;
  if (source->isArray()) {
    out->makeArray(xref);
    PdfArray* from = source->getArray();
    // Nulls are kept in arrays so that later items hold their places: [1 5 0 R 3] becomes [1 null
    // 3]. In dictionaries such entries are left out, which means the same in PDF.
    for (int i = 0; i < from->getLength(); ++i) {
      PdfObject raw, copy;
      from->getRaw(i, &raw);
      copyDirect(&raw, xref, &copy, depth + 1);
      raw.release();
      out->getArray()->add(&copy);
    }
  } else if (source->isDict()) {
    out->makeDict(xref);
    PdfDict* from = source->getDict();
    for (int i = 0; i < from->getLength(); ++i) {
      PdfObject raw, copy;
      from->getValueRaw(i, &raw);
      copyDirect(&raw, xref, &copy, depth + 1);
      raw.release();
      if (copy.isNull())
        copy.release();
      else
        out->getDict()->set(from->getKey(i), &copy);
    }
  } else if (source->isStream() || source->isRef() || source->isXPDObj() || source->isNone() ||
             source->isError() || source->isEof() || source->isCmd()) {
    // null
  } else {
    source->copyTo(out);
  }
}

// Entries an import must not take over as they stand. /Page counts within the FDF, and the other
// three are links that have to be made again to annotations of this document.
const char* const notCopied[] = {"Page", "IRT", "Popup", "Parent"};

bool isNotCopied(const char* key) {
  for (const char* k : notCopied)
    if (!strcmp(key, k)) return true;
  return false;
}

// The FDF copy of an annotation dictionary without the entries that never travel.
void exportCopy(const PdfObject& dict, CrossRefTable* fdfXref, int page, PdfObject* out) {
  CopyDirectObject(&dict, fdfXref, out);
  if (!out->isDict()) return;
  PdfDict* d = out->getDict();
  // Removed by name, because a value written directly into the dictionary would survive the copy,
  // which turns only links and streams into null.
  for (const char* key : {"IRT", "AP", "P", "Popup"}) d->remove(key);
  PdfObject v;
  // FDF counts pages from 0, so page 3 is written as 2.
  d->set("Page", v.makeInt(page - 1));
}

}  // namespace

PdfObject* CopyDirectObject(const PdfObject* source, CrossRefTable* xref, PdfObject* out) {
  if (!source) return out->makeNull();
  copyDirect(source, xref, out, 0);
  return out;
}

// Lookup table for findByName that exists only while ImportFdfNotes runs. It is valid for one page
// and one list at a time, and both are remembered to notice a change.
struct CPDFAnnotEditor::NameIndex {
  int page = 0;
  PdfAnnotList* list = nullptr;
  std::unordered_map<std::wstring, int> first;  // decoded /NM -> the first index of the list
};

// Changes page and list together, and only after the list was obtained; on false the current page
// stays as it was.
bool CPDFAnnotEditor::makePageCurrent(int page) {
  PdfCatalog* catalog = document ? document->getCatalog() : nullptr;
  PdfPage* p = catalog && page >= 1 && page <= catalog->getNumPages() ? catalog->getPage(page) : nullptr;
  PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
  if (!list) return false;
  currentPage = page;
  currentList = list;
  return true;
}

void CPDFAnnotEditor::indexName(int index) {
  PdfAnnot* a = annotAt(index);
  if (!nameIndex || !a || !a->uniqueName) return;
  // emplace leaves an existing name alone, so the earlier annotation keeps it. Other indices are
  // not shifted, so this suits only an insertion that leaves the earlier entries in place.
  nameIndex->first.emplace(annotNameText(a->uniqueName), index);
}

// Compares decoded text instead of bytes, so the same name in two string encodings matches. An
// empty name, or no current list, gives -1. With and without the table the lowest index of a name
// is returned.
int CPDFAnnotEditor::findByName(const ByteString* name) {
  if (!name || name->length == 0 || !currentList) return -1;
  const std::wstring key = annotNameText(name);
  if (nameIndex) {
    if (nameIndex->page != currentPage || nameIndex->list != currentList) {
      nameIndex->page = currentPage;
      nameIndex->list = currentList;
      nameIndex->first.clear();
      // Filled from the end so that earlier annotations overwrite later ones. For a name at
      // indices 4 and 1, 4 is stored first and then replaced by 1.
      for (int i = currentList->getCount(); i-- > 0;) {
        PdfAnnot* a = currentList->getAnnot(i);
        if (a->uniqueName) nameIndex->first[annotNameText(a->uniqueName)] = i;
      }
    }
    auto it = nameIndex->first.find(key);
    return it == nameIndex->first.end() ? -1 : it->second;
  }
  for (int i = 0; i < currentList->getCount(); ++i) {
    PdfAnnot* a = currentList->getAnnot(i);
    if (a->uniqueName && annotNameText(a->uniqueName) == key) return i;
  }
  return -1;
}

// --- export ---

int CPDFAnnotEditor::ExportAnnotsToFdf(XQzFDFWriter* fdf, StringHashMap* filter) {
  return ExportFilteredAnnotsToFdf(fdf, filter);
}

int CPDFAnnotEditor::ExportFilteredAnnotsToFdf(XQzFDFWriter* fdf, StringHashMap* filter) {
  if (!usable() || !fdf) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog) return 0;
  document->lock();
  std::vector<PdfAnnot*> chosen;
  for (int page = 1; page <= catalog->getNumPages(); ++page) {
    PdfPage* p = catalog->getPage(page);
    PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i) {
      PdfAnnot* a = list->getAnnot(i);
      // Popups and plain replies are left out here because ExportAnnotListToFdf brings them along
      // with what they belong to. The filter therefore decides about the annotations answered, not
      // about their replies.
      if (a->isSubtype("Popup") || (a->flags & annotFlagPlainReply) || !exportedSubtype(a, filter)) continue;
      chosen.push_back(a);
    }
  }
  // Locks the document again while it is held here, so the lock must allow the same thread to
  // enter twice.
  int count = ExportAnnotListToFdf(&chosen, fdf);
  document->unlock();
  return count;
}

// Writes each annotation, then its popup, then its replies, and returns the number of records
// added. The caller's vector grows: exported replies are appended to it so that replies to them
// are found in turn.
int CPDFAnnotEditor::ExportAnnotListToFdf(std::vector<PdfAnnot*>* annots, XQzFDFWriter* fdf) {
  if (!usable() || !fdf || !annots) return 0;
  CrossRefTable* fdfXref = fdf->document ? fdf->document->xref : nullptr;
  PdfCatalog* catalog = document->getCatalog();
  document->lock();
  // Per page: annotations by number, and the comment replies by the number they answer.
  struct PageIndex {
    std::unordered_map<int, PdfAnnot*> byNum;
    std::unordered_map<int, std::vector<PdfAnnot*>> replies;
  };
  std::unordered_map<int, PageIndex> pages;
  // Builds a page's index at its first use. The references it returns stay valid when further
  // pages are added, since unordered_map does not move its elements.
  auto indexOf = [&](int page) -> PageIndex& {
    auto found = pages.find(page);
    if (found != pages.end()) return found->second;
    PageIndex& index = pages[page];
    PdfPage* p = catalog && page >= 1 && page <= catalog->getNumPages() ? catalog->getPage(page) : nullptr;
    PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i) {
      PdfAnnot* a = list->getAnnot(i);
      index.byNum.emplace(a->ref.num, a);
      if (!(a->flags & annotFlagPlainReply)) continue;
      ScopedObject dict, irt;
      fetchAnnotDict(a, &dict);
      if (dict.isDict()) dict.getDict()->lookupRaw("IRT", &irt);
      if (int target = linkedObjNum(irt)) index.replies[target].push_back(a);
    }
    return index;
  };
  int count = 0;
  // Runs by index and asks for the size each time, because the body appends to the vector, which
  // may move its storage and would break an iterator.
  for (size_t at = 0; at < annots->size(); ++at) {
    PdfAnnot* a = (*annots)[at];
    if (!a) continue;
    const int page = a->pageNum;
    PageIndex& index = indexOf(page);
    ScopedObject dict;
    fetchAnnotDict(a, &dict);
    if (!dict.isDict()) continue;
    // A plain reply is not written here: those appended below already have their record, and only
    // their own replies are still to be found.
    if (!(a->flags & annotFlagPlainReply)) {
      PdfObject copy;
      exportCopy(dict, fdfXref, page, &copy);
      XPDObj* exported = copy.isDict() ? fdf->addAnnot(&copy) : nullptr;
      // An annotation the writer does not accept takes its popup and replies with it, as they
      // would have nothing to refer to.
      if (!exported) {
        copy.release();
        continue;
      }
      ++count;
      ScopedObject popupLink;
      dict.getDict()->lookupRaw("Popup", &popupLink);
      auto popup = index.byNum.find(linkedObjNum(popupLink));
      if (isObjectLink(popupLink) && popup != index.byNum.end() && popup->second->isSubtype("Popup")) {
        ScopedObject popupDict, parent;
        fetchAnnotDict(popup->second, &popupDict);
        if (popupDict.isDict()) popupDict.getDict()->lookupRaw("Parent", &parent);
        // The popup must name this annotation as its /Parent, so one that two annotations claim
        // travels only with the one it points back to.
        if (linkedObjNum(parent) == a->ref.num) {
          PdfObject popupCopy, v;
          exportCopy(popupDict, fdfXref, page, &popupCopy);
          if (popupCopy.isDict()) {
            // exportCopy dropped the old links, so both directions are set again, now between the
            // new FDF objects.
            popupCopy.getDict()->set("Parent", v.makeXPDObj(exported));
            if (XPDObj* popupObj = fdf->addAnnot(&popupCopy)) {
              ++count;
              if (exported->value && exported->value->isDict())
                exported->value->getDict()->set("Popup", v.makeXPDObj(popupObj));
            }
          } else {
            popupCopy.release();
          }
        }
      }
    }
    ScopedObject nm;
    dict.getDict()->lookup("NM", &nm);
    // Replies refer to their target by its /NM text, so those of an unnamed annotation cannot be
    // written.
    if (!nm.isString()) continue;
    auto replies = index.replies.find(a->ref.num);
    if (replies == index.replies.end()) continue;
    for (PdfAnnot* reply : replies->second) {
      ScopedObject replyDict;
      fetchAnnotDict(reply, &replyDict);
      if (!replyDict.isDict()) continue;
      PdfObject copy, v;
      exportCopy(replyDict, fdfXref, page, &copy);
      if (!copy.isDict()) {
        copy.release();
        continue;
      }
      // The string is copied for each reply, as every record needs its own while nm keeps the
      // original.
      copy.getDict()->set("IRT", v.makeString(nm.getString()->copy()));
      if (fdf->addAnnot(&copy)) {
        ++count;
        annots->push_back(reply);
      }
    }
  }
  document->unlock();
  return count;
}

// --- import ---

int CPDFAnnotEditor::ImportFdfNotes(FdfAnnotList* records) {
  if (!usable() || !records) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog) return 0;
  document->lock();
  const int savedPage = currentPage;
  PdfAnnotList* savedList = currentList;
  const int pages = catalog->getNumPages();
  // Only a Text record with a target name counts as a reply; other subtypes are queued like
  // ordinary annotations even if they name one.
  auto isReply = [](const FdfAnnot* r) {
    return r->subtype && !strcmp(r->subtype->data, "Text") && r->inReplyTo && r->inReplyTo->length > 0;
  };
  auto isPopup = [](const FdfAnnot* r) { return r->subtype && !strcmp(r->subtype->data, "Popup"); };
  std::vector<FdfAnnot*> order;
  for (FdfAnnot* r : records->annots)
    if (r && r->page >= 1 && r->page <= pages && !isPopup(r) && !isReply(r)) order.push_back(r);
  // Popups follow the ordinary annotations, because a new popup is made only when its parent is
  // already on the page.
  for (FdfAnnot* r : records->annots)
    if (r && isPopup(r)) order.push_back(r);
  // A reply's target: the first record of its name, in FDF order.
  std::unordered_map<std::wstring, FdfAnnot*> firstByName;
  for (FdfAnnot* r : records->annots)
    if (r && r->name && r->name->length > 0) firstByName.emplace(annotNameText(r->name), r);
  std::unordered_map<FdfAnnot*, std::vector<FdfAnnot*>> repliesOf;
  for (FdfAnnot* r : records->annots) {
    if (!r || !isReply(r)) continue;
    auto target = firstByName.find(annotNameText(r->inReplyTo));
    if (target != firstByName.end()) repliesOf[target->second].push_back(r);
  }
  // The vector grows as it is walked: with B answering A and C answering B, A brings in B and B
  // brings in C. The swap empties each list so that it is queued only once. Replies whose chain
  // reaches no queued record are not imported.
  for (size_t at = 0; at < order.size(); ++at) {
    auto replies = repliesOf.find(order[at]);
    if (replies == repliesOf.end()) continue;
    std::vector<FdfAnnot*> found;
    found.swap(replies->second);
    for (FdfAnnot* r : found) order.push_back(r);
  }
  NameIndex index;
  // Points at a local variable, so it must be cleared before this method returns.
  nameIndex = &index;
  int count = 0;
  for (FdfAnnot* r : order)
    if (ImportFdfAnnot(r, -1) > 0) ++count;
  nameIndex = nullptr;
  // Back to the page that was current.
  (void)savedList;
  // ImportFdfAnnot goes back to its starting page after each record, so this acts only if the page
  // still differs. An existing list is preferred to a new one, and a new list is given up if the
  // stream reports an error.
  if (savedPage != currentPage) {
    currentPage = savedPage;
    currentList = nullptr;
    PdfPage* p = savedPage >= 1 && savedPage <= pages ? catalog->getPage(savedPage) : nullptr;
    if (p) {
      PdfAnnotList* list = p->getAnnotList(false);
      if (!list) {
        list = p->getAnnotList(true);
        BaseStream* stream = document->getBaseStream();
        if (stream && stream->getErrorCode() != 0) list = nullptr;
      }
      currentList = list;
    }
  }
  document->unlock();
  return count;
}

// Merges the record into an existing annotation, or else makes a new one, and returns its object
// number or 0. Each return after the lock releases it.
int CPDFAnnotEditor::ImportFdfAnnot(FdfAnnot* record, int position) {
  if (!usable() || !writer || !record || !record->xref) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || record->page < 1 || record->page > catalog->getNumPages() || record->objNum < 0) return 0;
  document->lock();
  ScopedObject fdfDict;
  record->xref->fetch(record->objNum, record->objGen, &fdfDict);
  if (!fdfDict.isDict()) {
    document->unlock();
    return 0;
  }
  const int savedPage = currentPage;
  PdfAnnotList* savedList = currentList;
  if (currentPage != record->page && !makePageCurrent(record->page)) {
    document->unlock();
    return 0;
  }
  CrossRefTable* xref = document->getXRef();
  const bool popup = record->subtype && !strcmp(record->subtype->data, "Popup");
  const bool text = record->subtype && !strcmp(record->subtype->data, "Text");
  int target = record->name && record->name->length > 0 ? findByName(record->name) : -1;
  int parentIndex = -1;
  // A popup often has no name that matches, so it is also recognised through its parent: the
  // parent's /NM finds the annotation here, and the popup that one already has becomes the target.
  if (target < 0 && popup) {
    ScopedObject parent, parentName;
    fdfDict.getDict()->lookup("Parent", &parent);
    if (parent.isDict()) parent.getDict()->lookup("NM", &parentName);
    if (parentName.isString()) parentIndex = findByName(parentName.getString());
    int existing = parentIndex >= 0 ? GetPopupRef(parentIndex) : 0;
    if (existing > 0) target = FindAnnotByRef(existing);
  }
  int result = 0;
  if (target < 0) {
    PdfObject copy, v;
    // The copy drops streams and references into the FDF, whose object numbers would point at
    // unrelated objects in this document.
    CopyDirectObject(&fdfDict, xref, &copy);
    for (const char* key : notCopied) copy.getDict()->remove(key);
    int replyTo = -1;
    if (text && record->inReplyTo && record->inReplyTo->length > 0) replyTo = findByName(record->inReplyTo);
    auto linkTo = [&](int index, PdfObject* out) {
      PdfAnnot* a = annotAt(index);
      return a ? xref->makeRef(a->ref.num, a->ref.gen, out) : out->makeNull();
    };
    // Cleared for a popup without a parent or a reply without a target on this page, so that
    // neither is added with nothing to belong to.
    bool create = true;
    if (popup) {
      create = parentIndex >= 0;
      if (create) copy.getDict()->set("Parent", linkTo(parentIndex, &v));
    } else if (text && record->inReplyTo && record->inReplyTo->length > 0) {
      create = replyTo >= 0;
      if (create) copy.getDict()->set("IRT", linkTo(replyTo, &v));
    }
    if (!create) {
      copy.release();
    } else if (XPDObj* obj = AddNewAnnot(&copy, currentPage, position)) {
      PdfRef ref;
      if (v.makeXPDObj(obj)->getSourceRef(&ref)) result = ref.num;
      if (popup) {
        // /Parent was set before the popup was made, but the parent's /Popup needs the new object
        // and so can only follow now.
        if (XPDObj* parentObj = GetAnnotDict(annotAt(parentIndex), true);
            parentObj && parentObj->value && parentObj->value->isDict())
          parentObj->value->getDict()->set("Popup", v.makeXPDObj(obj));
      }
      v.release();
      // Adds the new name to the table at once, as later popups and replies of the same import
      // look for it there.
      indexName(FindAnnotByRef(result));
    }
  } else if (PdfAnnot* old = annotAt(target)) {
    XPDObj* held = GetAnnotDict(old, true);
    if (held && held->value && held->value->isDict()) {
      PdfDict* dict = held->value->getDict();
      PdfDict* from = fdfDict.getDict();
      // Only keys present in the record are replaced, and the others keep their values. Skipping
      // the link entries leaves the annotation's existing popup, parent and reply links in place.
      for (int i = 0; i < from->getLength(); ++i) {
        if (isNotCopied(from->getKey(i))) continue;
        PdfObject raw, copy;
        from->getValueRaw(i, &raw);
        CopyDirectObject(&raw, xref, &copy);
        raw.release();
        dict->set(from->getKey(i), &copy);
      }
      // Copied before the old annotation leaves the list, since old must not be read after that.
      const PdfRef ref = old->ref;
      PdfAnnot* fresh = new PdfAnnot(document, dict, ref, currentPage, false);
      currentList->removeAnnot(target);
      // Goes in at the index the old one had, so the indices held in the name table stay right.
      currentList->insertAnnot(target, fresh);
      RebuildAppearance(fresh, dict, false);
      result = ref.num;
    }
  }
  if (savedPage != currentPage) {
    // The saved page's list may have been made again meanwhile.
    (void)savedList;
    currentPage = savedPage;
    currentList = nullptr;
    PdfPage* p =
        savedPage >= 1 && savedPage <= catalog->getNumPages() ? catalog->getPage(savedPage) : nullptr;
    if (p) currentList = p->getAnnotList(true);
  }
  document->unlock();
  return result;
}
