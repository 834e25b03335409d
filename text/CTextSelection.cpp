/*
 * Builds up a page selection: word and character ranges, highlight quads with their baselines, and
 * the UTF-16 text. AddQuad compares a new quad only with the last one, so quads have to arrive in
 * reading order for a line to become one shape. The quads, baselines and directions lists share
 * one index and grow together. Text goes through AppendText, which asks ReserveText for room and
 * then cuts to whatever room there is.
 */
#include "text/CTextSelection.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/document/geometry/LineGeometry.h"
#include "text/PageWord.h"

namespace {

// The text of one selection never grows beyond this many UTF-16 units.
const long long maxTextUnits = 1 << 28;

// The list must not be empty, which OrderTextRange checks. The word is clamped first because the
// character limit is that word's length.
void clampPlace(int* word, int* ch, const PtrList* words) {
  if (*word < 0) *word = 0;
  if (*word > words->length - 1) *word = words->length - 1;
  int n = ((const PageWord*)words->items[*word])->length;
  if (*ch < 0) *ch = 0;
  if (*ch > n) *ch = n;
}

// Turns the origin about (ox, oy), but u and v are directions and are only turned, not shifted.
// The old ux and vx are kept because the y parts still need them. At 90 degrees u = (0, 10)
// becomes (-10, 0).
void rotateAbout(double ox, double oy, double angle, CParallelogram* q) {
  double c = std::cos(angle), s = std::sin(angle);
  double dx = q->x - ox, dy = q->y - oy;
  q->x = ox + dx * c - dy * s;
  q->y = oy + dx * s + dy * c;
  double ux = q->ux, vx = q->vx;
  q->ux = ux * c - q->uy * s;
  q->uy = ux * s + q->uy * c;
  q->vx = vx * c - q->vy * s;
  q->vy = vx * s + q->vy * c;
}

}  // namespace

void OrderTextRange(TextRange* r, const PtrList* words) {
  // Without words there is nothing to clamp to, so the range stays as given. Otherwise a backward
  // range such as (5, 2) to (3, 1) comes out as (3, 1) to (5, 2).
  if (!words || words->length == 0) return;
  clampPlace(&r->startWord, &r->startChar, words);
  clampPlace(&r->endWord, &r->endChar, words);
  if (r->endWord < r->startWord || (r->endWord == r->startWord && r->endChar < r->startChar)) {
    TextRange swapped = {r->endWord, r->endChar, r->startWord, r->startChar};
    *r = swapped;
  }
}

CTextSelection::CTextSelection(int page)
    : baselines(new PtrList()),
      quads(new PtrList()),
      ranges(new PtrList()),
      textCapacity(0),
      textLength(0),
      text(nullptr),
      pageNumber(page),
      anchor{0, 0, 0, 0},
      words(new PtrList()) {}

CTextSelection::CTextSelection(int page, int startWord, int startChar, int endWord, int endChar)
    : CTextSelection(page) {
  // The anchor keeps the places exactly as passed, neither clamped nor ordered. The range is a
  // separate copy, so ordering it later leaves the anchor alone.
  anchor = {startWord, startChar, endWord, endChar};
  AddRange(startWord, startChar, endWord, endChar);
}

CTextSelection::~CTextSelection() {
  for (int i = 0; i < quads->length; ++i) delete (CParallelogram*)quads->items[i];
  for (int i = 0; i < baselines->length; ++i) delete (TextBaseline*)baselines->items[i];
  for (int i = 0; i < ranges->length; ++i) delete (TextRange*)ranges->items[i];
  delete quads;
  delete baselines;
  delete ranges;
  // Only the list is deleted, since the words belong to the page's text. The text buffer comes
  // from realloc and so needs free.
  delete words;
  std::free(text);
}

