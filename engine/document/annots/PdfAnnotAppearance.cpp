// Markup-annotation appearances: the frame every recipe shares (entry conditions, working
// values, the Form XObject, the transparency wrapper) and the icon recipes of notes, file
// attachments and carets. The other recipes are in PdfAnnot*Appearance.cpp.
#include <cmath>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/appearance/AppearanceState.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/geometry/LineGeometry.h"
#include "engine/document/geometry/QuadGeometry.h"

// Turns an annotation into a content stream wrapped in a Form XObject. generateAppearance decides
// whether the subtype is to be drawn, fills an AppearanceState and passes it to one recipe, which
// appends operators to generatedContent and may change the annotation's rectangle or supply a box
// of its own. Rect, opacity and BBox are settled only after the recipe returns, so its geometry
// must be final by then. With an update layer the graphics states go on an outer form; without one
// they go in front of the drawing itself.
static void appendAnnotIcon(PdfAnnot* a, AppearanceState* st, const char* name);

void AppearanceState::addProcSet(const char* name) {
  for (int i = 0; i < procSets->getLength(); ++i) {
    if (procSets->items[i].isName(name)) return;
  }
  PdfObject v;
  procSets->add(v.makeName(name));
}

namespace {

// A subtype must be listed here to reach its recipe; for others generateAppearance returns with
// the present appearance untouched.
const char* const generatedSubtypes[] = {"Highlight", "Underline",      "StrikeOut", "Squiggly", "Ink",
                                         "Circle",    "Square",         "Polygon",   "PolyLine", "Line",
                                         "Text",      "FileAttachment", "Caret",     "FreeText", "Stamp",
                                         "Screen",    "Link",           "Redact",    "RectScrap"};

bool hasDictEntry(PdfDict* d, const char* key) {
  ScopedObject o;
  d->lookup(key, &o);
  return o.isDict();
}

// An entry as a dictionary object to put into another dictionary (a new reference).
void dictObject(PdfDict* d, PdfObject* out) {
  // This reference belongs to out; the caller's own still has to be dropped, as generateAppearance
  // does with st.resources at its end.
  d->incRef();
  out->type = pdfDictionary;
  out->dict = d;
}

// The bounding box of a box under a matrix (its four corners mapped).
void transformBox(const double* box, const double* m, double* out) {
  // A turn can make any corner the extreme one: the box 0 0 1 1 under 0 1 -1 0 0 0 becomes -1 0 0
  // 1. The result is written while corners are still being read, so out must not be the same array
  // as box.
  for (int i = 0; i < 4; ++i) {
    double px = box[(i & 1) ? 2 : 0], py = box[(i & 2) ? 3 : 1];
    double x = m[0] * px + m[2] * py + m[4], y = m[1] * px + m[3] * py + m[5];
    if (i == 0 || x < out[0]) out[0] = x;
    if (i == 0 || x > out[2]) out[2] = x;
    if (i == 0 || y < out[1]) out[1] = y;
    if (i == 0 || y > out[3]) out[3] = y;
  }
}

}  // namespace

