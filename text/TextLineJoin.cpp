#include "text/TextLineJoin.h"

#include <cstring>

#include "text/CTextPageCache.h"
#include "text/PageWord.h"
#include "text/TextLayoutMath.h"

namespace {

bool isClosingQuote(uint32_t c) { return c == '"' || c == '\'' || c == 0x201D || c == 0x300D || c == 0x300F; }

bool isHardStop(uint32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case '!':
    case ':':
    case ';':
    case '?':
    case 0x3002:
    case 0x3007:
    case 0xFF01:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
      return true;
    default:
      return false;
  }
}

bool isDigit(uint32_t c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }

bool isListMark(uint32_t c) {
  return (c >= 0x2580 && c <= 0x25EF) || (c >= 0x2600 && c <= 0x27BE) || (c >= 0x2460 && c <= 0x24EA) ||
         (c >= 0x2160 && c <= 0x2182) || (c >= 0xFF10 && c <= 0xFF19) || c == 0x00B7 || c == 0x203B ||
         c == 0xFFFD;
}

// Do the word's characters up to and including `end` end in the text?
bool endsWith(const PageWord* w, int end, const char* text, bool upperCase) {
  int n = (int)strlen(text);
  if (end + 1 < n) return false;
  for (int i = 0; i < n; ++i) {
    uint32_t c = w->chars[end + 1 - n + i];
    if (upperCase && c >= 'a' && c <= 'z') c -= 32;
    if (c != (unsigned char)text[i]) return false;
  }
  return true;
}

// A full stop that belongs to an abbreviation does not end the line's sentence.
bool isAbbreviation(const PageWord* w, int end) {
  static const char* exact[] = {"i.e.", "Mr.", "Mrs.", "Ms.", "U.S."};
  for (const char* a : exact) {
    if (endsWith(w, end, a, false)) return true;
  }
  return endsWith(w, end, "INC.", true);
}

}  // namespace

LineJoin DecideLineJoin(const PageWord* p, const PageWord* w) {
  int end = p->length - 1;
  while (end >= 0 && isClosingQuote(p->chars[end])) --end;
  if (end < 0) return LineJoin::Join;
  uint32_t c = p->chars[end];
  if (isHardStop(c)) return LineJoin::Break;
  if (c == '.') return isAbbreviation(p, end) ? LineJoin::Join : LineJoin::Break;
  if (isDigit(c)) return LineJoin::JoinDigits;
  if (w->length > 0 && isListMark(w->chars[0])) return LineJoin::Break;
  return LineJoin::Join;
}

void JoinLineToNext(PageWord* p, const PageWord* w, int lineWords, int lineChars) {
  p->flags &= ~WordLineBreak;
  uint32_t e = p->length > 0 ? p->chars[p->length - 1] : 0;
  bool space = true;
  // A soft hyphen marks a word broken at the line end just as a hyphen does.
  if (e == '-' || e == 0x00AD || (!(p->flags & WordSpaceAfter) && !(w->flags & WordStartsSpaced))) {
    space = false;
  } else if ((p->length == 1 || w->length == 1) && IsHangulChar(e) && w->length > 0 &&
             IsHangulChar(w->chars[0])) {
    // Korean set one syllable per word is read with spaces; a one-syllable word beside longer
    // words is a piece of the next word.
    bool syllablePerWord = lineWords >= 2 && (long long)lineChars * 100 / lineWords <= 100;
    space = syllablePerWord;
  }
  if (space) {
    p->flags |= WordSpaceAfter;
  } else {
    p->flags &= ~WordSpaceAfter;
  }
}

bool EndsSentence(const PageWord* w) {
  int end = w->length - 1;
  while (end >= 0 && (w->chars[end] == 0x201D || w->chars[end] == 0x300D || w->chars[end] == 0x300F)) --end;
  if (end < 0) return false;
  uint32_t c = w->chars[end];
  if (c == '.') return !isAbbreviation(w, end);
  return c == '"' || isHardStop(c);
}
