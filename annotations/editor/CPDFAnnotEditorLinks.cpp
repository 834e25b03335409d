// The editor's linked annotations (played together, next or on mouse-over) and the images
// that widgets and program stamps show through /MK /I.
#include <cmath>
#include <cstring>

#include "annotations/editor/CPDFAnnotEditor.h"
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
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/Rendition.h"
#include "writer/encoders/CEncoder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Kinds 1 and 2 pick their own list. Any other value, not just 0, falls through to the concurrent
// one.
const char* linkedListKey(int kind) {
  return kind == 2 ? "TAVRO_MOUSEOVER_ANNOTS" : kind == 1 ? "TAVRO_NEXT_ANNOTS" : "TAVRO_CONCURRENT_ANNOTS";
}

// The version-1 key of the single linked annotation by the annotation's kind.
const char* singleLinkKey(PdfAnnot* annot, PdfDict* dict, int kind) {
  // The order of the tests matters: an annotation with the toggle-layer flag takes these keys even
  // when its subtype is Link.
  if (annot->flags & annotFlagToggleLayer)
    return kind == 2   ? "TAVRO_TOGGLELAYER.MOUSEOVER_ANIMATION"
           : kind == 1 ? "TAVRO_TOGGLELAYER.COMPLETE_ANIMATION"
                       : "TAVRO_TOGGLELAYER.ANIMATION";
  if (annot->isSubtype("Link"))
    return kind == 2   ? "TAVRO_LINK.MOUSEOVER_ANIMATION"
           : kind == 1 ? "TAVRO_LINK.COMPLETE_ANIMATION"
                       : "TAVRO_LINK.ANIMATION";
  // The flag alone is not enough: only the Drag type has animation keys, so any other type ends at
  // the null below.
  if (annot->flags & annotFlagDragDrop) {
    ScopedObject type;
    dict->lookup("TAVRO_DRAGNDROP.TYPE", &type);
    if (type.isName("Drag"))
      return kind == 2   ? "TAVRO_DRAGNDROP.MOUSEOVER_ANIMATION"
             : kind == 1 ? "TAVRO_DRAGNDROP.COMPLETE_ANIMATION"
                         : "TAVRO_DRAGNDROP.PLAY_ANIMATION";
  }
  // Null tells GetLinkedAnnots that no dictionary key applies, so it goes on to try the rendition
  // action of a Screen annotation.
  return nullptr;
}

// The object number of /MK /I /Resources /XObject /IMG of a dictionary, 0 when none.
int widgetImageOf(PdfDict* dict) {
  // Each step runs only when the one before gave the expected type, so a break anywhere in the
  // chain leaves img unset and the result 0.
  ScopedObject mk, icon, res, xobjects, img;
  dict->lookup("MK", &mk);
  if (mk.isDict()) mk.getDict()->lookup("I", &icon);
  if (icon.isStream() && icon.getStream()->getDictionary())
    icon.getStream()->getDictionary()->lookup("Resources", &res);
  if (res.isDict()) res.getDict()->lookup("XObject", &xobjects);
  // The raw lookup keeps the reference itself. A resolving lookup would give the image stream,
  // which has no object number for linkedObjNum to read.
  if (xobjects.isDict()) xobjects.getDict()->lookupRaw("IMG", &img);
  return linkedObjNum(img);
}

// Whether a form's XObject resources name the object (one level: the wrapper forms the
// program makes hold their image directly).
bool formUsesObject(const PdfObject& form, int num) {
  if (!form.isStream() || !form.getStream()->getDictionary()) return false;
  ScopedObject res, xobjects;
  form.getStream()->getDictionary()->lookup("Resources", &res);
  if (res.isDict()) res.getDict()->lookup("XObject", &xobjects);
  if (!xobjects.isDict()) return false;
  // Resource names are ignored and only object numbers are compared. A direct entry counts as 0,
  // so num must be positive for a match to mean anything; imageUsedElsewhere makes sure of that.
  for (int i = 0; i < xobjects.getDict()->getLength(); ++i) {
    ScopedObject raw;
    xobjects.getDict()->getValueRaw(i, &raw);
    if (linkedObjNum(raw) == num) return true;
  }
  return false;
}

}  // namespace

