// Structure groups (columns of blocks in one style around a large block), merges of
// neighbouring blocks, and the reading order of a page's blocks.
#include <algorithm>
#include <cmath>

#include "text/PageTextBlock.h"
#include "text/TextBlockLayout.h"
#include "text/TextLayoutMath.h"

namespace {

// Gathers a part's blocks into column groups, joins leftovers that sit close together, and puts
// the result in reading order. layOutPart drives the steps: findBlockGroup grows a group from the
// largest free block and has fillColumn complete its columns, mergeNeighbourBlocks then pairs what
// remains, and orderBlocks sorts the rest around the groups. A positive groupId marks a block as
// taken, so the steps depend on it being set as soon as a block joins a column. The barriers and
// groupCounter are shared between the steps, and the barriers are valid for one part only. Here y
// grows down the page.
typedef TextBlockLayout::Blocks Blocks;
typedef int (*BlockOrder)(const PageTextBlock*, const PageTextBlock*);
typedef double (*BlockGap)(const PageTextBlock*, const PageTextBlock*, const PageTextBlock*, double, double);

// Deeper than this, blocks around a group are sorted plainly instead of split again.
const int maxOrderDepth = 64;
// Merging compares every pair again after each merge; larger pages are left as they are.
const int maxMergeBlocks = 200;
// Every group walks the page's blocks: a page finds at most this many, the rest of its blocks
// are ordered as they stand.
const int maxGroups = 100;

// Compares pointers. The -1 for a missing block matters to fillColumn: its forward walk starts at
// the index plus one, and its test i > 0 turns a miss into no walk.
int indexOf(const Blocks& list, const PageTextBlock* b) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == b) return (int)i;
  }
  return -1;
}

// findBlockGroup raises groupCounter before using it, so zero means the block is still free. A
// finished group put back in the list counts as assigned too, which keeps it from becoming the
// seed or an item of a later group.
bool assigned(const PageTextBlock* b) { return b->groupId > 0; }

// The comparisons are strict, so edges that merely touch do not count: a block with yMax 100
// misses a region that starts at y0 = 100.
bool overlaps(const PageTextBlock* b, double x0, double y0, double x1, double y1) {
  return b->xMin < x1 && x0 < b->xMax && b->yMin < y1 && y0 < b->yMax;
}

// Copies the style of the block that opens the column but does not add that block; the caller has
// to.
PageTextBlock* makeColumn(const PageTextBlock* first, int itemNumber) {
  PageTextBlock* c = PageTextBlock::MakeContainer();
  c->itemNumber = itemNumber;
  c->font = first->font;
  c->fontSize = first->fontSize;
  c->vertical = first->vertical;
  c->rotation = first->rotation;
  return c;
}

// Marks the block without linking it, so the caller must also add it to the column. findBlockGroup
// later drops blocks from the list by groupId, and one marked but not added would vanish from the
// page.
void take(PageTextBlock* b, const PageTextBlock* group, const PageTextBlock* column) {
  b->groupId = group->groupId;
  b->itemNumber = column->itemNumber;
}

// The first child replaces the box rather than widening it, so old bounds drop out. With no
// children the box stays as it was.
void unionOfChildren(PageTextBlock* b) {
  for (int i = 0; i < b->childCount(); ++i) {
    PageTextBlock* c = b->child(i);
    if (i == 0) {
      b->xMin = c->xMin;
      b->yMin = c->yMin;
      b->xMax = c->xMax;
      b->yMax = c->yMax;
    } else {
      b->include(c->xMin, c->yMin, c->xMax, c->yMax);
    }
  }
}

}  // namespace

