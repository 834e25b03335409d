// The editor's deletions with what belongs to an annotation (image, popup, appearance stream,
// replies), the flattening of appearances into the page content, and the page's annotations
// listed for the page composer.
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/EditorAnnotCollector.h"
#include "annotations/editor/EditorObjects.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

// Bookkeeping for one deletion run. removeAnnotRefs passes it down its recursion and DeleteAnnots
// fills it from its own worklist; both need it to decide when an appearance may go with its
// annotation.
struct CPDFAnnotEditor::DeleteState {
  // Object number -> the annotations whose /AP /N or "TAVRO_IMAGE" names it.
  std::map<int, std::set<int>> users;
  // Kept apart from the map, because a document without linked appearances leaves the map empty
  // and would otherwise be walked again at each question.
  bool usersCollected = false;
  // Annotations on their way out: a chain that leads back to one of them ends there.
  std::set<int> leaving;
  int page = 0;

  // Whether only leaving annotations (or none) show object num; the users are collected first.
  bool unusedAfter(int num) const {
    // With users[12] = {5, 9}, object 12 is still needed while only 5 is leaving, and unused once
    // both 5 and 9 are in the set. A number that was never collected counts as unused.
    auto it = users.find(num);
    if (it == users.end()) return true;
    for (int user : it->second)
      if (!leaving.count(user)) return false;
    return true;
  }
};

namespace {

// The list index of the annotation of number num (the last one with fromEnd), or -1.
int listIndexOf(PdfAnnotList* list, int num, bool fromEnd) {
  // A null list gives -1, so callers can pass on what getAnnotList returned without a test of
  // their own.
  if (!list) return -1;
  if (fromEnd) {
    for (int i = list->getCount(); i-- > 0;)
      if (list->getAnnot(i)->ref.num == num) return i;
  } else {
    for (int i = 0; i < list->getCount(); ++i)
      if (list->getAnnot(i)->ref.num == num) return i;
  }
  return -1;
}

// The dictionary an /Annots item stands for.
void itemDict(CrossRefTable* xref, PdfArray* arr, int i, PdfObject* out) {
  // The item is read raw and then resolved through xref, so a reference and a dictionary held by
  // the writer both end as the dictionary in out. The caller releases out.
  PdfObject raw;
  arr->getRaw(i, &raw);
  raw.fetch(xref, out);
  raw.release();
}

// An annotation without /RT counts as a reply, which is the PDF default; only an explicit /Group
// makes it a group member that outlives its target.
bool isReplyNotGroup(PdfDict* d) {
  ScopedObject rt;
  d->lookup("RT", &rt);
  return !rt.isName("Group");
}

// A shallow copy of a dictionary (its entries shared), or a new one.
void copyDictEntries(CrossRefTable* xref, const PdfObject* from, PdfObject* out) {
  // The new dictionary is made before the source is tested, so a null or non-dictionary source
  // still leaves an empty one that callers can add entries to. Values are taken raw, which keeps
  // references as references.
  out->makeDict(xref);
  if (!from || !from->isDict()) return;
  PdfDict* d = from->getDict();
  for (int i = 0; i < d->getLength(); ++i) {
    PdfObject v;
    d->getValueRaw(i, &v);
    out->getDict()->set(d->getKey(i), &v);
  }
}

// Fills out only as far as it gets: an array whose third item is no number returns false with two
// values already written. Callers must not use out after false.
bool numbers(const PdfObject& array, int count, double* out) {
  if (!array.isArray() || array.getArray()->getLength() != count) return false;
  for (int i = 0; i < count; ++i) {
    ScopedObject item;
    array.getArray()->get(i, &item);
    if (!item.isNum()) return false;
    out[i] = item.getNum();
  }
  return true;
}

}  // namespace

// Returns the writer's own result, or 0 when there is no writer or the object is not a link, so
// callers can add it to their totals without testing the link first.
int CPDFAnnotEditor::removeLinked(const PdfObject& link) {
  if (!writer || !isObjectLink(link)) return 0;
  PdfRef ref;
  // The cached copy is dropped before the object goes, or the cross-reference table could still
  // hand out the removed object. Negative generations are left out: such objects are looked up in
  // the writer, not in the table.
  if (link.getSourceRef(&ref) && ref.gen >= 0) document->getXRef()->dropCachedObject(ref);
  return writer->removeObject(&link);
}

