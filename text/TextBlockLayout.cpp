// The block layout: paragraphs from lines, reading-order numbering, how blocks continue into
// each other, and how the lines inside a paragraph join in copied text. Grouping and ordering
// are in TextBlockGrouping.cpp, article threads in TextBlockArticles.cpp.
#include "text/TextBlockLayout.h"

#include <cmath>
#include <cstdlib>

#include "engine/document/geometry/LineGeometry.h"
#include "text/CTextPageCache.h"
#include "text/PageText.h"
#include "text/PageTextBlock.h"
#include "text/PageWord.h"
#include "text/TextLayoutMath.h"
#include "text/TextLineJoin.h"

namespace {

// Turns a page's words and line starts into paragraphs, arranges them in reading order, and sets
// the flags that decide where copied text breaks. run is the entry: buildParagraphs makes leaf
// blocks, the article or general layout arranges them, and numberBlocks rewrites words, lines and
// article ids in the new order. continueBlocks and layOutLines then work on that renumbered state,
// so they cannot run earlier. Lines are held as the index of their first word, and the page
// entry's lists must stay in step with the layout's own copies.
bool sameSize(double a, double b) { return TruncateToInt(a - b + 0.05) == 0; }
bool isVertical(const PageWord* w) { return (w->flags & WordVertical) != 0; }

// Distance of W's baseline start from the line of P's baseline.
double lineDistance(const PageWord* p, const PageWord* w) {
  // Index p->length is the end of the word, one past its last character, so xs and ys need length
  // + 1 entries.
  return DistanceToLineThrough(w->xs[0], w->ys[0], p->xs[0], p->ys[0], p->xs[p->length], p->ys[p->length]);
}

// Does W start on the ascent side of P's baseline (above a horizontal line, right of a
// vertical one), that is on a line that reads before P's?
bool onAscentSide(const PageWord* p, const PageWord* w) {
  return PointLeftOfLine(w->xs[0], w->ys[0], p->xs[0], p->ys[0], p->xs[p->length], p->ys[p->length]);
}

double endToStart(const PageWord* p, const PageWord* w) {
  return AxisDistance(p->xs[p->length], p->ys[p->length], w->xs[0], w->ys[0]);
}

// Counts characters per distinct value, keeping the first ten values.
template <typename T, typename Same>
struct Tally {
  T values[10];
  int counts[10];
  int n = 0;
  void add(T v, int chars, Same same) {
    for (int i = 0; i < n; ++i) {
      // A new value is compared with the first one stored in its class, so near sizes are counted
      // under whichever came first. Once ten values are held, an unknown one is ignored.
      if (same(values[i], v)) {
        counts[i] += chars;
        return;
      }
    }
    if (n < 10) {
      values[n] = v;
      counts[n++] = chars;
    }
  }
  T best(T fallback) const {
    int at = -1;
    for (int i = 0; i < n; ++i) {
      // A tie goes to the value met first; the fallback is returned when nothing was added.
      if (at < 0 || counts[i] > counts[at]) at = i;
    }
    return at < 0 ? fallback : values[at];
  }
};

// Rounds to the nearest step and clamps, so components outside 0 to 1 still fit a byte: 0.5 gives
// 128 and 1.2 gives 255.
unsigned char colorByte(double c) {
  double v = c * 255 + 0.5;
  return v <= 0 ? 0 : v >= 255 ? 255 : (unsigned char)v;
}

}  // namespace

TextBlockLayout::TextBlockLayout(CTextPageCacheEntry* e, const std::vector<PageBead>& b, bool byBead)
    : entry(e), beads(b), splitLinesByBead(byBead), groupCounter(0), orderDepth(0) {
  PtrList* list = entry->words->words;
  for (int i = 0; i < list->length; ++i) words.push_back((PageWord*)list->items[i]);
  // Without line starts lines stays empty, and run returns before touching anything.
  if (entry->lineStarts) lines = *entry->lineStarts;
}

int TextBlockLayout::lineEnd(int line) const {
  return line + 1 < (int)lines.size() ? lines[line + 1] : (int)words.size();
}

// Takes word indexes, not line numbers. Ids 30001 and 30002 agree in their ten-thousands, so they
// match when whole threads are kept together and differ when lines are split by bead. Without ids,
// everything matches.
bool TextBlockLayout::sameArticle(int a, int b) const {
  if (!entry->articleIds) return true;
  int ia = (*entry->articleIds)[a], ib = (*entry->articleIds)[b];
  return splitLinesByBead ? ia == ib : ia / 10000 == ib / 10000;
}

