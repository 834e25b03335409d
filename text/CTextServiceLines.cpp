// The line builder: which words of a page, in content order, share a text line.
#include <cmath>

#include "text/CTextService.h"
#include "text/PageText.h"
#include "text/PageWord.h"
#include "engine/document/geometry/LineGeometry.h"

namespace {

double middleX(const PageWord* w) { return (w->ascentXs[0] + w->descentXs[0]) / 2; }
double middleY(const PageWord* w) { return (w->ascentYs[0] + w->descentYs[0]) / 2; }
double baselineLength(const PageWord* w) {
  return AxisDistance(w->xs[0], w->ys[0], w->xs[w->length], w->ys[w->length]);
}

// Does B continue A's line?
bool sameLine(const PageWord* a, const PageWord* b) {
  int turn = b->rotation - a->rotation;
  if (turn < -1 || turn > 1) return false;
  double larger = std::fmax(a->fontSize, b->fontSize), smaller = std::fmin(a->fontSize, b->fontSize);
  double ax = middleX(a), ay = middleY(a);
  double bx = a->xs[a->length] - a->xs[0], by = a->ys[a->length] - a->ys[0];
  if (!(DistanceToLineThrough(middleX(b), middleY(b), ax, ay, ax + bx, ay + by) < larger / 2)) return false;
  double startToStart = AxisDistance(a->xs[0], a->ys[0], b->xs[0], b->ys[0]);
  return std::fabs(startToStart - baselineLength(a)) <= 0.101 * b->fontSize ||
         (int)(a->fontSize - b->fontSize + 0.05) == 0 || larger <= 2 * smaller || a->length <= 1;
}

}  // namespace

std::vector<int>* CTextService::BuildLines(int page, CTextPageCacheEntry* entry) {
  if (page < 1 || page > pageCount || !entry || !entry->words || entry->words->words->length == 0) {
    return nullptr;
  }
  PtrList* words = entry->words->words;
  std::vector<int>* starts = new std::vector<int>();
  starts->push_back(0);
  for (int i = 1; i < words->length; ++i) {
    PageWord* a = (PageWord*)words->items[i - 1];
    PageWord* b = (PageWord*)words->items[i];
    bool joins = sameLine(a, b);
    if (joins && entry->articleIds) {
      int ia = (*entry->articleIds)[i - 1], ib = (*entry->articleIds)[i];
      joins = splitLinesByBead ? ia == ib : ia / 10000 == ib / 10000;
    }
    if (!joins) {
      a->flags |= WordLineEnd;
      starts->push_back(i);
    }
  }
  ((PageWord*)words->items[words->length - 1])->flags |= WordLineEnd;
  return starts;
}
