// Flattening: the form's widgets drawn into their pages' content, then deleted together with
// the field objects left without a widget.
#include <algorithm>
#include <map>
#include <unordered_set>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "forms/FormFieldModel.h"
#include "forms/FormModelLock.h"
#include "forms/FormWidgetEditor.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// The object number an entry of Fields or Kids names: a reference's, or the source number of an
// object the writer holds; 0 for anything else (a direct dictionary).
int entryNum(const PdfObject& raw) {
  PdfRef ref = {0, 0};
  if (raw.isRef()) return raw.getRefNum();
  return raw.isXPDObj() && raw.getSourceRef(&ref) ? ref.num : 0;
}

// A new array of the entries of array but the one at skip.
void copyWithout(PdfArray* array, int skip, CrossRefTable* xref, PdfObject* out) {
  out->makeArray(xref);
  for (int i = 0; i < array->getLength(); ++i) {
    if (i == skip) continue;
    PdfObject raw;
    array->getRaw(i, &raw);
    out->getArray()->add(&raw);
  }
}

// Whether the reference entry names an object the writer deleted (or none at all).
bool entryGone(XRefWriterOverlay* writer, const PdfObject& raw) {
  return writer && raw.isRef() && writer->isObjectFree(raw.getRefNum(), raw.getRefGen());
}

// The catalog's own AcroForm, when it holds the dictionary itself, made the written one.
void refreshCachedAcroForm(PdfDocument* doc, XPDObj* written) {
  PdfObject* cached = doc->getCatalog()->getAcroForm();
  if (!cached || cached->isRef() || !written || !written->value || !written->value->isDict()) return;
  cached->release();
  written->value->copyTo(cached);
}

const int fontModeNormal = 1;
const int fontModeFlattening = 2;

}  // namespace

// --- the model ---

int FormFieldModel::FlattenForm() {
  FontEmbedder* fonts = updater ? updater->fontEmbedder : nullptr;
  if (!fields || !updater || !writer || !fonts || !editor || !document) return 0;
  FormModelLock lock(document);
  fonts->embeddingMode = fontModeFlattening;
  fonts->deferWrite = 1;

  // The widgets by page, each widget once however many records name it.
  std::map<int, std::vector<PdfAnnot*>> byPage;
  std::unordered_set<int> collected;
  int widgetCount = 0;
  for (int i = 0; i < fields->GetCount(); ++i) {
    FormField* field = fields->Get(i);
    if (!(field->isType("Tx") || field->isType("Ch") || field->isType("Btn") || field->isType("Pen")))
      continue;
    for (PdfAnnot* widget : field->widgets) {
      if (!widget || !collected.insert(widget->ref.num).second) continue;
      byPage[widget->pageNum].push_back(widget);
      ++widgetCount;
    }
  }

  const int pageCount = document->getCatalog() ? document->getCatalog()->getNumPages() : 0;
  int failedPage = 0;
  for (int page = 1; page <= pageCount && !failedPage; ++page) {
    auto it = byPage.find(page);
    if (it == byPage.end()) continue;
    if (FlattenPageWidgets(page, it->second) <= 0) {
      failedPage = page;
      byPage.erase(it);
    }
  }

  // The pages drawn have their widgets deleted, also when a later page failed: otherwise the
  // values would show twice, drawn into the content and by the widgets.
  for (int page = 1; page <= pageCount; ++page) {
    if (failedPage && page >= failedPage) break;
    auto it = byPage.find(page);
    if (it == byPage.end()) continue;
    ForgetWidgets(it->second);
    editor->DeleteAnnots(page, it->second);
    editor->AddAnnotChangeRecord(page, 0, 0, 0, 0, 0);
  }
  if (widgetCount > 0) fields->PruneDeletedFields(document, updater);

  // The fonts the drawn content names are written whether or not every page succeeded.
  fonts->embeddingMode = fontModeNormal;
  fonts->writeFonts();
  fonts->deferWrite = 0;
  return failedPage ? 0 : 1;
}

