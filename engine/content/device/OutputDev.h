#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/device/PageRenderParams.h"
#include "engine/core/objects/PdfObject.h"

class ByteString;
class Function;
class GfxGraphicsState;
class GfxImageColorTable;
class GfxImageXObject;
class GfxInterpreter;
class GfxResources;
class GfxShading;
class PdfPage;
class RenderCancel;

// What OutputDev::isBoxVisible is asked about.
enum OutputDevBoxKind {
  outputDevBoxFill = 0,       // pattern fill of a path or text, a shading fill, a tiling cell
  outputDevBoxStroke = 1,     // pattern stroke
  outputDevBoxImage = 2,      // image XObject: the unit square under the current matrix
  outputDevBoxForm = 4,       // form XObject or soft-mask group: bbox under the given matrix
  outputDevBoxAnnotation = 5  // annotation rectangle
};

// The device the content interpreter draws on. Every drawing decision of a page ends in one
// of these hundred operations, in this order: questions through which the device says what it
// wants, state-change notifications, path painting and clipping, text and glyphs, images,
// forms, groups and soft masks. Unless noted, the base does nothing.
class OutputDev {
public:
  double defaultMatrix[6];  // page user space to device
  double defaultInverse[6];
  // The drawing's cancel object while an interpreter draws into the device (null otherwise):
  // the device's own long loops poll it too.
  RenderCancel* cancel;

  OutputDev();
  virtual ~OutputDev();
  OutputDev(const OutputDev&) = delete;
  OutputDev& operator=(const OutputDev&) = delete;

  // Device y grows downwards (the page matrix then flips y).
  virtual bool isTopDown() = 0;
  // Per-glyph output (beginTextString, drawGlyph, endTextString) rather than drawTextString.
  virtual bool drawsGlyphs() = 0;
  virtual bool fillsTilingPatterns();  // false
  virtual bool fillsShadings();        // false
  virtual bool drawsForms();           // false
  virtual bool takesImageObjects();    // false
  // Type 3 glyph procedures run between beginType3Glyph and endType3Glyph.
  virtual bool runsType3Procs() = 0;
  virtual bool needsNonText();    // true
  virtual bool needsCharCount();  // false

  // Stores the matrix and its inverse.
  virtual void setDefaultMatrix(const double* m);
  // Asked first for each page drawn; false: the page is not drawn. cancel (or null) is the
  // drawing's cancel object until the page ends. Base: true.
  virtual bool acceptPageSlice(PdfPage* page, const PageRenderParams& params, RenderCancel* cancel);
  virtual void beginPage(int pageNum, GfxGraphicsState* state);
  virtual void endPage();
  virtual void flush();
  // Through the default inverse.
  virtual void deviceToUser(double dx, double dy, double* ux, double* uy);
  // Through the default matrix, each coordinate plus 0.5 truncated towards zero.
  virtual void userToDevice(double ux, double uy, int* dx, int* dy);

  virtual void saveState(GfxGraphicsState* state);
  virtual void restoreState(GfxGraphicsState* state);
  // Calls the single notifications from dashChanged to fontChanged (not matrixChanged).
  virtual void stateChanged(GfxGraphicsState* state);
  virtual void matrixChanged(GfxGraphicsState* state, double m11, double m12, double m21, double m22,
                             double m31, double m32);
  virtual void dashChanged(GfxGraphicsState* state);
  virtual void flatnessChanged(GfxGraphicsState* state);
  virtual void lineJoinChanged(GfxGraphicsState* state);
  virtual void lineCapChanged(GfxGraphicsState* state);
  virtual void miterLimitChanged(GfxGraphicsState* state);
  virtual void lineWidthChanged(GfxGraphicsState* state);
  virtual void strokeAdjustChanged(GfxGraphicsState* state);
  virtual void fillColorSpaceChanged(GfxGraphicsState* state);
  virtual void strokeColorSpaceChanged(GfxGraphicsState* state);
  virtual void fillColorChanged(GfxGraphicsState* state);
  virtual void strokeColorChanged(GfxGraphicsState* state);
  virtual void blendModeChanged(GfxGraphicsState* state);
  virtual void fillOpacityChanged(GfxGraphicsState* state);
  virtual void strokeOpacityChanged(GfxGraphicsState* state);
  virtual void fillOverprintChanged(GfxGraphicsState* state);
  virtual void strokeOverprintChanged(GfxGraphicsState* state);
  virtual void overprintModeChanged(GfxGraphicsState* state);
  virtual void transferChanged(GfxGraphicsState* state);
  virtual void fontChanged(GfxGraphicsState* state);
  virtual void textMatrixChanged(GfxGraphicsState* state);
  virtual void charSpacingChanged(GfxGraphicsState* state);
  virtual void textRenderModeChanged(GfxGraphicsState* state);
  virtual void textRiseChanged(GfxGraphicsState* state);
  virtual void wordSpacingChanged(GfxGraphicsState* state);
  virtual void horizScalingChanged(GfxGraphicsState* state);
  virtual void textPositionChanged(GfxGraphicsState* state);
  virtual void textShifted(GfxGraphicsState* state, double shift);
  virtual void saveTextPosition(GfxGraphicsState* state);
  virtual void restoreTextPosition(GfxGraphicsState* state);

