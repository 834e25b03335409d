#pragma once
#include "engine/content/function/Function.h"

// The last input of a costly function (sampled, calculator) and the output it gave: shading
// and image loops ask for the same input many times in a row. The caller holds the lock that
// guards the function's state.
struct FunctionResultCache {
  double in[functionMaxInputs] = {0};
  double out[functionMaxOutputs] = {0};

  // Copies the cached output (n values) to y when x (m values) is the cached input.
  bool lookup(const double* x, int m, double* y, int n) const {
    for (int i = 0; i < m; ++i)
      if (x[i] != in[i]) return false;
    for (int i = 0; i < n; ++i) y[i] = out[i];
    return true;
  }

  void store(const double* x, int m, const double* y, int n) {
    for (int i = 0; i < m; ++i) in[i] = x[i];
    for (int i = 0; i < n; ++i) out[i] = y[i];
  }
};
