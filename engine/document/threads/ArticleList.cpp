/*
 * Turns an array of thread references into owned articles and searches their beads. Anything but
 * an array gives an empty list.
 */
#include "engine/document/threads/ArticleList.h"

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/threads/Article.h"
#include "engine/document/threads/ArticleBead.h"

ArticleList::ArticleList(PdfObject* threads, PdfCatalog* catalog) {
  if (!threads->isArray()) return;
  PdfArray* array = threads->getArray();
  for (int i = 0; i < array->getLength(); ++i) {
    PdfObject raw, thread;
    array->getRaw(i, &raw);
    // Direct thread dictionaries are skipped: beads and links name threads by reference.
    if (raw.isRef()) {
      raw.fetch(array->xref, &thread);
      if (thread.isDict()) {
        Article* article = new Article(thread.getDict(), raw.getRefNum(), raw.getRefGen(), catalog);
        // Rejected threads leave no gap: if array entry 0 fails, entry 1 becomes getArticle(0).
        if (article->ok)
          articles.push_back(article);
        else
          delete article;
      }
      thread.release();
    }
    raw.release();
  }
}

ArticleList::~ArticleList() {
  for (Article* article : articles) delete article;
}

Article* ArticleList::getArticle(int i) const {
  return i >= 0 && i < (int)articles.size() ? articles[i] : nullptr;
}

// The generation is ignored; the first match in list order wins. The pointer stays owned by its
// article.
ArticleBead* ArticleList::findBead(int objNum, int) const {
  for (Article* article : articles) {
    int i = article->findBead(objNum);
    if (i >= 0) return article->beads[i];
  }
  return nullptr;
}
