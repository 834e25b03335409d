#pragma once

class Article;
class PdfCatalog;
class PdfDict;

// One bead of an article thread: a rectangle on a page.
class ArticleBead {
public:
  // From the bead dictionary and its reference; the catalog finds the page (may be null).
  ArticleBead(PdfDict* dict, int objNum, int objGen, PdfCatalog* catalog);
  ArticleBead(const ArticleBead&) = delete;
  ArticleBead& operator=(const ArticleBead&) = delete;

  bool ok;
  int objNum, objGen;
  Article* article;  // not owned
  int pageNum;       // 0 when unknown
  int pageRefNum, pageRefGen;
  double xMin, yMin, xMax, yMax;
};
