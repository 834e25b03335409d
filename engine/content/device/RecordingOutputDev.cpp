/*
 * Turns the calls a drawing device receives into a plain text trace, one line per call. The
 * overrides take values from their arguments or from the graphics state and hand them to one of
 * the two line overloads, which count the call, stop at the text limit and format the values. What
 * passes goes through the virtual recordCall, so a subclass can receive name and values apart.
 * Path, dash and colour calls build strings of variable length first and therefore test the limit
 * themselves.
 */
#include "engine/content/device/RecordingOutputDev.h"

#include <cstdarg>
#include <cstdio>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxPathData.h"

// A call without values gets no trailing space: saveState gives just its name, a line cap of 1
// gives "lineCapChanged 1". An override that does not call this one leaves the text empty, so the
// text then never grows towards the limit.
void RecordingOutputDev::recordCall(const char* name, const char* values) {
  text += name;
  if (*values) {
    text += ' ';
    text += values;
  }
  text += '\n';
}

void RecordingOutputDev::line(const char* name) {
  ++calls;
  // Tested before appending, so the last line may run past the limit: with 95 bytes of 100 used, a
  // 20-byte line still goes in whole.
  if (text.size() >= textLimit) return;
  recordCall(name, "");
}

void RecordingOutputDev::line(const char* name, const char* format, ...) {
  ++calls;
  if (text.size() >= textLimit) return;
  // The whole line is cut at the buffer's size, name included, as traces always were.
  char buffer[512];
  // The result is the length of name plus the space, which is where the values begin: 17 for
  // lineWidthChanged, leaving room for 494 characters of values. The name must stay shorter than
  // the buffer, or the remaining size computed below would wrap around.
  int start = snprintf(buffer, sizeof(buffer), "%s ", name);
  va_list args;
  va_start(args, format);
  vsnprintf(buffer + start, sizeof(buffer) - start, format, args);
  va_end(args);
  recordCall(name, buffer + start);
}

void RecordingOutputDev::path(const char* name, GfxGraphicsState* state) {
  // Past the text limit only the call counts: the points are not even formatted.
  if (text.size() >= textLimit) {
    // Counted here because line, which does the counting otherwise, is not reached; either way a
    // call counts once.
    ++calls;
    return;
  }
  std::string points;
  GfxPathData* p = state->path;
  char buffer[96];
  // A null path skips the loop, and the line then shows the matrix alone.
  for (int i = 0; p && i < p->length; ++i) {
    // Each stored point gets its own letter, and the first flag wins over the curve flag. A first
    // point 0,0 followed by a plain point 10,5 gives " m0,0 l10,5".
    char kind = (p->flags[i] & GfxPathData::flagFirst)   ? 'm'
                : (p->flags[i] & GfxPathData::flagCurve) ? 'c'
                                                         : 'l';
    snprintf(buffer, sizeof(buffer), " %c%g,%g", kind, p->points[i].x, p->points[i].y);
    points += buffer;
    // Both flags are needed, so the closing mark is written once, after the last point of a closed
    // subpath, and not at its other points.
    if (p->flags[i] & GfxPathData::flagClosed && p->flags[i] & GfxPathData::flagLast) points += " h";
  }
  const double* m = state->ctm;
  // The points are shown as stored, with the matrix beside them rather than applied. The buffer in
  // line cuts a long path, so two paths that differ only far along can give the same line.
  line(name, "ctm=[%g %g %g %g %g %g]%s", m[0], m[1], m[2], m[3], m[4], m[5], points.c_str());
}

// Components are fixed point with 65536 as 1.0, so a stored 32768 prints as 0.5. The second bound
// keeps the read inside the component array whatever count the colour space reports.
static std::string colorText(const GfxColorValue& c, int n) {
  std::string s;
  char buffer[32];
  for (int i = 0; i < n && i < gfxColorMaxComps; ++i) {
    snprintf(buffer, sizeof(buffer), "%s%g", i ? " " : "", c.c[i] / 65536.0);
    s += buffer;
  }
  return s;
}

// Accepts whatever it is asked to draw. The slice, annotation and operator list settings do not
// show in the line, so traces of runs that differ there have the same line here.
bool RecordingOutputDev::acceptPageSlice(PdfPage*, const PageRenderParams& params, RenderCancel*) {
  line("acceptPageSlice", "dpi=%g,%g rotate=%d", params.hDPI, params.vDPI, params.rotate);
  return true;
}

void RecordingOutputDev::setDefaultMatrix(const double* m) {
  line("setDefaultMatrix", "[%g %g %g %g %g %g]", m[0], m[1], m[2], m[3], m[4], m[5]);
}