PageTextBlock* TextBlockLayout::makeLeaf(int firstLine, int lastLine, double spacingSum, int spacingCount) {
  PageTextBlock* b = new PageTextBlock();
  b->firstLine = firstLine;
  b->lastLine = lastLine;
  b->lineCount = lastLine - firstLine + 1;
  // The mean line distance plus a tenth, used later as the limit for joining lines: distances 12
  // and 13 give 13.75. It is zero when no distance was counted, which continueBlocks checks for.
  b->lineSpacing = 1.1 * (spacingCount >= 2 ? spacingSum / spacingCount : spacingSum);
  int from = lines[firstLine], to = lineEnd(lastLine);
  int verticalWords = 0, longest = -1;
  Tally<PageFontInfo*, bool (*)(PageFontInfo*, PageFontInfo*)> fonts;
  Tally<double, bool (*)(double, double)> sizes;
  Tally<unsigned, bool (*)(unsigned, unsigned)> colors;
  auto sameFont = [](PageFontInfo* a, PageFontInfo* c) { return a == c; };
  auto sameColor = [](unsigned a, unsigned c) { return a == c; };
  for (int i = from; i < to; ++i) {
    PageWord* w = word(i);
    if (i == from) {
      b->xMin = w->xMin;
      b->yMin = w->yMin;
      b->xMax = w->xMax;
      b->yMax = w->yMax;
    } else {
      b->include(w->xMin, w->yMin, w->xMax, w->yMax);
    }
    if (isVertical(w)) ++verticalWords;
    if (longest < 0 || w->length > word(longest)->length) longest = i;
    // The space after a word counts as a character here, but not in the tallies below.
    b->charCount += w->length + ((w->flags & WordSpaceAfter) ? 1 : 0);
    fonts.add(w->font, w->length, sameFont);
    sizes.add(w->fontSize, w->length, sameSize);
    // Packed into one number so that a colour is tallied as a whole: 255, 128, 0 becomes 0xFF8000.
    unsigned rgb =
        (unsigned)colorByte(w->colorR) << 16 | (unsigned)colorByte(w->colorG) << 8 | colorByte(w->colorB);
    colors.add(rgb, w->length, sameColor);
  }
  b->wordCount = to - from;
  // Needs more than half of the words: three of four, or three of five.
  b->vertical = verticalWords > b->wordCount / 2;
  b->rotation = longest >= 0 ? word(longest)->rotation : 0;
  b->font = fonts.best(nullptr);
  b->fontSize = sizes.best(0);
  unsigned rgb = colors.best(0);
  b->colorR = (unsigned char)(rgb >> 16);
  b->colorG = (unsigned char)(rgb >> 8);
  b->colorB = (unsigned char)rgb;
  PageWord* last = word(to - 1);
  // Each paragraph starts out closed; continueBlocks reopens those that run on into the next
  // block.
  last->flags |= WordParagraphEnd | WordLineBreak;
  return b;
}

void TextBlockLayout::buildParagraphs(Blocks* out) {
  int count = (int)lines.size();
  int start = 0, spacingCount = 0;
  double spacingSum = 0;
  // Runs one step past the last line, where joins stays false and the final paragraph is closed.
  for (int i = 1; i <= count; ++i) {
    bool joins = false;
    if (i < count) {
      PageWord* p = word(lineEnd(i - 1) - 1);
      PageWord* f = word(lines[i - 1]);
      PageWord* w = word(lines[i]);
      PageWord* l = word(lineEnd(i) - 1);
      double d = lineDistance(p, w);
      // At size 10 a line up to 25 away can join. Below a distance of 1 it counts as a further
      // piece of the same line, and must start within 1.5 sizes of the previous word's end. One
      // matching font at either end of the two lines is enough, so a bold word at a line's edge
      // does not split the paragraph.
      joins = sameArticle(lines[i - 1], lines[i]) && isVertical(w) == isVertical(p) &&
              sameSize(w->fontSize, p->fontSize) &&
              (w->font == f->font || l->font == p->font || w->font == p->font || l->font == f->font) &&
              std::abs(w->rotation - p->rotation) <= 1 && d <= 2.5 * w->fontSize && !onAscentSide(p, w) &&
              (d >= 0.1 * w->fontSize || endToStart(p, w) <= 1.5 * p->fontSize);
      // Pieces on the same baseline are left out, as they would pull the mean spacing down.
      if (joins && d > 0.1 * w->fontSize) {
        spacingSum += d;
        ++spacingCount;
      }
    }
    if (!joins) {
      PageTextBlock* b = makeLeaf(start, i - 1, spacingSum, spacingCount);
      b->number = (int)out->size() + 1;
      out->push_back(b);
      start = i;
      spacingSum = 0;
      spacingCount = 0;
    }
  }
}

