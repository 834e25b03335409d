/*
 * Records text operators and replays them through the interpreter. Operators with plain numbers
 * are a member-function pointer plus up to six values, which GfxOpNumbers turns back into
 * PdfObject operands. Font and string operators call other interpreter methods with a counted font
 * or a copied string. The mixed array of TJ is kept as flags over two packed arrays, filled by
 * addNumber and addString and walked in the same order by execute.
 */
#include "engine/content/interpreter/oplist/GfxOpTextOps.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/font/GfxFont.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"

// Clamps countA to 0 to 6, the size of values, and sets unused slots to 0. A null v gives zeros,
// so constructors without operands, or ones that fill them in later, can pass nullptr.
GfxOpNumbers::GfxOpNumbers(Handler handlerA, const double* v, int countA, bool integerA)
    : handler(handlerA),
      count(countA < 0   ? 0
            : countA > 6 ? 6
                         : countA),
      integer(integerA) {
  for (int i = 0; i < 6; ++i) values[i] = i < count && v ? v[i] : 0;
}

void GfxOpNumbers::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  PdfObject args[6];
  for (int i = 0; i < count; ++i) {
    // values stores doubles throughout, and this flag gives the operand its integer type back. An
    // int passes through a double unchanged.
    if (integer)
      args[i].makeInt((int)values[i]);
    else
      args[i].makeReal(values[i]);
  }
  (gi->*handler)(args, count);
}

GfxOpBeginText::GfxOpBeginText() : GfxOpNumbers(&GfxInterpreter::opBeginText, nullptr, 0) {}
GfxOpEndText::GfxOpEndText() : GfxOpNumbers(&GfxInterpreter::opEndText, nullptr, 0) {}
GfxOpSetCharSpacing::GfxOpSetCharSpacing(double v) : GfxOpNumbers(&GfxInterpreter::opSetCharSpacing, &v, 1) {}
GfxOpSetWordSpacing::GfxOpSetWordSpacing(double v) : GfxOpNumbers(&GfxInterpreter::opSetWordSpacing, &v, 1) {}
GfxOpSetHorizScaling::GfxOpSetHorizScaling(double v)
    : GfxOpNumbers(&GfxInterpreter::opSetHorizScaling, &v, 1) {}
GfxOpSetTextLeading::GfxOpSetTextLeading(double v) : GfxOpNumbers(&GfxInterpreter::opSetTextLeading, &v, 1) {}
GfxOpSetTextRise::GfxOpSetTextRise(double v) : GfxOpNumbers(&GfxInterpreter::opSetTextRise, &v, 1) {}
GfxOpTextNextLine::GfxOpTextNextLine() : GfxOpNumbers(&GfxInterpreter::opTextNextLine, nullptr, 0) {}
GfxOpSetTextMatrix::GfxOpSetTextMatrix(const double* m)
    : GfxOpNumbers(&GfxInterpreter::opSetTextMatrix, m, 6) {}
GfxOpSetCacheDevice::GfxOpSetCacheDevice(const double* v)
    : GfxOpNumbers(&GfxInterpreter::opSetCacheDevice, v, 6) {}

// Fills the first two slots after the base constructor has run with a count of 0. The caller must
// then set count to 2, or execute would pass no operands.
static const double* pair(double* out, double a, double b) {
  out[0] = a;
  out[1] = b;
  return out;
}

// Mode 2, for example, is stored as 2.0 and replayed as the integer 2.
GfxOpSetTextRender::GfxOpSetTextRender(int mode)
    : GfxOpNumbers(&GfxInterpreter::opSetTextRender, nullptr, 0, true) {
  values[0] = mode;
  count = 1;
}

GfxOpTextMove::GfxOpTextMove(double tx, double ty) : GfxOpNumbers(&GfxInterpreter::opTextMove, nullptr, 0) {
  pair(values, tx, ty);
  count = 2;
}

GfxOpTextMoveSet::GfxOpTextMoveSet(double tx, double ty)
    : GfxOpNumbers(&GfxInterpreter::opTextMoveSet, nullptr, 0) {
  pair(values, tx, ty);
  count = 2;
}

GfxOpSetCharWidth::GfxOpSetCharWidth(double wx, double wy)
    : GfxOpNumbers(&GfxInterpreter::opSetCharWidth, nullptr, 0) {
  pair(values, wx, wy);
  count = 2;
}