void RecordingOutputDev::beginPage(int pageNum, GfxGraphicsState* state) {
  line("beginPage", "%d size=%g,%g", pageNum, state->pageWidth, state->pageHeight);
}

void RecordingOutputDev::endPage() { line("endPage"); }
void RecordingOutputDev::flush() { line("flush"); }
void RecordingOutputDev::saveState(GfxGraphicsState*) { line("saveState"); }
void RecordingOutputDev::restoreState(GfxGraphicsState*) { line("restoreState"); }
void RecordingOutputDev::stateChanged(GfxGraphicsState*) { line("stateChanged"); }

// These are the numbers passed in, not the matrix of the state; the path lines are the ones that
// show the state's ctm.
void RecordingOutputDev::matrixChanged(GfxGraphicsState*, double a, double b, double c, double d, double e,
                                       double f) {
  line("matrixChanged", "[%g %g %g %g %g %g]", a, b, c, d, e, f);
}

void RecordingOutputDev::dashChanged(GfxGraphicsState* s) {
  // Past the limit the string would be built for nothing, so only the count is kept, as in path.
  // Otherwise an empty dash array prints as "[]" followed by the start offset.
  if (text.size() >= textLimit) {
    ++calls;
    return;
  }
  std::string dash;
  char buffer[32];
  for (int i = 0; i < s->lineDashLength; ++i) {
    snprintf(buffer, sizeof(buffer), "%s%g", i ? " " : "", s->lineDash[i]);
    dash += buffer;
  }
  line("dashChanged", "[%s] %g", dash.c_str(), s->lineDashStart);
}

void RecordingOutputDev::flatnessChanged(GfxGraphicsState* s) { line("flatnessChanged", "%d", s->flatness); }
void RecordingOutputDev::lineJoinChanged(GfxGraphicsState* s) { line("lineJoinChanged", "%d", s->lineJoin); }
void RecordingOutputDev::lineCapChanged(GfxGraphicsState* s) { line("lineCapChanged", "%d", s->lineCap); }
void RecordingOutputDev::miterLimitChanged(GfxGraphicsState* s) {
  line("miterLimitChanged", "%g", s->miterLimit);
}
void RecordingOutputDev::lineWidthChanged(GfxGraphicsState* s) {
  line("lineWidthChanged", "%g", s->lineWidth);
}
void RecordingOutputDev::strokeAdjustChanged(GfxGraphicsState* s) {
  line("strokeAdjustChanged", "%d", s->strokeAdjust);
}

void RecordingOutputDev::fillColorSpaceChanged(GfxGraphicsState* s) {
  // -1 stands for a state without a fill colour space.
  line("fillColorSpaceChanged", "kind=%d", s->fillColorSpace ? s->fillColorSpace->getKind() : -1);
}

void RecordingOutputDev::strokeColorSpaceChanged(GfxGraphicsState* s) {
  line("strokeColorSpaceChanged", "kind=%d", s->strokeColorSpace ? s->strokeColorSpace->getKind() : -1);
}

void RecordingOutputDev::fillColorChanged(GfxGraphicsState* s) {
  if (text.size() >= textLimit) {
    ++calls;
    return;
  }
  // The number of components comes from the colour space the state holds at this moment, so the
  // space must be set before the colour is reported. Without a space the line shows "[]".
  int n = s->fillColorSpace ? s->fillColorSpace->getComponentCount() : 0;
  line("fillColorChanged", "[%s]", colorText(s->fillColor, n).c_str());
}

void RecordingOutputDev::strokeColorChanged(GfxGraphicsState* s) {
  if (text.size() >= textLimit) {
    ++calls;
    return;
  }
  int n = s->strokeColorSpace ? s->strokeColorSpace->getComponentCount() : 0;
  line("strokeColorChanged", "[%s]", colorText(s->strokeColor, n).c_str());
}

