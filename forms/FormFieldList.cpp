/*
 * Turns the AcroForm field tree into a flat list of records and ties each record to the
 * annotations that show it. Build hands the entries of Fields to Walk, which descends through Kids
 * with the name so far, the parent and the inherited attributes. At a leaf, Walk gets a record
 * from byRefNum or MakeField, and AddWidget then looks for the annotation on its page. PageListing
 * and PageAnnot fill their maps on first use, and Build empties them at the end. The Find methods
 * search the finished list in order and answer with an index or -1.
 */
#include "forms/FormFieldList.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/LinkAction.h"
#include "forms/FormText.h"

namespace {

// The object an unresolved entry stands for: a reference, or the source of a writer-held
// object; {0, 0} for anything else.
PdfRef rawRef(const PdfObject& raw) {
  // The pair is set to zero again on failure, so callers need only test num > 0.
  PdfRef ref = {0, 0};
  if (!raw.getSourceRef(&ref)) ref = {0, 0};
  return ref;
}

// Reads the entry unresolved, because Walk and AddWidget need the object number itself, which the
// fetched dictionary would not give.
PdfRef entryRef(PdfDict* dict, const char* key) {
  ScopedObject raw;
  dict->lookupRaw(key, &raw);
  return rawRef(raw);
}

}  // namespace

void FormFieldList::Build(PdfDocument* docA) {
  // The old records go first, so a null or broken document, or one without an AcroForm, leaves an
  // empty list.
  fields.clear();
  doc = docA;
  if (!doc || !doc->isOk() || !doc->getCatalog()) return;
  CrossRefTable* xref = doc->getXRef();
  ScopedObject acroForm, fieldsArray;
  doc->getCatalog()->getAcroForm()->fetch(xref, &acroForm);
  if (!acroForm.isDict()) return;
  acroForm.getDict()->lookup("Fields", &fieldsArray);
  if (!fieldsArray.isArray()) return;
  PdfArray* array = fieldsArray.getArray();
  std::unordered_set<int> listed;
  for (int i = 0; i < array->getLength(); ++i) {
    ScopedObject raw, node;
    array->getRaw(i, &raw);
    PdfRef ref = rawRef(raw);
    // A dictionary written into Fields itself has no object of its own to be found by.
    if (ref.num <= 0 || !listed.insert(ref.num).second) continue;
    raw.fetch(xref, &node);
    // A root has no parent and starts from the defaults: no type, flags 0 and no options.
    if (node.isDict()) Walk(std::string(), node.getDict(), ref, nullptr, PdfRef{0, 0}, Inherited(), 0);
  }
  std::vector<std::unique_ptr<FormField>> kept;
  for (auto& field : fields)
    if (!field->widgets.empty()) kept.push_back(std::move(field));
  // The swap keeps the walk order but shifts positions, so indices taken during the walk no longer
  // hold.
  fields.swap(kept);
  // The indices in byRefNum were counted before widgetless fields were dropped. The next Build
  // also relies on finding these maps and the guard empty, since it does not clear them on entry.
  byRefNum.clear();
  annotPages.clear();
  annotPagesRead = false;
  pageAnnots.clear();
  guard = FieldTreeGuard();
}