GfxOpSetFont::GfxOpSetFont(GfxFont* fontA, double sizeA) : font(fontA), size(sizeA) {
  if (font) font->incRef();
}

GfxOpSetFont::~GfxOpSetFont() {
  if (font) font->release();
}

void GfxOpSetFont::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { gi->setFont(font, size); }

GfxOpShowText::GfxOpShowText(const ByteString* s) : text(s->copy()) {}

// Also frees the string of the two derived operators, which add no owned data.
GfxOpShowText::~GfxOpShowText() { delete text; }

void GfxOpShowText::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { gi->showText(text); }

void GfxOpMoveShowText::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { gi->moveShowText(text); }

void GfxOpMoveSetShowText::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->moveSetShowText(wordSpace, charSpace, text);
}

GfxOpShowSpaceText::GfxOpShowSpaceText()
    : count(0),
      isText(nullptr),
      numbers(nullptr),
      strings(nullptr),
      numberCount(0),
      stringCount(0),
      capacity(0) {}

GfxOpShowSpaceText::~GfxOpShowSpaceText() {
  for (int i = 0; i < stringCount; ++i) delete strings[i];
  free(isText);
  free(numbers);
  free(strings);
}

// Enlarges the three arrays together: capacity goes from 0 to 8, then 16, then 32. Neither numbers
// nor strings can hold more than count entries, so callers need to test only count against
// capacity.
void GfxOpShowSpaceText::grow() {
  // The array came from a content stream, whose element count is bounded by its length.
  int next = capacity < 8 ? 8 : capacity * 2;
  isText = (unsigned char*)memReallocArray(isText, next, 1);
  numbers = (double*)memReallocArray(numbers, next, (int)sizeof(double));
  strings = (ByteString**)memReallocArray(strings, next, (int)sizeof(ByteString*));
  capacity = next;
}

void GfxOpShowSpaceText::addNumber(double n) {
  if (count == capacity) grow();
  isText[count++] = 0;
  numbers[numberCount++] = n;
}

// An element takes one flag and one slot in the array of its kind. For [(A) 120 (B)] the flags are
// 1 0 1, numbers holds 120 and strings holds A and B.
void GfxOpShowSpaceText::addString(const ByteString* s) {
  if (count == capacity) grow();
  isText[count++] = 1;
  strings[stringCount++] = s->copy();
}

// The same calls as "TJ" run directly, over the recorded elements.
void GfxOpShowSpaceText::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  GfxGraphicsState* state = gi->state;
  OutputDev* device = gi->device;
  // The writing mode below is read from the font, so without one the whole operator is dropped.
  if (!state->font) {
    reportError(errSyntaxError, -1, "No font in show/space");
    return;
  }
  // A pending font change reaches the device before any text does, and clearing the flag keeps it
  // from being announced twice.
  if (gi->fontPending) {
    device->fontChanged(state);
    gi->fontPending = false;
  }
  // Hidden strings still go to showStringHidden, but the numbers are not applied and the device
  // gets no begin or end call.
  if (!gi->contentVisible) {
    for (int i = 0; i < stringCount; ++i) gi->showStringHidden(strings[i]);
    return;
  }
  int wMode = state->font->getWritingMode();
  device->beginTextOperator(state);
  // n and s index the packed arrays separately; the flag of each element decides which one
  // advances.
  int n = 0, s = 0;
  for (int i = 0; i < count; ++i) {
    if (isText[i]) {
      gi->showString(strings[s++]);
      // gi->state may point elsewhere after showString, so it is read again before a shift or
      // endTextOperator uses it.
      state = gi->state;
      continue;
    }
    // The number is in thousandths of the font size and is subtracted: 120 at size 10 with a
    // horizontal scaling of 1 moves x by -1.2. In vertical writing it moves y, and the horizontal
    // scaling is left out.
    double shift = numbers[n++];
    if (wMode) {
      state->textShift(0, -shift * 0.001 * state->fontSize);
    } else {
      state->textShift(-shift * 0.001 * state->fontSize * state->horizScaling, 0);
    }
    // The device gets the number as recorded, not the scaled distance.
    device->textShifted(state, shift);
  }
  device->endTextOperator(state);
}