// Builds one group and puts it at the end of the list in place of its blocks, or returns null when
// no free block is large enough to start one. It walks the list outwards from the seed in both
// directions for blocks in the seed's style, then lets fillColumn take in blocks of other styles
// that belong to the columns.
PageTextBlock* TextBlockLayout::findBlockGroup(Blocks* listPtr) {
  Blocks& list = *listPtr;
  int seedAt = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    // The strict comparison gives a tie to the earlier block.
    if (!assigned(list[i]) && (seedAt < 0 || list[i]->charCount > list[seedAt]->charCount)) seedAt = (int)i;
  }
  if (seedAt < 0) return nullptr;
  PageTextBlock* seed = list[seedAt];
  // The seed has the most characters of the free blocks, so if it has one line or under 20
  // characters the search ends, and with it the loop in layOutPart.
  if (seed->lineCount < 2 || seed->charCount < 20) return nullptr;

  PageTextBlock* group = PageTextBlock::MakeContainer();
  group->groupId = ++groupCounter;
  group->font = seed->font;
  group->fontSize = seed->fontSize;
  group->vertical = seed->vertical;
  group->rotation = seed->rotation;
  // Numbering from 100 leaves room on both sides: columns found before the seed's become 99, 98
  // and those after it 101, 102. numberBlocks relies on these being positive and recounts them
  // from 1.
  PageTextBlock* seedColumn = makeColumn(seed, 100);
  seedColumn->AddChild(seed);
  take(seed, group, seedColumn);
  std::vector<PageTextBlock*> columns = {seedColumn};

  bool vertical = seed->vertical;
  BlockOrder order = vertical ? CompareBlocksVerticalOrder : CompareBlocksReadingOrder;
  double reach = 10 * seed->width();
  auto across = [&](const PageTextBlock* b) { return vertical ? b->height() : b->width(); };
  auto sameStyle = [&](const PageTextBlock* b) {
    return b->font == seed->font && std::fabs(b->fontSize - seed->fontSize) < 1;
  };
  // Would the column, stretched to hold this block, run over a barrier? Barriers are wide blocks
  // that stopped an earlier walk and the columns of groups already built, so a group cannot grow
  // across either.
  auto barred = [&](const PageTextBlock* b, const PageTextBlock* column) {
    double x0 = std::fmin(b->xMin, column->xMin), y0 = std::fmin(b->yMin, column->yMin);
    double x1 = std::fmax(b->xMax, column->xMax), y1 = std::fmax(b->yMax, column->yMax);
    for (PageTextBlock* barrier : barriers) {
      if (barrier != b && overlaps(barrier, x0, y0, x1, y1)) return true;
    }
    return false;
  };

  // Backwards from the seed: the blocks above it (right of it in vertical text) and the
  // columns before its column.
  PageTextBlock* column = seedColumn;
  int refAt = seedAt;
  PageTextBlock* ref = seed;
  for (int i = seedAt - 1; i >= 0; --i) {
    PageTextBlock* b = list[i];
    if (assigned(b)) continue;
    if (!sameStyle(b)) {
      // Blocks in another style are tolerated while the last block taken is at most four places
      // away. With refAt at 9, one at index 5 is still looked at and one at index 4 ends the walk.
      if (refAt - i > 4) break;
      if (order(b, ref) >= 0) continue;
      // A block well wider than the column, such as a heading across several columns, closes the
      // group on this side. Beside a column 200 wide, one of 320 passes the limit of 300 and
      // becomes a barrier, while one of 280 is just skipped.
      if (across(b) > 1.5 * across(column)) {
        barriers.push_back(b);
        break;
      }
      continue;
    }
    if (barred(b, column)) break;
    double gap =
        vertical ? GapToBlockRight(b, column, ref, 2.0, 0.2) : GapToBlockAbove(b, column, ref, 2.0, 0.2);
    // Within reach the block extends the current column. Otherwise it may open the column before,
    // if it lies fully clear of this one and the gutter is at most 0.3 of the column's width, or
    // of its height in vertical text.
    if (gap <= reach) {
      column->InsertChild(0, b);
    } else if (vertical ? b->yMax <= column->yMin && column->yMin - b->yMax <= 0.3 * column->height()
                        : b->xMax <= column->xMin && column->xMin - b->xMax <= 0.3 * column->width()) {
      column = makeColumn(b, column->itemNumber - 1);
      column->AddChild(b);
      // Inserted at the front, so that columns stays in reading order when its entries become the
      // group's children.
      columns.insert(columns.begin(), column);
    } else {
      continue;
    }
    take(b, group, column);
    ref = b;
    refAt = i;
  }

  // Forwards from the seed: the blocks below it and the columns after.
  column = seedColumn;
  refAt = seedAt;
  ref = seed;
  for (int i = seedAt + 1; i < (int)list.size(); ++i) {
    PageTextBlock* b = list[i];
    if (assigned(b)) continue;
    if (!sameStyle(b)) {
      if (i - refAt > 4) break;
      if (order(b, ref) <= 0) continue;
      if (across(b) > 1.5 * across(column)) {
        barriers.push_back(b);
        break;
      }
      continue;
    }
    if (barred(b, column)) break;
    double gap =
        vertical ? GapToBlockLeft(b, column, ref, 2.0, 0.2) : GapToBlockBelow(b, column, ref, 2.0, 0.2);
    if (gap <= reach) {
      column->AddChild(b);
    } else if (vertical ? b->yMin >= column->yMax && b->yMin - column->yMax <= 0.3 * column->height()
                        : b->xMin >= column->xMax && b->xMin - column->xMax <= 0.3 * column->width()) {
      column = makeColumn(b, column->itemNumber + 1);
      column->AddChild(b);
      columns.push_back(column);
    } else {
      continue;
    }
    take(b, group, column);
    ref = b;
    refAt = i;
  }

  for (PageTextBlock* c : columns) {
    group->AddChild(c);
    // Columns of this group bar the groups found after it in the same part.
    barriers.push_back(c);
  }
  group->itemCount = (int)columns.size();
  // Runs once the group has all its columns, because fillColumn uses the group's full extent. The
  // columns may grow, so the group's box is taken again afterwards.
  for (PageTextBlock* c : columns) fillColumn(listPtr, group, c);
  unionOfChildren(group);

  // The group's blocks leave the list; the group takes their place at the end.
  Blocks rest;
  for (PageTextBlock* b : list) {
    // The taken blocks now hang from the columns, so keeping them in the list as well would put
    // them on the page twice.
    if (b->groupId != group->groupId) rest.push_back(b);
  }
  rest.push_back(group);
  list.swap(rest);
  return group;
}

