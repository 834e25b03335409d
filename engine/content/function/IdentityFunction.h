#pragma once
#include "engine/content/function/Function.h"

// The function named "Identity": 32 inputs copied to 32 outputs.
class IdentityFunction : public Function {
public:
  IdentityFunction();
  ~IdentityFunction() override;

  Function* copy() override;
  int getType() override { return -1; }
  void transform(const double* in, double* out) override;
  bool isOk() override { return true; }
};