// A call that returns early changes nothing but the updater. Past those checks the old appearance
// is released, and the annotation is left without one if no form can be made.
void PdfAnnot::generateAppearance(PdfDict* annotDict, PdfDict* acroForm, bool fitBounds,
                                  AnnotUpdateLayer* updaterA, int pageRotation, const char* appearanceKey) {
  if (updaterA) updater = updaterA;
  if (!subtype || (flags & annotFlagPopupOrReply)) return;
  bool known = false;
  for (const char* name : generatedSubtypes) known = known || !subtype->compare(name);
  if (!known) return;
  // The text is set by the layer's font embedder; without it the recipe would draw a box with no
  // text.
  if (isSubtype("FreeText") && !updater) return;
  ScopedObject image;
  annotDict->lookupRaw("TAVRO_IMAGE", &image);
  bool imageStamp = isSubtype("Stamp") && (image.isRef() || image.isXPDObj());
  bool hasMK = hasDictEntry(annotDict, "MK");
  // A stamp known only by its name gets its look where it has none: one it carries (the
  // program's form stamps, another program's own drawing) is kept whatever is edited.
  if (isSubtype("Stamp") && !imageStamp && !hasMK && annotDict->find("AP")) return;
  if (isSubtype("Screen") && !hasMK) return;

  // The cached form was parsed from the old appearance, and getForm would keep returning it.
  dropCachedForm();
  appearance.release();
  delete generatedContent;
  generatedContent = new ByteString();
  double before[4] = {xMin, yMin, xMax, yMax};

  AppearanceState st;
  st.annotDict = annotDict;
  st.acroForm = acroForm;
  st.fitBounds = fitBounds;
  st.pageRotation = pageRotation;
  st.overlay = appearanceKey && strcmp(appearanceKey, "N") != 0;
  // A width of zero or less becomes 1 here; a recipe that must tell a missing border from a thin
  // one reads borderStyle itself.
  st.lineWidth = borderStyle->width > 0 ? borderStyle->width : 1;
  st.r = borderStyle->red;
  st.g = borderStyle->green;
  st.b = borderStyle->blue;
  ScopedObject ca;
  annotDict->lookup("CA", &ca);
  st.opacity = ca.isNum() ? ca.getNum() : 1;
  st.resources = new PdfDict(xref);
  st.procSets = new PdfArray(xref);
  st.addProcSet("PDF");

  // At zero opacity no recipe runs, and the content becomes an empty q Q pair, so there is still a
  // form to make.
  if (st.opacity > 0) {
    bool buttonStyle = false;
    if (isSubtype("Screen") || (isSubtype("Stamp") && !imageStamp && hasMK) || (isSubtype("Link") && hasMK)) {
      buttonStyle = true;
    } else if (isSubtype("FileAttachment") && hasMK) {
      ScopedObject name;
      annotDict->lookup("Name", &name);
      buttonStyle =
          !(name.isName("PushPin") || name.isName("Paperclip") || name.isName("Graph") || name.isName("Tag"));
    }
    if (buttonStyle)
      drawButtonStyleAppearance(this, &st);
    else if (isSubtype("Link"))
      drawLinkBorderAppearance(this, &st);
    else if (imageStamp)
      drawImageStampAppearance(this, &st);
    else if (isSubtype("Stamp"))
      drawNamedStampAppearance(this, &st);
    else if (isSubtype("Text") || isSubtype("FileAttachment"))
      drawIconAppearance(this, &st);
    else if (isSubtype("Caret"))
      drawCaretAppearance(this, &st);
    else if (isSubtype("Highlight") || isSubtype("Underline") || isSubtype("Squiggly") ||
             isSubtype("StrikeOut"))
      drawTextMarkupAppearance(this, &st);
    else if (isSubtype("Circle") || isSubtype("Square") || isSubtype("RectScrap"))
      drawBoxAppearance(this, &st);
    else if (isSubtype("Polygon") || isSubtype("PolyLine"))
      drawVertexAppearance(this, &st);
    else if (isSubtype("Line"))
      drawLineAppearance(this, &st);
    else if (isSubtype("Ink"))
      drawInkAppearance(this, &st);
    else if (isSubtype("FreeText"))
      drawFreeTextAppearance(this, &st);
    else if (isSubtype("Redact"))
      drawRedactAppearance(this, &st);
  }

  if (xMin != before[0] || yMin != before[1] || xMax != before[2] || yMax != before[3]) {
    double rect[4] = {xMin, yMin, xMax, yMax};
    ScopedObject a;
    makeRealArray(&a, rect, 4);
    annotDict->set("Rect", &a);
  }
  PdfObject v;
  if (st.opacity <= 0) {
    generatedContent->clear()->append("q\nQ\n");
  } else if (st.opacity != 1) {
    st.r0.makeDict(xref);
    st.r0.getDict()->set("Type", v.makeName("ExtGState"));
    st.r0.getDict()->set("CA", v.makeReal(st.opacity));
    st.r0.getDict()->set("ca", v.makeReal(st.opacity));
  }
  bool wrap = !st.r0.isNone() || !st.r1.isNone();
  // Here the states act on each painting operator separately, so shapes that overlap at partial
  // opacity show through each other. The group built with a layer avoids that.
  if (!updater && wrap) {
    ScopedObject states;
    states.makeDict(xref);
    if (!st.r0.isNone()) {
      st.r0.copyTo(&v);
      states.getDict()->set("R0", &v);
      generatedContent->insert(0, "/R0 gs\n");
    }
    if (!st.r1.isNone()) {
      st.r1.copyTo(&v);
      states.getDict()->set("R1", &v);
      generatedContent->insert(0, "/R1 gs\n");
    }
    st.resources->set("ExtGState", &states);
  }

  double box[4] = {xMin, yMin, xMax, yMax};
  // A recipe drawing in coordinates of its own, such as an icon's, gives its box; otherwise the
  // annotation's rectangle bounds the drawing.
  if (st.hasOwnBox) memcpy(box, st.box, sizeof box);
  // The box is moved to the origin and the drawing with it: a box of 100 200 150 230 gets a cm of
  // -100 -200 and a BBox of 0 0 50 30.
  if (box[0] != 0 || box[1] != 0) {
    ByteString* shifted = ByteString::format("q 1 0 0 1 {0:.4f} {1:.4f} cm\n", -box[0], -box[1]);
    shifted->append(generatedContent)->append(" Q\n");
    delete generatedContent;
    generatedContent = shifted;
    box[2] -= box[0];
    box[3] -= box[1];
    box[0] = box[1] = 0;
  }
  PdfDict* form = new PdfDict(xref);
  form->set("Subtype", v.makeName("Form"));
  ScopedObject bbox, matrix;
  makeRealArray(&bbox, box, 4);
  makeRealArray(&matrix, st.matrix, 6);
  form->set("BBox", &bbox);
  form->set("Matrix", &matrix);
  st.procSets->incRef();
  v.type = pdfArray;
  v.array = st.procSets;
  st.resources->set("ProcSet", &v);
  dictObject(st.resources, &v);
  form->set("Resources", &v);

  PdfObject result;
  // As a group the drawing is composited first and then faded as a whole by the outer form.
  if (updater && wrap) {
    ScopedObject group;
    group.makeDict(xref);
    group.getDict()->set("S", v.makeName("Transparency"));
    form->set("Group", &group);
  }
  bool made = makeFormStream(updater, form, generatedContent, &result);
  if (updater) {
    delete generatedContent;
    generatedContent = nullptr;
  }
  if (made && updater && wrap) {
    // The drawing goes into a group of its own, painted through the opacity and blend states.
    ScopedObject inner;
    // The outer form paints the drawing through this held object, which frees result for the outer
    // stream. If it cannot be held, made stays false and the annotation ends without an
    // appearance.
    bool held = updater->makeHeldObject(&result, &inner);
    result.release();
    made = false;
    if (held) {
      PdfDict* outer = new PdfDict(xref);
      outer->set("Subtype", v.makeName("Form"));
      ScopedObject res, states, xobjects, procs;
      res.makeDict(xref);
      states.makeDict(xref);
      ByteString content;
      if (!st.r0.isNone()) {
        st.r0.copyTo(&v);
        states.getDict()->set("R0", &v);
        content.append("/R0 gs\n");
      }
      if (!st.r1.isNone()) {
        st.r1.copyTo(&v);
        states.getDict()->set("R1", &v);
        content.append("/R1 gs\n");
      }
      content.append("/MWFOForm Do\n");
      res.getDict()->set("ExtGState", &states);
      xobjects.makeDict(xref);
      inner.copyTo(&v);
      xobjects.getDict()->set("MWFOForm", &v);
      res.getDict()->set("XObject", &xobjects);
      procs.makeArray(xref);
      procs.getArray()->add(v.makeName("PDF"));
      res.getDict()->set("ProcSet", &procs);
      outer->set("Resources", &res);
      // The outer box holds the inner form as its matrix places it.
      double outerBox[4];
      // For example, an inner box 0 0 50 30 placed by 1 0 0 1 100 200 needs an outer box of 100
      // 200 150 230. The outer matrix is the identity because Do already applies the inner form's
      // own.
      transformBox(box, st.matrix, outerBox);
      double identity[6] = {1, 0, 0, 1, 0, 0};
      ScopedObject ob, om;
      makeRealArray(&ob, outerBox, 4);
      makeRealArray(&om, identity, 6);
      outer->set("BBox", &ob);
      outer->set("Matrix", &om);
      made = makeFormStream(updater, outer, &content, &result);
    }
  }
  // The assignment passes ownership, so result must not be released after it.
  if (made) appearance = result;
  st.resources->decRef();
  st.procSets->decRef();
}

