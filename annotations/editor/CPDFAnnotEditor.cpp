// The editor's binding, page lock, lookups, change records, flags and writer objects.
#include "annotations/editor/CPDFAnnotEditor.h"

#include <cstring>
#include <string>
#include <string_view>

#include "annotations/editor/EditorObjects.h"
#include "annotations/editor/XfdfEditorAdapter.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDate.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "platform/os/AnsiText.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

CPDFAnnotEditor::CPDFAnnotEditor() = default;

// The document, updater and writer are only borrowed, so Unbind just drops them; the author string
// is owned and is deleted here.
CPDFAnnotEditor::~CPDFAnnotEditor() {
  Unbind();
  delete author;
}

// Without an updater there is no writer either: lookups still work, but GetAnnotDict gives nullptr
// and no dictionary can be changed. Binding again without Unbind keeps the change records gathered
// so far.
int CPDFAnnotEditor::Bind(PdfDocument* doc, XPDUpdater* updaterA) {
  document = doc;
  updater = updaterA;
  writer = updaterA ? updaterA->writer : nullptr;
  if (!hasChangeList) {
    hasChangeList = true;
    changes.clear();
    changes.reserve(8);
  }
  version = 1;
  if (updater) {
    ScopedObject value;
    updater->getPrivateData("Ostrel.Version", &value);
    // Only an integer replaces the default version of 1; an absent entry or another type leaves
    // it.
    if (value.isInt()) version = value.getInt();
  }
  return 1;
}

// Clears the page's list along with the document it came from, so later lookups find nothing. The
// lock's owner and depth are left alone: a thread that holds the page still has to call
// UnlockPage.
void CPDFAnnotEditor::Unbind() {
  document = nullptr;
  updater = nullptr;
  writer = nullptr;
  currentList = nullptr;
  currentPage = 0;
  hasChangeList = false;
  changes.clear();
  changes.shrink_to_fit();
}

// Made on first use and kept; the adapter holds a pointer to this editor, and the editor keeps
// ownership of it.
kv::xfdf::XfdfAnnotEditor* CPDFAnnotEditor::GetXfdfEditor() {
  if (!xfdfAdapter) xfdfAdapter = std::make_unique<XfdfEditorAdapter>(this);
  return xfdfAdapter.get();
}

// The old author is deleted before the new one is built, so pdfText must not point into it. A null
// or empty text leaves no author.
void CPDFAnnotEditor::SetAuthor(const char* pdfText, int length) {
  delete author;
  author = pdfText && length > 0 ? new ByteString(pdfText, length) : nullptr;
}

bool CPDFAnnotEditor::usable() const { return document && document->isOk(); }

bool CPDFAnnotEditor::holdsPageLock() const {
  // The owner first: only the holder writes the depth.
  return lockOwner.load() == std::this_thread::get_id() && lockDepth > 0;
}

// --- the page lock ---

int CPDFAnnotEditor::LockPage(int page) {
  // -1 means that no lock was taken. Any other result, 0 included, leaves the lock held, and the
  // caller must pair it with UnlockPage.
  if (!usable()) return -1;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || page < 1 || page > catalog->getNumPages()) return -1;
  editorLock.enter();
  lockOwner.store(std::this_thread::get_id());
  ++lockDepth;
  // Loading a page of a lazily read document fetches objects: under the document lock, taken
  // after the page lock like everywhere else.
  bool docLocked = false;
  if (!catalog->isPageLoaded(page)) {
    document->lock();
    docLocked = true;
  }
  int count = 0;
  if (PdfPage* p = catalog->getPage(page)) {
    PdfAnnotList* list = p->getAnnotList(false);
    // A list that already exists is used without the document lock; building one reads the file,
    // so the lock is taken first unless loading the page took it already.
    if (!list) {
      if (!docLocked) document->lock();
      docLocked = true;
      list = p->getAnnotList(true);
    }
    currentList = list;
    currentPage = page;
    count = list ? list->getCount() : 0;
  }
  if (docLocked) document->unlock();
  return count;
}

int CPDFAnnotEditor::UnlockPage() {
  // Refuses a thread that does not hold the lock, so an unmatched call cannot release another
  // thread's lock.
  if (!holdsPageLock()) return 0;
  currentList = nullptr;
  currentPage = 0;
  // The owner is cleared before the lock is left. Afterwards another thread may have stored its
  // own id, which a late store would wipe out.
  if (--lockDepth == 0) lockOwner.store(std::thread::id());
  editorLock.leave();
  return 1;
}

