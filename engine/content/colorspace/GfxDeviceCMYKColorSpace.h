/*
 * Declares the four-component ink space, whose colours are already CMYK and need just clamping for
 * toCMYK; it adds no data to the base class, so copying needs only copyBaseTo.
 */
#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class GfxDeviceCMYKColorSpace : public GfxColorSpace {
public:
  GfxDeviceCMYKColorSpace();
  ~GfxDeviceCMYKColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceDeviceCMYK; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return 4; }
  void defaultColor(GfxColorValue* color) override;
};
