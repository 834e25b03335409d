#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"

class CrossRefTable;
class PdfDict;

// A smooth colour gradient: colours given by functions of one or two parameters (types 1 to
// 3) or attached to the vertices of a mesh (types 4 to 7). Holds data and answers colour
// queries; immutable after parsing and shared between threads.
class GfxShading : public SharedObject {
public:
  int objNum;
  int objGen;
  int shadingType;
  GfxColorSpace* colorSpace;
  GfxColorValue background;
  int hasBackground;
  double bboxXMin, bboxYMin, bboxXMax, bboxYMax;  // in array order, not normalised
  int hasBBox;

  explicit GfxShading(int type);
  ~GfxShading() override;

  // A new shading of the same class and contents with one reference.
  virtual GfxShading* copy() = 0;
  // Bytes the shading holds, its mesh arrays included (what the shading cache charges).
  virtual size_t memorySize() const { return sizeof(*this); }

  // Most bytes of mesh data (vertices, triangles, patches) that one shading may hold.
  static constexpr size_t maxMeshBytes = 32 << 20;

  // A shading with one reference for the caller, or null. The object is taken unresolved.
  static GfxShading* parse(PdfObject* object, CrossRefTable* xref);
  // ColorSpace, Background and BBox; false after an error report.
  bool readCommonEntries(PdfDict* dict, CrossRefTable* xref);

  static const XRefCacheItemOps cacheOps;
  // The table's shading cache, made on first use.
  static XRefObjectCache* getCache(CrossRefTable* xref);

  // True when the entry is an array of exactly count numbers, which then fill values.
  static bool readNumberArray(PdfDict* dict, const char* key, int count, double* values);

protected:
  void copyBaseTo(GfxShading* other) const;
};
