// Small object helpers the editor's files share.
#pragma once

#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"

class CrossRefTable;

// An entry that stands for an indirect object: a reference or a writer-held object.
inline bool isObjectLink(const PdfObject& o) { return o.isRef() || o.isXPDObj(); }

// The object number such an entry stands for (a held object's source or provisional number);
// 0 for anything else.
inline int linkedObjNum(const PdfObject& o) {
  PdfRef ref;
  return isObjectLink(o) && o.getSourceRef(&ref) ? ref.num : 0;
}

// A /NM as decoded text: names compare by their characters, whatever encoding wrote them.
inline std::wstring annotNameText(const ByteString* name) {
  if (!name) return std::wstring();
  const int count = pdfTextToWide(name, nullptr, 0);
  if (count <= 0) return std::wstring();
  std::wstring text((size_t)count + 1, L'\0');
  pdfTextToWide(name, &text[0], count + 1);
  text.resize((size_t)count);
  return text;
}

// Whether two entries stand for the same indirect object.
inline bool sameLinkedObject(const PdfObject& a, const PdfObject& b) {
  if (a.isXPDObj() && b.isXPDObj()) return a.getXPDObj() == b.getXPDObj();
  PdfRef ra, rb;
  return isObjectLink(a) && isObjectLink(b) && a.getSourceRef(&ra) && b.getSourceRef(&rb) &&
         ra.num == rb.num && (ra.gen == rb.gen || ra.gen < 0 || rb.gen < 0);
}

// Whether the entry names a stream: only a form is an appearance. A hostile /AP may name the
// annotation itself or another annotation, which must never be overwritten by a drawing.
inline bool namesStream(CrossRefTable* xref, const PdfObject& link) {
  if (!isObjectLink(link)) return false;
  PdfObject target;
  link.fetch(xref, &target);
  bool stream = target.isStream();
  target.release();
  return stream;
}

// The index of the first item of an /Annots array standing for object num, or -1.
inline int annotsItemOf(PdfArray* arr, int num) {
  for (int i = 0; i < arr->getLength(); ++i) {
    PdfObject raw;
    arr->getRaw(i, &raw);
    int n = linkedObjNum(raw);
    raw.release();
    if (n == num) return i;
  }
  return -1;
}
