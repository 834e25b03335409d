/*
 * Turns the characters drawn on a page into words. updateFont sets the font and size that addChar
 * stamps on later characters; addChar gathers characters into runs that share a line, merging
 * accents with their base letters, and finishRun drops repeated glyphs before it files a run.
 * endPage then feeds the filed runs through addCharToWord, which cuts them into a linked list of
 * words, and frees them. The methods share currentRun, lastChar and currentWord, so lastChar has
 * to be reset whenever the character it points to is freed.
 */
#include "text/PageText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/font/Gfx8BitFont.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "text/TextLayoutMath.h"

namespace {

const double pi = 3.14159265358979323846;

// Direction tests for the first of two vectors. A zero vector counts as horizontal here, while the
// looser tests for the second vector let a tiny one pass as either direction.
bool firstHorizontal(double ax, double ay) { return ay == 0 || (ax > ay && ay < 0.001 && ax > 10 * ay); }
bool firstVertical(double ax, double ay) { return ay > ax && (ax == 0 || (ax <= 0.001 && ay > 10 * ax)); }
bool secondHorizontal(double ax, double ay) {
  return ay == 0 || (ax < 0.001 && ay < 0.001) || (ax > ay && ay < 0.001 && ax > 10 * ay);
}
bool secondVertical(double ax, double ay) {
  return ax == 0 || (ax < 0.001 && ay < 0.001) || (ay > ax && ax <= 0.001 && ay > 10 * ax);
}

// The duplicate-removal mode of a run: 0 horizontal, 1 vertical, -1 oblique.
int duplicateMode(const PageChar* c) {
  // The cross component only has to be under a tenth of the main one: an advance of (10, 0.5)
  // still counts as horizontal here, although firstHorizontal turns it down.
  double ax = std::fabs(c->dx), ay = std::fabs(c->dy);
  if (ax > ay && (ay < 0.001 || ax > 10 * ay)) return 0;
  if (ay > ax && ax <= 0.001 && ay > 10 * ax) return 1;
  return -1;
}

bool isDuplicateChar(const PageChar* a, const PageChar* b, int mode) {
  if (a->unicodeLength != b->unicodeLength) return false;
  for (int i = 0; i < a->unicodeLength; ++i) {
    if (a->unicode[i] != b->unicode[i]) return false;
  }
  // Copies must lie within a fifth of the advance, so glyphs 10 wide match up to 2 apart; real
  // double letters sit a full advance apart and stay.
  if (mode == 0) return std::fabs(a->x - b->x) <= 0.2 * a->dx;
  if (mode == 1) return std::fabs(a->y - b->y) <= 0.2 * a->dy;
  return std::fabs(a->x - b->x) <= 0.2 * a->dx && std::fabs(a->y - b->y) < 0.2 * a->dy;
}

bool isDiacritic(uint32_t u) {
  // Covers the modifier letters and combining marks, plus the spacing accents found among the
  // ASCII and Latin-1 characters.
  return (u >= 0x02B0 && u <= 0x036F) || u == 0x5E || u == 0x60 || u == 0x7E || u == 0xA8 || u == 0xAF ||
         u == 0xB4;
}

double vectorLength(double dx, double dy) { return AxisDistance(0, 0, dx, dy); }

// The character seen turned a quarter: a horizontal glyph as one of a vertical column.
PageChar rotatedView(const PageChar& c) {
  if (c.vertical) return c;
  PageChar r = c;
  // The origin moves to the ascent corner and the advance runs down to the descent corner. A glyph
  // at (100, 200) with advance (10, 0), ascent (0, -8) and descent (0, 2) becomes one at (100,
  // 192) with advance (0, 10) and ascent (10, 0).
  r.x = c.x + c.ascentDx;
  r.y = c.y + c.ascentDy;
  r.dx = c.descentDx - c.ascentDx;
  r.dy = c.descentDy - c.ascentDy;
  r.ascentDx = c.dx;
  r.ascentDy = c.dy;
  r.descentDx = r.descentDy = 0;
  r.vertical = 1;
  return r;
}

// Two tests at right angles: the baselines must be closer than b's ascent, and the middles of the
// advances closer than half of b's width. Passing only the first would accept an accent over some
// other letter of the line.
bool accentTouches(const PageChar* a, const PageChar* b) {
  if (!SameTextLine(-1, 1, a->x, a->y, a->dx, a->dy, b->x, b->y, b->dx, b->dy,
                    vectorLength(b->ascentDx, b->ascentDy))) {
    return false;
  }
  return SameTextLine(-1, 1, a->x + a->dx / 2, a->y + a->dy / 2, a->ascentDx, a->ascentDy, b->x + b->dx / 2,
                      b->y + b->dy / 2, b->ascentDx, b->ascentDy, 0.5 * vectorLength(b->dx, b->dy));
}

bool singleDiacritic(const PageChar* c) { return c->unicodeLength == 1 && isDiacritic(c->unicode[0]); }

bool onLineOf(const PageChar* a, const PageChar* b, double fontSize) {
  return SameTextLine(-1, 1, a->x, a->y, a->dx, a->dy, b->x, b->y, b->dx, b->dy, 0.2 * fontSize);
}

// Decides which gap ends a word in addCharToWord: a narrow one when this is true, a wide one
// otherwise. Fonts of the Japanese and Chinese collections get the narrow limit only for values
// below 0x100; elsewhere Hangul has it too, and other values depend on whether the font's Unicode
// map looks Korean.
bool isSpacedScriptChar(GfxFont* font, uint32_t value) {
  if (!font || !font->isCIDFont()) return true;
  GfxCIDFont* cid = static_cast<GfxCIDFont*>(font);
  const ByteString* collection = cid->getCollection();
  if (collection && (strstr(collection->data, "Japan1") || strstr(collection->data, "GB1") ||
                     strstr(collection->data, "CNS1"))) {
    return (value & 0xFF00) == 0;
  }
  if ((value & 0xFF00) == 0) return true;
  if ((value >= 0xAC00 && value <= 0xD7AF) || (value >= 0x1100 && value <= 0x11FF) ||
      (value >= 0x3130 && value <= 0x318F)) {
    return true;
  }
  ToUnicodeMap* map = cid->getToUnicode();
  if (!map) return true;
  bool korean = map->looksKorean();
  map->release();
  return korean;
}

// The sort passes pointers to list slots, hence the extra dereference.
int compareCharSlots(const void* a, const void* b) {
  return ComparePageChars(*(PageChar* const*)a, *(PageChar* const*)b);
}

bool isWhitespace(const PageChar* c) {
  // A character without Unicode separates words just as a space does. addChar leaves this state
  // only for code 0, since other codes without text get 0xFFFD.
  if (c->unicodeLength == 0) return true;
  if (c->unicodeLength != 1) return false;
  uint32_t u = c->unicode[0];
  return u <= 0x20 || (u >= 0x2000 && u <= 0x200F);
}

// "ff", "fi", "fl", "ft", "IJ" or "ij" at the end of a word of two or more characters: a
// space glyph after it is a ligature's spacing, not a word break.
bool endsInLigaturePair(const PageWord* w) {
  if (w->length < 2) return false;
  uint32_t a = w->chars[w->length - 2], b = w->chars[w->length - 1];
  if (a == 'f') return b == 'f' || b == 'i' || b == 'l' || b == 't';
  return (a == 'I' && b == 'J') || (a == 'i' && b == 'j');
}

}  // namespace

