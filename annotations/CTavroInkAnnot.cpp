/*
 * Keeps freehand strokes as lists of page points and draws, hit tests, scales, moves and stores
 * them. The inner rectangle is not a field here: it is computed from the points whenever it is
 * asked for, and setting it rescales the points. Drawing smooths each stroke, maps it to pixels
 * and gathers all strokes in one path, while hit testing maps the click back to page points. XML
 * has two forms, a group of strokes and an older single stroke, and reading accepts either.
 */
#include "annotations/CTavroInkAnnot.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "annotations/AnnotClassParts.h"
#include "annotations/AnnotSubjects.h"
#include "annotations/MarkupAnnotRules.h"
#include "book/CPDFBook.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

namespace {

// Casting a double beyond the float range is undefined, so 1e39 is held at FLT_MAX first. NaN
// needs its own test because clamp would pass it through.
float inkCoord(double v) {
  if (std::isnan(v)) return 0;
  return (float)std::clamp(v, -(double)FLT_MAX, (double)FLT_MAX);
}

// The bounds of every finite point of every stroke; all zero without one.
void allBounds(const std::vector<std::vector<TFPoint>>& strokes, double* b) {
  b[0] = b[1] = b[2] = b[3] = 0;
  bool any = false;
  for (const auto& s : strokes) {
    double one[4];
    // A stroke without a finite point has no bounds and must not affect the result.
    if (!PointBounds(s.data(), s.size(), one)) continue;
    // The first bounds replace the zeros. Merged with them, a stroke from x 100 to 200 would
    // wrongly start at 0.
    if (!any) {
      std::copy(one, one + 4, b);
      any = true;
      continue;
    }
    b[0] = std::min(b[0], one[0]);
    b[1] = std::min(b[1], one[1]);
    b[2] = std::max(b[2], one[2]);
    b[3] = std::max(b[3], one[3]);
  }
}

void writePoints(IXMLDOMDocument* doc, IXMLDOMElement* parent, const std::vector<TFPoint>& points) {
  for (const TFPoint& p : points) {
    if (IXMLDOMElement* point = AppendElement(doc, parent, L"Point")) {
      CXMLElement e(point);
      e.SetAttributeDouble(L"x", p.x);
      e.SetAttributeDouble(L"y", p.y);
      point->Release();
    }
  }
}

std::vector<TFPoint> readPoints(IXMLDOMElement* parent) {
  std::vector<TFPoint> points;
  ForEachChildElement(parent, L"Point", [&](IXMLDOMElement* e) {
    points.push_back({ReadNumber(e, L"x"), ReadNumber(e, L"y")});
  });
  return points;
}

}  // namespace

CTavroInkAnnot::CTavroInkAnnot(const TFPoint* points, int count) {
  type = kAnnotTypeInk;
  version = 2;
  color = 255;  // red
  opacity = 100;
  subject = DefaultSubject(type);
  if (points && count > 0) {
    // The points are copied, so the caller keeps its own array.
    polylines.emplace_back(points, points + count);
    UpdateBBox();
  }
}

void CTavroInkAnnot::AddPolyline(const TFPoint* points, int count) {
  if (!points || count <= 0) return;
  polylines.emplace_back(points, points + count);
  UpdateBBox();
}

// Scans all strokes again after each addition. The box covers the points alone, without the pen's
// width, which is why HitTest has to enlarge it.
void CTavroInkAnnot::UpdateBBox() {
  double b[4];
  allBounds(polylines, b);
  SetBBox(b[0], b[1], b[2], b[3]);
}

// The box keeps its last value until a stroke is added or it is set again.
void CTavroInkAnnot::RemoveAllPolylines() { polylines.clear(); }

void CTavroInkAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  if (opacity <= 0 || !book || !graphics || polylines.empty()) return;
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  std::unique_ptr<Gdiplus::Pen> pen(
      NewStrokePen(color, AlphaOfOpacity(opacity), DrawPenPixels(lineWidth, dpi), true));
  Gdiplus::GraphicsPath path;
  std::vector<TFPoint> smooth;
  std::vector<float> at;
  std::vector<POINT> pixels;
  for (const auto& stroke : polylines) {
    SmoothStroke(stroke.data(), stroke.size(), &smooth);
    // Besides having nothing to draw, a shorter list would make the unsigned subtraction of 2
    // below wrap around.
    if (smooth.size() < 2) continue;
    at.resize(2 * smooth.size());
    for (size_t i = 0; i < smooth.size(); ++i) {
      at[2 * i] = inkCoord(smooth[i].x);
      at[2 * i + 1] = inkCoord(smooth[i].y);
    }
    pixels.resize(smooth.size());
    for (size_t i = 0; i < smooth.size(); ++i) book->PagePointsToImageF(page, &at[2 * i], &pixels[i], 1, dpi);
    auto pt = [&](size_t i) { return Gdiplus::Point(pixels[i].x, pixels[i].y); };
    // Without a new figure GDI+ would join this stroke to the end of the one before.
    path.StartFigure();
    // The test is on mapped pixels, so the same short stroke can be a dot at a low dpi and a line
    // at a higher one.
    const bool onePoint = std::all_of(pixels.begin(), pixels.end(), [&](const POINT& p) {
      return p.x == pixels[0].x && p.y == pixels[0].y;
    });
    if (onePoint) {
      // A stroke that stays on one pixel is a dot of the pen's width. Round caps on a line of
      // zero length give it, but not every GDI+ (Wine's draws nothing): a ring too small to
      // see inside gives the same dot everywhere.
      path.AddEllipse(
          Gdiplus::RectF((Gdiplus::REAL)pixels[0].x - 0.25f, (Gdiplus::REAL)pixels[0].y - 0.25f, 0.5f, 0.5f));
      continue;
    }
    // The first point, three per curve, then the end of the closing straight line.
    const size_t curves = (smooth.size() - 2) / 3;
    for (size_t c = 0; c < curves; ++c)
      path.AddBezier(pt(3 * c), pt(3 * c + 1), pt(3 * c + 2), pt(3 * c + 3));
    path.AddLine(pt(3 * curves), pt(smooth.size() - 1));
  }
  const Gdiplus::SmoothingMode previous = graphics->GetSmoothingMode();
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // Drawing all strokes as one path keeps a translucent pen from darkening the places where
  // strokes cross.
  graphics->DrawPath(pen.get(), &path);
  graphics->SetSmoothingMode(previous);
}

