#pragma once
#include "engine/content/colorspace/GfxColorSpaceDict.h"
#include "engine/content/colorspace/GfxDeviceRGBColorSpace.h"

class PdfArray;

// Calibrated RGB. The calibration is kept; only the grey weights differ from DeviceRGB.
class GfxCalRGBColorSpace : public GfxDeviceRGBColorSpace {
public:
  GfxCalRGBColorSpace();
  ~GfxCalRGBColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceCalRGB; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;

  // [/CalRGB dict]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array);

  GfxCIEPoints points;
  double gamma[3];
  double matrix[9];
};
