// The text operators of the interpreter: text objects, text state, positioning, showing
// strings glyph by glyph (Type 3 glyph procedures included) and Type 3 glyph metrics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/content/font/Gfx8BitFont.h"
#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/font/GfxFontDict.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/interpreter/oplist/GfxOpTextOps.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/ScopedLoopGuard.h"

namespace {

// Type 3 glyph procedures being run on this thread, innermost last. A procedure that shows
// text in its own font (directly or through other Type 3 fonts) would never end; such glyphs
// are skipped, and so is anything nested deeper than the limit.
constexpr int maxType3Nesting = 8;
thread_local LoopPath<GfxFont*, maxType3Nesting> type3InProgress;
// Procedures run inside one outermost Type 3 glyph. Procedures that each show long strings in
// further Type 3 fonts would otherwise multiply the work at every level.
thread_local long nestedType3Runs = 0;
// showString sets the count back to 0 at each outermost glyph, so the limit bounds the work below
// one such glyph, not that of a whole page.
constexpr long maxNestedType3Runs = 256;

constexpr int unicodeCapacity = 8;

// Returns out so that the call can stand inside a constructor's argument list. The callers pass a
// stack array, so the pointer is good only until they return.
const double* numbersOf(PdfObject* args, int n, double* out) {
  for (int i = 0; i < n; ++i) out[i] = args[i].getNum();
  return out;
}

// "TJ" while recording: numbers and copies of strings in order; anything else is reported now
// and left out.
void recordSpacedText(GfxInterpreter* gi, PdfArray* array) {
  GfxOpShowSpaceText* op = new GfxOpShowSpaceText();
  int n = array->getLength();
  for (int i = 0; i < n; ++i) {
    PdfObject item;
    array->get(i, &item);
    if (item.isNum()) {
      op->addNumber(item.getNum());
    } else if (item.isString()) {
      op->addString(item.getString());
    } else {
      reportError(errSyntaxError, gi->streamPosition(),
                  "Element of show/space array must be number or string");
    }
    item.release();
  }
  // The op is appended even when no element was usable, so an empty array still leaves its place
  // in the list.
  gi->opList->append(op);
}

}  // namespace

// Searches the levels from the inside out, then the fonts of the page's parent. The returned font
// carries no reference added here.
GfxFont* GfxInterpreter::findFont(const char* tag) {
  for (int i = 0; i < resourceLevels->length; ++i) {
    GfxResources* level = (GfxResources*)resourceLevels->items[i];
    if (level && level->fonts) {
      GfxFont* font = level->fonts->lookup(tag);
      if (font) return font;
    }
  }
  // The page's level is the outermost one.
  if (resourceLevels->length > 0) {
    GfxResources* page = (GfxResources*)resourceLevels->items[resourceLevels->length - 1];
    GfxFontDict* parentFonts = page ? page->getParentFonts() : nullptr;
    if (GfxFont* font = parentFonts ? parentFonts->lookup(tag) : nullptr) {
      // The fallback succeeds but is still reported, since the page's own levels do not define the
      // tag.
      reportError(errSyntaxError, streamPosition(), "Font tag '{0:s}' taken from the parent's resources",
                  tag);
      return font;
    }
  }
  reportError(errSyntaxError, streamPosition(), "Unknown font tag '{0:s}'", tag);
  return nullptr;
}

// Finds a font by object identity instead of tag, comparing both number and generation over the
// fonts of each level. The parent's fonts are not tried here, unlike in findFont.
GfxFont* GfxInterpreter::findFontByRef(int num, int gen) {
  for (int i = 0; i < resourceLevels->length; ++i) {
    GfxResources* level = (GfxResources*)resourceLevels->items[i];
    if (!level || !level->fonts) continue;
    for (int j = 0; j < level->fonts->getCount(); ++j) {
      GfxFont* font = level->fonts->getFont(j);
      if (font->getID().num == num && font->getID().gen == gen) return font;
    }
  }
  reportError(errSyntaxError, -1, "Unknown font ref {0:d}.{1:d}", num, gen);
  return nullptr;
}