// Walks the annotations of every page, since an appearance or picture can be shared across pages.
// The result is a snapshot that is not corrected as annotations disappear; the leaving set makes
// up for that in unusedAfter.
void CPDFAnnotEditor::collectAppearanceUsers(DeleteState* state) {
  if (state->usersCollected) return;
  state->usersCollected = true;
  PdfCatalog* catalog = document->getCatalog();
  for (int page = 1; catalog && page <= catalog->getNumPages(); ++page) {
    PdfPage* p = catalog->getPage(page);
    PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i) {
      PdfAnnot* a = list->getAnnot(i);
      ScopedObject dict, ap, n, image;
      fetchAnnotDict(a, &dict);
      if (!dict.isDict()) continue;
      dict.getDict()->lookup("AP", &ap);
      // /AP is resolved but /N is read raw, because only the link still carries the object number
      // that the map is keyed by.
      if (ap.isDict()) ap.getDict()->lookupRaw("N", &n);
      dict.getDict()->lookupRaw("TAVRO_IMAGE", &image);
      if (int num = linkedObjNum(n)) state->users[num].insert(a->ref.num);
      if (int num = linkedObjNum(image)) state->users[num].insert(a->ref.num);
    }
  }
}

// Call it only once the array is empty. The array object goes first, then the page's /Annots entry
// that would otherwise name a removed object, and then the annotations held by the page in memory.
void CPDFAnnotEditor::dropEmptyAnnots(int page, XPDObj* annots) {
  PdfCatalog* catalog = document->getCatalog();
  const PdfRef* pageRef = catalog ? catalog->getPageRef(page) : nullptr;
  PdfObject link;
  writer->removeObject(link.makeXPDObj(annots));
  XPDObj* pageObj = pageRef ? writer->getObject(pageRef->num, pageRef->gen) : nullptr;
  if (pageObj && pageObj->value && pageObj->value->isDict()) pageObj->value->getDict()->remove("Annots");
  PdfPage* p = catalog ? catalog->getPage(page) : nullptr;
  if (p) {
    p->setAnnots(nullptr);
    // The list is asked for again after setAnnots, so currentList does not keep a pointer from
    // before the change.
    if (currentPage == page) currentList = p->getAnnotList(true);
  }
}

// The checks come before the lock, and nothing returns between lock and unlock. An index without
// an annotation gives 0.
int CPDFAnnotEditor::DeleteAnnot(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a || !usable() || !writer) return 0;
  document->lock();
  int removed = DeleteAnnotObject(a);
  document->unlock();
  return removed;
}

// Deletes one annotation with its picture, popup, appearance and replies, and returns the sum of
// what the removals report. The page comes from the annotation itself, so it need not be the
// current one.
int CPDFAnnotEditor::DeleteAnnotObject(PdfAnnot* annot) {
  if (!annot || !usable() || !writer || annot->ref.num == 0) return 0;
  PdfCatalog* catalog = document->getCatalog();
  // Copied out now, because the annotation's list entry is removed below and annot should not be
  // read after that.
  const int page = annot->pageNum, num = annot->ref.num, gen = annot->ref.gen;
  PdfPage* p = catalog && page >= 1 && page <= catalog->getNumPages() ? catalog->getPage(page) : nullptr;
  if (!p) return 0;
  DeleteState state;
  state.page = page;
  int removed = 0;
  {
    // The picture's link is read while the annotation's dictionary still exists; once the
    // annotation is removed there would be nothing left to find it by.
    ScopedObject dict, image;
    fetchAnnotDict(annot, &dict);
    if (dict.isDict()) dict.getDict()->lookupRaw("TAVRO_IMAGE", &image);
    // A picture that another annotation shows stays.
    if (isObjectLink(image) && !imageUsedElsewhere(annot, linkedObjNum(image)))
      removed += removeLinked(image);
  }
  // Recorded before the removal, while annot is still in its list.
  RecordAnnotChange(annot, false);
  XPDObj* annots = GetPageAnnotsDict(page);
  if (!annots) return removed;
  removed += removeAnnotRefs(p->getAnnotList(true), annots, num, gen, &state);
  if (annots->value && annots->value->isArray() && annots->value->getArray()->getLength() == 0)
    dropEmptyAnnots(page, annots);
  if (currentPage == page) currentList = p->getAnnotList(true);
  return removed;
}

