#pragma once
// The raster page device: turns the interpreter's calls into drawing on a RasterBitmap
// through a Rasterizer. The book makes one long-lived device per open document and one per
// page render, and takes each finished page with detachBitmap.
//
// The operations live in files by concern:
//   RasterOutputDev.cpp          construction, documents, pages, detaching the bitmap
//   RasterOutputDevState.cpp     graphics-state updates, box visibility
//   RasterOutputDevPaths.cpp     path conversion, strokes, fills, clips
//   RasterOutputDevTiling.cpp    tiling patterns
//   RasterOutputDevGroups.cpp    transparency groups and soft masks
//   RasterOutputDevText.cpp      fonts, glyphs and Type 3 glyphs
//   RasterOutputDevImages.cpp    images and image masks
//   RasterOutputDevShading.cpp   shading fills

#include <vector>

#include "engine/content/device/OutputDev.h"
#include "engine/devices/raster/RasterImageRowData.h"
#include "engine/rasterizer/RasterHalftoneScreen.h"
#include "engine/rasterizer/RasterTypes.h"
#include "engine/rasterizer/RasterPageBudget.h"
#include "engine/rasterizer/Rasterizer.h"

class CrossRefTable;
class GfxPathData;
class RasterBitmap;
class RasterFont;
class RasterFontManager;
class RasterImageCache;
class RasterImageCacheEntry;
class Type3GlyphCache;
struct Type3GlyphFrame;
struct Type3GlyphTag;
class RasterVectorPath;
struct RasterGroupFrame;

class RasterOutputDev : public OutputDev {
public:
  // Fields the owner sets directly.
  bool clearOnBeginPage;          // begin-page clears the bitmap to the paper colour
  bool transparentPage;           // the page keeps its alpha plane (annotation layers, single images)
  RasterImageCache* imageCache;   // one reference held, or null
  RasterPixelColor* textRecolor;  // &textRecolorColor while glyphs are recoloured, else null
  RasterPixelColor textRecolorColor;
  bool textRecolorOnlyBlack;

  // A page bitmap may hold at most this many pixels (1 GiB in rgb8 with its alpha plane); a
  // larger page is reported and drawn on a 1 x 1 bitmap.
  static const long long maxPagePixels = 1LL << 28;
  // What one page's drawing may hold at once beside the page bitmap (bytes): the off-screen
  // bitmaps of the transparency groups open (alpha planes included), the soft masks of
  // every saved level, the clip paths' scanners and the crossings of the path being filled.
  // A group beyond it is reported and its content dropped; a soft mask or clip beyond it
  // leaves nothing drawn at its level; a path beyond it is not drawn.
  static const long long defaultPageByteBudget = 192LL << 20;
  // From now on, the page being drawn included.
  void setPageByteBudget(long long bytes) {
    pageByteBudget = bytes;
    pageBudget.setLimit(bytes);
  }
  long long pageBytesHeld() const { return pageBudget.held(); }
  // Tiles up to this many pixels are drawn once and copied to every cell; larger cells run
  // their content for every repeat.
  static const long long maxTilePixels = 1000000;

  // paper: three bytes (red, green, blue), copied.
  RasterOutputDev(RasterPixelMode colorMode, const unsigned char* paper, bool topDownRows,
                  bool antialiasAllowed);
  ~RasterOutputDev() override;

  // Binds the device to a document. With a shared font manager the device takes a reference
  // to it; otherwise it makes its own.
  void startDoc(CrossRefTable* xref, RasterFontManager* sharedManager);
  // The page bitmap, which the caller owns from now on; the device goes back to a 1 x 1
  // bitmap and clears the next page. Nothing may be drawn before the next begin-page.
  RasterBitmap* detachBitmap();
  // Installs a bitmap to draw more onto (with clearOnBeginPage false); the device owns it.
  // Its size must be the next page's size, or begin-page replaces it.
  void setBitmap(RasterBitmap* bitmapA);
  void setTextRecolor(const unsigned char* rgb, bool onlyBlack);

  // The bitmap being drawn, to read (drawing onto it goes through setBitmap). Rows the page
  // has not reached yet are cleared first.
  const RasterBitmap* getBitmap();
  Rasterizer* getRasterizer() const { return rasterizer; }
  RasterPixelMode getColorMode() const { return colorMode; }
  RasterFontManager* getFontManager() const { return fontManager; }
  bool getVectorAntialias() const { return vectorAntialias; }
  // Open transparency groups (tests).
  int getGroupDepth() const;
  // Type 3 glyph caches held (tests).
  int getType3CacheCount() const { return type3CacheCount; }

  // A graphics-state colour component (16.16) as a byte.
  static unsigned char colorToByte(int v);

  // ---- questions
  bool isTopDown() override { return topDownRows; }
  bool drawsGlyphs() override { return true; }
  bool fillsTilingPatterns() override { return true; }
  bool fillsShadings() override { return true; }
  bool runsType3Procs() override { return true; }

  // ---- pages
  void beginPage(int pageNum, GfxGraphicsState* state) override;
  void endPage() override;

