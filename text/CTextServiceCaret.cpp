// Text positions for the text-select tool: the nearest position to a point, the caret line at
// a position, and moving a position by characters, words and lines in the text's direction.
#include <cmath>

#include "engine/document/geometry/LineGeometry.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageWord.h"
#include "text/TextSpace.h"

namespace {

PageWord* wordAt(CTextPageCacheEntry* e, int i) { return (PageWord*)e->words->words->items[i]; }
int wordCount(CTextPageCacheEntry* e) { return e && e->words ? e->words->words->length : 0; }

int lineEndOf(CTextPageCacheEntry* e, int line) {
  return line + 1 < (int)e->lineStarts->size() ? (*e->lineStarts)[line + 1] : wordCount(e);
}

// The character edge whose baseline point is nearest (first of equal ones).
int nearestEdge(const PageWord* w, double x, double y) {
  int best = 0;
  double bestD = 0;
  // A word of n characters has n + 1 edges, so the loop includes w->length.
  for (int j = 0; j <= w->length; ++j) {
    double dx = w->xs[j] - x, dy = w->ys[j] - y, d = dx * dx + dy * dy;
    if (j == 0 || d < bestD) {
      best = j;
      bestD = d;
    }
  }
  return best;
}

}  // namespace

bool PointInsideWordQuad(const PageWord* w, double x, double y) {
  int n = w->length;
  // The whole baseline vector carries the first character's descent and ascent points to the
  // word's end. The first corner is repeated as the fifth to close the outline, and a point has to
  // lie on the same side of all four edges.
  double bx = w->xs[n] - w->xs[0], by = w->ys[n] - w->ys[0];
  double pts[5][2] = {{w->descentXs[0], w->descentYs[0]},
                      {w->descentXs[0] + bx, w->descentYs[0] + by},
                      {w->ascentXs[0] + bx, w->ascentYs[0] + by},
                      {w->ascentXs[0], w->ascentYs[0]},
                      {w->descentXs[0], w->descentYs[0]}};
  for (int i = 0; i < 4; ++i) {
    if (SegmentSide(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], x, y) != -1) return false;
  }
  return true;
}

namespace {

// Carried from line to line, so nearest is the best over all lines searched so far. A hit ends the
// search; nearScore means something only once nearest is set.
struct LineSearch {
  int hit = -1;
  int nearest = -1;
  double nearScore = 0;
};

// Looks through one line's words for a word under the point, or near it.
void searchLine(CTextPageCacheEntry* e, int line, double x, double y, LineSearch* s) {
  for (int i = (*e->lineStarts)[line]; i < lineEndOf(e, line) && s->hit < 0; ++i) {
    PageWord* w = wordAt(e, i);
    // For words at a multiple of 90 degrees the bounding box is enough. A slanted word's box also
    // covers empty corners, so the quadrilateral decides.
    if (x >= w->xMin && x <= w->xMax && y >= w->yMin && y <= w->yMax &&
        (w->rotation % 90 == 0 || PointInsideWordQuad(w, x, y))) {
      s->hit = i;
      return;
    }
    // A near miss counts within 20 units sideways and 10 up or down. The strict comparison keeps
    // the earlier word when scores are equal.
    if (x >= w->xMin - 20 && x <= w->xMax + 20 && y >= w->yMin - 10 && y <= w->yMax + 10) {
      double score = MinCornerDistanceSquared(TBox{w->xMin, w->yMin, w->xMax, w->yMax}, x, y);
      if (s->nearest < 0 || score < s->nearScore) {
        s->nearest = i;
        s->nearScore = score;
      }
    }
  }
}

// Distance of the point from a word's descent (or ascent) line: through the point at character 0
// and the last character's point moved by the last baseline step.
double edgeLineDistance(const PageWord* w, const double* xs, const double* ys, double x, double y) {
  // The word must have at least one character, since index n - 1 is read.
  int n = w->length;
  double sx = w->xs[n] - w->xs[n - 1], sy = w->ys[n] - w->ys[n - 1];
  return DistanceToLineThrough(x, y, xs[0], ys[0], xs[n - 1] + sx, ys[n - 1] + sy);
}

}  // namespace

// Writes the top and then the bottom point in text space, then converts the four numbers in place
// to page space.
void CTextService::caretLine(const double* box, int rotate, const PageWord* w, int ch, double* caret) {
  TPoint top, bottom;
  WordCaretEdge(w, ch, &top, &bottom);
  caret[0] = top.x;
  caret[1] = top.y;
  caret[2] = bottom.x;
  caret[3] = bottom.y;
  TextSpaceSegmentToPage(box, rotate, caret);
}

