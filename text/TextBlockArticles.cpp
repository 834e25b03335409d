// Article threads in the block layout: the blocks inside a thread's beads on the page form a
// group of their own, read in thread order between the blocks before and after them.
#include <cmath>

#include "text/PageTextBlock.h"
#include "text/TextBlockLayout.h"
#include "text/TextLayoutMath.h"

namespace {

typedef TextBlockLayout::Blocks Blocks;

bool insideWidened(const PageTextBlock* b, const PageBead& r) {
  double s = b->fontSize;
  return b->xMin >= r.xMin - s && b->yMin >= r.yMin - s && b->xMax <= r.xMax + s && b->yMax <= r.yMax + s;
}

double intersection(const PageTextBlock* b, const PageBead& r) {
  double w = std::fmin(b->xMax, r.xMax) - std::fmax(b->xMin, r.xMin);
  double h = std::fmin(b->yMax, r.yMax) - std::fmax(b->yMin, r.yMin);
  return w > 0 && h > 0 ? w * h : 0;
}

// Vertical when its vertical blocks cover more area than its horizontal ones.
bool mostlyVertical(const Blocks& blocks) {
  double v = 0, h = 0;
  for (PageTextBlock* b : blocks) (b->vertical ? v : h) += b->area();
  return v > h;
}

// Moves the blocks that pass the test from the list into `out`, keeping list order.
template <typename Test>
void takeBlocks(Blocks* list, Blocks* out, Test test) {
  Blocks rest;
  for (PageTextBlock* b : *list) (test(b) ? *out : rest).push_back(b);
  list->swap(rest);
}

}  // namespace

bool TextBlockLayout::groupArticles(Blocks* list) {
  if (beads.empty()) return false;
  Blocks groups;
  for (size_t first = 0; first < beads.size();) {
    size_t end = first;
    while (end < beads.size() && beads[end].thread == beads[first].thread) ++end;
    PageTextBlock* group = PageTextBlock::MakeContainer();
    group->threadId = beads[first].threadObjNum;
    Blocks all;
    if (splitLinesByBead) {
      // One item per bead, holding the blocks inside it.
      for (size_t k = first; k < end; ++k) {
        const PageBead& bead = beads[k];
        Blocks inItem;
        takeBlocks(list, &inItem, [&](PageTextBlock* b) { return insideWidened(b, bead); });
        if (inItem.empty()) continue;
        PageTextBlock* item = PageTextBlock::MakeContainer();
        item->itemNumber = 100 + bead.id % 10000;
        item->xMin = bead.xMin;
        item->yMin = bead.yMin;
        item->xMax = bead.xMax;
        item->yMax = bead.yMax;
        item->vertical = mostlyVertical(inItem);
        SortStable(inItem, item->vertical ? CompareBlocksVerticalOrder : CompareBlocksReadingOrder);
        PageTextBlock* longest = nullptr;
        for (PageTextBlock* b : inItem) {
          item->AddChild(b);
          b->itemNumber = item->itemNumber;
          if (!longest || b->charCount > longest->charCount) longest = b;
          all.push_back(b);
        }
        item->font = longest->font;
        item->fontSize = longest->fontSize;
        item->rotation = longest->rotation;
        group->AddChild(item);
      }
    } else {
      // The whole thread as one group, laid out inside as a page of its own.
      PageBead box = beads[first];
      for (size_t k = first + 1; k < end; ++k) {
        box.xMin = std::fmin(box.xMin, beads[k].xMin);
        box.yMin = std::fmin(box.yMin, beads[k].yMin);
        box.xMax = std::fmax(box.xMax, beads[k].xMax);
        box.yMax = std::fmax(box.yMax, beads[k].yMax);
      }
      takeBlocks(list, &all, [&](PageTextBlock* b) {
        if (!insideWidened(b, box)) return false;
        double covered = 0;
        for (size_t k = first; k < end; ++k) {
          if (insideWidened(b, beads[k])) return true;
          covered += intersection(b, beads[k]);
        }
        return covered > b->area() / 3;
      });
      Blocks inside = all;
      layOutPart(&inside);
      for (PageTextBlock* b : inside) group->AddChild(b);
    }
    first = end;
    if (group->childCount() == 0) {
      delete group;
      continue;
    }
    group->groupId = ++groupCounter;
    group->itemCount = group->childCount();
    group->vertical = mostlyVertical(all);
    PageTextBlock* longest = nullptr;
    for (PageTextBlock* b : all) {
      if (!longest || b->charCount > longest->charCount) longest = b;
    }
    group->font = longest->font;
    group->fontSize = longest->fontSize;
    group->rotation = longest->rotation;
    groups.push_back(group);
  }
  if (groups.empty()) return false;

  bool vertical = false;
  for (PageTextBlock* g : groups) vertical = vertical || g->vertical;
  auto order = vertical ? CompareBlocksVerticalOrder : CompareBlocksReadingOrder;
  Blocks before, after;
  for (PageTextBlock* b : *list) (order(b, groups[0]) < 0 ? before : after).push_back(b);
  layOutPart(&before);
  layOutPart(&after);
  list->swap(before);
  list->insert(list->end(), groups.begin(), groups.end());
  list->insert(list->end(), after.begin(), after.end());
  return true;
}
