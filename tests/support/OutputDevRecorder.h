/*
 * Keeps a test's log of device calls as text lines in one ordered list. The overrides span the
 * device's yes-or-no questions, state notifications, text, images, forms, groups and shadings.
 * Lines arrive by two routes, the private record and the inherited recordCall hook, and both end
 * in the same vector, so their relative order is kept. Three public flags start out true and can
 * be set directly on the object. Nothing declared here empties the list, so a recorder used for a
 * second run goes on appending unless the test clears it first.
 */
#pragma once
// A device for tests: every operation appends one line to calls (the operation's name and the
// arguments a test can compare) and then does what the base does, so that the base behaviour
// (the notifications stateChanged sends, the inline data the image calls drop) shows too.
// It is the trace device keeping another record: the calls the trace device writes arrive
// by their name alone, unless a test compares their arguments.
#include <string>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"

// Each operation is marked override, so a signature changed in the base stops the build here
// instead of quietly leaving a new overload that nobody calls. An operation added to the base
// without an override here runs the inherited version, and then leaves a line only if that version
// reaches recordCall.
class OutputDevRecorder : public RecordingOutputDev {
public:
  // Oldest line first, with repeated calls kept as repeated lines. As an operation adds its line
  // before running the base behaviour, notifications sent from inside that behaviour come after
  // the line of the call that caused them.
  std::vector<std::string> calls;
  // These flags are plain members without setters, so a test may change them between two calls on
  // the same recorder. Each new recorder starts with all three true.
  bool topDown = true;
  bool glyphs = true;
  bool type3 = true;

  bool isTopDown() override;
  bool drawsGlyphs() override;
  bool fillsTilingPatterns() override;
  bool fillsShadings() override;
  bool drawsForms() override;
  bool takesImageObjects() override;
  bool runsType3Procs() override;
  bool needsNonText() override;
  bool needsCharCount() override;
  void setDefaultMatrix(const double* m) override;
  bool acceptPageSlice(PdfPage* page, const PageRenderParams& params, RenderCancel* cancel) override;
  void beginPage(int pageNum, GfxGraphicsState* state) override;
  void deviceToUser(double dx, double dy, double* ux, double* uy) override;
  // Results leave through int pointers, whereas deviceToUser hands back doubles, so a trip through
  // both can lose the fraction of a coordinate.
  void userToDevice(double ux, double uy, int* dx, int* dy) override;
  void stateChanged(GfxGraphicsState* state) override;
  void matrixChanged(GfxGraphicsState* state, double m11, double m12, double m21, double m22, double m31,
                     double m32) override;
  void textShifted(GfxGraphicsState* state, double shift) override;
  void saveTextPosition(GfxGraphicsState* state) override;
  void restoreTextPosition(GfxGraphicsState* state) override;
  void fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter, PdfObject* patternStream,
                         int paintType, GfxResources* resources, const double* matrix, const double* bbox,
                         int x0, int y0, int x1, int y1, double xStep, double yStep) override;
  bool fillFunctionShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillAxialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillRadialShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillGouraudShading(GfxGraphicsState* state, GfxShading* shading) override;
  bool fillPatchMeshShading(GfxGraphicsState* state, GfxShading* shading) override;
  // Unlike the bool shading calls above, this one returns nothing, so its caller gets no answer
  // about whether the shading was painted.
  void fillMeshShadingDirect(GfxGraphicsState* state, GfxShading* shading) override;
  void endPatternGroup(GfxGraphicsState* state, int word) override;
  void beginTextString(GfxGraphicsState* state, ByteString* s) override;
  void endTextString(GfxGraphicsState* state) override;
  // The unicode values come as a pointer with a separate unicodeLength. Code that lists them has
  // to stop at that count, since the signature promises no terminator.
  void drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy, double originX,
                 double originY, unsigned int code, int nBytes, const unsigned int* unicode,
                 int unicodeLength) override;
  void drawTextString(GfxGraphicsState* state, ByteString* s) override;
  bool beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy, unsigned int code,
                       const unsigned int* unicode, int unicodeLength) override;
  void endType3Glyph(GfxGraphicsState* state) override;
  void countChars(int count) override;
  void beginActualText(GfxGraphicsState* state, const unsigned int* unicode, int length) override;
  void endActualText(GfxGraphicsState* state) override;
  bool acceptImage(GfxGraphicsState* state, GfxImageXObject* image) override;
  // maskColors arrives without a count, so its length must be known from elsewhere before its
  // values can be written into a line.
  void drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                 GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) override;
  void takeImageObject(GfxGraphicsState* state, GfxImageXObject* image) override;
  void drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                       bool inlineImg) override;
  void setSoftMaskFromStencil(GfxGraphicsState* state, PdfObject* stream, int width, int height, bool invert,
                              bool inlineImg) override;
  // The mask has its own width and height, which need not equal the image's. An expectation that
  // compares sizes needs both pairs to tell the two apart.
  void drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                                int maskHeight, bool maskInvert) override;
  void drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                             GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                             int maskHeight, GfxImageColorTable* maskColorMap, GfxColorValue* matte) override;
  void setType3GlyphWidth(GfxGraphicsState* state, double wx, double wy) override;
  void setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly, double urx,
                        double ury) override;
  void drawFormByRef(int num, int gen) override;
  void beginFormContent(GfxGraphicsState* state, PdfObject* formStream, const double* matrix,
                        const double* bbox, int flag) override;
  void endFormContent(GfxGraphicsState* state, PdfObject* formStream, int flag) override;
  void drawPostScriptObject(PdfObject* psStream, PdfObject* level1Stream) override;
  void beginGroup(GfxGraphicsState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                  bool isolated, bool knockout, bool forSoftMask) override;
  void endGroup(GfxGraphicsState* state) override;
  void paintGroup(GfxGraphicsState* state, const double* bbox) override;
  void setSoftMask(GfxGraphicsState* state, const double* bbox, bool alpha, Function* transferFunc,
                   GfxColorValue* backdropColor) override;
  bool setEmptySoftMask(GfxGraphicsState* state) override;
  void unusedHook(void* data) override;
  void setInShading(bool inShading) override;
  bool isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                    GfxGraphicsState* state, const PdfRef* ref) override;
  bool wantsOperatorHook() override;
  int onOperator(GfxGraphicsState* state, const char* name, PdfObject* args, int nArgs,
                 bool visible) override;

protected:
  // The second argument is left unnamed and dropped, so a call with the name "x" and the arguments
  // "1 2" adds just "x". The name becomes a std::string on the way to record and therefore must
  // not be null.
  void recordCall(const char* name, const char*) override { record(name); }

private:
  // The vector stores its own copy of the line, so callers may pass a temporary. As both routes
  // pass through here, a change to the form of a line made here reaches them all.
  void record(const std::string& line) { calls.push_back(line); }
};
