/*
 * Evaluates a power curve between two sets of output values. The dictionary constructor runs
 * readCoefficients, which gets the domain and range from the base class's init and then reads C0,
 * C1 and N, in that order because C0 can settle the output count that C1 must match. The ok flag
 * is set only when all of that succeeds, and Function::parse drops an object whose isOk is false.
 * After that, transform only reads the stored fields.
 */
#include "engine/content/function/ExponentialFunction.h"

#include <cmath>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

namespace {

// Reads count numbers of an array into values; false with the report on a non-number.
bool readNumbers(PdfObject* array, int count, double* values, const char* badValueMessage) {
  // Each item is released before its type is acted on, so the error path holds nothing. On
  // failure, earlier entries of values are already overwritten.
  for (int i = 0; i < count; ++i) {
    PdfObject item;
    array->getArray()->get(i, &item);
    bool isNum = item.isNum();
    if (isNum) values[i] = item.getNum();
    item.release();
    if (!isNum) {
      reportError(errSyntaxError, -1, badValueMessage);
      return false;
    }
  }
  return true;
}

}  // namespace

// The coefficient arrays are cleared in full because copy reads every slot, not just the first n.
ExponentialFunction::ExponentialFunction() : e(1), ok(false) {
  for (int i = 0; i < functionMaxOutputs; ++i) c0[i] = c1[i] = 0;
}

ExponentialFunction::ExponentialFunction(PdfDict* dict) : ExponentialFunction() {
  ok = readCoefficients(dict);
}

ExponentialFunction::~ExponentialFunction() {}

bool ExponentialFunction::readCoefficients(PdfDict* dict) {
  if (!init(dict)) return false;
  // init derived m from the length of Domain; transform reads only in[0].
  if (m != 1) {
    reportError(errSyntaxError, -1, "Exponential function with more than one input");
    return false;
  }

  PdfObject obj;
  dict->lookup("C0", &obj);
  if (obj.isArray()) {
    int length = obj.getArray()->getLength();
    // With a Range, init has already set n and C0 must agree with it. Without one, n is still 0
    // and the length of C0 decides it.
    if (hasRange && length != n) {
      reportError(errSyntaxError, -1, "Function's C0 array is wrong length");
      obj.release();
      return false;
    }
    // C0 and C1 have room for as many values as any function may output.
    if (length > functionMaxOutputs) {
      reportError(errSyntaxError, -1, "Functions with more than {0:d} outputs are unsupported",
                  functionMaxOutputs);
      obj.release();
      return false;
    }
    n = length;
    bool read = readNumbers(&obj, n, c0, "Illegal value in function C0 array");
    obj.release();
    if (!read) return false;
  } else {
    obj.release();
    // A missing C0 stands for the single value 0, which fits only a function of one output.
    if (hasRange && n != 1) {
      reportError(errSyntaxError, -1, "Function's C0 array is wrong length");
      return false;
    }
    n = 1;
    c0[0] = 0;
  }

  dict->lookup("C1", &obj);
  if (obj.isArray()) {
    if (obj.getArray()->getLength() != n) {
      reportError(errSyntaxError, -1, "Function's C1 array is wrong length");
      obj.release();
      return false;
    }
    bool read = readNumbers(&obj, n, c1, "Illegal value in function C1 array");
    obj.release();
    if (!read) return false;
  } else {
    obj.release();
    // The default C1 is the single value 1, so it cannot complete a C0 of any other length.
    if (n != 1) {
      reportError(errSyntaxError, -1, "Function's C1 array is wrong length");
      return false;
    }
    c1[0] = 1;
  }

  dict->lookup("N", &obj);
  // Unlike C0 and C1, the exponent has no default.
  if (!obj.isNum()) {
    reportError(errSyntaxError, -1, "Function has missing or invalid N");
    obj.release();
    return false;
  }
  e = obj.getNum();
  obj.release();
  return true;
}

Function* ExponentialFunction::copy() {
  ExponentialFunction* other = new ExponentialFunction();
  copyBaseTo(other);
  for (int i = 0; i < functionMaxOutputs; ++i) {
    other->c0[i] = c0[i];
    other->c1[i] = c1[i];
  }
  other->e = e;
  other->ok = ok;
  return other;
}

void ExponentialFunction::transform(const double* in, double* out) {
  double x = in[0];
  if (x < domain[0][0])
    x = domain[0][0];
  else if (x > domain[0][1])
    x = domain[0][1];
  // With C0 0.2, C1 0.8 and N 2, an input of 0.5 gives t = 0.25 and an output of 0.2 + 0.25 * 0.6
  // = 0.35.
  double t = pow(x, e);
  for (int i = 0; i < n; ++i) {
    out[i] = c0[i] + t * (c1[i] - c0[i]);
    if (hasRange) {
      // The negated test also catches not-a-number, which becomes the lower limit.
      if (!(out[i] >= range[i][0]))
        out[i] = range[i][0];
      else if (out[i] > range[i][1])
        out[i] = range[i][1];
    }
  }
}
