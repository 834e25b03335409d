#include "engine/document/PdfPageAttrs.h"

#include <cstring>

#include "engine/content/graphics/GfxResources.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfNameText.h"

PageEntryMemo::~PageEntryMemo() {
  for (auto& entry : held) entry.second.release();
}

PdfObject* PageEntryMemo::lookup(PdfDict* dict, const char* key, PdfObject* out) {
  PdfObject raw;
  dict->lookupRaw(key, &raw);
  if (!raw.isRef()) {
    if (raw.isXPDObj()) {
      raw.release();
      return dict->lookup(key, out);
    }
    *out = raw;  // a direct value is its own resolution; out takes it over
    return out;
  }
  long long id = ((long long)raw.getRefNum() << 32) | (unsigned)raw.getRefGen();
  raw.release();
  auto found = held.find(id);
  if (found != held.end()) return found->second.copyTo(out);
  dict->lookup(key, out);
  if ((out->isDict() || out->isArray()) && held.size() < maxEntries) out->copyTo(&held[id]);
  return out;
}

PdfObject* lookupPageEntry(PageEntryMemo* memo, PdfDict* dict, const char* key, PdfObject* out) {
  return memo ? memo->lookup(dict, key, out) : dict->lookup(key, out);
}

namespace {

// The entries the attributes read, as bits of one mask.
enum AttrKey : unsigned {
  keyMediaBox = 1u << 0,
  keyCropBox = 1u << 1,
  keyBleedBox = 1u << 2,
  keyTrimBox = 1u << 3,
  keyArtBox = 1u << 4,
  keyRotate = 1u << 5,
  keyResources = 1u << 6,
  keyLastModified = 1u << 7,
  keyBoxColorInfo = 1u << 8,
  keyGroup = 1u << 9,
  keyMetadata = 1u << 10,
  keyPieceInfo = 1u << 11,
  keySeparationInfo = 1u << 12,
  keyVP = 1u << 13,
  keyUserUnit = 1u << 14,
};

// Which of those entries the dictionary holds, found in one pass over its keys. Most page
// objects and page tree nodes hold only a few of them, and looking up each absent one would
// walk the whole dictionary again.
unsigned presentAttrKeys(const PdfDict* dict) {
  struct Known {
    const char* key;
    AttrKey bit;
  };
  static const Known known[] = {{"MediaBox", keyMediaBox},
                                {"CropBox", keyCropBox},
                                {"BleedBox", keyBleedBox},
                                {"TrimBox", keyTrimBox},
                                {"ArtBox", keyArtBox},
                                {"Rotate", keyRotate},
                                {"Resources", keyResources},
                                {"LastModified", keyLastModified},
                                {"BoxColorInfo", keyBoxColorInfo},
                                {"Group", keyGroup},
                                {"Metadata", keyMetadata},
                                {"PieceInfo", keyPieceInfo},
                                {"SeparationInfo", keySeparationInfo},
                                {"VP", keyVP},
                                {"UserUnit", keyUserUnit}};
  constexpr int knownCount = (int)(sizeof(known) / sizeof(known[0]));
  // A parsed key is the shared text when its name has one: equal texts are then the same
  // pointer. Other keys (made by an edit, or names without a shared text) are compared. The
  // known keys are found by their first byte (no two known keys share more than two).
  static const struct Shared {
    const char* text[knownCount];
    signed char byFirst[256][2];
    Shared() {
      for (auto& pair : byFirst) pair[0] = pair[1] = -1;
      for (int k = 0; k < knownCount; ++k) {
        char* t = dupNameText(known[k].key);
        text[k] = isSharedNameText(t) ? t : nullptr;
        if (!text[k]) freeNameText(t);
        signed char* pair = byFirst[(unsigned char)known[k].key[0]];
        pair[pair[0] < 0 ? 0 : 1] = (signed char)k;
      }
    }
  } shared;
  unsigned present = 0;
  for (int i = 0; i < dict->getLength(); ++i) {
    const char* key = dict->getKey(i);
    const signed char* pair = shared.byFirst[(unsigned char)key[0]];
    bool isShared = isSharedNameText(key);
    for (int j = 0; j < 2 && pair[j] >= 0; ++j) {
      int k = pair[j];
      // Shared texts are unique, so a shared key equals no known key without a shared text.
      if (isShared ? shared.text[k] == key : strcmp(known[k].key, key) == 0) present |= known[k].bit;
    }
  }
  return present;
}

bool hasExtent(const double* box) { return box[2] - box[0] > 0 && box[3] - box[1] > 0; }

// lookupPageEntry for an entry the mask says is there; null otherwise.
PdfObject* lookupPresent(unsigned present, AttrKey bit, PageEntryMemo* memo, PdfDict* dict, const char* key,
                         PdfObject* out) {
  if (!(present & bit)) return out->makeNull();
  return lookupPageEntry(memo, dict, key, out);
}

}  // namespace