void GfxInterpreter::opBeginText(PdfObject*, int) {
  if (opList) {
    opList->append(new GfxOpBeginText());
    return;
  }
  // A text object starts from the identity matrix with its line start at the origin, so nothing of
  // the position in an earlier text object carries over.
  state->setTextMatrix(1, 0, 0, 1, 0, 0);
  state->textMoveTo(0, 0);
  device->textMatrixChanged(state);
  device->textPositionChanged(state);
  fontPending = true;
}

void GfxInterpreter::opEndText(PdfObject*, int) {
  if (opList) {
    opList->append(new GfxOpEndText());
    return;
  }
  device->endTextObject(state);
}

void GfxInterpreter::opSetCharSpacing(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetCharSpacing(args[0].getNum()));
    return;
  }
  state->setCharSpace(args[0].getNum());
  device->charSpacingChanged(state);
}

void GfxInterpreter::opSetWordSpacing(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetWordSpacing(args[0].getNum()));
    return;
  }
  state->setWordSpace(args[0].getNum());
  device->wordSpacingChanged(state);
}

void GfxInterpreter::opSetHorizScaling(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetHorizScaling(args[0].getNum()));
    return;
  }
  // The operand is a percentage and the state keeps a factor: 50 becomes 0.5.
  state->setHorizScaling(args[0].getNum() * 0.01);
  device->horizScalingChanged(state);
  fontPending = true;
}

void GfxInterpreter::opSetTextLeading(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetTextLeading(args[0].getNum()));
    return;
  }
  // The device is not told, because leading has no effect until an operator moves to the next line
  // and reports the resulting position.
  state->setLeading(args[0].getNum());
}

void GfxInterpreter::opSetFont(PdfObject* args, int) {
  if (opList) {
    // A tag that is not found records a null font, which replays as the null case.
    opList->append(new GfxOpSetFont(findFont(args[0].getName()), args[1].getNum()));
    return;
  }
  // A failed lookup passes null on, which clears the current font instead of keeping the previous
  // one.
  setFont(findFont(args[0].getName()), args[1].getNum());
}

void GfxInterpreter::opSetTextRender(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetTextRender(args[0].getInt()));
    return;
  }
  state->setRenderMode(args[0].getInt());
  device->textRenderModeChanged(state);
}

void GfxInterpreter::opSetTextRise(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetTextRise(args[0].getNum()));
    return;
  }
  state->setRise(args[0].getNum());
  device->textRiseChanged(state);
}

void GfxInterpreter::opTextMove(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpTextMove(args[0].getNum(), args[1].getNum()));
    return;
  }
  // The offset counts from the start of the current line, not from the end of the last string
  // shown. With a line start of (100, 700), operands 0 and -14 lead to (100, 686) wherever the
  // shown text ended.
  state->textMoveTo(state->lineX + args[0].getNum(), state->lineY + args[1].getNum());
  device->textPositionChanged(state);
}

void GfxInterpreter::opTextMoveSet(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpTextMoveSet(args[0].getNum(), args[1].getNum()));
    return;
  }
  // The sign is turned because leading counts downward: an offset of -14 stores 14, and
  // opTextNextLine then subtracts 14 from lineY. The call below runs directly, since opList is
  // known to be null here.
  state->setLeading(-args[1].getNum());
  opTextMove(args, 2);
}

void GfxInterpreter::opSetTextMatrix(PdfObject* args, int) {
  if (opList) {
    double m[6];
    opList->append(new GfxOpSetTextMatrix(numbersOf(args, 6, m)));
    return;
  }
  state->setTextMatrix(args[0].getNum(), args[1].getNum(), args[2].getNum(), args[3].getNum(),
                       args[4].getNum(), args[5].getNum());
  // The translation is already in the new matrix, so the line start goes back to its origin.
  // Keeping the old offset would count it on top of that translation.
  state->textMoveTo(0, 0);
  device->textMatrixChanged(state);
  device->textPositionChanged(state);
  fontPending = true;
}

void GfxInterpreter::opTextNextLine(PdfObject*, int) {
  if (opList) {
    opList->append(new GfxOpTextNextLine());
    return;
  }
  state->textMoveTo(state->lineX, state->lineY - state->leading);
  device->textPositionChanged(state);
}

void GfxInterpreter::opShowText(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpShowText(args[0].getString()));
    return;
  }
  showText(args[0].getString());
}

