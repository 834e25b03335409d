/*
 * Draws, hit-tests, moves and stores a straight line held as two end points in page coordinates.
 * Screen work maps the points to client pixels through the book's view mapping, while drawing maps
 * them to image pixels at the requested dpi. The base class's box is kept beside the end points:
 * construction and a read of a Line element derive it from them, but SetInnerRect changes the
 * points alone. HitTest uses both, so the box and the points have to agree by the time it runs.
 */
#include "annotations/CTavroLineAnnot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "annotations/AnnotClassParts.h"
#include "annotations/AnnotSubjects.h"
#include "annotations/AnnotTextUtils.h"
#include "annotations/MarkupAnnotRules.h"
#include "book/CPDFBook.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

namespace {

// A page coordinate as the book's float mappings take it: held to the float range, NaN as 0.
float lineCoord(double v) {
  // NaN has to be caught first, because std::clamp compares its way to a result and would hand NaN
  // straight through. The clamp itself matters because converting a double outside the float range
  // is undefined.
  if (std::isnan(v)) return 0;
  return (float)std::clamp(v, -(double)FLT_MAX, (double)FLT_MAX);
}

Gdiplus::Point linePixel(const POINT& p) { return Gdiplus::Point(p.x, p.y); }

PixelPoint clientPoint(CPDFBook* book, int page, double x, double y) {
  const POINT p = book->PageToViewPoint(page, lineCoord(x), lineCoord(y));
  return {p.x, p.y};
}

}  // namespace

// The width test is written so that NaN fails it and becomes 1.0 too: 0.5 is kept, while the
// default 0 gives 1.0. The box is built last, from end points already set in the initialiser list.
CTavroLineAnnot::CTavroLineAnnot(double width, double startX, double startY, double endX, double endY)
    : x1(startX), y1(startY), x2(endX), y2(endY), lineWidth(width > 0.1 ? width : 1.0) {
  type = kAnnotTypeLine;
  color = 255;  // red
  opacity = 100;
  subject = DefaultSubject(type);
  BoxFromEnds();
}

CTavroLineAnnot* CTavroLineAnnot::Create(double width, double startX, double startY, double endX,
                                         double endY) {
  return new (std::nothrow) CTavroLineAnnot(width, startX, startY, endX, endY);
}

void CTavroLineAnnot::BoxFromEnds() { SetBBox(x1, y1, x2, y2); }

void CTavroLineAnnot::GetLinePoints(double* startX, double* startY, double* endX, double* endY) const {
  if (startX) *startX = x1;
  if (startY) *startY = y1;
  if (endX) *endX = x2;
  if (endY) *endY = y2;
}

// The outline is worked out in page coordinates, mapped to pixels in one call and appended to the
// path as a figure of its own. The path is only built here; Draw strokes it afterwards.
void CTavroLineAnnot::DrawLineEnding(CPDFBook* book, Gdiplus::GraphicsPath* path, const TFPoint ends[2],
                                     const wchar_t* name, double resolution, double scale) {
  if (!book || !path || !ends) return;
  const EndingOutline outline = LineEndingOutline(name, ends[0], ends[1], scale);
  if (outline.figure == kEndingNothing) return;
  // Coordinates lie interleaved as x, y, so point i sits at 2i and 2i + 1. The three arrays hold
  // 13 points, and outline.count must not go beyond that.
  float at[2 * 13];
  for (int i = 0; i < outline.count; ++i) {
    at[2 * i] = lineCoord(outline.points[i].x);
    at[2 * i + 1] = lineCoord(outline.points[i].y);
  }
  POINT pixels[13];
  book->PagePointsToImageF(page, at, pixels, outline.count, (float)resolution);
  Gdiplus::Point p[13];
  for (int i = 0; i < outline.count; ++i) p[i] = linePixel(pixels[i]);
  // Without a new figure, GDI+ would join the ending to the last point of whatever open figure the
  // path already holds.
  path->StartFigure();
  if (outline.figure == kEndingCurves) {
    // AddBeziers wants one start point and three more for each curve, so a full array of 13 points
    // gives four curves.
    path->AddBeziers(p, outline.count);
  } else {
    path->AddLines(p, outline.count);
  }
  // Outlines are stroked, never filled.
  if (outline.figure != kEndingOpen) path->CloseFigure();
}

void CTavroLineAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  if (opacity <= 0 || !book || !graphics) return;
  // The negated test catches NaN as well as zero and negative values.
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  std::unique_ptr<Gdiplus::Pen> pen(
      NewStrokePen(color, AlphaOfOpacity(opacity), DrawPenPixels(lineWidth, dpi), false));
  const Gdiplus::SmoothingMode previous = graphics->GetSmoothingMode();
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const bool endings = !startLineEnding.empty() || !endLineEnding.empty();
  const double stored[4] = {x1, y1, x2, y2};
  TFPoint drawn[2] = {{x1, y1}, {x2, y2}};
  // DrawnLineEnds gets the stored points and writes the ones to draw into drawn, so x1 to y2 keep
  // their values however often the line is painted. Without endings the stored points are drawn as
  // they are.
  if (endings) DrawnLineEnds(stored, startLineEnding.c_str(), endLineEnding.c_str(), lineWidth, drawn);
  const double ends[4] = {drawn[0].x, drawn[0].y, drawn[1].x, drawn[1].y};
  POINT p[2];
  book->PagePointsToImage(page, ends, p, 2, dpi);
  Gdiplus::GraphicsPath path;
  path.AddLine(linePixel(p[0]), linePixel(p[1]));
  graphics->DrawPath(pen.get(), &path);
  if (endings) {
    // Endings grow with the line width; a width of 0 or less counts as 1 so that they keep a size.
    const double scale = lineWidth > 0 ? lineWidth : 1;
    if (!startLineEnding.empty()) {
      // The path still holds the line stroked above. Stroking it again with a half transparent pen
      // would make it darker, so it is emptied first.
      path.Reset();
      const TFPoint at[2] = {drawn[0], drawn[1]};
      DrawLineEnding(book, &path, at, startLineEnding.c_str(), dpi, scale);
      graphics->DrawPath(pen.get(), &path);
    }
    if (!endLineEnding.empty()) {
      path.Reset();
      // DrawLineEnding puts the figure at the first point and takes its direction from the second,
      // so the pair is swapped for the far end.
      const TFPoint at[2] = {drawn[1], drawn[0]};
      DrawLineEnding(book, &path, at, endLineEnding.c_str(), dpi, scale);
      graphics->DrawPath(pen.get(), &path);
    }
  }
  // The graphics object belongs to the caller, who gets it back with its former smoothing mode.
  graphics->SetSmoothingMode(previous);
}

// Box, end points and pen width are all brought to client pixels before LineHitCode compares them
// with the click.
int CTavroLineAnnot::HitTest(CPDFBook* book, int x, int y) {
  if (!book) return kHitNothing;
  RECT r = book->PageToViewRect(page, box);
  const PixelRect client = Normalized(PixelRect{r.left, r.top, r.right, r.bottom});
  const int w = HitPenPixels(lineWidth, book->GetViewDpi());
  return LineHitCode(client, clientPoint(book, page, x1, y1), clientPoint(book, page, x2, y2), w, x, y);
}

// The segment is drawn with whatever pen the caller has selected into dc.
void CTavroLineAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT*) {
  if (!book || !dc) return;
  const PixelPoint a = clientPoint(book, page, x1, y1), b = clientPoint(book, page, x2, y2);
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

void CTavroLineAnnot::DrawHandles(CPDFBook* book, HDC dc) {
  if (!book || !dc) return;
  const PixelPoint a = clientPoint(book, page, x1, y1), b = clientPoint(book, page, x2, y2);
  DrawHandleSquare(dc, a.x, a.y);
  DrawHandleSquare(dc, b.x, b.y);
}

void CTavroLineAnnot::SetInnerRect(double a, double b, double c, double d) {
  x1 = a;
  y1 = b;
  x2 = c;
  y2 = d;
}

// The values are the end points in order, not a normalised rectangle. A line from (100, 50) to
// (20, 80) gives 100, 50, 20, 80, so its direction survives being read here and put back by
// SetInnerRect.
void CTavroLineAnnot::GetInnerRect(double* rect) {
  if (!rect) return;
  rect[0] = x1;
  rect[1] = y1;
  rect[2] = x2;
  rect[3] = y2;
}

int CTavroLineAnnot::MoveBy(double dx, double dy) {
  // When the base class refuses the move, the end points must stay too, or they would part from
  // the box.
  if (!CTavroAnnotation::MoveBy(dx, dy)) return 0;
  x1 += dx;
  x2 += dx;
  y1 += dy;
  y2 += dy;
  return 1;
}

int CTavroLineAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* own = AppendElement(doc, element, L"Line");
  if (!own) return 1;
  CXMLElement(own).SetAttributeDouble(L"linewidth", lineWidth);
  // The start goes first, because ReadXml tells the two ends apart by their order alone.
  for (const TFPoint& p : {TFPoint{x1, y1}, TFPoint{x2, y2}}) {
    if (IXMLDOMElement* point = AppendElement(doc, own, L"Point")) {
      CXMLElement e(point);
      e.SetAttributeDouble(L"x", p.x);
      e.SetAttributeDouble(L"y", p.y);
      point->Release();
    }
  }
  own->Release();
  return 1;
}

int CTavroLineAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  IXMLDOMElement* own = FirstChildElement(element, L"Line");
  if (!own) return 1;
  // No minimum here: a width of 0 read from a file stays 0.
  lineWidth = ReadNumber(own, L"linewidth");
  // Counts the Point elements: the first is the start, the second the end, and later ones are
  // ignored. With a single Point the far end keeps its former value.
  int n = 0;
  ForEachChildElement(own, L"Point", [&](IXMLDOMElement* e) {
    if (n == 0) {
      x1 = ReadNumber(e, L"x");
      y1 = ReadNumber(e, L"y");
    } else if (n == 1) {
      x2 = ReadNumber(e, L"x");
      y2 = ReadNumber(e, L"y");
    }
    ++n;
  });
  own->Release();
  // Replaces whatever box the base class holds after its read with one that fits the points just
  // read.
  BoxFromEnds();
  return 1;
}
