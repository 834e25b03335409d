/*
 * Turns the stored page geometry of a box annotation into pixels for hit testing and drawing, and
 * into XML attributes and back. Page values pass through a clamp, the book's mapping and
 * orderedPixels; hit tests, handles and frames take the view mapping, DrawShape the page-image
 * mapping at a chosen dpi. Construction, moving and XML reading change both box and innerRect,
 * while SetInnerRect changes the inner one alone. Derived classes call the protected helpers with
 * flags for their shape and release the element the XML helpers return.
 */
#include "annotations/CTavroBoxAnnot.h"

#include <algorithm>

#include "annotations/AnnotSubjects.h"
#include "annotations/AnnotTextUtils.h"
#include "annotations/AnnotXmlNodes.h"
#include "annotations/AnnotXmlRules.h"
#include "annotations/BoxAnnotRules.h"
#include "book/CPDFBook.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

namespace {

// The inner rectangle keeps its corners in the order given, so a mapped rectangle can have right
// before left or bottom before top. Normalising here keeps the widths and heights taken from it
// from being negative.
PixelRect orderedPixels(const RECT& r) { return Normalized({r.left, r.top, r.right, r.bottom}); }

}  // namespace

CTavroBoxAnnot::CTavroBoxAnnot(int typeCode, double x0, double y0, double x1, double y1) {
  type = typeCode;
  SetSubject(DefaultSubject(typeCode));
  SetInnerRect(x0, y0, x1, y1);
  SetBBox(x0, y0, x1, y1);
}

void CTavroBoxAnnot::SetInnerRect(double x0, double y0, double x1, double y1) {
  innerRect[0] = x0;
  innerRect[1] = y0;
  innerRect[2] = x1;
  innerRect[3] = y1;
}

void CTavroBoxAnnot::GetInnerRect(double* rect) { std::copy(innerRect, innerRect + 4, rect); }

int CTavroBoxAnnot::MoveBy(double dx, double dy) {
  // The base decides whether the annotation may move and shifts the box. Stopping on 0 keeps the
  // inner rectangle from drifting away from a box that stayed put. A move by (5, -3) takes (10,
  // 20, 110, 70) to (15, 17, 115, 67).
  if (!CTavroAnnotation::MoveBy(dx, dy)) return 0;
  innerRect[0] += dx;
  innerRect[2] += dx;
  innerRect[1] += dy;
  innerRect[3] += dy;
  return 1;
}

PixelRect CTavroBoxAnnot::BoxClientRect(CPDFBook* book) {
  double held[4];
  // The clamped values go to held, so the stored box keeps its full coordinates.
  ClampPageRect(box, held);
  return orderedPixels(book->PageToViewRect(page, held));
}

PixelRect CTavroBoxAnnot::InnerClientRect(CPDFBook* book) {
  double held[4];
  ClampPageRect(innerRect, held);
  return orderedPixels(book->PageToViewRect(page, held));
}

PixelRect CTavroBoxAnnot::ImageRect(CPDFBook* book, const double* rect, float dpi) {
  double held[4];
  ClampPageRect(rect, held);
  return orderedPixels(book->PageRectToImage(page, held, dpi));
}

void CTavroBoxAnnot::DrawHandles(CPDFBook* book, HDC dc) {
  if (!book || !dc) return;
  const PixelRect r = InnerClientRect(book);
  DrawRectHandles(dc, r.left, r.top, r.right, r.bottom);
}

int CTavroBoxAnnot::BandHit(CPDFBook* book, int x, int y, bool interiorHits) {
  if (!book) return kHitNothing;
  return BandHitTest(BoxClientRect(book), InnerClientRect(book),
                     HalfLineWidthPixels(lineWidth, book->GetViewDpi()), {x, y}, interiorHits);
}

