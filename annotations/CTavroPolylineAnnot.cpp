/*
 * Keeps an open chain of points in page coordinates, and draws, hit-tests, scales, moves and
 * stores it. The inner rectangle is not stored but computed from the points on each request, while
 * the box is a separate value that only the constructor derives from them here. HitTest uses the
 * box as its first filter, so code that changes the points directly or through SetInnerRect must
 * set the box as well, or vertices outside it cannot be hit.
 */
#include "annotations/CTavroPolylineAnnot.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "annotations/AnnotClassParts.h"
#include "annotations/AnnotSubjects.h"
#include "annotations/MarkupAnnotRules.h"
#include "book/CPDFBook.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

CTavroPolylineAnnot::CTavroPolylineAnnot(const TFPoint* from, int count) {
  type = kAnnotTypePolyline;
  color = 255;  // red
  opacity = 100;
  subject = DefaultSubject(type);
  if (from && count > 0) {
    points.assign(from, from + count);
    double b[4];
    PointBounds(points.data(), points.size(), b);
    SetBBox(b[0], b[1], b[2], b[3]);
  }
}

void CTavroPolylineAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  // A chain needs two points to have a segment, and GDI+ rejects AddLines with fewer.
  if (opacity <= 0 || !book || !graphics || points.size() < 2) return;
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  std::unique_ptr<Gdiplus::Pen> pen(
      NewStrokePen(color, AlphaOfOpacity(opacity), DrawPenPixels(lineWidth, dpi), false));
  std::vector<Gdiplus::Point> chain;
  chain.reserve(points.size());
  for (const TFPoint& p : points) {
    const double at[2] = {p.x, p.y};
    POINT pixel;
    book->PagePointsToImage(page, at, &pixel, 1, dpi);
    chain.emplace_back(pixel.x, pixel.y);
  }
  Gdiplus::GraphicsPath path;
  // GDI+ takes the count as INT; without the limit a larger size would not fit the cast.
  path.AddLines(chain.data(), (INT)std::min<size_t>(chain.size(), INT_MAX));
  graphics->DrawPath(pen.get(), &path);
}

int CTavroPolylineAnnot::HitTest(CPDFBook* book, int x, int y) {
  if (!book) return kHitNothing;
  const RECT r = book->PageToViewRect(page, box);
  const PixelRect client = Normalized(PixelRect{r.left, r.top, r.right, r.bottom});
  // The pen width and the handle reach widen the box for the test below, so a click on the outer
  // half of a stroke or on a handle at the box's edge still counts.
  const int w = HitPenPixels(lineWidth, book->GetViewDpi());
  // Nothing outside the box is worth converting the points for.
  if (!Contains(Inflated(client, w + kHandleReach), x, y)) return kHitNothing;
  std::vector<PixelPoint> vertices(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const double at[2] = {points[i].x, points[i].y};
    POINT c;
    book->PageToViewPoints(page, at, &c, 1);
    vertices[i] = {c.x, c.y};
  }
  return PolylineHitCode(client, vertices.data(), vertices.size(), w, x, y);
}

void CTavroPolylineAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) {
  double b[4];
  PointBounds(points.data(), points.size(), b);
  DrawPointOutline(book, page, dc, points.data(), points.size(), b, rect);
}

// The present bounds are taken before any point changes, because the scaling needs them to tell
// where each point lies within the old rectangle.
void CTavroPolylineAnnot::SetInnerRect(double a, double b, double c, double d) {
  double old[4];
  GetInnerRect(old);
  ScalePointsInto(points.data(), points.size(), old, a, b, c, d);
}

void CTavroPolylineAnnot::GetInnerRect(double* rect) {
  if (rect) PointBounds(points.data(), points.size(), rect);
}

int CTavroPolylineAnnot::MoveBy(double dx, double dy) {
  // A move refused by the base class leaves the points alone, which keeps them in step with the
  // box.
  if (!CTavroAnnotation::MoveBy(dx, dy)) return 0;
  for (TFPoint& p : points) {
    p.x += dx;
    p.y += dy;
  }
  return 1;
}

int CTavroPolylineAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* own = AppendElement(doc, element, L"Polyline");
  if (!own) return 1;
  CXMLElement(own).SetAttributeDouble(L"linewidth", lineWidth);
  // List order is the only record of how the points connect, and ReadXml rebuilds the chain from
  // it.
  for (const TFPoint& p : points) {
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

int CTavroPolylineAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  // The old chain goes before the element is looked up. Without a Polyline element the object
  // therefore ends up with no points, which Draw skips, while the line width stays as it was.
  points.clear();
  IXMLDOMElement* own = FirstChildElement(element, L"Polyline");
  if (!own) return 1;
  lineWidth = ReadNumber(own, L"linewidth");
  ForEachChildElement(own, L"Point", [&](IXMLDOMElement* e) {
    points.push_back({ReadNumber(e, L"x"), ReadNumber(e, L"y")});
  });
  own->Release();
  return 1;
}
