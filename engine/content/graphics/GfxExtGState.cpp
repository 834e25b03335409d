/*
 * Turns an ExtGState dictionary into a shared GfxExtGState object and keeps it in the document's
 * cache. parse looks for the object's key in the cache, enters a loop guard, lets the read methods
 * fill a new object one group of entries at a time, and inserts it once complete. In the line and
 * colour readers an entry of the wrong type is passed over: its field keeps the constructor's
 * default and its presence bit stays clear, so a default can be told from a value that was given.
 */
#include "engine/content/graphics/GfxExtGState.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/GfxXObjectLoopGuard.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

namespace {

void extGStateAddRef(void* item) { sharedIncRefThird((GfxExtGState*)item); }
void extGStateRelease(void* item) { ReleaseSharedObject((GfxExtGState*)item); }
// The cost is the same for every item, so the length of a dash array does not count.
int extGStateCost(void*) { return 324; }
PdfRef extGStateKey(void* item) { return ((GfxExtGState*)item)->cacheKey; }

// The order must match GfxBlendMode, because lookupBlendMode returns the index as the mode:
// "Darken" is at 4, which is gfxBlendDarken.
const char* const blendModeNames[] = {
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken", "Lighten",    "ColorDodge", "ColorBurn",
    "HardLight", "SoftLight", "Difference", "Exclusion", "Hue",    "Saturation", "Color",      "Luminosity"};

}  // namespace

const XRefCacheItemOps GfxExtGState::cacheOps = {extGStateAddRef, extGStateRelease, extGStateCost,
                                                 extGStateKey};

GfxExtGState::GfxExtGState()
    : cacheKey{-1, -1},
      presence(0),
      blendMode(0),
      fillOpacity(1),
      strokeOpacity(1),
      fillOverprint(0),
      strokeOverprint(0),
      overprintMode(0),
      transfer{},
      lineWidth(1),
      lineDash(nullptr),
      lineDashLength(0),
      lineDashStart(0),
      flatness(1),
      lineJoin(0),
      lineCap(0),
      miterLimit(10),
      strokeAdjust(0),
      fontSize(0),
      softMaskNone(0),
      softMaskTransfer(nullptr),
      backdrop{},
      backdropGiven(0),
      softMaskAlpha(0),
      softMaskGroup(nullptr) {}

GfxExtGState::~GfxExtGState() {
  for (Function* f : transfer) {
    if (f) ReleaseSharedObject(f);
  }
  if (softMaskTransfer) ReleaseSharedObject(softMaskTransfer);
  free(lineDash);
  fontRef.release();
  if (softMaskGroup) ReleaseSharedObject(softMaskGroup);
}

int GfxExtGState::lookupBlendMode(const char* name) {
  // "Compatible" is a second name for Normal and has no place in the table, whose indexes are the
  // enum values.
  if (strcmp(name, "Compatible") == 0) return gfxBlendNormal;
  for (int i = 0; i < 16; ++i) {
    if (strcmp(name, blendModeNames[i]) == 0) return i;
  }
  return -1;
}

XRefObjectCache* GfxExtGState::getCache(CrossRefTable* xref) {
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->extGStateCache, &cacheOps);
}

GfxExtGState* GfxExtGState::parse(PdfObject* object, CrossRefTable* xref) {
  PdfRef key = {-1, -1};
  Function::getCacheKey(object, &key);
  // An object whose key number is not above 0 has no identity to be found by, so it skips both the
  // lookup and the insert and is parsed anew on each call.
  XRefObjectCache* cache = (xref && key.num > 0) ? getCache(xref) : nullptr;
  if (cache) {
    GfxExtGState* cached = (GfxExtGState*)cache->lookup(key);
    if (cached) return cached;
  }
  // A soft-mask group's resources may use this very ExtGState.
  GfxXObjectLoopGuard guard(GfxXObjectLoopGuard::extGState, key);
  // The cache cannot end such a loop, because the state is inserted only after readSoftMask has
  // returned.
  if (!guard.entered()) return nullptr;
  PdfObject resolved;
  object->fetch(xref, &resolved);
  if (!resolved.isDict()) {
    resolved.release();
    return nullptr;
  }
  PdfDict* dict = resolved.getDict();
  GfxExtGState* state = new GfxExtGState();
  state->readLineEntries(dict);
  state->readColorEntries(dict);
  state->readTransfer(dict, xref);
  state->readSoftMask(dict, xref);
  // dict belongs to resolved, so this release has to wait until the last reader is done.
  resolved.release();
  if (cache) {
    // The key is set before the insert because the cache gets it from the item through
    // extGStateKey.
    state->cacheKey = key;
    cache->insert(state);
  }
  return state;
}

