/*
 * Decodes bit-packed mesh vertices and joins them into triangles stored as index triples, so
 * shared corners are kept once. Type 4 forms triangles while reading, guided by each vertex's
 * flag; type 5 reads all vertices first and then splits its grid. Colours stay as read until a
 * triangle is fetched, when any functions are applied.
 */
#include "engine/content/shading/GfxGouraudTriangleShading.h"

#include "engine/content/function/Function.h"
#include "engine/content/shading/GfxShadingMeshDecode.h"
#include "engine/content/shading/ShadingBitReader.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/stream/Stream.h"

GfxGouraudTriangleShading::GfxGouraudTriangleShading(int type)
    : GfxShading(type), nVertices(0), nTriangles(0) {
  vertices.reserve(16);
  triangles.reserve(3 * 16);
}

GfxShading* GfxGouraudTriangleShading::copy() {
  GfxGouraudTriangleShading* other = new GfxGouraudTriangleShading(shadingType);
  copyBaseTo(other);
  other->vertices = vertices;
  other->nVertices = nVertices;
  other->triangles = triangles;
  other->nTriangles = nTriangles;
  other->copyFunctionsFrom(*this);
  return other;
}

// The count rises only after all three corners are stored, so it covers whole triangles even when
// growth is refused midway.
bool GfxGouraudTriangleShading::addTriangle(int a, int b, int c, CrossRefTable* xref, bool* budgetReported) {
  int corners[3] = {a, b, c};
  for (int corner : corners) {
    // A grid has fewer than two triangles for each vertex, so six indices for each vertex are
    // enough.
    if (!growMeshArray(&triangles, 6 * (size_t)maxVertices, xref, budgetReported)) return false;
    triangles.push_back(corner);
  }
  ++nTriangles;
  return true;
}

void GfxGouraudTriangleShading::vertexColor(int index, GfxColorValue* color) const {
  const GfxShadingVertex& v = vertices[(size_t)index];
  if (nFuncs == 0) {
    *color = v.color;
    return;
  }
  // With functions, the first component is the parameter and not a colour.
  double in[functionMaxInputs] = {colorComponentToReal(v.color.c[0])};
  evaluate(in, color);
}

void GfxGouraudTriangleShading::getTriangle(int i, double* x0, double* y0, GfxColorValue* color0, double* x1,
                                            double* y1, GfxColorValue* color1, double* x2, double* y2,
                                            GfxColorValue* color2) const {
  const int* t = &triangles[3 * (size_t)i];
  *x0 = vertices[(size_t)t[0]].x;
  *y0 = vertices[(size_t)t[0]].y;
  vertexColor(t[0], color0);
  *x1 = vertices[(size_t)t[1]].x;
  *y1 = vertices[(size_t)t[1]].y;
  vertexColor(t[1], color1);
  *x2 = vertices[(size_t)t[2]].x;
  *y2 = vertices[(size_t)t[2]].y;
  vertexColor(t[2], color2);
}

GfxGouraudTriangleShading* GfxGouraudTriangleShading::parse(int type, PdfDict* dict, Stream* stream,
                                                            CrossRefTable* xref) {
  GfxShadingMeshDecode layout;
  if (!layout.read(dict, type)) return nullptr;
  GfxGouraudTriangleShading* shading = new GfxGouraudTriangleShading(type);
  if (!shading->parseFunctions(dict, xref, true)) {
    delete shading;
    return nullptr;
  }

  ShadingBitReader reader(stream);
  stream->reset();
  int state = 0;
  bool budgetReported = false;
  bool aborted = false;
  while (growMeshArray(&shading->vertices, maxVertices, xref, &budgetReported)) {
    // A mesh of a few megabytes takes a second to read: the drawing is asked in between.
    if ((shading->nVertices & 4095) == 4095 && decodingAborted()) {
      aborted = true;
      break;
    }
    unsigned flag = 0;
    if (type == 4 && !reader.readBits(layout.bitsPerFlag, &flag)) break;
    GfxShadingVertex v;
    // Data that ends inside a vertex drops that vertex and keeps the earlier ones.
    if (!layout.readPoint(&reader, &v.x, &v.y) || !layout.readColor(&reader, &v.color)) break;
    // Each vertex starts on a byte boundary.
    reader.flushBits();
    shading->vertices.push_back(v);
    int n = shading->nVertices++;
    if (type != 4) continue;
    // The state counts vertices gathered for a separate triangle, and 3 means one is complete.
    // Flags are ignored until then.
    if (state < 2) {
      ++state;
    } else if (state == 2) {
      if (!shading->addTriangle(n - 2, n - 1, n, xref, &budgetReported)) break;
      state = 3;
    } else if (flag == 0) {
      // This vertex starts a new triangle that needs two more.
      state = 1;
    } else {
      const int* last = &shading->triangles[shading->triangles.size() - 3];
      // Copied out because addTriangle may move the array. After (0, 1, 2), vertex 3 with flag 1
      // gives (1, 2, 3), and with any other nonzero flag (0, 2, 3).
      int a = last[0], b = last[1], c = last[2];
      if (!(flag == 1 ? shading->addTriangle(b, c, n, xref, &budgetReported)
                      : shading->addTriangle(a, c, n, xref, &budgetReported))) {
        break;
      }
    }
  }
  stream->close();
  // A mesh cut short must not be kept for the next drawing.
  if (aborted) {
    delete shading;
    return nullptr;
  }
  if (shading->nVertices >= maxVertices)
    reportError(errSyntaxWarning, -1, "Too many vertices in shading mesh");

  if (type == 5) {
    long long perRow = layout.verticesPerRow;
    // An incomplete last row is dropped by the division.
    long long rows = shading->nVertices / perRow;
    // Fewer vertices than two rows make no triangle.
    bool full = false;
    for (long long r = 0; r + 1 < rows && !full; ++r) {
      for (long long c = 0; c + 1 < perRow && !full; ++c) {
        // With three vertices in a row, r = 0 and c = 1 give k = 1 and the triangles (1, 2, 4) and
        // (2, 4, 5).
        int k = (int)(r * perRow + c);
        int w = (int)perRow;
        full = !shading->addTriangle(k, k + 1, k + w, xref, &budgetReported) ||
               !shading->addTriangle(k + 1, k + w, k + w + 1, xref, &budgetReported);
      }
    }
  }
  // A mesh that ran over the budget is refused whole, not drawn in part.
  if (budgetReported) {
    delete shading;
    return nullptr;
  }

  if (!shading->readCommonEntries(dict, xref)) {
    delete shading;
    return nullptr;
  }
  return shading;
}