// Adds free blocks to a column whatever their font, in three passes from strict to loose:
// neighbours in the list, whole gaps between items, then the nearest block by distance. Taken
// blocks stay in the list meanwhile, so indexOf and the obstacle tests still see them.
void TextBlockLayout::fillColumn(Blocks* listPtr, PageTextBlock* group, PageTextBlock* c) {
  Blocks& list = *listPtr;
  bool vertical = group->vertical;
  double s = c->fontSize;
  BlockGap before = vertical ? GapToBlockRight : GapToBlockAbove;
  BlockGap after = vertical ? GapToBlockLeft : GapToBlockBelow;
  BlockOrder order = vertical ? CompareBlocksVerticalOrder : CompareBlocksReadingOrder;

  // 1. Neighbours in the list: before the first item, between items, after the last item.
  PageTextBlock* ref = c->child(0);
  for (int i = indexOf(list, ref) - 1; i >= 0; --i) {
    PageTextBlock* b = list[i];
    // The first block that is taken or too far away ends the run. For a column of size 10 the
    // largest gap is 15.
    if (assigned(b) || before(b, c, ref, 2.0, 0.2) > 1.5 * s) break;
    c->InsertChild(0, b);
    take(b, group, c);
    ref = b;
  }
  for (int k = 0; k + 1 < c->childCount(); ++k) {
    PageTextBlock* earlier = c->child(k);
    PageTextBlock* later = c->child(k + 1);
    double x0 = c->xMin, x1 = c->xMax, y0 = earlier->yMax, y1 = later->yMin;
    if (vertical) {
      x0 = later->xMax;
      x1 = earlier->xMin;
      y0 = c->yMin;
      y1 = c->yMax;
    }
    int from = indexOf(list, earlier), to = indexOf(list, later);
    std::vector<PageTextBlock*> found;
    for (int i = to - 1; i > from; --i) {
      PageTextBlock* b = list[i];
      if (assigned(b) || !overlaps(b, x0, y0, x1, y1)) break;
      found.push_back(b);
    }
    // Found walking back; placed in list order.
    for (size_t j = 0; j < found.size(); ++j) {
      PageTextBlock* b = found[found.size() - 1 - j];
      c->InsertChild(k + 1 + (int)j, b);
      take(b, group, c);
    }
    // Steps over the blocks just inserted. With two found after item 0, k becomes 2 and the loop's
    // own step lands on the later item, now at index 3.
    k += (int)found.size();
  }
  ref = c->child(c->childCount() - 1);
  for (int i = indexOf(list, ref) + 1; i > 0 && i < (int)list.size(); ++i) {
    PageTextBlock* b = list[i];
    if (assigned(b) || after(b, c, ref, 2.0, 0) > 1.5 * s) break;
    c->AddChild(b);
    take(b, group, c);
    ref = b;
  }

  // 2. Regions: a gap of the column that holds only free blocks, none reaching far out of it,
  // takes them all.
  unionOfChildren(group);
  // A column of n items has n + 1 gaps, so k runs up to childCount. The first gap starts at the
  // group's edge and the last one ends there, which is why the group's box is refreshed just
  // before.
  for (int k = 0; k <= c->childCount(); ++k) {
    PageTextBlock* earlier = k > 0 ? c->child(k - 1) : nullptr;
    PageTextBlock* later = k < c->childCount() ? c->child(k) : nullptr;
    double x0, y0, x1, y1;
    if (vertical) {
      y0 = c->yMin;
      y1 = c->yMax;
      x0 = later ? later->xMax : group->xMin;
      x1 = earlier ? earlier->xMin : group->xMax;
    } else {
      x0 = c->xMin;
      x1 = c->xMax;
      y0 = earlier ? earlier->yMax : group->yMin;
      y1 = later ? later->yMin : group->yMax;
    }
    if (!(x1 > x0 && y1 > y0)) continue;
    Blocks inside;
    bool clean = true;
    for (PageTextBlock* b : list) {
      if (b == earlier || b == later || !overlaps(b, x0, y0, x1, y1)) continue;
      // One taken block, or one sticking out by more than the font size, rejects the whole gap;
      // nothing is taken from it in part.
      if (assigned(b) || b->xMin < x0 - s || b->yMin < y0 - s || b->xMax > x1 + s || b->yMax > y1 + s) {
        clean = false;
        break;
      }
      inside.push_back(b);
    }
    if (!clean || inside.empty()) continue;
    SortStable(inside, order);
    for (size_t j = 0; j < inside.size(); ++j) {
      c->InsertChild(k + (int)j, inside[j]);
      take(inside[j], group, c);
    }
    k += (int)inside.size();
  }

  // 3. Nearest free blocks above and below each item, unless another block lies between.
  auto nearest = [&](PageTextBlock* y, bool above) -> PageTextBlock* {
    PageTextBlock* best = nullptr;
    double bestGap = 0;
    for (PageTextBlock* b : list) {
      if (assigned(b) || b->vertical != c->vertical) continue;
      double gap = above ? before(b, c, y, 2.0, 0) : after(b, c, y, 2.0, 0);
      // The fixed limit of 100 applies below an item only; above it the font size alone sets the
      // limit.
      if (gap > 1.5 * s || (!above && gap >= 100)) continue;
      if (!best || gap < bestGap) {
        best = b;
        bestGap = gap;
      }
    }
    return best;
  };
  auto between = [&](PageTextBlock* f, PageTextBlock* y, double top, double bottom) {
    for (PageTextBlock* b : list) {
      if (b == f || b == y) continue;
      if (b->xMin < c->xMax && c->xMin < b->xMax && b->yMin <= top && b->yMax >= bottom) return true;
    }
    return false;
  };
  for (int k = 0; k < c->childCount(); ++k) {
    PageTextBlock* y = c->child(k);
    int inserted = 0;
    // Climbs from the item, each block found becoming the next starting point, until none is near
    // or another block stands between.
    for (PageTextBlock* f = nearest(y, true); f && !between(f, y, y->yMin, f->yMin); f = nearest(y, true)) {
      c->InsertChild(k, f);
      take(f, group, c);
      ++inserted;
      y = f;
    }
    // Returns to the item the climb started from. A block then added below it sits at k + 1 and
    // gets its own turn next, so a run downwards is followed too.
    k += inserted;
    y = c->child(k);
    PageTextBlock* f = nearest(y, false);
    if (f && !between(f, y, f->yMin, y->yMax)) {
      c->InsertChild(k + 1, f);
      take(f, group, c);
    }
  }
}

