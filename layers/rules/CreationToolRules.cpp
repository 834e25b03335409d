/*
 * Turns raw input of the annotation tools into checked plain values: a resolution into a box size,
 * a dragged place into one within bounds, a key or command number into a step or code, colour
 * components into a packed colour and back. The functions share no state, and each depends only on
 * its arguments. For a markup drag, the bounds built for one page are what the two clamping
 * functions then apply, the page and the place within it separately.
 */
#include "layers/rules/CreationToolRules.h"

#include <cmath>
#include <cstdlib>

namespace kv::layers {

namespace {

// No screen shows a box larger than this; a resolution beyond reason stays within int.
constexpr double kLargestBoxPixels = 1 << 20;

}  // namespace

int TypewriterBoxPixels(double dpi) {
  // The negated comparison also turns away a value that is not a number; infinity needs the second
  // test.
  if (!(dpi > 0) || !std::isfinite(dpi)) return 0;
  const double side = 12.0 * dpi / 72.0;
  // The fraction is cut off, so 100 dpi gives 16 (from 16.67). The limit is applied before the
  // cast because a double too large for int has no defined conversion.
  return static_cast<int>(side < kLargestBoxPixels ? side : kLargestBoxPixels);
}

bool TextBoxBandTooSmall(const Band& band) {
  // Widened first, since the difference of two extreme ints can overflow an int.
  const long long width = static_cast<long long>(band.right) - band.left;
  const long long height = static_cast<long long>(band.bottom) - band.top;
  // Absolute sizes let a band dragged up or to the left pass. One short side is enough to reject:
  // 4 by 200 is too small, 5 by 5 is not.
  return std::llabs(width) < kMinTextBoxBand || std::llabs(height) < kMinTextBoxBand;
}

TextBounds SinglePageBounds(int page) {
  TextBounds bounds;
  bounds.lower = TextPlace{page, 0, 0};
  bounds.upper = TextPlace{page, kLargestTextIndex, kLargestTextIndex};
  return bounds;
}

bool TextPlaceBefore(int wordA, int charA, int wordB, int charB) {
  return wordA < wordB || (wordA == wordB && charA < charB);
}

int ClampTextPage(int page, const TextBounds& bounds) {
  // A bound's page of 0 or less leaves that side open. The upper bound is applied last, so it wins
  // should the two cross.
  if (bounds.lower.page > 0 && page < bounds.lower.page) page = bounds.lower.page;
  if (bounds.upper.page > 0 && page > bounds.upper.page) page = bounds.upper.page;
  return page;
}

// Compares only word and character; the page is left to ClampTextPage. With SinglePageBounds, a
// place of (-1, -1) moves to (0, 0) and answers kToLower.
TextClamp ClampTextPlace(TextPlace* place, const TextBounds& bounds) {
  if (!place) return TextClamp::kNone;
  if (bounds.upper.word >= 0 &&
      TextPlaceBefore(bounds.upper.word, bounds.upper.character, place->word, place->character)) {
    place->word = bounds.upper.word;
    place->character = bounds.upper.character;
    return TextClamp::kToUpper;
  }
  if (bounds.lower.word >= 0 &&
      TextPlaceBefore(place->word, place->character, bounds.lower.word, bounds.lower.character)) {
    place->word = bounds.lower.word;
    place->character = bounds.lower.character;
    return TextClamp::kToLower;
  }
  return TextClamp::kNone;
}

// The step is written only when the key is known, so the caller's value survives a false answer.
// Ctrl doubles the horizontal step as the mark of a word move and has no effect on vertical ones.
bool CaretStepOfKey(unsigned key, bool ctrl, CaretStep* step) {
  CaretStep s;
  switch (key) {
    case 37:  // Left
    case 52:  // 4
      s.horizontal = ctrl ? -2 : -1;
      break;
    case 39:  // Right
    case 54:  // 6
      s.horizontal = ctrl ? 2 : 1;
      break;
    case 38:  // Up
    case 56:  // 8
      s.vertical = -1;
      break;
    case 40:  // Down
    case 50:  // 2
      s.vertical = 1;
      break;
    default:
      return false;
  }
  if (step) *step = s;
  return true;
}

// Main commands map to themselves, so applying this twice is harmless: 325 gives 33352, and 33352
// gives 33352.
int ToolCommandOf(int command) {
  switch (command) {
    case 32936:
    case 33187:
    case 33294:
    case 32942:
    case 33352:
    case 33295:
    case 33188:
    case 33189:
    case 32943:
    case 32944:
    case 33376:
    case 33380:
      return command;
    case 325:
      return 33352;
    case 326:
      return 33295;
    case 327:
      return 33376;
    case 328:
      return 33380;
    case 329:
      return 32936;
    case 330:
      return 33294;
    case 331:
      return 33187;
    case 332:
      return 32942;
    case 333:
      return 33188;
    case 334:
      return 33189;
    case 335:
      return 32943;
    case 336:
      return 32944;
    default:
      return 0;
  }
}

// The codes do not run parallel to the commands (33003 gives 8, 33004 gives 5), so an offset
// cannot replace the table.
int AnnotTypeFromCommand(int command) {
  switch (command) {
    case 33000:
      return 1;  // highlight
    case 33001:
      return 2;  // sticky note
    case 33002:
      return 3;  // line
    case 33003:
      return 8;  // ink
    case 33004:
      return 5;  // underline
    case 33005:
      return 6;  // rectangle
    case 33006:
      return 7;  // ellipse
    case 33007:
      return 9;  // strike-out
    case 33008:
      return 10;  // free text
    case 33010:
      return 11;  // stamp
    case 33011:
      return 12;  // file attachment
    case 33012:
      return 13;  // redaction
    default:
      return 0;
  }
}

int PdfColorByte(double component) {
  // Must come first: both clamps below are false for such a value, and casting it to int is
  // undefined.
  if (std::isnan(component)) return 0;
  if (component < 0) component = 0;
  if (component > 1) component = 1;
  return static_cast<int>(component * 255 + 0.5);
}

// Each byte is 0 to 255, so the fields cannot overlap and the result is never -1, the value for no
// colour. (1, 0.5, 0) packs to 0x0080FF.
int32_t PackPdfColor(double r, double g, double b) {
  return PdfColorByte(r) | (PdfColorByte(g) << 8) | (PdfColorByte(b) << 16);
}

void UnpackColor(int32_t color, double* r, double* g, double* b) {
  double red = -1, green = -1, blue = -1;
  // Tested before the masks, which would otherwise read -1 as white.
  if (color != -1) {
    red = (color & 0xFF) / 255.0;
    green = ((color >> 8) & 0xFF) / 255.0;
    blue = ((color >> 16) & 0xFF) / 255.0;
  }
  if (r) *r = red;
  if (g) *g = green;
  if (b) *b = blue;
}

}  // namespace kv::layers