void GfxExtGState::readLineEntries(PdfDict* dict) {
  PdfObject obj;
  if (dict->lookup("LW", &obj)->isNum()) {
    lineWidth = obj.getNum();
    presence |= hasLineWidth;
  }
  obj.release();
  if (dict->lookup("LC", &obj)->isInt()) {
    lineCap = obj.getInt();
    presence |= hasLineCap;
  }
  obj.release();
  if (dict->lookup("LJ", &obj)->isInt()) {
    lineJoin = obj.getInt();
    presence |= hasLineJoin;
  }
  obj.release();
  if (dict->lookup("ML", &obj)->isNum()) {
    miterLimit = obj.getNum();
    presence |= hasMiterLimit;
  }
  obj.release();
  if (dict->lookup("FL", &obj)->isNum()) {
    double v = obj.getNum();
    // Truncated; out-of-range values are clamped so the conversion stays defined.
    flatness = v != v ? 1 : v > 1e9 ? 1000000000 : v < -1e9 ? -1000000000 : (int)v;
    presence |= hasFlatness;
  }
  obj.release();
  if (dict->lookup("D", &obj)->isArray() && obj.getArray()->getLength() == 2) {
    PdfObject dash, phase;
    obj.getArray()->get(0, &dash);
    obj.getArray()->get(1, &phase);
    if (dash.isArray() && phase.isNum() && dash.getArray()->getLength() > 0) {
      int n = dash.getArray()->getLength();
      // The destructor frees this array. If the allocation fails, the length stays 0 and the bit
      // stays clear, as if D were absent.
      lineDash = (double*)calloc((size_t)n, sizeof(double));
      if (lineDash) {
        for (int i = 0; i < n; ++i) {
          PdfObject v;
          dash.getArray()->get(i, &v);
          // The array keeps its length, so an item that is no number becomes 0: [[3 /x] 1] gives
          // the dash 3, 0 with start 1.
          lineDash[i] = v.isNum() ? v.getNum() : 0;
          v.release();
        }
        lineDashLength = n;
        lineDashStart = phase.getNum();
        presence |= hasLineDash;
      }
    }
    dash.release();
    phase.release();
  }
  obj.release();
  if (dict->lookup("Font", &obj)->isArray() && obj.getArray()->getLength() == 2) {
    PdfObject size;
    obj.getArray()->get(1, &size);
    // The size is tested first, so fontRef is filled only when the whole entry is usable.
    if (size.isNum()) {
      obj.getArray()->getRaw(0, &fontRef);
      fontSize = size.getNum();
      presence |= hasFont;
    }
    size.release();
  }
  obj.release();
  if (dict->lookup("SA", &obj)->isBool()) {
    strokeAdjust = obj.getBool();
    presence |= hasStrokeAdjust;
  }
  obj.release();
}

void GfxExtGState::readColorEntries(PdfDict* dict) {
  PdfObject obj;
  dict->lookup("BM", &obj);
  int mode = -1;
  if (obj.isName()) {
    mode = lookupBlendMode(obj.getName());
  } else if (obj.isArray()) {
    // The first known name wins and unknown names are passed over, so [/Foo /Multiply /Screen]
    // gives Multiply. An item that is no name ends the search.
    for (int i = 0; i < obj.getArray()->getLength() && mode < 0; ++i) {
      PdfObject item;
      obj.getArray()->get(i, &item);
      bool name = item.isName();
      if (name) mode = lookupBlendMode(item.getName());
      item.release();
      if (!name) break;
    }
  }
  if (mode >= 0) {
    blendMode = mode;
    presence |= hasBlendMode;
  }
  obj.release();
  const char* opacityKeys[2] = {"ca", "CA"};
  for (int i = 0; i < 2; ++i) {
    if (dict->lookup(opacityKeys[i], &obj)->isNum()) {
      double v = obj.getNum();
      // Opacity is held to 0 to 1, so 1.5 is stored as 1.
      v = v < 0 ? 0 : v > 1 ? 1 : v;
      if (i == 0)
        fillOpacity = v;
      else
        strokeOpacity = v;
      presence |= i == 0 ? hasFillOpacity : hasStrokeOpacity;
    }
    obj.release();
  }
  // op must be read before OP, since OP also sets the fill value when op is missing. OP true alone
  // sets both fields and both bits; with op false beside it, only the stroke overprints.
  bool fillGiven = false;
  if (dict->lookup("op", &obj)->isBool()) {
    fillOverprint = obj.getBool();
    presence |= hasFillOverprint;
    fillGiven = true;
  }
  obj.release();
  if (dict->lookup("OP", &obj)->isBool()) {
    strokeOverprint = obj.getBool();
    presence |= hasStrokeOverprint;
    if (!fillGiven) {
      fillOverprint = obj.getBool();
      presence |= hasFillOverprint;
    }
  }
  obj.release();
  if (dict->lookup("OPM", &obj)->isInt()) {
    overprintMode = obj.getInt();
    presence |= hasOverprintMode;
  }
  obj.release();
}
