// The parsers that resource levels use for XObjects, patterns, shadings and ExtGStates.
#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/content/graphics/GfxXObject.h"

// Passes on the set of forms being parsed, which GfxXObject::parse hands to the form parser. The
// result is not null even for a broken XObject.
SharedObject* GfxResources::parseXObject(PdfObject* value, CrossRefTable* xref, PtrList* forms) {
  return GfxXObject::parse(value, xref, forms);
}

// Takes no forms set, so that tracking does not continue through this call into a pattern.
SharedObject* GfxResources::parsePattern(PdfObject* value, CrossRefTable* xref) {
  return GfxPattern::parse(value, xref);
}

SharedObject* GfxResources::parseShading(PdfObject* value, CrossRefTable* xref) {
  return GfxShading::parse(value, xref);
}

SharedObject* GfxResources::parseExtGState(PdfObject* value, CrossRefTable* xref) {
  return GfxExtGState::parse(value, xref);
}