bool CTextService::HitTestTextPosition(int page, TextPosition* position, double* caret, double x, double y) {
  // An out-of-range page has to be refused before locking: LockPageText would return without the
  // lock, and UnlockPageText would still unlock. A released service has pageCount 0 and is refused
  // here too.
  if (page < 1 || page > pageCount || !position) return false;
  CTextPageCacheEntry* e = LockPageText(page, true, true, true);
  double box[4];
  int rotate;
  bool found = false;
  // A failed extraction and an empty page both count zero words and end as not found, with
  // position and caret unchanged.
  if (wordCount(e) > 0 && e->lineStarts && pageGeometry(page, false, box, &rotate)) {
    double px, py;
    PageToTextSpace(box, rotate, x, y, &px, &py);
    LineSearch s;
    int candidate = -1;
    double candidateD = 0;
    for (int line = 0; line < (int)e->lineStarts->size() && s.hit < 0; ++line) {
      // The line's first word stands for the whole line: its baseline is extended without end, and
      // lines more than one font size away are skipped.
      PageWord* w = wordAt(e, (*e->lineStarts)[line]);
      int n = w->length;
      double size = w->fontSize;
      double d = DistanceToLineThrough(px, py, w->xs[0], w->ys[0], w->xs[n], w->ys[n]);
      if (!(d <= size)) continue;
      if (candidate < 0 || d < candidateD) {
        candidate = line;
        candidateD = d;
      }
      // The point must also be near both the descent and the ascent line. For size 10 that means
      // within 10 of the baseline and 12 of each of the others.
      if (edgeLineDistance(w, w->descentXs, w->descentYs, px, py) <= 1.2 * size &&
          edgeLineDistance(w, w->ascentXs, w->ascentYs, px, py) <= 1.2 * size) {
        searchLine(e, line, px, py, &s);
      }
    }
    // When no line passed the stricter test with a word in reach, the line with the closest
    // baseline gets a search of its own.
    if (s.hit < 0 && s.nearest < 0 && candidate >= 0) searchLine(e, candidate, px, py, &s);
    int chosen = s.hit >= 0 ? s.hit : s.nearest;
    if (chosen >= 0) {
      PageWord* w = wordAt(e, chosen);
      position->word = chosen;
      position->ch = nearestEdge(w, px, py);
      if (caret) caretLine(box, rotate, w, position->ch, caret);
      found = true;
    }
  }
  UnlockPageText();
  return found;
}

int CTextService::GetCaretRect(int page, TextPosition* position, double* caret) {
  if (page < 1 || page > pageCount || !position || !caret) return 0;
  CTextPageCacheEntry* e = LockPageText(page, true, true, true);
  double box[4];
  int rotate, answer = 0;
  int count = wordCount(e);
  if (count > 0 && pageGeometry(page, true, box, &rotate)) {
    // The position is corrected in place, so the caller gets back the place the caret was really
    // drawn at.
    if (position->word < 0) position->word = 0;
    if (position->word > count - 1) position->word = count - 1;
    PageWord* w = wordAt(e, position->word);
    if (position->ch < 0) position->ch = 0;
    if (position->ch > w->length) position->ch = w->length;
    caretLine(box, rotate, w, position->ch, caret);
    answer = 1;
  }
  UnlockPageText();
  return answer;
}

// The caret is both input and output: the middle of the line it holds on entry is the point to
// stay close to, and on success it receives the new line. The caller must hold the lock. On 0,
// position and caret are unchanged.
int CTextService::nearestOnLine(CTextPageCacheEntry* e, int page, int line, TextPosition* position,
                                double* caret) {
  double box[4];
  int rotate;
  if (!e || !e->lineStarts || line < 0 || line >= (int)e->lineStarts->size() ||
      !pageGeometry(page, true, box, &rotate)) {
    return 0;
  }
  double tx, ty;
  PageToTextSpace(box, rotate, (caret[0] + caret[2]) / 2, (caret[1] + caret[3]) / 2, &tx, &ty);
  int best = -1;
  double bestD = 0;
  for (int i = (*e->lineStarts)[line]; i < lineEndOf(e, line); ++i) {
    PageWord* w = wordAt(e, i);
    // A word is judged by the closer of its two baseline ends; the exact character edge is picked
    // afterwards within the winning word.
    double a = AxisDistance(tx, ty, w->xs[0], w->ys[0]);
    double b = AxisDistance(tx, ty, w->xs[w->length], w->ys[w->length]);
    if (best < 0 || a < bestD || b < bestD) {
      best = i;
      bestD = std::fmin(a, b);
    }
  }
  if (best < 0) return 0;
  PageWord* w = wordAt(e, best);
  position->word = best;
  position->ch = nearestEdge(w, tx, ty);
  caretLine(box, rotate, w, position->ch, caret);
  return 1;
}

int CTextService::NearestPositionOnLine(int page, int line, TextPosition* position, double* caret) {
  if (!lock || page < 1 || page > pageCount || !position || !caret) return 0;
  std::lock_guard<std::recursive_mutex> guard(*lock);
  // Looks in the map directly rather than through Find, so the order of use stays as it is.
  // Nothing is extracted: a page not already held answers 0.
  CTextPageCacheEntry* e = cache ? (CTextPageCacheEntry*)cache->map->lookup(page) : nullptr;
  if (!e && uncachedEntry && uncachedEntry->pageNumber == page) e = uncachedEntry;
  return nearestOnLine(e, page, line, position, caret);
}

