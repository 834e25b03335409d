#pragma once
#include <vector>

#include "engine/content/shading/GfxShading.h"
#include "engine/content/shading/GfxShadingFunctions.h"

class Stream;

// A bicubic patch: p[i][j] with i the row and j the column; color[0][0] at p[0][0],
// color[0][1] at p[0][3], color[1][0] at p[3][0], color[1][1] at p[3][3].
struct GfxShadingPatch {
  double x[4][4];
  double y[4][4];
  GfxColorValue color[2][2];
};

// ShadingType 6 (Coons) and 7 (tensor-product): patches with a colour or a parameter per
// corner.
class GfxPatchMeshShading : public GfxShading, public GfxShadingFunctions {
public:
  std::vector<GfxShadingPatch> patches;
  int nPatches;

  explicit GfxPatchMeshShading(int type);
  GfxShading* copy() override;

  static GfxPatchMeshShading* parse(int type, PdfDict* dict, Stream* stream, CrossRefTable* xref);

  size_t memorySize() const override { return sizeof(*this) + patches.capacity() * sizeof(GfxShadingPatch); }

  // Most patches kept from one stream; the rest of larger data is dropped.
  static constexpr int maxPatches = (int)(maxMeshBytes / sizeof(GfxShadingPatch));
};
