// The editor's new annotations: the dictionary of the program's entries, the writer object that
// holds it, its place in the page's /Annots and list, and the creators by kind.
#include <cstring>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/EditorObjects.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDate.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "writer/encoders/CEncoder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/EmbeddedFiles.h"
#include "writer/update/XPDUpdater.h"

namespace {

// A negative component stands for no colour; channel passes such values on as -1.
bool hasColor(double r, double g, double b) { return r >= 0 && g >= 0 && b >= 0; }

void setColorArray(PdfDict* dict, CrossRefTable* xref, const char* key, double r, double g, double b) {
  // v can be refilled for each number, because add has already taken the previous one.
  PdfObject array, v;
  array.makeArray(xref);
  array.getArray()->add(v.makeReal(r));
  array.getArray()->add(v.makeReal(g));
  array.getArray()->add(v.makeReal(b));
  dict->set(key, &array);
}

void setText(PdfDict* dict, const char* key, const wchar_t* text) {
  PdfObject v;
  dict->set(key, v.makeString(makePdfTextString(text, nullptr)));
}

// Null and empty text count the same, so no empty strings are written.
bool given(const wchar_t* text) { return text && *text; }

// Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2 and 255 becomes 1; a negative value stays a mark
// for no colour.
double channel(int c) { return c < 0 ? -1.0 : c / 255.0; }

// Width and height of a built-in icon's box.
void iconSize(const char* name, double* w, double* h) {
  // An unknown icon name gives a box of 20 by 20.
  const AnnotIcon* icon = findAnnotIcon(name);
  *w = icon ? icon->bboxX1 - icon->bboxX0 : 20;
  *h = icon ? icon->bboxY1 - icon->bboxY0 : 20;
}

}  // namespace

// Fills a dictionary the caller has already made with the entries common to new annotations and
// returns the same object. Where the colour and the texts go depends on the subtype; a negative
// colour component leaves the colour out.
PdfObject* NewAnnotDict(PdfObject* dictObj, CrossRefTable* xref, const char* subtype, int flags,
                        const wchar_t* contents, const wchar_t* subject, ByteString* author, double x0,
                        double y0, double x1, double y1, double r, double g, double b, double opacity) {
  PdfDict* dict = dictObj->getDict();
  const bool widget = !strcmp(subtype, "Widget");
  const bool screen = !strcmp(subtype, "Screen");
  const bool link = !strcmp(subtype, "Link");
  const bool freeText = !strcmp(subtype, "FreeText");
  const bool redact = !strcmp(subtype, "Redact");
  PdfObject v;
  dict->set("Type", v.makeName("Annot"));
  dict->set("Subtype", v.makeName(subtype));
  // The removed mark is for the program's own use and is masked out of the stored flags.
  dict->set("F", v.makeInt(flags & ~annotFlagRemoved));
  // A rectangle that is a single point grows to one unit each way: 100, 200, 100, 200 becomes 100,
  // 200, 101, 201. The all-zero rectangle is kept as it is, and so is one with only its width or
  // its height zero.
  if (!(x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0) && x0 == x1 && y0 == y1) {
    x1 = x0 + 1;
    y1 = y0 + 1;
  }
  PdfObject rect;
  rect.makeArray(xref);
  for (double c : {x0, y0, x1, y1}) rect.getArray()->add(v.makeReal(c));
  dict->set("Rect", &rect);
  const bool colored = hasColor(r, g, b);
  if (freeText) {
    // Without a colour the text is black: "-1.000 ... rg" would be no valid operand.
    ByteString* da = colored ? ByteString::format("{0:.3f} {1:.3f} {2:.3f} rg /Helv 12 Tf", r, g, b)
                             : new ByteString("0 g /Helv 12 Tf");
    dict->set("DA", v.makeString(da));
  } else if (widget || screen) {
    if (colored) {
      PdfObject mk;
      mk.makeDict(xref);
      // In widgets and screens the colour is the border colour of /MK, not /C.
      setColorArray(mk.getDict(), xref, "BC", r, g, b);
      dict->set("MK", &mk);
    }
  } else if (redact) {
    if (colored) setColorArray(dict, xref, "OC", r, g, b);
  } else if (colored) {
    setColorArray(dict, xref, "C", r, g, b);
  }
  if (!widget) {
    // The PDF default for /CA is 1, so full opacity needs no entry.
    if (opacity != 1) dict->set("CA", v.makeReal(opacity));
    dict->set("CreationDate", v.makeString(currentPdfDate()));
    dict->set("M", v.makeString(currentPdfDate()));
  }
  // A Screen annotation carries the subject as its title in /T, which is why the author is not
  // written for it below.
  if (given(subject) && !widget) setText(dict, screen ? "T" : "Subj", subject);
  if (given(contents) && !widget && !link) setText(dict, "Contents", contents);
  // The string is copied, so the author stays with the caller.
  if (author && author->length > 0 && !widget && !link && !screen)
    dict->set("T", v.makeString(author->copy()));
  return dictObj;
}

