#pragma once
#include <cstdint>

#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfObject.h"
#include "text/PageWord.h"

class GfxGraphicsState;

// An image XObject drawn on the page, in device units.
struct PageImageBox {
  int xMin, yMin, xMax, yMax;
  PdfRef ref;
};

// Orders image boxes for the layout: reading order for boxes apart, containment for
// overlapping ones. A qsort comparator over PtrList slots.
int CompareImageBoxes(const void* a, const void* b);
int CompareImageBoxValues(const PageImageBox& a, const PageImageBox& b);

// Does Q, advancing along W, continue the text line through P that advances along V?
// mode 0 horizontal, 1 vertical, -1 classify V first; angleTolerance in degrees.
bool SameTextLine(int mode, double angleTolerance, double px, double py, double vx, double vy, double qx,
                  double qy, double wx, double wy, double tolerance);
// Where a lies relative to b along a's advance: 1, -1, or the order of their indexes.
int ComparePageChars(const PageChar* a, const PageChar* b);
// The precomposed letter of a base letter and an accent, or 0.
uint32_t ComposeAccent(uint32_t base, uint32_t accent);

// The text of one page as the text device collects it: characters gathered into runs that
// share a line, then cut into words at the end of the page.
class PageText {
public:
  PtrList* runs;  // finished runs (PtrList of PageChar*)
  PtrList* currentRun;
  PageChar* lastChar;
  bool removeDuplicates;
  PtrList* imageBoxes;  // PageImageBox*, owned
  bool keepWords;
  double pageWidth, pageHeight;
  PageWord* currentWord;
  int charCounter;
  PageFontInfo* currentFont;
  double fontSize;
  uint32_t* actualText;
  int actualTextLength;
  int actualTextStart;
  PageWord* firstWord;
  PageWord* lastWord;
  PtrList* fonts;  // PageFontInfo*, owned

  explicit PageText(bool keepWords);
  ~PageText();
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;

  void clear();
  void updateFont(GfxGraphicsState* state);
  // Copies the character in; returns nBytes.
  int addChar(GfxGraphicsState* state, const PageChar* c, unsigned int code, int nBytes,
              const uint32_t* unicode, int unicodeLength);
  void beginActualText(const uint32_t* values, int count);
  void endActualText();
  void addImageBox(const PageImageBox& box);
  void endPage();
  void addCharToWord(PageChar* c);
  void endWord();

  // A word never grows past this many characters: text that long is cut into several words,
  // so that one hostile string cannot grow a single allocation without bound.
  static const int maxWordLength = 1 << 20;

private:
  // Finished runs by the line of their first character, so that a new run meets only the runs
  // that can share its line when drawn-twice characters are looked for.
  struct RunIndex;
  RunIndex* runIndex;
  void indexLastRun();
  PtrList* popLastRun();

  void finishRun(PtrList* run);
  void deleteChar(PageChar* c);
  void removeDuplicateChars(PtrList* run);
  void removeDuplicatesAcrossRuns(PtrList* run);
  void applyActualTextAtBreak();
  void freeRun(PtrList* run);
  void addFormToWord(const PageChar& form, const PageChar* original);
};