// Tells whether point q with direction w lies on the line through p with direction v, closer than
// the tolerance. A mode of 0 or more fixes the direction of v; a negative one derives it from v.
// Axis-aligned pairs compare a single coordinate, which avoids the angle work.
bool SameTextLine(int mode, double angleTolerance, double px, double py, double vx, double vy, double qx,
                  double qy, double wx, double wy, double tolerance) {
  double ax = std::fabs(vx), ay = std::fabs(vy);
  int kind = mode;  // 0 horizontal, 1 vertical, -1 oblique
  if (mode < 0) kind = firstHorizontal(ax, ay) ? 0 : firstVertical(ax, ay) ? 1 : -1;
  double bx = std::fabs(wx), by = std::fabs(wy);
  if (kind == 0 && secondHorizontal(bx, by)) return std::fabs(qy - py) < tolerance;
  if (kind == 1 && secondVertical(bx, by)) return std::fabs(qx - px) < tolerance;
  // With a tolerance of 1 degree or less, an axis-aligned line never pairs with a slanted one. The
  // word tests pass 10 and go on to the angle comparison.
  if (kind >= 0 && angleTolerance <= 1) return false;
  double angleV = AngleOfVector(vx, vy);
  double difference = AngleDifference(angleV, AngleOfVector(wx, wy));
  if (std::fabs(difference) * 180 / pi > angleTolerance) return false;
  return TLine(px, py, angleV).DistanceTo(qx, qy) < tolerance;
}

// Orders characters along a's writing direction, in units of a's advance: with a at x 100, b at
// 120 and an advance of 10, d is -2 and a comes first. Dividing by the signed advance reverses the
// order for text that runs backwards. Differences within 0.01 count as the same place and fall
// back to the content index.
int ComparePageChars(const PageChar* a, const PageChar* b) {
  double d;
  if (std::fabs(a->dx) > std::fabs(a->dy)) {
    d = (a->x - b->x) / a->dx;
  } else if (a->dy != 0) {
    d = (a->y - b->y) / a->dy;
  } else {
    d = 0;  // a zero advance gives no direction: fall back to content order
  }
  if (d > 0.01) return 1;
  if (d < -0.01) return -1;
  return a->index > b->index ? 1 : a->index < b->index ? -1 : 0;
}

// Returns the single code point for base plus accent, or 0 when the table has none, and callers
// then keep the two characters apart. The spacing and combining forms of an accent share a column:
// 'e' is row 3 and 0x301 is column 1, which gives 0xE9.
uint32_t ComposeAccent(uint32_t base, uint32_t accent) {
  int cls;
  switch (accent) {
    case 0x60:
    case 0x2CB:
    case 0x300:
      cls = 0;
      break;
    case 0xB4:
    case 0x2CA:
    case 0x301:
      cls = 1;
      break;
    case 0x5E:
    case 0x2C6:
    case 0x302:
      cls = 2;
      break;
    case 0x7E:
    case 0x2DC:
    case 0x303:
      cls = 3;
      break;
    case 0xA8:
    case 0x308:
      cls = 4;
      break;
    case 0x2DA:
    case 0x30A:
      cls = 5;
      break;
    case 0xAF:
    case 0x2C9:
    case 0x304:
      cls = 6;
      break;
    case 0x2D8:
    case 0x306:
      cls = 7;
      break;
    default:
      return 0;
  }
  static const char bases[] = "AaEeIiOoUu";
  static const uint16_t table[10][8] = {
      {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x100, 0x102}, {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0x101, 0x103},
      {0xC8, 0xC9, 0xCA, 0x1EBC, 0xCB, 0, 0x112, 0x114},  {0xE8, 0xE9, 0xEA, 0x1EBD, 0xEB, 0, 0x113, 0x115},
      {0xCC, 0xCD, 0xCE, 0x128, 0xCF, 0, 0x12A, 0x12C},   {0xEC, 0xED, 0xEE, 0x129, 0xEF, 0, 0x12B, 0x12D},
      {0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0, 0x14C, 0x14E},    {0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0, 0x14D, 0x14F},
      {0xD9, 0xDA, 0xDB, 0x168, 0xDC, 0, 0x16A, 0x16C},   {0xF9, 0xFA, 0xFB, 0x169, 0xFC, 0, 0x16B, 0x16D}};
  for (int i = 0; i < 10; ++i) {
    if ((uint32_t)(unsigned char)bases[i] == base) return table[i][cls];
  }
  return 0;
}

