#pragma once
#include <vector>

#include "engine/content/shading/GfxShading.h"
#include "engine/content/shading/GfxShadingFunctions.h"

class Stream;

struct GfxShadingVertex {
  double x, y;
  GfxColorValue color;  // with functions: the parameter t in component 0
};

// ShadingType 4 (free-form) and 5 (lattice-form): triangles with a colour or a parameter per
// vertex.
class GfxGouraudTriangleShading : public GfxShading, public GfxShadingFunctions {
public:
  std::vector<GfxShadingVertex> vertices;
  int nVertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  int nTriangles;

  explicit GfxGouraudTriangleShading(int type);
  GfxShading* copy() override;
  // The vertices of triangle i in the triangle's order, colours computed through the
  // functions when there are any.
  void getTriangle(int i, double* x0, double* y0, GfxColorValue* color0, double* x1, double* y1,
                   GfxColorValue* color1, double* x2, double* y2, GfxColorValue* color2) const;

  static GfxGouraudTriangleShading* parse(int type, PdfDict* dict, Stream* stream, CrossRefTable* xref);

  // Most vertices kept from one stream; the rest of larger data is dropped.
  static const int maxVertices = 1 << 20;

private:
  void addTriangle(int a, int b, int c);
  void vertexColor(int index, GfxColorValue* color) const;
};
