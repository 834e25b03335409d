// Text-markup appearances: highlight, underline, strike-out and squiggly, one drawing per
// quadrilateral of QuadPoints (upper left, upper right, lower left, lower right).
#include <algorithm>
#include <cmath>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/appearance/AppearanceState.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/geometry/LineGeometry.h"
#include "engine/document/geometry/QuadGeometry.h"

static void drawHighlightQuad(PdfAnnot* a, AppearanceState* st, const double* q);
static void drawLineMarkupQuad(PdfAnnot* a, AppearanceState* st, const double* q, double maxSteps);

namespace {

// Most points of one squiggly wave; a quadrilateral far longer than high would otherwise ask
// for billions of them, where the wave is far too fine to see anyway.
const double maxSquigglySteps = 20000;
// Most points of all the waves of one annotation (about 8 MB of content): thousands of long
// quadrilaterals share them, so their number cannot multiply the appearance's size.
const double maxSquigglyTotalSteps = 200000;

}  // namespace

void drawTextMarkupAppearance(PdfAnnot* a, AppearanceState* st) {
  bool highlight = a->isSubtype("Highlight");
  ScopedObject quads;
  st->annotDict->lookup("QuadPoints", &quads);
  int n = quads.isArray() ? quads.getArray()->getLength() / 8 : 0;
  double maxSteps = n > 0 ? std::min(maxSquigglySteps, maxSquigglyTotalSteps / n) : maxSquigglySteps;
  bool first = true;
  for (int k = 0; k < n; ++k) {
    double q[8];
    if (!readArrayNumbers(quads.getArray(), 8 * k, q, 8)) break;
    includeQuad(a, q, &first);
    if (highlight)
      drawHighlightQuad(a, st, q);
    else
      drawLineMarkupQuad(a, st, q, maxSteps);
  }
  if (highlight && !(a->flags & annotFlagLayerToggle)) {
    PdfObject v;
    st->r1.makeDict(a->xref);
    st->r1.getDict()->set("AIS", v.makeBool(false));
    st->r1.getDict()->set("BM", v.makeName("Multiply"));
    st->r1.getDict()->set("Type", v.makeName("ExtGState"));
  }
}

void includeQuad(PdfAnnot* a, const double* q, bool* first) {
  if (*first) {
    a->xMin = a->xMax = q[0];
    a->yMin = a->yMax = q[1];
    *first = false;
  }
  for (int i = 0; i < 4; ++i) a->includePoint(q[2 * i], q[2 * i + 1]);
}

static void drawHighlightQuad(PdfAnnot* a, AppearanceState* st, const double* q) {
  ByteString* out = a->generatedContent;
  out->appendFormat("{0:.3f} {1:.3f} {2:.3f} rg\n", st->r, st->g, st->b);
  if (a->flags & annotFlagLayerToggle) {
    out->appendFormat("{0:.3f} {1:.3f} m\n", q[0], q[1]);
    out->appendFormat("{0:.3f} {1:.3f} l\n", q[4], q[5]);
    out->appendFormat("{0:.3f} {1:.3f} l\n", q[6], q[7]);
    out->appendFormat("{0:.3f} {1:.3f} l\n", q[2], q[3]);
    out->append("f\n");
    return;
  }
  // Each side bulges outwards by a curve through control points a quarter of its length out.
  double h1 = std::hypot(q[4] - q[0], q[5] - q[1]), h2 = std::hypot(q[2] - q[6], q[3] - q[7]);
  double m1[4], m2[4];
  MakeRotationMatrix(m1, AngleOfVector(q[4] - q[0], q[5] - q[1]));
  MakeRotationMatrix(m2, AngleOfVector(q[2] - q[6], q[3] - q[7]));
  auto at = [](const double* m, double ox, double oy, double u, double v, double* x, double* y) {
    *x = ox + u * m[0] + v * m[2];
    *y = oy + u * m[1] + v * m[3];
  };
  double c[8];
  at(m1, q[0], q[1], 0.2357 * h1, -0.2357 * h1, &c[0], &c[1]);
  at(m1, q[0], q[1], 0.7643 * h1, -0.2357 * h1, &c[2], &c[3]);
  at(m2, q[6], q[7], 0.2357 * h2, -0.2357 * h2, &c[4], &c[5]);
  at(m2, q[6], q[7], 0.7643 * h2, -0.2357 * h2, &c[6], &c[7]);
  for (int i = 0; i < 4; ++i) a->includePoint(c[2 * i], c[2 * i + 1]);
  const char* curve = "{0:.3f} {1:.3f} {2:.3f} {3:.3f} {4:.3f} {5:.3f} c\n";
  out->appendFormat("{0:.3f} {1:.3f} m\n", q[0], q[1]);
  out->appendFormat(curve, c[0], c[1], c[2], c[3], q[4], q[5]);
  out->appendFormat("{0:.3f} {1:.3f} l\n", q[6], q[7]);
  out->appendFormat(curve, c[4], c[5], c[6], c[7], q[2], q[3]);
  out->append("f\n");
}

static void drawLineMarkupQuad(PdfAnnot* a, AppearanceState* st, const double* q, double maxSteps) {
  ByteString* out = a->generatedContent;
  out->appendFormat("{0:.3f} {1:.3f} {2:.3f} RG\n", st->r, st->g, st->b);
  // The height: from the lower left corner to the top edge.
  double h = std::fabs(TLineSeg(q[0], q[1], q[2], q[3]).DistanceTo(q[4], q[5]));
  if (a->isSubtype("Underline")) {
    out->appendFormat("{0:.2f} w\n", h * 0.0634375);
    out->appendFormat("{0:.3f} {1:.3f} m\n", q[4] + 0.1 * (q[0] - q[4]), q[5] + 0.1 * (q[1] - q[5]));
    out->appendFormat("{0:.3f} {1:.3f} l\n", q[6] + 0.1 * (q[2] - q[6]), q[7] + 0.1 * (q[3] - q[7]));
    out->append("S\n");
  } else if (a->isSubtype("StrikeOut")) {
    out->appendFormat("{0:.2f} w\n", h * 0.0634375);
    out->appendFormat("{0:.3f} {1:.3f} m\n", (q[0] + q[4]) / 2, (q[1] + q[5]) / 2);
    out->appendFormat("{0:.3f} {1:.3f} l\n", (q[2] + q[6]) / 2, (q[3] + q[7]) / 2);
    out->append("S\n");
  } else {
    out->appendFormat("{0:.2f} w\n", h * 0.0634375 / 3);
    out->append("1 j 1 J\n");
    double dx = q[6] - q[4], dy = q[7] - q[5];
    double length = std::hypot(dx, dy);
    double high = 0.13171875, low = 0.13171875 - 0.126875;
    double ax = q[4] + low * (q[0] - q[4]), ay = q[5] + low * (q[1] - q[5]);
    double bx = q[4] + high * (q[0] - q[4]), by = q[5] + high * (q[1] - q[5]);
    out->appendFormat("{0:.3f} {1:.3f} m\n", ax, ay);
    double step = length > 0 ? h * 0.126875 / length : 0;
    // A wave without a step (no height or no length) is only its starting point.
    if (std::isfinite(step) && step > 0) {
      if (step < 1 / maxSteps) step = 1 / maxSteps;
      for (double t = 0; t < 1;) {
        t += step;
        out->appendFormat("{0:.3f} {1:.3f} l\n", bx + t * dx, by + t * dy);
        t += step;
        out->appendFormat("{0:.3f} {1:.3f} l\n", ax + t * dx, ay + t * dy);
      }
    }
    out->append("S\n");
  }
}