// Reading order for image boxes: negative when a comes first. Boxes that do not overlap are
// ordered by row and then by x; overlapping ones go by how far their edges stick out and finally
// by their centres.
int CompareImageBoxValues(const PageImageBox& a, const PageImageBox& b) {
  bool apart = b.xMin > a.xMax || a.xMin > b.xMax || b.yMin > a.yMax || a.yMin > b.yMax;
  if (apart) {
    int smallerBottom = a.yMax < b.yMax ? a.yMax : b.yMax;
    int largerTop = a.yMin > b.yMin ? a.yMin : b.yMin;
    // Boxes whose vertical extents overlap count as one row. With a spanning y 0 to 50 and b
    // spanning 40 to 90, the smaller bottom 50 exceeds the larger top 40, so x decides.
    if (smallerBottom > largerTop || a.yMin == b.yMin) return a.xMin - b.xMin;
    return a.yMin - b.yMin;
  }
  // Widened before the multiplication so that the product of two large sides does not overflow an
  // int.
  long long areaA = (long long)(a.xMax - a.xMin) * (a.yMax - a.yMin);
  long long areaB = (long long)(b.xMax - b.xMin) * (b.yMax - b.yMin);
  if (areaA > areaB) {
    // For overlapping boxes, an edge must differ by more than 10 to decide the order; smaller
    // offsets fall through to the centres.
    if (a.yMin - b.yMin > 10 || a.xMin - b.xMin > 10) return 1;
    if (b.yMax - a.yMax > 10 || b.xMax - a.xMax > 10) return -1;
  } else {
    if (b.yMin - a.yMin > 10 || b.xMin - a.xMin > 10) return -1;
    if (a.yMax - b.yMax > 10 || a.xMax - b.xMax > 10) return 1;
  }
  double cy = (a.yMin + a.yMax) / 2.0 - (b.yMin + b.yMax) / 2.0;
  if (cy != 0) return (int)cy;
  return (int)((a.xMin + a.xMax) / 2.0 - (b.xMin + b.xMax) / 2.0);
}

int CompareImageBoxes(const void* a, const void* b) {
  return CompareImageBoxValues(**(PageImageBox* const*)a, **(PageImageBox* const*)b);
}

struct PageText::RunIndex {
  // Position in `runs` by the y (horizontal advance) or x (vertical advance) of the first
  // character. Runs only join and leave at the end of the list, so positions stay put.
  std::multimap<double, int> horizontal, vertical;
};

PageText::PageText(bool keepWordsA)
    : runs(new PtrList()),
      currentRun(nullptr),
      lastChar(nullptr),
      removeDuplicates(true),
      imageBoxes(new PtrList()),
      keepWords(keepWordsA),
      pageWidth(0),
      pageHeight(0),
      currentWord(nullptr),
      charCounter(0),
      currentFont(nullptr),
      fontSize(0),
      actualText(nullptr),
      actualTextLength(0),
      actualTextStart(0),
      firstWord(nullptr),
      lastWord(nullptr),
      fonts(new PtrList()),
      runIndex(new RunIndex()) {}

PageText::~PageText() {
  // clear puts fresh empty lists in place of the old ones, so the deletes below release only those
  // containers.
  clear();
  delete runs;
  delete fonts;
  delete imageBoxes;
  delete runIndex;
}

// Frees the run together with its characters. Use plain delete instead when the characters have
// moved to another list.
void PageText::freeRun(PtrList* run) {
  if (!run) return;
  for (int i = 0; i < run->length; ++i) {
    PageChar* c = (PageChar*)run->items[i];
    if (c == lastChar) lastChar = nullptr;
    delete c;
  }
  delete run;
}

// Drops the characters, words, fonts and images gathered so far. The page size and the keepWords
// and removeDuplicates settings stay as they are.
void PageText::clear() {
  for (int i = 0; i < runs->length; ++i) freeRun((PtrList*)runs->items[i]);
  delete runs;
  runs = new PtrList();
  runIndex->horizontal.clear();
  runIndex->vertical.clear();
  freeRun(currentRun);
  currentRun = nullptr;
  lastChar = nullptr;
  delete currentWord;
  currentWord = nullptr;
  std::free(actualText);
  actualText = nullptr;
  actualTextLength = actualTextStart = 0;
  while (firstWord) {
    PageWord* next = firstWord->next;
    delete firstWord;
    firstWord = next;
  }
  lastWord = nullptr;
  for (int i = 0; i < fonts->length; ++i) {
    PageFontInfo* f = (PageFontInfo*)fonts->items[i];
    delete f->name;
    delete f;
  }
  delete fonts;
  fonts = new PtrList();
  for (int i = 0; i < imageBoxes->length; ++i) delete (PageImageBox*)imageBoxes->items[i];
  delete imageBoxes;
  imageBoxes = new PtrList();
  charCounter = 0;
  currentFont = nullptr;
  fontSize = 0;
}