void GfxInterpreter::opMoveShowText(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpMoveShowText(args[0].getString()));
    return;
  }
  moveShowText(args[0].getString());
}

void GfxInterpreter::opMoveSetShowText(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpMoveSetShowText(args[0].getNum(), args[1].getNum(), args[2].getString()));
    return;
  }
  moveSetShowText(args[0].getNum(), args[1].getNum(), args[2].getString());
}

void GfxInterpreter::opShowSpaceText(PdfObject* args, int) {
  if (opList) {
    recordSpacedText(this, args[0].getArray());
    return;
  }
  showSpacedText(args[0].getArray());
}

void GfxInterpreter::opSetCharWidth(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetCharWidth(args[0].getNum(), args[1].getNum()));
    return;
  }
  device->setType3GlyphWidth(state, args[0].getNum(), args[1].getNum());
}

void GfxInterpreter::opSetCacheDevice(PdfObject* args, int) {
  if (opList) {
    double m[6];
    opList->append(new GfxOpSetCacheDevice(numbersOf(args, 6, m)));
    return;
  }
  device->setType3GlyphBox(state, args[0].getNum(), args[1].getNum(), args[2].getNum(), args[3].getNum(),
                           args[4].getNum(), args[5].getNum());
}

void GfxInterpreter::setFont(GfxFont* font, double size) {
  if (!font) {
    // With no font in the state, fontReady refuses later strings until a font is set.
    state->setFont(nullptr, 0);
    return;
  }
  if (printCommands) {
    printf("  font: tag=%s name='%s' %g\n", font->getTag()->data,
           font->getName() ? font->getName()->data : "???", size);
    fflush(stdout);
  }
  state->setFont(font, size);
  // The device is not called yet, so a font that is selected but never used for a string causes no
  // font change there.
  fontPending = true;
}

// A string operator needs a font; the device hears of a font change at the first string shown
// with it.
bool GfxInterpreter::fontReady(const char* noFontMessage) {
  if (!state->font) {
    reportError(errSyntaxError, streamPosition(), noFontMessage);
    return false;
  }
  // Changes of font, matrix, text matrix and horizontal scaling all raise this flag, so several of
  // them before a string lead to a single fontChanged call.
  if (fontPending) {
    device->fontChanged(state);
    fontPending = false;
  }
  return true;
}

// One string of Tj, ' or ": drawn as one text operator, or only advanced while hidden.
void GfxInterpreter::showOneString(ByteString* s) {
  if (!contentVisible) {
    showStringHidden(s);
    return;
  }
  device->beginTextOperator(state);
  showString(s);
  device->endTextOperator(state);
}

void GfxInterpreter::showText(ByteString* s) {
  if (!fontReady("No font in show")) return;
  showOneString(s);
}

void GfxInterpreter::moveShowText(ByteString* s) {
  // The check comes before the move, so without a font the operator leaves the text position as it
  // was.
  if (!fontReady("No font in move/show")) return;
  state->textMoveTo(state->lineX, state->lineY - state->leading);
  device->textPositionChanged(state);
  showOneString(s);
}

void GfxInterpreter::moveSetShowText(double wordSpace, double charSpace, ByteString* s) {
  if (!fontReady("No font in move/set/show")) return;
  // Both spacings stay in the state and apply to later strings too, not just to this one. They are
  // set before the string is measured, since its advance depends on them.
  state->setWordSpace(wordSpace);
  state->setCharSpace(charSpace);
  state->textMoveTo(state->lineX, state->lineY - state->leading);
  device->wordSpacingChanged(state);
  device->charSpacingChanged(state);
  device->textPositionChanged(state);
  showOneString(s);
}

