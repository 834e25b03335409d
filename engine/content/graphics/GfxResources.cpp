/*
 * Parses the categories of a resource dictionary into maps from name to object and holds a
 * reference to each value until the destructor gives it back. The constructor does this up front;
 * a kind value selects both the parser in buildMap() and the release in releaseValue(), so the two
 * switches must agree. The parent's fonts are the exception: setParentResources() stores the
 * dictionary, and getParentFonts() parses it on first demand and publishes the result to other
 * threads through atomics.
 */
#include "engine/content/graphics/GfxResources.h"

#include <cstring>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/HashIterator.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/content/graphics/OCMembership.h"
#include "engine/content/graphics/OptionalContent.h"

namespace {
enum { kindXObject, kindColorSpace, kindPattern, kindShading, kindExtGState, kindProperties };
}

GfxResources::GfxResources(CrossRefTable* xrefA, PdfObject* resources, PtrList* forms)
    : refCount(1),
      fonts(nullptr),
      xObjects(nullptr),
      colorSpaces(nullptr),
      patterns(nullptr),
      shadings(nullptr),
      extGStates(nullptr),
      properties(nullptr),
      xref(xrefA),
      parentFonts(nullptr),
      parentFontsMade(false) {
  // The maps stay null, which stands for an empty level.
  if (!resources || !resources->isDict()) return;
  buildFonts(resources);
  xObjects = buildMap(resources, "XObject", kindXObject, forms);
  colorSpaces = buildMap(resources, "ColorSpace", kindColorSpace, forms);
  patterns = buildMap(resources, "Pattern", kindPattern, forms);
  shadings = buildMap(resources, "Shading", kindShading, forms);
  extGStates = buildMap(resources, "ExtGState", kindExtGState, forms);
  properties = buildMap(resources, "Properties", kindProperties, forms);
}

void GfxResources::buildFonts(PdfObject* resources) {
  PdfObject raw;
  resources->getDict()->lookupRaw("Font", &raw);
  // The raw entry shows whether the fonts sit behind a reference; if so, makeFontDict() is given
  // that reference, otherwise null.
  if (raw.isRef() || raw.isXPDObj()) {
    PdfObject value;
    raw.fetch(xref, &value);
    if (value.isDict()) {
      PdfRef ref = raw.isRef() ? raw.getRef() : PdfRef{-1, -1};
      fonts = makeFontDict(xref, raw.isRef() ? &ref : nullptr, value.getDict());
    }
    value.release();
  } else if (raw.isDict()) {
    fonts = makeFontDict(xref, nullptr, raw.getDict());
  }
  raw.release();
}

// Has to come before the first getParentFonts(), whose result is kept and not made again. A
// dictionary set earlier is dropped even when the new one is unusable.
void GfxResources::setParentResources(PdfObject* resources) {
  parentResources.release();
  if (resources && resources->isDict()) resources->copyTo(&parentResources);
}

GfxFontDict* GfxResources::getParentFonts() {
  // The flag is separate from the pointer because null is a valid answer too: it tells "no fonts"
  // from "not looked up yet".
  if (parentFontsMade.load(std::memory_order_acquire)) return parentFonts.load(std::memory_order_acquire);
  GfxFontDict* made = nullptr;
  if (parentResources.isDict()) {
    PdfObject raw, value;
    parentResources.getDict()->lookupRaw("Font", &raw);
    raw.fetch(xref, &value);
    if (value.isDict()) {
      PdfRef ref = raw.isRef() ? raw.getRef() : PdfRef{-1, -1};
      made = makeFontDict(xref, raw.isRef() ? &ref : nullptr, value.getDict());
    }
    value.release();
    raw.release();
  }
  GfxFontDict* expected = nullptr;
  // Several threads may arrive with a dictionary of their own; the exchange from null admits one,
  // so all callers get the same pointer.
  if (made && !parentFonts.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
    deleteFontDict(made);  // another thread was first: use its dictionary
    made = expected;
  }
  // Set after the pointer is in place, so a thread that sees the flag also sees the fonts.
  parentFontsMade.store(true, std::memory_order_release);
  return parentFonts.load(std::memory_order_acquire);
}

