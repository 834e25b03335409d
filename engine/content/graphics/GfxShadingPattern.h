#pragma once
#include "engine/content/graphics/GfxPattern.h"

class GfxShading;

// PatternType 2: a shading with its own matrix.
class GfxShadingPattern : public GfxPattern {
public:
  GfxShading* shading;
  double matrix[6];

  GfxShadingPattern();
  ~GfxShadingPattern() override;
  GfxPattern* copy() override;

  static GfxShadingPattern* parse(PdfObject* resolved, CrossRefTable* xref);
};
