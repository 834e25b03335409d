/*
 * Builds a page object from its dictionary and then serves its boxes, resources, contents and
 * annotations. The constructor sorts the page's own entries into objects that are either usable or
 * null, while boxes, rotation and resources live in the attributes object the page owns. Resources
 * may stay deferred until getResourceDict first needs them. Pages live on the heap or in an arena,
 * and destroy handles both. Replacing contents or resources also drops the operator list cached
 * under the page's reference.
 */
#include "engine/document/PdfPage.h"

#include <cstdio>
#include <cstring>

#include "engine/content/graphics/GfxResources.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PageArena.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPageAttrs.h"

namespace {
// The raw kinds a page's B, Annots and Contents may have: absent (null), an array, a reference
// or an object held by the writers. Anything else is reported and read as null; the page stays
// usable (its contents still draw when only Annots or B is wrong).
bool takeRawEntry(const PdfDictEntry* entry, const char* message, int pageNum, PdfObject* out) {
  // An absent entry counts as success, so false means only that a wrong type was found. In both
  // cases out ends up null.
  if (!entry) {
    out->makeNull();  // absent
    return true;
  }
  entry->value.copyTo(out);
  if (out->isNull() || out->isArray() || out->isRef() || out->isXPDObj() || out->isStream()) return true;
  reportError(errSyntaxError, -1, message, pageNum, pdfObjectTypeName(out->type));
  out->release();
  out->makeNull();
  return false;
}
}  // namespace

// Takes over attrsA, which the destructor frees. The dictionary is only read here, and memo may be
// null, in which case Annots is fetched directly.
PdfPage::PdfPage(PdfDocument* docA, int pageNumA, PdfDict* dict, PdfPageAttrs* attrsA, PageEntryMemo* memo)
    : doc(docA), pageNum(pageNumA), ok(true), attrs(attrsA), annotList(nullptr) {
  attrs->clipBoxes();
  // The three entries found in one pass over the keys.
  const PdfDictEntry *beadsEntry = nullptr, *annotsEntry = nullptr, *contentsEntry = nullptr;
  for (int i = 0; i < dict->getLength(); ++i) {
    const PdfDictEntry* e = &dict->entries[i];
    // The first letter rules out most keys before a full comparison. If a key occurs twice, the
    // later entry wins.
    switch (e->key[0]) {
      case 'B':
        if (e->key[1] == 0) beadsEntry = e;
        break;
      case 'A':
        if (strcmp(e->key, "Annots") == 0) annotsEntry = e;
        break;
      case 'C':
        if (strcmp(e->key, "Contents") == 0) contentsEntry = e;
        break;
    }
  }
  takeRawEntry(beadsEntry, "Page beads object (page {0:d}) is wrong type ({1:s})", pageNum, &beads);
  PdfObject raw;
  // raw serves only the type check; annots gets the resolved value, so a reference to an array
  // ends up as the array itself.
  if (takeRawEntry(annotsEntry, "Page annotations object (page {0:d}) is wrong type ({1:s})", pageNum,
                   &raw)) {
    if (!annotsEntry)
      annots.makeNull();
    else if (memo)
      memo->resolve(dict, annotsEntry->value, &annots);
    else
      annotsEntry->value.fetch(dict->xref, &annots);
  }
  raw.release();
  // Also catches a reference that resolved to something else, so from here on annots is either an
  // array or null, as findAnnotRef expects.
  if (!annots.isArray()) {
    annots.release();
    annots.makeNull();
  }
  // Only null or a directly held stream gets past this test. A reference is kept unresolved, so
  // its target is not checked here.
  if (takeRawEntry(contentsEntry, "Page contents object (page {0:d}) is wrong type ({1:s})", pageNum,
                   &contents) &&
      !(contents.isRef() || contents.isArray() || contents.isXPDObj())) {
    // Anything but a stream reference or an array of them draws nothing.
    PdfObject resolved;
    contents.fetch(doc ? doc->getXRef() : nullptr, &resolved);
    if (!resolved.isStream()) {
      contents.release();
      contents.makeNull();
    }
    resolved.release();
  }
}

// An empty page with default attributes and no contents, which still counts as ok.
PdfPage::PdfPage(PdfDocument* docA, int pageNumA)
    : doc(docA), pageNum(pageNumA), ok(true), attrs(new PdfPageAttrs()), annotList(nullptr) {
  beads.makeNull();
  annots.makeNull();
  contents.makeNull();
}

// The attributes are built first because the page's constructor already clips their boxes. Both
// objects sit in arena memory, so such a page must end through destroy, never through a plain
// delete.
PdfPage* PdfPage::makeInArena(PageArena* arena, PdfDocument* doc, int pageNum, PdfDict* dict,
                              const PdfPageAttrs* inherited, PageEntryMemo* memo) {
  PdfPageAttrs* attrs = new (arena->allocate(sizeof(PdfPageAttrs), alignof(PdfPageAttrs)))
      PdfPageAttrs(inherited, dict, memo, true);
  PdfPage* page =
      new (arena->allocate(sizeof(PdfPage), alignof(PdfPage))) PdfPage(doc, pageNum, dict, attrs, memo);
  page->inArena = true;
  return page;
}

void PdfPage::destroy(PdfPage* page) {
  if (!page) return;
  if (page->inArena)
    page->~PdfPage();
  else
    delete page;
}

PdfPage::~PdfPage() {
  freeAnnotList();
  // The attributes share the page's origin: in an arena only their destructor runs, since the
  // memory is not the heap's to free.
  if (inArena)
    attrs->~PdfPageAttrs();
  else
    delete attrs;
  beads.release();
  annots.release();
  contents.release();
}

