#pragma once
// A recording device that only counts what a page draws, by kind: paths, glyphs, images,
// shadings, tiling patterns, transparency groups and soft masks. The render comparison picks
// its pages by these counts (vector-only pages draw paths and nothing of text, images or
// shadings).
#include "engine/content/device/RecordingOutputDev.h"

class ContentKinds : public RecordingOutputDev {
public:
  long long paths = 0, glyphs = 0, type3 = 0, images = 0, shadings = 0, patterns = 0, groups = 0,
            softMasks = 0;

  ContentKinds() { setTextLimit(0); }

  // Paths (and patterns or groups made of paths) and nothing else.
  bool vectorOnly() const { return paths > 0 && !glyphs && !type3 && !images && !shadings; }
  // Shadings, perhaps with paths, and no text or images.
  bool shadedOnly() const { return shadings > 0 && !glyphs && !type3 && !images; }

  bool fillsTilingPatterns() override { return true; }
  bool fillsShadings() override { return true; }
  void strokePath(GfxGraphicsState*) override { ++paths; }
  void fillPath(GfxGraphicsState*) override { ++paths; }
  void fillPathEvenOdd(GfxGraphicsState*) override { ++paths; }
  // One cell is enough to learn what the cells draw.
  void fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter, PdfObject* patternStream,
                         int paintType, GfxResources* resources, const double* matrix, const double* bbox,
                         int x0, int y0, int x1, int y1, double xStep, double yStep) override;
  bool fillFunctionShading(GfxGraphicsState*, GfxShading*) override { return shaded(); }
  bool fillAxialShading(GfxGraphicsState*, GfxShading*) override { return shaded(); }
  bool fillRadialShading(GfxGraphicsState*, GfxShading*) override { return shaded(); }
  bool fillGouraudShading(GfxGraphicsState*, GfxShading*) override { return shaded(); }
  bool fillPatchMeshShading(GfxGraphicsState*, GfxShading*) override { return shaded(); }
  void drawGlyph(GfxGraphicsState*, double, double, double, double, double, double, unsigned int, int,
                 const unsigned int*, int) override {
    ++glyphs;
  }
  bool beginType3Glyph(GfxGraphicsState*, double, double, double, double, unsigned int, const unsigned int*,
                       int) override {
    ++type3;
    return false;
  }
  void drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                 GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) override;
  void drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                       bool inlineImg) override;
  void drawImageWithStencilMask(GfxGraphicsState*, PdfObject*, int, int, GfxImageColorTable*, PdfObject*, int,
                                int, bool) override {
    ++images;
  }
  void drawImageWithSoftMask(GfxGraphicsState*, PdfObject*, int, int, GfxImageColorTable*, PdfObject*, int,
                             int, GfxImageColorTable*, GfxColorValue*) override {
    ++images;
  }
  void beginGroup(GfxGraphicsState*, const double*, GfxColorSpace*, bool, bool, bool) override { ++groups; }
  void setSoftMask(GfxGraphicsState*, const double*, bool, Function*, GfxColorValue*) override {
    ++softMasks;
  }

private:
  bool shaded() {
    ++shadings;
    return true;
  }
};
