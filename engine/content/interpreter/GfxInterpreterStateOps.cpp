// Graphics-state operators: q Q cm w J j M d i ri gs, and the compatibility sections.
#include <cmath>
#include <cstdlib>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/interpreter/oplist/GfxOpStateOps.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/base/SharedObject.h"

// Runs the graphics-state operators in one of two modes. While opList is set, an operator with an
// effect is appended to it as an op object; otherwise it changes state at once and, where a device
// call follows, that call comes after the change so that the device sees the new value. The
// compatibility counter stands apart and changes in both modes.
void GfxInterpreter::opSave(PdfObject*, int) {
  if (opList)
    opList->append(new GfxOpSave());
  else
    saveState();
}

void GfxInterpreter::opRestore(PdfObject*, int) {
  if (opList)
    opList->append(new GfxOpRestore());
  else
    restoreState();
}

void GfxInterpreter::opConcat(PdfObject* args, int) {
  double m[6];
  for (int i = 0; i < 6; ++i) m[i] = args[i].getNum();
  if (opList) {
    opList->append(new GfxOpConcat(m));
    return;
  }
  state->concatMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
  device->matrixChanged(state, m[0], m[1], m[2], m[3], m[4], m[5]);
  // The matrix takes part in the size of glyphs on the device, so the next string must announce
  // the font again through fontReady.
  fontPending = true;
}

void GfxInterpreter::opSetLineWidth(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetLineWidth(args[0].getNum()));
    return;
  }
  state->setLineWidth(args[0].getNum());
  device->lineWidthChanged(state);
}

void GfxInterpreter::opSetLineCap(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetLineCap(args[0].getInt()));
    return;
  }
  state->setLineCap(args[0].getInt());
  device->lineCapChanged(state);
}

void GfxInterpreter::opSetLineJoin(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetLineJoin(args[0].getInt()));
    return;
  }
  state->setLineJoin(args[0].getInt());
  device->lineJoinChanged(state);
}

void GfxInterpreter::opSetMiterLimit(PdfObject* args, int) {
  if (opList) {
    opList->append(new GfxOpSetMiterLimit(args[0].getNum()));
    return;
  }
  state->setMiterLimit(args[0].getNum());
  device->miterLimitChanged(state);
}

void GfxInterpreter::opSetDash(PdfObject* args, int) {
  PdfArray* array = args[0].getArray();
  int length = array->getLength();
  double* dash = nullptr;
  if (length > 0) {
    // An empty array leaves dash null with length 0. Otherwise the buffer passes to the op or to
    // the state, and this method does not free it.
    dash = (double*)memAllocArray(length, (int)sizeof(double));
    for (int i = 0; i < length; ++i) {
      PdfObject item;
      array->get(i, &item);
      // A non-numeric element becomes 0 rather than being dropped, which keeps later entries in
      // place: 3, a name, 2 gives 3, 0, 2.
      dash[i] = item.isNum() ? item.getNum() : 0;
      item.release();
    }
  }
  if (opList) {
    opList->append(new GfxOpSetDash(dash, length, args[1].getNum()));
    return;
  }
  state->setLineDash(dash, length, args[1].getNum());
  device->dashChanged(state);
}

void GfxInterpreter::opSetFlat(PdfObject* args, int) {
  // Guarded conversion: a hostile value must not reach an undefined double-to-int cast.
  double v = args[0].getNum();
  int flat = 0;
  // NaN fails v == v and leaves 0. Larger values are clamped before the cast, so 3e9 gives
  // 2147483647, and in range the cast truncates, so -2.7 gives -2.
  if (v == v) flat = v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : (int)v;
  if (opList) {
    opList->append(new GfxOpSetFlat(flat));
    return;
  }
  state->setFlatness(flat);
  device->flatnessChanged(state);
}

// The operand is ignored: nothing is recorded and no state changes.
void GfxInterpreter::opSetRenderingIntent(PdfObject*, int) {}

void GfxInterpreter::opSetExtGState(PdfObject* args, int) {
  // The name is resolved even while recording, so the op holds the object found now, not the name.
  // Its reference goes with the op, while the direct path releases it after applying.
  SharedObject* extGState = findExtGState(args[0].getName());
  if (!extGState) {
    reportError(errSyntaxError, streamPosition(), "ExtGState '{0:s}' is wrong type", args[0].getName());
    return;
  }
  if (opList) {
    opList->append(new GfxOpSetExtGState(extGState));
    return;
  }
  applyExtGState(extGState);
  ReleaseSharedObject(extGState);
}

void GfxInterpreter::opBeginIgnoreUndef(PdfObject*, int) { ++compatLevel; }

void GfxInterpreter::opEndIgnoreUndef(PdfObject*, int) {
  // An end without a matching begin leaves the counter at 0, so it cannot cancel a later section.
  if (compatLevel > 0) --compatLevel;
}