void CTextSelection::ReserveText(int extra) {
  // Computed in 64 bits so that a large request cannot overflow. From an empty buffer, 5000 units
  // give a capacity of 8192.
  long long needed = (long long)textLength + (extra > 0 ? extra : 0);
  if (textCapacity >= needed) return;
  long long capacity = textCapacity;
  while (capacity < needed) capacity += 4096;
  if (capacity > maxTextUnits) return;
  uint16_t* grown = (uint16_t*)std::realloc(text, (size_t)capacity * sizeof(uint16_t));
  if (!grown) return;
  // The first allocation is terminated at once, so the text is a valid empty string before
  // anything is appended.
  if (!text) grown[0] = 0;
  text = grown;
  textCapacity = (int)capacity;
}

int CTextSelection::AppendText(const uint16_t* chars, int count, bool newLine, bool space) {
  // Counts the terminator and the separator too: 3 characters on a new line ask for 3 + 1 + 2 = 6
  // units.
  long long extra = (long long)(count > 0 ? count : 0) + 1 + (newLine ? 2 : 0) + (space ? 1 : 0);
  ReserveText(extra > maxTextUnits ? (int)maxTextUnits : (int)extra);
  if (!text) return textLength;
  // One unit is held back for the terminator. If the buffer could not grow, CR LF is written whole
  // or not at all, and the characters are cut to the remaining room.
  int room = textCapacity - textLength - 1;
  if (newLine && room >= 2) {
    text[textLength++] = 13;
    text[textLength++] = 10;
  } else if (space && room >= 1) {
    text[textLength++] = 32;
  }
  room = textCapacity - textLength - 1;
  int n = count < room ? count : room;
  if (n > 0) {
    std::memcpy(text + textLength, chars, (size_t)n * sizeof(uint16_t));
    textLength += n;
  }
  text[textLength] = 0;
  return textLength;
}

int CTextSelection::AddRange(int startWord, int startChar, int endWord, int endChar) {
  ranges->append(new TextRange{startWord, startChar, endWord, endChar});
  return ranges->length;
}

TextRange* CTextSelection::GetRange(int index) const {
  // The selection keeps ownership of the returned range, and changes made through the pointer
  // change the selection.
  if (!ranges || index < 0 || index >= ranges->length) return nullptr;
  return (TextRange*)ranges->items[index];
}

int CTextSelection::GetBoundingBox(double* box) const {
  box[0] = box[1] = box[2] = box[3] = 0;
  for (int i = 0; i < quads->length; ++i) {
    const CParallelogram* q = (const CParallelogram*)quads->items[i];
    double xs[4] = {q->x, q->x + q->vx, q->x + q->vx + q->ux, q->x + q->ux};
    double ys[4] = {q->y, q->y + q->vy, q->y + q->vy + q->uy, q->y + q->uy};
    for (int k = 0; k < 4; ++k) {
      // The very first corner seeds all four sides; starting from the zeros would stretch the box
      // to the page origin. All four corners count because in a slanted quad any of them may be
      // the outermost.
      if ((i == 0 && k == 0) || xs[k] < box[0]) box[0] = xs[k];
      if ((i == 0 && k == 0) || ys[k] < box[1]) box[1] = ys[k];
      if ((i == 0 && k == 0) || xs[k] > box[2]) box[2] = xs[k];
      if ((i == 0 && k == 0) || ys[k] > box[3]) box[3] = ys[k];
    }
  }
  return 1;
}

bool MergeHorizontalQuad(CParallelogram* l, const CParallelogram* n) {
  // The heights may differ by less than the smaller one: 10 and 19 pass, 10 and 20 do not. A zero
  // or negative height always fails. All tests come before the first write, so a refusal leaves l
  // unchanged.
  if (!(std::fabs(n->uy - l->uy) < std::fmin(l->uy, n->uy))) return false;
  double lMid = l->y + l->uy / 2, nMid = n->y + n->uy / 2;
  if (!(n->y <= lMid && lMid <= n->y + n->uy && l->y <= nMid && nMid <= l->y + l->uy)) return false;
  double gap = PointDistance(l->x + l->vx, l->y + l->vy, n->x, n->y);
  // The run may continue after a gap of up to 1.5 times n's height, so less than 15 units for text
  // 10 high.
  if (!(gap < 1.5 * std::hypot(n->ux, n->uy))) return false;
  l->vx = n->x + n->vx - l->x;
  double low = std::fmin(l->y, n->y);
  // The new height reads the old l->y, so the origin moves only afterwards. Spans 100 to 110 and
  // 98 to 110 give y = 98 and uy = 12.
  l->uy = std::fmax(n->y + n->uy, l->y + l->uy) - low;
  l->y = low;
  // Differing slants cannot share one u, so the result becomes upright and is widened by n's lean.
  // With l at 0, n at 50, vx 40 and ux 3, vx becomes 90 + 3 = 93.
  if (l->ux != n->ux) {
    l->vx += n->ux;
    l->ux = 0;
  }
  return true;
}