// Returns how many linked annotations there are and, when out has room, stores their object
// numbers. From version 2 on they come from an array in the dictionary; before that there is at
// most one, held under a key that depends on the annotation or in its rendition action.
int CPDFAnnotEditor::GetLinkedAnnots(PdfAnnot* annot, PdfDict* dict, int* out, int capacity, int kind) {
  if (!annot || !dict) return 0;
  if (version >= 2) {
    ScopedObject list;
    dict->lookup(linkedListKey(kind), &list);
    if (!list.isArray()) return 0;
    int length = list.getArray()->getLength();
    // Without a buffer the answer is the raw array length, an upper bound. Items that are not
    // references are skipped when storing, so an array of three with one null gives 3 here and 2
    // from a filling call with capacity 3.
    if (!out || capacity <= 0) return length;
    int stored = 0;
    for (int i = 0; i < length && i < capacity; ++i) {
      ScopedObject raw;
      list.getArray()->getRaw(i, &raw);
      if (int num = linkedObjNum(raw); num > 0) out[stored++] = num;
    }
    return stored;
  }
  int num = 0;
  // Once a key applies, the action is not consulted, even if the entry is absent and num stays 0.
  if (const char* key = singleLinkKey(annot, dict, kind)) {
    ScopedObject raw;
    dict->lookupRaw(key, &raw);
    num = linkedObjNum(raw);
  } else if (annot->isSubtype("Screen")) {
    int gen = 0;
    GetRenditionAnimationRef(annot->getAction("/"), kind, &num, &gen);
  }
  if (num <= 0) return 0;
  if (out && capacity > 0) out[0] = num;
  return 1;
}

// Kind 1 has no duration and gives 0, as does a null dictionary. For the other kinds a missing or
// non-integer entry counts as 1.
int CPDFAnnotEditor::GetLinkedAnnotsDuration(PdfDict* dict, int kind) {
  if (kind == 1 || !dict) return 0;
  ScopedObject value;
  dict->lookup(kind == 2 ? "TAVRO_MOUSEOVER_ANNOTS_DURATION" : "TAVRO_CONCURRENT_ANNOTS_DURATION", &value);
  return value.isInt() ? value.getInt() : 1;
}

void CPDFAnnotEditor::GetRenditionAnimationRef(LinkAction* action, int kind, int* num, int* gen) {
  *num = *gen = 0;
  // Both results were zeroed above, so each early return means no animation. The kind check is
  // also what makes the static_cast below valid.
  if (!action || action->getKind() != actionRendition) return;
  Rendition* rendition = static_cast<LinkRendition*>(action)->getRendition();
  if (!rendition) return;
  if (kind == 2) {
    *num = rendition->mouseOverAnimationNum, *gen = rendition->mouseOverAnimationGen;
  } else if (kind == 1) {
    *num = rendition->completeAnimationNum, *gen = rendition->completeAnimationGen;
  } else {
    *num = rendition->animationNum, *gen = rendition->animationGen;
  }
}

int CPDFAnnotEditor::GetWidgetImage(PdfDict* dict) { return dict ? widgetImageOf(dict) : 0; }

// Walks the annotations of every page, numbered from 1, and stops at the first other one that
// shows the object. It looks at the recorded TAVRO_IMAGE, the /MK icon and the appearance form,
// since a sharer may hold the image in just one of them.
bool CPDFAnnotEditor::imageUsedElsewhere(PdfAnnot* annot, int num) {
  PdfCatalog* catalog = document ? document->getCatalog() : nullptr;
  if (!catalog || num <= 0) return false;
  for (int page = 1; page <= catalog->getNumPages(); ++page) {
    PdfPage* p = catalog->getPage(page);
    PdfAnnotList* list = p ? p->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i) {
      PdfAnnot* other = list->getAnnot(i);
      if (other == annot) continue;
      ScopedObject dict, image, form;
      fetchAnnotDict(other, &dict);
      if (!dict.isDict()) continue;
      dict.getDict()->lookupRaw("TAVRO_IMAGE", &image);
      if (linkedObjNum(image) == num || widgetImageOf(dict.getDict()) == num) return true;
      GetAnnotAppearanceObject(other, &form, -1);
      if (formUsesObject(form, num)) return true;
    }
  }
  return false;
}

