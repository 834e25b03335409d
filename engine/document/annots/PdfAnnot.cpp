// An annotation read from its dictionary: rectangle, flags with the program's marks, border,
// appearance state and current appearance, optional content.
#include "engine/document/annots/PdfAnnot.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/OCMembership.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"

namespace {

bool nameEquals(PdfDict* dict, const char* key, const char* text) {
  PdfObject obj;
  dict->lookup(key, &obj);
  bool equal = obj.isName(text);
  obj.release();
  return equal;
}

bool hasEntry(PdfDict* dict, const char* key) {
  PdfObject obj;
  dict->lookup(key, &obj);
  bool present = !obj.isNull() && !obj.isNone();
  obj.release();
  return present;
}

}  // namespace

PdfAnnot::PdfAnnot(PdfDocument* docA, PdfDict* annotDict, PdfRef refA, int pageNumA, bool displayOnly)
    : doc(docA),
      xref(docA ? docA->getXRef() : nullptr),
      ref(refA),
      subtype(nullptr),
      stateName(nullptr),
      appearanceName(nullptr),
      cachedForm(nullptr),
      generatedContent(nullptr),
      xMin(0),
      yMin(0),
      xMax(0),
      yMax(0),
      flags(0),
      borderStyle(new AnnotBorderStyle()),
      ocMembership(nullptr),
      ok(true),
      pageNum(pageNumA),
      uniqueName(nullptr),
      actions(nullptr),
      updater(nullptr),
      displayText(nullptr),
      displayFlag(0),
      stringLists{nullptr, nullptr, nullptr},
      listValues{1, 1, 1} {
  PdfObject obj;
  annotDict->lookup("Subtype", &obj);
  if (obj.isName()) {
    subtype = new ByteString(obj.getName());
  } else {
    reportError(errSyntaxError, -1, "Missing 'Subtype' entry in annotation dictionary");
    ok = false;
  }
  obj.release();
  annotDict->lookup("NM", &obj);
  if (obj.isString()) uniqueName = obj.getString()->copy();
  obj.release();
  readRect(annotDict);
  annotDict->lookup("F", &obj);
  flags = obj.isInt() ? obj.getInt() : 0;
  obj.release();
  readBorder(annotDict);
  readAppearance(annotDict);
  noteMissingAppearance(annotDict);
  PdfObject oc;
  annotDict->lookupRaw("OC", &oc);
  if (!oc.isNull() && !oc.isNone() && xref && xref->optionalContent)
    ocMembership = xref->optionalContent->getMembership(&oc);
  oc.release();
  if (ok) {
    addMarkerBits(annotDict);
    if (!displayOnly) parseActions(annotDict);
  }
  addProgramBits(annotDict);
}

PdfAnnot::~PdfAnnot() {
  delete subtype;
  delete stateName;
  delete appearanceName;
  appearance.release();
  onAppearance.release();
  offAppearance.release();
  unstyledSource.release();
  delete generatedContent;
  delete borderStyle;
  delete uniqueName;
  delete displayText;
  for (PtrList* list : stringLists) {
    if (!list) continue;
    for (int i = 0; i < list->length; ++i) delete (ByteString*)list->items[i];
    delete list;
  }
  if (cachedForm) ReleaseSharedObject((SharedObject*)cachedForm);
  if (ocMembership) ocMembership->decRef();
  dropActions();
  delete actions;
}

bool PdfAnnot::isSubtype(const char* name) const { return subtype && subtype->compare(name) == 0; }

void PdfAnnot::readRect(PdfDict* annotDict) {
  PdfObject rect;
  annotDict->lookup("Rect", &rect);
  if (rect.isArray() && rect.getArray()->getLength() == 4) {
    double v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      PdfObject item;
      rect.getArray()->get(i, &item);
      if (item.isNum()) v[i] = item.getNum();
      item.release();
    }
    xMin = v[0] < v[2] ? v[0] : v[2];
    xMax = v[0] < v[2] ? v[2] : v[0];
    yMin = v[1] < v[3] ? v[1] : v[3];
    yMax = v[1] < v[3] ? v[3] : v[1];
  } else {
    reportError(errSyntaxError, -1, "Bad bounding box for annotation");
    ok = false;
  }
  rect.release();
}

