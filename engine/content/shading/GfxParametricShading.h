#pragma once
#include "engine/content/shading/GfxShading.h"
#include "engine/content/shading/GfxShadingFunctions.h"

// The shadings whose colour is f(t) for one parameter t over the domain [t0, t1], extended or
// not beyond either end (axial and radial). They share the domain, the extension flags, the
// colour lookup and the reading of every entry but their geometry.
class GfxParametricShading : public GfxShading, public GfxShadingFunctions {
public:
  double t0, t1;
  int extend0, extend1;

  // The colour at a parameter already mapped into the domain.
  void getColor(double t, GfxColorValue* color) const;

protected:
  explicit GfxParametricShading(int type);
  // The base entries, the domain, the extension flags and the functions into other.
  void copyParametricTo(GfxParametricShading* other);
  // Reads the n numbers of Coords into coords, then Domain, Function and Extend into this
  // shading; false (reported) when an entry is missing or invalid.
  bool readEntries(PdfDict* dict, CrossRefTable* xref, int n, double* coords);
};
