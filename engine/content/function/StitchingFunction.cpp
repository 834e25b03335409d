/*
 * Divides the domain of a single input into k intervals and hands each to a function of its own.
 * build parses the pieces first, because their number fixes the lengths Bounds and Encode must
 * have, and then derives one scale factor per interval. transform clamps the input, finds its
 * interval, maps it to that piece's input range and lets the piece write the outputs. Copies share
 * the pieces through reference counts but own their number arrays. transform and copy need a
 * completed build, which isOk reports.
 */
#include "engine/content/function/StitchingFunction.h"

#include <cstdlib>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

// With k = 0 and null arrays the destructor is valid wherever build stops.
StitchingFunction::StitchingFunction()
    : k(0), funcs(nullptr), bounds(nullptr), encode(nullptr), scale(nullptr), ok(false) {}

StitchingFunction::StitchingFunction(PdfDict* dict, CrossRefTable* xref, int depth) : StitchingFunction() {
  ok = build(dict, xref, depth);
}

StitchingFunction::~StitchingFunction() {
  if (funcs) {
    for (int i = 0; i < k; ++i) {
      // A slot is null when build stopped before filling it or its piece failed to parse.
      if (funcs[i]) ReleaseSharedObject(funcs[i]);
    }
  }
  free(funcs);
  free(bounds);
  free(encode);
  free(scale);
}

bool StitchingFunction::build(PdfDict* dict, CrossRefTable* xref, int depth) {
  if (!init(dict)) return false;
  if (m != 1) {
    reportError(errSyntaxError, -1, "Stitching function with more than one input");
    return false;
  }

  PdfObject obj;
  dict->lookup("Functions", &obj);
  if (!obj.isArray()) {
    reportError(errSyntaxError, -1, "Missing 'Functions' entry in stitching function");
    obj.release();
    return false;
  }
  PdfArray* array = obj.getArray();
  int count = array->getLength();
  // The arrays below are sized by the entry count of a parsed array, which the file's length
  // already bounds.
  funcs = (Function**)memAllocArray(count > 0 ? count : 1, sizeof(Function*));
  // k intervals have k + 1 edges, both ends of the domain included.
  bounds = (double*)memAllocArray(count + 1, sizeof(double));
  encode = (double*)memAllocArray(count > 0 ? 2 * count : 1, sizeof(double));
  scale = (double*)memAllocArray(count > 0 ? count : 1, sizeof(double));
  // The slots are cleared before k is set, so an early return never leaves the destructor
  // releasing uninitialised pointers.
  for (int i = 0; i < count; ++i) funcs[i] = nullptr;
  k = count;
  for (int i = 0; i < k; ++i) {
    PdfObject raw;
    array->getRaw(i, &raw);
    funcs[i] = Function::parse(&raw, xref, depth + 1);
    raw.release();
    if (!funcs[i]) {
      obj.release();
      return false;
    }
    // Each piece gets one value from transform and writes to the same out array, so all must agree
    // with the first on the output count.
    if (funcs[i]->getInputSize() != 1 || (i > 0 && funcs[i]->getOutputSize() != funcs[0]->getOutputSize())) {
      reportError(errSyntaxError, -1, "Incompatible subfunctions in stitching function");
      obj.release();
      return false;
    }
  }
  obj.release();
  // Without a Range of its own the function has its pieces' outputs.
  if (!hasRange && k > 0) n = funcs[0]->getOutputSize();

  dict->lookup("Bounds", &obj);
  // Bounds lists the inner edges only: 3 pieces need 2 values. An empty Functions array would need
  // -1 and so fails here, which guarantees transform at least one piece.
  if (!obj.isArray() || obj.getArray()->getLength() != k - 1) {
    reportError(errSyntaxError, -1, "Missing or invalid 'Bounds' entry in stitching function");
    obj.release();
    return false;
  }
  // The domain supplies the outer edges. Domain [0 1] with Bounds [0.3 0.7] gives 0, 0.3, 0.7, 1.
  bounds[0] = domain[0][0];
  for (int i = 1; i < k; ++i) {
    PdfObject item;
    obj.getArray()->get(i - 1, &item);
    bool isNum = item.isNum();
    if (isNum) bounds[i] = item.getNum();
    item.release();
    if (!isNum) {
      reportError(errSyntaxError, -1, "Invalid type in 'Bounds' array in stitching function");
      obj.release();
      return false;
    }
  }
  bounds[k] = domain[0][1];
  obj.release();

  dict->lookup("Encode", &obj);
  if (!obj.isArray() || obj.getArray()->getLength() != 2 * k) {
    reportError(errSyntaxError, -1, "Missing or invalid 'Encode' entry in stitching function");
    obj.release();
    return false;
  }
  for (int i = 0; i < 2 * k; ++i) {
    PdfObject item;
    obj.getArray()->get(i, &item);
    bool isNum = item.isNum();
    if (isNum) encode[i] = item.getNum();
    item.release();
    if (!isNum) {
      reportError(errSyntaxError, -1, "Invalid type in 'Encode' array in stitching function");
      obj.release();
      return false;
    }
  }
  obj.release();

  for (int i = 0; i < k; ++i) {
    // The interval 0.3 to 0.7 with Encode 0 1 gives 2.5; a reversed pair gives a negative scale.
    // An interval of no width gets 0, which avoids a division by zero and maps to the first Encode
    // value.
    scale[i] =
        bounds[i + 1] == bounds[i] ? 0 : (encode[2 * i + 1] - encode[2 * i]) / (bounds[i + 1] - bounds[i]);
  }
  return true;
}

