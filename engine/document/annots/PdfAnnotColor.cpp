// The main colour of an annotation: which entry holds it depends on the subtype.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/AnnotColor.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"

namespace {

// The fill colour a default-appearance string sets (its last g, rg or k); black when none.
void daFillColor(const ByteString* da, double* r, double* g, double* b) {
  *r = *g = *b = 0;
  if (!da) return;
  std::vector<double> operands;
  const char* p = da->data;
  const char* end = da->data + da->length;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == 0)) ++p;
    const char* start = p;
    while (p < end && !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == 0)) ++p;
    if (p == start) break;
    std::string token(start, p);
    char* stop;
    double v = strtod(token.c_str(), &stop);
    if (*stop == 0 && token[0] != '/') {
      operands.push_back(v);
      if (operands.size() > 8) operands.erase(operands.begin());
      continue;
    }
    size_t n = operands.size();
    if (token == "g" && n >= 1) {
      *r = *g = *b = operands[n - 1];
    } else if (token == "rg" && n >= 3) {
      *r = operands[n - 3];
      *g = operands[n - 2];
      *b = operands[n - 1];
    } else if (token == "k" && n >= 4) {
      unsigned char cmyk[4], rgb[3];
      for (int i = 0; i < 4; ++i) {
        double c = operands[n - 4 + i];
        cmyk[i] = (unsigned char)(c > 1 ? 255 : c > 0 ? (int)(c * 255 + 0.5) : 0);
      }
      cmykLineToRGB(cmyk, rgb, 1);
      *r = rgb[0] / 255.0;
      *g = rgb[1] / 255.0;
      *b = rgb[2] / 255.0;
    }
    operands.clear();
  }
}

int colorEntry(PdfDict* dict, const char* key, double* r, double* g, double* b) {
  PdfObject color;
  dict->lookup(key, &color);
  int found = colorArrayToRgb(&color, r, g, b) > 0 ? 1 : 0;
  color.release();
  return found;
}

int mkColor(PdfDict* dict, const char* key, double* r, double* g, double* b) {
  PdfObject mk;
  dict->lookup("MK", &mk);
  int found = mk.isDict() ? colorEntry(mk.getDict(), key, r, g, b) : 0;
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
    daFillColor(da.isString() ? da.getString() : nullptr, r, g, b);
    da.release();
    acroForm.release();
    return 1;
  }
  if (isSubtype("Screen") || isSubtype("Stamp") || isSubtype("Widget")) return mkColor(annotDict, "BC", r, g, b);
  if (isSubtype("FileAttachment")) {
    PdfObject name;
    annotDict->lookup("Name", &name);
    bool program = name.isName() && strstr(name.getName(), "TAVRO_");
    name.release();
    return program ? mkColor(annotDict, "BC", r, g, b) : colorEntry(annotDict, "C", r, g, b);
  }
  if (isSubtype("Redact")) return colorEntry(annotDict, "OC", r, g, b);
  return colorEntry(annotDict, "C", r, g, b);
}
