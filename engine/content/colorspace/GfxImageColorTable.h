#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

// Turns the samples of one image into colours: a table per component of the sample values'
// decoded components (and, for Indexed and Separation spaces, per component of the underlying
// space), so that a pixel costs a few table reads and one colour-space conversion.
class GfxImageColorTable : public SharedObject {
public:
  // Takes over the reference on colorSpace; decode is null or the image's Decode array.
  // Check isValid afterwards.
  GfxImageColorTable(int bitsPerComponent, PdfObject* decode, GfxColorSpace* colorSpace);
  ~GfxImageColorTable() override;

  // Pixels are one byte per component, in component order.
  void getGray(const unsigned char* pixel, GfxColorComponent* gray);
  void getRGB(const unsigned char* pixel, GfxRGBValue* rgb);

  int getComponentCount() const { return componentCount; }
  int getBits() const { return bitsPerComponent; }
  GfxColorSpace* getColorSpace() const { return colorSpace; }

  GfxColorSpace* colorSpace;
  int bitsPerComponent;
  int componentCount;
  GfxColorSpace* baseColorSpace;  // borrowed from colorSpace
  int baseComponentCount;
  GfxColorComponent* componentTables[gfxColorMaxComps];
  GfxColorComponent* baseTables[gfxColorMaxComps];
  double decodeMin[gfxColorMaxComps];
  double decodeSpan[gfxColorMaxComps];
  int isValid;

private:
  int maxPixel;

  bool build(PdfObject* decode);
  void lookupColor(const unsigned char* pixel, GfxColorValue* color);
};
