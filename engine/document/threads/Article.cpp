/*
 * Builds an article thread from its dictionary: it copies the string entries of I, then follows
 * the bead chain from F through each N and keeps the beads that parsed. A thread left without
 * beads sets ok to false, which the creator has to check after construction. The beads and the
 * information strings are freed with the article.
 */
#include "engine/document/threads/Article.h"

#include <set>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/threads/ArticleBead.h"

Article::Article(PdfDict* dict, int objNumA, int objGenA, PdfCatalog* catalog)
    : ok(true), objNum(objNumA), objGen(objGenA), info(new StringHashMap(true, 7)) {
  PdfObject obj;
  dict->lookup("I", &obj);
  if (obj.isDict()) {
    PdfDict* infoDict = obj.getDict();
    for (int i = 0; i < infoDict->getLength(); ++i) {
      PdfObject value;
      infoDict->getValue(i, &value);
      if (value.isString()) info->add(new ByteString(infoDict->getKey(i)), value.getString()->copy());
      value.release();
    }
  }
  obj.release();
  PdfObject first;
  dict->lookupRaw("F", &first);
  if (first.isRef()) {
    CrossRefTable* xref = dict->xref;
    // The chain normally closes on the first bead; one that closes on a later bead (or runs
    // through one twice) ends at the first bead seen again.
    std::set<long long> seen;
    PdfObject current;
    first.copyTo(&current);
    while (true) {
      // Packs number and generation into one key, so 12 0 becomes 12 << 32. A key seen before ends
      // the walk, which would otherwise never stop on a chain that loops without reaching the
      // first bead.
      long long key = ((long long)current.getRefNum() << 32) | (unsigned int)current.getRefGen();
      if (!seen.insert(key).second) break;
      PdfObject bead;
      current.fetch(xref, &bead);
      if (!bead.isDict()) {
        bead.release();
        break;
      }
      ArticleBead* b = new ArticleBead(bead.getDict(), current.getRefNum(), current.getRefGen(), catalog);
      if (b->ok) {
        b->article = this;
        beads.push_back(b);
      } else {
        delete b;
      }
      PdfObject next;
      // N is read even when the bead was rejected, so one bad bead doesn't cut off the rest. It
      // has to be read before bead is released.
      bead.getDict()->lookupRaw("N", &next);
      bead.release();
      bool more = next.isRef() && next.getRefNum() != first.getRefNum();
      current.release();
      if (more) next.copyTo(&current);
      next.release();
      if (!more) break;
    }
    current.release();
  }
  first.release();
  if (beads.empty()) {
    reportError(errSyntaxError, -1, "Bad bead reference for article");
    ok = false;
  }
}

Article::~Article() {
  for (ArticleBead* bead : beads) delete bead;
  HashIterator* it;
  ByteString* key;
  void* value;
  // The table holds untyped pointers, so the values are deleted here through a cast.
  info->startIteration(&it);
  while (info->getNext(&it, &key, &value)) delete (ByteString*)value;
  delete info;
}

ArticleBead* Article::getBead(int i) const { return i >= 0 && i < (int)beads.size() ? beads[i] : nullptr; }

int Article::findBead(int num) const {
  for (size_t i = 0; i < beads.size(); ++i)
    if (beads[i]->objNum == num) return (int)i;
  return -1;
}