// Turns the key into a move along the text, applies it to the position, then clamps and redraws
// the caret. The answer is 1 after a move on the page, -1 or 2147483647 when it left the page, and
// 0 on failure. For line moves the caret must hold the present caret line on entry.
int CTextService::MoveTextPosition(int page, TextPosition* position, double* caret, int dx, int dy) {
  if (page < 1 || page > pageCount || !position || !caret) return 0;
  CTextPageCacheEntry* e = LockPageText(page, true, true, true);
  int count = wordCount(e);
  int result = 0;
  // Only records the outcome and does not return from the method, so later steps are held off by
  // done. The caret keeps its old value when the page is left.
  auto leave = [&](TextPosition at, int answer) {
    *position = at;
    result = answer;
  };
  if (count == 0) {
    if (dx < 0 || dy < 0) {
      leave(kBeforePageStart, -1);
    } else {
      leave(kAfterPageEnd, kTextPositionMax);
    }
    UnlockPageText();
    return result;
  }
  // Lets a move start from the markers outside the page: before the start becomes word 0,
  // character 0, and past the end becomes the last word's end once clamped below.
  if (position->word < 0) *position = {0, 0};
  if (position->word >= count) *position = {count - 1, kTextPositionMax};
  // A character index past the word's end means its end; clamping also keeps the arithmetic
  // below from overflowing.
  int n0 = wordAt(e, position->word)->length;
  if (position->ch < 0) position->ch = 0;
  if (position->ch > n0) position->ch = n0;

  // Keys follow the direction of the text.
  int r = wordAt(e, position->word)->rotation;
  // Rounds to a quarter turn for angles less than 5 degrees off: 88 gives 93 / 90 = 1. 358 gives
  // 4, which matches no case and so acts like upright text. Other slants leave the keys as they
  // are.
  int q = (r + 5) / 90;
  if (r % 90 < 5 || r % 90 > 85) {
    // At a quarter turn the axes trade places: dy = 1 becomes dx = 1, a character move, and dx = 1
    // becomes dy = -1, a line move.
    if (q == 1) {
      if (dy != 0) {
        dx = dy;
        dy = 0;
      } else {
        dy = -dx;
        dx = 0;
      }
    } else if (q == 2) {
      dx = -dx;
    } else if (q == 3) {
      // The opposite quarter turn reverses both signs: dy = 1 becomes dx = -1, and dx = 1 becomes
      // dy = 1.
      if (dy != 0) {
        dx = -dy;
        dy = 0;
      } else {
        dy = dx;
        dx = 0;
      }
    }
  }

  bool done = false;
  if (dy != 0 && dx == 0 && e->lineStarts && !e->lineStarts->empty()) {
    // Starts at the last line because the loop tests only lines that have a successor.
    int lineCount = (int)e->lineStarts->size(), current = lineCount - 1;
    for (int i = 0; i + 1 < lineCount; ++i) {
      if ((*e->lineStarts)[i] <= position->word && position->word < (*e->lineStarts)[i + 1]) {
        current = i;
        break;
      }
    }
    // Added in 64 bits so that an extreme dy cannot wrap round into a valid line.
    long long target = (long long)current + dy;
    if (target < 0) {
      leave(kBeforePageStart, -1);
      done = true;
    } else if (target >= lineCount) {
      leave(kAfterPageEnd, kTextPositionMax);
      done = true;
    } else {
      nearestOnLine(e, page, (int)target, position, caret);
    }
  } else if (dx == 1 || dx == -1) {
    int ch = position->ch + dx;
    if (ch < 0) {
      if (position->word == 0) {
        leave(kBeforePageStart, -1);
        done = true;
      } else {
        PageWord* prev = wordAt(e, --position->word);
        // If a space or line end separates the words, the previous word's end is a place of its
        // own. If they touch, it is where the caret already stands, so the step goes one further:
        // to 3 in a word of 4.
        position->ch = (prev->flags & (WordSpaceAfter | (int)WordLineEnd)) ? prev->length : prev->length - 1;
      }
    } else if (ch > wordAt(e, position->word)->length) {
      // The end of a word that touches the next is the same place as the next word's start.
      PageWord* left = wordAt(e, position->word);
      position->ch = (left->flags & (WordSpaceAfter | (int)WordLineEnd)) ? 0 : 1;
      // This may step past the last word; the check against count below turns that into leaving
      // the page.
      ++position->word;
    } else {
      position->ch = ch;
    }
  } else if (dx == 2 || dx == -2) {
    // Forward goes to the start of the next word, backward to the end of the previous one, the
    // maximum being clamped to its length below. From word 7 that is the start of 8 or the end of
    // 6.
    position->word += dx / 2;
    position->ch = dx > 0 ? 0 : kTextPositionMax;
  }
  if (!done) {
    double box[4];
    int rotate;
    if (position->word < 0) {
      leave(kBeforePageStart, -1);
    } else if (position->word >= count) {
      leave(kAfterPageEnd, kTextPositionMax);
    } else if (pageGeometry(page, true, box, &rotate)) {
      PageWord* w = wordAt(e, position->word);
      if (position->ch < 0) position->ch = 0;
      if (position->ch > w->length) position->ch = w->length;
      caretLine(box, rotate, w, position->ch, caret);
      result = 1;
    }
  }
  UnlockPageText();
  return result;
}
