#pragma once
#include "engine/content/graphics/GfxPattern.h"

class GfxResources;

// PatternType 1: a cell of content drawn repeatedly.
class GfxTilingPattern : public GfxPattern {
public:
  int paintType;
  int tilingType;
  double bbox[4];
  double xStep, yStep;
  GfxResources* resources;
  double matrix[6];
  PdfObject contentStream;  // a copy of the pattern's stream object

  GfxTilingPattern();
  ~GfxTilingPattern() override;
  GfxPattern* copy() override;

  // resolved is the pattern's object; null unless it is a stream.
  static GfxTilingPattern* parse(PdfObject* resolved, CrossRefTable* xref);
};
