#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/base/PtrList.h"

class PageWord;

// A place in a page's text: a word of the entry's list and a character edge 0..n in it.
struct TextPosition {
  int word;
  int ch;
};
// Before the start of a page and after its end.
const int kTextPositionMax = 2147483647;
const TextPosition kBeforePageStart = {-1, kTextPositionMax};
const TextPosition kAfterPageEnd = {kTextPositionMax, 0};

// From a start place to an end place (exclusive).
struct TextRange {
  int startWord, startChar, endWord, endChar;
};

// Clamps both ends into the words and their characters, and puts them in order.
void OrderTextRange(TextRange* range, const PtrList* words);

// One highlight shape: origin at the bottom of the text where the run starts, u from the bottom
// to the top of the text, v along the bottom to the run's end.
struct CParallelogram {
  double x, y, ux, uy, vx, vy;
};

// The baseline of one quad's run: start point and end point.
struct TextBaseline {
  double x1, y1, x2, y2;
};

// A page's selected text: highlight quads merged along lines (PDF space) and the text as
// UTF-16 with line breaks and spaces put back.
class CTextSelection {
public:
  PtrList* baselines;           // TextBaseline*, parallel to quads; owned
  PtrList* quads;               // CParallelogram*; owned
  PtrList* ranges;              // TextRange*; owned
  std::vector<int> directions;  // per quad: 0 horizontal text, 1 vertical
  int textCapacity;
  int textLength;
  uint16_t* text;  // NUL-terminated; null until text is added
  int pageNumber;
  TextRange anchor;
  PtrList* words;  // the words that gave quads; not owned, valid while their entry lives

  explicit CTextSelection(int page);
  CTextSelection(int page, int startWord, int startChar, int endWord, int endChar);
  virtual ~CTextSelection();
  CTextSelection(const CTextSelection&) = delete;
  CTextSelection& operator=(const CTextSelection&) = delete;

  // Grows the text buffer in steps of 4096 units until `extra` more fit; on failure the
  // buffer stays as it was.
  void ReserveText(int extra);
  // Appends CR LF (newLine) or a space, then the characters; cut to what fits.
  int AppendText(const uint16_t* chars, int count, bool newLine, bool space);
  int AddRange(int startWord, int startChar, int endWord, int endChar);
  int GetRangeCount() const { return ranges ? ranges->length : 0; }
  TextRange* GetRange(int index) const;
  // The box (xMin, yMin, xMax, yMax) around every quad's corners; zero without quads.
  int GetBoundingBox(double* box) const;
  // Takes the quad and baseline (freed when merged into the last quad); without a quad only
  // records the word. Returns the quad count.
  int AddQuad(CParallelogram* quad, TextBaseline* baseline, bool noMerge, int direction, bool skipAngleCheck,
              PageWord* word);
};

// Merge quad n into l when they continue one line; false leaves l as it was.
bool MergeHorizontalQuad(CParallelogram* l, const CParallelogram* n);
bool MergeVerticalQuad(CParallelogram* l, const CParallelogram* n);
