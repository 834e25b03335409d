// The main colour of an annotation: which entry holds it depends on the subtype.
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/AnnotColor.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/DefaultAppearance.h"

namespace {

// Finds the colour an annotation is mainly drawn in, returning 1 when there is one and 0
// otherwise. getColor chooses the source by subtype: the DA string for free text, BC inside MK for
// screens, stamps and widgets, OC for redactions and C for the rest, with file attachments using
// either BC or C.
int annotColorEntry(PdfDict* dict, const char* key, double* r, double* g, double* b) {
  PdfObject color;
  dict->lookup(key, &color);
  int found = colorArrayToRgb(&color, r, g, b) > 0 ? 1 : 0;
  color.release();
  return found;
}

int mkColor(PdfDict* dict, const char* key, double* r, double* g, double* b) {
  PdfObject mk;
  dict->lookup("MK", &mk);
  int found = mk.isDict() ? annotColorEntry(mk.getDict(), key, r, g, b) : 0;
  mk.release();
  return found;
}

}  // namespace

int PdfAnnot::getColor(PdfDict* annotDict, double* r, double* g, double* b) const {
  if (isSubtype("FreeText")) {
    PdfObject acroForm, da;
    PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
    if (catalog) catalog->getAcroForm()->copyTo(&acroForm);
    lookupFieldAttr(annotDict, acroForm.isDict() ? acroForm.getDict() : nullptr, "DA", &da);
    // Black unless the DA string sets a fill colour.
    *r = *g = *b = 0;
    DefaultAppearance(da.isString() ? da.getString() : nullptr).getFillColor(r, g, b);
    da.release();
    acroForm.release();
    // Free text counts as having a colour even without a DA string, because black stands in for
    // it.
    return 1;
  }
  if (isSubtype("Screen") || isSubtype("Stamp") || isSubtype("Widget"))
    return mkColor(annotDict, "BC", r, g, b);
  if (isSubtype("FileAttachment")) {
    PdfObject name;
    annotDict->lookup("Name", &name);
    // Icon names containing TAVRO_ mark attachments that keep their colour in MK; without a
    // dictionary there the result is 0, with no fallback to C.
    bool program = name.isName() && strstr(name.getName(), "TAVRO_");
    name.release();
    return program ? mkColor(annotDict, "BC", r, g, b) : annotColorEntry(annotDict, "C", r, g, b);
  }
  if (isSubtype("Redact")) return annotColorEntry(annotDict, "OC", r, g, b);
  return annotColorEntry(annotDict, "C", r, g, b);
}