// Makes the state's font and size current for the characters added next. Fonts are matched by
// object number and generation, so one that returns reuses its entry; having no font is filed
// under 0 0.
void PageText::updateFont(GfxGraphicsState* state) {
  GfxFont* font = state ? state->font : nullptr;
  PdfRef ref = font ? font->getID() : PdfRef{0, 0};
  currentFont = nullptr;
  for (int i = 0; i < fonts->length; ++i) {
    PageFontInfo* f = (PageFontInfo*)fonts->items[i];
    if (f->ref.num == ref.num && f->ref.gen == ref.gen) {
      currentFont = f;
      break;
    }
  }
  if (!currentFont) {
    currentFont = new PageFontInfo{ref, nullptr, 0};
    if (font) {
      if (font->getName()) currentFont->name = font->getName()->copy();
      currentFont->flags = font->flags;
    }
    fonts->append(currentFont);
  }
  if (!state) return;
  fontSize = state->getTransformedFontSize();
  // A Type 3 font defines its own glyph space, so the nominal size says little about how large its
  // letters look. The size is therefore scaled by the glyph widths.
  if (font && font->getType() == gfxFontType3 && !font->isCIDFont()) {
    Gfx8BitFont* f8 = static_cast<Gfx8BitFont*>(font);
    if (f8->maxAdvance > 0) {
      fontSize *= f8->maxAdvance;
    } else {
      // The guess goes from best evidence to worst: the width of "m" over 0.6, then twice the
      // width of a glyph named by a single letter, then twice that of a glyph with any name. An
      // "m" of width 0.9 gives 1.5, so a size of 10 becomes 15. If nothing fits, the size is left
      // alone.
      double scale = 0;
      for (int code = 0; code < 256 && scale == 0; ++code) {
        const char* name = f8->getGlyphName(code);
        if (name && !strcmp(name, "m") && f8->getWidth(code) > 0) scale = f8->getWidth(code) / 0.6;
      }
      for (int code = 0; code < 256 && scale == 0; ++code) {
        const char* name = f8->getGlyphName(code);
        if (name && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
            name[1] == 0 && f8->getWidth(code) > 0) {
          scale = 2 * f8->getWidth(code);
        }
      }
      for (int code = 0; code < 256 && scale == 0; ++code) {
        if (f8->getGlyphName(code) && f8->getWidth(code) > 0) scale = 2 * f8->getWidth(code);
      }
      if (scale > 0) fontSize *= scale;
    }
    const double* m = font->getFontMatrix();
    // The widths gave a horizontal measure; the ratio of the matrix's vertical to horizontal scale
    // turns it into a height.
    if (m[0] != 0) fontSize *= std::fabs(m[3] / m[0]);
  }
}

// Frees a character already taken out of its run. Without the reset, the next addChar would read
// freed memory through lastChar.
void PageText::deleteChar(PageChar* c) {
  if (c == lastChar) lastChar = nullptr;
  delete c;
}

// Compares neighbours only, as copies end up side by side in a run ordered along its line. Going
// backwards keeps the positions still to be visited valid, and the earlier copy is the one that
// stays.
void PageText::removeDuplicateChars(PtrList* run) {
  if (run->length < 2) return;
  int mode = duplicateMode((PageChar*)run->items[0]);
  for (int i = run->length - 1; i >= 1; --i) {
    PageChar* c = (PageChar*)run->items[i];
    if (isDuplicateChar((PageChar*)run->items[i - 1], c, mode)) deleteChar((PageChar*)run->remove(i));
  }
}

// Expects the run just appended to hold at least one character. A first character with a near-zero
// advance goes into both maps, because it can match either direction.
void PageText::indexLastRun() {
  int position = runs->length - 1;
  PageChar* first = (PageChar*)((PtrList*)runs->items[position])->items[0];
  double ax = std::fabs(first->dx), ay = std::fabs(first->dy);
  if (secondHorizontal(ax, ay)) runIndex->horizontal.emplace(first->y, position);
  if (secondVertical(ax, ay)) runIndex->vertical.emplace(first->x, position);
}

// Takes the last filed run back and hands it to the caller, or returns null when there is none.
// Its index entries go too, since the next run filed takes the same position.
PtrList* PageText::popLastRun() {
  if (runs->length == 0) return nullptr;
  int position = runs->length - 1;
  for (auto* index : {&runIndex->horizontal, &runIndex->vertical}) {
    for (auto it = index->begin(); it != index->end(); ++it) {
      if (it->second == position) {
        index->erase(it);
        break;
      }
    }
  }
  return (PtrList*)runs->remove(position);
}