// Entry point for callers that already hold the array. Each call starts with an empty leaving set
// and takes the current page for the list update. An emptied array is left in place here, unlike
// in DeleteAnnotObject.
int CPDFAnnotEditor::RemoveAnnotRefs(PdfAnnotList* list, XPDObj* annots, int num, int gen) {
  if (!usable() || !writer || !annots || !annots->value || !annots->value->isArray()) return 0;
  DeleteState state;
  state.page = currentPage;
  return removeAnnotRefs(list, annots, num, gen, &state);
}

// Works depth first: the popup, the appearance, the replies with all that hangs on them, and last
// the annotation itself. For annotation 10 with popup 11 and reply 12, whose popup is 13, the
// objects go in the order 11, 13, 12, 10. The appearance's removal is not part of the returned
// sum.
int CPDFAnnotEditor::removeAnnotRefs(PdfAnnotList* list, XPDObj* annots, int num, int gen,
                                     DeleteState* state) {
  // A popup chain that leads back, or a reply to itself, ends at what is already going.
  if (num == 0 || !state->leaving.insert(num).second) return 0;
  CrossRefTable* xref = document->getXRef();
  PdfArray* array = annots->value->getArray();
  int removed = 0;
  ScopedObject dict, popup, ap, normal;
  // An object with a negative generation is read from the writer's held objects, any other from
  // the cross-reference table. If neither yields a dictionary, the popup and appearance steps are
  // skipped, but replies and the array item are still dealt with.
  if (gen < 0) {
    if (XPDObj* held = writer->findObject(num, gen, nullptr, false); held && held->value)
      held->value->copyTo(&dict);
  } else {
    xref->fetch(num, gen, &dict);
  }
  if (dict.isDict()) {
    dict.getDict()->lookupRaw("Popup", &popup);
    if (isObjectLink(popup)) {
      PdfRef ref;
      popup.getSourceRef(&ref);
      removed += removeAnnotRefs(list, annots, ref.num, ref.gen, state);
    }
    dict.getDict()->lookup("AP", &ap);
    if (ap.isDict()) ap.getDict()->lookupRaw("N", &normal);
    // An appearance that another annotation shows stays.
    if (isObjectLink(normal)) {
      collectAppearanceUsers(state);
      // If annotation 10 and its reply 12 share an appearance, it stays at this point in the call
      // for 10, since 12 is not leaving yet. The later call for 12 finds both leaving and removes
      // it.
      if (state->unusedAfter(linkedObjNum(normal))) removeLinked(normal);
    }
  }
  // Replies, but not the members of a group; the scan starts again after each removal.
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i < array->getLength(); ++i) {
      PdfObject raw;
      array->getRaw(i, &raw);
      const int itemNum = linkedObjNum(raw);
      // Generation 0 stands unless getSourceRef supplies the real one. It matters because the
      // recursive call chooses by its sign where to read the object.
      PdfRef ref{itemNum, 0};
      raw.getSourceRef(&ref);
      raw.release();
      // A dictionary written directly into the array has no number to be removed by, and one
      // already leaving is being handled further up the recursion.
      if (itemNum == 0 || state->leaving.count(itemNum)) continue;
      ScopedObject item, irt;
      itemDict(xref, array, i, &item);
      if (!item.isDict()) continue;
      item.getDict()->lookupRaw("IRT", &irt);
      if (linkedObjNum(irt) != num || !isReplyNotGroup(item.getDict())) continue;
      removed += removeAnnotRefs(list, annots, itemNum, ref.gen, state);
      again = true;
      break;
    }
  }
  // Looked up only now, because removing popup and replies may have shifted the array. A popup
  // that the array never listed gives -1 and only its object is removed.
  int at = annotsItemOf(array, num);
  if (at >= 0) array->remove(at);
  int listAt = listIndexOf(list, num, false);
  if (listAt >= 0) list->removeAnnot(listAt);
  // Runs after both the array and the list have lost the entry, so the two are matched in their
  // final state.
  if (list) list->syncItems(annots->value, state->page);
  PdfObject self;
  // The object itself goes last, since its dictionary and the replies that point to it were needed
  // above. With a negative generation the link is made from the held object instead of from a
  // plain reference.
  if (gen < 0) {
    XPDObj* held = writer->findObject(num, gen, nullptr, false);
    if (held) removed += removeLinked(*self.makeXPDObj(held));
  } else {
    removed += removeLinked(*self.makeRef(num, gen));
  }
  return removed;
}

