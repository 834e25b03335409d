#pragma once
#include <cstdint>

#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/document/geometry/LineGeometry.h"

class ByteString;
class PageText;

// One font of a page: words and characters point at it; the page's PageText owns it.
struct PageFontInfo {
  PdfRef ref;        // the font dictionary's reference; 0 0 when no font is set
  ByteString* name;  // owned copy, or null
  int flags;
};

// One shown glyph in the text device's space (y down, points).
struct PageChar {
  int vertical = 0;       // laid out top to bottom
  double x = 0, y = 0;    // origin on the baseline
  double dx = 0, dy = 0;  // advance, character spacing removed
  double ascentDx = 0, ascentDy = 0;
  double descentDx = 0, descentDy = 0;
  int spaced = 1;  // the script separates its words with spaces
  uint32_t unicode[8] = {};
  int unicodeLength = 0;
  int index = 0;   // position in the page's character-code stream
  int nBytes = 0;  // bytes of the character code
  double fontSize = 0;
  PageFontInfo* font = nullptr;
  double colorR = 0, colorG = 0, colorB = 0;
  int renderMode = 0;
  double lineWidth = 0;
};

enum PageWordFlags : uint16_t {
  WordStartsSpaced = 0x1,
  WordSpaceAfter = 0x2,
  WordVertical = 0x4,
  WordReversed = 0x2000,
};

// A run of characters that read together, with every character's geometry.
class PageWord {
public:
  uint16_t flags;
  double* xs;  // length + 1 baseline points at the character edges
  double* ys;
  double* descentXs;  // the descent point of each character, at its start
  double* descentYs;
  double* ascentXs;
  double* ascentYs;
  int rotation;  // advance direction in degrees, -1 once two characters disagree
  double xMin, xMax, yMin, yMax;
  uint32_t* chars;
  int firstCharIndex;
  int charCodeCount;  // bytes of the character codes, plus 1 when whitespace ended the word
  int length;
  int capacity;
  PageFontInfo* font;
  double fontSize;
  PageWord* next;
  double colorR, colorG, colorB;
  int renderMode;
  double lineWidth;

  // An empty word shaped by the character (which is not added).
  explicit PageWord(const PageChar& c);
  ~PageWord();
  PageWord(const PageWord&) = delete;
  PageWord& operator=(const PageWord&) = delete;

  void addChar(const PageChar& c, uint32_t unicode);
  // With a null buffer: length. Else copies the low 16 bits of up to capacity characters,
  // terminates when room is left, and returns the count copied.
  int getText(uint16_t* buffer, int capacity) const;
  // Where the pattern matches in the word, or -1. anchor < 0 prefix, > 0 suffix, 0 anywhere
  // from `from`. With ignoreCase the pattern comes in upper case.
  int match(const uint16_t* pattern, int n, bool wholeWord, bool ignoreCase, int anchor, int from) const;
  // The same over this word joined with the next (a soft hyphen, or a hyphen between letters,
  // at this word's end is dropped). Positions count in the joined sequence.
  int matchAcross(const uint16_t* pattern, int n, bool wholeWord, bool ignoreCase, int anchor,
                  const PageWord* nextWord, int from) const;
  // Reverses the word in place for right-to-left reading.
  void reverse();

private:
  void grow();
};

// A page's words in chain order; the list does not own them.
class PageWordList {
public:
  PtrList* words;
  explicit PageWordList(PageText* text);
  ~PageWordList();
  PageWordList(const PageWordList&) = delete;
  PageWordList& operator=(const PageWordList&) = delete;
};

bool IsAlphabeticLetter(uint32_t value);

// The caret edge before character i of a word (i = length: after the last character).
void WordCaretEdge(const PageWord* word, int i, TPoint* top, TPoint* bottom);