// The horizontal merge with the axes exchanged: u now gives the width across the line and v runs
// along y. Both ux must be positive to pass the size test.
bool MergeVerticalQuad(CParallelogram* l, const CParallelogram* n) {
  if (!(std::fabs(n->ux - l->ux) < std::fmin(l->ux, n->ux))) return false;
  double lMid = l->x + l->ux / 2, nMid = n->x + n->ux / 2;
  if (!(n->x <= lMid && lMid <= n->x + n->ux && l->x <= nMid && nMid <= l->x + l->ux)) return false;
  double gap = PointDistance(l->x + l->vx, l->y + l->vy, n->x, n->y);
  if (!(gap < 1.5 * std::hypot(n->ux, n->uy))) return false;
  l->vy = n->y + n->vy - l->y;
  double left = std::fmin(l->x, n->x);
  l->ux = std::fmax(n->x + n->ux, l->x + l->ux) - left;
  l->x = left;
  if (l->uy != n->uy) {
    l->vy += n->uy;
    l->uy = 0;
  }
  return true;
}

int CTextSelection::AddQuad(CParallelogram* quad, TextBaseline* baseline, bool noMerge, int direction,
                            bool skipAngleCheck, PageWord* word) {
  if (!quad) {
    if (word) words->append(word);
    delete baseline;
    return quads->length;
  }
  bool merged = false;
  // Text of different directions is never joined. directions.back() is valid here because the list
  // is as long as quads.
  if (!noMerge && quads->length > 0 && directions.back() == direction) {
    CParallelogram* last = (CParallelogram*)quads->items[quads->length - 1];
    if (direction == 0 && last->vy == 0 && quad->vy == 0) {
      merged = MergeHorizontalQuad(last, quad);
    } else if (direction == 1 && last->vx == 0 && quad->vx == 0) {
      merged = MergeVerticalQuad(last, quad);
    } else {
      // Slanted text: turn both onto the horizontal about the last quad's origin, merge there.
      double a = AngleOfVector(last->vx, last->vy);
      // Without skipAngleCheck the two runs may differ by at most one degree.
      bool along = skipAngleCheck || std::fabs(AngleDifference(AngleOfVector(quad->vx, quad->vy), a)) <=
                                         3.14159265358979323846 / 180;
      if (along) {
        // The merge works on copies, so a refused one leaves the last quad unturned. The pivot
        // stays the last quad's old origin until the result has been turned back.
        CParallelogram l = *last, n = *quad;
        rotateAbout(last->x, last->y, -a, &l);
        rotateAbout(last->x, last->y, -a, &n);
        if (MergeHorizontalQuad(&l, &n)) {
          rotateAbout(last->x, last->y, a, &l);
          *last = l;
          merged = true;
        }
      }
    }
  }
  if (merged) {
    TextBaseline* lastBaseline = (TextBaseline*)baselines->items[baselines->length - 1];
    if (baseline) {
      // Only the end point moves, so the baseline still starts where the first merged run did.
      lastBaseline->x2 = baseline->x2;
      lastBaseline->y2 = baseline->y2;
    }
    delete quad;
    delete baseline;
  } else {
    quads->append(quad);
    // A missing baseline is stored as zeros to keep the index shared with quads.
    baselines->append(baseline ? baseline : new TextBaseline{0, 0, 0, 0});
    directions.push_back(direction);
  }
  if (word) words->append(word);
  return quads->length;
}
