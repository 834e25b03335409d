#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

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
