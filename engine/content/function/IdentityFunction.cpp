/*
 * Copies each input straight to the output of the same index; copy can build a fresh object
 * because the constructor alone sets its whole state.
 */
#include "engine/content/function/IdentityFunction.h"

IdentityFunction::IdentityFunction() {
  m = functionMaxInputs;
  n = functionMaxOutputs;
  for (int i = 0; i < functionMaxInputs; ++i) {
    domain[i][0] = 0;
    domain[i][1] = 1;
  }
  hasRange = 0;
}

IdentityFunction::~IdentityFunction() {}

Function* IdentityFunction::copy() { return new IdentityFunction(); }

void IdentityFunction::transform(const double* in, double* out) {
  for (int i = 0; i < functionMaxOutputs; ++i) out[i] = in[i];
}