// --- lookups ---

PdfAnnot* CPDFAnnotEditor::annotAt(int index) const {
  // The lookups by index go through here and give nullptr unless a page is current, so they belong
  // between LockPage and UnlockPage. An index holds only for the current list.
  return currentList && currentPage > 0 ? currentList->getAnnot(index) : nullptr;
}

int CPDFAnnotEditor::GetAnnotCount() { return currentList && currentPage > 0 ? currentList->getCount() : 0; }

PdfAnnot* CPDFAnnotEditor::GetAnnot(int index) { return annotAt(index); }

ByteString* CPDFAnnotEditor::GetAnnotSubtype(int index) {
  PdfAnnot* a = annotAt(index);
  return a ? a->subtype : nullptr;
}

int CPDFAnnotEditor::GetAnnotRefNum(int index) {
  PdfAnnot* a = annotAt(index);
  return a ? a->ref.num : 0;
}

int CPDFAnnotEditor::FindAnnotByRef(int objNum) {
  // GetAnnotCount is 0 without a current list, so the body never runs with a null one. The
  // generation is not compared; callers that care check it themselves.
  for (int i = 0; i < GetAnnotCount(); ++i)
    if (currentList->getAnnot(i)->ref.num == objNum) return i;
  return -1;
}

int CPDFAnnotEditor::FindAnnotByName(const char* name, bool lockDocument) {
  if (!name || !*name || !currentList || currentPage <= 0) return -1;
  // The name comes in the code page; a /NM may be any PDF text string (written as UTF-16 when
  // it is not plain ASCII), so names that are the same text match. Names the earlier program
  // wrote in the code page still match by their bytes; a name the code page cannot read matches
  // by its bytes alone.
  const size_t length = strlen(name);
  const std::wstring text = osAnsiToWide(std::string_view(name, length));
  // U+FFFD in the converted text marks bytes the code page could not read. Comparing such text
  // could match a different name that was damaged the same way.
  const bool asText = text.find(L'\xFFFD') == std::wstring::npos;
  if (lockDocument && document) document->lock();
  int found = -1;
  for (int i = 0; i < currentList->getCount() && found < 0; ++i) {
    const ByteString* nm = currentList->getAnnot(i)->uniqueName;
    if (!nm) continue;
    // The byte comparison comes first and spares the conversion of the stored name when it
    // matches.
    if (((size_t)nm->length == length && memcmp(nm->data, name, length) == 0) ||
        (asText && annotNameText(nm) == text))
      found = i;
  }
  if (lockDocument && document) document->unlock();
  return found;
}

// Returns the full number of replies even when it exceeds capacity, so a call with a null objNums
// can size the array for a second one. With 5 replies and a capacity of 3, three numbers are
// written and 5 is returned.
int CPDFAnnotEditor::GetReplies(int index, int* objNums, int capacity) {
  PdfAnnot* target = annotAt(index);
  if (!target || !document) return 0;
  int count = 0;
  document->lock();
  for (int i = 0; i < currentList->getCount(); ++i) {
    PdfAnnot* a = currentList->getAnnot(i);
    if (!(a->flags & annotFlagPlainReply)) continue;
    ScopedObject dict, irt;
    fetchAnnotDict(a, &dict);
    if (dict.isDict()) dict.getDict()->lookupRaw("IRT", &irt);
    // IRT is read unresolved because the link's object number is what identifies the target; a
    // fetched dictionary would no longer show it.
    if (!isObjectLink(irt) || linkedObjNum(irt) != target->ref.num) continue;
    if (objNums && count < capacity) objNums[count] = a->ref.num;
    ++count;
  }
  document->unlock();
  return count;
}

int CPDFAnnotEditor::IsAnnotVisible(int index) {
  PdfAnnot* a = annotAt(index);
  return a && !(a->flags & (annotFlagHidden | annotFlagNoView | annotFlagPopupOrReply)) ? 1 : 0;
}

int CPDFAnnotEditor::GetAnnotFlags(int index) {
  PdfAnnot* a = annotAt(index);
  // Only the low twelve bits are the flags stored under F; the bits above are the editor's own
  // state and stay inside. 0 also stands for no such annotation, which GetAnnotFlagsByRef tells
  // apart with -1.
  return a ? a->flags & 0xFFF : 0;
}

