// Path construction, painting and clipping operators.
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/interpreter/oplist/GfxOpPathOps.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/core/base/ErrorReport.h"

namespace {
enum { paintClose = 1, paintFill = 2, paintStroke = 4, paintEvenOdd = 8 };
}

void GfxInterpreter::opMoveTo(PdfObject* args, int) { state->moveTo(args[0].getNum(), args[1].getNum()); }

void GfxInterpreter::opLineTo(PdfObject* args, int) {
  if (!state->isCurPt()) {
    reportError(errSyntaxError, streamPosition(), "No current point in lineto");
    return;
  }
  state->lineTo(args[0].getNum(), args[1].getNum());
}

void GfxInterpreter::opCurveTo(PdfObject* args, int) {
  if (!state->isCurPt()) {
    reportError(errSyntaxError, streamPosition(), "No current point in curveto");
    return;
  }
  state->curveTo(args[0].getNum(), args[1].getNum(), args[2].getNum(), args[3].getNum(), args[4].getNum(),
                 args[5].getNum());
}

void GfxInterpreter::opCurveTo1(PdfObject* args, int) {
  if (!state->isCurPt()) {
    reportError(errSyntaxError, streamPosition(), "No current point in curveto1");
    return;
  }
  double x0, y0;
  state->getPathPoint(&x0, &y0);
  state->curveTo(x0, y0, args[0].getNum(), args[1].getNum(), args[2].getNum(), args[3].getNum());
}

void GfxInterpreter::opCurveTo2(PdfObject* args, int) {
  if (!state->isCurPt()) {
    reportError(errSyntaxError, streamPosition(), "No current point in curveto2");
    return;
  }
  double x3 = args[2].getNum(), y3 = args[3].getNum();
  state->curveTo(args[0].getNum(), args[1].getNum(), x3, y3, x3, y3);
}

void GfxInterpreter::opRectangle(PdfObject* args, int) {
  double x = args[0].getNum(), y = args[1].getNum();
  double w = args[2].getNum(), h = args[3].getNum();
  state->moveTo(x, y);
  state->lineTo(x + w, y);
  state->lineTo(x + w, y + h);
  state->lineTo(x, y + h);
  state->closePath();
}

void GfxInterpreter::opClosePath(PdfObject*, int) {
  if (!state->isCurPt()) {
    reportError(errSyntaxError, streamPosition(), "No current point in closepath");
    return;
  }
  state->closePath();
}

void GfxInterpreter::opClip(PdfObject*, int) { pendingClip = 1; }

void GfxInterpreter::opEOClip(PdfObject*, int) { pendingClip = 2; }

// The state's finished path for a recorded op, with one reference for it. A record that a
// saved state still shares is copied, so that nothing built later can change the op's path.
static GfxPathData* pathForOp(GfxGraphicsState* state) {
  GfxPathData* path = state->path;
  if (path->refCount > 1) {
    path = path->copy();
  } else {
    path->incRef();
  }
  path->compact();
  return path;
}

void GfxInterpreter::opEndPath(PdfObject*, int) {
  if (!opList) {
    finishPath();
    return;
  }
  // As with the painting operators, the clip of a one-point path is dropped when recorded.
  if (state->path->length > 1 && pendingClip) opList->append(new GfxOpClip(pathForOp(state), pendingClip));
  pendingClip = 0;
  state->clearPath();
}

void GfxInterpreter::finishPath() {
  if (state->isPath() && pendingClip) {
    state->clip();
    if (pendingClip == 1)
      device->clipToPath(state);
    else
      device->clipToPathEvenOdd(state);
  }
  pendingClip = 0;
  state->clearPath();
}

