#pragma once
#include "engine/content/function/Function.h"

// FunctionType 3: one input split by Bounds into k intervals, each mapped through its Encode
// pair into one of k sub-functions.
class StitchingFunction : public Function {
public:
  StitchingFunction(PdfDict* dict, CrossRefTable* xref, int depth);
  ~StitchingFunction() override;

  Function* copy() override;
  int getType() override { return 3; }
  void transform(const double* in, double* out) override;
  bool isOk() override { return ok; }

  int k;
  Function** funcs;  // k owned references
  double* bounds;    // k + 1
  double* encode;    // 2k
  double* scale;     // k

private:
  bool ok;
  StitchingFunction();
  bool build(PdfDict* dict, CrossRefTable* xref, int depth);
};
