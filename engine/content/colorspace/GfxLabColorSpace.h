#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxColorSpaceDict.h"

class PdfArray;

// CIE L*a*b* converted to RGB through XYZ with the white point's gains.
class GfxLabColorSpace : public GfxColorSpace {
public:
  GfxLabColorSpace();
  ~GfxLabColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceLab; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return 3; }
  void defaultColor(GfxColorValue* color) override;
  void defaultRanges(double* lows, double* ranges, int maxImgPixel) override;

  // [/Lab dict]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array);

  GfxCIEPoints points;
  double aMin, aMax, bMin, bMax;
  double kr, kg, kb;

private:
  void computeGains();
};
