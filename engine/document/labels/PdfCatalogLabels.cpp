// The catalog's page-label number tree.

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/labels/PageLabelRange.h"

// Number trees are shallow; deeper ones are cut rather than followed.
static const int maxLabelTreeDepth = 64;

// Appends the ranges below this node to pageLabels, kids first and then the node's own Nums pairs.
// That order decides which range wins in findPageLabelRange. pageLabels must already exist, and
// visited has to be the same set for the whole walk.
void PdfCatalog::readPageLabelTree(PdfDict* node, std::set<int>* visited, int depth) {
  if (depth > maxLabelTreeDepth) return;
  PdfObject kids;
  node->lookup("Kids", &kids);
  for (int i = 0; kids.isArray() && i < kids.getArray()->getLength(); ++i) {
    PdfObject raw, kid;
    kids.getArray()->getRaw(i, &raw);
    // A kid reached twice (a loop, or one node shared by many parents) is read once.
    bool seen = false;
    if (raw.isRef()) {
      // Only the object number is remembered. A direct kid has none, so the depth limit alone
      // bounds that kind of nesting.
      seen = !visited->insert(raw.getRefNum()).second;
    }
    if (!seen) {
      raw.fetch(xref, &kid);
      if (kid.isDict()) readPageLabelTree(kid.getDict(), visited, depth + 1);
      kid.release();
    }
    raw.release();
  }
  kids.release();
  PdfObject nums;
  node->lookup("Nums", &nums);
  for (int i = 0; nums.isArray() && i + 1 < nums.getArray()->getLength(); i += 2) {
    PdfObject key, value;
    nums.getArray()->get(i, &key);
    nums.getArray()->get(i + 1, &value);
    bool pair = key.isInt() && value.isDict();
    if (pair) pageLabels->push_back(new PageLabelRange(key.getInt(), value.getDict()));
    key.release();
    value.release();
    if (!pair) break;
  }
  nums.release();
}

PageLabelRange* PdfCatalog::findPageLabelRange(int n) const {
  if (!pageLabels) return nullptr;
  PageLabelRange* found = nullptr;
  // A 0-based firstPage below the 1-based n means the range has begun: firstPage 4 applies from
  // page 5 on. The loop does not stop at the first match, since a later entry overrides it.
  for (PageLabelRange* range : *pageLabels)
    if (range->firstPage < n) found = range;
  return found;
}

void PdfCatalog::freePageLabels() {
  // The list holds plain pointers, so the ranges are deleted before the list itself goes. Pointers
  // from findPageLabelRange are invalid afterwards.
  if (pageLabels)
    for (PageLabelRange* range : *pageLabels) delete range;
  pageLabels.reset();
}
