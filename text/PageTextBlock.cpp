/*
 * Keeps the tree of layout blocks and answers the geometric questions put to it. Containers own
 * their children and widen their box as each one is inserted, so the box of a parent has to be
 * grown separately if a child gets bigger later. Both public comparators run through compareBlocks
 * and differ only in column direction. The four gap functions call a comparator first, then test
 * that the candidate lies in the column's band, and only then measure a distance.
 */
#include "text/PageTextBlock.h"

#include <cmath>

#include "text/TextLayoutMath.h"

PageTextBlock::PageTextBlock()
    : firstLine(-1),
      lastLine(-1),
      lineSpacing(0),
      vertical(false),
      number(0),
      direction(0),
      rotation(0),
      lineCount(0),
      wordCount(0),
      charCount(0),
      itemCount(0),
      itemNumber(0),
      groupId(0),
      threadId(0),
      font(nullptr),
      fontSize(0),
      colorR(0),
      colorG(0),
      colorB(0),
      xMin(0),
      yMin(0),
      xMax(0),
      yMax(0),
      children(nullptr) {}

// Deleting a block deletes its whole subtree, since each child's destructor does the same. A block
// must therefore hang under one parent only, and a child must leave the list before its container
// is deleted if it is to live on.
PageTextBlock::~PageTextBlock() {
  if (!children) return;
  for (int i = 0; i < children->length; ++i) delete (PageTextBlock*)children->items[i];
  delete children;
}

PageTextBlock* PageTextBlock::MakeContainer() {
  PageTextBlock* b = new PageTextBlock();
  b->children = new PtrList();
  return b;
}

void PageTextBlock::include(double x0, double y0, double x1, double y1) {
  if (x0 < xMin) xMin = x0;
  if (y0 < yMin) yMin = y0;
  if (x1 > xMax) xMax = x1;
  if (y1 > yMax) yMax = y1;
}

void PageTextBlock::AddChild(PageTextBlock* child) { InsertChild(childCount(), child); }

void PageTextBlock::InsertChild(int index, PageTextBlock* child) {
  if (!children) children = new PtrList();
  // A box with no width and no height counts as unset and takes the child's box whole. Going
  // through include instead would keep the constructor's zeros: a first child at 100,200 to
  // 300,220 would give a box starting at 0,0.
  if (xMin == xMax && yMin == yMax) {
    xMin = child->xMin;
    yMin = child->yMin;
    xMax = child->xMax;
    yMax = child->yMax;
  } else {
    include(child->xMin, child->yMin, child->xMax, child->yMax);
  }
  children->insert(index, child);
}

// Follows the last child at each level down to a block without children; a leaf or an empty
// container returns itself, never null.
PageTextBlock* PageTextBlock::LastDescendant() {
  PageTextBlock* b = this;
  while (b->hasChildren()) b = (PageTextBlock*)b->children->items[b->children->length - 1];
  return b;
}

bool PageTextBlock::containsGroup() const {
  if (itemCount > 0) return true;
  if (!children) return false;
  for (int i = 0; i < children->length; ++i) {
    if (((PageTextBlock*)children->items[i])->containsGroup()) return true;
  }
  return false;
}