  // ---- graphics state
  void saveState(GfxGraphicsState* state) override;
  void restoreState(GfxGraphicsState* state) override;
  void stateChanged(GfxGraphicsState* state) override;
  void matrixChanged(GfxGraphicsState* state, double m11, double m12, double m21, double m22, double m31,
                     double m32) override;
  void dashChanged(GfxGraphicsState* state) override;
  void lineJoinChanged(GfxGraphicsState* state) override;
  void lineCapChanged(GfxGraphicsState* state) override;
  void miterLimitChanged(GfxGraphicsState* state) override;
  void lineWidthChanged(GfxGraphicsState* state) override;
  void fillColorChanged(GfxGraphicsState* state) override;
  void strokeColorChanged(GfxGraphicsState* state) override;
  void blendModeChanged(GfxGraphicsState* state) override;
  void fillOpacityChanged(GfxGraphicsState* state) override;
  void strokeOpacityChanged(GfxGraphicsState* state) override;
  void transferChanged(GfxGraphicsState* state) override;
  void fontChanged(GfxGraphicsState* state) override;
  void setInShading(bool inShading) override;
  bool isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                    GfxGraphicsState* state, const PdfRef* ref) override;

  // ---- paths, clips, tiling patterns
  void strokePath(GfxGraphicsState* state) override;
  void fillPath(GfxGraphicsState* state) override;
  void fillPathEvenOdd(GfxGraphicsState* state) override;
  void fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter, PdfObject* patternStream,
                         int paintType, GfxResources* resources, const double* matrix, const double* bbox,
                         int x0, int y0, int x1, int y1, double xStep, double yStep) override;
  void clipToPath(GfxGraphicsState* state) override;
  void clipToPathEvenOdd(GfxGraphicsState* state) override;
  void clipToStrokeOutline(GfxGraphicsState* state) override;
  // The state's path as a rasterizer path (user space); the caller owns it. One-point
  // subpaths are left out when dropLonePoints is set (fills and clips).
  static RasterVectorPath* convertPath(const GfxPathData* path, bool dropLonePoints);

  // ---- shadings (RasterOutputDevShading.cpp)
  bool fillFunctionShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillAxialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillRadialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillGouraudShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillPatchMeshShading(GfxGraphicsState* state, GfxShading* shading) override;
  // A colour of the state's fill colour space as the rasterizer's pixel bytes (its component
  // count of them), as fillColorChanged would make it the fill colour.
  void shadingPixelColor(GfxGraphicsState* state, const GfxColorValue& color, unsigned char* pixel);

  // ---- text and Type 3 glyphs (RasterOutputDevText.cpp)
  void drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy, double originX,
                 double originY, unsigned int code, int nBytes, const unsigned int* unicode,
                 int unicodeLength) override;
  bool beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy, unsigned int code,
                       const unsigned int* unicode, int unicodeLength) override;
  void endType3Glyph(GfxGraphicsState* state) override;
  void setType3GlyphWidth(GfxGraphicsState* state, double wx, double wy) override;
  void setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly, double urx,
                        double ury) override;
  void endTextObject(GfxGraphicsState* state) override;

  // ---- images and masks (RasterOutputDevImages.cpp)
  bool acceptImage(GfxGraphicsState* state, GfxImageXObject* image) override;
  void drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                 GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) override;
  void drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                       bool inlineImg) override;
  void setSoftMaskFromStencil(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                              bool inlineImg) override;
  void drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                                int maskHeight, bool maskInvert) override;
  void drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                             GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                             int maskHeight, GfxImageColorTable* maskColorMap, GfxColorValue* matte) override;

  // The row sources the image operations hand to the rasterizer, one call per row, and the
  // conversions they use (RasterOutputDevImageRows.cpp). data is a StencilRowData or an
  // ImageRowData (for maskedImageRow that of a MaskedImageRowData).
  static bool stencilRow(void* data, unsigned char* line);
  static bool imageRow(void* data, unsigned char* colorLine, unsigned char* alphaLine);
  static bool keyedImageRow(void* data, unsigned char* colorLine, unsigned char* alphaLine);
  static bool maskedImageRow(void* data, unsigned char* colorLine, unsigned char* alphaLine);
  // How 8-bit rows of the table's samples become device pixels without the table.
  static DirectConversion directConversionFor(const GfxImageColorTable* table, RasterPixelMode mode);
  // For a one-component table: the device colour of every sample value (256 entries of one
  // byte for grey modes, three otherwise; free() it); null for other tables.
  static unsigned char* makeSampleLookup(GfxImageColorTable* table, RasterPixelMode mode);
  // The image cache key of an image object and variant; false for images that have no
  // document object of their own (they are not cached).
  static bool imageKey(PdfObject* image, int variant, int* key);
  // The image matrix of the state's current matrix: the unit square with the first sample
  // row at the top edge of the image.
  static void imageMatrix(GfxGraphicsState* state, double* mat);

  // Type 3 glyph caches kept per device (fonts and glyph matrices), most recent first.
  static const int maxType3Caches = 8;

  // ---- transparency groups and soft masks (RasterOutputDevGroups.cpp)
  void beginGroup(GfxGraphicsState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                  bool isolated, bool knockout, bool forSoftMask) override;
  void endGroup(GfxGraphicsState* state) override;
  void paintGroup(GfxGraphicsState* state, const double* bbox) override;
  void setSoftMask(GfxGraphicsState* state, const double* bbox, bool alpha, Function* transferFunc,
                   GfxColorValue* backdropColor) override;
  void clearSoftMask(GfxGraphicsState* state) override;
  bool setEmptySoftMask(GfxGraphicsState* state) override;

