#pragma once
#include "engine/core/objects/PdfObject.h"

class GfxOp;
class PtrList;
struct XRefCacheItemOps;

// The operators of one content stream (a page's content, a form, a soft-mask group or an
// annotation appearance) recorded once, for replay without tokenizing. Shared by reference
// count under refCountLock between the operator-list cache and the renders replaying it.
class GfxOpList {
public:
  // An empty list with one reference.
  explicit GfxOpList(const PdfRef& key);
  GfxOpList(const GfxOpList&) = delete;
  GfxOpList& operator=(const GfxOpList&) = delete;

  // Takes over op and charges its cost; the total saturates instead of overflowing.
  void append(GfxOp* op);
  void incRef();
  // Drops one reference; the last one destroys the list.
  void release();
  // Deletes every op and the list, whatever its count (for a list nobody else has seen).
  void destroy();

  int getLength() const;
  GfxOp* get(int i) const;
  int getTotalCost() const { return totalCost; }
  const PdfRef& getKey() const { return key; }

  static const XRefCacheItemOps cacheOps;
  // The cache charges the list 12 bytes more than its ops; both must fit an int.
  static constexpr int maxTotalCost = 0x7fffffff - 12;

  int refCount;  // changed only under refCountLock

private:
  ~GfxOpList();
  PdfRef key;
  PtrList* ops;  // GfxOp*, in execution order, owned
  int totalCost;
};
