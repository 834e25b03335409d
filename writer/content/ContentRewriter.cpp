/*
 * Turns content operators into a smaller stream, appending to one memory buffer and cutting it
 * back when a group proves empty. Path-building operators leave no text; painting and clipping
 * handlers write the state's current path again just before their operator. Two stacks, of open
 * groups and of open marked-content sections, hold offsets into the buffer, so a cut has to
 * correct both. Handlers that paint count themselves in the innermost group, and the closing Q
 * reads that count. After an answer of 0 the caller must append the operator's own text at once.
 */
#include "writer/content/ContentRewriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"

ContentRewriter::ContentRewriter(XBuffer* outA) : out(outA) {}

ContentRewriter::~ContentRewriter() {}

void ContentRewriter::writeNumber(XBuffer* buffer, double value) {
  if (!(value == value)) value = 0;
  if (value >= -1.175e-38 && value <= 1.175e-38) {
    buffer->putData("0", 1);
    return;
  }
  // The clamp bounds the text: 39 digits, a sign, the point and five places make 46 characters,
  // well inside the 64.
  value = std::max(-3.403e38, std::min(3.403e38, value));
  char text[64];
  int n = snprintf(text, sizeof text, "%.5f", value);
  if (n <= 0 || n >= (int)sizeof text) n = (int)strlen(text);
  while (n > 0 && text[n - 1] == '0') --n;
  // The point stops the loop above, so whole numbers keep their zeros: 100.00000 becomes 100. and
  // then 100.
  if (n > 0 && text[n - 1] == '.') --n;
  // Values that round to zero at five places keep no sign.
  if (n == 2 && text[0] == '-' && text[1] == '0') {
    text[0] = '0';
    n = 1;
  }
  buffer->putData(text, n);
}

bool ContentRewriter::isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                                   GfxGraphicsState* state, const PdfRef*) {
  if (!state) return true;
  double xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
  double dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    if (matrix) {
      double tx = matrix[0] * x + matrix[2] * y + matrix[4];
      y = matrix[1] * x + matrix[3] * y + matrix[5];
      x = tx;
    }
    double dx, dy;
    state->transform(x, y, &dx, &dy);
    if (i == 0 || dx < dx0) dx0 = dx;
    if (i == 0 || dx > dx1) dx1 = dx;
    if (i == 0 || dy < dy0) dy0 = dy;
    if (i == 0 || dy > dy1) dy1 = dy;
  }
  if (kind == outputDevBoxStroke) {
    // Half a line width each way, in device units along the larger scale of the matrix.
    double sx = std::hypot(state->ctm[0], state->ctm[1]), sy = std::hypot(state->ctm[2], state->ctm[3]);
    // Widths below 1 count as 1, so thin lines still get a margin; with width 3 and a scale of 2
    // the reach is 3.
    double reach = std::max(state->lineWidth, 1.0) * std::max(sx, sy) / 2;
    if (std::isfinite(reach)) dx0 -= reach, dy0 -= reach, dx1 += reach, dy1 += reach;
  }
  if (!(dx0 <= dx1 && dy0 <= dy1)) return false;  // NaN coordinates draw nothing
  return dx1 >= state->clipXMin && dx0 <= state->clipXMax && dy1 >= state->clipYMin && dy0 <= state->clipYMax;
}

