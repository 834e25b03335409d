// Selections: highlight quads and copied text over a range of a page's words.
#include <algorithm>
#include <cmath>

#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/geometry/LineGeometry.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageWord.h"
#include "text/TextSpace.h"

namespace {

const int scratchUnits = 1000;

PageWord* listWordAt(const PtrList* words, int i) { return (PageWord*)words->items[i]; }

// One quad over characters [from, to) of a word, in text space; the character boxes at both ends
// give its corners.
CParallelogram wordQuad(const PageWord* w, int from, int to) {
  // Caret edges lie between characters, so from and to are positions from 0 up to the word's
  // length.
  TPoint sTop, sBottom, eTop, eBottom;
  WordCaretEdge(w, from, &sTop, &sBottom);
  WordCaretEdge(w, to, &eTop, &eBottom);
  double top = sTop.y, bottom = sBottom.y;
  if (w->rotation == 0) {
    // Cover both ends of an upright run whose glyphs differ in height.
    top = std::fmin(sTop.y, eTop.y);
    bottom = std::fmax(sBottom.y, eBottom.y);
  }
  CParallelogram q;
  // The corner is the bottom of the start edge; u leads from there to the top and v along the run
  // to the end edge. With upright tops at 90 and 88 and bottoms at 100 and 102, the corner is at y
  // 102, uy is -14 and vy is 0.
  q.x = sBottom.x;
  q.y = bottom;
  q.ux = sTop.x - sBottom.x;
  q.uy = top - bottom;
  q.vx = eBottom.x - sBottom.x;
  q.vy = eBottom.y - bottom;
  return q;
}

}  // namespace

// Adds one range per line and neither quads nor text. Returns null when the page has no words or
// its lines have not been built.
CTextSelection* CTextPageCacheEntry::SelectAll() {
  if (!words || words->words->length == 0 || !lineStarts) return nullptr;
  CTextSelection* selection = new CTextSelection(pageNumber);
  int count = words->words->length;
  for (size_t i = 0; i < lineStarts->size(); ++i) {
    int first = (*lineStarts)[i];
    // A line ends just before the next one starts, and the last line at the final word: starts 0
    // and 3 with five words give 0 to 2 and 3 to 4.
    int last = (i + 1 < lineStarts->size() ? (*lineStarts)[i + 1] : count) - 1;
    if (first < 0 || last >= count || first > last) continue;
    selection->AddRange(first, 0, last, listWordAt(words->words, last)->length);
  }
  return selection;
}

// The outputs may be used only when this returns true. The flag chooses whether the crop box is
// read through the catalog or from the page object.
bool CTextService::pageGeometry(int page, bool catalogBox, double* box, int* rotate) {
  PdfCatalog* catalog = document ? document->getCatalog() : nullptr;
  if (!catalog) return false;
  const double* crop = nullptr;
  if (catalogBox) {
    crop = catalog->getPageCropBox(page);
  } else if (PdfPage* p = catalog->getPage(page)) {
    crop = p->getCropBox();
  }
  if (!crop) return false;
  std::copy(crop, crop + 4, box);
  *rotate = catalog->getPageRotate(page);
  return true;
}

void CTextService::AddWordQuads(CTextSelection* selection, const double* box, int rotate, PageWord* w,
                                int from, int to, bool noMerge) {
  // The word itself is passed first, without a quad, and its quads follow in separate calls.
  selection->AddQuad(nullptr, nullptr, false, 0, false, w);
  int direction = (w->flags & WordVertical) ? 1 : 0;
  if (w->rotation == -1) {
    // Glyphs in several directions: one quad per character, merged where they agree.
    for (int c = from; c < to; ++c) {
      CParallelogram* q = new CParallelogram(wordQuad(w, c, c + 1));
      TextBaseline* b = new TextBaseline{w->xs[c], w->ys[c], w->xs[c + 1], w->ys[c + 1]};
      TextSpaceQuadToPage(box, rotate, q);
      // Only the address of x1 is passed, so the baseline's four coordinates must stay next to
      // each other in this order.
      TextSpaceSegmentToPage(box, rotate, &b->x1);
      // The first character never merges with what came before the word; later ones may, unless
      // noMerge is set.
      selection->AddQuad(q, b, noMerge || c == from, direction, false, nullptr);
    }
    return;
  }
  if (w->rotation < 0) return;
  CParallelogram* q = new CParallelogram(wordQuad(w, from, to));
  TextBaseline* b = new TextBaseline{w->xs[from], w->ys[from], w->xs[to], w->ys[to]};
  TextSpaceQuadToPage(box, rotate, q);
  TextSpaceSegmentToPage(box, rotate, &b->x1);
  selection->AddQuad(q, b, noMerge, direction, true, nullptr);
}

