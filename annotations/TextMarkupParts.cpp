/*
 * Turns text selections into quads and mark lines, and maps those lists to view pixels for hit
 * tests and frames, to page-image pixels for painting, and to XML attributes for storage.
 * AddSelectionQuads fills the lists and grows the annotation's box, which MarkupHitTest uses as
 * its first filter, so a quad outside the box's reach cannot be hit. Text rectangles stand in only
 * where there are no quads. Nothing is kept here between calls: the lists, the box and the first
 * flag belong to the caller.
 */
#include "annotations/TextMarkupParts.h"

#include <algorithm>
#include <memory>

#include "annotations/AnnotClassParts.h"
#include "annotations/AnnotationCore.h"
#include "book/CPDFBook.h"
#include "services/xml/CXMLElement.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

namespace kv::annot {

namespace {

// Growing a rectangle whose left exceeds its right would shrink it, so the corners are ordered
// first: (90, 40, 10, 20) becomes (10, 20, 90, 40).
RECT markupNormalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// The reach is added after the mapping to the view, so it stays the same number of pixels at any
// zoom.
bool clientHit(CPDFBook* book, int page, const double* rect, int x, int y) {
  const RECT r = markupNormalized(book->PageToViewRect(page, rect));
  return Contains(Inflated(PixelRect{r.left, r.top, r.right, r.bottom}, kHandleReach), x, y);
}

Gdiplus::Point markupPoint(const POINT& p) { return Gdiplus::Point(p.x, p.y); }

}  // namespace

void WidenBoxByQuad(AnnotationCore* a, const CParallelogram& quad, bool* first) {
  const CPDFRect r = TransformedRectBounds(quad);
  WidenBoxByRect(a, r, first);
}

// Expects x1 <= x2 and y1 <= y2, because the minimum is taken only of the first corner and the
// maximum only of the second. A box (10, 10, 50, 20) widened by (40, 5, 80, 15) becomes (10, 5,
// 80, 20).
void WidenBoxByRect(AnnotationCore* a, const CPDFRect& r, bool* first) {
  // The first rectangle replaces the box, so whatever it held before cannot stretch the result.
  if (*first) {
    a->box[0] = r.x1;
    a->box[1] = r.y1;
    a->box[2] = r.x2;
    a->box[3] = r.y2;
    *first = false;
    return;
  }
  a->box[0] = std::min(a->box[0], r.x1);
  a->box[1] = std::min(a->box[1], r.y1);
  a->box[2] = std::max(a->box[2], r.x2);
  a->box[3] = std::max(a->box[3], r.y2);
}

void AddSelectionQuads(CTextSelection* selection, std::vector<CParallelogram>* quads,
                       std::vector<CPDFRect>* lines, CPDFRect (*markLine)(const CParallelogram&),
                       AnnotationCore* annot, bool* first) {
  if (!selection || !selection->quads) return;
  const int n = selection->quads->length;
  for (int i = 0; i < n; ++i) {
    auto* source = static_cast<CParallelogram*>(selection->quads->items[i]);
    if (!source) continue;
    // The quad is normalised as a copy; the selection keeps its own unchanged.
    CParallelogram q = *source;
    // The list of directions may be shorter than the quads; a quad without an entry counts as
    // direction 0.
    const int flag = (size_t)i < selection->directions.size() ? selection->directions[(size_t)i] : 0;
    NormalizeQuad(&q, flag);
    quads->push_back(q);
    // Taken from the normalised quad and added in the same turn, which keeps lines[i] matched to
    // quads[i] as DrawMarkLines pairs them.
    if (lines && markLine) lines->push_back(markLine(q));
    WidenBoxByQuad(annot, q, first);
  }
}

std::wstring SelectionText(const CTextSelection* selection) {
  std::wstring text;
  if (!selection || !selection->text) return text;
  // Stops at textLength or at the first zero character, whichever comes first.
  for (int i = 0; i < selection->textLength && selection->text[i]; ++i) text += (wchar_t)selection->text[i];
  return text;
}

int MarkupHitTest(CPDFBook* book, AnnotationCore* a, const std::vector<CParallelogram>& quads,
                  const std::vector<CPDFRect>* rects, int x, int y) {
  // The box is tested first, which spares mapping each quad for points far from the markup.
  if (!book || !clientHit(book, a->page, a->box, x, y)) return kHitNothing;
  for (const CParallelogram& q : quads) {
    const CPDFRect b = TransformedRectBounds(q);
    const double r[4] = {b.x1, b.y1, b.x2, b.y2};
    if (clientHit(book, a->page, r, x, y)) return kHitBody;
  }
  // The text rectangles count only without quads; a miss on existing quads is final.
  if (quads.empty() && rects) {
    for (const CPDFRect& t : *rects) {
      const double r[4] = {t.x1, t.y1, t.x2, t.y2};
      if (clientHit(book, a->page, r, x, y)) return kHitBody;
    }
  }
  return kHitNothing;
}

void DrawMarkupFrame(CPDFBook* book, int page, HDC dc, const std::vector<CParallelogram>& quads,
                     const std::vector<CPDFRect>* rects) {
  if (!book || !dc) return;
  for (const CParallelogram& q : quads) {
    double corners[8];
    QuadCorners(q, corners);
    POINT client[4];
    book->PageToViewPoints(page, corners, client, 4);
    // Polygon closes the outline itself and uses the pen and brush selected in dc, so the caller
    // picks them beforehand.
    Polygon(dc, client, 4);
  }
  if (!quads.empty() || !rects) return;
  for (const CPDFRect& t : *rects) {
    const double r[4] = {t.x1, t.y1, t.x2, t.y2};
    const RECT c = book->PageToViewRect(page, r);
    Rectangle(dc, c.left - 3, c.top - 3, c.right + 3, c.bottom + 3);
  }
}

void AddBands(CPDFBook* book, int page, float dpi, const std::vector<CParallelogram>& quads,
              const std::vector<CPDFRect>& rects, bool plain, Gdiplus::GraphicsPath* path) {
  if (!book || !path) return;
  auto addBand = [&](const double* corners) {
    double band[16];
    BandPoints(corners, band);
    POINT q[8];
    book->PagePointsToImage(page, band, q, 8, dpi);
    // A new figure for each band keeps GDI+ from joining it to the previous one with a line.
    path->StartFigure();
    // Points 0 to 3 run along one end of the band and 4 to 7 along the other. The plain form skips
    // the control points 1, 2, 5 and 6; in both forms CloseFigure adds the side from point 7 back
    // to point 0.
    if (plain) {
      path->AddLine(markupPoint(q[0]), markupPoint(q[3]));
      path->AddLine(markupPoint(q[3]), markupPoint(q[4]));
      path->AddLine(markupPoint(q[4]), markupPoint(q[7]));
    } else {
      path->AddBezier(markupPoint(q[0]), markupPoint(q[1]), markupPoint(q[2]), markupPoint(q[3]));
      path->AddLine(markupPoint(q[3]), markupPoint(q[4]));
      path->AddBezier(markupPoint(q[4]), markupPoint(q[5]), markupPoint(q[6]), markupPoint(q[7]));
    }
    path->CloseFigure();
  };
  double corners[8];
  if (!quads.empty()) {
    for (const CParallelogram& q : quads) {
      QuadCorners(q, corners);
      addBand(corners);
    }
    return;
  }
  for (const CPDFRect& r : rects) {
    RectCorners(r, corners);
    addBand(corners);
  }
}

void DrawMarkLines(CPDFBook* book, int page, Gdiplus::Graphics* graphics, float dpi, int32_t color, int alpha,
                   const std::vector<CParallelogram>& quads, const std::vector<CPDFRect>& lines,
                   bool withoutQuads) {
  if (!book || !graphics) return;
  // One pen serves all the lines; drawLine sets its width anew before each stroke.
  std::unique_ptr<Gdiplus::Pen> pen(NewStrokePen(color, alpha, 1, true));
  auto drawLine = [&](const CPDFRect& line, int width) {
    const double ends[4] = {line.x1, line.y1, line.x2, line.y2};
    POINT p[2];
    book->PagePointsToImage(page, ends, p, 2, dpi);
    pen->SetWidth((Gdiplus::REAL)width);
    graphics->DrawLine(pen.get(), markupPoint(p[0]), markupPoint(p[1]));
  };
  // Only the pairs are drawn: a file may hold more quads than lines, or the other way round.
  for (size_t i = 0; i < quads.size() && i < lines.size(); ++i)
    drawLine(lines[i], MarkPenPixels(quads[i], dpi));
  // Without quads there is no text height to take the width from, so it comes from the line
  // itself.
  if (quads.empty() && withoutQuads)
    for (const CPDFRect& line : lines) drawLine(line, LinePenPixels(line, dpi));
}

void RefreshMarkedText(CPDFBook* book, AnnotationCore* a, const MarkupRange& range) {
  if (!book || !a || !range.Valid() || !a->markedText.empty()) return;
  CTextService* service = book->GetTextService();
  if (!service) return;
  CTextSelection* selection = service->SelectText(a->page, true, false, range.startWord, range.startChar,
                                                  range.endWord, range.endChar);
  if (!selection) return;
  a->markedText = SelectionText(selection);
  // The selection is owned here, and its text has to be taken before it is deleted.
  delete selection;
}

// The attribute names look like coordinates but hold indexes: x is the word, y the character, 1
// the start and 2 the end.
void WriteRange(IXMLDOMElement* element, const MarkupRange& range) {
  CXMLElement e(element);
  e.SetAttributeInt(L"x1", range.startWord);
  e.SetAttributeInt(L"y1", range.startChar);
  e.SetAttributeInt(L"x2", range.endWord);
  e.SetAttributeInt(L"y2", range.endChar);
}

MarkupRange ReadRange(IXMLDOMElement* element) {
  CXMLElement e(element);
  MarkupRange r;
  r.startWord = e.GetAttributeInt(L"x1");
  r.startChar = e.GetAttributeInt(L"y1");
  r.endWord = e.GetAttributeInt(L"x2");
  r.endChar = e.GetAttributeInt(L"y2");
  return r;
}

void WriteQuads(IXMLDOMDocument* doc, IXMLDOMElement* parent, const std::vector<CParallelogram>& quads) {
  for (const CParallelogram& q : quads) {
    IXMLDOMElement* child = AppendElement(doc, parent, L"Rect2");
    // An element that could not be added is skipped; the remaining quads are still written.
    if (!child) continue;
    CXMLElement e(child);
    e.SetAttributeDouble(L"x1", q.x);
    e.SetAttributeDouble(L"y1", q.y);
    // The baseline side, then the height side.
    e.SetAttributeDouble(L"hx", q.vx);
    e.SetAttributeDouble(L"hy", q.vy);
    e.SetAttributeDouble(L"vx", q.ux);
    e.SetAttributeDouble(L"vy", q.uy);
    // Gives back the reference held on the child; the document keeps its own.
    child->Release();
  }
}

// The braces fill the members in their declared order, so the order of the reads matters: hx and
// hy, which WriteQuads took from q.vx and q.vy, come last.
CParallelogram ReadQuad(IXMLDOMElement* element) {
  return {ReadNumber(element, L"x1"), ReadNumber(element, L"y1"), ReadNumber(element, L"vx"),
          ReadNumber(element, L"vy"), ReadNumber(element, L"hx"), ReadNumber(element, L"hy")};
}

void WriteRects(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name,
                const std::vector<CPDFRect>& rects) {
  for (const CPDFRect& r : rects) {
    IXMLDOMElement* child = AppendElement(doc, parent, name);
    if (!child) continue;
    CXMLElement e(child);
    e.SetAttributeDouble(L"x1", r.x1);
    e.SetAttributeDouble(L"y1", r.y1);
    e.SetAttributeDouble(L"x2", r.x2);
    e.SetAttributeDouble(L"y2", r.y2);
    child->Release();
  }
}

// The corners are returned as stored, without being put in order.
CPDFRect ReadRect(IXMLDOMElement* element) {
  return {ReadNumber(element, L"x1"), ReadNumber(element, L"y1"), ReadNumber(element, L"x2"),
          ReadNumber(element, L"y2")};
}

}  // namespace kv::annot
