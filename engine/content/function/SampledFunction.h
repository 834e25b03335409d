#pragma once
#include "engine/content/function/Function.h"
#include "engine/content/function/FunctionResultCache.h"

// FunctionType 0: a table of samples over a grid of up to 16 inputs, interpolated linearly
// one dimension at a time.
class SampledFunction : public Function {
public:
  // The most samples (outputs times grid points) a table may hold: a hostile Size array must
  // not decide how much memory is taken.
  static const long long maxSamples = 1 << 22;
  static const int maxInputs = 16;

  SampledFunction(PdfObject* streamObject, PdfDict* dict);
  ~SampledFunction() override;

  Function* copy() override;
  int getType() override { return 0; }
  void transform(const double* in, double* out) override;
  bool isOk() override { return ok; }

  int sampleSize[maxInputs];
  double encode[maxInputs][2];
  double decode[functionMaxOutputs][2];
  double inputMul[maxInputs];
  int* idxOffset;   // 2^m corner offsets
  double* samples;  // normalised to 0..1
  int nSamples;
  double* sBuf;  // 2^m scratch values

private:
  FunctionResultCache cache;
  bool ok;

  SampledFunction();
  bool build(PdfObject* streamObject, PdfDict* dict);
  bool readSamples(Stream* stream, int bitsPerSample);
  void evaluate(const double* in, double* out);
};
