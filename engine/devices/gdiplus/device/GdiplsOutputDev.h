#pragma once
#include "engine/content/device/OutputDev.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/rasterizer/RasterTypes.h"

class CrossRefTable;
class GfxResources;
class GdiplsBitmap;
class GdiplsGroupFrame;
class GdiplsImageCache;
class GdiplsRenderer;
class GdiplsType3GlyphFrame;
class PtrList;
class RasterFont;
class RasterFontManager;
class RasterVectorPath;
class Type3GlyphCache;
struct Type3GlyphTag;

// The output device that draws page content through GDI+: into a 32-bit ARGB bitmap that
// the caller takes when the page is finished, or onto a caller's Graphics (a printer). Fonts
// come from the font manager shared with the raster device; images are kept as GDI+ bitmaps
// in the device's image cache; Type 3 glyphs are rendered once and kept as coverage.
//
// Draw modes, set per page by setGraphics: -1 and 0 page images (-1 with the print state of
// optional content), 2 printing through the device's bitmap, 3 and 4 printing onto the
// printer's Graphics while recording in `collectedRects` the areas whose content needs
// transparency and is left out.
class GdiplsOutputDev : public OutputDev {
public:
  RasterPixelMode colorMode;
  unsigned char paperColor[3];
  CrossRefTable* xref;
  GdiplsRenderer* renderer;
  RasterFontManager* fontManager;
  Type3GlyphCache* type3Caches[8];
  int type3CacheCount;
  GdiplsType3GlyphFrame* type3GlyphStack;
  RasterFont* font;
  int fontChangePending;
  RasterVectorPath* glyphClipPath;
  GdiplsGroupFrame* groupStack;
  GdiplsImageCache* imageCache;
  GpGraphics* targetGraphics;
  int drawMode;
  int drawOption;
  PtrList* collectedRects;  // GdiplsRect*, the caller's or the device's own
  // Glyphs of more pixels per em than this are drawn as outlines, not as glyph images: on a
  // printer a glyph image is a bitmap the size of the glyph in printer dots, while an outline
  // is sent as a path the printer fills itself.
  int maxBitmapGlyph;
  // Glyphs drawn from glyph images and as outlines since the device was made.
  int glyphImagesDrawn;
  int glyphOutlinesDrawn;

  // The fourth paper byte is not used.
  explicit GdiplsOutputDev(const unsigned char* paper);
  ~GdiplsOutputDev() override;

  // Binds a document; with a shared font manager both devices share loaded fonts.
  void startDoc(CrossRefTable* xref, RasterFontManager* sharedFontManager);
  // The surface and draw mode of the next page (null: the device's own bitmap).
  void setGraphics(GpGraphics* graphics, int drawMode);
  // The page's bitmap, which the caller owns from now on; null when the device drew onto a
  // caller's Graphics (or after keepBitmap).
  GdiplsBitmap* finishPage();

  bool returnsBitmap() const { return !keepsBitmap; }
  void keepBitmap() { keepsBitmap = true; }
  int getDrawMode() const { return drawMode; }
  void setDrawOption(int option) { drawOption = option; }
  bool isTargetBoxVisible(GfxGraphicsState* state, const double* box);
  // Shadings and tiling patterns in the collecting modes: the clip bounds are recorded and
  // nothing is drawn (true); false in modes 0 and 2.
  bool shadingFillCommon(GfxGraphicsState* state);

  // A compact device path of the state's path (owned by the caller).
  RasterVectorPath* convertPath(GfxGraphicsState* state, bool dropOnePoint);
  // Object number that names an image in the image cache.
  static int getRefNum(PdfObject* image);