// Deletes many annotations of one page with a single scan of the array, where removeAnnotRefs
// would rescan for each. The result is the size of the request, null and repeated entries
// included, not the number of objects removed.
int CPDFAnnotEditor::DeleteAnnots(int page, const std::vector<PdfAnnot*>& request) {
  if (!usable() || !writer) return 0;
  PdfCatalog* catalog = document->getCatalog();
  PdfPage* p = catalog && page >= 1 && page <= catalog->getNumPages() ? catalog->getPage(page) : nullptr;
  if (!p) return 0;
  // Only the numbers are kept, as the annotations themselves leave the list further down.
  std::vector<int> wanted;
  for (PdfAnnot* a : request)
    if (a) wanted.push_back(a->ref.num);
  XPDObj* annots = GetPageAnnotsDict(page);
  PdfAnnotList* list = p->getAnnotList(true);
  if (!annots || !list) return 0;
  CrossRefTable* xref = document->getXRef();
  PdfArray* array = annots->value->getArray();
  DeleteState state;
  state.page = page;

  // One pass: dependants, positions and appearances.
  std::map<int, std::vector<int>> dependants;
  // Positions count from 1, so the item at index 4 has position 5, and the deletion loop has to
  // ask for i + 1. If a number is listed twice, its first place is kept.
  std::map<int, int> position;
  std::map<int, PdfObject> appearance;
  for (int i = 0; i < array->getLength(); ++i) {
    PdfObject raw;
    array->getRaw(i, &raw);
    const int n = linkedObjNum(raw);
    raw.release();
    if (n == 0) continue;
    if (!position.count(n)) position[n] = i + 1;
    ScopedObject item, popup, irt, ap, normal;
    itemDict(xref, array, i, &item);
    if (!item.isDict()) continue;
    PdfDict* d = item.getDict();
    // The key is the annotation whose removal takes the values along. Item 10 with /Popup 11 and a
    // later item 12 with /IRT 10 give dependants[10] = {11, 12}.
    if (int pn = linkedObjNum(*d->lookupRaw("Popup", &popup))) dependants[n].push_back(pn);
    if (int target = linkedObjNum(*d->lookupRaw("IRT", &irt)); target && isReplyNotGroup(d))
      dependants[target].push_back(n);
    d->lookup("AP", &ap);
    if (ap.isDict()) ap.getDict()->lookupRaw("N", &normal);
    // These copies are held in a map without automatic release, hence the guard against filling an
    // entry twice and the release loop after the deletion.
    if (isObjectLink(normal) && !appearance.count(n)) normal.copyTo(&appearance[n]);
  }

  // The deletion set: positions of the requested annotations and their dependants, each once
  // (a chain that leads back ends at what is already in the set).
  std::map<int, int> doomed;  // position -> object number
  // Filled in reverse so that pop_back yields request order. With 10 and 20 requested and
  // dependants[10] = {11, 12}, the numbers are handled as 10, 11, 12, 20.
  std::vector<int> pending(wanted.rbegin(), wanted.rend());
  while (!pending.empty()) {
    int n = pending.back();
    pending.pop_back();
    auto at = position.find(n);
    if (at == position.end() || doomed.count(at->second)) continue;
    doomed[at->second] = n;
    // The set is completed before any object is removed, so an appearance shared only by
    // annotations of this batch is already seen as unused at the first of them.
    state.leaving.insert(n);
    auto deps = dependants.find(n);
    if (deps != dependants.end())
      for (auto it = deps->second.rbegin(); it != deps->second.rend(); ++it) pending.push_back(*it);
  }

  // Runs from the end, because removing an item shifts those behind it. With positions 2 and 5
  // doomed, index 4 goes first and index 1 still points at the right item.
  for (int i = array->getLength(); i-- > 0;) {
    auto it = doomed.find(i + 1);
    if (it == doomed.end()) continue;
    const int n = it->second;
    auto ap = appearance.find(n);
    if (ap != appearance.end()) {
      collectAppearanceUsers(&state);
      if (state.unusedAfter(linkedObjNum(ap->second))) removeLinked(ap->second);
    }
    PdfObject raw;
    // The link is taken from the array before the item is removed, as it is what identifies the
    // object to the writer.
    array->getRaw(i, &raw);
    removeLinked(raw);
    raw.release();
    array->remove(i);
    int listAt = listIndexOf(list, n, true);
    if (listAt >= 0) list->removeAnnot(listAt);
  }
  for (auto& [n, obj] : appearance) obj.release();
  list->syncItems(annots->value, page);
  if (array->getLength() == 0) dropEmptyAnnots(page, annots);
  if (currentPage == page) currentList = p->getAnnotList(true);
  return (int)request.size();
}

