#pragma once
#include <string>
#include <vector>

#include "engine/content/device/OutputDev.h"

class GfxGraphicsState;
class PdfObject;
class XBuffer;
class ContentRewriter;

typedef int (ContentRewriter::*ContentRewriterFunc)(GfxGraphicsState* state, PdfObject* args, int nArgs);

// One row of the rewriter's operator table: the packed name, operand count and operand type
// codes as in the interpreter's rows (GfxOperator), with a handler of the rewriter's own.
struct ContentRewriterOperator {
  unsigned int name;
  int numArgs;
  unsigned char types[33];
  ContentRewriterFunc func;
};

// Writes a cleaned copy of a content stream while the content is run over it: invisible
// paintings are dropped, paths are written again from the state's current path, groups that
// end up painting nothing are cut away, and marked-content sections of chosen kinds are
// commented out. A caller runs the operators, looks each up in the table and calls its
// handler; a handler answers 1 when it dealt with the operator, 0 when the operator's own
// text is to be copied after whatever the handler wrote.
class ContentRewriter : public OutputDev {
public:
  static constexpr int numOperators = 44;
  static const ContentRewriterOperator operatorTable[numOperators];
  // The row of an operator by bisection, or null.
  static const ContentRewriterOperator* findOperator(const char* name);

  // Rewrites into out, a memory buffer (the rewriter cuts it back).
  explicit ContentRewriter(XBuffer* outA);
  ~ContentRewriter() override;

  bool isTopDown() override { return false; }
  bool drawsGlyphs() override { return false; }
  bool runsType3Procs() override { return false; }
  // A box is visible when its extent on the device (strokes widened by the line width) meets
  // the state's clip box.
  bool isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                    GfxGraphicsState* state, const PdfRef* ref) override;

  // Writes the state's current path; moveRule 1 skips lone move points, mode 0 fill, 1 stroke
  // (both tested for visibility), 2 clip. 1 when the path was written.
  int writePath(GfxGraphicsState* state, int moveRule, int mode);
  // Content numbers: "%.5f" without trailing zeros or point, tiny values as 0, huge ones clamped.
  static void writeNumber(XBuffer* buffer, double value);

  // Handlers.
  int opDrop(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opFillStroke(GfxGraphicsState* state, PdfObject* args, int nArgs);       // B
  int opEOFillStroke(GfxGraphicsState* state, PdfObject* args, int nArgs);     // B*
  int opCloseFillStroke(GfxGraphicsState* state, PdfObject* args, int nArgs);  // b
  int opCloseEOFillStroke(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opFill(GfxGraphicsState* state, PdfObject* args, int nArgs);  // f, F
  int opEOFill(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opStroke(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opCloseStroke(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opClip(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opEOClip(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opEndPath(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSave(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opRestore(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opBeginMarked(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opEndMarked(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opBeginText(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opEndText(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opShading(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opInlineImage(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opXObject(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSetFont(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opTextMatrix(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSetLeading(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSetCharSpacing(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSetRenderMode(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSetRise(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSetWordSpacing(GfxGraphicsState* state, PdfObject* args, int nArgs);
  int opSetHorizScaling(GfxGraphicsState* state, PdfObject* args, int nArgs);

  struct SaveRecord {
    int length;         // output length at the "q"
    int painted;        // operators inside that reached the output
    int markedBalance;  // sections opened inside minus closed inside
    int pendingEMC;     // EMCs inside closing sections opened before the group
  };
  struct MarkedRecord {
    int kind;  // 0 optional content, 1 a span with actual text, 2 anything else
    int counters[2];
    int position;  // output length at the "BDC" or "BMC"
  };

  int commentActualText = 0;
  int commentOptionalContent = 0;
  std::vector<MarkedRecord> markedStack;
  int keepShadings = 0;
  std::string xobjectName, fontName;
  XBuffer* out;
  int inText = 0;
  int textWritten = 0;
  double textPosition[2] = {0, 0};
  int fontChanged = 0, textMatrixChanged = 0, charSpacingChanged = 0, wordSpacingChanged = 0,
      horizScalingChanged = 0, leadingChanged = 0, riseChanged = 0, renderModeChanged = 0;
  int passThroughDepth = 0;
  std::vector<SaveRecord> saveStack;

  SaveRecord* currentSave() { return saveStack.empty() ? nullptr : &saveStack.back(); }
  MarkedRecord* currentMarked() { return markedStack.empty() ? nullptr : &markedStack.back(); }

private:
  int paint(GfxGraphicsState* state, int moveRule, int mode, const char* op);
  int clipWith(GfxGraphicsState* state, const char* op);
  // Cuts the output back to length; records past it are moved to the cut.
  void cutTo(int length);
  // The end of the line that starts at position: after its line feed, or the output's end.
  int lineEnd(int position) const;
};
