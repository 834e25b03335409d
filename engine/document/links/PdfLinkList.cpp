/*
 * Turns a page's Annots array into PdfLink objects in one pass, made by the constructor. Each
 * dictionary is tested by its subtype, a widget also by its Parent and button flags, and what
 * passes goes to PdfLink, whose isOk() decides whether it stays. The list owns what it keeps and
 * frees it in the destructor.
 */
#include "engine/document/links/PdfLinkList.h"

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/links/PdfLink.h"

namespace {

const char* const linkSubtypes[] = {"Link",      "Screen", "Movie",         "Sound",
                                    "RichMedia", "Widget", "FileAttachment"};

// A widget outside a form-field tree is a link only when it is a push button.
bool isPushButton(PdfDict* dict) {
  PdfObject ft, ff;
  lookupFieldAttr(dict, nullptr, "FT", &ft);
  lookupFieldAttr(dict, nullptr, "Ff", &ff);
  // Bit 17 of Ff is the push-button flag: 65536 passes, 32768 (a radio button) does not. A missing
  // or non-integer Ff means no push button.
  bool push = ft.isName("Btn") && ff.isInt() && (ff.getInt() & 0x10000) != 0;
  ft.release();
  ff.release();
  return push;
}

}  // namespace

PdfLinkList::PdfLinkList(PdfDocument* doc, PdfObject* annots, int page) {
  if (!annots->isArray()) return;
  PdfArray* array = annots->getArray();
  int count = array->getLength();
  if (count > PdfAnnotList::maxAnnots) {
    reportError(errSyntaxError, -1, "Too many annotations on page {0:d}; the rest are ignored", page);
    count = PdfAnnotList::maxAnnots;
  }
  for (int i = 0; i < count; ++i) {
    PdfObject item;
    array->get(i, &item);
    if (!item.isDict()) {
      item.release();
      continue;
    }
    PdfDict* dict = item.getDict();
    PdfObject subtype, parent;
    dict->lookup("Subtype", &subtype);
    bool candidate = false;
    for (const char* name : linkSubtypes)
      if (subtype.isName(name)) candidate = true;
    // Widget is in the table too, but both branches here overwrite that answer.
    if (subtype.isName("Widget")) {
      dict->lookup("Parent", &parent);
      // Widgets of a field tree are form fields, never links.
      if (!parent.isNull() && !parent.isNone())
        candidate = false;
      else
        candidate = isPushButton(dict);
    }
    if (candidate) {
      // get() has resolved the item, so the reference is taken from the raw entry; ref starts as 0
      // 0 for an annotation written directly in the array.
      PdfObject raw;
      array->getRaw(i, &raw);
      PdfRef ref = {0, 0};
      raw.getSourceRef(&ref);
      raw.release();
      PdfLink* link = new PdfLink(doc, dict, page, ref.num, ref.gen);
      if (link->isOk())
        links.push_back(link);
      else
        delete link;
    }
    subtype.release();
    parent.release();
    item.release();
  }
}

PdfLinkList::~PdfLinkList() {
  for (PdfLink* link : links) delete link;
}