void RecordingOutputDev::blendModeChanged(GfxGraphicsState* s) {
  line("blendModeChanged", "%d", s->blendMode);
}
void RecordingOutputDev::fillOpacityChanged(GfxGraphicsState* s) {
  line("fillOpacityChanged", "%g", s->fillOpacity);
}
void RecordingOutputDev::strokeOpacityChanged(GfxGraphicsState* s) {
  line("strokeOpacityChanged", "%g", s->strokeOpacity);
}
void RecordingOutputDev::fillOverprintChanged(GfxGraphicsState* s) {
  line("fillOverprintChanged", "%d", s->fillOverprint);
}
void RecordingOutputDev::strokeOverprintChanged(GfxGraphicsState* s) {
  line("strokeOverprintChanged", "%d", s->strokeOverprint);
}
void RecordingOutputDev::overprintModeChanged(GfxGraphicsState* s) {
  line("overprintModeChanged", "%d", s->overprintMode);
}
void RecordingOutputDev::transferChanged(GfxGraphicsState*) { line("transferChanged"); }
// Only the size is shown: switching between two fonts of equal size gives two equal lines.
void RecordingOutputDev::fontChanged(GfxGraphicsState* s) { line("fontChanged", "size=%g", s->fontSize); }
void RecordingOutputDev::textMatrixChanged(GfxGraphicsState* s) {
  const double* m = s->textMatrix;
  line("textMatrixChanged", "[%g %g %g %g %g %g]", m[0], m[1], m[2], m[3], m[4], m[5]);
}
void RecordingOutputDev::charSpacingChanged(GfxGraphicsState* s) {
  line("charSpacingChanged", "%g", s->charSpace);
}
void RecordingOutputDev::textRenderModeChanged(GfxGraphicsState* s) {
  line("textRenderModeChanged", "%d", s->renderMode);
}
void RecordingOutputDev::textRiseChanged(GfxGraphicsState* s) { line("textRiseChanged", "%g", s->rise); }
void RecordingOutputDev::wordSpacingChanged(GfxGraphicsState* s) {
  line("wordSpacingChanged", "%g", s->wordSpace);
}
void RecordingOutputDev::horizScalingChanged(GfxGraphicsState* s) {
  line("horizScalingChanged", "%g", s->horizScaling);
}
void RecordingOutputDev::textPositionChanged(GfxGraphicsState* s) {
  line("textPositionChanged", "%g,%g", s->curX, s->curY);
}

void RecordingOutputDev::strokePath(GfxGraphicsState* s) { path("strokePath", s); }
void RecordingOutputDev::fillPath(GfxGraphicsState* s) { path("fillPath", s); }
// The path text is the same as for fillPath; the fill rule shows only in the name of the call.
void RecordingOutputDev::fillPathEvenOdd(GfxGraphicsState* s) { path("fillPathEvenOdd", s); }
void RecordingOutputDev::clipToPath(GfxGraphicsState* s) { path("clipToPath", s); }
void RecordingOutputDev::clipToPathEvenOdd(GfxGraphicsState* s) { path("clipToPathEvenOdd", s); }
void RecordingOutputDev::clipToStrokeOutline(GfxGraphicsState* s) { path("clipToStrokeOutline", s); }
void RecordingOutputDev::beginTextOperator(GfxGraphicsState*) { line("beginTextOperator"); }
void RecordingOutputDev::endTextOperator(GfxGraphicsState*) { line("endTextOperator"); }

// The glyph origin and the Unicode values are left out of the line, so a change in those alone
// does not alter a trace.
void RecordingOutputDev::drawGlyph(GfxGraphicsState*, double x, double y, double dx, double dy, double,
                                   double, unsigned int code, int nBytes, const unsigned int*, int) {
  line("drawGlyph", "code=%u bytes=%d at %g,%g advance %g,%g", code, nBytes, x, y, dx, dy);
}

void RecordingOutputDev::endTextObject(GfxGraphicsState*) { line("endTextObject"); }

void RecordingOutputDev::drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                   GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) {
  // Written before the base class runs, so this line precedes anything the base call might record.
  // The colour table and mask colours are not shown.
  line("drawImage", "%dx%d inline=%d", width, height, inlineImg ? 1 : 0);
  // The base class keeps inline data in step.
  OutputDev::drawImage(state, stream, width, height, colorMap, maskColors, inlineImg);
}

void RecordingOutputDev::drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                         bool invert, bool inlineImg) {
  line("drawStencilMask", "%dx%d invert=%d inline=%d", width, height, invert ? 1 : 0, inlineImg ? 1 : 0);
  // Passed on to the base class like drawImage, since a stencil mask can carry inline data too.
  OutputDev::drawStencilMask(state, stream, width, height, invert, inlineImg);
}

void RecordingOutputDev::beginFormContent(GfxGraphicsState*, PdfObject*, const double*, const double*,
                                          int flag) {
  // The form's matrix and bounding box are not shown, only the flag.
  line("beginFormContent", "%d", flag);
}

void RecordingOutputDev::endFormContent(GfxGraphicsState*, PdfObject*, int flag) {
  line("endFormContent", "%d", flag);
}

void RecordingOutputDev::clearSoftMask(GfxGraphicsState*) { line("clearSoftMask"); }