// Each round joins the one pair with the smallest gap and starts over, because the merged block
// changes the distances and may join again. The list shrinks by one per round, so the loop ends.
void TextBlockLayout::mergeNeighbourBlocks(Blocks* listPtr, bool above, bool below, double factor,
                                           double tolerance) {
  Blocks& list = *listPtr;
  if ((int)list.size() > maxMergeBlocks) return;
  for (;;) {
    int bestB = -1, bestQ = -1;
    bool bestAbove = false;
    double bestGap = 0;
    // Is the region between an upper and a lower block free of every other block?
    auto clear = [&](const PageTextBlock* upper, const PageTextBlock* lower, bool aboveMeasure) {
      double x0 = std::fmin(upper->xMin, lower->xMin), x1 = std::fmax(upper->xMax, lower->xMax);
      // Measured upwards, the region covers the upper block and the gap; measured downwards, it
      // covers the gap and the lower block. Its width spans both blocks, so something beside the
      // narrower one also prevents the merge.
      double y0 = aboveMeasure ? upper->yMin : std::fmin(upper->yMax, lower->yMin);
      double y1 = aboveMeasure ? std::fmax(lower->yMin, upper->yMax) : lower->yMax;
      for (PageTextBlock* z : list) {
        if (z != upper && z != lower && overlaps(z, x0, y0, x1, y1)) return false;
      }
      return true;
    };
    for (int bi = 0; bi < (int)list.size(); ++bi) {
      PageTextBlock* b = list[bi];
      for (int qi = 0; qi < (int)list.size(); ++qi) {
        PageTextBlock* q = list[qi];
        // Two structure groups are not joined to each other, but a plain block may join a group.
        if (qi == bi || q->vertical != b->vertical || (b->itemCount > 0 && q->itemCount > 0)) continue;
        // The smaller size sets the limit: with factor 2 and sizes 10 and 14 the gap may be at
        // most 20.
        double limit = factor * std::fmin(b->fontSize, q->fontSize);
        for (int pass = 0; pass < 2; ++pass) {
          bool aboveMeasure = pass == 0;
          if (aboveMeasure ? !above : !below) continue;
          double gap = b->vertical ? (aboveMeasure ? GapToBlockRight(q, b, b, 2.0, tolerance)
                                                   : GapToBlockLeft(q, b, b, 2.0, tolerance))
                                   : (aboveMeasure ? GapToBlockAbove(q, b, b, 2.0, tolerance)
                                                   : GapToBlockBelow(q, b, b, 2.0, tolerance));
          if (gap > limit || gap >= 100 || (bestB >= 0 && !(gap < bestGap))) continue;
          if (!clear(aboveMeasure ? q : b, aboveMeasure ? b : q, aboveMeasure)) continue;
          bestB = bi;
          bestQ = qi;
          bestGap = gap;
          bestAbove = aboveMeasure;
        }
      }
    }
    if (bestB < 0) return;
    PageTextBlock* upper = list[bestAbove ? bestQ : bestB];
    PageTextBlock* lower = list[bestAbove ? bestB : bestQ];
    if (upper->containsGroup()) {
      lower->groupId = upper->groupId;
    } else if (lower->containsGroup()) {
      upper->groupId = lower->groupId;
    } else {
      upper->groupId = lower->groupId = groupCounter;
    }
    PageTextBlock* merged = PageTextBlock::MakeContainer();
    merged->AddChild(upper);
    merged->AddChild(lower);
    merged->fontSize = std::fmin(upper->fontSize, lower->fontSize);
    merged->font = upper->font;
    merged->vertical = upper->vertical;
    merged->rotation = upper->rotation;
    merged->groupId = upper->groupId;
    merged->lineCount = upper->lineCount + lower->lineCount;
    merged->wordCount = upper->wordCount + lower->wordCount;
    merged->charCount = upper->charCount + lower->charCount;
    int first = std::min(bestB, bestQ), second = std::max(bestB, bestQ);
    list[first] = merged;
    // The merged block took the lower index, so erasing the higher one does not shift it.
    list.erase(list.begin() + second);
  }
}

