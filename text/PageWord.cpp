/*
 * Holds a word's characters and their geometry in parallel arrays, and searches, reverses and
 * measures them. A word is built from its first character's style but starts empty, so that
 * character must still be passed to addChar. Baseline points have one entry more than the
 * characters, because entry i is the start of character i and the last one is the word's end;
 * addChar, reverse and WordCaretEdge all depend on this. Searches read only the characters, within
 * one word or across the joint with the next.
 */
#include "text/PageWord.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"
#include "text/PageText.h"

namespace {

// Thai presentation forms that a few fonts map their marks to, from U+F701.
const uint16_t thaiForms[27] = {0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C,
                                0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0xF70F, 0x0E31, 0x0E4D, 0x0E47,
                                0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E38, 0x0E39, 0x0E3A, 0x0E33};

void includePoint(PageWord* w, double x, double y) {
  if (x < w->xMin) w->xMin = x;
  if (x > w->xMax) w->xMax = x;
  if (y < w->yMin) w->yMin = y;
  if (y > w->yMax) w->yMax = y;
}

// Takes in the ascent and descent points at both the start and the end of the advance, so the box
// also covers slanted or rotated glyphs.
void includeCharBox(PageWord* w, const PageChar& c) {
  double ax = c.x + c.ascentDx, ay = c.y + c.ascentDy;
  double dx = c.x + c.descentDx, dy = c.y + c.descentDy;
  includePoint(w, ax, ay);
  includePoint(w, dx, dy);
  includePoint(w, ax + c.dx, ay + c.dy);
  includePoint(w, dx + c.dx, dy + c.dy);
}

template <typename T>
void reverseArray(T* a, int n) {
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    T t = a[i];
    a[i] = a[j];
    a[j] = t;
  }
}

}  // namespace

PageWord::PageWord(const PageChar& c)
    : flags(c.vertical ? WordVertical : 0),
      xs(nullptr),
      ys(nullptr),
      descentXs(nullptr),
      descentYs(nullptr),
      ascentXs(nullptr),
      ascentYs(nullptr),
      rotation(DirectionDegrees(c.dx, c.dy)),
      chars(nullptr),
      firstCharIndex(c.index),
      charCodeCount(0),
      length(0),
      capacity(0),
      font(c.font),
      fontSize(c.fontSize),
      next(nullptr),
      colorR(c.colorR),
      colorG(c.colorG),
      colorB(c.colorB),
      renderMode(c.renderMode),
      lineWidth(c.lineWidth) {
  // An inverted infinite box lets the first point set all four edges, with no special case for an
  // empty word.
  xMin = yMin = INFINITY;
  xMax = yMax = -INFINITY;
  includeCharBox(this, c);
}

PageWord::~PageWord() {
  std::free(xs);
  std::free(ys);
  std::free(descentXs);
  std::free(descentYs);
  std::free(ascentXs);
  std::free(ascentYs);
  std::free(chars);
}

// All arrays share one capacity and must grow together. The baseline arrays get an extra slot for
// the end edge: 16 characters need 17 points.
void PageWord::grow() {
  capacity += 16;
  xs = (double*)memReallocArray(xs, capacity + 1, sizeof(double));
  ys = (double*)memReallocArray(ys, capacity + 1, sizeof(double));
  descentXs = (double*)memReallocArray(descentXs, capacity, sizeof(double));
  descentYs = (double*)memReallocArray(descentYs, capacity, sizeof(double));
  ascentXs = (double*)memReallocArray(ascentXs, capacity, sizeof(double));
  ascentYs = (double*)memReallocArray(ascentYs, capacity, sizeof(double));
  chars = (uint32_t*)memReallocArray(chars, capacity, sizeof(uint32_t));
}

