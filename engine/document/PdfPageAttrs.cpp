#include "engine/document/PdfPageAttrs.h"

#include <cstring>

#include "engine/content/graphics/GfxResources.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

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

PdfPageAttrs::PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict, PageEntryMemo* memo)
    : resourcesCache(nullptr) {
  if (parent) {
    memcpy(mediaBox, parent->mediaBox, sizeof(mediaBox));
    memcpy(cropBox, parent->cropBox, sizeof(cropBox));
    haveCropBox = parent->haveCropBox;
    rotate = parent->rotate;
    parent->resources.copyTo(&resources);
  } else {
    const double letter[4] = {0, 0, 612, 792};
    memcpy(mediaBox, letter, sizeof(mediaBox));
    memset(cropBox, 0, sizeof(cropBox));
    haveCropBox = 0;
    rotate = 0;
    resources.makeNull();
  }
  readBox(dict, "MediaBox", mediaBox, memo);
  if (readBox(dict, "CropBox", cropBox, memo)) haveCropBox = 1;
  if (!haveCropBox) memcpy(cropBox, mediaBox, sizeof(cropBox));
  memcpy(bleedBox, cropBox, sizeof(bleedBox));
  memcpy(trimBox, cropBox, sizeof(trimBox));
  memcpy(artBox, cropBox, sizeof(artBox));
  readBox(dict, "BleedBox", bleedBox, memo);
  readBox(dict, "TrimBox", trimBox, memo);
  readBox(dict, "ArtBox", artBox, memo);
  PdfObject obj;
  lookupPageEntry(memo, dict, "Rotate", &obj);
  // Reduced with a remainder rather than a loop: a huge value must not spin.
  if (obj.isInt()) rotate = obj.getInt() % 360;
  if (rotate < 0) rotate += 360;
  obj.release();
  lookupPageEntry(memo, dict, "Resources", &obj);
  if (obj.isDict()) {
    resources.release();
    obj.copyTo(&resources);
  }
  obj.release();
  lookupPageEntry(memo, dict, "LastModified", &lastModified);
  lookupPageEntry(memo, dict, "BoxColorInfo", &boxColorInfo);
  lookupPageEntry(memo, dict, "Group", &group);
  lookupPageEntry(memo, dict, "Metadata", &metadata);
  lookupPageEntry(memo, dict, "PieceInfo", &pieceInfo);
  lookupPageEntry(memo, dict, "SeparationInfo", &separationInfo);
  lookupPageEntry(memo, dict, "VP", &viewports);
  if (viewports.isArray()) viewports.getArray()->get(0, &firstViewport);
  if (firstViewport.isDict()) firstViewport.getDict()->lookup("Measure", &measure);
}

PdfPageAttrs::PdfPageAttrs() : haveCropBox(0), rotate(0), resourcesCache(nullptr) {
  const double small[4] = {0, 0, 50, 50};
  for (double* box : {mediaBox, cropBox, bleedBox, trimBox, artBox}) memcpy(box, small, sizeof(small));
  resources.makeNull();
}

PdfPageAttrs::~PdfPageAttrs() {
  resources.release();
  for (PdfObject* o : {&lastModified, &boxColorInfo, &group, &metadata, &pieceInfo, &separationInfo,
                       &viewports, &firstViewport, &measure})
    o->release();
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
