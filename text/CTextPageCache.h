#pragma once
#include <vector>

#include "engine/core/base/IntHashMap.h"
#include "engine/core/base/PtrList.h"

class CTextSelection;
class PageText;
class PageWordList;

// Word flags that the layout sets (the device never does).
enum PageWordLayoutFlags {
  WordLineEnd = 0x8,        // last word of a text line in content order
  WordLineBreak = 0x10,     // a line break follows this word in copied text
  WordParagraphEnd = 0x20,  // the word ends a block
};

// The extracted text of one page with its layout.
class CTextPageCacheEntry {
public:
  PageText* pageText;            // owned
  PageWordList* words;           // the page's words in content order; owned (the words are pageText's)
  std::vector<int>* lineStarts;  // index of the first word of each line; null until built
  int pageNumber;
  std::vector<int>* articleIds;  // per word: thread index * 10000 + bead index, or -1
  PtrList* leafBlocks;           // not owning; null until the block layout ran
  PtrList* markedBlocks;         // not owning
  PtrList* blocks;               // the block trees; null until the block layout ran

  CTextPageCacheEntry(PageText* text, int pageNumber);
  virtual ~CTextPageCacheEntry();
  // One range per text line (no quads, no text); null without words or lines.
  CTextSelection* SelectAll();
  CTextPageCacheEntry(const CTextPageCacheEntry&) = delete;
  CTextPageCacheEntry& operator=(const CTextPageCacheEntry&) = delete;
};

// The most recently used pages' entries; owns them.
class CTextPageCache {
public:
  PtrList* recency;  // most recently used first
  int limit;
  IntHashMap* map;  // page number to entry

  CTextPageCache();
  virtual ~CTextPageCache();
  CTextPageCache(const CTextPageCache&) = delete;
  CTextPageCache& operator=(const CTextPageCache&) = delete;

  CTextPageCacheEntry* Find(int page);
  CTextPageCacheEntry* Add(int page, CTextPageCacheEntry* entry);
  int Remove(int page, bool deleteIt);
  void RemoveEntry(CTextPageCacheEntry* entry, bool deleteIt);
  int Trim();
  int Clear();
};
