#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class PdfArray;

// Painting with patterns; the underlying space (uncoloured patterns) may be null.
class GfxPatternColorSpace : public GfxColorSpace {
public:
  // Takes over the reference on under.
  explicit GfxPatternColorSpace(GfxColorSpace* under);
  ~GfxPatternColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpacePattern; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return 0; }
  void defaultColor(GfxColorValue* color) override;

  // [/Pattern underlying?]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array, CrossRefTable* xref, int depth);

  GfxColorSpace* under;
};
