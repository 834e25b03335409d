#include "engine/document/annots/FormFieldAttr.h"

#include "engine/core/objects/PdfDict.h"

void lookupFieldAttr(PdfDict* fieldDict, PdfDict* acroForm, const char* key, PdfObject* out) {
  out->makeNull();
  // A Parent chain that returns to a field met before would be followed forever: the
  // references of the chain are remembered, and the chain is cut at a fixed depth as well.
  PdfRef seen[maxFieldDepth];
  int seenCount = 0;
  PdfObject levels[maxFieldDepth];  // holds each parent while the chain is walked
  int levelCount = 0;
  PdfDict* dict = fieldDict;
  bool inAcroForm = false;
  while (dict) {
    dict->lookup(key, out);
    if (!out->isNull() && !out->isNone()) break;
    out->release();
    out->makeNull();
    if (levelCount >= maxFieldDepth) break;
    PdfObject raw;
    dict->lookupRaw("Parent", &raw);
    PdfRef parentRef;
    bool loop = false;
    if (raw.getSourceRef(&parentRef)) {
      for (int i = 0; i < seenCount; ++i)
        if (seen[i].num == parentRef.num && seen[i].gen == parentRef.gen) loop = true;
      if (seenCount < maxFieldDepth) seen[seenCount++] = parentRef;
    }
    raw.release();
    PdfObject& parent = levels[levelCount++];
    if (!loop) dict->lookup("Parent", &parent);
    if (parent.isDict()) {
      dict = parent.getDict();
    } else if (acroForm && !inAcroForm) {
      // The AcroForm dictionary holds the document-wide defaults (DA, DR, Q); its own Parent
      // chain is followed too, though it normally has none.
      inAcroForm = true;
      dict = acroForm;
    } else {
      dict = nullptr;
    }
  }
  for (int i = 0; i < levelCount; ++i) levels[i].release();
  if (out->isNone()) out->makeNull();
}