int FormFieldModel::FlattenPageWidgets(int page, const std::vector<PdfAnnot*>& widgets) {
  if (!fields || !document || !editor || !updater) return 0;
  FormModelLock lock(document);
  PdfCatalog* catalog = document->getCatalog();
  PdfPage* pageObj =
      catalog && page >= 1 && page <= catalog->getNumPages() ? catalog->getPage(page) : nullptr;
  if (!pageObj) return 0;
  ScopedObject acroFormHolder;
  PdfDict* acroForm = AcroForm(&acroFormHolder);

  // Appearances first; what each widget leaves in the field tree is done once it is drawn.
  std::vector<PdfAnnot*> detach;
  std::vector<PdfAnnot*> drawn;
  for (PdfAnnot* widget : widgets) {
    if (!widget) continue;
    if (widget->flags & (annotFlagHidden | annotFlagNoView)) {
      drawn.push_back(widget);
      continue;
    }
    int index = fields->FindByWidget(PdfRef{widget->ref.num, -1});
    FormField* field = fields->Get(index);
    if (!field) {
      if (widget->appearance.isNone()) {
        PdfDict* widgetDict = editor->GetWritableWidget(widget);
        if (widgetDict) {
          widget->generateAppearance(widgetDict, acroForm, false, updater, pageObj->getRotate(), nullptr);
          editor->UpdateWidgetAppearance(widget, widgetDict);
        }
      }
    } else {
      ScopedObject fieldDict, widgetDict;
      if (FetchFieldDict(field, &fieldDict) && FetchWidgetDict(widget, &widgetDict)) {
        bool keep = false;
        if (field->isType("Btn") && field->IsPushButton() && !widget->appearance.isNone()) {
          ScopedObject mk, tp, icon, image;
          widgetDict.getDict()->lookup("MK", &mk);
          if (mk.isDict()) {
            mk.getDict()->lookup("TP", &tp);
            mk.getDict()->lookupRaw("I", &icon);
          }
          const int position = tp.isInt() ? tp.getInt() : 0;
          widgetDict.getDict()->lookupRaw("TAVRO_IMAGE", &image);
          const bool imageRef = image.isRef() || image.isXPDObj();
          // A button without MK has no caption or icon to draw anew from, and one with an icon
          // but no caption position would be drawn as caption only: either would lose the look
          // it shows (another program's picture, an animation's frame).
          const bool unplaced = !tp.isInt() && !icon.isNone() && !icon.isNull();
          keep = !mk.isDict() || unplaced || !(position == 0 || (position == 1 && imageRef));
        }
        if (!keep) RegenerateWidget(widget, fieldDict.getDict(), acroForm);
      }
      detach.push_back(widget);
    }
    // A widget that still has nothing to show draws nothing: it is deleted with the others
    // but not handed to the drawing, which would fail the page for it.
    if (!widget->appearance.isNone()) drawn.push_back(widget);
  }

  int result = editor->FlattenAnnots(page, drawn);
  if (result <= 0) return result;

  for (PdfAnnot* widget : detach) {
    ScopedObject widgetDict, parent;
    if (FetchWidgetDict(widget, &widgetDict)) widgetDict.getDict()->lookupRaw("Parent", &parent);
    if (!parent.isRef() && !parent.isXPDObj()) parent.release(), parent.makeNull();
    DetachFromFieldTree(widget->ref.num, widget->ref.gen < 0 ? 0 : widget->ref.gen, &parent);
  }
  ForgetWidgets(detach);
  return result;
}

void FormFieldModel::ForgetWidgets(const std::vector<PdfAnnot*>& widgets) {
  if (!fields || widgets.empty()) return;
  std::unordered_set<const PdfAnnot*> gone(widgets.begin(), widgets.end());
  auto& list = fields->fields;
  for (auto& field : list) {
    auto& own = field->widgets;
    own.erase(std::remove_if(own.begin(), own.end(), [&](PdfAnnot* w) { return gone.count(w) > 0; }),
              own.end());
  }
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::unique_ptr<FormField>& f) { return f->widgets.empty(); }),
             list.end());
}

int FormFieldModel::DetachFromFieldTree(int num, int gen, const PdfObject* parent) {
  if (!document || !writer || !updater) return 0;
  FormModelLock lock(document);
  FieldTreeGuard guard;
  return DetachLevel(num, gen, parent, &guard, 0);
}

int FormFieldModel::DetachLevel(int num, int gen, const PdfObject* parent, FieldTreeGuard* guard, int depth) {
  CrossRefTable* xref = document->getXRef();
  if (parent && (parent->isRef() || parent->isXPDObj())) {
    // A Parent chain that loops, or one longer than any tree is deep, ends here.
    if (guard->deepEnough(depth) || !guard->enter(entryNum(*parent))) return 0;
    XPDObj* written = writer->getObjectForRef(parent);
    if (!written || !written->value || !written->value->isDict()) return 0;
    PdfDict* dict = written->value->getDict();
    ScopedObject kids;
    dict->lookup("Kids", &kids);
    if (!kids.isArray()) return 0;
    PdfArray* array = kids.getArray();
    int at = -1;
    for (int i = 0; i < array->getLength() && at < 0; ++i) {
      ScopedObject raw;
      array->getRaw(i, &raw);
      if (entryNum(raw) == num) at = i;
    }
    PdfObject rest;
    copyWithout(array, at, xref, &rest);
    const bool empty = rest.getArray()->getLength() == 0;
    dict->set("Kids", &rest);
    if (!empty) return 1;
    ScopedObject grandParent;
    dict->lookupRaw("Parent", &grandParent);
    const int parentNum = written->origNum, parentGen = written->origGen;
    const PdfObject* up = grandParent.isRef() || grandParent.isXPDObj() ? &grandParent : nullptr;
    int levels = DetachLevel(parentNum, parentGen, up, guard, depth + 1);
    PdfObject self;
    self.makeXPDObj(written);
    writer->removeObject(&self);
    return 1 + levels;
  }
  XPDObj* form = updater->getAcroForm();
  if (!form || !form->value || !form->value->isDict()) return 0;
  PdfDict* dict = form->value->getDict();
  ScopedObject list;
  dict->lookup("Fields", &list);
  PdfObject rest;
  if (list.isArray()) {
    int at = -1;
    for (int i = 0; i < list.getArray()->getLength() && at < 0; ++i) {
      ScopedObject raw;
      list.getArray()->getRaw(i, &raw);
      if (entryNum(raw) == num) at = i;
    }
    copyWithout(list.getArray(), at, xref, &rest);
  } else {
    rest.makeArray(xref);
  }
  dict->set("Fields", &rest);
  refreshCachedAcroForm(document, form);
  (void)gen;
  return 1;
}

