/*
 * Holds the extracted text of recently used pages and frees the least recently used ones beyond a
 * limit. A map finds an entry by page number, while a list keeps the same pointers in order of
 * use. Both must change together: an entry left in one of them after deletion would be a dangling
 * pointer. Find and Add move an entry to the front, and Trim evicts from the back.
 */
#include "text/CTextPageCache.h"

#include "engine/core/base/HashIterator.h"
#include "text/PageText.h"
#include "text/PageTextBlock.h"
#include "text/PageWord.h"

CTextPageCacheEntry::CTextPageCacheEntry(PageText* text, int page)
    : pageText(text),
      words(new PageWordList(text)),
      lineStarts(nullptr),
      pageNumber(page),
      articleIds(nullptr),
      leafBlocks(nullptr),
      markedBlocks(nullptr),
      blocks(nullptr) {}

CTextPageCacheEntry::~CTextPageCacheEntry() {
  // The word list goes before pageText, which owns the words it points to. Only the block trees in
  // blocks are deleted item by item; leafBlocks and markedBlocks merely refer to blocks.
  delete lineStarts;
  delete words;
  delete pageText;
  delete articleIds;
  delete leafBlocks;
  delete markedBlocks;
  if (blocks) {
    for (int i = 0; i < blocks->length; ++i) delete (PageTextBlock*)blocks->items[i];
    delete blocks;
  }
}

CTextPageCache::CTextPageCache() : recency(new PtrList()), limit(20), map(new IntHashMap()) {}

CTextPageCache::~CTextPageCache() {
  Clear();
  delete map;
  delete recency;
}

CTextPageCacheEntry* CTextPageCache::Find(int page) {
  CTextPageCacheEntry* entry = (CTextPageCacheEntry*)map->lookup(page);
  if (!entry) return nullptr;
  for (int i = 0; i < recency->length; ++i) {
    if (recency->items[i] == entry) {
      recency->remove(i);
      break;
    }
  }
  recency->insert(0, entry);
  return entry;
}

CTextPageCacheEntry* CTextPageCache::Add(int page, CTextPageCacheEntry* entry) {
  // Drops the page's earlier entry first, so a page never has two entries in the list. A null
  // entry therefore just removes the page.
  Remove(page, true);
  if (!entry) return nullptr;
  map->add(page, entry);
  recency->insert(0, entry);
  Trim();
  return entry;
}

int CTextPageCache::Remove(int page, bool deleteIt) {
  CTextPageCacheEntry* entry = (CTextPageCacheEntry*)map->lookup(page);
  if (!entry) return 0;
  RemoveEntry(entry, deleteIt);
  return 1;
}

void CTextPageCache::RemoveEntry(CTextPageCacheEntry* entry, bool deleteIt) {
  // The entry is matched by pointer to find its key, and the key is removed only after the
  // iteration has ended, so the map does not change while it is walked.
  HashIterator* it = nullptr;
  int key;
  void* value;
  bool found = false;
  map->startIteration(&it);
  while (map->getNext(&it, &key, &value)) {
    if (value == entry) {
      found = true;
      break;
    }
  }
  map->endIteration(&it);
  if (found) map->remove(key);
  for (int i = 0; i < recency->length; ++i) {
    if (recency->items[i] == entry) {
      recency->remove(i);
      break;
    }
  }
  if (deleteIt) delete entry;
}

int CTextPageCache::Trim() {
  int removed = 0;
  // A limit of zero or less means no bound. With limit 20, adding a 21st entry evicts items[20],
  // never the one just put at the front.
  while (limit > 0 && recency->length > limit) {
    RemoveEntry((CTextPageCacheEntry*)recency->items[recency->length - 1], true);
    ++removed;
  }
  return removed;
}

int CTextPageCache::Clear() {
  // The map holds the same pointers, so entries are deleted through the list alone. Fresh
  // containers leave the cache usable afterwards.
  for (int i = 0; i < recency->length; ++i) delete (CTextPageCacheEntry*)recency->items[i];
  delete recency;
  recency = new PtrList();
  delete map;
  map = new IntHashMap();
  return 1;
}
