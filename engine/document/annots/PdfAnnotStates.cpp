// Annotation property editing: border, rotation, line endings, texts, the stamp image, field
// display values, and the appearance states of widgets and their generated forms.
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/appearance/AppearanceState.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkAction.h"

static void fetchOwnDict(const PdfAnnot* a, PdfObject* out);
static void dropCachedObjectOf(PdfAnnot* a, const PdfObject& object);

// Rewrites just the parts of BS whose arguments are usable: a style outside 0 to 4, a negative
// width or an empty dash list keeps the entry that was there. The result is 1 even when nothing
// changed.
int PdfAnnot::setBorderStyle(PdfDict* annotDict, int style, const double* dash, int dashCount, double width) {
  ScopedObject bs;
  annotDict->lookup("BS", &bs);
  if (!bs.isDict()) {
    bs.release();
    bs.makeDict(xref);
    PdfObject v;
    bs.getDict()->set("Type", v.makeName("Border"));
  }
  // The position is the style number, so style 4 writes /U. The order has to agree with the
  // numbers borderStyle->parse assigns, or a style would come back changed.
  static const char* const styleNames[] = {"S", "D", "B", "I", "U"};
  PdfObject v;
  if (style >= 0 && style <= 4) bs.getDict()->set("S", v.makeName(styleNames[style]));
  if (width >= 0) bs.getDict()->set("W", v.makeReal(width));
  if (dash && dashCount > 0) {
    ScopedObject d;
    makeRealArray(&d, dash, dashCount);
    bs.getDict()->set("D", &d);
  }
  PdfObject copy;
  bs.copyTo(&copy);
  annotDict->set("BS", &copy);
  // Parsing must follow the set above, because it reads the dictionary and brings the borderStyle
  // member back in step with it.
  borderStyle->parse(annotDict);
  return 1;
}

// FreeText and Widget angles go through quarterRotation, while a stamp's integer is returned as
// stored: /Rotate 450 gives 90 for a FreeText but 450 for a Stamp. A widget keeps its angle in MK
// under R.
int PdfAnnot::getRotation(PdfDict* annotDict) const {
  if (isSubtype("FreeText")) return quarterRotation(annotDict, "Rotate");
  if (isSubtype("Stamp")) {
    ScopedObject rotate;
    annotDict->lookup("Rotate", &rotate);
    return rotate.isInt() ? rotate.getInt() : 0;
  }
  if (isSubtype("Widget")) {
    ScopedObject mk;
    annotDict->lookup("MK", &mk);
    return mk.isDict() ? quarterRotation(mk.getDict(), "R") : 0;
  }
  return 0;
}

// The old LE goes first, so a refused call (another subtype or a missing name) still clears the
// entry before returning 0.
int PdfAnnot::setLineEndings(PdfDict* annotDict, const char* start, const char* end) {
  annotDict->remove("LE");
  if (!(isSubtype("Line") || isSubtype("PolyLine")) || !start || !end) return 0;
  ScopedObject le;
  le.makeArray(xref);
  PdfObject v;
  le.getArray()->add(v.makeName(start));
  le.getArray()->add(v.makeName(end));
  annotDict->set("LE", &le);
  return 1;
}

// Takes ownership of text: a non-empty string is handed to the dictionary, an empty one is deleted
// here. RC goes too, since it would still carry the old text in rich form.
void PdfAnnot::setContents(PdfDict* annotDict, ByteString* text) {
  annotDict->remove("Contents");
  annotDict->remove("RC");
  if (text && text->length > 0) {
    PdfObject v;
    annotDict->set("Contents", v.makeString(text));
  } else {
    delete text;
  }
}

void PdfAnnot::setUniqueName(PdfDict* annotDict, const ByteString* text) {
  annotDict->remove("NM");
  delete uniqueName;
  // Cleared before the check below, so that an empty or null name leaves no pointer to the deleted
  // string.
  uniqueName = nullptr;
  if (text && text->length > 0) {
    PdfObject v;
    annotDict->set("NM", v.makeString(text->copy()));
    uniqueName = text->copy();
  }
}

void PdfAnnot::setOverlayText(PdfDict* annotDict, const ByteString* text) {
  annotDict->remove("OverlayText");
  if (text && text->length > 0) {
    PdfObject v;
    annotDict->set("OverlayText", v.makeString(text->copy()));
  }
}