void GfxInterpreter::showSpacedText(PdfArray* array) {
  if (!fontReady("No font in show/space")) return;
  int n = array->getLength();
  if (!contentVisible) {
    for (int i = 0; i < n; ++i) {
      PdfObject item;
      // While hidden, the numbers in the array are skipped and the strings merely go to the
      // character count.
      if (array->get(i, &item)->isString()) showStringHidden(item.getString());
      item.release();
    }
    return;
  }
  int wMode = state->font->getWritingMode();
  device->beginTextOperator(state);
  for (int i = 0; i < n; ++i) {
    PdfObject item;
    array->get(i, &item);
    if (item.isNum()) {
      double shift = item.getNum();
      // A number is in thousandths of the font size and is subtracted, so a positive one moves
      // back: 120 at size 10 with scaling 1 shifts x by -1.2. Vertical writing shifts y instead,
      // and horizontal scaling does not apply to it.
      if (wMode) {
        state->textShift(0, -shift * 0.001 * state->fontSize);
      } else {
        state->textShift(-shift * 0.001 * state->fontSize * state->horizScaling, 0);
      }
      // The device gets the number as written in the array, after the state has already moved.
      device->textShifted(state, shift);
    } else if (item.isString()) {
      showString(item.getString());
    } else {
      reportError(errSyntaxError, streamPosition(), "Element of show/space array must be number or string");
    }
    item.release();
  }
  device->endTextOperator(state);
}

void GfxInterpreter::showStringHidden(ByteString* s) {
  // Hidden text is counted by its bytes, without decoding it into character codes.
  if (device->needsCharCount()) device->countChars(s->length);
}

