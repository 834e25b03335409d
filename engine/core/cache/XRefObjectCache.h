#pragma once
#include "engine/core/objects/PdfObject.h"

class OsLock;
class StringHashMap;

// How a cache handles one kind of item. Every item carries the reference of the PDF object it
// was made from; the cache only counts references through these functions and never looks
// inside an item.
struct XRefCacheItemOps {
  void (*addRef)(void* item);   // raise the item's count (under the item's own count lock)
  void (*release)(void* item);  // drop one reference; the item deletes itself at 0
  int (*cost)(void* item);      // bytes charged against the byte limit while cached
  PdfRef (*getKey)(void* item);
};

// A least-recently-used cache of parsed objects (fonts, colour spaces, object streams, ...)
// keyed by the reference they were parsed from. The cache holds one reference on every item;
// a lookup hands the caller one more, which the caller drops when done. Items are released
// only after the cache's lock is left, so an item's destructor may use other caches.
class XRefObjectCache {
public:
  explicit XRefObjectCache(const XRefCacheItemOps* ops);
  ~XRefObjectCache();
  XRefObjectCache(const XRefObjectCache&) = delete;
  XRefObjectCache& operator=(const XRefObjectCache&) = delete;

  // The cache in *slot (a field of a document's table), made on first use. Render threads may
  // ask for it at the same time: the first cache installed wins, the others are dropped.
  static XRefObjectCache* installOnce(XRefObjectCache** slot, const XRefCacheItemOps* ops);

  // The item for the key, made the most recent, with a reference for the caller; null when
  // absent.
  void* lookup(const PdfRef& key);
  // Adds the item at the front with a reference for the cache, then evicts over the limits.
  // When the key is cached already nothing changes and no reference is taken. Returns item.
  void* insert(void* item);
  // Drops the item cached for the key; answers whether there was one.
  bool remove(const PdfRef& key);
  // Releases every item; the cache stays usable.
  void clear();
  // clear, then deletes the cache.
  void destroy();

  int getCount();
  long long getCurrentBytes();

  // 0 or less: no limit. Set before the cache is shared between threads.
  int maxBytes;
  int maxCount;

private:
  struct Node {
    void* item;
    Node* older;
    Node* newer;
    int cost;
  };

  const XRefCacheItemOps* ops;
  Node* head;  // most recently used
  Node* tail;  // least recently used
  StringHashMap* map;
  int count;
  long long currentBytes;
  OsLock* lock;

  void unlink(Node* node);
  void pushFront(Node* node);
  // Under the lock: unlinks items from the tail while a limit is exceeded; returns them as a
  // chain through their older pointers.
  Node* evictOverLimits();
  void releaseChain(Node* chain);
  static void makeKey(const PdfRef& ref, unsigned char key[8]);
};