void TextBlockLayout::run() {
  if (words.empty() || lines.empty()) return;
  entry->pageText->imageBoxes->sort(CompareImageBoxes);
  Blocks list;
  buildParagraphs(&list);
  // groupArticles calls layOutPart itself for the blocks around the threads, so the general layout
  // runs only when it found none.
  if (!groupArticles(&list)) layOutPart(&list);
  numberBlocks(list);
  // Runs before layOutLines, which may reorder the words of a line; reorderLine then carries the
  // settled flags to the line's new last word.
  continueBlocks();
  PtrList* leaves = entry->leafBlocks;
  for (int i = 0; i < leaves->length; ++i) layOutLines((PageTextBlock*)leaves->items[i]);
}

// Walks the block tree twice, first to collect words and lines in reading order, then to number
// groups and items, and finally writes the result to the page entry.
void TextBlockLayout::numberBlocks(const Blocks& top) {
  std::vector<PageWord*> ordered;
  std::vector<int> orderedLines, orderedIds;
  PtrList* leaves = new PtrList();
  PtrList* marked = new PtrList();
  // Depth first, children in order: every leaf's lines and words in reading order.
  struct Walk {
    TextBlockLayout* self;
    std::vector<PageWord*>& ordered;
    std::vector<int>& orderedLines;
    std::vector<int>& orderedIds;
    PtrList* leaves;
    void visit(PageTextBlock* b) {
      if (b->children) {
        for (int i = 0; i < b->children->length; ++i) visit((PageTextBlock*)b->children->items[i]);
        return;
      }
      if (b->firstLine < 0) return;
      int first = (int)orderedLines.size();
      for (int line = b->firstLine; line <= b->lastLine; ++line) {
        orderedLines.push_back((int)ordered.size());
        for (int i = self->lines[line]; i < self->lineEnd(line); ++i) {
          ordered.push_back(self->words[i]);
          if (self->entry->articleIds) orderedIds.push_back((*self->entry->articleIds)[i]);
        }
      }
      b->firstLine = first;
      b->lastLine = (int)orderedLines.size() - 1;
      leaves->append(b);
    }
  } walk{this, ordered, orderedLines, orderedIds, leaves};
  for (PageTextBlock* b : top) walk.visit(b);

  // Group and item numbers: every block takes the index of its top-level block; the items of a
  // group are counted 1, 2, 3, and the blocks inside an item take its number.
  struct Numbering {
    PtrList* marked;
    void visit(PageTextBlock* b, int groupId) {
      b->groupId = groupId;
      if (!b->children) return;
      int running = 0;
      for (int i = 0; i < b->children->length; ++i) {
        PageTextBlock* c = (PageTextBlock*)b->children->items[i];
        if (b->itemCount > 0) {
          // Columns numbered 99, 100, 101 become 1, 2, 3. A child without a number takes that of
          // the item before it, or 0 if there is none.
          if (c->itemNumber > 0) {
            c->itemNumber = ++running;
            marked->append(c);
          } else {
            c->itemNumber = running;
          }
        } else {
          c->itemNumber = b->itemNumber;
        }
        visit(c, groupId);
      }
    }
  } numbering{marked};
  // Replaces the working ids of the grouping with the position in the top-level list, counted from
  // 1.
  for (size_t i = 0; i < top.size(); ++i) numbering.visit(top[i], (int)i + 1);

  words = ordered;
  lines = orderedLines;
  PtrList* list = entry->words->words;
  for (size_t i = 0; i < ordered.size() && (int)i < list->length; ++i) list->items[i] = ordered[i];
  *entry->lineStarts = orderedLines;
  if (entry->articleIds) *entry->articleIds = orderedIds;
  delete entry->leafBlocks;
  delete entry->markedBlocks;
  entry->blocks = new PtrList();
  for (PageTextBlock* b : top) entry->blocks->append(b);
  entry->leafBlocks = leaves;
  entry->markedBlocks = marked;
}

// Compares each leaf with the next in reading order and clears end flags on the first one's last
// word where the text carries on.
void TextBlockLayout::continueBlocks() {
  PtrList* leaves = entry->leafBlocks;
  for (int i = 0; i + 1 < leaves->length; ++i) {
    PageTextBlock* a = (PageTextBlock*)leaves->items[i];
    PageTextBlock* b = (PageTextBlock*)leaves->items[i + 1];
    PageWord* p = word(lineEnd(a->lastLine) - 1);
    PageWord* f = word(lines[a->lastLine]);
    PageWord* w = word(lines[b->firstLine]);
    PageWord* l = word(lineEnd(b->firstLine) - 1);
    if (isVertical(w) != isVertical(p) || std::abs(w->rotation - p->rotation) > 1) continue;
    double d = lineDistance(p, w);
    double limit = b->lineSpacing > 0 ? b->lineSpacing : 1.5 * b->fontSize;
    if (d <= limit && !onAscentSide(p, w)) {
      // The next block goes on along the same baseline, so the paragraph stays open; the line
      // break flag is left set.
      if (d < 0.1 * w->fontSize && endToStart(p, w) <= 1.5 * p->fontSize) {
        p->flags &= ~WordParagraphEnd;
      } else if (!sameSize(w->fontSize, p->fontSize) || (w->font != f->font && l->font != p->font)) {
        // A larger heading after the paragraph keeps the paragraph's end.
        if (!(w->fontSize > p->fontSize)) p->flags &= ~WordParagraphEnd;
      }
    }
    // A paragraph that runs from one column of a group into the next is one paragraph.
    if (a->groupId == b->groupId && a->itemNumber > 0 && b->itemNumber == a->itemNumber + 1 &&
        a->font == b->font && sameSize(a->fontSize, b->fontSize)) {
      // numberBlocks has counted the items in sequence, so the next column is exactly one higher.
      // The line break goes as well, letting the sentence run across the columns.
      p->flags &= ~(WordParagraphEnd | WordLineBreak);
    }
  }
}