Function* StitchingFunction::copy() {
  StitchingFunction* other = new StitchingFunction();
  copyBaseTo(other);
  int slots = k > 0 ? k : 1;
  other->funcs = (Function**)memAllocArray(slots, sizeof(Function*));
  other->bounds = (double*)memAllocArray(k + 1, sizeof(double));
  other->encode = (double*)memAllocArray(2 * slots, sizeof(double));
  other->scale = (double*)memAllocArray(slots, sizeof(double));
  other->k = k;
  for (int i = 0; i < k; ++i) {
    other->funcs[i] = funcs[i];
    // This reference is the one the copy's destructor gives back; without it, a piece could be
    // freed while the other object still uses it.
    if (funcs[i]) sharedIncRefThird(funcs[i]);
    other->encode[2 * i] = encode[2 * i];
    other->encode[2 * i + 1] = encode[2 * i + 1];
    other->scale[i] = scale[i];
  }
  for (int i = 0; i <= k; ++i) other->bounds[i] = bounds[i];
  other->ok = ok;
  return other;
}

void StitchingFunction::transform(const double* in, double* out) {
  double x = in[0];
  if (x < domain[0][0])
    x = domain[0][0];
  else if (x > domain[0][1])
    x = domain[0][1];
  // An inner edge belongs to the piece on its right: x = 0.7 above selects the third piece.
  // Stopping at k - 1 keeps the domain's upper end in the last piece.
  int i = 0;
  while (i < k - 1 && !(x < bounds[i + 1])) ++i;
  double t[functionMaxInputs] = {0};
  // With the interval and scale above, x = 0.4 becomes 0.1 * 2.5 + 0 = 0.25.
  t[0] = (x - bounds[i]) * scale[i] + encode[2 * i];
  funcs[i]->transform(t, out);
  // A stitching function with a Range of its own keeps its outputs inside it too.
  if (hasRange) {
    for (int j = 0; j < n; ++j) {
      // Written as a negation so that a NaN from the piece becomes the lower limit.
      if (!(out[j] >= range[j][0]))
        out[j] = range[j][0];
      else if (out[j] > range[j][1])
        out[j] = range[j][1];
    }
  }
}