bool CPDFAnnotEditor::HasAnnotEntry(int index, const char* key) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) return false;
  ScopedObject dict, raw;
  document->lock();
  fetchAnnotDict(a, &dict);
  if (dict.isDict()) dict.getDict()->lookupRaw(key, &raw);
  document->unlock();
  // The raw value is tested, so a reference counts as an entry whatever it points to, while an
  // explicit null counts as absent.
  return !raw.isNone() && !raw.isNull();
}

int CPDFAnnotEditor::GetAnnotFlagsByRef(int num, int gen) {
  int index = FindAnnotByRef(num);
  PdfAnnot* a = annotAt(index);
  // A negative generation on either side matches any: writer-held annotations are listed with one.
  // If the index is -1 the annotation is expected to be null, which ends the call here.
  if (!a || (gen >= 0 && a->ref.gen >= 0 && a->ref.gen != gen)) return -1;
  return GetAnnotFlags(index);
}

int CPDFAnnotEditor::SetAnnotFlagsByRef(int num, int gen, int flags) {
  int index = FindAnnotByRef(num);
  PdfAnnot* a = annotAt(index);
  if (!a || (gen >= 0 && a->ref.gen >= 0 && a->ref.gen != gen)) return 0;
  return SetAnnotFlags(index, flags);
}

// --- whole-document operations ---

int CPDFAnnotEditor::CountAllAnnots() {
  if (!usable()) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog) return 0;
  // The page lock comes before the document lock, the same order as in LockPage; reversing it here
  // could deadlock with a thread that is locking a page.
  OsLockGuard pageLock(&editorLock);
  document->lock();
  int total = 0;
  for (int page = 1; page <= catalog->getNumPages(); ++page) {
    PdfPage* p = catalog->getPage(page);
    PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
    if (list) total += list->getCount();
  }
  document->unlock();
  return total;
}

// The dictionary returned lives in holder, so holder must outlast its use.
// GenerateMissingAppearances keeps one for its whole loop.
PdfDict* CPDFAnnotEditor::acroFormDict(PdfObject* holder) {
  holder->makeNull();
  if (!document || !document->getCatalog()) return nullptr;
  ScopedObject raw;
  document->getCatalog()->getAcroForm()->copyTo(&raw);
  raw.fetch(document->getXRef(), holder);
  return holder->isDict() ? holder->getDict() : nullptr;
}

int CPDFAnnotEditor::pageRotation(int page) {
  PdfCatalog* catalog = document ? document->getCatalog() : nullptr;
  if (!catalog || page < 1 || page > catalog->getNumPages()) return 0;
  return catalog->getPageRotate(page);
}

// Returns 1 when the page has at least one annotation to show in the crop box, even if none needed
// a new appearance; 0 also covers a bad page and a stream in error.
int CPDFAnnotEditor::GenerateMissingAppearances(int page) {
  if (!usable()) return 0;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || page < 1 || page > catalog->getNumPages()) return 0;
  document->lock();
  PdfPage* p = catalog->getPage(page);
  PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
  BaseStream* stream = document->getBaseStream();
  if (!list || (stream && stream->getErrorCode() != 0)) {
    document->unlock();
    return 0;
  }
  const double* crop = catalog->getPageCropBox(page);
  ScopedObject acroFormHolder;
  PdfDict* acroForm = acroFormDict(&acroFormHolder);
  int rotation = pageRotation(page);
  int result = 0;
  for (int i = 0; i < list->getCount(); ++i) {
    PdfAnnot* a = list->getAnnot(i);
    if (a->flags & (annotFlagHidden | annotFlagNoView | annotFlagMarked | annotFlagPopupOrReply)) continue;
    if (a->flags & annotFlagLinkLike) {
      // Links and media show no look of their own, except a link with a caption or background
      // (MK) and without an appearance.
      if (!a->isSubtype("Link") || !a->appearance.isNone()) continue;
      ScopedObject source, mk;
      fetchAnnotDict(a, &source);
      if (source.isDict()) source.getDict()->lookup("MK", &mk);
      if (!mk.isDict()) continue;
    }
    // The margin of 2 units keeps annotations that just touch the crop box. One from x 100 to 150
    // is tested as 98 to 152, so it is skipped for a crop box ending at 95 but not for one ending
    // at 99.
    double x0 = a->xMin - 2, y0 = a->yMin - 2, x1 = a->xMax + 2, y1 = a->yMax + 2;
    if (crop && (x1 < crop[0] || x0 > crop[2] || y1 < crop[1] || y0 > crop[3])) continue;
    result = 1;
    if (!a->appearance.isNone()) continue;
    // An appearance made by the program is no edit by the user, so the modification date stays as
    // it was.
    PdfDict* dict = writableDict(a, false);
    if (!dict) continue;
    if (a->isSubtype("Widget")) {
      a->generateFieldAppearance(dict, dict, acroForm, updater, -1);
    } else {
      a->generateAppearance(dict, acroForm, false, updater, rotation, nullptr);
    }
    UpdateWidgetAppearance(a, dict, false);
  }
  document->unlock();
  return result;
}