  virtual void strokePath(GfxGraphicsState* state);
  virtual void fillPath(GfxGraphicsState* state);
  virtual void fillPathEvenOdd(GfxGraphicsState* state);
  virtual void fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter,
                                 PdfObject* patternStream, int paintType, GfxResources* resources,
                                 const double* matrix, const double* bbox, int x0, int y0, int x1, int y1,
                                 double xStep, double yStep);
  // Each answers whether the device painted the shading itself. Base: false.
  virtual bool fillFunctionShading(GfxGraphicsState* state, GfxShading* shading);
  virtual bool fillAxialShading(GfxGraphicsState* state, GfxShading* shading);
  virtual bool fillRadialShading(GfxGraphicsState* state, GfxShading* shading);
  virtual bool fillGouraudShading(GfxGraphicsState* state, GfxShading* shading);
  virtual bool fillPatchMeshShading(GfxGraphicsState* state, GfxShading* shading);
  virtual void fillMeshShadingDirect(GfxGraphicsState* state, GfxShading* shading);
  virtual void endPatternGroup(GfxGraphicsState* state, int word);
  virtual void clipToPath(GfxGraphicsState* state);
  virtual void clipToPathEvenOdd(GfxGraphicsState* state);
  virtual void clipToStrokeOutline(GfxGraphicsState* state);

  virtual void beginTextOperator(GfxGraphicsState* state);
  virtual void endTextOperator(GfxGraphicsState* state);
  virtual void beginTextString(GfxGraphicsState* state, ByteString* s);
  virtual void endTextString(GfxGraphicsState* state);
  virtual void drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy, double originX,
                         double originY, unsigned int code, int nBytes, const unsigned int* unicode,
                         int unicodeLength);
  virtual void drawTextString(GfxGraphicsState* state, ByteString* s);
  // True: the device has the glyph already, its procedure is not run and no endType3Glyph
  // follows. Base: false.
  virtual bool beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                               unsigned int code, const unsigned int* unicode, int unicodeLength);
  virtual void endType3Glyph(GfxGraphicsState* state);
  virtual void endTextObject(GfxGraphicsState* state);
  virtual void countChars(int count);
  virtual void beginActualText(GfxGraphicsState* state, const unsigned int* unicode, int length);
  virtual void endActualText(GfxGraphicsState* state);

  // False skips the image. Base: true.
  virtual bool acceptImage(GfxGraphicsState* state, GfxImageXObject* image);
  // Base: an inline image's data is read and dropped, so the content after it stays in step.
  virtual void drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                         GfxImageColorTable* colorMap, int* maskColors, bool inlineImg);
  virtual void takeImageObject(GfxGraphicsState* state, GfxImageXObject* image);
  // Base: an inline mask's data is read and dropped.
  virtual void drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                               bool inlineImg);
  // Base: drawStencilMask.
  virtual void setSoftMaskFromStencil(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                      bool invert, bool inlineImg);
  // Base: drawImage without the mask.
  virtual void drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                        GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                                        int maskHeight, bool maskInvert);
  // Base: drawImage without the mask.
  virtual void drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                     GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                                     int maskHeight, GfxImageColorTable* maskColorMap, GfxColorValue* matte);
  virtual void setType3GlyphWidth(GfxGraphicsState* state, double wx, double wy);
  virtual void setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly,
                                double urx, double ury);

  virtual void drawFormByRef(int num, int gen);
  virtual void beginFormContent(GfxGraphicsState* state, PdfObject* formStream, const double* matrix,
                                const double* bbox, int flag);
  virtual void endFormContent(GfxGraphicsState* state, PdfObject* formStream, int flag);
  virtual void drawPostScriptObject(PdfObject* psStream, PdfObject* level1Stream);
  virtual void beginGroup(GfxGraphicsState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                          bool isolated, bool knockout, bool forSoftMask);
  virtual void endGroup(GfxGraphicsState* state);
  virtual void paintGroup(GfxGraphicsState* state, const double* bbox);
  virtual void setSoftMask(GfxGraphicsState* state, const double* bbox, bool alpha, Function* transferFunc,
                           GfxColorValue* backdropColor);
  virtual void clearSoftMask(GfxGraphicsState* state);
  // True: the device installed a mask that hides everything. Base: false.
  virtual bool setEmptySoftMask(GfxGraphicsState* state);
  virtual void unusedHook(void* data);
  virtual void setInShading(bool inShading);
  // False skips the object. Base: true.
  virtual bool isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                            GfxGraphicsState* state, const PdfRef* ref);
  virtual bool wantsOperatorHook();  // false
  // Before every operator parsed from content text, when the hook is wanted. The answer is
  // not used. Base: 0.
  virtual int onOperator(GfxGraphicsState* state, const char* name, PdfObject* args, int nArgs, bool visible);

private:
  // Reads and drops count bytes of an inline image so the content after it stays in step.
  static void skipInlineData(PdfObject* stream, long long count);
  // height x bytesPerRow without overflow (sizes come from the content).
  static long long inlineDataLength(long long height, long long bytesPerRow);
};