void PdfAnnot::readBorder(PdfDict* annotDict) {
  borderStyle->parse(annotDict);
  double r = 0, g = 0, b = 0;
  int found = getColor(annotDict, &r, &g, &b);
  // Without a colour these kinds show no default one-point frame.
  if (!found && borderStyle->width == 1 &&
      (isSubtype("Screen") || isSubtype("Stamp") || isSubtype("Widget") || isSubtype("FileAttachment")))
    borderStyle->width = 0;
  borderStyle->red = r;
  borderStyle->green = g;
  borderStyle->blue = b;
  if (!ok || !isSubtype("Link")) return;
  // A link that says nothing of its border (no /Border, /BS or /C) shows none: the default
  // one-point black frame would box every plain hyperlink. A frame wider than the link is
  // tall or wide would be stroked across the text it marks.
  if (!annotDict->find("Border") && !annotDict->find("BS") && !annotDict->find("C")) borderStyle->width = 0;
  if (borderStyle->width > xMax - xMin || borderStyle->width > yMax - yMin) borderStyle->width = 0;
  PdfObject points;
  annotDict->lookup("QuadPoints", &points);
  if (points.isArray() && points.getArray()->getLength() >= 8) {
    int count = points.getArray()->getLength() / 8;
    borderStyle->quads = (double*)memAllocArray(count, 8 * (int)sizeof(double));
    borderStyle->quadCount = count;
    for (int i = 0; i < count * 8; ++i) {
      PdfObject item;
      points.getArray()->get(i, &item);
      borderStyle->quads[i] = item.isNum() ? item.getNum() : (i % 2 ? yMin : xMin);
      item.release();
    }
  }
  points.release();
}

void PdfAnnot::noteMissingAppearance(PdfDict* annotDict) {
  // Programs that omit AP leave highlights, underlines, boxes, ellipses, stamps and
  // redactions that other readers draw from the annotation's own entries. An AP entry of any
  // form (also one this reader cannot use) keeps the annotation as it is. Not among them: a
  // link, of which other readers draw no caption or background (MK), only its border; and free
  // text, whose recipe typesets with the update layer's embedded fonts, which a drawing has not.
  static const char* const drawnWithout[] = {"Highlight", "Underline", "Squiggly", "StrikeOut",
                                             "Square",    "Circle",    "Stamp",    "Redact"};
  if (!ok || !subtype || !appearance.isNone() || annotDict->find("AP")) return;
  for (const char* name : drawnWithout) {
    if (subtype->compare(name) == 0) {
      annotDict->incRef();
      unstyledSource.type = pdfDictionary;
      unstyledSource.dict = annotDict;
      return;
    }
  }
}

void PdfAnnot::readAppearance(PdfDict* annotDict) {
  PdfObject as, ap, n;
  annotDict->lookup("AS", &as);
  annotDict->lookup("AP", &ap);
  if (ap.isDict()) ap.getDict()->lookup("N", &n);
  if (as.isName()) {
    stateName = new ByteString(as.getName());
  } else if (n.isDict() && n.getDict()->getLength() == 1) {
    // A widget with a single appearance state shows it without an AS.
    stateName = new ByteString(n.getDict()->getKey(0));
  } else {
    stateName = new ByteString("Off");
  }
  as.release();
  PdfObject raw;
  if (n.isDict())
    n.getDict()->lookupRaw(stateName->data, &raw);
  else if (ap.isDict())
    ap.getDict()->lookupRaw("N", &raw);
  // Only a stream stored as an object is kept; a direct stream cannot be cached by reference.
  if (raw.isRef() || raw.isXPDObj())
    appearance = raw;
  else
    raw.release();
  n.release();
  ap.release();
}

void PdfAnnot::addMarkerBits(PdfDict* annotDict) {
  bool stamp = isSubtype("Stamp");
  if (isSubtype("Link") || isSubtype("Screen") || isSubtype("Movie") || isSubtype("Sound") ||
      isSubtype("RichMedia") || (stamp && nameEquals(annotDict, "Name", "Tavro_Link_Background")))
    flags |= annotFlagLinkLike;
  bool reply = isSubtype("Text") && hasEntry(annotDict, "IRT");
  if (isSubtype("Popup") || reply) flags |= annotFlagPopupOrReply;
  if (reply) {
    PdfObject state;
    annotDict->lookup("State", &state);
    if (!state.isString()) flags |= annotFlagStatelessReply;
    state.release();
  }
  if (stamp && nameEquals(annotDict, "Name", "Tavro_Sticker_Stamp")) flags |= annotFlagSticker;
}

void PdfAnnot::addProgramBits(PdfDict* annotDict) {
  if (flags & (annotFlagLinkLike | annotFlagPopupOrReply | annotFlagStatelessReply)) return;
  PdfObject obj;
  annotDict->lookup("TAVRO_TOGGLELAYER.ACTION", &obj);
  bool toggle = obj.isName();
  obj.release();
  annotDict->lookup("Subj", &obj);
  if (obj.isString() && obj.getString()->compare("TEST.TOGGLELAYER") == 0) toggle = true;
  obj.release();
  if (toggle) flags |= annotFlagLayerToggle;
  annotDict->lookup("TAVRO_DRAGNDROP.TYPE", &obj);
  if (obj.isName()) flags |= annotFlagDragAndDrop;
  obj.release();
}

bool PdfAnnot::matchRef(PdfRef other) const {
  return other.num == ref.num && (other.gen < 0 || other.gen == ref.gen);
}

void PdfAnnot::includePoint(double x, double y) {
  if (x < xMin) xMin = x;
  if (x > xMax) xMax = x;
  if (y < yMin) yMin = y;
  if (y > yMax) yMax = y;
}