// --- the list ---

int FormFieldList::PruneDeletedFields(PdfDocument* document, XPDUpdater* updater) {
  if (!document || !document->getCatalog() || !updater) return 0;
  CrossRefTable* xref = document->getXRef();
  XRefWriterOverlay* overlay = xref->writer;
  ScopedObject acroForm, catalog, list;
  document->getCatalog()->getAcroForm()->fetch(xref, &acroForm);
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  if (!acroForm.isDict() || !catalog.isDict()) return 0;
  acroForm.getDict()->lookup("Fields", &list);
  if (!list.isArray()) return 0;

  FieldTreeGuard guard;
  PdfObject pruned;
  pruned.makeArray(xref);
  std::vector<bool> keep((size_t)list.getArray()->getLength(), true);
  int removed = 0;
  for (int i = list.getArray()->getLength(); i-- > 0;) {
    ScopedObject raw;
    list.getArray()->getRaw(i, &raw);
    if (!raw.isRef()) continue;
    ScopedObject node;
    raw.fetch(xref, &node);
    if (node.isDict())
      PruneKids(node.getDict(), PdfRef{raw.getRefNum(), raw.getRefGen()}, updater, &guard, 0);
    if (entryGone(overlay, raw)) {
      keep[(size_t)i] = false;
      ++removed;
    }
  }
  if (removed > 0) {
    for (int i = 0; i < list.getArray()->getLength(); ++i) {
      if (!keep[(size_t)i]) continue;
      PdfObject raw;
      list.getArray()->getRaw(i, &raw);
      pruned.getArray()->add(&raw);
    }
    XPDObj* form = updater->getAcroForm();
    if (form && form->value && form->value->isDict()) {
      form->value->getDict()->set("Fields", &pruned);
      refreshCachedAcroForm(document, form);
    } else {
      pruned.release();
    }
  } else {
    pruned.release();
  }

  int records = 0;
  for (size_t i = fields.size(); i-- > 0;) {
    const PdfRef ref = fields[i]->ref;
    if (overlay && ref.num > 0 && overlay->isObjectFree(ref.num, ref.gen)) {
      fields.erase(fields.begin() + (std::ptrdiff_t)i);
      ++records;
    }
  }
  return records;
}

void FormFieldList::PruneKids(PdfDict* dict, PdfRef ref, XPDUpdater* updater, FieldTreeGuard* guard,
                              int depth) {
  if (!dict || guard->deepEnough(depth) || !guard->enter(ref.num)) return;
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  XTavroWriter* writer = updater ? updater->writer : nullptr;
  if (!xref || !writer) return;
  ScopedObject kids;
  dict->lookup("Kids", &kids);
  if (!kids.isArray()) return;
  PdfArray* array = kids.getArray();
  const int before = array->getLength();
  std::vector<bool> keep((size_t)before, true);
  int removed = 0;
  for (int i = before; i-- > 0;) {
    ScopedObject raw;
    array->getRaw(i, &raw);
    if (!raw.isRef()) continue;
    ScopedObject kid;
    raw.fetch(xref, &kid);
    if (kid.isDict())
      PruneKids(kid.getDict(), PdfRef{raw.getRefNum(), raw.getRefGen()}, updater, guard, depth + 1);
    if (entryGone(writer, raw)) {
      keep[(size_t)i] = false;
      ++removed;
    }
  }
  if (removed == 0) return;
  if (removed == before) {
    // A node left without kids goes too, and its entry with it one level up.
    if (!writer->isObjectFree(ref.num, ref.gen) && writer->getObject(ref.num, ref.gen))
      writer->removeObject(ref.num, ref.gen);
    return;
  }
  XPDObj* written = writer->getObject(ref.num, ref.gen);
  if (!written || !written->value || !written->value->isDict()) return;
  PdfObject rest;
  rest.makeArray(xref);
  for (int i = 0; i < before; ++i) {
    if (!keep[(size_t)i]) continue;
    PdfObject raw;
    array->getRaw(i, &raw);
    rest.getArray()->add(&raw);
  }
  written->value->getDict()->set("Kids", &rest);
}