  // OutputDev.
  bool isTopDown() override { return true; }
  bool drawsGlyphs() override { return true; }
  bool fillsTilingPatterns() override { return true; }
  bool fillsShadings() override;
  bool runsType3Procs() override { return true; }
  bool needsNonText() override { return true; }
  bool acceptPageSlice(PdfPage* page, const PageRenderParams& params, RenderCancel* cancel) override {
    return true;
  }
  bool acceptImage(GfxGraphicsState* state, GfxImageXObject* image) override { return true; }
  bool isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                    GfxGraphicsState* state, const PdfRef* ref) override {
    return true;
  }
  void beginPage(int pageNum, GfxGraphicsState* state) override;

  void saveState(GfxGraphicsState* state) override;
  void restoreState(GfxGraphicsState* state) override;
  void stateChanged(GfxGraphicsState* state) override;
  void matrixChanged(GfxGraphicsState* state, double m11, double m12, double m21, double m22, double m31,
                     double m32) override;
  void dashChanged(GfxGraphicsState* state) override;
  void flatnessChanged(GfxGraphicsState* state) override;
  void lineJoinChanged(GfxGraphicsState* state) override;
  void lineCapChanged(GfxGraphicsState* state) override;
  void miterLimitChanged(GfxGraphicsState* state) override;
  void lineWidthChanged(GfxGraphicsState* state) override;
  void fillColorSpaceChanged(GfxGraphicsState* state) override;
  void strokeColorSpaceChanged(GfxGraphicsState* state) override;
  void fillColorChanged(GfxGraphicsState* state) override;
  void strokeColorChanged(GfxGraphicsState* state) override;
  void blendModeChanged(GfxGraphicsState* state) override;
  void fillOpacityChanged(GfxGraphicsState* state) override;
  void strokeOpacityChanged(GfxGraphicsState* state) override;
  void transferChanged(GfxGraphicsState* state) override;
  void fontChanged(GfxGraphicsState* state) override;

  void strokePath(GfxGraphicsState* state) override;
  void fillPath(GfxGraphicsState* state) override;
  void fillPathEvenOdd(GfxGraphicsState* state) override;
  void clipToPath(GfxGraphicsState* state) override;
  void clipToPathEvenOdd(GfxGraphicsState* state) override;
  void clipToStrokeOutline(GfxGraphicsState* state) override;
  void fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter, PdfObject* patternStream,
                         int paintType, GfxResources* resources, const double* matrix, const double* bbox,
                         int x0, int y0, int x1, int y1, double xStep, double yStep) override;
  void beginGroup(GfxGraphicsState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                  bool isolated, bool knockout, bool forSoftMask) override;
  void endGroup(GfxGraphicsState* state) override;
  void paintGroup(GfxGraphicsState* state, const double* bbox) override;
  void setSoftMask(GfxGraphicsState* state, const double* bbox, bool alpha, Function* transferFunc,
                   GfxColorValue* backdropColor) override;
  void clearSoftMask(GfxGraphicsState* state) override;
  bool fillFunctionShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillAxialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillRadialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillGouraudShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillPatchMeshShading(GfxGraphicsState* state, GfxShading* shading) override;

  void drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy, double originX,
                 double originY, unsigned int code, int nBytes, const unsigned int* unicode,
                 int unicodeLength) override;
  void endTextObject(GfxGraphicsState* state) override;
  bool beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy, unsigned int code,
                       const unsigned int* unicode, int unicodeLength) override;
  void endType3Glyph(GfxGraphicsState* state) override;
  void setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly, double urx,
                        double ury) override;
  void drawType3Glyph(Type3GlyphCache* cache, Type3GlyphTag* tag, unsigned char* data, double x, double y);

  void drawImage(GfxGraphicsState* state, PdfObject* image, int width, int height,
                 GfxImageColorTable* colorTable, int* maskColors, bool inlineImg) override;
  void drawStencilMask(GfxGraphicsState* state, PdfObject* image, int width, int height, bool invert,
                       bool inlineImg) override;
  void drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* image, int width, int height,
                                GfxImageColorTable* colorTable, PdfObject* mask, int maskWidth,
                                int maskHeight, bool maskInvert) override;
  void drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* image, int width, int height,
                             GfxImageColorTable* colorTable, PdfObject* mask, int maskWidth, int maskHeight,
                             GfxImageColorTable* maskColorTable, GfxColorValue* matte) override;

  void updateFont(GfxGraphicsState* state);

private:
  bool keepsBitmap;
  // The order both masked-image operations share; the matte is red, green, blue bytes.
  void drawMaskedImage(GfxGraphicsState* state, PdfObject* image, int width, int height,
                       GfxImageColorTable* colorTable, PdfObject* mask, int maskWidth, int maskHeight,
                       bool valuesMeanOpacity, int maskBits, const unsigned char* matte);
  void deleteType3Caches();
  void releaseFont();
};
