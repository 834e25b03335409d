#include "engine/content/shading/GfxPatchMeshShading.h"

#include "engine/content/shading/GfxShadingMeshDecode.h"
#include "engine/content/shading/ShadingBitReader.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/stream/Stream.h"

namespace {

// Boundary positions in reading order after the shared or read first edge.
const int edgeRows[12] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 2, 1};
const int edgeCols[12] = {0, 1, 2, 3, 3, 3, 3, 2, 1, 0, 0, 0};
// The interior points of a tensor-product patch, in reading order.
const int innerRows[4] = {1, 1, 2, 2};
const int innerCols[4] = {1, 2, 2, 1};

void computeInterior(double p[4][4]) {
  p[1][1] =
      (-4 * p[0][0] + 6 * (p[0][1] + p[1][0]) - 2 * (p[0][3] + p[3][0]) + 3 * (p[3][1] + p[1][3]) - p[3][3]) /
      9;
  p[1][2] =
      (-4 * p[0][3] + 6 * (p[0][2] + p[1][3]) - 2 * (p[0][0] + p[3][3]) + 3 * (p[3][2] + p[1][0]) - p[3][0]) /
      9;
  p[2][1] =
      (-4 * p[3][0] + 6 * (p[3][1] + p[2][0]) - 2 * (p[3][3] + p[0][0]) + 3 * (p[0][1] + p[2][3]) - p[0][3]) /
      9;
  p[2][2] =
      (-4 * p[3][3] + 6 * (p[3][2] + p[2][3]) - 2 * (p[3][0] + p[0][3]) + 3 * (p[0][2] + p[2][0]) - p[0][0]) /
      9;
}

// Flags 1 to 3 continue from an edge of the previous patch: its four points and the colours
// at the edge's ends.
void shareEdge(const GfxShadingPatch& prev, unsigned flag, GfxShadingPatch* patch) {
  static const int rows[3][4] = {{0, 1, 2, 3}, {3, 3, 3, 3}, {3, 2, 1, 0}};
  static const int cols[3][4] = {{3, 3, 3, 3}, {3, 2, 1, 0}, {0, 0, 0, 0}};
  const int* r = rows[flag - 1];
  const int* c = cols[flag - 1];
  for (int j = 0; j < 4; ++j) {
    patch->x[0][j] = prev.x[r[j]][c[j]];
    patch->y[0][j] = prev.y[r[j]][c[j]];
  }
  // Corner colours indexed [row / 3][col / 3].
  patch->color[0][0] = prev.color[r[0] / 3][c[0] / 3];
  patch->color[0][1] = prev.color[r[3] / 3][c[3] / 3];
}

}  // namespace

GfxPatchMeshShading::GfxPatchMeshShading(int type) : GfxShading(type), nPatches(0) {}

GfxShading* GfxPatchMeshShading::copy() {
  GfxPatchMeshShading* other = new GfxPatchMeshShading(shadingType);
  copyBaseTo(other);
  other->patches = patches;
  other->nPatches = nPatches;
  other->copyFunctionsFrom(*this);
  return other;
}

GfxPatchMeshShading* GfxPatchMeshShading::parse(int type, PdfDict* dict, Stream* stream,
                                                CrossRefTable* xref) {
  GfxShadingMeshDecode layout;
  if (!layout.read(dict, type)) return nullptr;
  GfxPatchMeshShading* shading = new GfxPatchMeshShading(type);
  if (!shading->parseFunctions(dict, xref, true)) {
    delete shading;
    return nullptr;
  }

  ShadingBitReader reader(stream);
  stream->reset();
  bool budgetReported = false;
  bool aborted = false;
  while (growMeshArray(&shading->patches, maxPatches, xref, &budgetReported)) {
    if ((shading->nPatches & 1023) == 1023 && decodingAborted()) {
      aborted = true;
      break;
    }
    unsigned flag;
    if (!reader.readBits(layout.bitsPerFlag, &flag)) break;
    // A shared edge needs a previous patch, and flags above 3 name no edge: the data is not
    // usable from here on.
    if (flag > 3 || (flag != 0 && shading->nPatches == 0)) break;
    GfxShadingPatch patch = {};
    int first = 0;
    if (flag != 0) {
      shareEdge(shading->patches.back(), flag, &patch);
      first = 4;
    }
    bool ok = true;
    for (int k = first; k < 12 && ok; ++k) {
      ok = layout.readPoint(&reader, &patch.x[edgeRows[k]][edgeCols[k]], &patch.y[edgeRows[k]][edgeCols[k]]);
    }
    for (int k = 0; type == 7 && k < 4 && ok; ++k) {
      ok = layout.readPoint(&reader, &patch.x[innerRows[k]][innerCols[k]],
                            &patch.y[innerRows[k]][innerCols[k]]);
    }
    if (flag == 0) {
      ok = ok && layout.readColor(&reader, &patch.color[0][0]) &&
           layout.readColor(&reader, &patch.color[0][1]);
    }
    ok = ok && layout.readColor(&reader, &patch.color[1][1]) && layout.readColor(&reader, &patch.color[1][0]);
    if (!ok) break;
    reader.flushBits();
    shading->patches.push_back(patch);
    ++shading->nPatches;
  }
  stream->close();
  if (shading->nPatches >= maxPatches) reportError(errSyntaxWarning, -1, "Too many patches in shading mesh");
  // A mesh cut short by a stopped drawing must not be kept for the next one.
  if (budgetReported || aborted) {
    delete shading;
    return nullptr;
  }

  if (type == 6) {
    for (GfxShadingPatch& patch : shading->patches) {
      computeInterior(patch.x);
      computeInterior(patch.y);
    }
  }
  if (!shading->readCommonEntries(dict, xref)) {
    delete shading;
    return nullptr;
  }
  return shading;
}
