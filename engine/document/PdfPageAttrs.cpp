#include "engine/document/PdfPageAttrs.h"

#include <cstring>
#include <mutex>

#include "engine/content/graphics/GfxResources.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfNameText.h"

PageEntryMemo::~PageEntryMemo() {
  for (auto& entry : values) entry.second.release();
}

PdfObject* PageEntryMemo::lookup(PdfDict* dict, const char* key, PdfObject* out) {
  PdfDictEntry* e = dict->find(key);
  if (!e) return out->makeNull();
  return resolve(dict, e->value, out);
}

PdfObject* PageEntryMemo::resolve(PdfDict* dict, const PdfObject& raw, PdfObject* out) {
  return resolve(dict->xref, raw, out);
}

PdfObject* PageEntryMemo::resolve(CrossRefTable* xref, const PdfObject& raw, PdfObject* out) {
  // A direct value is its own resolution, and an object the writers hold is asked each time.
  if (!raw.isRef()) return raw.fetch(xref, out);
  long long id = ((long long)raw.getRefNum() << 32) | (unsigned)raw.getRefGen();
  auto found = values.find(id);
  if (found != values.end()) return found->second.copyTo(out);
  raw.fetch(xref, out);
  if ((out->isDict() || out->isArray()) && values.size() < maxEntries) out->copyTo(&values[id]);
  return out;
}

const PdfObject* PageEntryMemo::held(const PdfObject& raw) const {
  if (!raw.isRef()) return nullptr;
  auto found = values.find(((long long)raw.getRefNum() << 32) | (unsigned)raw.getRefGen());
  return found == values.end() ? nullptr : &found->second;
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

constexpr int attrKeyCount = 15;

// Which of those entries the dictionary holds, and where, found in one pass over its keys.
// Most page objects and page tree nodes hold only a few of them, and looking up each one by
// name would walk the whole dictionary again.
struct AttrEntries {
  unsigned present = 0;
  int index[attrKeyCount];
};

int bitIndex(AttrKey bit) { return __builtin_ctz((unsigned)bit); }

void findAttrEntries(const PdfDict* dict, AttrEntries* found) {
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
  static_assert(knownCount == attrKeyCount, "one index per known key");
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
  for (int i = 0; i < dict->getLength(); ++i) {
    const char* key = dict->getKey(i);
    const signed char* pair = shared.byFirst[(unsigned char)key[0]];
    if (pair[0] < 0) continue;
    bool isShared = isSharedNameText(key);
    for (int j = 0; j < 2 && pair[j] >= 0; ++j) {
      int k = pair[j];
      // Shared texts are unique, so a shared key equals no known key without a shared text.
      if (isShared ? shared.text[k] == key : strcmp(known[k].key, key) == 0) {
        found->present |= known[k].bit;
        found->index[bitIndex(known[k].bit)] = i;
      }
    }
  }
}

bool hasExtent(const double* box) { return box[2] - box[0] > 0 && box[3] - box[1] > 0; }

// The entry's value resolved (through the memo when there is one); null when absent.
PdfObject* lookupPresent(const AttrEntries& found, AttrKey bit, PageEntryMemo* memo, PdfDict* dict,
                         PdfObject* out) {
  if (!(found.present & bit)) return out->makeNull();
  const PdfObject& raw = dict->entries[found.index[bitIndex(bit)]].value;
  return memo ? memo->resolve(dict, raw, out) : raw.fetch(dict->xref, out);
}

// A box array: exactly four numbers, stored ordered; false (box unchanged) for anything else.
bool boxFromObject(const PdfObject& obj, double* box) {
  if (!obj.isArray() || obj.getArray()->getLength() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const PdfObject& raw = obj.getArray()->items[i];
    if (raw.isNum()) {
      v[i] = raw.getNum();
      continue;
    }
    // An item given by reference (rare) is resolved.
    PdfObject item;
    obj.getArray()->get(i, &item);
    bool isNum = item.isNum();
    if (isNum) v[i] = item.getNum();
    item.release();
    if (!isNum) return false;
  }
  box[0] = v[0] < v[2] ? v[0] : v[2];
  box[2] = v[0] < v[2] ? v[2] : v[0];
  box[1] = v[1] < v[3] ? v[1] : v[3];
  box[3] = v[1] < v[3] ? v[3] : v[1];
  return true;
}

bool readPresentBox(const AttrEntries& found, AttrKey bit, PageEntryMemo* memo, PdfDict* dict, double* box) {
  if (!(found.present & bit)) return false;
  // Pages made from one template share their box arrays: read in place, no reference taken.
  const PdfObject* shared = memo ? memo->held(dict->entries[found.index[bitIndex(bit)]].value) : nullptr;
  if (shared) return boxFromObject(*shared, box);
  PdfObject obj;
  lookupPresent(found, bit, memo, dict, &obj);
  bool ok = boxFromObject(obj, box);
  obj.release();
  return ok;
}

}  // namespace

