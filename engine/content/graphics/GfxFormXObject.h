#pragma once
#include "engine/content/graphics/GfxXObject.h"

class GfxColorSpace;
class GfxResources;
class OCMembership;

// A form: a content stream with its matrix, bounding box, resources and transparency group.
class GfxFormXObject : public GfxXObject {
public:
  OCMembership* optionalContent;  // not resolved yet: stays null
  int transparencyGroup;
  int isolated;
  int knockout;
  GfxColorSpace* groupColorSpace;
  double matrix[6];
  double bbox[4];
  GfxResources* resources;

  explicit GfxFormXObject(CrossRefTable* xref);
  ~GfxFormXObject() override;
  GfxXObject* copy() override;
  int getKind() override { return kindForm; }

  // Null on failure, and for a form met again while it is being parsed (forms holds the keys,
  // as PdfRef*, of the forms being parsed; null starts a new set).
  static GfxFormXObject* parse(PdfObject* raw, PdfObject* resolved, CrossRefTable* xref, PtrList* forms);
};