// Wraps a finished dictionary in a new writer object and places it on the page. The dictionary is
// taken over in either case: it is released here when the editor cannot take it, and otherwise
// handed to the object, so the caller must not use it afterwards.
XPDObj* CPDFAnnotEditor::AddNewAnnot(PdfObject* dict, int page, int afterObjNum) {
  if (!usable() || !writer || currentPage <= 0 || !dict || !dict->isDict()) {
    if (dict) dict->release();
    return nullptr;
  }
  document->lock();
  XPDObj* obj = writer->newObject();
  obj->setValue(dict);
  AddAnnotToPage(obj, page, afterObjNum);
  document->unlock();
  return obj;
}

// Puts an annotation object into both the page's /Annots array and the page's list of PdfAnnot
// objects, then draws its appearance. A negative afterObjNum appends, 0 puts it first, and a
// positive one puts it after that object. The dictionary must be complete before the call, since
// the appearance is built from it. Returns null if the page or its lists cannot be had.
PdfAnnot* CPDFAnnotEditor::AddAnnotToPage(XPDObj* obj, int page, int afterObjNum) {
  if (!usable() || !writer || !obj || !obj->value || !obj->value->isDict()) return nullptr;
  PdfCatalog* catalog = document->getCatalog();
  if (!catalog || page < 1 || page > catalog->getNumPages()) return nullptr;
  document->lock();
  PdfPage* p = catalog->getPage(page);
  const PdfRef* pageRef = catalog->getPageRef(page);
  XPDObj* annots = p && pageRef && pageRef->num > 0 ? GetPageAnnotsDict(page) : nullptr;
  PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
  if (!annots || !list) {
    document->unlock();
    return nullptr;
  }
  PdfDict* dict = obj->value->getDict();
  PdfObject v;
  dict->set("P", v.makeRef(pageRef->num, pageRef->gen));

  PdfArray* array = annots->value->getArray();
  int at = afterObjNum < 0 ? array->getLength() : 0;
  if (afterObjNum > 0) {
    // With /Annots holding objects 7, 12 and 15 and afterObjNum 12, the item is found at 1 and the
    // new one goes in at 2. An unknown number falls back to the end.
    int found = annotsItemOf(array, afterObjNum);
    at = found < 0 ? array->getLength() : found + 1;
  }
  PdfObject link;
  link.makeXPDObj(obj);
  array->insert(at, &link);

  PdfRef ref{0, -1};
  PdfObject held;
  held.makeXPDObj(obj);
  if (!held.getSourceRef(&ref)) ref.num = obj->num;
  // Generation -1 marks an annotation that lives in a writer object rather than at a file
  // reference; CreateReply tests for it.
  ref.gen = -1;
  PdfAnnot* annot = new PdfAnnot(document, dict, ref, page, false);
  // The place in the list is worked out separately from the place in the array, by object number,
  // since the two need not have the same positions.
  int listAt = afterObjNum < 0 ? list->getCount() : 0;
  if (afterObjNum > 0) {
    listAt = list->getCount();
    for (int i = 0; i < list->getCount(); ++i)
      if (list->getAnnot(i)->ref.num == afterObjNum) {
        listAt = i + 1;
        break;
      }
  }
  list->insertAnnot(listAt, annot);
  // The list is matched to the changed array only after both have the new entry.
  list->syncItems(annots->value, page);
  if (currentPage == page) currentList = list;
  // Annotations flagged hidden or no-view get no appearance at this point. dict belongs to the
  // writer object, so the rebuilt /AP goes straight into what will be written.
  if (!(annot->flags & (annotFlagHidden | annotFlagNoView))) RebuildAppearance(annot, dict, true);
  document->unlock();
  return annot;
}