// Adds the quads, and on request the text, of each word the range touches, and returns how many
// words were added. Zero covers a bad page, an empty range and missing geometry, and callers treat
// it as failure.
int CTextService::BuildSelection(int page, PtrList* words, CTextSelection* selection, bool withText,
                                 bool startNewLine, bool blocksAvailable, bool firstLineOnly,
                                 TextRange range) {
  if (page < 1 || page > pageCount || !words || words->length == 0) return 0;
  if (range.startWord == range.endWord && range.startChar == range.endChar) return 0;
  double box[4];
  int rotate;
  if (!pageGeometry(page, false, box, &rotate)) return 0;
  // The ends may arrive in reverse, while the loop below runs forward only. The range is a copy,
  // so the caller's stays as it was.
  OrderTextRange(&range, words);
  uint16_t scratch[scratchUnits];
  PageWord* previous = nullptr;
  int added = 0;
  for (int i = range.startWord; i <= range.endWord && i < words->length; ++i) {
    PageWord* w = listWordAt(words, i);
    int n = w->length, from = 0, to = n;
    // A range from word 2, character 3 to word 4, character 2 takes word 2 from character 3, all
    // of word 3 and the first two characters of word 4.
    if (i == range.startWord) {
      from = range.startChar;
      if (i == range.endWord) {
        to = range.endChar;
      } else if (from == n) {
        continue;
      }
    } else if (i == range.endWord) {
      // An end before the first character takes nothing from this word; a negative end leaves it
      // whole.
      if (range.endChar == 0) continue;
      if (range.endChar > 0) to = range.endChar;
    }
    bool newLine = previous ? (previous->flags & WordLineEnd) != 0 : startNewLine;
    bool space = previous && (previous->flags & WordSpaceAfter);
    // Skipping leaves previous at the last word of the first line, so newLine stays true and the
    // rest of the range is skipped too.
    if (firstLineOnly && newLine) continue;
    AddWordQuads(selection, box, rotate, w, from, to, newLine);
    if (withText) {
      int copied = w->getText(scratch, scratchUnits - 1);
      // Clamping to the copied count keeps the hyphen checks below from reading scratch units that
      // were not filled.
      int a = std::min(from, copied), b = std::min(to, copied);
      if (to > 1 && b > a && scratch[b - 1] == 0x00AD) {
        --b;
      } else if (to == n && n > 1 && b == n && scratch[n - 1] == '-' && IsAlphabeticLetter(w->chars[n - 2]) &&
                 (w->flags & WordLineEnd) && !(w->flags & WordSpaceAfter) && i + 1 < words->length &&
                 listWordAt(words, i + 1)->length > 0 &&
                 IsAlphabeticLetter(listWordAt(words, i + 1)->chars[0])) {
        // A word hyphenated at the end of its line is joined again.
        --b;
      }
      // Once blocks exist, only flagged line breaks and paragraph ends break the copied text;
      // before that, each line end does.
      bool lineBreak = false;
      if (previous) {
        lineBreak = blocksAvailable ? (previous->flags & (WordLineBreak | WordParagraphEnd)) != 0
                                    : (previous->flags & WordLineEnd) != 0;
      }
      selection->AppendText(scratch + a, b - a, lineBreak, space);
    }
    ++added;
    previous = w;
  }
  return added;
}

// Builds a selection for one range in a page entry the caller has locked. The caller owns the
// result, which is null when nothing was selected.
CTextSelection* CTextService::SelectRange(CTextPageCacheEntry* entry, bool withText, bool firstLineOnly,
                                          int startWord, int startChar, int endWord, int endChar) {
  if (!entry || !entry->words || entry->words->words->length == 0) return nullptr;
  if (startWord == endWord && startChar == endChar) return nullptr;
  TextRange range = {startWord, startChar, endWord, endChar};
  // Ordered here as well, because the selection's constructor receives the ends before
  // BuildSelection runs.
  OrderTextRange(&range, entry->words->words);
  CTextSelection* selection =
      new CTextSelection(entry->pageNumber, range.startWord, range.startChar, range.endWord, range.endChar);
  int added = BuildSelection(entry->pageNumber, entry->words->words, selection, withText, false,
                             entry->blocks != nullptr, firstLineOnly, range);
  if (added == 0) {
    delete selection;
    return nullptr;
  }
  return selection;
}

CTextSelection* CTextService::SelectText(int page, bool withText, bool firstLineOnly, int startWord,
                                         int startChar, int endWord, int endChar) {
  if (page < 1 || page > pageCount || (startWord == endWord && startChar == endChar)) return nullptr;
  CTextPageCacheEntry* entry = LockPageText(page, true, true, true);
  CTextSelection* selection =
      SelectRange(entry, withText, firstLineOnly, startWord, startChar, endWord, endChar);
  UnlockPageText();
  return selection;
}

// Makes a new selection with quads but no text from the ranges of an old one, which is left
// unchanged. If one range yields nothing, the whole result is dropped.
CTextSelection* CTextService::RebuildSelection(CTextPageCacheEntry* entry, CTextSelection* old) {
  if (!entry || !old || old->GetRangeCount() == 0) return nullptr;
  int page = old->pageNumber;
  if (page < 1 || page > pageCount || !entry->words || entry->words->words->length == 0) return nullptr;
  CTextSelection* selection = new CTextSelection(page);
  for (int i = 0; i < old->GetRangeCount(); ++i) {
    TextRange range = *old->GetRange(i);
    OrderTextRange(&range, entry->words->words);
    // Passing true for startNewLine keeps the first quad of each range from merging with the range
    // before it.
    if (BuildSelection(page, entry->words->words, selection, false, true, entry->blocks != nullptr, false,
                       range) == 0) {
      delete selection;
      return nullptr;
    }
  }
  return selection;
}

CTextSelection* CTextService::RefreshSelection(CTextSelection* old) {
  if (!old || old->pageNumber < 1 || old->pageNumber > pageCount) return nullptr;
  CTextPageCacheEntry* entry = LockPageText(old->pageNumber, true, true, true);
  // The entry is used only between lock and unlock; a null one makes RebuildSelection return null.
  CTextSelection* selection = RebuildSelection(entry, old);
  UnlockPageText();
  return selection;
}

CTextSelection* CTextService::SelectPage(int page) {
  if (page < 1 || page > pageCount) return nullptr;
  CTextPageCacheEntry* entry = LockPageText(page, true, true, true);
  CTextSelection* selection = entry ? entry->SelectAll() : nullptr;
  UnlockPageText();
  return selection;
}
