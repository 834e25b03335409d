/*
 * Builds a form from its stream dictionary, copies it and tears it down. Parsing first turns away
 * a form that is already being parsed, then checks the stream, and then reads box, matrix,
 * resources, group and optional content. The set of active keys is handed on to the resources, so
 * the key has to stay in it until they are built. Colour space, resources and optional content are
 * shared between copies by reference count, while the cache key stays with the parsed form.
 */
#include "engine/content/graphics/GfxFormXObject.h"

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/content/graphics/GfxXObjectLoopGuard.h"
#include "engine/content/graphics/OCMembership.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/stream/Stream.h"

GfxFormXObject::GfxFormXObject(CrossRefTable* xrefIn)
    : GfxXObject(xrefIn),
      optionalContent(nullptr),
      transparencyGroup(0),
      isolated(0),
      knockout(0),
      groupColorSpace(nullptr),
      matrix{1, 0, 0, 1, 0, 0},
      bbox{0, 0, 0, 0},
      resources(nullptr) {}

// Gives back the references taken in parse or copy. The test for a positive number makes copies,
// whose key is -1, skip the cache.
GfxFormXObject::~GfxFormXObject() {
  if (groupColorSpace) sharedDecRef(groupColorSpace);
  if (resources) resources->release();
  if (optionalContent) optionalContent->decRef();
  // The recorded operator list of the form dies with it.
  if (xref && xref->opListCache && cacheKey.num > 0) xref->opListCache->remove(cacheKey);
}

GfxXObject* GfxFormXObject::copy() {
  GfxFormXObject* other = new GfxFormXObject(xref);
  // The copy is not cached, so it must not drop the original's operator list when it dies.
  other->cacheKey = PdfRef{-1, -1};
  streamObj.copyTo(&other->streamObj);
  other->transparencyGroup = transparencyGroup;
  other->isolated = isolated;
  other->knockout = knockout;
  other->groupColorSpace = groupColorSpace;
  // Each shared pointer gains a reference here to match the one that the copy's destructor drops.
  if (groupColorSpace) sharedIncRef(groupColorSpace);
  for (int i = 0; i < 6; ++i) other->matrix[i] = matrix[i];
  for (int i = 0; i < 4; ++i) other->bbox[i] = bbox[i];
  other->resources = resources;
  if (resources) resources->incRef();
  other->optionalContent = optionalContent;
  if (optionalContent) optionalContent->incRef();
  return other;
}

namespace {

// Keys match by number and generation, not by address. A number of 0 or less is never found, so
// such forms are not stopped by this set.
bool inSet(PtrList* forms, PdfRef key) {
  if (key.num <= 0) return false;
  for (int i = 0; i < forms->length; ++i) {
    PdfRef* other = (PdfRef*)forms->items[i];
    if (other->num == key.num && other->gen == key.gen) return true;
  }
  return false;
}

// Compares addresses, not values, so a parse takes out exactly the entry it added. The search
// starts at the end because the newest entries are there.
void leaveSet(PtrList* forms, PdfRef* key) {
  for (int i = forms->length - 1; i >= 0; --i) {
    if (forms->items[i] == key) {
      forms->remove(i);
      return;
    }
  }
}

}  // namespace

GfxFormXObject* GfxFormXObject::parse(PdfObject* raw, PdfObject* resolvedIn, CrossRefTable* xref,
                                      PtrList* formsIn) {
  PdfRef key = keyOf(raw);
  PtrList ownSet;
  PtrList* forms = formsIn ? formsIn : &ownSet;
  if (inSet(forms, key)) return nullptr;
  GfxXObjectLoopGuard guard(GfxXObjectLoopGuard::form, key);
  if (!guard.entered()) return nullptr;

  PdfObject own;
  PdfObject* resolved = resolvedIn ? resolvedIn : raw->fetch(xref, &own);
  if (!resolved->isStream() || resolved->getStream()->getLength() == 0) {
    own.release();
    return nullptr;
  }
  PdfDict* dict = resolved->getStream()->getDictionary();
  GfxFormXObject* form = new GfxFormXObject(xref);
  form->cacheKey = key;
  // The list stores the address of a local variable, so every return after this point must call
  // leaveSet first, or a caller's set would keep a dangling pointer.
  forms->append(&key);
  raw->copyTo(&form->streamObj);

  PdfObject obj;
  dict->lookup("FormType", &obj);
  // An unknown form type is only reported; the form is still read.
  if (!(obj.isNull() || obj.isNone() || (obj.isInt() && obj.getInt() == 1))) {
    reportError(errSyntaxError, -1, "Unknown form type");
  }
  obj.release();

  dict->lookup("BBox", &obj);
  bool boxOk = readNumbersInto(&obj, 4, form->bbox);
  obj.release();
  if (!boxOk) {
    reportError(errSyntaxError, -1, "Bad form bounding box");
    leaveSet(forms, &key);
    // Clearing the key keeps the destructor from removing an operator list cached under this
    // reference, which this failed form did not record.
    form->cacheKey = PdfRef{-1, -1};
    delete form;
    own.release();
    return nullptr;
  }
  dict->lookup("Matrix", &obj);
  // The result is ignored: unlike BBox, a missing or bad Matrix does not reject the form, which
  // starts out with the identity.
  readNumbersInto(&obj, 6, form->matrix);
  obj.release();

  dict->lookup("Resources", &obj);
  form->resources = new GfxResources(xref, &obj, forms);
  obj.release();

  dict->lookup("Group", &obj);
  if (obj.isDict()) {
    PdfObject s;
    obj.getDict()->lookup("S", &s);
    // A group of another kind is ignored, leaving transparencyGroup 0 and the colour space null.
    if (s.isName("Transparency")) {
      form->transparencyGroup = 1;
      PdfObject cs;
      obj.getDict()->lookupRaw("CS", &cs);
      if (!cs.isNull() && !cs.isNone()) form->groupColorSpace = GfxColorSpace::parse(&cs, xref, 0);
      cs.release();
      PdfObject flag;
      obj.getDict()->lookup("I", &flag);
      if (flag.isBool()) form->isolated = flag.getBool();
      flag.release();
      obj.getDict()->lookup("K", &flag);
      if (flag.isBool()) form->knockout = flag.getBool();
      flag.release();
    }
    s.release();
  }
  obj.release();
  form->optionalContent = membershipOf(dict, xref);
  leaveSet(forms, &key);
  own.release();
  return form;
}