// Gives null for a missing, empty or wholly unparsable category, so a map that exists has at least
// one entry.
StringHashMap* GfxResources::buildMap(PdfObject* resources, const char* key, int kind, PtrList* forms) {
  PdfObject dict;
  resources->getDict()->lookup(key, &dict);
  StringHashMap* map = nullptr;
  if (dict.isDict() && dict.getDict()->getLength() > 0) {
    map = new StringHashMap(true, 7);
    PdfDict* d = dict.getDict();
    for (int i = 0; i < d->getLength(); ++i) {
      PdfObject value;
      d->getValueRaw(i, &value);
      void* parsed = nullptr;
      switch (kind) {
        case kindXObject:
          parsed = parseXObject(&value, xref, forms);
          break;
        case kindColorSpace:
          parsed = GfxColorSpace::parse(&value, xref, 0);
          break;
        case kindPattern:
          parsed = parsePattern(&value, xref);
          break;
        case kindShading:
          parsed = parseShading(&value, xref);
          break;
        case kindExtGState:
          parsed = parseExtGState(&value, xref);
          break;
        case kindProperties:
          parsed = xref && xref->optionalContent ? xref->optionalContent->getMembership(&value) : nullptr;
          break;
      }
      value.release();
      // An entry that does not parse is left out, so its name looks undefined; the rest of the
      // category still loads.
      if (!parsed) continue;
      ByteString* name = new ByteString(d->getKey(i));
      // A repeated key keeps the first value; the later one is dropped.
      if (map->lookup(name)) {
        delete name;
        releaseValue(kind, parsed);
        continue;
      }
      map->add(name, parsed);
    }
    if (map->getCount() == 0) {
      delete map;
      map = nullptr;
    }
  }
  dict.release();
  return map;
}

// XObjects, shadings and extended graphics states take the default branch; a new kind that is
// released differently needs its own case.
void GfxResources::releaseValue(int kind, void* value) {
  switch (kind) {
    case kindColorSpace:
    case kindPattern:
      sharedDecRef((SharedObject*)value);
      break;
    case kindProperties:
      ((OCMembership*)value)->decRef();
      break;
    default:
      ReleaseSharedObject((SharedObject*)value);
      break;
  }
}

static void releaseMap(StringHashMap* map, int kind) {
  if (!map) return;
  HashIterator* it;
  ByteString* key;
  void* value;
  map->startIteration(&it);
  while (map->getNext(&it, &key, &value)) GfxResources::releaseValue(kind, value);
  delete map;
}

GfxResources::~GfxResources() {
  if (fonts) deleteFontDict(fonts);
  if (GfxFontDict* f = parentFonts.load()) deleteFontDict(f);
  parentResources.release();
  releaseMap(xObjects, kindXObject);
  releaseMap(colorSpaces, kindColorSpace);
  releaseMap(patterns, kindPattern);
  releaseMap(shadings, kindShading);
  releaseMap(extGStates, kindExtGState);
  releaseMap(properties, kindProperties);
}

void GfxResources::incRef() {
  RefCountLockGuard guard;
  ++refCount;
}

void GfxResources::release() {
  bool last;
  {
    RefCountLockGuard guard;
    last = --refCount == 0;
  }
  // Deleted outside the guard's scope, so the destructor does not hold the lock while it releases
  // the values of the maps.
  if (last) delete this;
}

GfxColorSpace* GfxResources::findColorSpace(const char* name) {
  // A resource entry under one of these device names is never used: null leaves the name to the
  // caller.
  if (!strcmp(name, "DeviceGray") || !strcmp(name, "DeviceRGB") || !strcmp(name, "DeviceCMYK"))
    return nullptr;
  if (!colorSpaces) return nullptr;
  GfxColorSpace* space = (GfxColorSpace*)colorSpaces->lookup(name);
  if (space) sharedIncRef(space);
  return space;
}