// Removes from run the characters that an earlier run on the same line already shows, as when text
// is drawn twice for a bold effect. It can empty the run, which finishRun then discards.
void PageText::removeDuplicatesAcrossRuns(PtrList* run) {
  if (run->length == 0) return;
  int mode = duplicateMode((PageChar*)run->items[0]);
  // A horizontal run can only share the line of a finished run whose first character advances
  // horizontally within the tolerance of one of its own characters' lines (vertical ones
  // likewise across): only those are looked at, in list order.
  std::vector<int> candidates;
  if (mode == 0 || mode == 1) {
    // The span of lines the run may touch. Characters at y 100 and 100.5 in size 10 have a reach
    // of 2, so finished runs starting between 98 and 102.5 are candidates.
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < run->length; ++i) {
      PageChar* c = (PageChar*)run->items[i];
      double at = mode == 0 ? c->y : c->x, reach = 0.2 * std::fabs(c->fontSize);
      lo = std::fmin(lo, at - reach);
      hi = std::fmax(hi, at + reach);
    }
    std::multimap<double, int>& index = mode == 0 ? runIndex->horizontal : runIndex->vertical;
    for (auto it = index.lower_bound(lo); it != index.end() && it->first <= hi; ++it)
      candidates.push_back(it->second);
    // The map yields candidates by coordinate; sorting the positions brings back list order.
    std::sort(candidates.begin(), candidates.end());
  } else {
    for (int r = 0; r < runs->length; ++r) candidates.push_back(r);
  }
  for (size_t k = 0; k < candidates.size() && run->length > 0; ++k) {
    PtrList* earlier = (PtrList*)runs->items[candidates[k]];
    if (earlier == run || earlier->length == 0) continue;
    // Read again for each candidate, because the previous one may have deleted the run's first
    // character.
    PageChar* first = (PageChar*)run->items[0];
    PageChar* efirst = (PageChar*)earlier->items[0];
    if (!SameTextLine(mode, 1, first->x, first->y, first->dx, first->dy, efirst->x, efirst->y, efirst->dx,
                      efirst->dy, 0.2 * first->fontSize)) {
      continue;
    }
    // Skips the pairwise search when one run ends before the other begins along the line.
    if (ComparePageChars(first, (PageChar*)earlier->items[earlier->length - 1]) > 0 ||
        ComparePageChars((PageChar*)run->items[run->length - 1], efirst) < 0) {
      continue;
    }
    for (int i = run->length - 1; i >= 0; --i) {
      PageChar* c = (PageChar*)run->items[i];
      for (int e = 0; e < earlier->length; ++e) {
        if (isDuplicateChar((PageChar*)earlier->items[e], c, mode)) {
          deleteChar((PageChar*)run->remove(i));
          break;
        }
      }
    }
  }
}

// Takes ownership of run: it is either filed in `runs` or deleted. Empty runs are never filed,
// which indexLastRun relies on when it reads the first character.
void PageText::finishRun(PtrList* run) {
  if (!run) return;
  removeDuplicateChars(run);
  if (removeDuplicates) removeDuplicatesAcrossRuns(run);
  if (run->length > 0) {
    runs->append((void*)run);
    indexLastRun();
  } else {
    delete run;
  }
}

// Hands out replacement text when a line breaks inside its span, before endActualText is reached.
void PageText::applyActualTextAtBreak() {
  if (!actualText || !currentRun) return;
  int n = currentRun->length - actualTextStart;
  // Each character drawn since the span's start gets one value, and only when there are enough
  // values for all of them; otherwise the drawn text stays.
  if (n > 0 && actualTextLength >= n) {
    for (int k = 0; k < n; ++k) {
      PageChar* c = (PageChar*)currentRun->items[actualTextStart + k];
      c->unicode[0] = actualText[k];
      c->unicodeLength = 1;
    }
  }
  if (n > 0 && actualTextLength > 0) --actualTextLength;
  // The next run starts empty, so what remains of the span begins at its first position.
  actualTextStart = 0;
}