// Common path of the simple creators: builds the dictionary for the current page, lets extra add
// the entries of the kind, and appends the annotation. extra runs before the object is made, so
// its entries are there when the appearance is drawn; if it returns false, the dictionary is
// released and the result is 0. Otherwise returns the new object's number.
template <class Extra>
int CPDFAnnotEditor::createAnnot(const char* subtype, int flags, const wchar_t* contents,
                                 const wchar_t* subject, double x0, double y0, double x1, double y1, double r,
                                 double g, double b, double opacity, bool rotate, Extra extra) {
  if (!usable() || !writer || currentPage <= 0) return 0;
  document->lock();
  PdfObject dict;
  dict.makeDict(document->getXRef());
  NewAnnotDict(&dict, document->getXRef(), subtype, flags, contents, subject, nullptr, x0, y0, x1, y1, r, g,
               b, opacity);
  if (rotate) {
    int rotation = pageRotation(currentPage);
    PdfObject v;
    // The page's rotation is noted in the annotation, and left out when it is 0.
    if (rotation != 0) dict.getDict()->set("Rotate", v.makeInt(rotation));
  }
  int num = 0;
  if (!extra(dict.getDict())) {
    dict.release();
  } else {
    XPDObj* obj = AddNewAnnot(&dict, currentPage, -1);
    PdfObject link;
    PdfRef ref;
    // The number comes from the link's source reference; without one the result stays 0.
    if (obj && link.makeXPDObj(obj)->getSourceRef(&ref)) num = ref.num;
  }
  document->unlock();
  return num;
}

// x and y give the upper left corner, so the icon hangs below the point: a 20 by 20 icon at 100,
// 700 covers 100, 680 to 120, 700. The flags 28 are print, no zoom and no rotate (4 + 8 + 16) of
// the PDF /F entry.
int CPDFAnnotEditor::CreateTextAnnot(int r, int g, int b, const wchar_t* contents, const wchar_t* subject,
                                     double x, double y, double opacity) {
  double w, h;
  iconSize("Comment", &w, &h);
  return createAnnot("Text", 28, contents, subject, x, y - h, x + w, y, channel(r), channel(g), channel(b),
                     opacity, false, [](PdfDict* d) {
                       PdfObject v;
                       d->set("Name", v.makeName("Comment"));
                       return true;
                     });
}

int CPDFAnnotEditor::CreateMarkupAnnot(const char* subtype, int r, int g, int b, const wchar_t* contents,
                                       const wchar_t* subject, double x0, double y0, double x1, double y1,
                                       double opacity) {
  if (!subtype || !*subtype) return 0;
  const bool text = !strcmp(subtype, "Text");
  // Only these two kinds record the page's rotation in /Rotate.
  const bool rotate = !strcmp(subtype, "FreeText") || !strcmp(subtype, "Redact");
  // A text note keeps its size and stays upright with flags 28; the others are only marked for
  // printing.
  return createAnnot(subtype, text ? 28 : 4, contents, subject, x0, y0, x1, y1, channel(r), channel(g),
                     channel(b), opacity, rotate, [](PdfDict*) { return true; });
}

