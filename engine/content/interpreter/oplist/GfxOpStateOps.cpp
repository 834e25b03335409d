/*
 * Replays recorded graphics-state operators against the interpreter's current state. Save,
 * restore, matrix and extGState changes go through interpreter methods, while dash, flatness,
 * join, cap, miter limit and width are written into gi->state directly. After such a direct write
 * the matching device callback runs, so the device finds the new value already in the state.
 */
#include "engine/content/interpreter/oplist/GfxOpStateOps.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/SharedObject.h"

void GfxOpSave::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { gi->saveState(); }

void GfxOpRestore::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { gi->restoreState(); }

// Copies six doubles, so m must point to at least six and need not outlive the call.
GfxOpConcat::GfxOpConcat(const double* m) { memcpy(matrix, m, sizeof(matrix)); }

void GfxOpConcat::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  PdfObject args[6];
  // opConcat takes its operands as PdfObjects, so the matrix is wrapped again as six reals.
  for (int i = 0; i < 6; ++i) args[i].makeReal(matrix[i]);
  gi->opConcat(args, 6);
}

GfxOpSetDash::GfxOpSetDash(double* dashA, int lengthA, double phaseA)
    : dash(dashA), length(lengthA), phase(phaseA) {}

// The array is released with free, so it must come from the malloc family and not from new[].
GfxOpSetDash::~GfxOpSetDash() { free(dash); }

void GfxOpSetDash::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  // The state owns its dash array, so every replay hands it a fresh copy.
  double* copy = nullptr;
  // With a length of 0 nothing is allocated and setLineDash receives a null array.
  if (length > 0) {
    copy = (double*)memAllocArray(length, (int)sizeof(double));
    memcpy(copy, dash, sizeof(double) * (size_t)length);
  }
  gi->state->setLineDash(copy, length, phase);
  gi->device->dashChanged(gi->state);
}

void GfxOpIntParam::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { apply(gi, value); }

static void applyFlat(GfxInterpreter* gi, int v) {
  gi->state->setFlatness(v);
  gi->device->flatnessChanged(gi->state);
}

static void applyLineJoin(GfxInterpreter* gi, int v) {
  gi->state->setLineJoin(v);
  gi->device->lineJoinChanged(gi->state);
}

static void applyLineCap(GfxInterpreter* gi, int v) {
  gi->state->setLineCap(v);
  gi->device->lineCapChanged(gi->state);
}

// These constructors only pair the value with one of the functions above; GfxOpIntParam::execute
// makes the call.
GfxOpSetFlat::GfxOpSetFlat(int value) : GfxOpIntParam(applyFlat, value) {}
GfxOpSetLineJoin::GfxOpSetLineJoin(int value) : GfxOpIntParam(applyLineJoin, value) {}
GfxOpSetLineCap::GfxOpSetLineCap(int value) : GfxOpIntParam(applyLineCap, value) {}

void GfxOpSetMiterLimit::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->state->setMiterLimit(value);
  gi->device->miterLimitChanged(gi->state);
}

void GfxOpSetLineWidth::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->state->setLineWidth(value);
  gi->device->lineWidthChanged(gi->state);
}

GfxOpSetExtGState::~GfxOpSetExtGState() { ReleaseSharedObject(extGState); }

void GfxOpSetExtGState::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->applyExtGState(extGState);
}