// Adds one drawn glyph to the current run, or starts a new run when it leaves the line. The result
// is nBytes in every case, and charCounter moves by the same amount even for a glyph that is
// dropped or merged, so indexes keep following the content.
int PageText::addChar(GfxGraphicsState* state, const PageChar* in, unsigned int code, int nBytes,
                      const uint32_t* unicode, int unicodeLength) {
  PageChar ch = *in;
  if (unicodeLength > 8) unicodeLength = 8;
  if (unicodeLength < 0) unicodeLength = 0;
  ch.unicodeLength = unicodeLength;
  for (int i = 0; i < unicodeLength; ++i) ch.unicode[i] = unicode[i];

  // Drops glyphs outside the page, wider or taller than it, mapped to a leading zero, or with
  // coordinates that are not finite; the last would upset the ordering and the index.
  if (ch.x + ch.dx < 0 || ch.x > pageWidth || ch.y + ch.dy < 0 || ch.y > pageHeight || ch.dx > pageWidth ||
      ch.dy > pageHeight || (ch.unicodeLength > 0 && ch.unicode[0] == 0) || !std::isfinite(ch.x) ||
      !std::isfinite(ch.y) || !std::isfinite(ch.dx) || !std::isfinite(ch.dy)) {
    charCounter += nBytes;
    return nBytes;
  }
  // Glyphs that have a code but no text still take a place as U+FFFD, rather than acting as
  // whitespace.
  if (ch.unicodeLength == 0 && code != 0) {
    ch.unicode[0] = 0xFFFD;
    ch.unicodeLength = 1;
  }

  // lastChar may be null or lie in a run already finished, and only the tail of the current run
  // can be removed or moved below.
  bool lastInRun = lastChar && currentRun && currentRun->length > 0 &&
                   currentRun->items[currentRun->length - 1] == lastChar;
  // An accent drawn before its base letter.
  if (lastInRun && ch.unicodeLength == 1 && !ch.vertical && !lastChar->vertical &&
      singleDiacritic(lastChar) && accentTouches(lastChar, &ch)) {
    uint32_t composed = ComposeAccent(ch.unicode[0], lastChar->unicode[0]);
    if (composed) {
      ch.unicode[0] = composed;
      deleteChar((PageChar*)currentRun->remove(currentRun->length - 1));
      // The accent had a run to itself, so the line it interrupted is reopened and the base letter
      // can carry on from there.
      if (currentRun->length == 0) {
        delete currentRun;
        currentRun = popLastRun();
      }
      lastChar = currentRun && currentRun->length > 0 ? (PageChar*)currentRun->items[currentRun->length - 1]
                                                      : nullptr;
    }
    // Diacritics still waiting at the tail are set just in front of the letter, a tenth of its
    // advance wide: for a letter at x 100 with advance 10 they go to 99 with advance 1. They then
    // share the letter's line and stay in its word.
    int moved = 0;
    if (currentRun) {
      for (int i = currentRun->length - 1; i >= 0; --i) {
        PageChar* d = (PageChar*)currentRun->items[i];
        if (!singleDiacritic(d) || d->vertical || !accentTouches(d, &ch)) break;
        d->x = ch.x - ch.dx / 10;
        d->y = ch.y - ch.dy / 10;
        d->dx = ch.dx / 10;
        d->dy = ch.dy / 10;
        d->ascentDx = ch.ascentDx;
        d->ascentDy = ch.ascentDy;
        d->descentDx = ch.descentDx;
        d->descentDy = ch.descentDy;
        ++moved;
      }
    }
    if (moved > 0 && currentRun) {
      int front = currentRun->length - moved;  // characters that stay in front of the diacritics
      if (front > 0) {
        PageChar* before = (PageChar*)currentRun->items[front - 1];
        // The characters in front belong to another line, so they are finished as a run of their
        // own and the diacritics stay with the letter.
        if (!onLineOf(before, &ch, fontSize)) {
          PtrList* split = new PtrList();
          for (int i = 0; i < front; ++i) split->append(currentRun->remove(0));
          split->sort(compareCharSlots);
          finishRun(split);
        }
      } else if (runs->length > 0) {
        // The run holds nothing but moved diacritics. If the last finished run is on the letter's
        // line, it is reopened and takes them over, so only the list itself is deleted.
        PtrList* previous = (PtrList*)runs->items[runs->length - 1];
        if (previous->length > 0 && onLineOf((PageChar*)previous->items[0], &ch, fontSize)) {
          popLastRun();
          previous->append(currentRun);
          delete currentRun;
          currentRun = previous;
        }
      }
    }
  }
  // An accent drawn after its base letter.
  if (lastChar && ch.unicodeLength == 1 && lastChar->unicodeLength == 1 && !ch.vertical &&
      !lastChar->vertical && isDiacritic(ch.unicode[0]) && accentTouches(&ch, lastChar)) {
    uint32_t composed = ComposeAccent(lastChar->unicode[0], ch.unicode[0]);
    if (composed) {
      // The base letter takes on the accent, which gets no character of its own; only its bytes
      // are counted.
      lastChar->unicode[0] = composed;
      charCounter += nBytes;
      return nBytes;
    }
    // With no composed form, the accent goes right behind its letter: a letter at x 100 with
    // advance 10 puts it at 111 with advance 1. It then sorts after the letter, and the small gap
    // does not suggest a word break.
    ch.x = lastChar->x + 1.1 * lastChar->dx;
    ch.y = lastChar->y + 1.1 * lastChar->dy;
    ch.dx = lastChar->dx / 10;
    ch.dy = lastChar->dy / 10;
    ch.ascentDx = lastChar->ascentDx;
    ch.ascentDy = lastChar->ascentDy;
    ch.descentDx = lastChar->descentDx;
    ch.descentDy = lastChar->descentDy;
  }

  bool continues = false;
  if (currentRun && currentRun->length > 0) {
    PageChar* first = (PageChar*)currentRun->items[0];
    // In a run headed by a vertical character, a horizontal glyph is judged by its quarter-turned
    // shape, so it can stay in the column.
    PageChar view = first->vertical ? rotatedView(ch) : ch;
    continues = SameTextLine(-1, 1, first->x, first->y, first->dx, first->dy, view.x, view.y, view.dx,
                             view.dy, 0.2 * fontSize);
  }
  if (!continues) {
    // Must come before finishRun, which may remove duplicates and so shift the positions that
    // actualTextStart counts from.
    if (actualText) applyActualTextAtBreak();
    if (currentRun) {
      PtrList* run = currentRun;
      currentRun = nullptr;
      finishRun(run);
    }
  }

  PageChar* c = new PageChar(ch);
  c->index = charCounter;
  c->nBytes = nBytes;
  c->fontSize = fontSize;
  c->font = currentFont;
  c->spaced =
      isSpacedScriptChar(state ? state->font : nullptr, c->unicodeLength > 0 ? c->unicode[0] : 0) ? 1 : 0;
  if (!currentRun) currentRun = new PtrList();

  if (continues) {
    bool zero = c->dx == 0 && c->dy == 0;
    // Characters normally arrive in order and are appended. A zero advance gives no direction to
    // compare along, so content order stands.
    if (zero || !lastChar || (lastChar->dx == 0 && lastChar->dy == 0) || ComparePageChars(c, lastChar) >= 0) {
      currentRun->append(c);
      lastChar = c;
    } else {
      // Searches back for the nearest character this one follows. In a run at x 10, 20 and 40 with
      // advance 10, a glyph at 30 goes to position 2. lastChar stays unchanged, because the tail
      // of the run is still the same.
      int at = 0;
      for (int i = currentRun->length - 2; i >= 0; --i) {
        PageChar* o = (PageChar*)currentRun->items[i];
        if ((o->dx == 0 && o->dy == 0) || ComparePageChars(c, o) >= 0) {
          at = i + 1;
          break;
        }
      }
      currentRun->insert(at, c);
    }
  } else if (c->unicodeLength == 1 && c->unicode[0] == 0x20) {
    delete c;
  } else {
    currentRun->append(c);
    lastChar = c;
  }
  charCounter += nBytes;
  return nBytes;
}

