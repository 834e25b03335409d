#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class PdfArray;

// A palette of up to 256 colours of a base space.
class GfxIndexedColorSpace : public GfxColorSpace {
public:
  // Takes over the reference on base; the lookup table is allocated for indexHigh + 1
  // entries.
  GfxIndexedColorSpace(GfxColorSpace* base, int indexHigh);
  ~GfxIndexedColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceIndexed; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return 1; }
  void defaultColor(GfxColorValue* color) override;
  void defaultRanges(double* lows, double* ranges, int maxImgPixel) override;

  // [/Indexed base hival lookup]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array, CrossRefTable* xref, int depth);

  // The base colour of an index colour. Indices outside the table are clamped into it.
  void mapColorToBase(const GfxColorValue* color, GfxColorValue* baseColor);

  GfxColorSpace* base;
  int indexHigh;
  unsigned char* lookup;  // (indexHigh + 1) x base components bytes
};
