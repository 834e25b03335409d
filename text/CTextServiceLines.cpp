// The line builder (which words of a page, in content order, share a text line) and the entry
// point of the block layout.
#include <cmath>

#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/geometry/LineGeometry.h"
#include "engine/document/threads/Article.h"
#include "engine/document/threads/ArticleBead.h"
#include "engine/document/threads/ArticleList.h"
#include "text/CTextService.h"
#include "text/PageText.h"
#include "text/PageWord.h"
#include "text/TextSpace.h"

namespace {

// The point halfway between the ascent and descent points at index 0, so it stands for the start
// of the word, not its centre.
double middleX(const PageWord* w) { return (w->ascentXs[0] + w->descentXs[0]) / 2; }
double middleY(const PageWord* w) { return (w->ascentYs[0] + w->descentYs[0]) / 2; }
// The xs and ys arrays hold one entry more than the word has characters; the entry at index length
// is the end of the last one.
double baselineLength(const PageWord* w) {
  return AxisDistance(w->xs[0], w->ys[0], w->xs[w->length], w->ys[w->length]);
}

// Does B continue A's line?
bool sameLine(const PageWord* a, const PageWord* b) {
  // Rotations two or more apart, such as 0 and 2, end the line at once; neighbouring values still
  // have to pass the distance test.
  int turn = b->rotation - a->rotation;
  if (turn < -1 || turn > 1) return false;
  double larger = std::fmax(a->fontSize, b->fontSize), smaller = std::fmin(a->fontSize, b->fontSize);
  double ax = middleX(a), ay = middleY(a);
  double bx = a->xs[a->length] - a->xs[0], by = a->ys[a->length] - a->ys[0];
  // B's start must lie less than half the larger font size from A's extended baseline direction:
  // with sizes 12 and 8 the limit is 6. Written as a negated "less than", the test also refuses a
  // NaN distance.
  if (!(DistanceToLineThrough(middleX(b), middleY(b), ax, ay, ax + bx, ay + by) < larger / 2)) return false;
  double startToStart = AxisDistance(a->xs[0], a->ys[0], b->xs[0], b->ys[0]);
  // One of these conditions is enough. A jump from size 10 to 24 breaks the line only when A has
  // more than one character and B does not begin about where A ends, here within 0.101 * 24 = 2.4
  // units.
  return std::fabs(startToStart - baselineLength(a)) <= 0.101 * b->fontSize ||
         (int)(a->fontSize - b->fontSize + 0.05) == 0 || larger <= 2 * smaller || a->length <= 1;
}

}  // namespace

// Collects the beads lying on this page, ordered by thread and then by bead, with their boxes in
// text space. The list is empty without articles, a catalog, a page reference or a crop box.
std::vector<PageBead> CTextService::pageBeads(int page) {
  // Bead ids are thread index * 10000 + bead index; larger indexes cannot be told apart.
  const int maxThreads = 200000, maxBeads = 10000;
  std::vector<PageBead> out;
  PdfCatalog* catalog = document ? document->getCatalog() : nullptr;
  if (!articles || !catalog) return out;
  PdfRef* pageRef = catalog->getPageRef(page);
  const double* box = catalog->getPageCropBox(page);
  if (!pageRef || !box) return out;
  int rotate = catalog->getPageRotate(page);
  for (int t = 0; t < articles->getNumArticles() && t < maxThreads; ++t) {
    Article* article = articles->getArticle(t);
    if (!article) continue;
    for (int b = 0; b < article->getNumBeads() && b < maxBeads; ++b) {
      ArticleBead* bead = article->getBead(b);
      if (!bead || !bead->ok || bead->pageRefNum != pageRef->num) continue;
      PageBead r;
      // Bead 12 of thread 3 gets 30012, and dividing by 10000 gives the thread back. With the
      // limits above, the largest id is 1999999999, which still fits an int.
      r.id = t * 10000 + b;
      r.thread = t;
      r.threadObjNum = article->objNum;
      double x0, y0, x1, y1;
      PageToTextSpace(box, rotate, bead->xMin, bead->yMin, &x0, &y0);
      PageToTextSpace(box, rotate, bead->xMax, bead->yMax, &x1, &y1);
      // Converting to text space can swap the corners, and the containment test in BuildLines
      // needs minimum and maximum in order.
      r.xMin = std::fmin(x0, x1);
      r.yMin = std::fmin(y0, y1);
      r.xMax = std::fmax(x0, x1);
      r.yMax = std::fmax(y0, y1);
      out.push_back(r);
    }
  }
  return out;
}

// Returns a new list with the index of each line's first word, which callers store in
// entry->lineStarts. On the way it sets WordLineEnd on the last word of each line and replaces
// entry->articleIds when the document has articles.
std::vector<int>* CTextService::BuildLines(int page, CTextPageCacheEntry* entry) {
  if (page < 1 || page > pageCount || !entry || !entry->words || entry->words->words->length == 0) {
    return nullptr;
  }
  PtrList* words = entry->words->words;
  if (articles) {
    std::vector<PageBead> beads = pageBeads(page);
    std::vector<int>* ids = new std::vector<int>(words->length, -1);
    for (int i = 0; i < words->length; ++i) {
      PageWord* w = (PageWord*)words->items[i];
      for (const PageBead& r : beads) {
        // A word belongs to a bead only if its whole box is inside; where beads overlap, the first
        // in the list wins.
        if (w->xMin >= r.xMin && w->yMin >= r.yMin && w->xMax <= r.xMax && w->yMax <= r.yMax) {
          (*ids)[i] = r.id;
          break;
        }
      }
    }
    delete entry->articleIds;
    entry->articleIds = ids;
  }
  std::vector<int>* starts = new std::vector<int>();
  starts->push_back(0);
  for (int i = 1; i < words->length; ++i) {
    PageWord* a = (PageWord*)words->items[i - 1];
    PageWord* b = (PageWord*)words->items[i];
    bool joins = sameLine(a, b);
    if (joins && entry->articleIds) {
      int ia = (*entry->articleIds)[i - 1], ib = (*entry->articleIds)[i];
      // Words in beads 30012 and 30013 may share a line when only threads count, but not when
      // splitLinesByBead is set.
      joins = splitLinesByBead ? ia == ib : ia / 10000 == ib / 10000;
    }
    if (!joins) {
      // With five words and a break after word 2, the starts become 0 and 3, and words 2 and 4
      // carry the flag.
      a->flags |= WordLineEnd;
      starts->push_back(i);
    }
  }
  ((PageWord*)words->items[words->length - 1])->flags |= WordLineEnd;
  return starts;
}

// Needs the line starts from BuildLines and returns null without them, so callers build the lines
// first.
PtrList* CTextService::BuildBlocks(CTextPageCacheEntry* entry) {
  if (!entry || entry->pageNumber < 1 || entry->pageNumber > pageCount || !entry->words ||
      entry->words->words->length == 0 || !entry->lineStarts || entry->lineStarts->empty()) {
    return nullptr;
  }
  // The layout renumbers the words and reverses right-to-left ones: it runs once per entry.
  if (entry->blocks) return entry->blocks;
  std::vector<PageBead> beads = pageBeads(entry->pageNumber);
  TextBlockLayout layout(entry, beads, splitLinesByBead);
  layout.run();
  return entry->blocks;
}