// --- writer objects ---

XPDObj* CPDFAnnotEditor::GetPageAnnotsDict(int page) {
  if (!usable() || !writer) return nullptr;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || page < 1 || page > catalog->getNumPages()) return nullptr;
  PdfPage* p = catalog->getPage(page);
  const PdfRef* pageRef = catalog->getPageRef(page);
  if (!p || !pageRef || pageRef->num <= 0) return nullptr;
  // The page is taken as the writer's object, so that the new Annots entry set below lands in what
  // is saved.
  XPDObj* pageObj = writer->getObject(pageRef->num, pageRef->gen);
  if (!pageObj || !pageObj->value || !pageObj->value->isDict()) return nullptr;
  PdfDict* pageDict = pageObj->value->getDict();
  ScopedObject raw;
  pageDict->lookupRaw("Annots", &raw);
  XPDObj* result = nullptr;
  // An array that is already an object of its own is used in place; a direct array is moved into a
  // new writer object further down.
  if (raw.isRef() || raw.isXPDObj()) {
    result = writer->getObjectForRef(&raw);
    if (!result || !result->value || !result->value->isArray()) {
      // A reference to something that is no array: the page gets an array of its own.
      result = nullptr;
      raw.release();
    }
  }
  if (!result) {
    result = writer->newObject();
    PdfObject array;
    // The existing items are carried over, so the page keeps its annotations when its array
    // becomes a separate object.
    if (raw.isArray())
      raw.copyTo(&array);
    else
      array.makeArray(document->getXRef());
    result->setValue(&array);
    PdfObject link;
    pageDict->set("Annots", link.makeXPDObj(result));
  }
  // The page's list reads the writer's array from now on; it keeps the annotations it
  // already handed out while the array begins with the same items.
  p->setAnnots(result->value);
  // setAnnots may leave the page with another list, so the current one is fetched again; otherwise
  // lookups could go on using the old one.
  if (currentPage == page) currentList = p->getAnnotList(true);
  return result;
}

XPDObj* CPDFAnnotEditor::GetAnnotDict(PdfAnnot* annot, bool stampModified) {
  if (!annot || !writer) return nullptr;
  XPDObj* obj = writer->getObject(annot->ref.num, annot->ref.gen);
  // A writer-held annotation is listed with any generation: its source may have one.
  if (!obj && annot->ref.gen < 0 && annot->ref.num > 0) obj = writer->getObject(annot->ref.num, 0);
  if (!obj) return nullptr;
  // Form fields get no modification date, and neither does an object whose value is not a
  // dictionary.
  if (stampModified && !annot->isSubtype("Widget") && obj->value && obj->value->isDict()) {
    PdfObject date;
    obj->value->getDict()->set("M", date.makeString(currentPdfDate()));
  }
  return obj;
}

// Gives nullptr when there is no writer, no object or no dictionary; callers then skip the write.
PdfDict* CPDFAnnotEditor::writableDict(PdfAnnot* annot, bool stampModified) {
  XPDObj* obj = GetAnnotDict(annot, stampModified);
  return obj && obj->value && obj->value->isDict() ? obj->value->getDict() : nullptr;
}

void CPDFAnnotEditor::FetchAnnotDict(int index, PdfObject* out) { fetchAnnotDict(annotAt(index), out); }

// The writer's copy goes before the file's, so changes not yet saved are seen. out is null when
// the annotation has no valid object number.
void CPDFAnnotEditor::fetchAnnotDict(PdfAnnot* annot, PdfObject* out) {
  out->makeNull();
  if (!annot || !document || annot->ref.num <= 0) return;
  if (writer) {
    XPDObj* held =
        writer->findObject(annot->ref.num, annot->ref.gen, annot->ref.gen < 0 ? nullptr : document, false);
    if (held && held->value) {
      held->value->copyTo(out);
      return;
    }
  }
  // A negative generation is only the list's marker for a writer-held object, so the file is asked
  // for generation 0.
  document->getXRef()->fetch(annot->ref.num, annot->ref.gen < 0 ? 0 : annot->ref.gen, out);
}

