#pragma once
#include "engine/content/function/Function.h"

// FunctionType 2: output_i = C0_i + x^N (C1_i - C0_i) for one input x.
class ExponentialFunction : public Function {
public:
  explicit ExponentialFunction(PdfDict* dict);
  ~ExponentialFunction() override;

  Function* copy() override;
  int getType() override { return 2; }
  void transform(const double* in, double* out) override;
  bool isOk() override { return ok; }

  double c0[functionMaxOutputs];
  double c1[functionMaxOutputs];
  double e;  // the exponent N

private:
  bool ok;
  ExponentialFunction();
  bool readCoefficients(PdfDict* dict);
};
