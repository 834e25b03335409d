#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/device/OutputDev.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/objects/PdfObject.h"

class AnnotBorderStyle;
class CrossRefTable;
class Function;
class GfxContentParser;
class GfxFont;
class GfxFormXObject;
class GfxGraphicsState;
class GfxOpList;
class GfxPathData;
class GfxResources;
class GfxShading;
struct GfxShadingPatch;
class OCMembership;
class PtrList;
class SharedObject;
class Stream;

// Where and how an interpreter draws: the page's first state.
struct GfxPageSetup {
  int pageNum = 1;
  const double* pageBox = nullptr;  // the drawn box in user space (x0 y0 x1 y1)
  const double* cropBox = nullptr;  // clip to this box, or null
  int rotate = 0;                   // the whole rotation, the page's own included
  int opListMode = -1;              // as PageRenderParams::opListMode
  double hDPI = 72, vDPI = 72;
};

class GfxInterpreter;
typedef void (GfxInterpreter::*GfxOperatorFunc)(PdfObject* args, int nArgs);

// One row of the operator table: the name packed into 32 bits (first character in the high
// byte), the operand count (n >= 0: exactly n; -n: at most n), the operand type codes and
// the handler.
struct GfxOperator {
  unsigned int name;
  int numArgs;
  unsigned char types[33];
  GfxOperatorFunc func;
};

// An open marked-content section: kind 0 optional content, 1 actual text, 2 anything else;
// wasVisible is contentVisible when the section began.
struct MarkEntry {
  int kind;
  bool wasVisible;
};

// Runs content streams (of a page, form, glyph procedure or annotation appearance) into an
// output device. It owns the graphics-state stack and a stack of resource levels; nested runs
// (forms, patterns, soft masks, glyphs) reuse the same interpreter.
class GfxInterpreter {
public:
  // Operand type codes of the operator table.
  enum {
    argBool = 0,
    argInt = 1,
    argNum = 2,
    argString = 3,
    argName = 4,
    argArray = 5,
    argProps = 6,  // dictionary or name
    argSCN = 7,    // number or name
    argNone = 8
  };
  static const int numOperators = 73;
  static const int maxArgs = 33;
  static const int maxRunErrors = 100;
  // Forms, soft masks and annotation appearances nest at most this deep.
  static const int maxFormNesting = 100;

  // Builds the first state of a page and tells the device that the page begins; with a crop
  // box, clips to it. cancel (or null) is polled by the long loops and counts the operators
  // run. The caller holds the table's lock.
  GfxInterpreter(CrossRefTable* xref, OutputDev* device, GfxResources* resources, const GfxPageSetup& setup,
                 RenderCancel* cancel);
  ~GfxInterpreter();
  GfxInterpreter(const GfxInterpreter&) = delete;
  GfxInterpreter& operator=(const GfxInterpreter&) = delete;

  // Runs one content object (a stream or an array of streams), or replays opList when set.
  void display(PdfObject* content, bool topLevel);
  // Runs a recorded list's operators in order.
  void replayOpList(GfxOpList* list);
  // The kept operator list of a key; one reference for the caller, null when none is kept.
  GfxOpList* findOpList(const PdfRef* key);
  // Records the operator list of a content object into the cache; one reference for the
  // caller, null when it could not be kept (no cache or key, or the drawing was aborted).
  GfxOpList* recordOpList(const PdfRef* key, PdfObject* content, GfxResources* resources);
  // How content with this key is drawn under opListMode: directly, by replaying *list (one
  // reference for the caller), or not at all.
  enum { opListDirect = 0, opListReplay = 1, opListSkip = 2 };
  int chooseOpList(const PdfRef* key, PdfObject* content, GfxResources* resources, GfxOpList** list);
  // The list key of content (a form or a tiling pattern's cell) parsed from the object key.
  // Content without resources of its own takes its names from whatever it is drawn inside; a
  // list recorded in one place would bind them to that place, so such content has no key and
  // always runs directly.
  static const PdfRef* ownListKey(const PdfRef* key, GfxResources* resources);