int CTavroInkAnnot::HitTest(CPDFBook* book, int x, int y) {
  if (!book) return kHitNothing;
  const float r = book->GetViewDpi();
  const int w = HitPenPixels(lineWidth, r);
  const RECT c = book->PageToViewRect(page, box);
  const PixelRect client = Normalized(PixelRect{c.left, c.top, c.right, c.bottom});
  // A cheap rejection in view pixels before the strokes are examined. The margin takes in the
  // pen's width and the reach of the handles.
  if (!Contains(Inflated(client, w + kHandleReach), x, y)) return kHitNothing;
  int onPage = 0;
  const PagePoint p = book->ViewToPagePoint(x, y, &onPage);
  // From here on the test is in page points, so the tolerance is derived from the view's
  // resolution.
  return InkHitCode(polylines, TFPoint{p.x, p.y}, InkTolerance(r), lineWidth);
}

void CTavroInkAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) {
  double b[4];
  // The bounds cover all strokes together, so each outline is placed relative to the whole drawing
  // and not to its own extent.
  allBounds(polylines, b);
  for (const auto& stroke : polylines)
    DrawPointOutline(book, page, dc, stroke.data(), stroke.size(), b, rect);
}

void CTavroInkAnnot::SetInnerRect(double a, double b, double c, double d) {
  double old[4];
  // Taken once before the loop, because scaling changes the points in place. Measured again
  // between strokes, the bounds would mix old and new positions and the strokes would lose their
  // arrangement.
  allBounds(polylines, old);
  for (auto& stroke : polylines) ScalePointsInto(stroke.data(), stroke.size(), old, a, b, c, d);
}

void CTavroInkAnnot::GetInnerRect(double* rect) {
  if (rect) allBounds(polylines, rect);
}

int CTavroInkAnnot::MoveBy(double dx, double dy) {
  // The base moves the box or refuses; on a refusal the strokes stay where they are.
  if (!CTavroAnnotation::MoveBy(dx, dy)) return 0;
  for (auto& stroke : polylines)
    for (TFPoint& p : stroke) {
      p.x += dx;
      p.y += dy;
    }
  return 1;
}

int CTavroInkAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  // Before the envelope, so that it carries the new version.
  if (version < 2 && polylines.size() > 1) version = 2;
  CTavroAnnotation::WriteXml(doc, element);
  // An ink of version 1 with one stroke or none goes on to the older form below; more strokes have
  // already raised it to version 2.
  if (version >= 2 || polylines.size() > 1) {
    IXMLDOMElement* ink = AppendElement(doc, element, L"Ink");
    if (!ink) return 1;
    CXMLElement e(ink);
    e.SetAttributeDouble(L"linewidth", lineWidth);
    // Held to what a long can carry. ReadXml does not use this count but goes by the stroke
    // elements it finds.
    e.SetAttributeInt(L"polylines", (long)std::min<size_t>(polylines.size(), LONG_MAX));
    for (const auto& stroke : polylines) {
      if (IXMLDOMElement* one = AppendElement(doc, ink, L"Polyline")) {
        writePoints(doc, one, stroke);
        one->Release();
      }
    }
    ink->Release();
    return 1;
  }
  // The older single-stroke form; without a stroke an empty one.
  IXMLDOMElement* old = AppendElement(doc, element, L"Polyline");
  if (!old) return 1;
  CXMLElement(old).SetAttributeDouble(L"linewidth", lineWidth);
  // In the older form the points sit directly in the element that also carries the line width.
  if (!polylines.empty()) writePoints(doc, old, polylines[0]);
  old->Release();
  return 1;
}

int CTavroInkAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  // Set again after the base has read, so the object stays an ink whatever that step did to the
  // type.
  type = kAnnotTypeInk;
  RemoveAllPolylines();
  // The form is chosen by which element is present, not by the version; the older one is looked
  // for only when this one is missing.
  if (IXMLDOMElement* ink = FirstChildElement(element, L"Ink")) {
    lineWidth = ReadNumber(ink, L"linewidth");
    ForEachChildElement(ink, L"Polyline", [&](IXMLDOMElement* one) {
      std::vector<TFPoint> points = readPoints(one);
      // Strokes without points are dropped, as the constructor and AddPolyline also refuse them.
      if (!points.empty()) polylines.push_back(std::move(points));
    });
    ink->Release();
    return 1;
  }
  if (IXMLDOMElement* old = FirstChildElement(element, L"Polyline")) {
    lineWidth = ReadNumber(old, L"linewidth");
    std::vector<TFPoint> points = readPoints(old);
    if (!points.empty()) polylines.push_back(std::move(points));
    old->Release();
  }
  return 1;
}