// Turns the data gathered by a parked encoder into a stream held by a new writer object. Id 0
// means no encoder, and null is returned if any step yields nothing. The cast is unchecked, so the
// id must belong to a CEncoder chain.
XPDObj* CPDFAnnotEditor::takeParkedStream(int encoderId) {
  if (!updater || !writer || encoderId == 0) return nullptr;
  CEncoder* chain = static_cast<CEncoder*>(updater->takeEncoder(encoderId));
  if (!chain) return nullptr;
  Stream* stream = updater->finishStream(chain);
  if (!stream) return nullptr;
  XPDObj* obj = writer->newObject();
  PdfObject v;
  obj->setValue(v.makeStream(stream));
  return obj;
}

// The stamps and attachments are placed with AddAnnotToPage directly: their extra objects
// are made first, and the appearance is built from them.
int CPDFAnnotEditor::CreateImageStamp(int encoderId, const wchar_t* contents, const wchar_t* subject,
                                      double x0, double y0, double x1, double y1, double opacity) {
  if (!usable() || !writer || !updater || currentPage <= 0) return 0;
  document->lock();
  int num = 0;
  // Without image data no annotation is made and the result is 0.
  if (XPDObj* image = takeParkedStream(encoderId)) {
    PdfObject dict, v;
    dict.makeDict(document->getXRef());
    // The three -1 values leave out the colour, which an image stamp has no use for.
    NewAnnotDict(&dict, document->getXRef(), "Stamp", 4, contents, subject, nullptr, x0, y0, x1, y1, -1, -1,
                 -1, opacity);
    dict.getDict()->set("Name", v.makeName("Tavro_Image_Stamp"));
    // The image link has to be in the dictionary before AddAnnotToPage, which generates the
    // appearance.
    dict.getDict()->set("TAVRO_IMAGE", v.makeXPDObj(image));
    XPDObj* obj = writer->newObject();
    obj->setValue(&dict);
    if (AddAnnotToPage(obj, currentPage, -1)) {
      PdfRef ref;
      if (v.makeXPDObj(obj)->getSourceRef(&ref)) num = ref.num;
    }
  }
  document->unlock();
  return num;
}

// Makes a stamp whose normal appearance is a form object already in the document, named by its
// number; the form is linked, not copied.
int CPDFAnnotEditor::CreateFormStamp(int formObjNum, const wchar_t* contents, const wchar_t* subject,
                                     double x0, double y0, double x1, double y1, double opacity) {
  if (!usable() || !writer || !updater || currentPage <= 0 || formObjNum <= 0) return 0;
  document->lock();
  CrossRefTable* xref = document->getXRef();
  PdfObject dict, v, ap;
  dict.makeDict(xref);
  NewAnnotDict(&dict, xref, "Stamp", 4, contents, subject, nullptr, x0, y0, x1, y1, -1, -1, -1, opacity);
  dict.getDict()->set("Name", v.makeName("Tavro_Form_Stamp"));
  ap.makeDict(xref);
  PdfObject form;
  // The entry's current generation.
  xref->makeRef(formObjNum, -1, &form);
  // /AP must be filled before AddAnnotToPage, because the PdfAnnot is created from this
  // dictionary.
  ap.getDict()->set("N", &form);
  dict.getDict()->set("AP", &ap);
  XPDObj* obj = writer->newObject();
  obj->setValue(&dict);
  int num = 0;
  if (AddAnnotToPage(obj, currentPage, -1)) {
    PdfRef ref;
    if (v.makeXPDObj(obj)->getSourceRef(&ref)) num = ref.num;
  }
  document->unlock();
  return num;
}