void drawIconAppearance(PdfAnnot* a, AppearanceState* st) {
  ScopedObject name;
  st->annotDict->lookup("Name", &name);
  // Note and PushPin are the PDF defaults for a missing Name. The pointer may lead into name, so
  // name has to outlive the call below.
  const char* iconName = name.isName() ? name.getName() : a->isSubtype("Text") ? "Note" : "PushPin";
  appendAnnotIcon(a, st, iconName);
}

// Appends the icon's ready-made operators unchanged. A viewer scales the form's box to Rect, so
// handing over the icon's own box is enough to place it.
static void appendAnnotIcon(PdfAnnot* a, AppearanceState* st, const char* name) {
  const AnnotIcon* icon = findAnnotIcon(name);
  a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", st->r, st->g, st->b);
  a->generatedContent->append(icon->drawing);
  st->hasOwnBox = true;
  st->box[0] = icon->bboxX0;
  st->box[1] = icon->bboxY0;
  st->box[2] = icon->bboxX1;
  st->box[3] = icon->bboxY1;
}

void drawCaretAppearance(PdfAnnot* a, AppearanceState* st) {
  appendAnnotIcon(a, st, "Caret");
  double q[8];
  if (!readNumbers(st->annotDict, "QuadPoints", q, 8)) return;
  double angle = AngleOfVector(q[6] - q[4], q[7] - q[5]);
  if (angle == 0) return;
  double m[6];
  MakeRotationMatrix(m, angle);
  // The cm below is written without offsets, so the box has to be mapped without them too.
  m[4] = m[5] = 0;
  ByteString* rotated =
      ByteString::format("q {0:.4f} {1:.4f} {2:.4f} {3:.4f} 0 0 cm\n", m[0], m[1], m[2], m[3]);
  rotated->append(a->generatedContent)->append(" Q ");
  delete a->generatedContent;
  a->generatedContent = rotated;
  // Copied because transformBox writes st->box while it still reads its source.
  double box[4] = {st->box[0], st->box[1], st->box[2], st->box[3]};
  transformBox(box, m, st->box);
}

