/*
 * Declares the one-component grey space; it holds no parameters beyond those of the base class, so
 * a copy is a fresh object completed by copyBaseTo.
 */
#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class GfxDeviceGrayColorSpace : public GfxColorSpace {
public:
  GfxDeviceGrayColorSpace();
  ~GfxDeviceGrayColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceDeviceGray; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return 1; }
  void defaultColor(GfxColorValue* color) override;
};
