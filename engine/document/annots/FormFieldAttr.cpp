#include "engine/document/annots/FormFieldAttr.h"

#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/objects/PdfDict.h"

void lookupFieldAttr(PdfDict* fieldDict, PdfDict* acroForm, const char* key, PdfObject* out) {
  out->makeNull();
  // A Parent chain that returns to a field met before would be followed forever: each level
  // puts its parent's reference on the chain's path (a chain never steps back, so the path
  // holds every parent met), and the chain is cut at a fixed depth as well.
  LoopPath<PdfRef, maxFieldDepth> chain;
  ScopedLoopGuard onChain[maxFieldDepth];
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
    if (raw.getSourceRef(&parentRef)) onChain[levelCount].enter(chain, parentRef);
    bool loop = onChain[levelCount].looped();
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
