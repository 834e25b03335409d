/*
 * Turns a tiling pattern's stream object into a GfxTilingPattern, replacing bad or absent entries
 * with the constructor's defaults instead of failing. parse reads the numbers through small
 * helpers that report what they reject, then builds the resources, the matrix and a copy of the
 * stream. Copies share the resources by reference count.
 */
#include "engine/content/graphics/GfxTilingPattern.h"

#include "engine/content/graphics/GfxResources.h"
#include "engine/content/graphics/GfxXObject.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

GfxTilingPattern::GfxTilingPattern()
    : GfxPattern(1),
      paintType(1),
      tilingType(1),
      bbox{0, 0, 1, 1},
      xStep(1),
      yStep(1),
      resources(nullptr),
      matrix{1, 0, 0, 1, 0, 0} {}

GfxTilingPattern::~GfxTilingPattern() {
  if (resources) resources->release();
  contentStream.release();
}

GfxPattern* GfxTilingPattern::copy() {
  GfxTilingPattern* other = new GfxTilingPattern();
  other->paintType = paintType;
  other->tilingType = tilingType;
  for (int i = 0; i < 4; ++i) other->bbox[i] = bbox[i];
  other->xStep = xStep;
  other->yStep = yStep;
  other->resources = resources;
  // The copy needs its own reference because both destructors call release on the same resources.
  if (resources) resources->incRef();
  for (int i = 0; i < 6; ++i) other->matrix[i] = matrix[i];
  contentStream.copyTo(&other->contentStream);
  return other;
}

namespace {

// Accepts integers only; for anything else it warns and answers 1, the value the constructor also
// uses.
int readIntEntry(PdfDict* dict, const char* key, const char* message) {
  PdfObject obj;
  dict->lookup(key, &obj);
  int value = 1;
  if (obj.isInt())
    value = obj.getInt();
  else
    reportError(errSyntaxWarning, -1, message);
  obj.release();
  return value;
}

double readStep(PdfDict* dict, const char* key, const char* message) {
  PdfObject obj;
  dict->lookup(key, &obj);
  double value = 1;
  // Integers and reals both pass, unlike in readIntEntry; a missing step reports an error and
  // becomes 1.
  if (obj.isNum())
    value = obj.getNum();
  else
    reportError(errSyntaxError, -1, message);
  obj.release();
  return value;
}

}  // namespace

GfxTilingPattern* GfxTilingPattern::parse(PdfObject* resolved, CrossRefTable* xref) {
  if (!resolved->isStream()) return nullptr;
  PdfDict* dict = resolved->getStream()->getDictionary();
  GfxTilingPattern* pattern = new GfxTilingPattern();
  pattern->paintType = readIntEntry(dict, "PaintType", "Invalid or missing PaintType in pattern");
  pattern->tilingType = readIntEntry(dict, "TilingType", "Invalid or missing TilingType in pattern");
  PdfObject obj;
  dict->lookup("BBox", &obj);
  // The array must have exactly four elements. With any other length the box stays 0, 0, 1, 1, and
  // an element that is not a number leaves just its own default in place.
  if (obj.isArray() && obj.getArray()->getLength() == 4)
    readNumbersInto(&obj, 4, pattern->bbox);
  else
    reportError(errSyntaxError, -1, "Invalid or missing BBox in pattern");
  obj.release();
  pattern->xStep = readStep(dict, "XStep", "Invalid or missing XStep in pattern");
  pattern->yStep = readStep(dict, "YStep", "Invalid or missing YStep in pattern");
  dict->lookup("Resources", &obj);
  if (!obj.isDict()) reportError(errSyntaxError, -1, "Invalid or missing Resources in pattern");
  // The resources object is created even without a usable dictionary, with null in its place, so a
  // parsed pattern has non-null resources.
  pattern->resources = new GfxResources(xref, obj.isDict() ? &obj : nullptr, nullptr);
  obj.release();
  readPatternMatrix(resolved, pattern->matrix);
  resolved->copyTo(&pattern->contentStream);
  return pattern;
}