// Wraps the image in a new form, makes that the /MK /I icon, records the image in TAVRO_IMAGE and
// rebuilds the appearance. A null image clears the icon. The result is 0 only when the annotation,
// its writable dictionary or the updater is lacking; an image that cannot be used still gives 1,
// with /I removed.
int CPDFAnnotEditor::SetWidgetImage(PdfAnnot* annot, const PdfObject* image) {
  PdfDict* dict = annot ? writableDict(annot, true) : nullptr;
  if (!dict || !updater) return 0;
  CrossRefTable* xref = document->getXRef();
  ScopedObject mk;
  dict->lookup("MK", &mk);
  if (!mk.isDict()) {
    mk.release();
    mk.makeDict(xref);
  }
  ScopedObject target;
  // Only an indirect object is accepted. Anything else leaves target empty, which leads to the
  // branch that removes /I.
  if (image && isObjectLink(*image)) image->fetch(xref, &target);
  bool recorded = false;
  if (target.isStream() && target.getStream()->getDictionary()) {
    PdfDict* targetDict = target.getStream()->getDictionary();
    PdfObject v, wrapper, res, xobjects, procs, link;
    wrapper.makeDict(xref);
    wrapper.getDict()->set("Type", v.makeName("XObject"));
    wrapper.getDict()->set("Subtype", v.makeName("Form"));
    res.makeDict(xref);
    xobjects.makeDict(xref);
    // The wrapper holds a link to the image, not its data, so several wrappers can share one
    // image. The name IMG must stay as it is, because widgetImageOf looks it up.
    image->copyTo(&link);
    xobjects.getDict()->set("IMG", &link);
    res.getDict()->set("XObject", &xobjects);
    procs.makeArray(xref);
    procs.getArray()->add(v.makeName("PDF"));
    procs.getArray()->add(v.makeName("ImageC"));
    res.getDict()->set("ProcSet", &procs);
    wrapper.getDict()->set("Resources", &res);
    ScopedObject subtype;
    targetDict->lookup("Subtype", &subtype);
    ByteString* content = nullptr;
    if (subtype.isName("Image")) {
      ScopedObject w, h;
      targetDict->lookup("Width", &w);
      targetDict->lookup("Height", &h);
      int width = w.isInt() ? w.getInt() : 100, height = h.isInt() ? h.getInt() : 100;
      double box[4] = {0, 0, (double)width, (double)height};
      ScopedObject bbox;
      makeRealArray(&bbox, box, 4);
      wrapper.getDict()->set("BBox", &bbox);
      // PDF draws an image into a unit square, so the matrix has to scale it up to the BBox. A 200
      // by 150 image gives a BBox of 0 0 200 150 and the content "q 200 0 0 150 0 0 cm /IMG Do Q".
      content = ByteString::format("q {0:d} 0 0 {1:d} 0 0 cm /IMG Do Q", width, height);
      recorded = true;
    } else if (subtype.isName("Form")) {
      double box[4] = {0, 0, annot->xMax - annot->xMin, annot->yMax - annot->yMin};
      double m[6] = {1, 0, 0, 1, 0, 0};
      readNumbers(targetDict, "BBox", box, 4);
      readNumbers(targetDict, "Matrix", m, 6);
      // Two opposite corners of the form's BBox go through its Matrix, and their distance gives
      // the wrapper's size. For BBox 0 0 100 50 and Matrix 0 1 -1 0 50 0 the corners become (50,
      // 0) and (0, 100), so the wrapper is 50 by 100. A turn can swap the corners' order, hence
      // fabs.
      double ax = m[0] * box[0] + m[2] * box[1] + m[4], ay = m[1] * box[0] + m[3] * box[1] + m[5];
      double bx = m[0] * box[2] + m[2] * box[3] + m[4], by = m[1] * box[2] + m[3] * box[3] + m[5];
      double fitted[4] = {0, 0, std::fabs(bx - ax), std::fabs(by - ay)};
      ScopedObject bbox;
      makeRealArray(&bbox, fitted, 4);
      wrapper.getDict()->set("BBox", &bbox);
      content = new ByteString("q /IMG Do Q");
    } else {
      // An empty string rather than null, because the writing step below reads content->length in
      // every case.
      content = new ByteString();
    }
    Stream* stream = nullptr;
    if (CEncoder* chain = updater->beginFlateStream(&wrapper, 1)) {
      if (content->length > 0) chain->write(content->data, content->length);
      stream = updater->finishStream(chain);
    }
    delete content;
    if (stream) {
      XPDObj* form = writer->newObject();
      PdfObject s;
      form->setValue(s.makeStream(stream));
      mk.getDict()->set("I", link.makeXPDObj(form));
    } else {
      // When no stream could be made the old icon goes too, so /I never keeps showing the previous
      // image.
      mk.getDict()->remove("I");
    }
  } else {
    mk.getDict()->remove("I");
  }
  PdfObject mkCopy;
  mk.copyTo(&mkCopy);
  dict->set("MK", &mkCopy);

  int num = image ? linkedObjNum(*image) : 0;
  ScopedObject old;
  dict->lookupRaw("TAVRO_IMAGE", &old);
  int oldNum = linkedObjNum(old);
  // Setting the same image again must not remove it: with 12 before and 12 now nothing happens,
  // while 12 before and 15 now leads to the check for other users.
  if (oldNum > 0 && oldNum != num) {
    // Images are often shared between stamps and widgets: only an image nobody else shows
    // goes with the reference.
    if (!imageUsedElsewhere(annot, oldNum)) {
      PdfRef ref;
      // A negative generation is no real reference, so there is no cached object to drop for it;
      // sameLinkedObject also treats one as unknown.
      if (old.getSourceRef(&ref) && ref.gen >= 0) xref->dropCachedObject(ref);
      // The writer removes only what it holds.
      if (XPDObj* held = writer->getObjectForRef(&old)) {
        PdfObject v;
        writer->removeObject(v.makeXPDObj(held));
      }
    }
  }
  // The old record goes in every case. A new one is written only for an Image, so a Form icon
  // leaves no TAVRO_IMAGE and a later call will not try to remove that form.
  dict->remove("TAVRO_IMAGE");
  if (recorded && num > 0) {
    PdfObject link;
    image->copyTo(&link);
    dict->set("TAVRO_IMAGE", &link);
  }
  // Comes last so that the rebuild is given the dictionary with its new /MK and TAVRO_IMAGE.
  RebuildAppearance(annot, dict, true);
  return 1;
}
