/*
 * Builds shading patterns from their dictionaries and manages the reference each holds on its
 * shading. A parsed pattern owns one reference, a copy takes another on the same shading, and the
 * destructor gives it back.
 */
#include "engine/content/graphics/GfxShadingPattern.h"

#include "engine/content/shading/GfxShading.h"
#include "engine/core/objects/PdfDict.h"

GfxShadingPattern::GfxShadingPattern() : GfxPattern(2), shading(nullptr), matrix{1, 0, 0, 1, 0, 0} {}

GfxShadingPattern::~GfxShadingPattern() {
  if (shading) ReleaseSharedObject(shading);
}

GfxPattern* GfxShadingPattern::copy() {
  GfxShadingPattern* other = new GfxShadingPattern();
  other->shading = shading;
  if (shading) sharedIncRefThird(shading);
  for (int i = 0; i < 6; ++i) other->matrix[i] = matrix[i];
  return other;
}

GfxShadingPattern* GfxShadingPattern::parse(PdfObject* resolved, CrossRefTable* xref) {
  if (!resolved->isDict()) return nullptr;
  PdfObject raw;
  // Looked up raw, so GfxShading::parse receives the entry as written, with a reference still
  // unresolved.
  resolved->getDict()->lookupRaw("Shading", &raw);
  GfxShading* shading = GfxShading::parse(&raw, xref);
  raw.release();
  if (!shading) return nullptr;
  GfxShadingPattern* pattern = new GfxShadingPattern();
  pattern->shading = shading;
  readPatternMatrix(resolved, pattern->matrix);
  return pattern;
}
