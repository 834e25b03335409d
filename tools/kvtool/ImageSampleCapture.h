#pragma once
// A recording device that keeps the samples of the first image a page draws, mapped through
// the image's colour table to 8-bit RGB, and counts every other mark. A page whose only mark
// is one image can then be compared sample for sample with another renderer's output at the
// image's own resolution.
#include <string>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"

class CrossRefTable;

class ImageSampleCapture : public RecordingOutputDev {
public:
  struct Image {
    int width = 0;
    int height = 0;
    double ctm[6] = {1, 0, 0, 1, 0, 0};  // device space, top-down
    int colorSpaceKind = -1;
    int componentCount = 0;
    int bits = 0;
    bool inlineImg = false;
    bool masked = false;             // a soft mask, stencil mask or colour-key mask came with it
    int rowsRead = 0;                // rows of samples the stream delivered
    bool complete = false;           // every row of samples was there
    std::vector<unsigned char> rgb;  // width * height * 3, top row first
  };

  // xref resolves the images' stream references. Of the trace it records nothing but the
  // call count: what it keeps are the samples and the marks.
  explicit ImageSampleCapture(CrossRefTable* xref) : xref(xref) { setTextLimit(0); }

  bool hasImage() const { return imageCount > 0; }
  const Image& getImage() const { return image; }
  int getImageCount() const { return imageCount; }
  // Marks other than images: fills, strokes, glyphs, stencil masks, shadings, patterns.
  int getOtherMarks() const { return otherMarks; }
  // One image and nothing else.
  bool isImageOnly() const { return imageCount == 1 && otherMarks == 0; }
  // True when the image's matrix maps its samples one to one onto the device pixels of a
  // page of the given size, the top row first.
  bool coversPageOneToOne(int pageWidth, int pageHeight, double tolerance = 0.01) const;

  bool runsType3Procs() override { return false; }

  void strokePath(GfxGraphicsState*) override { ++otherMarks; }
  void fillPath(GfxGraphicsState*) override { ++otherMarks; }
  void fillPathEvenOdd(GfxGraphicsState*) override { ++otherMarks; }
  void drawGlyph(GfxGraphicsState*, double, double, double, double, double, double, unsigned int, int,
                 const unsigned int*, int) override {
    ++otherMarks;
  }
  void drawTextString(GfxGraphicsState*, ByteString*) override { ++otherMarks; }
  void drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                 GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) override;
  void drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                       bool inlineImg) override;
  void drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                                int maskHeight, bool maskInvert) override;
  void drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                             GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                             int maskHeight, GfxImageColorTable* maskColorMap, GfxColorValue* matte) override;

private:
  CrossRefTable* xref;
  Image image;
  int imageCount = 0;
  int otherMarks = 0;

  void capture(GfxGraphicsState* state, PdfObject* stream, int width, int height,
               GfxImageColorTable* colorMap, bool masked, bool inlineImg);
};
