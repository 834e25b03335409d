/*
 * Keeps items in a hash map for finding them and in a doubly linked list for their order of use,
 * with one node per item in both. Lookup and insert put a node at the head; eviction takes nodes
 * from the tail. The list, map and totals change together under the lock, while nodes that leave
 * are gathered in a private chain and released after it is left. This lets an item's release call
 * back into the cache.
 */
#include "engine/core/cache/XRefObjectCache.h"

#include <atomic>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/StringHashMap.h"
#include "platform/os/Lock.h"

namespace {
const int mapBuckets = 509;
}

XRefObjectCache::XRefObjectCache(const XRefCacheItemOps* opsIn)
    : maxBytes(0),
      maxCount(0),
      ops(opsIn),
      head(nullptr),
      tail(nullptr),
      map(new StringHashMap(true, mapBuckets)),
      count(0),
      currentBytes(0),
      lock(new OsLock()) {}

XRefObjectCache::~XRefObjectCache() {
  // As clear() does: the entries are detached before they are released, since releasing one can
  // remove another from this cache (a recorded list letting go of a form it holds). The dying
  // cache gets a one-bucket map rather than a full-size one.
  Node* list = head;
  head = tail = nullptr;
  count = 0;
  currentBytes = 0;
  delete map;
  map = new StringHashMap(true, 1);
  releaseChain(list);
  delete map;
  delete lock;
}

void XRefObjectCache::destroy() { delete this; }

// The key is the reference's 8 bytes, number first, each little-endian.
void XRefObjectCache::makeKey(const PdfRef& ref, unsigned char key[8]) {
  // Unsigned values make the shifts well defined for negative numbers. Reference 300 0 becomes the
  // bytes 2C 01 00 00 00 00 00 00.
  unsigned num = (unsigned)ref.num, gen = (unsigned)ref.gen;
  for (int i = 0; i < 4; ++i) {
    key[i] = (unsigned char)(num >> (8 * i));
    key[4 + i] = (unsigned char)(gen >> (8 * i));
  }
}

// The node must be in the list. A missing neighbour means it was the head or tail, so that end
// moves instead.
void XRefObjectCache::unlink(Node* node) {
  if (node->newer)
    node->newer->older = node->older;
  else
    head = node->older;
  if (node->older)
    node->older->newer = node->newer;
  else
    tail = node->newer;
  node->older = node->newer = nullptr;
}

void XRefObjectCache::pushFront(Node* node) {
  node->newer = nullptr;
  node->older = head;
  if (head) head->newer = node;
  head = node;
  if (!tail) tail = node;
}

void* XRefObjectCache::lookup(const PdfRef& ref) {
  unsigned char key[8];
  makeKey(ref, key);
  OsLockGuard guard(lock);
  Node* node = (Node*)map->lookup(key, 8);
  if (!node) return nullptr;
  if (node != head) {
    unlink(node);
    pushFront(node);
  }
  // The reference is taken before the lock is left; otherwise another thread could evict the item
  // and drop its last reference first.
  ops->addRef(node->item);
  return node->item;
}

void* XRefObjectCache::insert(void* item) {
  unsigned char key[8];
  makeKey(ops->getKey(item), key);
  Node* evicted = nullptr;
  {
    OsLockGuard guard(lock);
    if (map->lookup(key, 8)) return item;
    // The cost is read once and kept in the node, so removal subtracts exactly what was added even
    // if the item's size changes later.
    Node* node = new Node{item, nullptr, nullptr, ops->cost(item)};
    pushFront(node);
    map->add(new ByteString((const char*)key, 8), node);
    ++count;
    currentBytes += node->cost;
    ops->addRef(item);
    // A single item stays even when it alone exceeds maxBytes.
    if (count > 1 && ((maxCount > 0 && count > maxCount) || (maxBytes > 0 && currentBytes > maxBytes))) {
      evicted = evictOverLimits();
    }
  }
  releaseChain(evicted);
  return item;
}

XRefObjectCache::Node* XRefObjectCache::evictOverLimits() {
  Node* chain = nullptr;
  auto evictTail = [&]() {
    Node* node = tail;
    unlink(node);
    unsigned char key[8];
    // The item must still report the key it was inserted under, or the map would keep a pointer to
    // a deleted node.
    makeKey(ops->getKey(node->item), key);
    map->remove(key, 8);
    --count;
    currentBytes -= node->cost;
    // unlink has cleared the older pointer, so it can now link the chain.
    node->older = chain;
    chain = node;
  };
  while (maxCount > 0 && count > maxCount && tail) evictTail();
  while (maxBytes > 0 && currentBytes > maxBytes && count > 1) evictTail();
  // With maxBytes 100, an older item of 60 and a new one of 50 total 110; the older goes and 50
  // remain.
  return chain;
}

void XRefObjectCache::releaseChain(Node* chain) {
  while (chain) {
    Node* next = chain->older;
    ops->release(chain->item);
    delete chain;
    chain = next;
  }
}

bool XRefObjectCache::remove(const PdfRef& ref) {
  unsigned char key[8];
  makeKey(ref, key);
  Node* node;
  {
    OsLockGuard guard(lock);
    node = (Node*)map->remove(key, 8);
    if (!node) return false;
    unlink(node);
    --count;
    currentBytes -= node->cost;
  }
  node->older = nullptr;
  releaseChain(node);
  return true;
}

void XRefObjectCache::clear() {
  Node* list;
  StringHashMap* oldMap;
  {
    // Swapping in an empty map under the lock means that a remove made while the old items are
    // released finds nothing and touches no node of the detached list.
    OsLockGuard guard(lock);
    list = head;
    oldMap = map;
    map = new StringHashMap(true, mapBuckets);
    head = tail = nullptr;
    count = 0;
    currentBytes = 0;
  }
  // From the most recent to the oldest.
  releaseChain(list);
  delete oldMap;
}

int XRefObjectCache::getCount() {
  OsLockGuard guard(lock);
  return count;
}

long long XRefObjectCache::getCurrentBytes() {
  OsLockGuard guard(lock);
  return currentBytes;
}

XRefObjectCache* XRefObjectCache::installOnce(XRefObjectCache** slotField, const XRefCacheItemOps* ops) {
  std::atomic_ref<XRefObjectCache*> slot(*slotField);
  XRefObjectCache* cache = slot.load(std::memory_order_acquire);
  if (cache) return cache;
  XRefObjectCache* made = new XRefObjectCache(ops);
  XRefObjectCache* expected = nullptr;
  // When another thread has installed its cache first, the exchange fails and leaves that cache in
  // expected. The one made here was never shared, so it can be destroyed at once.
  if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
  made->destroy();
  return expected;
}