  void saveState();
  void restoreState();
  GfxGraphicsState* saveStateChain();
  // Restores the levels that content run since saveStateChain saved and never restored, on
  // the device target they were saved on (a group's or a glyph's, before it closes).
  void restoreContentLevels();
  void restoreStateChain(GfxGraphicsState* previous);
  void pushResources(GfxResources* resources);
  GfxResources* popResources();
  int streamPosition() const;

  // Resource lookups, innermost level first.
  GfxFont* findFont(const char* tag);
  GfxFont* findFontByRef(int num, int gen);
  SharedObject* findXObject(const char* name);
  GfxColorSpace* findColorSpace(const char* name);
  SharedObject* findPattern(const char* name);
  SharedObject* findShading(const char* name);
  SharedObject* findExtGState(const char* name);
  OCMembership* findProperties(const char* name);

  void applyExtGState(SharedObject* extGState);
  void finishPath();
  void fillWithPattern(bool evenOdd);
  void strokeWithPattern();
  void fillWithTilingPattern(SharedObject* pattern, bool stroke, bool evenOdd, bool text);
  void fillWithShadingPattern(SharedObject* pattern, bool stroke, bool evenOdd, bool text);
  void strokeRecordedPath(GfxPathData* path, int clipMode);
  void fillRecordedPath(GfxPathData* path, bool evenOdd, int clipMode);
  void fillStrokeRecordedPath(GfxPathData* path, bool evenOdd, int clipMode);

  // Text.
  void setFont(GfxFont* font, double size);
  void showText(ByteString* s);
  void moveShowText(ByteString* s);
  void moveSetShowText(double wordSpace, double charSpace, ByteString* s);
  void showSpacedText(PdfArray* array);
  void showString(ByteString* s);
  void showStringHidden(ByteString* s);
  bool fontReady(const char* noFontMessage);
  void showOneString(ByteString* s);

  // XObjects, images, forms, marked content, annotations.
  void doXObject(SharedObject* xObject);
  void drawImageObject(GfxImageXObject* image);
  void fillImageMaskWithPattern(PdfObject* stream, int width, int height, bool invert, bool inlineImg);
  void drawForm(SharedObject* form);
  void drawSoftMaskGroup(SharedObject* form, bool alpha, Function* transferFunc,
                         GfxColorValue* backdropColor);
  void drawFormContent(PdfObject* stream, GfxResources* resources, const double* matrix, const double* bbox,
                       bool group, bool softMask, GfxColorSpace* blendingColorSpace, bool isolated,
                       bool knockout, bool alpha, Function* transferFunc, GfxColorValue* backdropColor);
  void drawInlineImage(Stream* stream);
  void drawRecordedInlineImage(GfxImageXObject* image, Stream* data);
  void pushMarkedContent(int kind, OCMembership* membership, unsigned int* text, int length);
  void popMarkedContent();
  // An annotation's appearance (a form object, parsed here) fitted into the rectangle, or with
  // a border style the border of a link; rotateFlag keeps it upright on a rotated page.
  void drawAnnotAppearance(PdfObject* form, AnnotBorderStyle* border, bool rotateFlag, double xMin,
                           double yMin, double xMax, double yMax);
  // The same with the form parsed already (an annotation keeps it between drawings).
  void drawAnnotForm(GfxFormXObject* form, AnnotBorderStyle* border, bool rotateFlag, double xMin,
                     double yMin, double xMax, double yMax);