PdfPageAttrs::PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict, PageEntryMemo* memo)
    : userUnit(1), resourcesCache(nullptr) {
  if (parent) {
    memcpy(mediaBox, parent->mediaBox, sizeof(mediaBox));
    memcpy(cropBox, parent->cropBox, sizeof(cropBox));
    haveCropBox = parent->haveCropBox;
    rotate = parent->rotate;
    parent->resources.copyTo(&resources);
    parent->parentResources.copyTo(&parentResources);
  } else {
    const double letter[4] = {0, 0, 612, 792};
    memcpy(mediaBox, letter, sizeof(mediaBox));
    memset(cropBox, 0, sizeof(cropBox));
    haveCropBox = 0;
    rotate = 0;
    resources.makeNull();
    parentResources.makeNull();
  }
  unsigned present = presentAttrKeys(dict);
  // A box of no width or height shows nothing: a media box like that is taken as a Letter
  // page and a crop box like that as absent, as other readers do.
  if (present & keyMediaBox) {
    double box[4];
    if (readBox(dict, "MediaBox", box, memo)) {
      const double letter[4] = {0, 0, 612, 792};
      memcpy(mediaBox, hasExtent(box) ? box : letter, sizeof(mediaBox));
    }
  }
  if (present & keyCropBox) {
    double box[4];
    if (readBox(dict, "CropBox", box, memo) && hasExtent(box)) {
      memcpy(cropBox, box, sizeof(cropBox));
      haveCropBox = 1;
    }
  }
  if (!haveCropBox) memcpy(cropBox, mediaBox, sizeof(cropBox));
  memcpy(bleedBox, cropBox, sizeof(bleedBox));
  memcpy(trimBox, cropBox, sizeof(trimBox));
  memcpy(artBox, cropBox, sizeof(artBox));
  if (present & keyBleedBox) readBox(dict, "BleedBox", bleedBox, memo);
  if (present & keyTrimBox) readBox(dict, "TrimBox", trimBox, memo);
  if (present & keyArtBox) readBox(dict, "ArtBox", artBox, memo);
  PdfObject obj;
  lookupPresent(present, keyRotate, memo, dict, "Rotate", &obj);
  // Reduced with a remainder rather than a loop: a huge value must not spin.
  if (obj.isInt()) rotate = obj.getInt() % 360;
  if (rotate < 0) rotate += 360;
  obj.release();
  lookupPresent(present, keyResources, memo, dict, "Resources", &obj);
  if (obj.isDict()) {
    if (resources.isDict()) {
      parentResources.release();
      resources.copyTo(&parentResources);
    }
    resources.release();
    obj.copyTo(&resources);
  }
  obj.release();
  // The size of a user-space unit belongs to the page itself (it is not inherited). A value
  // that is no positive number is ignored; the bound keeps the resolutions it scales finite.
  lookupPresent(present, keyUserUnit, memo, dict, "UserUnit", &obj);
  if (obj.isNum() && obj.getNum() > 0 && obj.getNum() <= maxUserUnit) userUnit = obj.getNum();
  obj.release();
  const unsigned rareKeys =
      keyLastModified | keyBoxColorInfo | keyGroup | keyMetadata | keyPieceInfo | keySeparationInfo | keyVP;
  if (present & rareKeys) {
    rare = new RareEntries();
    RareEntries& r = *rare;
    lookupPresent(present, keyLastModified, memo, dict, "LastModified", &r.lastModified);
    lookupPresent(present, keyBoxColorInfo, memo, dict, "BoxColorInfo", &r.boxColorInfo);
    lookupPresent(present, keyGroup, memo, dict, "Group", &r.group);
    lookupPresent(present, keyMetadata, memo, dict, "Metadata", &r.metadata);
    lookupPresent(present, keyPieceInfo, memo, dict, "PieceInfo", &r.pieceInfo);
    lookupPresent(present, keySeparationInfo, memo, dict, "SeparationInfo", &r.separationInfo);
    lookupPresent(present, keyVP, memo, dict, "VP", &r.viewports);
    if (r.viewports.isArray()) r.viewports.getArray()->get(0, &r.firstViewport);
    if (r.firstViewport.isDict()) r.firstViewport.getDict()->lookup("Measure", &r.measure);
  }
}

