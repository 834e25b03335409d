#pragma once
#include "engine/core/base/PtrList.h"

struct PageFontInfo;

// A block of a page's text layout: a leaf holds a run of lines (a paragraph), a container
// holds child blocks (a group's columns or beads, or two neighbours merged). Boxes are in
// text space (y down, points).
class PageTextBlock {
public:
  int firstLine;  // -1 for a container
  int lastLine;
  double lineSpacing;  // 1.1 x the measured spacing; 0 when none was measured
  bool vertical;
  int number;     // 1-based number of a leaf in the order found
  int direction;  // 2 when a line was reordered right to left
  int rotation;
  int lineCount;
  int wordCount;
  int charCount;  // characters, plus one per word followed by a space
  int itemCount;  // a group's items
  int itemNumber;
  int groupId;
  int threadId;
  PageFontInfo* font;
  double fontSize;
  unsigned char colorR, colorG, colorB;
  double xMin, yMin, xMax, yMax;
  PtrList* children;  // owned; null for a leaf

  PageTextBlock();
  ~PageTextBlock();
  PageTextBlock(const PageTextBlock&) = delete;
  PageTextBlock& operator=(const PageTextBlock&) = delete;

  static PageTextBlock* MakeContainer();
  void AddChild(PageTextBlock* child);
  // Inserts a child at a place in the list (0 the front), widening the box as AddChild does.
  void InsertChild(int index, PageTextBlock* child);
  int childCount() const { return children ? children->length : 0; }
  PageTextBlock* child(int i) const { return (PageTextBlock*)children->items[i]; }
  PageTextBlock* LastDescendant();
  bool hasChildren() const { return children && children->length > 0; }
  // A group with items, this block or one below it.
  bool containsGroup() const;
  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
  double area() const { return (xMax - xMin) * (yMax - yMin); }
  bool inside(const PageTextBlock* outer) const {
    return xMin >= outer->xMin && yMin >= outer->yMin && xMax <= outer->xMax && yMax <= outer->yMax;
  }
  void include(double x0, double y0, double x1, double y1);
};

// Reading order of two blocks: positive when x comes after y. Lines read left to right and
// top to bottom; the vertical form reads columns right to left when one of them is vertical.
int CompareBlocksReadingOrder(const PageTextBlock* x, const PageTextBlock* y);
int CompareBlocksVerticalOrder(const PageTextBlock* x, const PageTextBlock* y);

// How far candidate q lies from reference r across the lines of column c (above, below; for
// vertical text right and left), or 100 x c's extent ("none") when q is not such a neighbour.
double GapToBlockAbove(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                       double tolerance);
double GapToBlockBelow(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                       double tolerance);
double GapToBlockRight(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                       double tolerance);
double GapToBlockLeft(const PageTextBlock* q, const PageTextBlock* c, const PageTextBlock* r, double factor,
                      double tolerance);
