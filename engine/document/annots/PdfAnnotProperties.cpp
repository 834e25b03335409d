// Annotation property editing: colours, opacity and the text style (font, size, colour,
// alignment), with the DA and DS strings of free text kept in step.
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/AnnotColor.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/DefaultAppearance.h"
#include "engine/document/appearance/DefaultStyle.h"

static PdfDict* getAcroForm(const PdfAnnot* a);
static PdfDict* takeMK(PdfAnnot* a, PdfDict* annotDict, bool make, PdfObject* holder);
static void storeMK(PdfAnnot* a, PdfDict* annotDict, PdfObject* mk);
static bool isTavroAttachment(const PdfAnnot* a, PdfDict* annotDict);
static DefaultAppearance readDA(const PdfAnnot* a, PdfDict* annotDict);
static void writeDA(PdfAnnot* a, PdfDict* annotDict, const DefaultAppearance* da);
static void writeDS(PdfAnnot* a, PdfDict* annotDict, const DefaultStyle* ds);

namespace {

// A negative component stands for "no colour", so (-1, -1, -1) asks the setters to clear an entry
// where they support that. There is no upper limit, and NaN fails the comparisons too.
bool validColor(double r, double g, double b) { return r >= 0 && g >= 0 && b >= 0; }

void setColorArray(PdfDict* d, const char* key, double r, double g, double b) {
  double c[3] = {r, g, b};
  ScopedObject a;
  makeRealArray(&a, c, 3);
  d->set(key, &a);
}

// The colour at key (where it stands, when there), or no entry for an invalid colour.
void setOrRemoveColor(PdfDict* d, const char* key, bool valid, double r, double g, double b) {
  if (valid)
    setColorArray(d, key, r, g, b);
  else
    d->remove(key);
}

// The colour of an array entry; false (outputs untouched) without one of 1, 3 or 4 components.
bool colorEntry(PdfDict* d, const char* key, double* r, double* g, double* b) {
  // Null is accepted so that callers can pass on a missing MK dictionary without a check of their
  // own.
  if (!d) return false;
  ScopedObject a;
  d->lookup(key, &a);
  if (!a.isArray() || a.getArray()->getLength() == 0) return false;
  return colorArrayToRgb(&a, r, g, b) > 0;
}

bool isNameContaining(const PdfObject& o, const char* text) {
  return o.isName() && strstr(o.getName(), text);
}

}  // namespace

// The dictionary belongs to the catalog's object and must not be freed by the caller. Null without
// a document, a catalog or a form dictionary.
static PdfDict* getAcroForm(const PdfAnnot* a) {
  if (!a->doc || !a->doc->getCatalog()) return nullptr;
  PdfObject* acroForm = a->doc->getCatalog()->getAcroForm();
  return acroForm->isDict() ? acroForm->getDict() : nullptr;
}

// The result is held by holder and is valid only as long as holder is. A dictionary made here is
// not part of the annotation until storeMK puts it there, so each change has to be followed by
// that call.
static PdfDict* takeMK(PdfAnnot* a, PdfDict* annotDict, bool make, PdfObject* holder) {
  annotDict->lookup("MK", holder);
  if (holder->isDict()) return holder->getDict();
  // An MK of another type is dropped from holder, and counts as missing.
  holder->release();
  if (!make) return nullptr;
  holder->makeDict(a->xref);
  return holder->getDict();
}

static void storeMK(PdfAnnot* a, PdfDict* annotDict, PdfObject* mk) {
  // The characteristics are stored directly in the annotation, also when they came from an
  // object of their own.
  PdfObject copy;
  mk->copyTo(&copy);
  annotDict->set("MK", &copy);
}

// An absent or non-numeric CA means fully opaque. The number is returned as it stands, without
// clamping.
double PdfAnnot::getOpacity(PdfDict* annotDict) const {
  ScopedObject ca;
  annotDict->lookup("CA", &ca);
  return ca.isNum() ? ca.getNum() : 1;
}

