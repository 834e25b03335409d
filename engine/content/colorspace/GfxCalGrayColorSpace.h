#pragma once
#include "engine/content/colorspace/GfxColorSpaceDict.h"
#include "engine/content/colorspace/GfxDeviceGrayColorSpace.h"

class PdfArray;

// Calibrated grey. The calibration is kept but converts like DeviceGray.
class GfxCalGrayColorSpace : public GfxDeviceGrayColorSpace {
public:
  GfxCalGrayColorSpace();
  ~GfxCalGrayColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceCalGray; }

  // [/CalGray dict]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array);

  GfxCIEPoints points;
  double gamma;
};