void PageWord::addChar(const PageChar& c, uint32_t u) {
  if (length == capacity) grow();
  if (u == 0x2219) {
    u = 0x00B7;
  } else if (u == 0xFFFD || u < 0x20) {
    u = 0x20;
  }
  // A mark is mapped only when it follows a character of the Thai block; elsewhere the private-use
  // value stays. The range holds 27 values, matching the table, so U+F705 reads entry 4.
  if (length > 0 && (chars[length - 1] & 0xFFFF) >= 0x0E00 && (chars[length - 1] & 0xFFFF) <= 0x0E7F &&
      u >= 0xF701 && u <= 0xF71B) {
    u = thaiForms[u - 0xF701];
  }
  chars[length] = u;
  // The first character already set the rotation in the constructor. Once -1, it stays so, because
  // the guard skips the comparison.
  if (length > 0 && rotation >= 0 && std::abs(DirectionDegrees(c.dx, c.dy) - rotation) > 1) {
    rotation = -1;
  }
  if (length > 0 && c.dx == 0 && c.dy == 0) {
    // A zero-width mark: past the word's end it extends the word, inside it takes the end slot.
    if (AxisDistance(xs[0], ys[0], c.x, c.y) - AxisDistance(xs[0], ys[0], xs[length], ys[length]) > 0) {
      xs[length] = xs[length + 1] = c.x;
      ys[length] = ys[length + 1] = c.y;
    } else {
      // The end edge moves up a slot before the mark takes its place, so the last entry remains
      // the word's end: edges 0, 10 with a mark at 8 become 0, 8, 10.
      xs[length + 1] = xs[length];
      ys[length + 1] = ys[length];
      xs[length] = c.x;
      ys[length] = c.y;
    }
  } else {
    // Overwrites the previous character's end with this one's origin, so any gap between them
    // belongs to the previous character.
    xs[length] = c.x;
    ys[length] = c.y;
    xs[length + 1] = c.x + c.dx;
    ys[length + 1] = c.y + c.dy;
  }
  descentXs[length] = c.x + c.descentDx;
  descentYs[length] = c.y + c.descentDy;
  ascentXs[length] = c.x + c.ascentDx;
  ascentYs[length] = c.y + c.ascentDy;
  includeCharBox(this, c);
  // WordStartsSpaced is settled by the first character alone, while WordSpaceAfter follows the
  // latest one. This must run before length is raised.
  if (length == 0) {
    if (c.spaced) flags |= WordStartsSpaced | WordSpaceAfter;
  } else if (c.spaced) {
    flags |= WordSpaceAfter;
  } else {
    flags &= ~WordSpaceAfter;
  }
  ++length;
}

int PageWord::getText(uint16_t* buffer, int cap) const {
  if (!buffer) return length;
  int n = length < cap ? length : cap;
  if (n < 0) n = 0;
  for (int i = 0; i < n; ++i) buffer[i] = (uint16_t)chars[i];
  // The terminator is written only if a slot is left, so a caller wanting one passes at least
  // length + 1. A cap of zero or less writes nothing.
  if (n < cap) buffer[n] = 0;
  return n;
}

namespace {

// Compares the full 32-bit character, so one above U+FFFF matches no pattern unit. Case folding
// covers a to z only: 'a' (97) meets 'A' (65).
bool sameUnit(uint32_t w, uint16_t p, bool ignoreCase) {
  if (p == w) return true;
  return ignoreCase && w >= 'a' && w <= 'z' && p == w - 32;
}

bool equalAt(const uint32_t* chars, int k, const uint16_t* pattern, int n, bool ignoreCase) {
  for (int i = 0; i < n; ++i) {
    if (!sameUnit(chars[k + i], pattern[i], ignoreCase)) return false;
  }
  return true;
}

// Unlike sameUnit, folding here follows the C locale for values below 256, and a lowercase letter
// then matches only its uppercase form.
bool sameJoinedUnit(uint16_t w, uint16_t p, bool ignoreCase) {
  if (ignoreCase && w < 256 && std::islower(w)) return p == std::toupper(w);
  return p == w;
}

}  // namespace

int PageWord::match(const uint16_t* pattern, int n, bool wholeWord, bool ignoreCase, int anchor,
                    int from) const {
  // Ensures that length - n is not negative for the suffix and scan cases below. The suffix of
  // "sing" for a three-unit pattern starts at 1.
  if (n < 0 || (wholeWord && length != n) || length < n) return -1;
  if (anchor < 0 || (anchor == 0 && wholeWord)) return equalAt(chars, 0, pattern, n, ignoreCase) ? 0 : -1;
  if (anchor > 0) return equalAt(chars, length - n, pattern, n, ignoreCase) ? length - n : -1;
  for (int k = from < 0 ? 0 : from; k <= length - n; ++k) {
    if (equalAt(chars, k, pattern, n, ignoreCase)) return k;
  }
  return -1;
}