// The subtype decides where the colour goes: the DA string for free text, BC in MK for screens,
// stamps, widgets and certain attachments, OC for redactions, and C for the rest. An invalid
// colour removes BC or OC but leaves an existing C alone.
int PdfAnnot::setColor(PdfDict* annotDict, double r, double g, double b) {
  bool valid = validColor(r, g, b);
  if (valid) {
    // The border style in memory follows for each subtype, also where the colour is stored under a
    // key other than C.
    borderStyle->red = r;
    borderStyle->green = g;
    borderStyle->blue = b;
  }
  if (isSubtype("FreeText")) {
    DefaultAppearance da = readDA(this, annotDict);
    da.setFillColor(r, g, b);
    writeDA(this, annotDict, &da);
  } else if (isSubtype("Screen") || isSubtype("Stamp") || isSubtype("Widget") ||
             isTavroAttachment(this, annotDict)) {
    bool attachment = isSubtype("FileAttachment");
    ScopedObject mkHolder;
    // With an invalid colour there is nothing to remove from a missing MK, so none is made, except
    // for an attachment, which then gets an empty one.
    PdfDict* mk = takeMK(this, annotDict, valid || attachment, &mkHolder);
    if (mk) {
      setOrRemoveColor(mk, "BC", valid, r, g, b);
      storeMK(this, annotDict, &mkHolder);
    }
  } else if (isSubtype("Redact")) {
    setOrRemoveColor(annotDict, "OC", valid, r, g, b);
  } else if (valid) {
    setColorArray(annotDict, "C", r, g, b);
    // Parsed after C is stored, so that the border style is read from the updated dictionary.
    borderStyle->parse(annotDict);
  }
  return 1;
}

// The text may stand anywhere in the Name entry; other file attachments have their colour stored
// in C by setColor.
static bool isTavroAttachment(const PdfAnnot* a, PdfDict* annotDict) {
  if (!a->isSubtype("FileAttachment")) return false;
  ScopedObject name;
  annotDict->lookup("Name", &name);
  return isNameContaining(name, "TAVRO_");
}

// Nonzero when a colour was found; otherwise r, g and b keep the caller's values. Free text uses C
// here, as that entry is its background and not its border or text colour.
int PdfAnnot::getFillColor(PdfDict* annotDict, double* r, double* g, double* b) const {
  if (isSubtype("Widget") || isSubtype("FileAttachment") || isSubtype("Stamp")) {
    ScopedObject mk;
    annotDict->lookup("MK", &mk);
    return colorEntry(mk.isDict() ? mk.getDict() : nullptr, "BG", r, g, b);
  }
  if (isSubtype("FreeText")) return colorEntry(annotDict, "C", r, g, b);
  if (isSubtype("Redact")) return colorEntry(annotDict, "AFC", r, g, b);
  return colorEntry(annotDict, "IC", r, g, b);
}

int PdfAnnot::setFillColor(PdfDict* annotDict, double r, double g, double b) {
  bool valid = validColor(r, g, b);
  ScopedObject existing;
  annotDict->lookup("MK", &existing);
  bool stampWithMK = isSubtype("Stamp") && existing.isDict();
  if (isSubtype("Widget") || isSubtype("FileAttachment") || stampWithMK) {
    // A widget without MK stays without one when the colour is invalid; the other subtypes in this
    // branch get MK stored in either case.
    bool makeAlways = !isSubtype("Widget");
    ScopedObject mkHolder;
    PdfDict* mk = takeMK(this, annotDict, valid || makeAlways, &mkHolder);
    if (mk) {
      setOrRemoveColor(mk, "BG", valid, r, g, b);
      storeMK(this, annotDict, &mkHolder);
    }
  } else if (isSubtype("Redact")) {
    setOrRemoveColor(annotDict, "AFC", valid, r, g, b);
  } else if (isSubtype("FreeText")) {
    // Removed first, so an invalid colour simply leaves no entry. The border style is parsed
    // afterwards in both cases, since C has changed.
    annotDict->remove("C");
    if (valid) setColorArray(annotDict, "C", r, g, b);
    borderStyle->parse(annotDict);
  } else {
    annotDict->remove("IC");
    if (valid) setColorArray(annotDict, "IC", r, g, b);
  }
  return 1;
}