// Starts a span whose drawn characters are to read as the given values. The values are copied, so
// the caller keeps its array; a span still open is discarded.
void PageText::beginActualText(const uint32_t* values, int count) {
  std::free(actualText);
  actualText = nullptr;
  if (count < 0) count = 0;
  if (count > 0) {
    actualText = (uint32_t*)memAllocArray(count, sizeof(uint32_t));
    memcpy(actualText, values, (size_t)count * sizeof(uint32_t));
  }
  actualTextLength = count;
  actualTextStart = currentRun ? currentRun->length : 0;
}

// Replaces text only when the span drew exactly as many characters as there are values, one for
// one. On a mismatch the drawn text stays, and the values are freed either way.
void PageText::endActualText() {
  if (actualText && currentRun && currentRun->length - actualTextStart == actualTextLength) {
    for (int k = 0; k < actualTextLength; ++k) {
      PageChar* c = (PageChar*)currentRun->items[actualTextStart + k];
      c->unicode[0] = actualText[k];
      c->unicodeLength = 1;
    }
  }
  std::free(actualText);
  actualText = nullptr;
  actualTextLength = actualTextStart = 0;
}

void PageText::addImageBox(const PageImageBox& box) { imageBoxes->append(new PageImageBox(box)); }

// Finishes the last run and turns the runs into words in the order they were filed. currentWord
// stays open from one run to the next, so a word can continue where the positions fit.
void PageText::endPage() {
  if (actualText) applyActualTextAtBreak();
  if (currentRun) {
    PtrList* run = currentRun;
    currentRun = nullptr;
    finishRun(run);
  }
  for (int r = 0; r < runs->length; ++r) {
    PtrList* run = (PtrList*)runs->items[r];
    lastChar = nullptr;
    for (int i = 0; i < run->length; ++i) addCharToWord((PageChar*)run->items[i]);
    // The run's characters are about to be freed, and the gap test for the next run must not look
    // at them.
    lastChar = nullptr;
    freeRun(run);
  }
  delete runs;
  runs = new PtrList();
  lastChar = nullptr;
  if (currentWord) endWord();
}

// Closes the current word: it joins the end of the linked list, or is deleted when it is empty or
// words are not kept. Clearing lastChar keeps the next word from being judged by this one's last
// character.
void PageText::endWord() {
  if (currentWord) {
    if (currentWord->length == 0 || !keepWords) {
      delete currentWord;
    } else {
      if (lastWord) {
        lastWord->next = currentWord;
      } else {
        firstWord = currentWord;
      }
      lastWord = currentWord;
    }
  }
  currentWord = nullptr;
  lastChar = nullptr;
}

// Adds one glyph to the current word, with its geometry from form and its text from original. Text
// of several letters splits the advance evenly: 0xFB03 with an advance of 12 becomes 'f', 'f' and
// 'i', each 4 wide, at offsets 0, 4 and 8.
void PageText::addFormToWord(const PageChar& form, const PageChar* original) {
  static const char* const ligatures[] = {"ff", "fi", "fl", "ffi", "ffl", nullptr, "st"};
  auto addPieces = [&](const uint32_t* values, int n) {
    for (int k = 0; k < n; ++k) {
      PageChar piece = form;
      piece.x = form.x + form.dx * k / n;
      piece.y = form.y + form.dy * k / n;
      piece.dx = form.dx / n;
      piece.dy = form.dy / n;
      currentWord->addChar(piece, values[k]);
    }
  };
  if (original->unicodeLength == 1) {
    uint32_t u = original->unicode[0];
    uint32_t letters[3];
    int n = 0;
    if (u >= 0xFB00 && u <= 0xFB06) {
      // The null entry in the ligature table stands for this value, which has to be caught before
      // the lookup because its first letter, the long s, does not fit a char string.
      if (u == 0xFB05) {
        letters[0] = 0x17F;
        letters[1] = 't';
        n = 2;
      } else {
        for (const char* p = ligatures[u - 0xFB00]; *p; ++p) letters[n++] = (unsigned char)*p;
      }
    } else if (u == 0x132 || u == 0x133) {
      letters[0] = u == 0x132 ? 'I' : 'i';
      letters[1] = u == 0x132 ? 'J' : 'j';
      n = 2;
    }
    if (n > 0) {
      addPieces(letters, n);
    } else {
      currentWord->addChar(form, u);
    }
  } else {
    addPieces(original->unicode, original->unicodeLength);
  }
}

