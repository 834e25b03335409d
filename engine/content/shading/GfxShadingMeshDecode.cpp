/*
 * Works out how a mesh stream is packed and converts its raw bit fields into points and colours.
 * read must succeed first: it turns each Decode range into a minimum and a step per raw unit,
 * which readPoint and readColor then apply. Both return false when the reader cannot supply a
 * field, and the patch parser ends its mesh there.
 */
#include "engine/content/shading/GfxShadingMeshDecode.h"

#include <cmath>

#include "engine/content/shading/ShadingBitReader.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

namespace {

// value is written only when the entry is an integer within low and high, so a refused entry keeps
// the old setting.
bool readInt(PdfDict* dict, const char* key, int low, int high, int* value) {
  PdfObject obj;
  dict->lookup(key, &obj);
  bool ok = obj.isInt() && obj.getInt() >= low && obj.getInt() <= high;
  if (ok) *value = obj.getInt();
  obj.release();
  return ok;
}

}  // namespace

GfxShadingMeshDecode::GfxShadingMeshDecode()
    : bitsPerCoordinate(0),
      bitsPerComponent(0),
      bitsPerFlag(0),
      verticesPerRow(0),
      xMin(0),
      xMul(0),
      yMin(0),
      yMul(0),
      cMin{},
      cMul{},
      nComps(0) {}

bool GfxShadingMeshDecode::read(PdfDict* dict, int shadingType) {
  // Coordinates of up to 32 bits, components of up to 16 and flags of up to 8 are all the
  // bit reader and the flag logic can hold; a lattice needs two vertices per row.
  if (!readInt(dict, "BitsPerCoordinate", 1, 32, &bitsPerCoordinate)) {
    reportError(errSyntaxError, -1, "Missing or invalid BitsPerCoordinate in shading dictionary");
    return false;
  }
  if (!readInt(dict, "BitsPerComponent", 1, 16, &bitsPerComponent)) {
    reportError(errSyntaxError, -1, "Missing or invalid BitsPerComponent in shading dictionary");
    return false;
  }
  // Type 5 reads no flag width, so bitsPerFlag stays 0 and the row length is required instead.
  if (shadingType == 5) {
    if (!readInt(dict, "VerticesPerRow", 2, 0x7FFFFFFF, &verticesPerRow)) {
      reportError(errSyntaxError, -1, "Missing or invalid VerticesPerRow in shading dictionary");
      return false;
    }
  } else if (!readInt(dict, "BitsPerFlag", 1, 8, &bitsPerFlag)) {
    reportError(errSyntaxError, -1, "Missing or invalid BitsPerFlag in shading dictionary");
    return false;
  }
  PdfObject decode;
  dict->lookup("Decode", &decode);
  // Six numbers are the least that describe x, y and one colour component.
  if (!decode.isArray() || decode.getArray()->getLength() < 6) {
    decode.release();
    reportError(errSyntaxError, -1, "Missing or invalid Decode array in shading dictionary");
    return false;
  }
  PdfArray* array = decode.getArray();
  int length = array->getLength();
  double values[4 + 2 * gfxColorMaxComps] = {};
  for (int i = 0; i < length && i < 4 + 2 * gfxColorMaxComps; ++i) {
    PdfObject item;
    array->get(i, &item);
    if (item.isNum()) values[i] = item.getNum();
    item.release();
  }
  decode.release();
  // Computed in floating point because a width of 32 would overflow an int shift. With 8 bits the
  // maximum is 255, so a range of 0 to 510 gives a step of 2 and raw 100 becomes 200.
  double coordMax = std::pow(2.0, bitsPerCoordinate) - 1;
  xMin = values[0];
  xMul = (values[1] - values[0]) / coordMax;
  yMin = values[2];
  yMul = (values[3] - values[2]) / coordMax;
  int compMax = (1 << bitsPerComponent) - 1;
  nComps = 0;
  // The component count follows from the array length: 10 numbers give 3 components, and an
  // unpaired last number is ignored.
  for (int i = 0; 5 + 2 * i < length && i < gfxColorMaxComps; ++i) {
    cMin[i] = values[4 + 2 * i];
    cMul[i] = (values[5 + 2 * i] - cMin[i]) / compMax;
    nComps = i + 1;
  }
  return true;
}

bool GfxShadingMeshDecode::readPoint(ShadingBitReader* reader, double* x, double* y) const {
  unsigned rawX, rawY;
  // x comes before y in the stream, and neither output is written unless both were read.
  if (!reader->readBits(bitsPerCoordinate, &rawX) || !reader->readBits(bitsPerCoordinate, &rawY))
    return false;
  *x = xMin + xMul * (double)rawX;
  *y = yMin + yMul * (double)rawY;
  return true;
}

bool GfxShadingMeshDecode::readColor(ShadingBitReader* reader, GfxColorValue* color) const {
  for (int k = 0; k < gfxColorMaxComps; ++k) color->c[k] = 0;
  for (int k = 0; k < nComps; ++k) {
    unsigned raw;
    if (!reader->readBits(bitsPerComponent, &raw)) return false;
    // Components are fixed point with 65536 for 1.0, so a minimum of 0.5 and a raw value of 0 give
    // 32768.
    color->c[k] = truncateToComponent((double)raw * cMul[k] * 65536 + cMin[k] * 65536);
  }
  return true;
}