void GfxInterpreter::paintPath(int mode, const char* emptyMessage) {
  if (!state->isPath()) {
    // The path and a pending clip stay for the next path-ending operator.
    reportError(errSyntaxError, streamPosition(), emptyMessage);
    return;
  }
  bool drawable = state->path->length > 1;
  if ((mode & paintClose) && drawable) state->closePath();
  if (opList) {
    // The clip of W or W* goes with the painting op; a one-point path records nothing and
    // its clip is dropped.
    if (drawable) {
      GfxPathData* path = pathForOp(state);
      bool evenOdd = (mode & paintEvenOdd) != 0;
      if ((mode & paintFill) && (mode & paintStroke))
        opList->append(new GfxOpFillStroke(path, evenOdd, pendingClip));
      else if (mode & paintFill)
        opList->append(new GfxOpFill(path, evenOdd, pendingClip));
      else
        opList->append(new GfxOpStroke(path, pendingClip));
    }
    pendingClip = 0;
    state->clearPath();
    return;
  }
  if (drawable && contentVisible) {
    if (mode & paintFill) {
      if (state->fillColorSpace && state->fillColorSpace->getKind() == gfxColorSpacePattern)
        fillWithPattern((mode & paintEvenOdd) != 0);
      else if (mode & paintEvenOdd)
        device->fillPathEvenOdd(state);
      else
        device->fillPath(state);
    }
    if (mode & paintStroke) {
      if (state->strokeColorSpace && state->strokeColorSpace->getKind() == gfxColorSpacePattern)
        strokeWithPattern();
      else
        device->strokePath(state);
    }
  }
  // A one-point path is not drawn but still clips.
  finishPath();
}

void GfxInterpreter::opStroke(PdfObject*, int) { paintPath(paintStroke, "No path in stroke"); }

void GfxInterpreter::opCloseStroke(PdfObject*, int) {
  paintPath(paintClose | paintStroke, "No path in closepath/stroke");
}

void GfxInterpreter::opFill(PdfObject*, int) { paintPath(paintFill, "No path in fill"); }

void GfxInterpreter::opEOFill(PdfObject*, int) { paintPath(paintFill | paintEvenOdd, "No path in eofill"); }

void GfxInterpreter::opFillStroke(PdfObject*, int) {
  paintPath(paintFill | paintStroke, "No path in fill/stroke");
}

void GfxInterpreter::opCloseFillStroke(PdfObject*, int) {
  paintPath(paintClose | paintFill | paintStroke, "No path in closepath/fill/stroke");
}

void GfxInterpreter::opEOFillStroke(PdfObject*, int) {
  paintPath(paintFill | paintStroke | paintEvenOdd, "No path in eofill/stroke");
}

void GfxInterpreter::opCloseEOFillStroke(PdfObject*, int) {
  paintPath(paintClose | paintFill | paintStroke | paintEvenOdd, "No path in closepath/eofill/stroke");
}

// Replay forms of painting: the recorded path stands in for the state's own while drawn.
static void paintRecorded(GfxInterpreter* gi, GfxPathData* path, int clipMode, int mode) {
  GfxGraphicsState* state = gi->state;
  if (!gi->contentVisible && !clipMode) return;
  // The state counts the recorded path while it stands in, so that a pattern fill that clears
  // or replaces the state's path cannot free the record the list still holds.
  GfxPathData* own = state->path;
  path->incRef();
  state->path = path;
  if (gi->contentVisible) {
    if (mode & paintFill) {
      if (state->fillColorSpace && state->fillColorSpace->getKind() == gfxColorSpacePattern)
        gi->fillWithPattern((mode & paintEvenOdd) != 0);
      else if (mode & paintEvenOdd)
        gi->device->fillPathEvenOdd(state);
      else
        gi->device->fillPath(state);
    }
    if (mode & paintStroke) {
      if (state->strokeColorSpace && state->strokeColorSpace->getKind() == gfxColorSpacePattern)
        gi->strokeWithPattern();
      else
        gi->device->strokePath(state);
    }
  }
  state = gi->state;
  if (clipMode) {
    state->clip();
    if (clipMode == 1)
      gi->device->clipToPath(state);
    else
      gi->device->clipToPathEvenOdd(state);
  }
  gi->pendingClip = 0;
  sharedPathRelease(state->path);
  state->path = own;
}

void GfxInterpreter::strokeRecordedPath(GfxPathData* path, int clipMode) {
  paintRecorded(this, path, clipMode, paintStroke);
}

void GfxInterpreter::fillRecordedPath(GfxPathData* path, bool evenOdd, int clipMode) {
  paintRecorded(this, path, clipMode, paintFill | (evenOdd ? paintEvenOdd : 0));
}

void GfxInterpreter::fillStrokeRecordedPath(GfxPathData* path, bool evenOdd, int clipMode) {
  paintRecorded(this, path, clipMode, paintFill | paintStroke | (evenOdd ? paintEvenOdd : 0));
}