// Makes a paperclip annotation for a file whose data waits in a parked encoder. The stream comes
// first, then the file specification that names it, then the annotation that links to the
// specification. As with text notes, x and y are the upper left corner of the icon.
int CPDFAnnotEditor::CreateFileAttachment(int encoderId, const char* fileName, const wchar_t* unicodeFileName,
                                          const wchar_t* description, int r, int g, int b,
                                          const wchar_t* contents, const wchar_t* subject, double x, double y,
                                          double opacity) {
  if (!usable() || !writer || !updater || currentPage <= 0) return 0;
  document->lock();
  int num = 0;
  if (XPDObj* file = takeParkedStream(encoderId)) {
    double w, h;
    iconSize("Paperclip", &w, &h);
    // Null names and a null description are passed on as empty strings.
    XPDObj* spec = addFileSpec(writer, fileName ? fileName : "", unicodeFileName ? unicodeFileName : L"",
                               description ? description : L"", file);
    PdfObject dict, v;
    dict.makeDict(document->getXRef());
    NewAnnotDict(&dict, document->getXRef(), "FileAttachment", 28, contents, subject, nullptr, x, y - h,
                 x + w, y, channel(r), channel(g), channel(b), opacity);
    dict.getDict()->set("Name", v.makeName("Paperclip"));
    if (spec) dict.getDict()->set("FS", v.makeXPDObj(spec));
    XPDObj* obj = writer->newObject();
    obj->setValue(&dict);
    if (AddAnnotToPage(obj, currentPage, -1)) {
      PdfRef ref;
      if (v.makeXPDObj(obj)->getSourceRef(&ref)) num = ref.num;
    }
  }
  document->unlock();
  return num;
}

// Adds a popup window to the annotation at index and links the two both ways: /Parent in the
// popup, /Popup in the parent. The parent is fetched as a writable object first, since it is
// changed as well.
int CPDFAnnotEditor::CreatePopup(int index, int open, double x0, double y0, double x1, double y1) {
  PdfAnnot* parent = annotAt(index);
  if (!parent || !usable() || !writer) return 0;
  document->lock();
  // The parent's number is read before the list may change.
  const PdfRef parentRef = parent->ref;
  XPDObj* parentObj = GetAnnotDict(parent, true);
  int num = 0;
  if (parentObj && parentObj->value && parentObj->value->isDict()) {
    PdfObject dict, v;
    dict.makeDict(document->getXRef());
    NewAnnotDict(&dict, document->getXRef(), "Popup", 28, nullptr, nullptr, nullptr, x0, y0, x1, y1, -1, -1,
                 -1, 1);
    dict.getDict()->set("Open", v.makeBool(open != 0));
    // The link goes through the parent's writer object, so it holds for a parent that has no file
    // reference yet.
    dict.getDict()->set("Parent", v.makeXPDObj(parentObj));
    XPDObj* obj = AddNewAnnot(&dict, currentPage, -1);
    if (obj) {
      // Set only after the popup is added, because its writer object does not exist before that.
      parentObj->value->getDict()->set("Popup", v.makeXPDObj(obj));
      PdfRef ref;
      if (v.makeXPDObj(obj)->getSourceRef(&ref)) num = ref.num;
      v.release();
    }
  }
  (void)parentRef;
  document->unlock();
  return num;
}

// Adds a text note that answers the annotation at index, tied to it by /IRT. An annotation with
// object number 0 cannot be referred to, so it gets no reply.
int CPDFAnnotEditor::CreateReply(int index, int r, int g, int b, const wchar_t* contents,
                                 const wchar_t* subject, double opacity) {
  PdfAnnot* parent = annotAt(index);
  if (!parent || parent->ref.num == 0) return 0;
  double w, h;
  iconSize("Comment", &w, &h);
  // The reply's upper right corner is put on the parent's: with a corner at 300, 500 and a 20 by
  // 20 icon it covers 280, 480 to 300, 500.
  const double px1 = parent->xMax, py1 = parent->yMax;
  PdfObject target;
  // A parent held by a writer object is linked through that object, as its generation of -1 makes
  // no valid reference; one from the file is named by number and generation.
  if (parent->ref.gen < 0) {
    XPDObj* held = GetAnnotDict(parent, false);
    if (!held) return 0;
    target.makeXPDObj(held);
  } else {
    target.makeRef(parent->ref.num, parent->ref.gen);
  }
  // The lambda captures target by reference, which holds because createAnnot calls it before
  // returning.
  return createAnnot("Text", 28, contents, subject, px1 - w, py1 - h, px1, py1, channel(r), channel(g),
                     channel(b), opacity, false, [&](PdfDict* d) {
                       PdfObject v;
                       d->set("Name", v.makeName("Comment"));
                       d->set("IRT", &target);
                       return true;
                     });
}
