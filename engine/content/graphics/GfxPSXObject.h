#pragma once
#include "engine/content/graphics/GfxXObject.h"

// A PostScript XObject, kept only as data for devices that want it.
class GfxPSXObject : public GfxXObject {
public:
  PdfObject level1;  // the raw Level1 entry when it is a stream; null otherwise

  explicit GfxPSXObject(CrossRefTable* xref) : GfxXObject(xref) {}
  ~GfxPSXObject() override { level1.release(); }
  GfxXObject* copy() override;
  int getKind() override { return kindPostScript; }

  static GfxPSXObject* parse(PdfObject* raw, PdfObject* resolved, CrossRefTable* xref);
};
