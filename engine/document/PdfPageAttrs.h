#pragma once
#include <atomic>
#include <unordered_map>

#include "engine/core/objects/PdfObject.h"

class CrossRefTable;
class GfxResources;
class PdfDict;

// The arrays and dictionaries that page-tree entries refer to indirectly, parsed once for a
// whole read of the tree. Pages made from one template share their boxes, resources and
// annotation lists, and without this every page would parse them again. Holds a reference on
// each value (the pages share them like inherited resources); streams are never kept.
class PageEntryMemo {
public:
  PageEntryMemo() = default;
  ~PageEntryMemo();
  PageEntryMemo(const PageEntryMemo&) = delete;
  PageEntryMemo& operator=(const PageEntryMemo&) = delete;

  // What dict->lookup(key, out) gives.
  PdfObject* lookup(PdfDict* dict, const char* key, PdfObject* out);
  // The same for an entry's raw value (one of dict's values).
  PdfObject* resolve(PdfDict* dict, const PdfObject& raw, PdfObject* out);
  // The same for a value read from xref's objects.
  PdfObject* resolve(CrossRefTable* xref, const PdfObject& raw, PdfObject* out);
  // The value the memo holds for a reference, borrowed (valid while the memo lives); null when
  // it holds none.
  const PdfObject* held(const PdfObject& raw) const;

private:
  // Bounds what the memo holds beyond the pages' own references.
  static const size_t maxEntries = 65536;
  std::unordered_map<long long, PdfObject> values;
};

// Resolves dict's entry through the memo when there is one, else by dict->lookup.
PdfObject* lookupPageEntry(PageEntryMemo* memo, PdfDict* dict, const char* key, PdfObject* out);

// The attributes a page inherits down the page tree: boxes (x1, y1, x2, y2, ordered),
// rotation (0..359) and resources.
class PdfPageAttrs {
public:
  // Root defaults without a parent: media box 0 0 612 792. With deferResources (a page's own
  // attributes, never a tree node's: the parent's resources must be resolved), a Resources
  // entry given by reference that the memo does not hold yet is left unread until the page's
  // resources are first asked for (resolveResources): reading the tree of a long book would
  // otherwise parse every page's resource dictionary, inflating the object streams that hold
  // them, before the first page is drawn.
  PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict, PageEntryMemo* memo = nullptr,
               bool deferResources = false);
  // The placeholder page's attributes: every box 0 0 50 50.
  PdfPageAttrs();
  ~PdfPageAttrs();
  PdfPageAttrs(const PdfPageAttrs&) = delete;
  PdfPageAttrs& operator=(const PdfPageAttrs&) = delete;

  // Crop, bleed, trim and art boxes clipped to the media box.
  void clipBoxes();
  // The cached resource level, made on first call (under the table's lock). memo: the one the
  // tree was read with, for a deferred Resources entry (resolveResources).
  GfxResources* getResources(CrossRefTable* xref, PageEntryMemo* memo = nullptr);
  // Reads a deferred Resources entry (through memo when given, so that pages sharing one
  // dictionary share the parsed object), once, under a lock of its own (the table's is the
  // book's, absent elsewhere); then resources holds the dictionary, or null when the entry
  // names anything else (the page has none: deferral is only for a page that inherits none).
  // Safe from any thread.
  void resolveResources(CrossRefTable* xref, PageEntryMemo* memo);
  bool hasDeferredResources() const { return resourcesDeferred.load(std::memory_order_acquire); }

  double mediaBox[4];
  double cropBox[4];
  int haveCropBox;
  // The bleed, trim and art boxes (clipped with the others): the crop box unless the node
  // gives one of them, so that the attributes of the pages of a long book stay small.
  const double* bleedBox() const { return ownBoxes ? ownBoxes->bleed : cropBox; }
  const double* trimBox() const { return ownBoxes ? ownBoxes->trim : cropBox; }
  const double* artBox() const { return ownBoxes ? ownBoxes->art : cropBox; }
  // Takes over every box of src, and whether it had a crop box of its own.
  void copyBoxesFrom(const PdfPageAttrs& src);
  int rotate;
  // Set while resources holds the reference of a deferred Resources entry.
  std::atomic<bool> resourcesDeferred;
  // The page's UserUnit: the size of its user-space unit in points (1 when absent). The page
  // is drawn that many times larger than its boxes say.
  double userUnit;
  static constexpr double maxUserUnit = 75000;
  // Dictionary or null; a reference while resourcesDeferred (read it through resolveResources,
  // or PdfPage::getResourceDict).
  PdfObject resources;
  // The resources the page's own replaced (its parent's), dictionary or null: the page finds
  // fonts there that its own resources lack.
  PdfObject parentResources;
  // The entries of these names (resolved), null when absent.
  const PdfObject& lastModified() const { return rare ? rare->lastModified : nullEntry; }
  const PdfObject& boxColorInfo() const { return rare ? rare->boxColorInfo : nullEntry; }
  const PdfObject& group() const { return rare ? rare->group : nullEntry; }
  const PdfObject& metadata() const { return rare ? rare->metadata : nullEntry; }
  const PdfObject& pieceInfo() const { return rare ? rare->pieceInfo : nullEntry; }
  const PdfObject& separationInfo() const { return rare ? rare->separationInfo : nullEntry; }
  const PdfObject& viewports() const { return rare ? rare->viewports : nullEntry; }  // VP
  // VP's first item when VP is an array, else none.
  const PdfObject& firstViewport() const { return rare ? rare->firstViewport : noEntry; }
  // The first viewport's Measure when it is a dictionary, else none.
  const PdfObject& measure() const { return rare ? rare->measure : noEntry; }
  // Made on first use by whichever render thread comes first; the others take that one.
  std::atomic<GfxResources*> resourcesCache;

  // Reads a box entry: an array of exactly four numbers, stored ordered; else unchanged.
  static bool readBox(PdfDict* dict, const char* key, double* box, PageEntryMemo* memo = nullptr);

private:
  // The entries few pages have: made only for a page that has one of them, so that the
  // attributes of the pages of a long book stay small.
  struct RareEntries {
    PdfObject lastModified, boxColorInfo, group, metadata, pieceInfo, separationInfo;
    PdfObject viewports, firstViewport, measure;
  };
  RareEntries* rare = nullptr;
  struct OwnBoxes {
    double bleed[4], trim[4], art[4];
  };
  OwnBoxes* ownBoxes = nullptr;
  static const PdfObject nullEntry;
  static const PdfObject noEntry;
};