void CTavroBoxAnnot::DrawInnerFrame(CPDFBook* book, HDC dc, const RECT* rect, bool ellipse) {
  if (!dc) return;
  const auto frame = [dc, ellipse](const RECT& r) {
    if (ellipse)
      Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
  };
  // Both parts are optional: with a rectangle and a book two frames are drawn, and a null book
  // leaves only the given one.
  if (rect) frame(*rect);
  if (book) {
    const PixelRect r = InnerClientRect(book);
    frame(RECT{r.left, r.top, r.right, r.bottom});
  }
}

void CTavroBoxAnnot::DrawShape(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi, Shape shape, bool fill,
                               bool outlineOnlyWhenWide) {
  if (opacity <= 0 || !book || !graphics) return;
  // The negated test also sends a NaN dpi to the view's resolution.
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  const PixelRect r = ImageRect(book, innerRect, dpi);
  // Too far out for the device's coordinates: drawn, it would land in the wrong place.
  if (!IsDrawableShape(r)) return;
  const int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
  // Opacity is a percentage: 50 gives 127, and 120 would give 306, which is held at 255 because
  // the cast to a byte would wrap it.
  const BYTE alpha = (BYTE)std::min(255, opacity * 255 / 100);
  const Gdiplus::SmoothingMode previous = graphics->GetSmoothingMode();
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  if (fill && fillColor != -1) {
    Gdiplus::SolidBrush brush(
        Gdiplus::Color(alpha, GetRValue(fillColor), GetGValue(fillColor), GetBValue(fillColor)));
    graphics->FillRectangle(&brush, x, y, w, h);
  }
  // No colour is no outline; a width of 0 is the thinnest line the device draws.
  if (color != -1 && !(outlineOnlyWhenWide && !(lineWidth > 0))) {
    Gdiplus::Pen pen(Gdiplus::Color(alpha, GetRValue(color), GetGValue(color), GetBValue(color)),
                     (Gdiplus::REAL)PenWidthPixels(lineWidth, dpi));
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    pen.SetDashCap(Gdiplus::DashCapRound);
    if (shape == Shape::kRectangle) {
      pen.SetLineJoin(Gdiplus::LineJoinMiter);
      graphics->DrawRectangle(&pen, x, y, w, h);
    } else {
      graphics->DrawEllipse(&pen, x, y, w, h);
    }
  }
  graphics->SetSmoothingMode(previous);
}

IXMLDOMElement* CTavroBoxAnnot::WriteBoxElement(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name) {
  if (!doc || !parent) return nullptr;
  IXMLDOMElement* element = AppendChildElement(doc, parent, name, nullptr);
  if (!element) return nullptr;
  CXMLElement e(element);
  e.SetAttributeDouble(L"linewidth", lineWidth);
  e.SetAttributeDouble(L"x1", innerRect[0]);
  e.SetAttributeDouble(L"y1", innerRect[1]);
  e.SetAttributeDouble(L"x2", innerRect[2]);
  e.SetAttributeDouble(L"y2", innerRect[3]);
  return element;
}

IXMLDOMElement* CTavroBoxAnnot::ReadBoxElement(IXMLDOMElement* parent, LPCWSTR name) {
  if (!parent) return nullptr;
  IXMLDOMElement* element = ChildElementNamed(parent, name);
  if (!element) return nullptr;
  CXMLElement e(element);
  // Without the child element this point is not reached, and the width and both rectangles keep
  // their earlier values.
  lineWidth = FiniteOrZero(e.GetAttributeDouble(L"linewidth"));
  SetInnerRect(FiniteOrZero(e.GetAttributeDouble(L"x1")), FiniteOrZero(e.GetAttributeDouble(L"y1")),
               FiniteOrZero(e.GetAttributeDouble(L"x2")), FiniteOrZero(e.GetAttributeDouble(L"y2")));
  // Comes after SetInnerRect because the box is taken from the values just stored there.
  SetBBox(innerRect[0], innerRect[1], innerRect[2], innerRect[3]);
  return element;
}