  // Shadings ("sh" and shading patterns).
  void opShadingFill(const char* name);
  void paintShading(GfxShading* shading);
  // Clips to the shading's BBox (when it has one) and makes its space the fill colour space.
  void clipToShadingAndTakeItsSpace(GfxShading* shading);
  // The painter of the shading's type, between setInShading(true) and setInShading(false).
  void paintShadingByType(GfxShading* shading);
  void paintFunctionShading(GfxShading* shading);
  void paintFunctionShadingCell(GfxShading* shading, double x0, double y0, double x1, double y1,
                                GfxColorValue* colors, int depth);
  void paintAxialShading(GfxShading* shading);
  void paintRadialShading(GfxShading* shading);
  void paintGouraudShading(GfxShading* shading);
  // colors: the three vertex colours; xy: the vertices as x0, y0, x1, y1, x2, y2.
  void paintGouraudTriangle(const GfxColorValue* colors, int nComps, int depth, const double* xy);
  void paintPatchMeshShading(GfxShading* shading);
  void paintPatch(const GfxShadingPatch* patch, int nComps, int depth);

  GfxGraphicsState* getState() const { return state; }
  OutputDev* getDevice() const { return device; }
  CrossRefTable* getXRef() const { return xref; }
  int getOpCount() const { return opCount; }

  // Fields shared with the operator files of the other groups.
  int opListMode;
  GfxOpList* opList;
  CrossRefTable* xref;
  OutputDev* device;
  bool printCommands;
  GfxGraphicsState* state;
  PtrList* resourceLevels;  // GfxResources*, innermost at index 0
  int opCount;
  bool fontPending;
  int pendingClip;
  int compatLevel;
  double formBaseMatrix[6];
  int formNesting;
  bool contentVisible;
  PtrList* markStack;  // MarkEntry*
  GfxContentParser* parser;
  // The streams of the forms, pattern cells, soft masks and appearances being run. Each but an
  // appearance counts towards formNesting, which ends at maxFormNesting + 1; an appearance
  // is one more, below them.
  struct SameContent {
    bool operator()(const PdfObject* a, const PdfObject* b) const;
  };
  LoopPath<const PdfObject*, maxFormNesting + 2, SameContent> activeForms;
  RenderCancel* cancel;  // or null

  // The operator table, sorted by packed name, and its lookup.
  static const GfxOperator operatorTable[numOperators];
  static unsigned int packOperatorName(const char* name);
  static const GfxOperator* findOperator(const char* name);
  // The row of a table sorted by packed name (its `name`), found by bisection; null for none.
  template <class Row>
  static const Row* findSortedOperator(const Row* table, int count, const char* name) {
    const unsigned int key = packOperatorName(name);
    int low = -1, high = count;
    while (high - low > 1) {
      const int mid = (low + high) / 2;
      if (table[mid].name <= key) {
        if (table[mid].name == key) return &table[mid];
        low = mid;
      } else {
        high = mid;
      }
    }
    return nullptr;
  }

  // The main loop.
  void run(bool topLevel);
  // 0: failed (reported); otherwise the number of leading operands to drop plus one.
  int checkOperands(const GfxOperator* op, PdfObject* args, int nArgs);

  // Painting in direct mode: mode bits closePath 1, fill 2, stroke 4, evenOdd 8.
  void paintPath(int mode, const char* emptyMessage);
  void setColorN(PdfObject* args, int nArgs, bool stroke, const char* opName);
  void setDeviceColor(PdfObject* args, int nArgs, bool stroke, int kind);
  void setColorSpace(PdfObject* args, bool stroke);
  void setColor(PdfObject* args, int nArgs, bool stroke);

