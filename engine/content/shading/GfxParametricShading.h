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

  // A shading of type S whose geometry is the N numbers of Coords, held in the members that
  // coords names in their order: read from its dictionary (null after a report when an entry
  // is missing or invalid), or copied from another.
  template <class S, int N>
  static S* parseWithCoords(PdfDict* dict, CrossRefTable* xref, double S::*const (&coords)[N]) {
    S* shading = new S();
    double values[N];
    if (!shading->readEntries(dict, xref, N, values)) {
      delete shading;
      return nullptr;
    }
    for (int i = 0; i < N; ++i) shading->*coords[i] = values[i];
    return shading;
  }
  template <class S, int N>
  static S* copyWithCoords(S* from, double S::*const (&coords)[N]) {
    S* other = new S();
    from->copyParametricTo(other);
    for (int i = 0; i < N; ++i) other->*coords[i] = from->*coords[i];
    return other;
  }

private:
  // The base entries, the domain, the extension flags and the functions into other.
  void copyParametricTo(GfxParametricShading* other);
  // Reads the n numbers of Coords into coords, then Domain, Function and Extend into this
  // shading; false (reported) when an entry is missing or invalid.
  bool readEntries(PdfDict* dict, CrossRefTable* xref, int n, double* coords);
};
