// Freehand strokes (type 8): a list of polylines drawn as smoothed curves with round ends,
// grown stroke by stroke while the user draws.
#pragma once

#include <vector>

#include "annotations/CTavroAnnotation.h"
#include "annotations/StrokeAnnotRules.h"

class CTavroInkAnnot : public CTavroAnnotation {
public:
  // The points become the first stroke when count is above 0 and points is not null.
  CTavroInkAnnot(const TFPoint* points = nullptr, int count = 0);
  // A new stroke of the points after the others, then UpdateBBox; nothing without points.
  void AddPolyline(const TFPoint* points, int count);
  // The box spans every point of every stroke (all zero without one).
  void UpdateBBox();
  // Frees every stroke; the box stays.
  void RemoveAllPolylines();

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  // -1, 8, or (k + 1) x 0x10000 + (j + 1) at point j of stroke k.
  int HitTest(CPDFBook* book, int x, int y) override;
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  int IsResizable() override { return 1; }
  void SetInnerRect(double a, double b, double c, double d) override;
  void GetInnerRect(double* rect) override;
  int HasLineStyle() override { return 1; }
  double GetLineWidth() override { return lineWidth; }
  void SetLineWidth(double width) override { lineWidth = width; }
  int MoveBy(double dx, double dy) override;
  // Version 2 and more, or more than one stroke: the "Ink" element (a version-1 ink with a
  // second stroke becomes version 2 first); else the older single-stroke "Polyline" form.
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  // Either form; the type becomes 8 whatever the envelope said. The box stays the envelope's.
  int ReadXml(IXMLDOMElement* element) override;

  double lineWidth = 1.0;
  std::vector<std::vector<TFPoint>> polylines;
};