const double* PdfPage::getMediaBox() const { return attrs->mediaBox; }
const double* PdfPage::getCropBox() const { return attrs->cropBox; }
int PdfPage::getRotate() const { return attrs->rotate; }

void PdfPage::makeBox(int rotate, bool upsideDown, double hDPI, double vDPI, int sliceX, int sliceY,
                      int sliceW, int sliceH, double* box, bool* crop) const {
  makeBoxFrom(attrs->cropBox, rotate, upsideDown, hDPI, vDPI, sliceX, sliceY, sliceW, sliceH, box, crop);
}

void PdfPage::makeBoxFrom(const double* c, int rotate, bool upsideDown, double hDPI, double vDPI, int sliceX,
                          int sliceY, int sliceW, int sliceH, double* box, bool* crop) {
  // Written as !(x > 0) so that a NaN resolution lands here too. crop is written only on this
  // path; for a slice it keeps the caller's value.
  if (sliceW < 0 || sliceH < 0 || !(hDPI > 0) || !(vDPI > 0)) {
    // A whole page needs no crop clip of its own (nor can a slice be placed without a
    // resolution).
    for (int i = 0; i < 4; ++i) box[i] = c[i];
    *crop = false;
    return;
  }
  // The slice is in device pixels of the rotated page: turn it back into user space.
  double kx = 72.0 / hDPI, ky = 72.0 / vDPI;
  double x = sliceX, y = sliceY, w = sliceW, h = sliceH;
  // At 90 and 270 device x runs along user y, so kx scales the vertical edges. With crop box 0 0
  // 612 792, 144 DPI (factor 0.5) and a slice at 100,200 sized 300 by 400, not upside down, rotate
  // 90 gives 312 50 512 200 and rotate 0 gives 50 100 200 300. Other angles, such as -90, fall to
  // the default, and the result is not clipped to the crop box.
  switch (rotate) {
    case 90:
      if (upsideDown) {
        box[0] = c[0] + ky * y;
        box[2] = c[0] + ky * (y + h);
      } else {
        box[0] = c[2] - ky * (y + h);
        box[2] = c[2] - ky * y;
      }
      box[1] = c[1] + kx * x;
      box[3] = c[1] + kx * (x + w);
      break;
    case 180:
      box[0] = c[2] - kx * (x + w);
      box[2] = c[2] - kx * x;
      if (upsideDown) {
        box[1] = c[1] + ky * y;
        box[3] = c[1] + ky * (y + h);
      } else {
        box[1] = c[3] - ky * (y + h);
        box[3] = c[3] - ky * y;
      }
      break;
    case 270:
      if (upsideDown) {
        box[0] = c[2] - ky * (y + h);
        box[2] = c[2] - ky * y;
      } else {
        box[0] = c[0] + ky * y;
        box[2] = c[0] + ky * (y + h);
      }
      box[1] = c[3] - kx * (x + w);
      box[3] = c[3] - kx * x;
      break;
    default:
      box[0] = c[0] + kx * x;
      box[2] = c[0] + kx * (x + w);
      if (upsideDown) {
        box[1] = c[3] - ky * (y + h);
        box[3] = c[3] - ky * y;
      } else {
        box[1] = c[1] + ky * y;
        box[3] = c[1] + ky * (y + h);
      }
      break;
  }
}

// The old contents are released before the copy, so newContents must not point at this page's own
// contents.
void PdfPage::setContents(PdfObject* newContents) {
  contents.release();
  newContents->copyTo(&contents);
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  const PdfRef* key = catalog ? catalog->getPageRef(pageNum) : nullptr;
  // The list recorded from the old contents would otherwise still be found under this page's
  // reference.
  if (xref && xref->opListCache && key && key->num > 0) xref->opListCache->remove(*key);
}

// The pointer leads into the page's attributes: the caller does not own it, and setResources
// changes what it points to. Null means the page has no resource dictionary.
PdfObject* PdfPage::getResourceDict() const {
  if (!attrs) return nullptr;
  if (attrs->hasDeferredResources() && doc) attrs->resolveResources(doc->getXRef(), entryMemo());
  return attrs->resources.isDict() ? &attrs->resources : nullptr;
}

PageEntryMemo* PdfPage::entryMemo() const {
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  return catalog ? catalog->getEntryMemo() : nullptr;
}

void PdfPage::setResources(PdfObject* newResources) {
  if (!attrs) return;
  attrs->resources.release();
  // Cleared so that a later getResourceDict returns what is set here instead of resolving the
  // deferred entry over it.
  attrs->resourcesDeferred.store(false, std::memory_order_release);
  if (newResources && newResources->isDict()) {
    newResources->copyTo(&attrs->resources);
  } else {
    attrs->resources.makeNull();
  }
  // The exchange empties the slot in one step, so two callers can't both release the same cached
  // object.
  if (GfxResources* old = attrs->resourcesCache.exchange(nullptr)) old->release();
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  const PdfRef* key = catalog ? catalog->getPageRef(pageNum) : nullptr;
  if (xref && xref->opListCache && key && key->num > 0) xref->opListCache->remove(*key);
}

// Matches by object number alone, ignoring the generation. The first match wins, and out is left
// untouched when there is none.
void PdfPage::findAnnotRef(PdfObject* out, int num) {
  if (!annots.isArray()) return;
  PdfArray* array = annots.getArray();
  for (int i = 0; i < array->getLength(); ++i) {
    PdfObject raw;
    array->getRaw(i, &raw);
    PdfRef ref;
    if (raw.getSourceRef(&ref) && ref.num == num) {
      // The assignment hands raw's hold on the object to out, which is why raw is not released on
      // this path.
      out->release();
      *out = raw;
      return;
    }
    raw.release();
  }
}