void CPDFAnnotEditor::SetPageResources(PdfPage* page, PdfObject* resources) {
  if (page) page->setResources(resources);
}

// Draws the appearances into the page content and adds them to its resources; the annotations stay
// in /Annots. Returns 1 also when there is nothing to draw, and 0 when the page cannot be used, a
// form is missing or the content cannot be appended.
int CPDFAnnotEditor::FlattenAnnots(int page, const std::vector<PdfAnnot*>& request) {
  if (!usable() || !writer || !updater) return 0;
  PdfCatalog* catalog = document->getCatalog();
  PdfPage* p = catalog && page >= 1 && page <= catalog->getNumPages() ? catalog->getPage(page) : nullptr;
  const PdfRef* pageRef = p ? catalog->getPageRef(page) : nullptr;
  if (!p || !pageRef || pageRef->num <= 0) return 0;
  // All three loops below must skip by this same test. Otherwise a form could be drawn that was
  // never prepared or checked.
  auto skipped = [](PdfAnnot* a) {
    return !a || (a->flags & (annotFlagHidden | annotFlagNoView)) || (a->flags & annotFlagPopupOrReply);
  };
  ScopedObject acroFormHolder;
  PdfDict* acroForm = acroFormDict(&acroFormHolder);
  const int rotation = pageRotation(page);
  CrossRefTable* xref = document->getXRef();

  // Preparation: appearances made where missing, free text drawn again.
  bool any = false;
  for (PdfAnnot* a : request) {
    if (skipped(a)) continue;
    any = true;
    const bool widget = a->isSubtype("Widget");
    const bool freeText = a->isSubtype("FreeText");
    // Widgets are left as they are, and other annotations keep an existing appearance. Free text
    // is the exception and is generated again even when it has one.
    if (widget || (!a->appearance.isNone() && !freeText)) continue;
    PdfDict* dict = writableDict(a, false);
    if (!dict) continue;
    bool refit = false;
    if (freeText && !a->appearance.isNone()) {
      ScopedObject it;
      dict->lookup("IT", &it);
      // Both spellings of the typewriter intent are accepted. The refit applies only to free text
      // that already had an appearance.
      refit = it.isName("FreeTextTypewriter") || it.isName("FreeTextTypeWriter");
    }
    a->generateAppearance(dict, acroForm, refit, updater, rotation, nullptr);
    StoreAppearanceStream(a, dict, "N", true, false);
  }
  if (!any) return 1;

  // The form each annotation shows.
  auto chosenForm = [&](PdfAnnot* a, PdfObject* out) {
    out->makeNull();
    if (a->isSubtype("Redact")) {
      ScopedObject dict, ap;
      fetchAnnotDict(a, &dict);
      if (dict.isDict()) {
        dict.getDict()->lookup("RO", out);
        if (out->isStream()) return;
        out->release();
        dict.getDict()->lookup("AP", &ap);
        if (ap.isDict()) {
          for (const char* key : {"R", "D"}) {
            ap.getDict()->lookup(key, out);
            if (out->isStream()) return;
            out->release();
          }
        }
      }
    }
    GetAnnotAppearanceObject(a, out, -1);
  };
  // A separate pass, so that one annotation without a form ends the call before the page's content
  // or resources are touched.
  for (PdfAnnot* a : request) {
    if (skipped(a)) continue;
    ScopedObject form;
    chosenForm(a, &form);
    if (!form.isStream()) return 0;
  }

  XPDObj* pageObj = writer->getObject(pageRef->num, pageRef->gen);
  if (!pageObj || !pageObj->value || !pageObj->value->isDict()) return 0;
  PdfObject pageDict;
  pageObj->value->copyTo(&pageDict);
  // The new names go into fresh copies of the resource and XObject dictionaries, since other pages
  // may share the originals.
  ScopedObject oldResources, resources, oldXObjects, xobjects;
  pageDict.getDict()->lookup("Resources", &oldResources);
  // A page that inherits its resources keeps them: the copy starts from what it inherits.
  copyDictEntries(xref, oldResources.isDict() ? &oldResources : p->getResourceDict(), &resources);
  resources.getDict()->lookup("XObject", &oldXObjects);
  copyDictEntries(xref, &oldXObjects, &xobjects);

  ByteString* content = new ByteString();
  for (PdfAnnot* a : request) {
    if (skipped(a)) continue;
    ScopedObject form, copy;
    chosenForm(a, &form);
    // The form is duplicated because the entries set below would otherwise change the annotation's
    // own appearance. An annotation whose stream cannot be duplicated is left out while the others
    // are still drawn.
    updater->duplicateStream(&form, &copy);
    if (!copy.isXPDObj() || !copy.getXPDObj()->value || !copy.getXPDObj()->value->isStream()) continue;
    PdfDict* formDict = copy.getXPDObj()->value->getStream()->getDictionary();
    PdfObject v;
    formDict->set("Type", v.makeName("XObject"));
    formDict->set("Subtype", v.makeName("Form"));
    formDict->set("FormType", v.makeInt(1));
    ByteString* name = ByteString::format("F{0:d}", a->ref.num);
    // Tries F12, then F12_0, F12_1 and so on for annotation 12. The search covers names added in
    // this run too, so an annotation requested twice gets two entries.
    for (int counter = 0;; ++counter) {
      ScopedObject taken;
      xobjects.getDict()->lookupRaw(name->data, &taken);
      if (taken.isNone() || taken.isNull()) break;
      delete name;
      name = ByteString::format("F{0:d}_{1:d}", a->ref.num, counter);
    }
    xobjects.getDict()->set(name->data, &copy);
    // The form's box, carried by its matrix, is fitted onto the rectangle.
    double box[4], m[6] = {1, 0, 0, 1, 0, 0};
    ScopedObject bboxObj, matrixObj;
    formDict->lookup("BBox", &bboxObj);
    formDict->lookup("Matrix", &matrixObj);
    // Without a usable /BBox the form is drawn unscaled, with its origin at the lower left corner
    // of the rectangle.
    double sx = 1, sy = 1, tx = a->xMin, ty = a->yMin;
    if (numbers(bboxObj, 4, box)) {
      double given[6];
      // Read into a separate array first, because a failed read may have overwritten part of it; m
      // then stays the identity.
      if (numbers(matrixObj, 6, given)) memcpy(m, given, sizeof m);
      double xa = 0, xb = 0, ya = 0, yb = 0;
      for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of corner picks the left or right edge and bit 1 the bottom or top. All four
        // corners are needed, since a rotating matrix can make any of them the extreme one.
        const double cx = box[corner & 1 ? 2 : 0], cy = box[corner & 2 ? 3 : 1];
        const double x = m[0] * cx + m[2] * cy + m[4], y = m[1] * cx + m[3] * cy + m[5];
        if (corner == 0 || x < xa) xa = x;
        if (corner == 0 || x > xb) xb = x;
        if (corner == 0 || y < ya) ya = y;
        if (corner == 0 || y > yb) yb = y;
      }
      // A box of no width or height keeps scale 1 instead of dividing by zero.
      sx = xb - xa != 0 ? (a->xMax - a->xMin) / (xb - xa) : 1;
      sy = yb - ya != 0 ? (a->yMax - a->yMin) / (yb - ya) : 1;
      // The scale also moves the box's own origin, which is taken off again. A box from (10, 10)
      // to (60, 35) with the identity matrix, fitted onto (100, 300) to (200, 350), gives scale 2
      // both ways and an offset of 80, 280.
      tx = a->xMin - xa * sx;
      ty = a->yMin - ya * sy;
    }
    // The form's /Matrix is not written out, as the Do operator applies it by itself. The q and Q
    // pair keeps this matrix from reaching the next form.
    content->appendFormat("q {0:.6f} 0 0 {1:.6f} {2:.4f} {3:.4f} cm ", sx, sy, tx, ty);
    content->append("/")->append(name)->append(" Do Q\n");
    delete name;
  }
  if (!updater->appendPageContent(page, pageDict.getDict(), content)) {
    pageDict.release();
    return 0;
  }
  PdfObject v;
  xobjects.copyTo(&v);
  resources.getDict()->set("XObject", &v);
  resources.copyTo(&v);
  pageDict.getDict()->set("Resources", &v);
  // The page in memory gets the same resources as the page object, so that drawing and saving find
  // the same form names.
  SetPageResources(p, &resources);
  pageObj->setValue(&pageDict);
  return 1;
}

