// Find on a page: where the tokens of a search text occur in the page's words, as a phrase, as
// any of the words or as all of them; matches may run on into the next word where words touch,
// where a word is hyphenated at a line end, or across a line end on request.
#include <vector>

#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageWord.h"
#include "text/TextLayoutMath.h"

namespace {

const int queryUnits = 1024;
const int maxTokens = 100;

struct Token {
  int start, length;
};

struct Query {
  uint16_t text[queryUnits];
  int length = 0;
  std::vector<Token> tokens;
  bool hangul = false;
  int mode = 1;
  const uint16_t* token(int k) const { return text + tokens[k].start; }
};

bool isSeparator(uint16_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

const char* ligatureText(uint16_t c) {
  switch (c) {
    case 0x0132:
      return "IJ";
    case 0x0133:
      return "ij";
    case 0xFB00:
      return "ff";
    case 0xFB01:
      return "fi";
    case 0xFB02:
      return "fl";
    case 0xFB03:
      return "ffi";
    case 0xFB04:
      return "ffl";
    case 0xFB06:
      return "st";
    default:
      return nullptr;
  }
}

// The search text as find compares it: ligatures spelled out, reversed for a page still in
// content order when it is written right to left, split into at most 100 tokens, upper case
// unless the case must match. False when it holds no token.
bool prepareQuery(const uint16_t* source, bool reverseRightToLeft, bool matchCase, bool crossLines, int mode,
                  Query* q) {
  q->length = 0;
  q->tokens.clear();
  auto put = [&](uint16_t c) {
    if (q->length < queryUnits - 1) q->text[q->length++] = c;
  };
  for (const uint16_t* p = source; p && *p && q->length < queryUnits - 1; ++p) {
    if (*p == 0xFB05) {
      put(0x017F);
      put('t');
    } else if (const char* spelled = ligatureText(*p)) {
      for (; *spelled; ++spelled) put((uint16_t)*spelled);
    } else {
      put(*p);
    }
  }
  q->text[q->length] = 0;
  bool rightToLeft = false;
  q->hangul = false;
  for (int i = 0; i < q->length; ++i) {
    rightToLeft = rightToLeft || IsRightToLeftChar(q->text[i]);
    if (!crossLines) q->hangul = q->hangul || IsHangulChar(q->text[i]);
  }
  if (reverseRightToLeft && rightToLeft) {
    for (int i = 0, j = q->length - 1; i < j; ++i, --j) {
      uint16_t t = q->text[i];
      q->text[i] = q->text[j];
      q->text[j] = t;
    }
  }
  for (int i = 0; i < q->length;) {
    while (i < q->length && isSeparator(q->text[i])) ++i;
    if (i >= q->length) break;
    int start = i;
    if ((int)q->tokens.size() == maxTokens - 1) {
      i = q->length;  // the last token keeps the rest of the text
    } else {
      while (i < q->length && !isSeparator(q->text[i])) ++i;
    }
    q->tokens.push_back({start, i - start});
  }
  if (!matchCase) {
    for (int i = 0; i < q->length; ++i) {
      if (q->text[i] >= 'a' && q->text[i] <= 'z') q->text[i] -= 32;
    }
  }
  if (q->tokens.empty()) return false;
  q->mode = q->tokens.size() == 1 ? 1 : mode;
  return true;
}

struct Hit {
  TextRange range;
};

// One walk over a page's words for one prepared query.
class PageFinder {
public:
  PageFinder(const PtrList* list, const Query& query, bool whole, bool matchCase, bool crossLines)
      : words(list), q(query), wholeWord(whole), ignoreCase(!matchCase), acrossLines(crossLines) {}

  // Collects hits; stops after the first when asked. With `effective`, matches in the letters of
  // a hyphen that was dropped to join the next word belong to that word (find); without, any
  // match counts (the yes-or-no test).
  void walk(bool effective, bool stopAtFirst, std::vector<Hit>* hits) {
    if (q.mode == 0) {
      phrases(effective, stopAtFirst, hits);
    } else if (q.mode == 2) {
      std::vector<bool> found(q.tokens.size(), false);
      size_t missing = found.size();
      for (int i = 0; i < words->length && missing > 0; ++i) {
        for (size_t k = 0; k < found.size(); ++k) {
          bool across;
          if (!found[k] && matchToken(i, (int)k, wholeWord, 0, 0, &across) >= 0) {
            found[k] = true;
            --missing;
          }
        }
      }
      if (missing == 0) anyToken(effective, stopAtFirst, hits);
    } else {
      anyToken(effective, stopAtFirst, hits);
    }
  }

private:
  const PtrList* words;
  const Query& q;
  bool wholeWord, ignoreCase, acrossLines;

  PageWord* word(int i) const { return (PageWord*)words->items[i]; }

  bool runsOn(int i) const {
    if (i + 1 >= words->length) return false;
    const PageWord* w = word(i);
    if (!(w->flags & WordSpaceAfter)) return true;
    if ((w->flags & WordLineEnd) && (acrossLines || q.hangul)) return true;
    uint32_t last = w->length > 0 ? w->chars[w->length - 1] : 0;
    return last == '-' || last == 0x00AD;
  }

  int matchToken(int i, int k, bool whole, int anchor, int from, bool* across) const {
    const PageWord* w = word(i);
    const Token& t = q.tokens[k];
    *across = false;
    int s = w->match(q.token(k), t.length, whole, ignoreCase, anchor, from);
    if (s < 0 && runsOn(i)) {
      s = w->matchAcross(q.token(k), t.length, whole, ignoreCase, anchor, word(i + 1), from);
      *across = s >= 0;
    }
    return s;
  }

  // The word's length without a soft hyphen or a hyphen between letters that joining dropped.
  int joinedLength(int i) const {
    const PageWord* w = word(i);
    int n = w->length;
    if (n <= 1) return n;
    uint32_t last = w->chars[n - 1];
    if (last == 0x00AD) return n - 1;
    const PageWord* next = i + 1 < words->length ? word(i + 1) : nullptr;
    if (last == '-' && IsAlphabeticLetter(w->chars[n - 2] & 0xFFFF) && next && next->length > 0 &&
        IsAlphabeticLetter(next->chars[0])) {
      return n - 1;
    }
    return n;
  }

  void anyToken(bool effective, bool stopAtFirst, std::vector<Hit>* hits) {
    for (int i = 0; i < words->length; ++i) {
      int length = word(i)->length;
      for (size_t k = 0; k < q.tokens.size(); ++k) {
        int tokenLength = q.tokens[k].length;
        for (int from = 0;;) {
          bool across;
          int s = matchToken(i, (int)k, wholeWord, 0, from, &across);
          if (s < 0) break;
          if (effective && across) length = joinedLength(i);
          if (effective && s >= length) break;
          Hit h;
          h.range.startWord = i;
          h.range.startChar = s;
          if (s + tokenLength <= length) {
            h.range.endWord = i;
            h.range.endChar = s + tokenLength;
          } else {
            h.range.endWord = i + 1;
            h.range.endChar = s + tokenLength - length;
          }
          hits->push_back(h);
          if (stopAtFirst) return;
          if (wholeWord || h.range.endWord != i) break;
          from = s + tokenLength;
        }
      }
    }
  }

  void phrases(bool effective, bool stopAtFirst, std::vector<Hit>* hits) {
    int last = (int)q.tokens.size() - 1;
    for (int i = 0; i < words->length;) {
      int j = i;
      bool matched = true;
      Hit h = {};
      for (int k = 0; k <= last; ++k) {
        if (j >= words->length) {
          matched = false;
          break;
        }
        bool whole = wholeWord || (k != 0 && k != last);
        int anchor = whole ? 0 : k == 0 ? 1 : -1;
        bool across;
        int s = matchToken(j, k, whole, anchor, 0, &across);
        int length = word(j)->length;
        if (effective && across) length = joinedLength(j);
        if (s < 0 || (effective && s >= length)) {
          matched = false;
          break;
        }
        int end = s + q.tokens[k].length;
        if (k == 0) {
          h.range.startWord = j;
          h.range.startChar = s;
        }
        if (end <= length) {
          h.range.endWord = j;
          h.range.endChar = end;
          j += 1;
        } else {
          h.range.endWord = j + 1;
          h.range.endChar = end - length;
          j += 2;
        }
      }
      if (!matched) {
        ++i;
        continue;
      }
      hits->push_back(h);
      if (stopAtFirst) return;
      i = j;
    }
  }
};

}  // namespace

int CTextService::HasMatch(int page, const uint16_t* text, bool matchCase, bool wholeWord, int mode,
                           bool matchAcrossLines) {
  if (page < 1 || page > pageCount || !text) return 0;
  CTextPageCacheEntry* entry = LockPageText(page, false, false, false);
  int answer = 0;
  Query* q = new Query();
  if (entry && entry->words->words->length > 0 &&
      prepareQuery(text, !entry->blocks, matchCase, matchAcrossLines, mode, q)) {
    if ((matchAcrossLines || q->hangul) && !entry->lineStarts) entry->lineStarts = BuildLines(page, entry);
    std::vector<Hit> hits;
    PageFinder(entry->words->words, *q, wholeWord, matchCase, matchAcrossLines).walk(false, true, &hits);
    answer = hits.empty() ? 0 : 1;
  }
  delete q;
  UnlockPageText();
  return answer;
}

CTextSelection* CTextService::FindText(int page, const uint16_t* text, bool matchCase, bool wholeWord,
                                       int mode, bool matchAcrossLines) {
  return FindText(page, text, matchCase, wholeWord, mode, matchAcrossLines, nullptr);
}

CTextSelection* CTextService::FindText(
    int page, const uint16_t* text, bool matchCase, bool wholeWord, int mode, bool matchAcrossLines,
    const std::function<void(CTextPageCacheEntry*, const CTextSelection*)>& withPage) {
  if (page < 1 || page > pageCount || !text) return nullptr;
  CTextPageCacheEntry* entry = LockPageText(page, false, false, true);
  CTextSelection* selection = nullptr;
  Query* q = new Query();
  if (entry && entry->words->words->length > 0) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      bool laidOut = entry->blocks != nullptr;
      if (!prepareQuery(text, !laidOut, matchCase, matchAcrossLines, mode, q)) break;
      if ((matchAcrossLines || q->hangul) && !entry->lineStarts) entry->lineStarts = BuildLines(page, entry);
      std::vector<Hit> hits;
      PageFinder finder(entry->words->words, *q, wholeWord, matchCase, matchAcrossLines);
      finder.walk(true, !laidOut && attempt == 0, &hits);
      if (hits.empty()) break;
      if (!laidOut && attempt == 0) {
        // Hits are given in reading order, the order of a cached page: lay the page out and
        // search again.
        if (!entry->lineStarts) entry->lineStarts = BuildLines(page, entry);
        BuildBlocks(entry);
        continue;
      }
      selection = new CTextSelection(page);
      for (const Hit& h : hits) {
        selection->AddRange(h.range.startWord, h.range.startChar, h.range.endWord, h.range.endChar);
      }
      if (withPage) withPage(entry, selection);
      break;
    }
  }
  delete q;
  UnlockPageText();
  return selection;
}