// Without a DA string the object is built from null, so the setters can still fill it in and
// writeDA can store a first string.
static DefaultAppearance readDA(const PdfAnnot* a, PdfDict* annotDict) {
  ScopedObject da;
  lookupFieldAttr(annotDict, getAcroForm(a), "DA", &da);
  return DefaultAppearance(da.isString() ? da.getString() : nullptr);
}

// Writes to the annotation's own dictionary, whatever place lookupFieldAttr took the string from.
static void writeDA(PdfAnnot* a, PdfDict* annotDict, const DefaultAppearance* da) {
  PdfObject v;
  annotDict->set("DA", v.makeString(da->toString()));
}

static void writeDS(PdfAnnot* a, PdfDict* annotDict, const DefaultStyle* ds) {
  PdfObject v;
  annotDict->set("DS", v.makeString(ds->toString()));
}

// The caller owns the returned string, which is null when no name is found. A widget's DA names a
// font resource, which is traced through the form's DR and Font dictionaries to its BaseFont:
// "Helv" may become "Helvetica". For free text a family in DS takes precedence.
ByteString* PdfAnnot::getFontName(PdfDict* annotDict) const {
  DefaultAppearance da = readDA(this, annotDict);
  ByteString* name = da.getFontName();
  if (name && isSubtype("Widget")) {
    PdfDict* acroForm = getAcroForm(this);
    ScopedObject dr, fonts, font, baseFont;
    // Each lookup needs the dictionary found by the one before. A miss at any step leaves baseFont
    // empty, and the name from DA stands.
    if (acroForm) acroForm->lookup("DR", &dr);
    if (dr.isDict()) dr.getDict()->lookup("Font", &fonts);
    if (fonts.isDict()) fonts.getDict()->lookup(name->data, &font);
    if (font.isDict() && font.getDict()->hasType("Font")) font.getDict()->lookup("BaseFont", &baseFont);
    if (baseFont.isName()) {
      delete name;
      name = new ByteString(baseFont.getName());
    }
  }
  if (isSubtype("FreeText")) {
    ScopedObject dsObj;
    annotDict->lookup("DS", &dsObj);
    if (dsObj.isString()) {
      DefaultStyle ds(dsObj.getString());
      ByteString* family = ds.getFontFamily();
      if (family) {
        delete name;
        name = family;
      }
    }
  }
  return name;
}

void PdfAnnot::setFontName(PdfDict* annotDict, const char* name) {
  DefaultAppearance da = readDA(this, annotDict);
  da.setFontName(name);
  writeDA(this, annotDict, &da);
  if (isSubtype("FreeText")) {
    DefaultStyle* ds = loadDefaultStyle(annotDict);
    ds->setFontFamily(name);
    writeDS(this, annotDict, ds);
    delete ds;
  }
}

// For free text a positive DS size wins over DA: with 12 in DA and 9 in DS the result is 9, and
// without a size in DS it is 12.
double PdfAnnot::getFontSize(PdfDict* annotDict) const {
  DefaultAppearance da = readDA(this, annotDict);
  double size = da.getFontSize();
  if (isSubtype("FreeText")) {
    ScopedObject dsObj;
    annotDict->lookup("DS", &dsObj);
    if (dsObj.isString()) {
      DefaultStyle ds(dsObj.getString());
      double dsSize = ds.getFontSize();
      if (dsSize > 0) size = dsSize;
    }
  }
  return size;
}

void PdfAnnot::setFontSize(PdfDict* annotDict, double size) {
  DefaultAppearance da = readDA(this, annotDict);
  da.setFontSize(size);
  writeDA(this, annotDict, &da);
  // DS has to change along with DA, because getFontSize prefers it and would go on returning the
  // old size.
  if (isSubtype("FreeText")) {
    DefaultStyle* ds = loadDefaultStyle(annotDict);
    ds->setFontSize(size);
    writeDS(this, annotDict, ds);
    delete ds;
  }
}