// Lists a page's annotations in array order, with replies moved behind them. widgetCount is only
// added to, so the caller must set its start value; widgets that carry /IRT are not counted.
std::vector<PdfRef> CollectPageAnnots(PdfDocument* doc, int page, const char* include, const char* exclude,
                                      int* widgetCount) {
  std::vector<PdfRef> result;
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  if (!catalog || page < 1 || page > catalog->getNumPages()) return result;
  const PdfRef* pageRef = catalog->getPageRef(page);
  if (!pageRef || pageRef->num <= 0) return result;
  CrossRefTable* xref = doc->getXRef();
  ScopedObject pageDict, annots;
  xref->fetch(pageRef->num, pageRef->gen, &pageDict);
  if (!pageDict.isDict() || !pageDict.getDict()->hasType("Page")) return result;
  pageDict.getDict()->lookup("Annots", &annots);
  if (!annots.isArray() || annots.getArray()->getLength() == 0) return result;
  const bool all = include && !strcmp(include, "ALL");
  struct Reply {
    PdfRef id;
    int target;
  };
  std::vector<Reply> replies;
  std::unordered_set<int> listed;
  PdfArray* array = annots.getArray();
  for (int i = 0; i < array->getLength() && i < PdfAnnotList::maxAnnots; ++i) {
    ScopedObject raw, item, subtype, irt;
    array->getRaw(i, &raw);
    raw.fetch(xref, &item);
    if (!item.isDict() || !item.getDict()->lookup("Subtype", &subtype)->isName()) continue;
    const char* name = subtype.getName();
    // The include text wins over exclude and over the ban on Popup and Redact; a subtype named in
    // neither text is accepted unless it is one of those two. An empty name is found in any text,
    // so only "ALL" lets it through.
    const bool accepted = all || (include && *name && strstr(include, name)) ||
                          ((!exclude || !*name || !strstr(exclude, name)) && !strstr("Popup Redact ", name));
    if (!accepted) continue;
    PdfRef id;
    if (raw.isRef()) {
      id = raw.getRef();
    } else if (raw.isXPDObj() && raw.getSourceRef(&id)) {
    } else {
      // A dictionary written directly into the array gets an invented id: index 2 on page 4
      // becomes {-3, -4}. Being negative, it cannot collide with a real object number.
      id = PdfRef{-(i + 1), -page};
    }
    item.getDict()->lookupRaw("IRT", &irt);
    if (!irt.isNone() && !irt.isNull()) {
      replies.push_back(Reply{id, linkedObjNum(irt)});
      continue;
    }
    result.push_back(id);
    listed.insert(id.num);
    if (!strcmp(name, "Widget") && widgetCount) ++*widgetCount;
  }
  // Replies follow what they answer; those whose target never comes are dropped.
  for (bool moved = true; moved && !replies.empty();) {
    moved = false;
    std::vector<Reply> waiting;
    for (const Reply& r : replies) {
      if (r.target != 0 && listed.count(r.target)) {
        result.push_back(r.id);
        listed.insert(r.id.num);
        moved = true;
      } else {
        waiting.push_back(r);
      }
    }
    replies.swap(waiting);
  }
  return result;
}

// Without a kind everything is collected, Popup and Redact included. The ids are appended to what
// the caller's vector already holds.
void EditorAnnotCollector::collect(PdfDocument* doc, int pageNum, const char* kind, std::vector<PdfRef>* ids,
                                   int* widgets) {
  std::vector<PdfRef> found = CollectPageAnnots(doc, pageNum, kind ? kind : "ALL", nullptr, widgets);
  ids->insert(ids->end(), found.begin(), found.end());
}

PageAnnotCollector* CPDFAnnotEditor::GetPageCollector() {
  // It keeps no state: one serves every editor.
  static EditorAnnotCollector collector;
  return &collector;
}