void PdfAnnot::dropCachedForm() {
  // Same lock order as getForm, the table's lock before formLock; the reverse could deadlock with
  // a render thread. A thread that is drawing holds its own reference, so only the cache's is
  // dropped here.
  if (xref) xref->lock();
  {
    std::lock_guard<std::mutex> guard(formLock);
    if (cachedForm) ReleaseSharedObject((SharedObject*)cachedForm);
    cachedForm = nullptr;
  }
  if (xref) xref->unlock();
}

void PdfAnnot::appendColorOp(const PdfObject* colorArray, bool fill, int adjust) {
  ::appendColorOp(generatedContent, colorArray, fill, adjust);
}

void PdfAnnot::appendCircle(bool fill, double r, double cx, double cy) {
  ::appendCircle(generatedContent, fill, r, cx, cy);
}

void PdfAnnot::appendUpperLeftArc(double cx, double cy, double r) {
  ::appendUpperLeftArc(generatedContent, cx, cy, r);
}

void PdfAnnot::appendLowerRightArc(double cx, double cy, double r) {
  ::appendLowerRightArc(generatedContent, cx, cy, r);
}

void PdfAnnot::appendEllipse(bool stroke, double cx, double cy, double rx, double ry) {
  ::appendEllipse(generatedContent, stroke, cx, cy, rx, ry);
}

void PdfAnnot::appendBorderStyle() {
  ::appendBorderStyle(generatedContent, borderStyle->width, borderStyle->style, borderStyle->dash,
                      borderStyle->dashCount);
}

void PdfAnnot::drawLineEnding(double x0, double y0, double x1, double y1, const char* name, bool fill,
                              double width) {
  // The free function gets a copy of the rectangle and may change it; copying it back lets
  // generateAppearance notice and write Rect.
  AnnotBox box{xMin, yMin, xMax, yMax};
  ::drawLineEnding(generatedContent, x0, y0, x1, y1, name, fill, width, &box);
  xMin = box.xMin;
  yMin = box.yMin;
  xMax = box.xMax;
  yMax = box.yMax;
}
