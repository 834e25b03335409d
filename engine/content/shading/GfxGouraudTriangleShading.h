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

  size_t memorySize() const override {
    return sizeof(*this) + vertices.capacity() * sizeof(GfxShadingVertex) +
           triangles.capacity() * sizeof(int);
  }

  // Most vertices kept from one stream; the rest of larger data is dropped. Each vertex also
  // makes at most two triangles.
  static constexpr int maxVertices = (int)(maxMeshBytes / (sizeof(GfxShadingVertex) + 6 * sizeof(int)));

private:
  // False when the triangle array may not grow (see growMeshArray).
  bool addTriangle(int a, int b, int c, CrossRefTable* xref, bool* budgetReported);
  void vertexColor(int index, GfxColorValue* color) const;
};