int PdfAnnot::getTextColor(PdfDict* annotDict, double* r, double* g, double* b) const {
  DefaultAppearance da = readDA(this, annotDict);
  // A redaction keeps its text colour as the stroke colour of DA; setTextColor makes the same
  // choice.
  int found = isSubtype("Redact") ? da.getStrokeColor(r, g, b) : da.getFillColor(r, g, b);
  if (isSubtype("FreeText")) {
    ScopedObject dsObj;
    annotDict->lookup("DS", &dsObj);
    if (dsObj.isString()) {
      DefaultStyle ds(dsObj.getString());
      // Once a DS string exists, the return value comes from it alone, unlike the size and
      // alignment getters, which fall back.
      found = ds.getColor(r, g, b);
    }
  }
  return found;
}

void PdfAnnot::setTextColor(PdfDict* annotDict, double r, double g, double b) {
  // Only DS is written for free text: the fill colour in DA is the one setColor changes, and it
  // must not follow the text colour.
  if (isSubtype("FreeText")) {
    DefaultStyle* ds = loadDefaultStyle(annotDict);
    ds->setColor(r, g, b);
    writeDS(this, annotDict, ds);
    delete ds;
    return;
  }
  DefaultAppearance da = readDA(this, annotDict);
  if (isSubtype("Redact"))
    da.setStrokeColor(r, g, b);
  else
    da.setFillColor(r, g, b);
  writeDA(this, annotDict, &da);
}

// Zero, which is left-aligned in PDF, when Q is missing or not an integer. For free text an
// alignment in DS overrides Q; a negative value from getTextAlign means that DS has none.
int PdfAnnot::getAlignment(PdfDict* annotDict) const {
  ScopedObject q;
  lookupFieldAttr(annotDict, getAcroForm(this), "Q", &q);
  int align = q.isInt() ? q.getInt() : 0;
  if (isSubtype("FreeText")) {
    ScopedObject dsObj;
    annotDict->lookup("DS", &dsObj);
    if (dsObj.isString()) {
      DefaultStyle ds(dsObj.getString());
      int dsAlign = ds.getTextAlign();
      if (dsAlign >= 0) align = dsAlign;
    }
  }
  return align;
}

void PdfAnnot::setAlignment(PdfDict* annotDict, int align) {
  PdfObject v;
  annotDict->set("Q", v.makeInt(align));
  if (isSubtype("FreeText")) {
    DefaultStyle* ds = loadDefaultStyle(annotDict);
    ds->setTextAlign(align);
    writeDS(this, annotDict, ds);
    delete ds;
  }
}

// Returns a new object that the caller deletes. Since the getters prefer DS, gaps are filled from
// DA and Q before a setter changes one property; otherwise a new DS could hide the other values.
// With no DS, size 12 in DA and Q 1, setting a red text colour gives a style that is red, 12 in
// size and centred. The font family is not filled in.
DefaultStyle* PdfAnnot::loadDefaultStyle(PdfDict* annotDict) const {
  ScopedObject dsObj;
  annotDict->lookup("DS", &dsObj);
  DefaultStyle* ds = new DefaultStyle(dsObj.isString() ? dsObj.getString() : nullptr);
  if (!ds->properties.lookup("color")) {
    // Black remains if getTextColor finds no colour to put here.
    double r = 0, g = 0, b = 0;
    getTextColor(annotDict, &r, &g, &b);
    ds->setColor(r, g, b);
  }
  if (!ds->properties.lookup("text-align")) ds->setTextAlign(getAlignment(annotDict));
  // Written as a negated comparison so that zero, negative and NaN sizes all count as missing.
  if (!(ds->getFontSize() > 0)) ds->setFontSize(getFontSize(annotDict));
  return ds;
}
