// Drawing an annotation's current appearance through the content interpreter.
#include <atomic>
#include <cmath>

#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/OCMembership.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/annots/PdfAnnot.h"

namespace {

std::atomic<int> formParses{0};

// The inverse of the matrix m applied to (x, y); false when m cannot be inverted.
bool inverseTransform(const double* m, double x, double y, double* ux, double* uy) {
  double det = m[0] * m[3] - m[1] * m[2];
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
  double dx = x - m[4], dy = y - m[5];
  *ux = (m[3] * dx - m[2] * dy) / det;
  *uy = (m[0] * dy - m[1] * dx) / det;
  return true;
}

}  // namespace

int PdfAnnot::getFormParseCount() { return formParses.load(); }

GfxFormXObject* PdfAnnot::getForm() {
  // Render threads draw the same annotation at once; the form is parsed by the first and
  // shared by the others. The table's external lock orders this against the book's other
  // work; the annotation's own lock keeps it single also when no external lock is installed.
  if (xref) xref->lock();
  GfxFormXObject* form;
  {
    std::lock_guard<std::mutex> guard(formLock);
    if (!cachedForm && (appearance.isRef() || appearance.isXPDObj() || appearance.isStream())) {
      ++formParses;
      GfxXObject* parsed = GfxXObject::parse(&appearance, xref, nullptr);
      if (parsed->getKind() == GfxXObject::kindForm)
        cachedForm = (GfxFormXObject*)parsed;
      else
        ReleaseSharedObject(parsed);
    }
    if (!cachedForm && !unstyledTried && unstyledSource.isDict() && appearance.isNone()) {
      unstyledTried = true;
      PdfObject made;
      if (generateDrawingAppearance(&made, generatedBox)) {
        hasGeneratedBox = true;
        ++formParses;
        GfxXObject* parsed = GfxXObject::parse(&made, xref, nullptr);
        if (parsed->getKind() == GfxXObject::kindForm)
          cachedForm = (GfxFormXObject*)parsed;
        else
          ReleaseSharedObject(parsed);
      }
      made.release();
    }
    form = cachedForm;
    if (form) sharedIncRef(form);
  }
  if (xref) xref->unlock();
  return form;
}

bool PdfAnnot::generateDrawingAppearance(PdfObject* out, double* box) {
  // The generator works on a copy of the dictionary: it may write entries (a Rect it grew),
  // and the document's parsed objects stay as the file has them.
  PdfDict* source = unstyledSource.getDict();
  PdfDict* copy = new PdfDict(xref);
  for (int i = 0; i < source->getLength(); ++i) {
    PdfObject v;
    source->getValueRaw(i, &v);
    copy->set(source->getKey(i), &v);
  }
  bool made = false;
  {
    PdfAnnot generator(doc, copy, ref, pageNum, true);
    generator.generateAppearance(copy, nullptr, false, nullptr, 0, nullptr);
    if (generator.appearance.isStream()) {
      *out = generator.appearance;
      generator.appearance.type = pdfNone;
      // The recipe may have fitted the rectangle to the marked area (a highlight's quads
      // inside a larger Rect): the drawing goes where the recipe put it.
      box[0] = generator.xMin;
      box[1] = generator.yMin;
      box[2] = generator.xMax;
      box[3] = generator.yMax;
      made = true;
    }
  }
  copy->decRef();
  return made;
}

void PdfAnnot::draw(GfxInterpreter* interp, bool printing, bool skipNoZoom, bool showMarked) {
  if ((flags & annotFlagHidden) || (printing && !(flags & annotFlagPrint)) ||
      (!printing && (flags & annotFlagNoView)))
    return;
  if (ocMembership && !ocMembership->isVisible()) return;
  if ((flags & annotFlagPopupOrReply) || (flags & annotFlagSuppressed)) return;
  if (!showMarked && !printing && (flags & annotFlagMarked)) return;
  GfxFormXObject* form = getForm();
  if (isSubtype("Link") && !form) {
    // A link without an appearance of its own shows its border.
    interp->drawAnnotForm(nullptr, borderStyle, false, xMin, yMin, xMax, yMax);
    return;
  }
  if (!form) return;
  GfxGraphicsState* state = interp->getState();
  double x0 = xMin, y0 = yMin, x1 = xMax, y1 = yMax;
  if (hasGeneratedBox) {
    x0 = generatedBox[0];
    y0 = generatedBox[1];
    x1 = generatedBox[2];
    y1 = generatedBox[3];
  }
  if (!skipNoZoom && (flags & annotFlagNoZoom)) {
    // The upper-left corner stays; the size is kept in device units whatever the zoom.
    const double* m = state->ctm;
    double dx = m[0] * x0 + m[2] * y1 + m[4];
    double dy = m[1] * x0 + m[3] * y1 + m[5];
    double w = x1 - x0, h = y1 - y0;
    if (printing) {
      w *= state->hDPI / 72;
      h *= state->vDPI / 72;
    }
    double ax, ay, bx, by;
    if (inverseTransform(m, dx, dy, &ax, &ay) && inverseTransform(m, dx + w, dy + h, &bx, &by)) {
      x0 = ax < bx ? ax : bx;
      x1 = ax < bx ? bx : ax;
      y0 = ay < by ? ay : by;
      y1 = ay < by ? by : ay;
    }
  }
  bool noRotate = state->rotate > 0 && (flags & annotFlagNoRotate);
  interp->drawAnnotForm(form, nullptr, noRotate, x0, y0, x1, y1);
  ReleaseSharedObject((SharedObject*)form);
}