namespace {

double midX(const PageTextBlock* b) { return (b->xMin + b->xMax) / 2; }
double midY(const PageTextBlock* b) { return (b->yMin + b->yMax) / 2; }

int compareBlocks(const PageTextBlock* x, const PageTextBlock* y, bool columnsRightToLeft) {
  // A block inside a container is compared with the container's end.
  if (x->hasChildren() && y->inside(x)) {
    // The recursion ends because LastDescendant has no children, so this test cannot hold for it
    // again.
    return compareBlocks(((PageTextBlock*)x)->LastDescendant(), y, columnsRightToLeft);
  }
  if (y->hasChildren() && x->inside(y)) {
    return compareBlocks(x, ((PageTextBlock*)y)->LastDescendant(), columnsRightToLeft);
  }
  // Strict comparisons: blocks that merely share an edge do not overlap and are ordered by
  // position below.
  bool overlapX = x->xMin < y->xMax && y->xMin < x->xMax;
  bool overlapY = x->yMin < y->yMax && y->yMin < x->yMax;
  if (overlapX && overlapY) {
    bool xLarger = x->area() > y->area();
    const PageTextBlock* m = xLarger ? x : y;
    const PageTextBlock* s = xLarger ? y : x;
    // Half the smaller block's font size is the offset that still counts as aligned. With size 12
    // the margin is 6: a larger block whose top is 50 against a smaller one's 40 starts 10 lower,
    // so it comes after.
    double margin = s->fontSize / 2;
    bool mAfter, mFirst;
    if (columnsRightToLeft) {
      mAfter = m->yMin - s->yMin > margin || s->xMax - m->xMax > margin;
      mFirst = !mAfter && (s->yMax - m->yMax > margin || m->xMin - s->xMin > margin);
    } else {
      mAfter = m->yMin - s->yMin > margin || m->xMin - s->xMin > margin;
      mFirst = !mAfter && (s->yMax - m->yMax > margin || s->xMax - m->xMax > margin);
    }
    // mAfter and mFirst speak of the larger block; the sign is turned here so that the result
    // speaks of x. Equal areas make y the larger.
    if (mAfter) return xLarger ? 1 : -1;
    if (mFirst) return xLarger ? -1 : 1;
    // Neither block sticks out clearly, so the centres decide, height before column.
    int dy = TruncateToInt(midY(x) - midY(y));
    if (dy != 0) return dy;
    return columnsRightToLeft ? TruncateToInt(midX(y) - midX(x)) : TruncateToInt(midX(x) - midX(y));
  }
  double largerTop = std::fmax(x->yMin, y->yMin), smallerBottom = std::fmin(x->yMax, y->yMax);
  // Blocks sharing some height form a row and are ordered across it. The equal-top test also puts
  // blocks of zero height in a row, which the overlap test misses.
  if (largerTop < smallerBottom || x->yMin == y->yMin) {
    return columnsRightToLeft ? TruncateToInt(y->xMax - x->xMax) : TruncateToInt(x->xMin - y->xMin);
  }
  return TruncateToInt(x->yMin - y->yMin);
}

// Does the extent [lo, hi] lie within the band? Edges count when inclusive; with a tolerance, an
// extent with one end in the band may stick out of it on one side by tolerance x extent.
bool inBand(double lo, double hi, double bandLo, double bandHi, bool inclusive, double tolerance,
            double extent) {
  if (inclusive ? lo >= bandLo && hi <= bandHi : lo > bandLo && hi < bandHi) return true;
  if (tolerance <= 0) return false;
  // For a band of 100 to 200, tolerance 0.1 and extent 100, the slack is 10: 150 to 208 passes,
  // 150 to 215 fails. An extent covering the band on both sides fails, as neither end is inside.
  double slack = tolerance * extent;
  bool loIn = lo >= bandLo && lo <= bandHi, hiIn = hi >= bandLo && hi <= bandHi;
  return (loIn && hi > bandHi && hi - bandHi <= slack) || (hiIn && lo < bandLo && bandLo - lo <= slack);
}

bool boxesMeet(const PageTextBlock* a, const PageTextBlock* b) {
  return a->xMin <= b->xMax && b->xMin <= a->xMax && a->yMin <= b->yMax && b->yMin <= a->yMax;
}

}  // namespace

int CompareBlocksReadingOrder(const PageTextBlock* x, const PageTextBlock* y) {
  return compareBlocks(x, y, false);
}

int CompareBlocksVerticalOrder(const PageTextBlock* x, const PageTextBlock* y) {
  return compareBlocks(x, y, x->vertical || y->vertical);
}

double GapToBlockAbove(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                       double tolerance) {
  // Only a strictly later q is refused; a tie goes on to the geometric tests.
  if (CompareBlocksReadingOrder(q, r) > 0) return kNoBlockGap;
  if (!inBand(q->xMin, q->xMax, c->xMin - c->fontSize, c->xMax + c->fontSize, true, tolerance, c->width())) {
    return kNoBlockGap;
  }
  if (q->yMin > r->yMin) return kNoBlockGap;
  // A small overlap is still a neighbour, and the gap is then negative. With factor 0.5 and font
  // size 10 the limit is 5: q ending at 104 over r starting at 100 gives -4, while q ending at 106
  // is refused.
  if (boxesMeet(q, r) && q->yMax - r->yMin >= factor * c->fontSize) return kNoBlockGap;
  return r->yMin - q->yMax;
}

double GapToBlockBelow(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                       double tolerance) {
  if (CompareBlocksReadingOrder(q, r) < 0) return kNoBlockGap;
  if (!inBand(q->xMin, q->xMax, c->xMin - c->fontSize, c->xMax + c->fontSize, false, tolerance, c->width())) {
    return kNoBlockGap;
  }
  if (q->yMax < r->yMax) return kNoBlockGap;
  if (boxesMeet(q, r) && r->yMax - q->yMin >= factor * c->fontSize) return kNoBlockGap;
  return q->yMin - r->yMax;
}

double GapToBlockRight(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                       double tolerance) {
  // In vertical order the right column is read first, so a right neighbour precedes r. If neither
  // q nor r is vertical, the comparator reads left to right and a block clearly to the right in
  // the same row is refused here.
  if (CompareBlocksVerticalOrder(q, r) > 0) return kNoBlockGap;
  if (!inBand(q->yMin, q->yMax, c->yMin - c->fontSize, c->yMax + c->fontSize, true, tolerance, c->height())) {
    return kNoBlockGap;
  }
  if (q->xMin < r->xMin) return kNoBlockGap;
  if (boxesMeet(q, r) && r->xMax - q->xMin >= factor * c->fontSize) return kNoBlockGap;
  return q->xMin - r->xMax;
}

double GapToBlockLeft(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                      double tolerance) {
  if (CompareBlocksVerticalOrder(q, r) < 0) return kNoBlockGap;
  if (!inBand(q->yMin, q->yMax, c->yMin - c->fontSize, c->yMax + c->fontSize, false, tolerance,
              c->height())) {
    return kNoBlockGap;
  }
  if (q->xMin > r->xMin) return kNoBlockGap;
  if (boxesMeet(q, r) && q->xMax - r->xMin >= factor * c->fontSize) return kNoBlockGap;
  return r->xMin - q->xMax;
}