// Adds a character to the open word or starts a new one, breaking on whitespace, a full word, a
// change of size, line or reading direction, or a wide gap. Whitespace itself is never stored; it
// only marks the word it ends.
void PageText::addCharToWord(PageChar* c) {
  double fs = c->fontSize;
  PageWord* w = currentWord;
  if (isWhitespace(c)) {
    if (w && c->unicodeLength == 1 && c->unicode[0] == 0x20 && endsInLigaturePair(w)) return;
    if (w) {
      w->charCodeCount += 1;
      w->flags |= WordSpaceAfter;
      endWord();
    }
    return;
  }
  PageChar r = rotatedView(*c);
  PageChar form = w && (w->flags & WordVertical) ? r : *c;
  bool breaks = false;
  bool sizesDiffer = false;
  if (w && w->length >= maxWordLength) {
    breaks = true;
  } else if (w) {
    // The cast truncates toward zero, so small differences pass. Against a word of size 10, 10.9
    // gives 0.95 and stays, while 11 gives 1.05 and breaks; going down, 9 still stays and 8.9
    // breaks.
    sizesDiffer = (int)(fs - w->fontSize + 0.05) != 0;
    // The largest gap within a word, as a share of its font size: in size 10 about 1 unit if
    // either neighbour is spaced, otherwise 15.
    double f = (lastChar && lastChar->spaced) || c->spaced ? 0.101 : 1.5;
    int n = w->length;
    // The position arrays hold one entry more than there are characters: entry n is the end of the
    // last one, which gives its advance.
    double lx = w->xs[n - 1], ly = w->ys[n - 1];
    double ldx = w->xs[n] - lx, ldy = w->ys[n] - ly;
    if (sizesDiffer) {
      breaks = true;
    } else if (SameTextLine(-1, 10, lx, ly, ldx, ldy, form.x, form.y, form.dx, form.dy, 0.1 * fs)) {
      if (w->flags & WordVertical) {
        // In a column, glyphs must also be about as wide as the first one, or the word ends.
        double width = c->vertical ? vectorLength(c->ascentDx, c->ascentDy) : vectorLength(c->dx, c->dy);
        double firstWidth = AxisDistance(w->ascentXs[0], w->ascentYs[0], w->descentXs[0], w->descentYs[0]);
        if (std::fabs(width - firstWidth) > 0.101 * fs) breaks = true;
      }
      if (!breaks) {
        // Measured from the word's start: a word from x 100 to 140 and a glyph at 141.5 leave a
        // gap of 1.5, which breaks spaced text of size 10. Overlapping glyphs give a negative gap
        // and stay together.
        double gap = AxisDistance(w->xs[0], w->ys[0], form.x, form.y) -
                     AxisDistance(w->xs[0], w->ys[0], w->xs[n], w->ys[n]);
        if (gap > w->fontSize * f) breaks = true;
      }
    } else if (!(w->flags & WordVertical) && n == 1) {
      // A word of one character has not settled its direction yet. If the new glyph sits below it
      // with a similar width and a small gap, both are taken as a column.
      double ax = w->ascentXs[0], ay = w->ascentYs[0], dx = w->descentXs[0], dy = w->descentYs[0];
      double width = c->vertical ? vectorLength(c->ascentDx, c->ascentDy) : vectorLength(c->dx, c->dy);
      double advance = vectorLength(w->xs[1] - w->xs[0], w->ys[1] - w->ys[0]);
      if (SameTextLine(-1, 10, ax, ay, dx - ax, dy - ay, r.x, r.y, r.dx, r.dy, 0.1 * fs) &&
          std::fabs(width - advance) <= 0.101 * fs &&
          AxisDistance(ax, ay, r.x, r.y) - AxisDistance(ax, ay, dx, dy) <= w->fontSize * f) {
        // The single character turns out to head a vertical column.
        double oldDx = w->xs[1] - w->xs[0], oldDy = w->ys[1] - w->ys[0];
        // The stored character is turned the same way rotatedView turns a glyph: it now runs from
        // its ascent corner to its descent corner, and the old advance becomes its ascent side.
        w->xs[0] = ax;
        w->ys[0] = ay;
        w->xs[1] = dx;
        w->ys[1] = dy;
        w->ascentXs[0] = ax + oldDx;
        w->ascentYs[0] = ay + oldDy;
        w->descentXs[0] = ax;
        w->descentYs[0] = ay;
        w->flags |= WordVertical;
        w->rotation = DirectionDegrees(dx - ax, dy - ay);
        form = r;
      } else {
        breaks = true;
      }
    } else {
      breaks = true;
    }
    // Right-to-left and left-to-right text do not share a word. No space was drawn between the
    // two, so the space flag is cleared and the new word starts as unspaced.
    if (!breaks &&
        IsRightToLeftChar(w->chars[n - 1]) != IsRightToLeftChar(c->unicodeLength > 0 ? c->unicode[0] : 0)) {
      w->flags &= ~WordSpaceAfter;
      form.spaced = 0;
      breaks = true;
    }
    // A smaller lowercase letter right after a capital on the same line still starts a new word,
    // because the sizes differ. If the gap is narrow, only the space between the two is taken
    // away.
    if (breaks && !(w->flags & WordVertical) && (w->flags & WordSpaceAfter) && sizesDiffer &&
        w->fontSize > fs && ((lastChar && lastChar->spaced) || c->spaced) && lastChar &&
        lastChar->unicodeLength == 1 && lastChar->unicode[0] >= 'A' && lastChar->unicode[0] <= 'Z' &&
        c->unicodeLength == 1 && c->unicode[0] >= 'a' && c->unicode[0] <= 'z' &&
        SameTextLine(-1, 10, w->xs[0], w->ys[0], w->xs[n] - w->xs[0], w->ys[n] - w->ys[0], c->x, c->y, c->dx,
                     c->dy, 0.1 * fs)) {
      double gap = AxisDistance(w->xs[0], w->ys[0], form.x, form.y) -
                   AxisDistance(w->xs[0], w->ys[0], w->xs[n], w->ys[n]);
      if (gap <= 0.101 * w->fontSize) w->flags &= ~WordSpaceAfter;  // small capitals read as one token
    }
  }
  if (breaks) {
    endWord();
    // Remembered before form is reset, so the unspaced mark set at a change of direction reaches
    // the new word. The reset itself drops a turned shape chosen for the old column.
    bool unspaced = form.spaced == 0 && c->spaced;
    form = *c;
    if (unspaced) form.spaced = 0;
  }
  if (!currentWord) currentWord = new PageWord(form);
  addFormToWord(form, c);
  // Set last, because endWord has cleared it when a break occurred; the next character's gap limit
  // depends on it.
  lastChar = c;
  currentWord->charCodeCount += c->nBytes;
}