// Splits the list around its largest group: what reads before the group, the group, what reads
// after it, with both sides ordered the same way in turn. The direction is 0 for horizontal, 1 for
// vertical and negative for undecided.
void TextBlockLayout::orderBlocks(Blocks* listPtr, int direction) {
  Blocks& list = *listPtr;
  PageTextBlock* pivot = nullptr;
  if (orderDepth < maxOrderDepth) {
    for (PageTextBlock* b : list) {
      if (b->containsGroup() && (!pivot || b->area() > pivot->area())) pivot = b;
    }
  }
  if (!pivot) {
    groupCounter += 1000;
    mergeNeighbourBlocks(listPtr, true, true, 3.0, 0.2);
    // Merging can leave blocks with a shared or zero id, so each one gets a fresh id.
    for (int i = (int)list.size() - 1; i >= 0; --i) list[i]->groupId = ++groupCounter;
    bool horizontal = direction == 0;
    if (direction < 0) {
      double horizontalArea = 0, verticalArea = 0;
      for (PageTextBlock* b : list) (b->vertical ? verticalArea : horizontalArea) += b->area();
      horizontal = horizontalArea >= verticalArea;
    }
    SortStable(list, horizontal ? CompareBlocksReadingOrder : CompareBlocksVerticalOrder);
    return;
  }
  // The outermost group settles the direction and passes it down, so both sides are ordered by the
  // same rule.
  if (direction < 0) direction = pivot->vertical ? 1 : 0;
  BlockOrder order = direction ? CompareBlocksVerticalOrder : CompareBlocksReadingOrder;
  Blocks earlier, later;
  for (PageTextBlock* b : list) {
    // The pivot goes into neither side, so each call works on a shorter list. A tie with it reads
    // after it.
    if (b != pivot) (order(b, pivot) < 0 ? earlier : later).push_back(b);
  }
  ++orderDepth;
  groupCounter += 100;
  orderBlocks(&earlier, direction);
  groupCounter += 100;
  orderBlocks(&later, direction);
  --orderDepth;
  list = earlier;
  list.push_back(pivot);
  list.insert(list.end(), later.begin(), later.end());
}

// Groups must come before the merges, since findBlockGroup skips blocks that a merge has numbered.
// The first merge looks upwards with factor 2, the second downwards with factor 1.
void TextBlockLayout::layOutPart(Blocks* list) {
  // groupArticles lays out several parts in a row, and barriers of one part must not stop groups
  // in the next.
  barriers.clear();
  bool anyGroup = false, anyVertical = false;
  for (int found = 0; found < maxGroups; ++found) {
    PageTextBlock* group = findBlockGroup(list);
    if (!group) break;
    anyGroup = true;
    anyVertical = anyVertical || group->vertical;
  }
  barriers.clear();
  mergeNeighbourBlocks(list, true, false, 2.0, 0);
  mergeNeighbourBlocks(list, false, true, 1.0, 0);
  // One vertical group makes the part vertical, horizontal groups alone make it horizontal, and
  // without groups orderBlocks compares the covered areas.
  orderBlocks(list, anyVertical ? 1 : anyGroup ? 0 : -1);
}
