// The transfer functions and the soft mask of an ExtGState.
#include <cmath>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

// TR is looked up only when TR2 is missing or null. The names Default and Identity set the flag
// without storing a function. A single function goes into transfer[0], an array of exactly four
// fills all four entries, and an array of any other length is ignored.
void GfxExtGState::readTransfer(PdfDict* dict, CrossRefTable* xref) {
  const char* key = "TR2";
  PdfObject obj;
  dict->lookup(key, &obj);
  if (obj.isNull() || obj.isNone()) {
    obj.release();
    key = "TR";
    dict->lookup(key, &obj);
  }
  if (obj.isName("Default") || obj.isName("Identity")) {
    presence |= hasTransfer;
  } else if (obj.isName() || obj.isDict() || obj.isStream()) {
    // The parser gets the unresolved value, so an indirect reference reaches it as a reference;
    // key still names whichever entry was chosen.
    PdfObject raw;
    dict->lookupRaw(key, &raw);
    transfer[0] = Function::parse(&raw, xref, 0);
    raw.release();
  } else if (obj.isArray() && obj.getArray()->getLength() == 4) {
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      PdfObject raw;
      obj.getArray()->getRaw(i, &raw);
      transfer[i] = Function::parse(&raw, xref, 0);
      raw.release();
      if (!transfer[i]) ok = false;
    }
    // The four functions count together or not at all: one failure releases the others, and the
    // cleared transfer[0] then leaves the flag unset below.
    if (!ok) {
      for (Function*& f : transfer) {
        if (f) ReleaseSharedObject(f);
        f = nullptr;
      }
    }
  }
  if (transfer[0]) presence |= hasTransfer;
  obj.release();
}

void GfxExtGState::readSoftMask(PdfDict* dict, CrossRefTable* xref) {
  PdfObject mask;
  dict->lookup("SMask", &mask);
  if (mask.isNull() || mask.isNone()) {
    mask.release();
    return;
  }
  // A missing SMask has returned by now, while the name None sets this flag and softMaskNone, so
  // "no change" and "no mask" stay distinct.
  presence |= hasSoftMask;
  if (mask.isName("None")) {
    softMaskNone = 1;
  } else if (mask.isDict()) {
    PdfDict* sm = mask.getDict();
    PdfObject obj;
    softMaskAlpha = sm->lookup("S", &obj)->isName("Alpha");
    obj.release();
    sm->lookup("TR", &obj);
    if (!obj.isNull() && !obj.isNone() && !obj.isName("Default") && !obj.isName("Identity")) {
      PdfObject raw;
      sm->lookupRaw("TR", &raw);
      Function* func = Function::parse(&raw, xref, 0);
      raw.release();
      // The function must map one value to one value. Otherwise it is released and reported, and
      // reading of the mask goes on without it.
      if (!func || func->getInputSize() != 1 || func->getOutputSize() != 1) {
        reportError(errSyntaxError, -1, "Invalid transfer function in soft mask in ExtGState");
        if (func) ReleaseSharedObject(func);
      } else {
        softMaskTransfer = func;
      }
    }
    obj.release();
    if (sm->lookup("BC", &obj)->isArray()) {
      // Even an empty BC array counts as given, which keeps the group's default colour from being
      // used further down.
      backdropGiven = 1;
      for (int i = 0; i < obj.getArray()->getLength() && i < gfxColorMaxComps; ++i) {
        PdfObject v;
        obj.getArray()->get(i, &v);
        if (v.isNum()) backdrop.c[i] = colorComponentFromReal(v.getNum());
        v.release();
      }
    }
    obj.release();
    PdfObject raw;
    sm->lookupRaw("G", &raw);
    GfxXObject* group = GfxXObject::parse(&raw, xref, nullptr);
    raw.release();
    if (group->getKind() == GfxXObject::kindForm && ((GfxFormXObject*)group)->transparencyGroup) {
      softMaskGroup = (GfxFormXObject*)group;
      if (!backdropGiven && softMaskGroup->groupColorSpace)
        softMaskGroup->groupColorSpace->defaultColor(&backdrop);
    } else {
      ReleaseSharedObject(group);
      reportError(errSyntaxError, -1, "Invalid soft mask in ExtGState - missing group");
    }
  } else {
    reportError(errSyntaxError, -1, "Invalid soft mask in ExtGState");
  }
  mask.release();
}
