#pragma once
#include <cstddef>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/parser/CrossRefTable.h"

class PdfDict;
class ShadingBitReader;

// The data layout of a mesh shading stream: field widths and the Decode ranges that map raw
// values to coordinates and colour components.
class GfxShadingMeshDecode {
public:
  int bitsPerCoordinate;
  int bitsPerComponent;
  int bitsPerFlag;     // types 4, 6 and 7
  int verticesPerRow;  // type 5
  double xMin, xMul, yMin, yMul;
  double cMin[gfxColorMaxComps];
  double cMul[gfxColorMaxComps];
  int nComps;

  GfxShadingMeshDecode();
  // Reads the entries for a shading of the type; false after an error report. Widths outside
  // what the readers handle are refused like missing ones.
  bool read(PdfDict* dict, int shadingType);
  bool readPoint(ShadingBitReader* reader, double* x, double* y) const;
  // Components beyond nComps are set to 0.
  bool readColor(ShadingBitReader* reader, GfxColorValue* color) const;
};

// Makes room in a mesh array for one more item. Capacity doubles from 16 but never passes
// maxItems, and what it adds is charged to the document's budget (when there is a table).
// False when the array may not grow: at maxItems, or when the budget is spent (reported once
// per shading through *budgetReported).
template <class T>
bool growMeshArray(std::vector<T>* items, size_t maxItems, CrossRefTable* xref, bool* budgetReported) {
  if (items->size() < items->capacity()) return true;
  if (items->size() >= maxItems) return false;
  size_t next = items->capacity() < 16 ? 16 : items->capacity() * 2;
  if (next > maxItems) next = maxItems;
  long long bytes = (long long)((next - items->capacity()) * sizeof(T));
  if (xref && !xref->chargeParsedMemory(bytes)) {
    if (!*budgetReported) {
      reportError(errSyntaxError, -1, "Shadings exceed the document's memory budget");
      *budgetReported = true;
    }
    return false;
  }
  items->reserve(next);
  return true;
}
