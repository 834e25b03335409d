#pragma once
#include <vector>

class ArticleBead;
class PdfCatalog;
class PdfDict;
class StringHashMap;

// One article thread: its information strings and its beads in reading order.
class Article {
public:
  // From the thread dictionary and its reference.
  Article(PdfDict* dict, int objNum, int objGen, PdfCatalog* catalog);
  ~Article();
  Article(const Article&) = delete;
  Article& operator=(const Article&) = delete;

  int getNumBeads() const { return (int)beads.size(); }
  // Bead i, null out of range.
  ArticleBead* getBead(int i) const;
  // The index of the first bead with that object number, -1 when none.
  int findBead(int objNum) const;

  bool ok;
  int objNum, objGen;
  StringHashMap* info;              // owned: key -> ByteString* (owned)
  std::vector<ArticleBead*> beads;  // owned
};
