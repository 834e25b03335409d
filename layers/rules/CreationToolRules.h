// The plain rules of the annotation-creation tools, the text tool and the annotation layer's
// commands: the typewriter's box, the smallest text box, the bounds a text drag keeps to, the
// caret's walk over the pages a move runs off, the commands that choose tools and filter types,
// and the packing of PDF colours into colour references.
#pragma once

#include <cstdint>

#include "layers/rules/ToolRules.h"

namespace kv::layers {

// --- the creation tools ---

// The side of the typewriter's box in pixels: 12 points at the resolution (16 at 96 dpi); 0 for a
// resolution that is not a positive number, and no more than a screen could show.
int TypewriterBoxPixels(double dpi);

// A text box band narrower or lower than this makes no annotation.
constexpr int kMinTextBoxBand = 5;
bool TextBoxBandTooSmall(const Band& band);

// The ink tracker's minimum size; a stroke needs two points to count.
constexpr int kInkTrackerMinimum = 4;

// --- the text drag ---

// A place in a page's text: page (1-based), word and character indexes; -1 for none.
struct TextPlace {
  int page = -1;
  int word = -1;
  int character = -1;
};
constexpr int kLargestTextIndex = 2147483647;

// A text drag's bounds; (-1, -1, -1) leaves that side open.
struct TextBounds {
  TextPlace lower;
  TextPlace upper;
};
// The bounds of a markup drag: the one page, from its first to its last character.
TextBounds SinglePageBounds(int page);
// Places compare by word, then by character.
bool TextPlaceBefore(int wordA, int charA, int wordB, int charB);
// The page a drag may reach: at least the lower page, at most the upper one (each where positive).
int ClampTextPage(int page, const TextBounds& bounds);
enum class TextClamp { kNone, kToLower, kToUpper };
// Keeps the word and character of the place inside the bounds whose word is not negative; which
// bound it was moved to (the caller then fetches the caret there).
TextClamp ClampTextPlace(TextPlace* place, const TextBounds& bounds);

// --- the text caret ---

// What the text service answers for a move that ran off the end of its page (off the start: any
// negative number). Any other answer above 0 is a position on the page.
constexpr int kOffPageEnd = 2147483647;
inline bool IsCaretPosition(int answer) { return answer > 0 && answer != kOffPageEnd; }

// Where the caret's walk stops once a move ran off its page. turnTo(page) turns the book to that
// page and answers the page now current; settle(page, atEnd) puts the caret at the end (atEnd) or
// the start of that page and answers as the text service's move does. The walk keeps the
// direction of the first answer (a page without text answers "off" in either direction), stops
// at the first and the last page, where the book does not turn, and after at most pageCount
// steps, so that pages without text cannot keep it going.
struct CaretWalk {
  int answer = 0;
  int page = 0;
};
template <class TurnTo, class Settle>
CaretWalk WalkCaretOffPage(int answer, int page, int pageCount, TurnTo turnTo, Settle settle) {
  CaretWalk walk{answer, page};
  const bool backward = answer < 0;
  for (int step = 0; step < pageCount && (walk.answer < 0 || walk.answer == kOffPageEnd); ++step) {
    const int target = backward ? walk.page - 1 : walk.page + 1;
    if (target < 1 || target > pageCount) break;
    const int now = turnTo(target);
    if (now < 1 || now > pageCount || now == walk.page) break;
    walk.page = now;
    walk.answer = settle(now, backward);
  }
  return walk;
}

// The caret step of a key of the text tool (arrows and the digits 4, 6, 8, 2); false for any
// other key. Ctrl turns a character step into a word step.
struct CaretStep {
  int horizontal = 0;
  int vertical = 0;
};
bool CaretStepOfKey(unsigned key, bool ctrl, CaretStep* step);

// --- the annotation layer's commands ---

// The main command of a tool command (the alternates 325 to 336 give theirs); 0 for any other.
int ToolCommandOf(int command);
// The AnnotTypeCode a type-filter command (33000 to 33029) stands for; 0 for one that stands for
// none (33009, 33013 to 33029) and any other command.
int AnnotTypeFromCommand(int command);
constexpr int kFirstTypeCommand = 33000;
constexpr int kLastTypeCommand = 33029;
constexpr int kFirstReviewerCommand = 32950;
constexpr int kLastReviewerCommand = 32998;

// A PDF colour component (0 to 1) as a byte, (int)(c x 255 + 0.5); components outside 0 to 1 are
// clamped first so that a byte never wraps, and one that is not a number is 0.
int PdfColorByte(double component);
// Three components as a colour reference, red in the low byte.
int32_t PackPdfColor(double r, double g, double b);
// A colour reference's components (each byte / 255); -1 (no colour) gives -1 in each.
void UnpackColor(int32_t color, double* r, double* g, double* b);

}  // namespace kv::layers