// The mode is also passed on as the box kind, so 0 and 1 must agree with outputDevBoxFill and
// outputDevBoxStroke.
int ContentRewriter::writePath(GfxGraphicsState* state, int moveRule, int mode) {
  GfxPathData* path = state ? state->path : nullptr;
  if (!path || path->length < 2) return 0;
  // A clip path is written even when it lies outside the current clip: it shuts off later
  // painting, and leaving it out would let that painting show.
  if (mode != 2 &&
      !isBoxVisible(path->xMin, path->yMin, path->xMax, path->yMax, mode, nullptr, state, nullptr))
    return 0;
  int subpathFirst = 0;
  bool moved = false;  // the subpath's move point was written
  for (int i = 0; i < path->length; ++i) {
    unsigned char f = path->flags[i];
    const GfxPathData::Point& p = path->points[i];
    if (f & GfxPathData::flagFirst) {
      subpathFirst = i;
      // A point that is both first and last is a lone move; when it is skipped, moved stays false
      // and also holds back its h.
      moved = !(moveRule == 1 && (f & GfxPathData::flagLast));
      if (moved) {
        writeNumber(out, p.x);
        out->putData(" ", 1);
        writeNumber(out, p.y);
        out->putString(" m\n");
      }
    } else if ((f & GfxPathData::flagCurve) && i + 2 < path->length) {
      for (int k = 0; k < 3; ++k) {
        if (k) out->putData(" ", 1);
        writeNumber(out, path->points[i + k].x);
        out->putData(" ", 1);
        writeNumber(out, path->points[i + k].y);
      }
      out->putString(" c\n");
      // Step to the curve's end point and take its flags, since the test for flagLast below has to
      // see that point and not a control point.
      i += 2;
      f = path->flags[i];
    } else {
      writeNumber(out, p.x);
      out->putData(" ", 1);
      writeNumber(out, p.y);
      out->putString(" l\n");
    }
    if ((f & GfxPathData::flagLast) && moved && (path->flags[subpathFirst] & GfxPathData::flagClosed))
      out->putString("h\n");
  }
  return 1;
}

// Answers 1 even when nothing was written, so an invisible painting vanishes instead of being
// copied by the caller. Only a written path counts as painted.
int ContentRewriter::paint(GfxGraphicsState* state, int moveRule, int mode, const char* op) {
  if (writePath(state, moveRule, mode)) {
    out->putString(op);
    if (SaveRecord* r = currentSave()) ++r->painted;
  }
  return 1;
}

// A clip does not raise painted: a group that only clips has no effect after its Q and may go.
int ContentRewriter::clipWith(GfxGraphicsState* state, const char* op) {
  if (writePath(state, 1, 2)) out->putString(op);
  return 1;
}

int ContentRewriter::opDrop(GfxGraphicsState*, PdfObject*, int) { return 1; }
// Fill-and-stroke operators are tested as strokes because the stroke reaches beyond the fill.
int ContentRewriter::opFillStroke(GfxGraphicsState* s, PdfObject*, int) { return paint(s, 1, 1, "B\n"); }
int ContentRewriter::opEOFillStroke(GfxGraphicsState* s, PdfObject*, int) { return paint(s, 1, 1, "B*\n"); }
int ContentRewriter::opCloseFillStroke(GfxGraphicsState* s, PdfObject*, int) { return paint(s, 1, 1, "b\n"); }
int ContentRewriter::opCloseEOFillStroke(GfxGraphicsState* s, PdfObject*, int) {
  return paint(s, 1, 1, "b*\n");
}
int ContentRewriter::opFill(GfxGraphicsState* s, PdfObject*, int) { return paint(s, 1, 0, "f\n"); }
int ContentRewriter::opEOFill(GfxGraphicsState* s, PdfObject*, int) { return paint(s, 1, 0, "f*\n"); }
int ContentRewriter::opStroke(GfxGraphicsState* s, PdfObject*, int) { return paint(s, 0, 1, "S\n"); }
int ContentRewriter::opCloseStroke(GfxGraphicsState* s, PdfObject*, int) { return paint(s, 1, 1, "s\n"); }
int ContentRewriter::opClip(GfxGraphicsState* s, PdfObject*, int) { return clipWith(s, "W "); }
int ContentRewriter::opEOClip(GfxGraphicsState* s, PdfObject*, int) { return clipWith(s, "W* "); }

int ContentRewriter::opEndPath(GfxGraphicsState*, PdfObject*, int) {
  out->putString("n\n");
  return 1;
}

int ContentRewriter::opSave(GfxGraphicsState*, PdfObject*, int) {
  // The offset is taken before the q is written, so cutting back to it removes the q as well.
  saveStack.push_back(SaveRecord{out->getLength(), 0, 0, 0});
  out->putString("q\n");
  return 1;
}