// The raw lookup hands back the reference itself, such as 9 0 R, so the caller can store it again
// without loading the image.
void PdfAnnot::getStampImageRef(PdfDict* annotDict, PdfObject* out) const {
  annotDict->lookupRaw("TAVRO_IMAGE", out);
}

void PdfAnnot::setStampImageRef(PdfDict* annotDict, const PdfObject* image) {
  if (!image || image->isNone() || image->isNull()) {
    annotDict->remove("TAVRO_IMAGE");
    return;
  }
  PdfObject copy;
  image->copyTo(&copy);
  annotDict->set("TAVRO_IMAGE", &copy);
}

void PdfAnnot::setDisplayText(const ByteString* text, int flag) {
  delete displayText;
  displayText = text ? text->copy() : nullptr;
  displayFlag = flag;
}

// Replaces one of the three lists with copies, or just clears it when texts is null or count is
// not positive. Returns the number stored, and 0 for a bad index or a cleared list.
int PdfAnnot::setStringList(int index, const ByteString* const* texts, int count) {
  if (index < 0 || index > 2) return 0;
  if (stringLists[index]) {
    // PtrList items are cast back to ByteString here, so the strings must be deleted one by one
    // before the list.
    for (int i = 0; i < stringLists[index]->length; ++i) delete (ByteString*)stringLists[index]->items[i];
    delete stringLists[index];
    stringLists[index] = nullptr;
  }
  if (!texts || count <= 0) return 0;
  stringLists[index] = new PtrList();
  // A null text becomes an empty string, which keeps the positions equal to the caller's.
  for (int i = 0; i < count; ++i) stringLists[index]->append(texts[i] ? texts[i]->copy() : new ByteString());
  return count;
}

int PdfAnnot::setListValue(int index, int value) {
  if (index < 0 || index > 2) return 0;
  listValues[index] = value;
  return value;
}

// Reads the annotation through the cross-reference table, so changes made just in a caller's
// dictionary need not show. Without a positive object number the result is null, and the callers'
// isDict checks turn that into their defaults.
static void fetchOwnDict(const PdfAnnot* a, PdfObject* out) {
  if (a->ref.num > 0)
    a->xref->fetch(a->ref.num, a->ref.gen, out);
  else
    out->makeNull();
}

// Gives the AS name, or with fromAS false the first key of AP/N other than Off: keys Yes and Off
// give Yes. The caller owns the returned string; null means no such name was found.
ByteString* PdfAnnot::getStateName(bool fromAS) const {
  if (!isSubtype("Widget")) return nullptr;
  ScopedObject own;
  fetchOwnDict(this, &own);
  if (!own.isDict()) return nullptr;
  if (fromAS) {
    ScopedObject as;
    own.getDict()->lookup("AS", &as);
    return as.isName() ? new ByteString(as.getName()) : nullptr;
  }
  ScopedObject ap, normal;
  own.getDict()->lookup("AP", &ap);
  if (ap.isDict()) ap.getDict()->lookup("N", &normal);
  if (!normal.isDict()) return nullptr;
  for (int i = 0; i < normal.getDict()->getLength(); ++i) {
    if (strcmp(normal.getDict()->getKey(i), "Off")) return new ByteString(normal.getDict()->getKey(i));
  }
  return nullptr;
}

// When AP/N is a dictionary, a name without a usable entry there becomes Off. When N is not a
// dictionary there is nothing to check against, and the name is taken as given.
void PdfAnnot::setState(PdfDict* annotDict, const char* name) {
  ScopedObject ap, normal, entry;
  annotDict->lookup("AP", &ap);
  if (ap.isDict()) ap.getDict()->lookup("N", &normal);
  bool fellBack = false;
  if (normal.isDict()) {
    normal.getDict()->lookupRaw(name, &entry);
    if (!entry.isRef() && !entry.isXPDObj()) {
      name = "Off";
      fellBack = true;
    }
  }
  PdfObject v;
  annotDict->set("AS", v.makeName(name));
  delete stateName;
  stateName = new ByteString(name);
  // The cached form and the current appearance belong to the previous state, so both go before the
  // new one is copied in. If the slot below stays empty, the annotation is left without an
  // appearance.
  dropCachedForm();
  appearance.release();
  bool off = !strcmp(name, "Off");
  PdfObject* slot = off ? &offAppearance : &onAppearance;
  // A slot is filled here just while it is empty and reused on later switches. After a fallback,
  // entry still belongs to the requested name, so it must not land in the Off slot.
  if (slot->isNone() && !fellBack && (entry.isRef() || entry.isXPDObj())) entry.copyTo(slot);
  if (!slot->isNone()) slot->copyTo(&appearance);
}

