#pragma once
#include <vector>

#include "engine/core/objects/PdfObject.h"

class Article;
class ArticleBead;
class PdfCatalog;

// The document's article threads (the catalog's Threads array).
class ArticleList {
public:
  ArticleList(PdfObject* threads, PdfCatalog* catalog);
  ~ArticleList();
  ArticleList(const ArticleList&) = delete;
  ArticleList& operator=(const ArticleList&) = delete;

  int getNumArticles() const { return (int)articles.size(); }
  Article* getArticle(int i) const;
  // The first bead with that object number (the generation is not compared), searching the
  // articles in order; null when none.
  ArticleBead* findBead(int objNum, int objGen) const;

private:
  std::vector<Article*> articles;
};