void FormFieldList::Walk(const std::string& nameSoFar, PdfDict* dict, PdfRef ref, PdfDict* parentDict,
                         PdfRef parentRef, const Inherited& inherited, int depth) {
  // A node whose Parent names another object than the one it was reached from belongs
  // elsewhere: it is reached, if at all, through its real parent.
  PdfRef parent = entryRef(dict, "Parent");
  // Only object numbers are compared. A kid reached from object 12 must name 12 as its Parent, and
  // one without a Parent reference gives 0 and is refused. A root must not refer to a Parent. The
  // test comes before guard.enter, so a node refused here can still be entered from its real
  // parent.
  if (parentDict ? parent.num != parentRef.num : parent.num > 0) return;
  // Every node once, and no deeper than the guard allows: a tree that loops back through
  // Kids, or one nested without end, stops here.
  if (guard.deepEnough(depth) || !guard.enter(ref.num)) return;

  std::string name = nameSoFar;
  bool ownName = false;
  {
    ScopedObject t;
    dict->lookup("T", &t);
    if (t.isString()) {
      std::string partial;
      if (appendPartialName(&partial, t.getString()) > 0) {
        // The first part of a name is preceded by the UTF-16 mark FE FF, later parts by a two-byte
        // full stop. Parts 00 41 and 00 42 give FE FF 00 41 00 2E 00 42. The explicit length 2
        // matters because the separator begins with a zero byte, which would end a C string.
        name += name.empty() ? std::string("\xFE\xFF", 2) : std::string("\x00\x2E", 2);
        name += partial;
        ownName = true;
      }
    }
  }

  ScopedObject kids;
  dict->lookup("Kids", &kids);
  // A node with an empty Kids array counts as terminal and goes on to become a field or widget
  // below.
  if (kids.isArray() && kids.getArray()->getLength() > 0) {
    // A copy for this level, so what is set here does not reach the node's siblings. Its pointers
    // lead to ownType and opt in this very call, which stay alive until the recursion over the
    // kids has returned.
    Inherited mine = inherited;
    ScopedObject ft, ff, opt;
    dict->lookup("FT", &ft);
    ByteString ownType(ft.isName() ? ft.getName() : "");
    if (ft.isName()) mine.type = &ownType;
    dict->lookup("Ff", &ff);
    if (ff.isInt()) mine.flags = ff.getInt();
    dict->lookup("Opt", &opt);
    // An entry that is present replaces the inherited options even when it is an empty array.
    if (!opt.isNone() && !opt.isNull()) mine.opt = &opt;
    std::unordered_set<int> kidsSeen;
    PdfArray* array = kids.getArray();
    for (int i = 0; i < array->getLength(); ++i) {
      ScopedObject raw, kid;
      array->getRaw(i, &raw);
      PdfRef kidRef = rawRef(raw);
      if (kidRef.num <= 0 || !kidsSeen.insert(kidRef.num).second) continue;
      raw.fetch(doc->getXRef(), &kid);
      if (kid.isDict()) Walk(name, kid.getDict(), kidRef, dict, ref, mine, depth + 1);
    }
    return;
  }

  // A terminal node: a widget of its parent field when it has no name of its own, else a
  // field of its own (often merged with its only widget).
  bool widgetOfParent = !ownName && parentDict;
  // With an unnamed kid the record belongs to the parent. If field 10 has the unnamed kids 11 and
  // 12, kid 11 creates the record under 10, and kid 12 finds it in byRefNum and only adds its
  // widget.
  PdfRef fieldRef = widgetOfParent ? parentRef : ref;
  PdfDict* fieldDict = widgetOfParent ? parentDict : dict;
  FormField* field = nullptr;
  auto known = byRefNum.find(fieldRef.num);
  if (known != byRefNum.end()) {
    field = fields[(size_t)known->second].get();
  } else {
    field = MakeField(name, fieldDict, dict, fieldRef, inherited);
    // Relies on MakeField having just appended the record, which makes it the last one.
    byRefNum[fieldRef.num] = (int)fields.size() - 1;
  }
  AddWidget(field, dict, ref);
}

// Type, flags and options come from the node that was reached, then from the inherited values,
// which already include the parent's own. Only the AA actions are read from fieldDict, which is
// the parent when the node is a mere widget.
FormField* FormFieldList::MakeField(const std::string& name, PdfDict* fieldDict, PdfDict* node,
                                    PdfRef fieldRef, const Inherited& inherited) {
  auto field = std::make_unique<FormField>();
  field->document = doc;
  field->xref = doc->getXRef();
  field->ref = fieldRef;
  field->fullName.reset(new ByteString(name.data(), (int)name.size()));
  ScopedObject ft, ff, opt, aa;
  node->lookup("FT", &ft);
  if (ft.isName())
    field->type.reset(new ByteString(ft.getName()));
  else if (inherited.type)
    field->type.reset(inherited.type->copy());
  else
    field->type.reset(new ByteString("UNKNOWN"));
  node->lookup("Ff", &ff);
  field->flags = ff.isInt() ? ff.getInt() : inherited.flags;
  node->lookup("Opt", &opt);
  // An empty Opt on the node does not count here: the inherited options are used instead.
  if (opt.isArray() && opt.getArray()->getLength() > 0)
    field->SetOptions(&opt);
  else
    field->SetOptions(inherited.opt);
  fieldDict->lookup("AA", &aa);
  if (aa.isDict()) {
    PdfDict* triggers = aa.getDict();
    for (int i = 0; i < triggers->getLength(); ++i) {
      ScopedObject value, raw;
      triggers->getValue(i, &value);
      triggers->getValueRaw(i, &raw);
      if (!value.isDict()) continue;
      LinkAction* action = LinkAction::parse(doc, &value, &raw, &fieldRef, 0);
      if (!action) continue;
      // A new key starts with a null pointer, so the delete does nothing then. If the key occurs
      // twice, the earlier action is freed and the later one stays.
      LinkAction*& slot = field->actions[triggers->getKey(i)];
      delete slot;
      slot = action;
    }
  }
  fields.push_back(std::move(field));
  return fields.back().get();
}

