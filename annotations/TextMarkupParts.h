// What the highlight, underline and strike-out share: their quads taken from a selection, the
// box the quads and text rectangles widen, the hit test and frame over them, the bands and
// mark lines as the book maps them to pixels, the refresh of the marked text and the lists of
// their XML elements. Free functions over the lists each class keeps.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <msxml2.h>

#include <string>
#include <cstdint>
#include <vector>

#include "annotations/MarkupAnnotRules.h"

class AnnotationCore;
class CPDFBook;
class CTextSelection;

namespace kv::annot {

// The text range a markup came from: start word, start character, end word, end character;
// -1 in every field for none.
struct MarkupRange {
  int startWord = -1, startChar = -1, endWord = -1, endChar = -1;
  bool Valid() const { return startWord >= 0 && endWord >= 0; }
};

// Each of the selection's quads, normalised with its flag, appended to quads (and its mark
// line to lines when markLine is given); every quad widens the annotation's box, the first
// one sets it (first is kept across calls).
void AddSelectionQuads(CTextSelection* selection, std::vector<CParallelogram>* quads,
                       std::vector<CPDFRect>* lines, CPDFRect (*markLine)(const CParallelogram&),
                       AnnotationCore* annot, bool* first);
// The selection's text ("" without one).
std::wstring SelectionText(const CTextSelection* selection);
// The quad's bounds set (first) or widen the box.
void WidenBoxByQuad(AnnotationCore* annot, const CParallelogram& quad, bool* first);
// A text rectangle sets (first) or widens the box as written: (x1, y1) to the lower-left
// minimum, (x2, y2) to the upper-right maximum.
void WidenBoxByRect(AnnotationCore* annot, const CPDFRect& rect, bool* first);

// kHitBody when the client point lies in the box's client rectangle grown by 5 pixels and in
// one quad's (else, with rects, one text rectangle's) grown the same way; else kHitNothing.
int MarkupHitTest(CPDFBook* book, AnnotationCore* annot, const std::vector<CParallelogram>& quads,
                  const std::vector<CPDFRect>* rects, int x, int y);
// Each quad as a GDI polygon of its client corners; without quads each text rectangle (when
// given) as a GDI rectangle grown by 3 pixels.
void DrawMarkupFrame(CPDFBook* book, int page, HDC dc, const std::vector<CParallelogram>& quads,
                     const std::vector<CPDFRect>* rects);

// The band of every quad (without quads, of every text rectangle) in page-image pixels at dpi,
// each one figure of path; plain bands are quadrilaterals without bulging ends.
void AddBands(CPDFBook* book, int page, float dpi, const std::vector<CParallelogram>& quads,
              const std::vector<CPDFRect>& rects, bool plain, Gdiplus::GraphicsPath* path);
// Mark line i with quad i, a pen as wide as quad i's text is high, while both lists have one;
// with no quads and withoutQuads set, every line with a pen of a twelfth of its height.
void DrawMarkLines(CPDFBook* book, int page, Gdiplus::Graphics* graphics, float dpi, int32_t color, int alpha,
                   const std::vector<CParallelogram>& quads, const std::vector<CPDFRect>& lines,
                   bool withoutQuads);
// While the marked text is empty and the range is valid, the range's text from the book's
// text service.
void RefreshMarkedText(CPDFBook* book, AnnotationCore* annot, const MarkupRange& range);

// The range as the element's "x1", "y1", "x2", "y2".
void WriteRange(IXMLDOMElement* element, const MarkupRange& range);
MarkupRange ReadRange(IXMLDOMElement* element);
// "Rect2" children with "x1", "y1", "hx", "hy", "vx", "vy" (origin, baseline, height).
void WriteQuads(IXMLDOMDocument* doc, IXMLDOMElement* parent, const std::vector<CParallelogram>& quads);
CParallelogram ReadQuad(IXMLDOMElement* element);
// Children named name with "x1", "y1", "x2", "y2".
void WriteRects(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name,
                const std::vector<CPDFRect>& rects);
CPDFRect ReadRect(IXMLDOMElement* element);

}  // namespace kv::annot