const PdfObject PdfPageAttrs::nullEntry = [] {
  PdfObject o;
  o.makeNull();
  return o;
}();
const PdfObject PdfPageAttrs::noEntry;

PdfPageAttrs::PdfPageAttrs() : haveCropBox(0), rotate(0), userUnit(1), resourcesCache(nullptr) {
  const double small[4] = {0, 0, 50, 50};
  for (double* box : {mediaBox, cropBox, bleedBox, trimBox, artBox}) memcpy(box, small, sizeof(small));
  resources.makeNull();
  parentResources.makeNull();
}

PdfPageAttrs::~PdfPageAttrs() {
  resources.release();
  parentResources.release();
  if (rare) {
    for (PdfObject* o :
         {&rare->lastModified, &rare->boxColorInfo, &rare->group, &rare->metadata, &rare->pieceInfo,
          &rare->separationInfo, &rare->viewports, &rare->firstViewport, &rare->measure})
      o->release();
    delete rare;
  }
  if (GfxResources* r = resourcesCache.load()) r->release();
}

static void clipTo(double* box, const double* media) {
  for (int i = 0; i < 4; ++i) {
    double lo = media[i % 2], hi = media[2 + i % 2];
    if (box[i] < lo) box[i] = lo;
    if (box[i] > hi) box[i] = hi;
  }
}

void PdfPageAttrs::clipBoxes() {
  clipTo(cropBox, mediaBox);
  clipTo(bleedBox, mediaBox);
  clipTo(trimBox, mediaBox);
  clipTo(artBox, mediaBox);
}

GfxResources* PdfPageAttrs::getResources(CrossRefTable* xref) {
  GfxResources* made = resourcesCache.load(std::memory_order_acquire);
  if (made) return made;
  GfxResources* fresh = new GfxResources(xref, resources.isDict() ? &resources : nullptr, nullptr);
  fresh->setParentResources(&parentResources);
  if (resourcesCache.compare_exchange_strong(made, fresh, std::memory_order_acq_rel)) return fresh;
  fresh->release();  // another thread was first: use its object
  return made;
}

bool PdfPageAttrs::readBox(PdfDict* dict, const char* key, double* box, PageEntryMemo* memo) {
  PdfObject obj;
  lookupPageEntry(memo, dict, key, &obj);
  bool ok = false;
  if (obj.isArray() && obj.getArray()->getLength() == 4) {
    double v[4];
    ok = true;
    for (int i = 0; i < 4; ++i) {
      PdfObject item;
      obj.getArray()->get(i, &item);
      if (item.isNum())
        v[i] = item.getNum();
      else
        ok = false;
      item.release();
    }
    if (ok) {
      box[0] = v[0] < v[2] ? v[0] : v[2];
      box[2] = v[0] < v[2] ? v[2] : v[0];
      box[1] = v[1] < v[3] ? v[1] : v[3];
      box[3] = v[1] < v[3] ? v[3] : v[1];
    }
  }
  obj.release();
  return ok;
}