// Tries the page named by P first, then the page whose Annots lists the widget. A widget found on
// neither is left out, and a field left with none is dropped at the end of Build.
void FormFieldList::AddWidget(FormField* field, PdfDict* node, PdfRef ref) {
  if (field->FindWidget(ref) >= 0) return;
  PdfCatalog* catalog = doc->getCatalog();
  int pageCount = catalog->getNumPages();
  int page = 0;
  PdfRef p = entryRef(node, "P");
  if (p.num > 0) page = catalog->findPage(p.num, p.gen);
  if (page < 1 || page > pageCount) page = PageListing(ref.num);
  if (page < 1 || page > pageCount) return;
  PdfAnnot* annot = PageAnnot(page, ref);
  // A /P naming another page than the one whose Annots lists the widget (pages copied with
  // their widgets keep the first page's /P): the page that lists it holds it.
  if (!annot && p.num > 0) {
    const int listing = PageListing(ref.num);
    // Looking again on the same page would give the same answer, so only a different listing page
    // is tried.
    if (listing >= 1 && listing <= pageCount && listing != page) annot = PageAnnot(listing, ref);
  }
  if (annot) field->widgets.push_back(annot);
}

int FormFieldList::PageListing(int num) {
  if (!annotPagesRead) {
    // A flag and not the emptiness of the map tells that the pages were read, so a document
    // without annotations is not scanned again at each call.
    annotPagesRead = true;
    PdfCatalog* catalog = doc->getCatalog();
    for (int n = 1; n <= catalog->getNumPages(); ++n) {
      PdfPage* page = catalog->getPage(n);
      PdfObject* annots = page ? page->getAnnots() : nullptr;
      if (!annots || !annots->isArray()) continue;
      for (int i = 0; i < annots->getArray()->getLength(); ++i) {
        ScopedObject raw;
        annots->getArray()->getRaw(i, &raw);
        PdfRef ref = rawRef(raw);
        if (ref.num > 0) annotPages.emplace(ref.num, n);
      }
    }
  }
  auto it = annotPages.find(num);
  // Pages count from 1, so 0 fails the callers' range checks.
  return it == annotPages.end() ? 0 : it->second;
}

PdfAnnot* FormFieldList::PageAnnot(int pageNum, PdfRef ref) {
  auto it = pageAnnots.find(pageNum);
  if (it == pageAnnots.end()) {
    // The index is stored before the page is read, so a page without annotations also gets one and
    // is not read for it again.
    it = pageAnnots.emplace(pageNum, std::unordered_map<int, PdfAnnot*>()).first;
    PdfPage* page = doc->getCatalog()->getPage(pageNum);
    PdfAnnotList* list = page ? page->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i) {
      PdfAnnot* annot = list->getAnnot(i);
      it->second.emplace(annot->ref.num, annot);
    }
  }
  auto found = it->second.find(ref.num);
  if (found == it->second.end()) return nullptr;
  if (found->second->matchRef(ref)) return found->second;
  // Another generation under the same number: the list's own search decides.
  PdfPage* page = doc->getCatalog()->getPage(pageNum);
  PdfAnnotList* list = page ? page->getAnnotList(true) : nullptr;
  return list ? list->findAnnot(ref) : nullptr;
}

// A generation of exactly -1 is compared like any other; only -2 and below match every generation.
int FormFieldList::FindByRef(PdfRef ref) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i]->ref.num == ref.num && (ref.gen < -1 || fields[i]->ref.gen == ref.gen)) return (int)i;
  return -1;
}

// Compares length and bytes, since the names contain zero bytes. The caller's name must be encoded
// as Walk builds it, with the leading FE FF.
int FormFieldList::FindByName(const std::string& name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    const ByteString* full = fields[i]->fullName.get();
    if (full && (size_t)full->length == name.size() && memcmp(full->data, name.data(), name.size()) == 0)
      return (int)i;
  }
  return -1;
}

// The length is passed along because a zero byte would otherwise cut the name short.
int FormFieldList::FindByName(const ByteString* name) const {
  return name ? FindByName(std::string(name->data, (size_t)name->length)) : -1;
}

int FormFieldList::FindByWidget(PdfRef ref) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i]->FindWidget(ref) >= 0) return (int)i;
  return -1;
}