// Shows one string in one of three ways: by running Type 3 procedures, by passing decoded glyphs
// one at a time, or by handing over the whole string and measuring its advance. The font must be
// non-null, which the callers establish through fontReady. A pattern fill wraps whichever way is
// taken: the text becomes a clip and the pattern is painted through it afterwards.
void GfxInterpreter::showString(ByteString* s) {
  GfxFont* font = state->font;
  int wMode = font->getWritingMode();
  bool drawsGlyphs = device->drawsGlyphs();
  if (drawsGlyphs) device->beginTextString(state, s);

  bool patternFill = false;
  // Even render modes other than those with a plain fill color arrive here: with a pattern there
  // is no single color to fill glyphs with. The saved state lets the clip built from the text be
  // dropped again at the end.
  if (!(state->renderMode & 1) && state->fillColorSpace &&
      state->fillColorSpace->getKind() == gfxColorSpacePattern) {
    patternFill = true;
    saveState();
    int mode = state->renderMode;
    // Modes 0 and 4 become 7, which only adds to the clip; modes 2 and 6 become 5, which also
    // strokes. For 2, 2 ^ 1 is 3, whose low bit is set, so 5 is chosen; for 4, 4 ^ 2 is 6, so 7
    // is.
    state->setRenderMode(((mode ^ (mode >> 1)) & 1) ? 5 : 7);
    device->textRenderModeChanged(state);
  }

  const double* tm = state->textMatrix;
  // The rise runs along the second row of the text matrix and is added just where glyphs are
  // placed. It never enters curX and curY, so the position stays on the baseline.
  double riseX = state->rise * tm[2];
  double riseY = state->rise * tm[3];
  double x0 = state->curX + riseX;
  double y0 = state->curY + riseY;
  const char* p = s->data;
  int left = s->length;
  unsigned code = 0;
  unsigned unicode[unicodeCapacity];
  int unicodeCount = 0;
  double dx, dy, originX, originY, tdx, tdy;

  if (font->getType() == gfxFontType3 && device->runsType3Procs()) {
    Gfx8BitFont* font3 = (Gfx8BitFont*)font;
    const double* c = state->ctm;
    const double* k = font->getFontMatrix();
    // The linear part of the text matrix times the ctm is the same for the whole string, so it is
    // computed once; the translation is found per glyph.
    double g0 = tm[0] * c[0] + tm[1] * c[2];
    double g1 = tm[0] * c[1] + tm[1] * c[3];
    double g2 = tm[2] * c[0] + tm[3] * c[2];
    double g3 = tm[2] * c[1] + tm[3] * c[3];
    double n0 = k[0] * g0 + k[1] * g2;
    double n1 = k[0] * g1 + k[1] * g3;
    double n2 = k[2] * n0 + k[3] * g2;
    double n3 = k[2] * n1 + k[3] * g3;
    double scaleX = state->fontSize * state->horizScaling;
    double newMatrix[4] = {n0 * scaleX, n1 * state->fontSize, n2 * scaleX, n3 * state->fontSize};
    GfxContentParser* savedParser = parser;
    while (left > 0) {
      int used = font->getNextChar(p, left, &code, unicode, unicodeCapacity, &unicodeCount, &dx, &dy,
                                   &originX, &originY);
      // A count below 1 would keep the loop from ending, and one above left would read past the
      // string. In both cases the rest is taken as one code.
      if (used < 1 || used > left) used = left;
      dx = dx * state->fontSize + state->charSpace;
      if (used == 1 && *p == ' ') dx += state->wordSpace;
      // Scaling comes last so that it covers the spacing too: width 0.5 at size 12 with character
      // spacing 1 and scaling 0.5 advances (6 + 1) * 0.5 = 3.5.
      dx *= state->horizScaling;
      dy *= state->fontSize;
      tdx = dx * tm[0] + dy * tm[2];
      tdy = dx * tm[1] + dy * tm[3];
      double x, y;
      // The glyph's origin, rise included, becomes the translation of its matrix, so the procedure
      // draws around its own (0, 0).
      state->transform(state->curX + riseX, state->curY + riseY, &x, &y);
      GfxGraphicsState* previous = saveStateChain();
      state->setMatrix(newMatrix[0], newMatrix[1], newMatrix[2], newMatrix[3], x, y);
      device->matrixChanged(state, 1, 0, 0, 1, 0, 0);
      double ddx, ddy;
      state->transformDelta(dx, dy, &ddx, &ddy);
      // When this returns true, the procedure is not run and endType3Glyph is not called for the
      // glyph.
      if (!device->beginType3Glyph(state, previous->curX + riseX, previous->curY + riseY, ddx, ddy, code,
                                   unicode, unicodeCount)) {
        // This must be read before enter adds the font to the path, or the outermost glyph would
        // count as nested too.
        bool nested = type3InProgress.depth() > 0;
        ScopedLoopGuard glyphRun;
        // The run limit is tested first, so a glyph over it never enters the path. enter refuses a
        // font already running or a path that is full. A refused glyph still advances the position
        // below, leaving its gap in the text.
        if ((nested && nestedType3Runs >= maxNestedType3Runs) || !glyphRun.enter(type3InProgress, font)) {
          reportError(errSyntaxError, streamPosition(), "Type 3 glyph procedures nest too deeply");
          // The device opened the glyph; it is closed unrun.
          device->endType3Glyph(state);
        } else {
          nestedType3Runs = nested ? nestedType3Runs + 1 : 0;
          PdfObject proc;
          font3->getCharProc((int)code, &proc);
          GfxResources* resources = font3->getResources();
          // The font's resources become a level of their own while the procedure runs. Without
          // them, its names resolve through the levels already in place.
          if (resources) pushResources(resources);
          GfxOpList* savedOpList = opList;
          // The procedure's operators must draw between the begin and end of this glyph, so
          // recording is switched off while they run and then resumed.
          opList = nullptr;
          display(&proc, false);
          opList = savedOpList;
          // States the procedure saved and never restored are its own: they end before the
          // glyph does, on the device target the glyph drew on.
          restoreContentLevels();
          device->endType3Glyph(state);
          if (resources) popResources();
          proc.release();
        }
      }
      // The advance is added after this, to the state outside the glyph. Added earlier, it would
      // be lost with the state the procedure drew in.
      restoreStateChain(previous);
      state->curX += tdx;
      state->curY += tdy;
      state->moveTo(state->curX, state->curY);
      p += used;
      left -= used;
    }
    // Each procedure runs as content of its own through display, so the parser of the surrounding
    // stream is put back once the string is done.
    parser = savedParser;
  } else if (drawsGlyphs) {
    while (left > 0) {
      int used = font->getNextChar(p, left, &code, unicode, unicodeCapacity, &unicodeCount, &dx, &dy,
                                   &originX, &originY);
      if (used < 1 || used > left) used = left;
      // Word spacing belongs to the single byte 32 only, never to a longer code.
      bool space = used == 1 && *p == ' ';
      // Spacing goes along the writing direction: into dy for vertical text, unscaled, and into dx
      // for horizontal text, where horizontal scaling covers it. In the vertical case that scaling
      // affects the x offset of the glyph origin.
      if (wMode) {
        dx *= state->fontSize;
        dy = dy * state->fontSize + state->charSpace + (space ? state->wordSpace : 0);
        originX *= state->horizScaling;
      } else {
        dx = (dx * state->fontSize + state->charSpace + (space ? state->wordSpace : 0)) * state->horizScaling;
        dy *= state->fontSize;
      }
      // The text matrix turns the advance into the coordinates of curX and curY. An advance of 6
      // with a first row of (0, 1) moves the position by (0, 6).
      tdx = dx * tm[0] + dy * tm[2];
      tdy = dx * tm[1] + dy * tm[3];
      double ox = originX * state->fontSize, oy = originY * state->fontSize;
      // The origin offset goes to the device apart from the position and takes no part in the
      // advance.
      double tox = ox * tm[0] + oy * tm[2];
      double toy = ox * tm[1] + oy * tm[3];
      device->drawGlyph(state, state->curX + riseX, state->curY + riseY, tdx, tdy, tox, toy, code, used,
                        unicode, unicodeCount);
      state->curX += tdx;
      state->curY += tdy;
      p += used;
      left -= used;
    }
  } else {
    // Raw advances and counts are summed first and scaled once afterwards. Three glyphs of width
    // 0.5, one of them a space, at size 10 with character spacing 1, word spacing 2 and scaling 1
    // give 15 + 3 + 2 = 20.
    double sumX = 0, sumY = 0;
    int nChars = 0, nSpaces = 0;
    while (left > 0) {
      int used = font->getNextChar(p, left, &code, unicode, unicodeCapacity, &unicodeCount, &dx, &dy,
                                   &originX, &originY);
      if (used < 1 || used > left) used = left;
      sumX += dx;
      sumY += dy;
      ++nChars;
      if (used == 1 && *p == ' ') ++nSpaces;
      p += used;
      left -= used;
    }
    if (wMode) {
      sumX *= state->fontSize;
      sumY = sumY * state->fontSize + nChars * state->charSpace + nSpaces * state->wordSpace;
    } else {
      sumX = (sumX * state->fontSize + nChars * state->charSpace + nSpaces * state->wordSpace) *
             state->horizScaling;
      sumY *= state->fontSize;
    }
    // The string is handed over before the shift, while the state still holds its starting point.
    device->drawTextString(state, s);
    // The sums are passed without the text matrix, whereas the two loops above apply it
    // themselves.
    state->textShift(sumX, sumY);
  }

  if (drawsGlyphs) device->endTextString(state);

  if (patternFill) {
    // The pattern is painted outside the text object, so the device keeps its text position across
    // the end of that object and takes it back last.
    device->saveTextPosition(state);
    device->endTextObject(state);
    double x1 = state->curX + riseX, y1 = state->curY + riseY;
    // Text may run left or down, so the corners are put in order before the margins are added.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    double fs = state->fontSize;
    double ex = std::max(fabs(fs * tm[1 - 1]), fabs(fs * tm[2]));
    double ey = std::max(fabs(fs * tm[1]), fabs(fs * tm[3]));
    // The two points lie on the text's path and say nothing of glyph height or overhang, so the
    // box grows by twice the font extent on each side. At size 10 with an identity matrix, text
    // from (100, 700) to (150, 700) gives x 80 to 170 and y 680 to 720.
    state->clipToRect(x0 - 2 * ex, y0 - 2 * ey, x1 + 2 * ex, y1 + 2 * ey);
    // The clipping mode has done its work once the string is drawn, so painting of the pattern
    // starts from plain fill mode.
    state->setRenderMode(0);
    device->textRenderModeChanged(state);
    // Without a pattern, or on a device that takes text alone, nothing is painted, but the restore
    // below still has to run.
    if (device->needsNonText() && state->fillPattern) {
      int patternType = ((GfxPattern*)state->fillPattern)->patternType;
      if (patternType == 1) {
        fillWithTilingPattern(state->fillPattern, false, false, true);
      } else if (patternType == 2) {
        fillWithShadingPattern(state->fillPattern, false, false, true);
      } else {
        reportError(errSyntaxError, streamPosition(), "Unknown pattern type ({0:d}) in fill", patternType);
      }
    }
    // This balances the saveState made before the string and so ends the text clip, the rectangle
    // and the changed render mode.
    restoreState();
    device->restoreTextPosition(state);
  }
}