// --- change records ---

void CPDFAnnotEditor::AddAnnotChangeRecord(int page, int kind, double x0, double y0, double x1, double y1) {
  // Records are dropped silently while the editor is not bound.
  if (!hasChangeList) return;
  changes.push_back(AnnotChangeRecord{page, x0, y0, x1, y1, kind});
}

// Returns 0 for annotations whose flags exclude them from recording. Otherwise a forced repaint or
// a removal outranks the page-drawn flag, and an overlay change is what remains.
int CPDFAnnotEditor::RecordAnnotChange(PdfAnnot* annot, bool forceRepaint) {
  if (!annot || (annot->flags & annotFlagsUnrecorded)) return 0;
  int kind = AnnotChangeOverlay;
  if (forceRepaint || (annot->flags & annotFlagRemoved))
    kind = AnnotChangeRepaint;
  else if (annot->flags & annotFlagPageDrawn)
    kind = AnnotChangePageImage;
  AddAnnotChangeRecord(annot->pageNum, kind, annot->xMin, annot->yMin, annot->xMax, annot->yMax);
  return 1;
}

// Unlike RecordAnnotChange, this does not look at annotFlagsUnrecorded, so a change in filtering
// is recorded for such annotations too.
void CPDFAnnotEditor::recordByFlags(PdfAnnot* annot) {
  int kind = (annot->flags & annotFlagRemoved)     ? AnnotChangeRepaint
             : (annot->flags & annotFlagPageDrawn) ? AnnotChangePageImage
                                                   : AnnotChangeOverlay;
  AddAnnotChangeRecord(annot->pageNum, kind, annot->xMin, annot->yMin, annot->xMax, annot->yMax);
}

void CPDFAnnotEditor::ClearChanges() {
  if (!hasChangeList) return;
  changes.clear();
  // Gives back the memory of a long list, then leaves room for the usual few records.
  changes.shrink_to_fit();
  changes.reserve(8);
}

int CPDFAnnotEditor::GetChangeCount() { return (int)changes.size(); }

// The pointer goes into the vector, so it is good only until the next record is added or the list
// is cleared.
const AnnotChangeRecord* CPDFAnnotEditor::GetChange(int index) {
  return index >= 0 && index < (int)changes.size() ? &changes[(size_t)index] : nullptr;
}

// --- flags ---

int CPDFAnnotEditor::MarkAnnotRemoved(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  // A second call still returns 1 but adds no further record. The kind is chosen here because
  // recordByFlags would see the flag just set and pick a repaint.
  if (!(a->flags & annotFlagRemoved)) {
    a->flags |= annotFlagRemoved;
    AddAnnotChangeRecord(a->pageNum,
                         (a->flags & annotFlagPageDrawn) ? AnnotChangePageImage : AnnotChangeOverlay, a->xMin,
                         a->yMin, a->xMax, a->yMax);
  }
  return 1;
}

// Changes only the flag in memory, not the annotation's dictionary, so filtering never reaches the
// saved file. 0 means not found or already in that state.
int CPDFAnnotEditor::SetAnnotHidden(int index, bool hide) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  int flags = hide ? a->flags | annotFlagFilteredOut : a->flags & ~annotFlagFilteredOut;
  if (flags == a->flags) return 0;
  a->flags = flags;
  recordByFlags(a);
  return 1;
}

int CPDFAnnotEditor::SetAnnotFlags(int index, int flags) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  int old = a->flags;
  // Replaces the low twelve bits and keeps the editor's own above them: 0x5004 with new flags
  // 0x0041 gives 0x5041.
  int updated = (old & ~0xFFF) | (flags & 0xFFF);
  // Equal flags end the call before the dictionary is touched, so the modification date does not
  // move without a change.
  if (updated == old) return 0;
  document->lock();
  a->flags = updated;
  if (PdfDict* dict = writableDict(a, true)) {
    PdfObject v;
    dict->set("F", v.makeInt(flags & 0xFFF));
  }
  // The exclusive or leaves just the bits that changed. A switch of hidden or no-view is recorded
  // by the annotation's state; other flags ask for a repaint of its rectangle.
  if ((old ^ updated) & (annotFlagHidden | annotFlagNoView))
    RecordAnnotChange(a, false);
  else if (!(a->flags & annotFlagsUnrecorded))
    AddAnnotChangeRecord(a->pageNum, AnnotChangeRepaint, a->xMin, a->yMin, a->xMax, a->yMax);
  document->unlock();
  return 1;
}
