#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class CrossRefTable;
class Function;
class PdfDict;

// The functions of a shading (at most 32), each held with one reference. Function i writes
// its outputs from colour component i on.
class GfxShadingFunctions {
public:
  Function* funcs[gfxColorMaxComps];
  int nFuncs;

  GfxShadingFunctions();
  ~GfxShadingFunctions();

  // Reads the Function entry; false after an error report. A missing entry is allowed only
  // when optional is set (mesh shadings).
  bool parseFunctions(PdfDict* dict, CrossRefTable* xref, bool optional);
  // Shares the functions of other with raised references.
  void copyFunctionsFrom(const GfxShadingFunctions& other);
  // Evaluates every function at the inputs into a colour (missing outputs stay 0).
  void evaluate(const double* inputs, GfxColorValue* color) const;
};