int ContentRewriter::lineEnd(int position) const {
  int length = out->getLength();
  if (position < 0) return position;
  position = std::min(position, length);
  const unsigned char* data = out->data;
  if (!data) return position;
  const void* lf = memchr(data + position, '\n', (size_t)(length - position));
  return lf ? (int)((const unsigned char*)lf - data) + 1 : length;
}

void ContentRewriter::cutTo(int length) {
  length = std::max(0, std::min(length, out->getLength()));
  out->truncate(length);
  // A section whose opening line was cut away has no line left to edit.
  for (MarkedRecord& m : markedStack)
    if (m.position >= length) m.position = -1;
  for (SaveRecord& r : saveStack) r.length = std::min(r.length, length);
}

int ContentRewriter::opRestore(GfxGraphicsState*, PdfObject*, int) {
  if (!saveStack.empty()) {
    SaveRecord r = saveStack.back();
    saveStack.pop_back();
    // With the group's record popped, currentSave is now the parent, or null at the outermost
    // level.
    SaveRecord* p = currentSave();
    // Both counts matter: an EMC for an outer section followed by a new BDC gives a balance of 0
    // but still leaves one EMC to keep. A group without a parent is cut only when both are 0.
    bool balanced = r.markedBalance == 0 && r.pendingEMC == 0;
    if (r.painted == 0 && (p || balanced)) {
      // The group painted nothing and goes. What it did to marked content stays: the EMCs
      // that closed sections opened before it, then the opening lines of the sections it
      // opened and left open (marked content nests, so no such EMC follows such a line).
      XBuffer scratch(1024, 4096);
      std::vector<std::pair<int, int>> moved;  // marked record, offset in scratch
      for (size_t i = 0; i < markedStack.size(); ++i) {
        MarkedRecord& m = markedStack[i];
        if (m.position < r.length) continue;
        int end = lineEnd(m.position);
        moved.emplace_back((int)i, scratch.getLength());
        if (end > m.position) scratch.putData(out->data + m.position, end - m.position);
      }
      // The opening lines had to be saved first, as the cut drops their bytes and sets their
      // positions to -1.
      cutTo(r.length);
      for (int i = 0; i < r.pendingEMC; ++i) out->putString("EMC\n");
      int base = out->getLength();
      if (scratch.getLength() > 0) out->putData(scratch.data, scratch.getLength());
      for (const auto& m : moved) markedStack[(size_t)m.first].position = base + m.second;
      if (p) {
        // The EMCs and sections written again now stand in the parent.
        int before = std::max(0, -p->markedBalance);
        // Only closings beyond what the parent itself opened count as pending there: from a parent
        // balance of 1, a group balance of -2 gives -1 and adds one.
        p->markedBalance += r.markedBalance;
        p->pendingEMC += std::max(0, -p->markedBalance) - before;
      }
      return 1;
    }
    if (p) {
      p->markedBalance += r.markedBalance;
      // A kept group counts as a painting of its parent, so the parent is kept too and its
      // pendingEMC is never needed.
      ++p->painted;
    }
  }
  out->putString("Q\n");
  return 1;
}

int ContentRewriter::opBeginMarked(GfxGraphicsState*, PdfObject* args, int nArgs) {
  if (passThroughDepth > 0) return 0;
  if (SaveRecord* r = currentSave()) ++r->markedBalance;
  int kind = 2;
  if (nArgs == 2 && args[0].isName("OC") && args[1].isName()) {
    kind = 0;
  } else if (nArgs == 2 && args[0].isName("Span") && args[1].isDict()) {
    PdfObject actual;
    args[1].getDict()->lookup("ActualText", &actual);
    if (actual.isString()) kind = 1;
    actual.release();
  }
  // The position is taken before the %, so moving the line later takes the % along.
  markedStack.push_back(MarkedRecord{kind, {0, 0}, out->getLength()});
  if (commentOptionalContent && kind == 0) out->putString("%");
  return 0;
}

