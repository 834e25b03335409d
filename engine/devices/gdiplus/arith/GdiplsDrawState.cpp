/*
 * Builds, copies and frees the levels of the renderer's graphics state. A new level takes its
 * values from the one below but gets its own dash array and transfer tables, since each destructor
 * frees those. setTransfer keeps the functions and their 256-entry tables together, and
 * appliesTransfer looks at the functions to decide whether the tables count.
 */
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"

#include <cmath>
#include <cstring>

#include "engine/content/function/Function.h"

namespace {

// Each level holds four such tables from construction on, so copying a level and filling its
// tables need no null checks.
unsigned char* identityTable() {
  unsigned char* t = new unsigned char[256];
  for (int j = 0; j < 256; ++j) t[j] = (unsigned char)j;
  return t;
}

}  // namespace

GdiplsDrawState::GdiplsDrawState()
    : matrix{1, 0, 0, -1, 0, 0},
      strokeColor{0, 0, 0, 0},
      fillColor{0, 0, 0, 0},
      blendFunction(nullptr),
      strokeOpacity(1.0),
      fillOpacity(1.0),
      lineWidth(0.0),
      lineCap(0),
      lineJoin(0),
      miterLimit(10.0),
      flatness(1.0),
      dashArray(nullptr),
      dashCount(0),
      dashPhase(0.0),
      softMask(nullptr),
      ownsSoftMask(0),
      softMaskX(0),
      softMaskY(0),
      softMaskLayer(nullptr),
      savedGraphicsState(0),
      next(nullptr),
      fillColorSpaceKind(2),
      strokeColorSpaceKind(2),
      transferFunctions{nullptr, nullptr, nullptr, nullptr} {
  for (auto& t : transferTables) t = identityTable();
}

GdiplsDrawState::GdiplsDrawState(const GdiplsDrawState* other)
    : blendFunction(other->blendFunction),
      strokeOpacity(other->strokeOpacity),
      fillOpacity(other->fillOpacity),
      lineWidth(other->lineWidth),
      lineCap(other->lineCap),
      lineJoin(other->lineJoin),
      miterLimit(other->miterLimit),
      flatness(other->flatness),
      dashArray(nullptr),
      dashCount(0),
      dashPhase(other->dashPhase),
      softMask(other->softMask),
      ownsSoftMask(0),
      softMaskX(other->softMaskX),
      softMaskY(other->softMaskY),
      softMaskLayer(other->softMaskLayer),
      savedGraphicsState(other->savedGraphicsState),
      next(nullptr),
      fillColorSpaceKind(other->fillColorSpaceKind),
      strokeColorSpaceKind(other->strokeColorSpaceKind) {
  memcpy(matrix, other->matrix, sizeof(matrix));
  memcpy(strokeColor, other->strokeColor, sizeof(strokeColor));
  memcpy(fillColor, other->fillColor, sizeof(fillColor));
  // Without a usable source array the copy keeps a null array and a count of 0, though the phase
  // is still taken over.
  if (other->dashArray && other->dashCount > 0) {
    dashCount = other->dashCount;
    dashArray = new double[dashCount];
    memcpy(dashArray, other->dashArray, sizeof(double) * dashCount);
  }
  // The source's tables were computed from these same functions, so copying them gives what
  // evaluating the functions again would, without touching functions the interpreter may
  // have replaced since.
  for (int i = 0; i < 4; ++i) {
    transferFunctions[i] = other->transferFunctions[i];
    transferTables[i] = new unsigned char[256];
    memcpy(transferTables[i], other->transferTables[i], 256);
  }
}

GdiplsDrawState::~GdiplsDrawState() {
  delete[] dashArray;
  for (auto& t : transferTables) delete[] t;
}

void GdiplsDrawState::setTransfer(Function** funcs) {
  if (!funcs) {
    // The tables keep their old contents here. appliesTransfer answers false once the pointers are
    // null, so it reports that they are not to be used.
    for (auto& f : transferFunctions) f = nullptr;
    return;
  }
  // A transfer given as one function comes as the first entry alone: it serves every channel.
  bool single = funcs[0] && !funcs[1] && !funcs[2] && !funcs[3];
  for (int i = 0; i < 4; ++i) {
    Function* f = single ? funcs[0] : funcs[i];
    transferFunctions[i] = f;
    unsigned char* table = transferTables[i];
    if (f && f->getType() != -1) {
      double in[functionMaxInputs] = {};
      double out[functionMaxOutputs];
      for (int j = 0; j < 256; ++j) {
        in[0] = j / 255.0;
        // The outputs are cleared for every sample, so a function that writes nothing gives 0 and
        // not the result of the sample before.
        for (double& o : out) o = 0;
        f->transform(in, out);
        // Adding 0.5 rounds to the nearest byte: an output of 0.5 gives 128. NaN fails both
        // comparisons below and ends as 0.
        double v = out[0] * 255 + 0.5;
        // A function may answer outside [0, 1] (or NaN): the table keeps to bytes.
        table[j] = (unsigned char)(v >= 255 ? 255 : v > 0 ? (int)v : 0);
      }
    } else {
      for (int j = 0; j < 256; ++j) table[j] = (unsigned char)j;
    }
  }
}

void GdiplsDrawState::setDash(double phase, const double* lengths, int count) {
  // The old array goes before the new lengths are read, so lengths must not point into this
  // level's own dashArray.
  delete[] dashArray;
  dashArray = nullptr;
  dashCount = 0;
  dashPhase = phase;
  if (count <= 0 || !lengths) return;
  dashArray = new double[count];
  memcpy(dashArray, lengths, sizeof(double) * count);
  dashCount = count;
}

bool GdiplsDrawState::appliesTransfer(int colorSpaceKind) const {
  // The fourth function is not asked for. One null among the first three turns the mapping off for
  // all channels, even where the other tables are filled.
  return (colorSpaceKind == 2 || colorSpaceKind == 3) && transferFunctions[0] && transferFunctions[1] &&
         transferFunctions[2];
}
