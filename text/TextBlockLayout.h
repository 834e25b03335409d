#pragma once
#include <vector>

class CTextPageCacheEntry;
class PageTextBlock;
class PageWord;

// One article bead on the page, in text space.
struct PageBead {
  int id;            // thread index * 10000 + bead index
  int thread;        // index of the thread in the document's list
  int threadObjNum;  // object number of the thread
  double xMin, yMin, xMax, yMax;
};

// The block layout of one page: paragraph blocks from the lines, groups of columns (or of
// article beads), reading order, and the flags that tell copied text where lines break and
// where they join. Works on an entry whose lines are built; renumbers its words.
class TextBlockLayout {
public:
  typedef std::vector<PageTextBlock*> Blocks;

  TextBlockLayout(CTextPageCacheEntry* entry, const std::vector<PageBead>& beads, bool splitLinesByBead);
  TextBlockLayout(const TextBlockLayout&) = delete;
  TextBlockLayout& operator=(const TextBlockLayout&) = delete;

  // Fills the entry's blocks, leaf and marked block lists, and replaces its word list and line
  // starts with reading order. The entry must have words and lines.
  void run();

private:
  CTextPageCacheEntry* entry;
  const std::vector<PageBead>& beads;
  bool splitLinesByBead;
  std::vector<PageWord*> words;  // content order
  std::vector<int> lines;        // first word of each line
  int groupCounter;
  Blocks barriers;  // blocks that stop the column walks; not owned
  int orderDepth;

  PageWord* word(int i) const { return words[i]; }
  int lineEnd(int line) const;  // one past the line's last word
  bool sameArticle(int wordA, int wordB) const;

  // Paragraphs.
  void buildParagraphs(Blocks* out);
  PageTextBlock* makeLeaf(int firstLine, int lastLine, double spacingSum, int spacingCount);

  // Groups, merges and order (TextBlockGrouping.cpp).
  void layOutPart(Blocks* list);
  PageTextBlock* findBlockGroup(Blocks* list);
  void fillColumn(Blocks* list, PageTextBlock* group, PageTextBlock* column);
  void mergeNeighbourBlocks(Blocks* list, bool above, bool below, double factor, double tolerance);
  void orderBlocks(Blocks* list, int direction);

  // Article threads (TextBlockArticles.cpp).
  bool groupArticles(Blocks* list);

  // Reading order, continuation and line joining.
  void numberBlocks(const Blocks& top);
  void continueBlocks();
  void layOutLines(PageTextBlock* leaf);
  void reorderLine(PageTextBlock* leaf, int line);
};
