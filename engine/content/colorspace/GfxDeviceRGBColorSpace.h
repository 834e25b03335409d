/*
 * Declares the three-component additive space; like the other device spaces it keeps no parameters
 * of its own, and its CMYK conversion is shared with other code through rgbToCMYK.
 */
#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class GfxDeviceRGBColorSpace : public GfxColorSpace {
public:
  GfxDeviceRGBColorSpace();
  ~GfxDeviceRGBColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceDeviceRGB; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return 3; }
  void defaultColor(GfxColorValue* color) override;
};
