/*
 * Holds recorded operators in execution order with a running cost, and lets several holders share
 * the list by reference count. The cache works on a list through the callbacks in cacheOps, which
 * cast the untyped item and forward to it. When the count reaches zero, the list deletes its
 * operators and itself.
 */
#include "engine/content/interpreter/oplist/GfxOpList.h"

#include "engine/content/interpreter/oplist/GfxOp.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/XRefObjectCache.h"

namespace {

void opListAddRef(void* item) { ((GfxOpList*)item)->incRef(); }
void opListRelease(void* item) { ((GfxOpList*)item)->release(); }
int opListCost(void* item) { return ((GfxOpList*)item)->getTotalCost() + 12; }
PdfRef opListKey(void* item) { return ((GfxOpList*)item)->getKey(); }

}  // namespace

const XRefCacheItemOps GfxOpList::cacheOps = {opListAddRef, opListRelease, opListCost, opListKey};

GfxOpList::GfxOpList(const PdfRef& keyA) : refCount(1), key(keyA), ops(new PtrList()), totalCost(0) {}

GfxOpList::~GfxOpList() {
  for (int i = 0; i < ops->length; ++i) delete (GfxOp*)ops->items[i];
  delete ops;
}

void GfxOpList::append(GfxOp* op) {
  ops->append(op);
  // Adding as long long keeps the sum from wrapping before it is compared with the limit.
  long long sum = (long long)totalCost + gfxOpBoundCost(op->cost());
  totalCost = sum > maxTotalCost ? maxTotalCost : (int)sum;
}

void GfxOpList::incRef() {
  RefCountLockGuard guard;
  ++refCount;
}

void GfxOpList::release() {
  // The zero test is made under the lock, so a single caller sees it; the deletion waits until the
  // guard is gone.
  bool last;
  {
    RefCountLockGuard guard;
    last = --refCount == 0;
  }
  if (last) destroy();
}

void GfxOpList::destroy() { delete this; }

int GfxOpList::getLength() const { return ops->length; }

GfxOp* GfxOpList::get(int i) const { return (GfxOp*)ops->items[i]; }