  // Operator handlers (graphics state, paths, colour).
  void opSave(PdfObject* args, int nArgs);
  void opRestore(PdfObject* args, int nArgs);
  void opConcat(PdfObject* args, int nArgs);
  void opSetDash(PdfObject* args, int nArgs);
  void opSetFlat(PdfObject* args, int nArgs);
  void opSetLineJoin(PdfObject* args, int nArgs);
  void opSetLineCap(PdfObject* args, int nArgs);
  void opSetMiterLimit(PdfObject* args, int nArgs);
  void opSetLineWidth(PdfObject* args, int nArgs);
  void opSetExtGState(PdfObject* args, int nArgs);
  void opSetRenderingIntent(PdfObject* args, int nArgs);
  void opSetFillGray(PdfObject* args, int nArgs);
  void opSetStrokeGray(PdfObject* args, int nArgs);
  void opSetFillCMYKColor(PdfObject* args, int nArgs);
  void opSetStrokeCMYKColor(PdfObject* args, int nArgs);
  void opSetFillRGBColor(PdfObject* args, int nArgs);
  void opSetStrokeRGBColor(PdfObject* args, int nArgs);
  void opSetFillColorSpace(PdfObject* args, int nArgs);
  void opSetStrokeColorSpace(PdfObject* args, int nArgs);
  void opSetFillColor(PdfObject* args, int nArgs);
  void opSetStrokeColor(PdfObject* args, int nArgs);
  void opSetFillColorN(PdfObject* args, int nArgs);
  void opSetStrokeColorN(PdfObject* args, int nArgs);
  void opMoveTo(PdfObject* args, int nArgs);
  void opLineTo(PdfObject* args, int nArgs);
  void opCurveTo(PdfObject* args, int nArgs);
  void opCurveTo1(PdfObject* args, int nArgs);
  void opCurveTo2(PdfObject* args, int nArgs);
  void opRectangle(PdfObject* args, int nArgs);
  void opClosePath(PdfObject* args, int nArgs);
  void opEndPath(PdfObject* args, int nArgs);
  void opStroke(PdfObject* args, int nArgs);
  void opCloseStroke(PdfObject* args, int nArgs);
  void opFill(PdfObject* args, int nArgs);
  void opEOFill(PdfObject* args, int nArgs);
  void opFillStroke(PdfObject* args, int nArgs);
  void opCloseFillStroke(PdfObject* args, int nArgs);
  void opEOFillStroke(PdfObject* args, int nArgs);
  void opCloseEOFillStroke(PdfObject* args, int nArgs);
  void opClip(PdfObject* args, int nArgs);
  void opEOClip(PdfObject* args, int nArgs);
  void opBeginIgnoreUndef(PdfObject* args, int nArgs);
  void opEndIgnoreUndef(PdfObject* args, int nArgs);

  // Operator handlers (text).
  void opBeginText(PdfObject* args, int nArgs);
  void opEndText(PdfObject* args, int nArgs);
  void opSetCharSpacing(PdfObject* args, int nArgs);
  void opSetFont(PdfObject* args, int nArgs);
  void opSetTextLeading(PdfObject* args, int nArgs);
  void opSetTextRender(PdfObject* args, int nArgs);
  void opSetTextRise(PdfObject* args, int nArgs);
  void opSetWordSpacing(PdfObject* args, int nArgs);
  void opSetHorizScaling(PdfObject* args, int nArgs);
  void opTextMove(PdfObject* args, int nArgs);
  void opTextMoveSet(PdfObject* args, int nArgs);
  void opSetTextMatrix(PdfObject* args, int nArgs);
  void opTextNextLine(PdfObject* args, int nArgs);
  void opShowText(PdfObject* args, int nArgs);
  void opMoveShowText(PdfObject* args, int nArgs);
  void opMoveSetShowText(PdfObject* args, int nArgs);
  void opShowSpaceText(PdfObject* args, int nArgs);
  void opSetCharWidth(PdfObject* args, int nArgs);
  void opSetCacheDevice(PdfObject* args, int nArgs);

  // Operator handlers (XObjects, images, marked content, shadings).
  void opXObject(PdfObject* args, int nArgs);
  void opBeginImage(PdfObject* args, int nArgs);
  void opImageData(PdfObject* args, int nArgs);
  void opEndImage(PdfObject* args, int nArgs);
  void opBeginMarkedContent(PdfObject* args, int nArgs);
  void opEndMarkedContent(PdfObject* args, int nArgs);
  void opMarkPoint(PdfObject* args, int nArgs);
  void opShFill(PdfObject* args, int nArgs);
};