int ContentRewriter::opEndMarked(GfxGraphicsState*, PdfObject*, int) {
  if (passThroughDepth > 0) return 0;
  if (markedStack.empty()) {
    reportError(errSyntaxWarning, -1, "Mismatched EMC operator");
    return 1;
  }
  SaveRecord* r = currentSave();
  if (r) --r->markedBalance;
  MarkedRecord s = markedStack.back();
  markedStack.pop_back();
  if (commentOptionalContent && s.kind == 0) {
    out->putString("%");
  } else if (commentActualText && s.kind == 1 && (s.counters[0] > 0 || s.counters[1] <= 0)) {
    int end = lineEnd(s.position);
    // Each byte is overwritten in place, line feed excepted, so the offsets held by both stacks
    // stay right.
    for (int i = s.position; i >= 0 && i < end; ++i)
      if (out->data[i] != '\n') out->data[i] = '%';
    out->putString("%");
  } else if (r && r->markedBalance < 0) {
    // Only an EMC that stays active is counted; one behind a % need not survive a cut.
    ++r->pendingEMC;
  }
  return 0;
}

int ContentRewriter::opBeginText(GfxGraphicsState*, PdfObject*, int) {
  inText = 1;
  textWritten = 0;
  textPosition[0] = textPosition[1] = 0;
  textMatrixChanged = 0;
  return 1;
}

int ContentRewriter::opEndText(GfxGraphicsState*, PdfObject*, int) {
  if (textWritten) {
    out->putString("ET\n");
    if (SaveRecord* r = currentSave()) ++r->painted;
  }
  inText = textWritten = 0;
  return 1;
}

int ContentRewriter::opShading(GfxGraphicsState* state, PdfObject*, int) {
  if (!state) return 1;
  double x0, y0, x1, y1;
  state->getUserClipBox(&x0, &y0, &x1, &y1);
  // Without a box of its own the shading is tested by the clip box of the state. Answering 0 lets
  // the caller copy the sh, and the count keeps the group around it.
  if (isBoxVisible(x0, y0, x1, y1, outputDevBoxFill, nullptr, state, nullptr) && keepShadings) {
    if (SaveRecord* r = currentSave()) ++r->painted;
    return 0;
  }
  return 1;
}

int ContentRewriter::opInlineImage(GfxGraphicsState*, PdfObject*, int) {
  return passThroughDepth <= 0 ? 1 : 0;
}

int ContentRewriter::opXObject(GfxGraphicsState*, PdfObject* args, int nArgs) {
  if (nArgs > 0 && args[0].isName()) xobjectName = args[0].getName();
  return 1;
}

int ContentRewriter::opSetFont(GfxGraphicsState*, PdfObject* args, int nArgs) {
  if (nArgs > 0 && args[0].isName()) fontName = args[0].getName();
  fontChanged = 1;
  return 1;
}

int ContentRewriter::opTextMatrix(GfxGraphicsState*, PdfObject*, int) {
  textMatrixChanged = 1;
  textPosition[0] = textPosition[1] = 0;
  return 1;
}

// This and the following setters raise their flag and answer 1 in one expression, so the
// operator's own text is not copied.
int ContentRewriter::opSetLeading(GfxGraphicsState*, PdfObject*, int) { return leadingChanged = 1; }
int ContentRewriter::opSetCharSpacing(GfxGraphicsState*, PdfObject*, int) { return charSpacingChanged = 1; }
int ContentRewriter::opSetRenderMode(GfxGraphicsState*, PdfObject*, int) { return renderModeChanged = 1; }
int ContentRewriter::opSetRise(GfxGraphicsState*, PdfObject*, int) { return riseChanged = 1; }
int ContentRewriter::opSetWordSpacing(GfxGraphicsState*, PdfObject*, int) { return wordSpacingChanged = 1; }
int ContentRewriter::opSetHorizScaling(GfxGraphicsState*, PdfObject*, int) { return horizScalingChanged = 1; }