PdfPageAttrs::PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict, PageEntryMemo* memo,
                           bool deferResources)
    : resourcesDeferred(false), userUnit(1), resourcesCache(nullptr) {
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
  AttrEntries found;
  findAttrEntries(dict, &found);
  unsigned present = found.present;
  // A box of no width or height shows nothing: a media box like that is taken as a Letter
  // page and a crop box like that as absent, as other readers do.
  if (present & keyMediaBox) {
    double box[4];
    if (readPresentBox(found, keyMediaBox, memo, dict, box)) {
      const double letter[4] = {0, 0, 612, 792};
      memcpy(mediaBox, hasExtent(box) ? box : letter, sizeof(mediaBox));
    }
  }
  if (present & keyCropBox) {
    double box[4];
    if (readPresentBox(found, keyCropBox, memo, dict, box) && hasExtent(box)) {
      memcpy(cropBox, box, sizeof(cropBox));
      haveCropBox = 1;
    }
  }
  if (!haveCropBox) memcpy(cropBox, mediaBox, sizeof(cropBox));
  if (present & (keyBleedBox | keyTrimBox | keyArtBox)) {
    ownBoxes = new OwnBoxes;
    for (double* box : {ownBoxes->bleed, ownBoxes->trim, ownBoxes->art})
      memcpy(box, cropBox, sizeof(cropBox));
    readPresentBox(found, keyBleedBox, memo, dict, ownBoxes->bleed);
    readPresentBox(found, keyTrimBox, memo, dict, ownBoxes->trim);
    readPresentBox(found, keyArtBox, memo, dict, ownBoxes->art);
  }
  PdfObject obj;
  lookupPresent(found, keyRotate, memo, dict, &obj);
  // Reduced with a remainder rather than a loop: a huge value must not spin.
  if (obj.isInt()) rotate = obj.getInt() % 360;
  if (rotate < 0) rotate += 360;
  obj.release();
  const PdfObject* ownResources =
      (present & keyResources) ? &dict->entries[found.index[bitIndex(keyResources)]].value : nullptr;
  if (deferResources && memo && ownResources && ownResources->isRef() && !resources.isDict() &&
      !memo->held(*ownResources)) {
    // Nothing inherited to fall back on: whatever the reference names, the page's resources
    // are what it resolves to, or none.
    resources.release();
    ownResources->copyTo(&resources);
    resourcesDeferred.store(true, std::memory_order_relaxed);
    obj.makeNull();
  } else {
    lookupPresent(found, keyResources, memo, dict, &obj);
  }
  if (obj.isDict()) {
    if (resources.isDict()) {
      parentResources.release();
      resources.copyTo(&parentResources);
    }
    resources.release();
    // The value moves in: no second reference to take and drop.
    resources = obj;
    obj.type = pdfNone;
  }
  obj.release();
  // The size of a user-space unit belongs to the page itself (it is not inherited). A value
  // that is no positive number is ignored; the bound keeps the resolutions it scales finite.
  lookupPresent(found, keyUserUnit, memo, dict, &obj);
  if (obj.isNum() && obj.getNum() > 0 && obj.getNum() <= maxUserUnit) userUnit = obj.getNum();
  obj.release();
  const unsigned rareKeys =
      keyLastModified | keyBoxColorInfo | keyGroup | keyMetadata | keyPieceInfo | keySeparationInfo | keyVP;
  if (present & rareKeys) {
    rare = new RareEntries();
    RareEntries& r = *rare;
    lookupPresent(found, keyLastModified, memo, dict, &r.lastModified);
    lookupPresent(found, keyBoxColorInfo, memo, dict, &r.boxColorInfo);
    lookupPresent(found, keyGroup, memo, dict, &r.group);
    lookupPresent(found, keyMetadata, memo, dict, &r.metadata);
    lookupPresent(found, keyPieceInfo, memo, dict, &r.pieceInfo);
    lookupPresent(found, keySeparationInfo, memo, dict, &r.separationInfo);
    lookupPresent(found, keyVP, memo, dict, &r.viewports);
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

PdfPageAttrs::PdfPageAttrs()
    : haveCropBox(0), rotate(0), resourcesDeferred(false), userUnit(1), resourcesCache(nullptr) {
  const double small[4] = {0, 0, 50, 50};
  for (double* box : {mediaBox, cropBox}) memcpy(box, small, sizeof(small));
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
  delete ownBoxes;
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
  if (ownBoxes)
    for (double* box : {ownBoxes->bleed, ownBoxes->trim, ownBoxes->art}) clipTo(box, mediaBox);
}

void PdfPageAttrs::copyBoxesFrom(const PdfPageAttrs& src) {
  if (&src == this) return;
  memcpy(mediaBox, src.mediaBox, sizeof(mediaBox));
  memcpy(cropBox, src.cropBox, sizeof(cropBox));
  haveCropBox = src.haveCropBox;
  if (src.ownBoxes) {
    if (!ownBoxes) ownBoxes = new OwnBoxes;
    *ownBoxes = *src.ownBoxes;
  } else {
    delete ownBoxes;
    ownBoxes = nullptr;
  }
}

// Guards the reading of deferred Resources entries and the memo they go through: the table's
// lock is the book's and is absent elsewhere. Fetching under it takes only the table's own
// lock.
static std::mutex& deferredResourcesLock() {
  static std::mutex lock;
  return lock;
}

void PdfPageAttrs::resolveResources(CrossRefTable* xref, PageEntryMemo* memo) {
  if (!resourcesDeferred.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(deferredResourcesLock());
  if (resourcesDeferred.load(std::memory_order_relaxed)) {
    PdfObject obj;
    if (memo)
      memo->resolve(xref, resources, &obj);
    else
      resources.fetch(xref, &obj);
    resources.release();
    if (obj.isDict()) {
      resources = obj;  // the value moves in
      obj.type = pdfNone;
    } else {
      obj.release();
      resources.makeNull();
    }
    resourcesDeferred.store(false, std::memory_order_release);
  }
}

GfxResources* PdfPageAttrs::getResources(CrossRefTable* xref, PageEntryMemo* memo) {
  GfxResources* made = resourcesCache.load(std::memory_order_acquire);
  if (made) return made;
  resolveResources(xref, memo);
  GfxResources* fresh = new GfxResources(xref, resources.isDict() ? &resources : nullptr, nullptr);
  fresh->setParentResources(&parentResources);
  if (resourcesCache.compare_exchange_strong(made, fresh, std::memory_order_acq_rel)) return fresh;
  fresh->release();  // another thread was first: use its object
  return made;
}

bool PdfPageAttrs::readBox(PdfDict* dict, const char* key, double* box, PageEntryMemo* memo) {
  PdfObject obj;
  lookupPageEntry(memo, dict, key, &obj);
  bool ok = boxFromObject(obj, box);
  obj.release();
  return ok;
}