void PdfAnnot::setAppearanceName(const char* name) {
  delete appearanceName;
  appearanceName = name ? new ByteString(name) : nullptr;
}

// Follows AP/name to the form, then its MWFOForm wrapper, then the wrapper's inner Form, and takes
// those two nested objects out of the update layer. The AP entry itself stays. Returns how many
// were removed, from 0 to 2.
int PdfAnnot::replaceAppearanceForm(PdfDict* annotDict, const char* name) {
  if (!updater) return 0;
  ScopedObject ap, raw, form;
  annotDict->lookup("AP", &ap);
  if (!ap.isDict()) return 0;
  ap.getDict()->lookupRaw(name, &raw);
  if (!raw.isRef() && !raw.isXPDObj()) return 0;
  ap.getDict()->lookup(name, &form);
  if (!form.isStream() || !form.getStream()->getDictionary()) return 0;
  ScopedObject res, xobjects, wrapperRaw, wrapper;
  form.getStream()->getDictionary()->lookup("Resources", &res);
  if (res.isDict()) res.getDict()->lookup("XObject", &xobjects);
  if (!xobjects.isDict()) return 0;
  // Both lookups are needed: the raw value identifies the object to the update layer, the resolved
  // one is the stream to descend into.
  xobjects.getDict()->lookupRaw("MWFOForm", &wrapperRaw);
  xobjects.getDict()->lookup("MWFOForm", &wrapper);
  if (!wrapper.isStream()) return 0;
  int removed = 0;
  ScopedObject innerRes, innerX, innerRaw;
  PdfDict* d = wrapper.getStream()->getDictionary();
  if (d) d->lookup("Resources", &innerRes);
  if (innerRes.isDict()) innerRes.getDict()->lookup("XObject", &innerX);
  if (innerX.isDict()) innerX.getDict()->lookupRaw("Form", &innerRaw);
  if ((innerRaw.isRef() || innerRaw.isXPDObj()) && updater->removeHeldObject(&innerRaw)) {
    dropCachedObjectOf(this, innerRaw);
    ++removed;
  }
  if ((wrapperRaw.isRef() || wrapperRaw.isXPDObj()) && updater->removeHeldObject(&wrapperRaw)) {
    dropCachedObjectOf(this, wrapperRaw);
    ++removed;
  }
  return removed;
}

static void dropCachedObjectOf(PdfAnnot* a, const PdfObject& object) {
  // A writer-held object is known to the caches by the reference it was loaded from.
  PdfRef ref;
  if (entrySourceRef(&object, &ref.num, &ref.gen)) a->xref->dropCachedObject(ref);
}

// Returns the position of the MK/CA string in the table, so (8) gives 3. An unlisted string gives
// 0, the same as "3"; -1 means not a widget, or no caption text.
int PdfAnnot::getCheckStyle() const {
  if (!isSubtype("Widget")) return -1;
  ScopedObject own, mk, ca;
  fetchOwnDict(this, &own);
  if (own.isDict()) own.getDict()->lookup("MK", &mk);
  if (mk.isDict()) mk.getDict()->lookup("CA", &ca);
  if (!ca.isString() || ca.getString()->length == 0) return -1;
  static const char* const styles[] = {"3", "4", "l", "8", "u", "n", "H", "m"};
  for (int i = 0; i < 8; ++i) {
    if (!ca.getString()->compare(styles[i])) return i;
  }
  return 0;
}

int PdfAnnot::getCaptionPosition() const {
  if (!isSubtype("Widget")) return 0;
  ScopedObject own, mk, tp;
  fetchOwnDict(this, &own);
  if (own.isDict()) own.getDict()->lookup("MK", &mk);
  if (mk.isDict()) mk.getDict()->lookup("TP", &tp);
  return tp.isInt() ? tp.getInt() : 0;
}
