// Finding a page of a lazily read page tree by its object reference: the object's Parent
// chain gives the path from the root, and only the nodes on that path are expanded.
#include <vector>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PageTreeNode.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"

// Parent chains longer than this are cut: no real tree is that deep.
static const int maxParentChain = 1000;

int PdfCatalog::findPageInTree(int num, int gen) {
  if (!onDemand() || pageOrdered || !pagesRoot) return 0;
  PdfObject obj;
  xref->fetch(num, gen, &obj);
  if (!obj.isDict()) {
    obj.release();
    return 0;
  }
  // Only a page: an inner node of the tree has a Parent chain too.
  PdfObject type, kids;
  obj.getDict()->lookup("Type", &type);
  obj.getDict()->lookup("Kids", &kids);
  bool isPage = type.isName("Page") || (!type.isName() && !kids.isArray());
  type.release();
  kids.release();
  if (!isPage) {
    obj.release();
    return 0;
  }
  // The path from the object up to the root.
  std::vector<PdfRef> path{PdfRef{num, gen}};
  PdfObject current;
  obj.copyTo(&current);
  while ((int)path.size() < maxParentChain) {
    PdfObject parentRef, parent;
    current.getDict()->lookupRaw("Parent", &parentRef);
    bool up = parentRef.isRef();
    if (up) {
      PdfRef ref = parentRef.getRef();
      for (const PdfRef& seen : path) {
        if (seen.num == ref.num && seen.gen == ref.gen) {
          reportError(errSyntaxError, -1, "Loop in Pages tree");
          up = false;
          break;
        }
      }
      if (up) parentRef.fetch(xref, &parent);
      up = up && parent.isDict();
      if (up) {
        path.push_back(ref);
        current.release();
        parent.copyTo(&current);
      }
    }
    parent.release();
    parentRef.release();
    if (!up) break;
  }
  current.release();
  if (path.size() < 2 || path.back().num != pagesRoot->objNum || path.back().gen != pagesRoot->objGen) {
    obj.release();
    return 0;
  }

  // Down from the root along the path, counting the pages before it.
  PageTreeNode* node = pagesRoot;
  long long index = 0;
  for (int k = (int)path.size() - 2; k >= 0 && node; --k) {
    if (!node->expanded) expandNode(node, 0);
    PageTreeNode* next = nullptr;
    for (PageTreeNode* kid : node->kids) {
      if (kid->objNum == path[k].num && kid->objGen == path[k].gen) {
        next = kid;
        break;
      }
      // The pages before the path are counted: a kid not read yet is read now.
      if (!resolveKidCount(kid)) {
        index = -1;
        break;
      }
      index += kid->count;
    }
    // The path's own node is counted too (a page is one page).
    if (index < 0 || (next && !resolveKidCount(next))) {
      index = -1;
      break;
    }
    node = next;
  }
  int result = 0;
  if (node && node->objNum == num && node->objGen == gen && node->count == 1 && index >= 0 &&
      index < numPages) {
    int i = (int)index;
    pageRefs[i] = PdfRef{num, gen};
    if (!pages[i]) {
      PdfPageAttrs* inherited = node->parent ? node->parent->attrs : nullptr;
      PdfPage* page = new PdfPage(doc, i + 1, obj.getDict(), new PdfPageAttrs(inherited, obj.getDict()));
      ++pageLoadCount;
      if (page->isOk()) {
        pages[i] = page;
      } else {
        delete page;
        makeEmptyPage(i + 1);
      }
    }
    result = i + 1;
  }
  obj.release();
  return result;
}