int PageWord::matchAcross(const uint16_t* pattern, int n, bool wholeWord, bool ignoreCase, int anchor,
                          const PageWord* nextWord, int from) const {
  if (!nextWord || n < 0) return -1;
  // d counts the characters of this word that stay in the joined sequence. "co-" followed by "op"
  // gives d = 2 and four characters in all, so "COOP" matches at 0 when case is ignored. A word
  // that is only a hyphen keeps it.
  int d = length;
  if (length > 1) {
    uint32_t last = chars[length - 1];
    if (last == 0x00AD) {
      d = length - 1;
    } else if (last == 0x002D && IsAlphabeticLetter(chars[length - 2] & 0xFFFF) && nextWord->length > 0 &&
               IsAlphabeticLetter(nextWord->chars[0])) {
      d = length - 1;
    }
  }
  // Added in 64 bits so that the sum of two int lengths cannot overflow before it is compared with
  // n.
  long long total = (long long)d + nextWord->length;
  if ((wholeWord && total != n) || total < n) return -1;
  int t = (int)total;
  auto at = [&](int k) -> uint16_t { return (uint16_t)(k < d ? chars[k] : nextWord->chars[k - d]); };
  auto equal = [&](int k) {
    for (int i = 0; i < n; ++i) {
      if (!sameJoinedUnit(at(k + i), pattern[i], ignoreCase)) return false;
    }
    return true;
  };
  if (anchor < 0 || (anchor == 0 && wholeWord)) return equal(0) ? 0 : -1;
  if (anchor > 0) return equal(t - n) ? t - n : -1;
  if (from > t - n) return -1;
  for (int k = from < 0 ? 0 : from; k <= t - n; ++k) {
    if (equal(k)) return k;
  }
  return -1;
}

void PageWord::reverse() {
  // Ascent and descent points relative to their baseline start, so they follow the new order.
  for (int i = 0; i < length; ++i) {
    ascentXs[i] -= xs[i];
    ascentYs[i] -= ys[i];
    descentXs[i] -= xs[i];
    descentYs[i] -= ys[i];
  }
  reverseArray(chars, length);
  reverseArray(ascentXs, length);
  reverseArray(ascentYs, length);
  reverseArray(descentXs, length);
  reverseArray(descentYs, length);
  // One more entry than the characters, so old ends become new starts: edges 0, 10, 30 turn into
  // 30, 10, 0. A word without characters has no arrays yet.
  if (xs) {
    reverseArray(xs, length + 1);
    reverseArray(ys, length + 1);
  }
  for (int i = 0; i < length; ++i) {
    ascentXs[i] += xs[i];
    ascentYs[i] += ys[i];
    descentXs[i] += xs[i];
    descentYs[i] += ys[i];
  }
  // The two spacing flags trade places, since the word's start is now its end. A second call
  // restores the order but leaves WordReversed set.
  uint16_t spacedBits = flags & (WordStartsSpaced | WordSpaceAfter);
  flags = (uint16_t)((flags & ~(WordStartsSpaced | WordSpaceAfter)) | WordReversed);
  if (spacedBits & WordStartsSpaced) flags |= WordSpaceAfter;
  if (spacedBits & WordSpaceAfter) flags |= WordStartsSpaced;
}

// The list borrows the words, so the PageText must outlive its use. It stays empty for a null text
// or one that does not keep words.
PageWordList::PageWordList(PageText* text) : words(new PtrList()) {
  if (!text || !text->keepWords) return;
  for (PageWord* w = text->firstWord; w; w = w->next) words->append(w);
}

PageWordList::~PageWordList() { delete words; }

// Digits are in none of these ranges, so matchAcross keeps the hyphen when "1-" is followed by
// "2".
bool IsAlphabeticLetter(uint32_t v) {
  static const uint32_t ranges[][2] = {{'a', 'z'},       {'A', 'Z'},       {0x00C0, 0x024F}, {0x0370, 0x03FF},
                                       {0x0400, 0x052F}, {0x0530, 0x058F}, {0x10A0, 0x10FF}, {0x1E00, 0x1FFF},
                                       {0x2C60, 0x2CFF}, {0x2D00, 0x2D2F}, {0x2DE0, 0x2DFF}, {0xA640, 0xA69F},
                                       {0xA720, 0xA7FF}, {0xFB00, 0xFB4F}};
  for (const auto& r : ranges) {
    if (v >= r[0] && v <= r[1]) return true;
  }
  return false;
}

void WordCaretEdge(const PageWord* w, int i, TPoint* top, TPoint* bottom) {
  *top = *bottom = {0, 0};
  if (!w || i < 0 || i > w->length) return;
  if (i < w->length) {
    *top = {w->ascentXs[i], w->ascentYs[i]};
    *bottom = {w->descentXs[i], w->descentYs[i]};
  } else if (i > 0) {
    // No character starts at this edge, so the last one's points are shifted by its advance: a
    // character from 20 to 28 with its ascent at 21 gives 29.
    int last = w->length - 1;
    double sx = w->xs[w->length] - w->xs[last], sy = w->ys[w->length] - w->ys[last];
    *top = {w->ascentXs[last] + sx, w->ascentYs[last] + sy};
    *bottom = {w->descentXs[last] + sx, w->descentYs[last] + sy};
  }
}
