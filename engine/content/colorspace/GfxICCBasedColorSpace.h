#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class PdfArray;

// An ICC-profile space. Profiles are not interpreted: every conversion goes through the
// alternate space.
class GfxICCBasedColorSpace : public GfxColorSpace {
public:
  static const int maxComps = 4;

  // Takes over the reference on alt.
  GfxICCBasedColorSpace(int nComps, GfxColorSpace* alt, PdfRef profile);
  ~GfxICCBasedColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceICCBased; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return nComps; }
  void defaultColor(GfxColorValue* color) override;
  void defaultRanges(double* lows, double* ranges, int maxImgPixel) override;

  // [/ICCBased stream]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array, CrossRefTable* xref, int depth);

  int nComps;
  GfxColorSpace* alt;
  double rangeMin[maxComps];
  double rangeMax[maxComps];
  PdfRef profileRef;
};