// Puts a line with right-to-left words into logical order, in words, the page's list and the
// article ids alike. The number of words is unchanged, so the line starts stay valid.
void TextBlockLayout::reorderLine(PageTextBlock* leaf, int line) {
  int from = lines[line], to = lineEnd(line), n = to - from;
  int reversed = 0;
  for (int i = from; i < to; ++i) {
    PageWord* w = word(i);
    if (w->length > 0 && IsRightToLeftChar(w->chars[0])) {
      w->reverse();
      ++reversed;
    }
  }
  PageWord* oldLast = word(to - 1);
  // With five words, two reversed ones are enough, since 5 / 2 is 2. The test reversed > 0 keeps
  // out a single left-to-right word, for which n / 2 is 0.
  if (!((oldLast->flags & WordReversed) || (reversed > 0 && reversed >= n / 2))) return;
  // From the last word back: reversed words in turn, other runs kept in their own order just
  // after the reversed word before them.
  std::vector<PageWord*> order;
  std::vector<int> ids;
  bool withIds = entry->articleIds != nullptr;
  int insertAt = 0;
  // Stored as R1 a b R2, the line is read back as R2, then b, then a inserted before b, then R1,
  // giving R2 a b R1.
  for (int i = to - 1; i >= from; --i) {
    PageWord* w = word(i);
    int id = withIds ? (*entry->articleIds)[i] : 0;
    if (w->flags & WordReversed) {
      order.push_back(w);
      ids.push_back(id);
      insertAt = (int)order.size();
    } else {
      order.insert(order.begin() + insertAt, w);
      ids.insert(ids.begin() + insertAt, id);
    }
  }
  PageWord* newLast = order.back();
  if (newLast != oldLast) {
    const uint16_t moving = WordLineEnd | WordLineBreak | WordParagraphEnd;
    // These flags belong to the end of the line rather than to the word, so they move to whichever
    // word is now last.
    uint16_t carried = oldLast->flags & moving;
    oldLast->flags &= ~moving;
    newLast->flags |= carried;
  }
  PtrList* list = entry->words->words;
  for (int k = 0; k < n; ++k) {
    words[from + k] = order[k];
    list->items[from + k] = order[k];
    if (withIds) (*entry->articleIds)[from + k] = ids[k];
  }
  leaf->direction = 2;
}

void TextBlockLayout::layOutLines(PageTextBlock* leaf) {
  std::vector<PageWord*> digitJoins;
  for (int line = leaf->firstLine; line <= leaf->lastLine; ++line) {
    // Both words compared below depend on this: the previous line was reordered in the last pass
    // and this one must be before its first word is read.
    reorderLine(leaf, line);
    if (line == leaf->firstLine) continue;
    PageWord* p = word(lineEnd(line - 1) - 1);
    PageWord* w = word(lines[line]);
    // Lines further apart than the paragraph's usual spacing break without asking DecideLineJoin.
    LineJoin join = lineDistance(p, w) > leaf->lineSpacing ? LineJoin::Break : DecideLineJoin(p, w);
    if (join == LineJoin::Break) {
      p->flags |= WordLineBreak;
      // Numbers before a break are settled, so the sentence test at the end concerns just the
      // lines after the last break.
      digitJoins.clear();
      continue;
    }
    int lineWords = lineEnd(line) - lines[line], lineChars = 0;
    for (int i = lines[line]; i < lineEnd(line); ++i) lineChars += word(i)->length;
    JoinLineToNext(p, w, lineWords, lineChars);
    if (join == LineJoin::JoinDigits) digitJoins.push_back(p);
  }
  // Numbers at line ends are run on only inside a paragraph that ends a sentence: elsewhere
  // they are a list, a table or a price list.
  if (!digitJoins.empty() && !EndsSentence(word(lineEnd(leaf->lastLine) - 1))) {
    for (PageWord* p : digitJoins) p->flags |= WordLineBreak;
  }
}