private:
  RasterPixelMode colorMode;
  int rowPad;
  bool topDownRows;
  bool antialiasAllowed;
  bool vectorAntialias;
  RasterPixelColor paperColor;
  RasterHalftoneParams halftoneSettings;
  CrossRefTable* xref;
  RasterBitmap* bitmap;
  Rasterizer* rasterizer;
  RasterFontManager* fontManager;

  // Text (RasterOutputDevText.cpp).
  RasterFont* currentFont;
  bool fontChangePending;
  RasterVectorPath* glyphClipPath;

  // Type 3 glyphs (RasterOutputDevType3.cpp).
  Type3GlyphCache* type3Caches[maxType3Caches];
  int type3CacheCount;
  Type3GlyphFrame* type3GlyphStack;  // glyphs whose procedures run, innermost first
  bool haveType3Metrics;             // the running glyph's width or box operator was seen

  // Transparency groups (RasterOutputDevGroups.cpp), newest first; their bitmaps are
  // charged to the page's budget.
  RasterGroupFrame* groupStack;
  long long pageByteBudget;
  RasterPageBudget pageBudget;
  // A soft mask the budget cannot hold: reported, and the level draws nothing more.
  void softMaskBeyondBudget();

  // The page's colours were left uncleared for end-page to paint the paper under what stays
  // transparent.
  bool paperPending;
  // What each row of the page bitmap holds, for the page rasterizer's pending rows
  // (Rasterizer::pendingRows): a flattened page leaves the rows that hold nothing but paper
  // marked so, and the next page of the same size leaves them alone until it draws there.
  // Empty when nothing is known of the bitmap's rows.
  std::vector<unsigned char> rowStates;
  // Per row of the page bitmap, the columns its last flattened picture has ink in (see
  // Rasterizer::pendingRowInk); sized with rowStates.
  std::vector<RasterRowSpan> rowInk;
  // The page bitmap's colours have been written in full already (a flattening, or the owner's
  // picture): flattening the next page holds no new memory for them (see endPage).
  bool colorsHeld = false;
  // End-page flattens the page onto its paper.
  bool flattensAtEnd() const;

  void updateHalftoneSettings();
  // A rasterizer on target with the device's settings (minimum line width included): the
  // page's own from the halftone parameters, temporary ones sharing the given screen.
  Rasterizer* makeRasterizer(RasterBitmap* target, RenderCancel* cancel);
  Rasterizer* makeRasterizer(RasterBitmap* target, const RasterHalftoneScreen* screen, RenderCancel* cancel);
  // The state's colour in the given space as device bytes for a target of mode.
  static void convertColor(GfxColorSpace* space, const GfxColorValue* color, RasterPixelMode mode,
                           RasterPixelColor out);
  // Releases the current font and the glyph caches (RasterOutputDevText.cpp).
  void releaseFonts();
  // The font of the state's PDF font at its size and matrix, or none (RasterOutputDevText.cpp).
  void updateFont(GfxGraphicsState* state);
  void releaseCurrentFont();
  // A font for the glyphs a composite font without a program lacks; one reference for the
  // caller, or null.
  RasterFont* makeFallbackFont(GfxGraphicsState* state);

  // Type 3 glyphs (RasterOutputDevType3.cpp).
  void releaseType3Caches();
  // A glyph that declared its box is being drawn into its coverage bitmap.
  bool drawingType3Coverage() const;
  // Ends the innermost running glyph (cut short: its bitmap is dropped).
  void popType3Frame();
  // Ends every running glyph (a device destroyed or a page begun in the middle of one).
  void closeType3Frames();
  // Paints a cached glyph bitmap in the fill colour at the glyph origin.
  void drawType3Glyph(Type3GlyphTag* tag, unsigned char* data);
  // Drops the groups opened after `below` (glyphs cut short take their groups along).
  void dropGroupsAbove(RasterGroupFrame* below);

  // Images (RasterOutputDevImages.cpp): the cache entry of an image and variant, or null.
  RasterImageCacheEntry* imageCacheEntry(PdfObject* image, int variant, int w, int h, int bitsPerPixel);
  void fillOrClip(GfxGraphicsState* state, int how);
  // Frees every group still open (a page that ended inside one).
  void dropGroups();
  // Frees the innermost open group.
  void dropTopGroup();
};
