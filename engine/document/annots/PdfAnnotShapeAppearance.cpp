// Markup appearances drawn as plain vector paths: boxes and ellipses, lines with their
// endings, polygons and polylines, ink, and the border of a link without MK.
#include <cmath>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/appearance/AppearanceState.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/geometry/LineGeometry.h"

// Turns the geometry entries of markup annotations and links into path operators, one function per
// family of shapes. Each function reads its colours and points, writes the colour and border
// operators, and then the path with its painting operator. That order matters, because PDF allows
// no such operators between the start of a path and its painting. Some functions also rebuild the
// annotation's bounds from the points drawn and widen them by the line width, so callers must read
// xMin to yMax afterwards.
static void appendStrokeSetup(PdfAnnot* a, AppearanceState* st);

namespace {

// An empty colour array means no colour, so it counts as a missing entry. The object found stays
// in holder, from which the caller passes it on to appendColorOp.
bool nonEmptyArray(PdfDict* d, const char* key, ScopedObject* holder) {
  d->lookup(key, holder);
  return holder->isArray() && holder->getArray()->getLength() > 0;
}

// Point i of a flat x y array when both are numbers.
bool readPoint(PdfArray* a, int i, double* x, double* y) {
  ScopedObject px, py;
  a->get(2 * i, &px);
  a->get(2 * i + 1, &py);
  // On failure x and y keep their old values, so a caller must test the result before using them.
  if (!px.isNum() || !py.isNum()) return false;
  *x = px.getNum();
  *y = py.getNum();
  return true;
}

// The points of a flat x y array, up to the first that is not a pair of numbers.
std::vector<double> readPoints(PdfArray* a) {
  std::vector<double> points;
  // A last number without a partner is dropped: 7 entries give 3 points.
  int n = a->getLength() / 2;
  double x, y;
  for (int i = 0; i < n && readPoint(a, i, &x, &y); ++i) {
    points.push_back(x);
    points.push_back(y);
  }
  return points;
}

// The endings for which drawLineAppearance may move the end of the line by one line width. An
// entry that is not a name gives false.
bool isShorteningEnding(const PdfObject& name) {
  return name.isName("Square") || name.isName("Circle") || name.isName("Diamond") ||
         name.isName("ClosedArrow");
}

}  // namespace

// Call this before the path is begun. It sets the stroke state alone; filling colours are set by
// the callers.
static void appendStrokeSetup(PdfAnnot* a, AppearanceState* st) {
  a->appendBorderStyle();
  a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} RG\n", st->r, st->g, st->b);
}

void drawBoxAppearance(PdfAnnot* a, AppearanceState* st) {
  ScopedObject ic, c;
  bool fill = nonEmptyArray(st->annotDict, "IC", &ic);
  bool stroke = nonEmptyArray(st->annotDict, "C", &c);
  if (fill) a->appendColorOp(&ic, true, 0);
  if (stroke) appendStrokeSetup(a, st);
  // Going on without either colour would reach the f operator below and fill the shape with the
  // default colour, black.
  if (!fill && !stroke) return;
  // Half the line width on each side keeps the whole stroke inside the Rect.
  double margin[4] = {st->lineWidth / 2, st->lineWidth / 2, st->lineWidth / 2, st->lineWidth / 2};
  ScopedObject rd;
  st->annotDict->lookup("RD", &rd);
  if (rd.isArray()) {
    for (int i = 0; i < 4 && i < rd.getArray()->getLength(); ++i) {
      ScopedObject item;
      rd.getArray()->get(i, &item);
      // RD adds to the half width: a line of 2 and an entry of 5 put that edge 6 units inside the
      // Rect. Entries that are missing or no numbers leave the half width alone.
      if (item.isNum()) margin[i] += item.getNum();
    }
  }
  double x0 = a->xMin + margin[0], y0 = a->yMin + margin[1], x1 = a->xMax - margin[2],
         y1 = a->yMax - margin[3];
  if (a->isSubtype("Circle")) {
    a->appendEllipse(false, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2);
  } else {
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re\n", x0, y0, x1 - x0, y1 - y0);
  }
  a->generatedContent->append(stroke && fill ? "b\n" : stroke ? "s\n" : "f\n");
}

void drawLineAppearance(PdfAnnot* a, AppearanceState* st) {
  ScopedObject c;
  if (!nonEmptyArray(st->annotDict, "C", &c)) return;
  appendStrokeSetup(a, st);
  ScopedObject l;
  st->annotDict->lookup("L", &l);
  // Stroke settings are already written at this point, but without a path they show nothing.
  if (!l.isArray() || l.getArray()->getLength() != 4) return;
  double x0, y0, x1, y1;
  // A line with a coordinate that is no number has no defined place: it is not drawn.
  if (!readPoint(l.getArray(), 0, &x0, &y0) || !readPoint(l.getArray(), 1, &x1, &y1)) return;
  double w = st->lineWidth;
  // The old bounds are dropped and start again from the first point, so that they can shrink to
  // the line as well as grow.
  a->xMin = a->xMax = x0;
  a->yMin = a->yMax = y0;
  a->includePoint(x1, y1);
  ScopedObject le;
  st->annotDict->lookup("LE", &le);
  if (le.isArray() && le.getArray()->getLength() == 2) {
    ScopedObject ic, start, end;
    bool fill = nonEmptyArray(st->annotDict, "IC", &ic);
    // Set before the line is begun; it serves the closed endings, as the line itself is just
    // stroked.
    if (fill) a->appendColorOp(&ic, true, 0);
    le.getArray()->get(0, &start);
    le.getArray()->get(1, &end);
    double angle = AngleOfVector(x1 - x0, y1 - y0);
    // The tests below use the original ends, since x0 and y0 may have moved by the time the second
    // ending is handled.
    double ox0 = x0, oy0 = y0, ox1 = x1, oy1 = y1;
    if (isShorteningEnding(start)) {
      if (ox1 > ox0) x0 += w * std::cos(angle);
      if (oy1 > oy0) y0 += w * std::sin(angle);
    }
    if (isShorteningEnding(end)) {
      if (ox1 > ox0) x1 -= w * std::cos(angle);
      if (oy1 > oy0) y1 -= w * std::sin(angle);
    }
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} m\n", x0, y0);
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} l\n", x1, y1);
    a->generatedContent->append("S\n");
    // The end being decorated is passed first and the opposite one second; swapping them for the
    // other call turns the ending round.
    a->drawLineEnding(x0, y0, x1, y1, start.isName() ? start.getName() : nullptr, fill, w);
    a->drawLineEnding(x1, y1, x0, y0, end.isName() ? end.getName() : nullptr, fill, w);
  } else {
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} m\n", x0, y0);
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} l\n", x1, y1);
    a->generatedContent->append("S\n");
  }
  // The stroke reaches half its width beyond the points; a whole width is added on each side.
  a->xMin -= w;
  a->yMin -= w;
  a->xMax += w;
  a->yMax += w;
}

void drawVertexAppearance(PdfAnnot* a, AppearanceState* st) {
  bool polygon = a->isSubtype("Polygon");
  ScopedObject ic, c;
  bool fill = nonEmptyArray(st->annotDict, "IC", &ic);
  bool stroke = nonEmptyArray(st->annotDict, "C", &c);
  if (fill) a->appendColorOp(&ic, true, 0);
  if (stroke) appendStrokeSetup(a, st);
  // An open polyline has no inside of its own, so a fill without a stroke colour is enough for a
  // polygon alone.
  if (!stroke && !(polygon && fill)) return;
  ScopedObject vertices;
  st->annotDict->lookup("Vertices", &vertices);
  if (!vertices.isArray() || vertices.getArray()->getLength() < 4) return;
  std::vector<double> p = readPoints(vertices.getArray());
  int n = (int)p.size() / 2;
  double w = st->lineWidth;
  // The length test above counts entries, not usable points: 0 0 10 followed by a name passes it
  // but yields one point.
  if (n >= 2) {
    a->xMin = a->xMax = p[0];
    a->yMin = a->yMax = p[1];
    for (int i = 0; i < n; ++i) {
      a->includePoint(p[2 * i], p[2 * i + 1]);
      a->generatedContent->appendFormat(i == 0 ? "{0:.3f} {1:.3f} m\n" : "{0:.3f} {1:.3f} l\n", p[2 * i],
                                        p[2 * i + 1]);
    }
    // A polygon is closed by its painting operator, while S leaves a polyline open.
    if (polygon) {
      a->generatedContent->append(stroke && fill ? "b\n" : stroke ? "s\n" : "f\n");
    } else {
      a->generatedContent->append("S\n");
      ScopedObject le;
      st->annotDict->lookup("LE", &le);
      if (le.isArray() && le.getArray()->getLength() == 2) {
        ScopedObject start, end;
        le.getArray()->get(0, &start);
        le.getArray()->get(1, &end);
        a->drawLineEnding(p[0], p[1], p[2], p[3], start.isName() ? start.getName() : nullptr, fill, w);
        // The last point and the one before it: with 3 points, p[4] p[5] and p[2] p[3].
        a->drawLineEnding(p[2 * n - 2], p[2 * n - 1], p[2 * n - 4], p[2 * n - 3],
                          end.isName() ? end.getName() : nullptr, fill, w);
      }
    }
  }
  if (st->fitBounds) {
    a->xMin -= 2 * w;
    a->yMin -= 2 * w;
    a->xMax += 2 * w;
    a->yMax += 2 * w;
  }
}

void drawInkAppearance(PdfAnnot* a, AppearanceState* st) {
  appendStrokeSetup(a, st);
  ScopedObject inkList;
  st->annotDict->lookup("InkList", &inkList);
  if (!inkList.isArray()) return;
  PdfArray* paths = inkList.getArray();
  double w = st->lineWidth;
  // The bounds need a pass of their own over all paths, made when the caller wants them fitted.
  if (st->fitBounds) {
    bool first = true;
    for (int k = 0; k < paths->getLength(); ++k) {
      ScopedObject path;
      paths->get(k, &path);
      if (!path.isArray()) continue;
      std::vector<double> p = readPoints(path.getArray());
      for (size_t i = 0; i + 1 < p.size(); i += 2) {
        // The flag lives across the paths, so the bounds restart at the very first point and then
        // grow over all strokes.
        if (first) {
          a->xMin = a->xMax = p[i];
          a->yMin = a->yMax = p[i + 1];
          first = false;
        }
        a->includePoint(p[i], p[i + 1]);
      }
    }
  }
  // Round joins and caps. The caps also make a path of one point visible: its line of no length is
  // painted as a dot.
  a->generatedContent->append("1 j 1 J ");
  for (int k = 0; k < paths->getLength(); ++k) {
    ScopedObject path;
    paths->get(k, &path);
    if (!path.isArray()) continue;
    std::vector<double> p = readPoints(path.getArray());
    int n = (int)p.size() / 2;
    if (n == 0) continue;
    // Smoothed through the midpoints of the segments, with the recorded points as controls.
    double ex = p[0], ey = p[1];
    a->generatedContent->appendFormat("{0:.1f} {1:.1f} m\n", ex, ey);
    // Each step is a quadratic curve from the last midpoint to the next, written as a cubic with
    // its controls two thirds of the way to the recorded point. For 0 0, 6 0, 6 6 the second step
    // starts at 3 0 and writes 5 0 6 1 6 3. Two points give a straight line instead.
    for (int i = 1; i < n && n > 2; ++i) {
      double px = p[2 * i - 2], py = p[2 * i - 1], cx = p[2 * i], cy = p[2 * i + 1];
      double mx = (px + cx) / 2, my = (py + cy) / 2;
      a->generatedContent->appendFormat("{0:.1f} {1:.1f} {2:.1f} {3:.1f} {4:.1f} {5:.1f} c\n",
                                        (ex + 2 * px) / 3, (ey + 2 * py) / 3, (mx + 2 * px) / 3,
                                        (my + 2 * py) / 3, mx, my);
      ex = mx;
      ey = my;
    }
    // The curves stop at the last midpoint; this line covers the rest of the way to the final
    // point.
    a->generatedContent->appendFormat("{0:.1f} {1:.1f} l\n", p[2 * n - 2], p[2 * n - 1]);
  }
  // One stroke paints all paths together, so crossing strokes do not add up when the appearance is
  // transparent.
  a->generatedContent->append("S\n");
  if (st->fitBounds) {
    a->xMin -= 2 * w;
    a->yMin -= 2 * w;
    a->xMax += 2 * w;
    a->yMax += 2 * w;
  }
}

void drawLinkBorderAppearance(PdfAnnot* a, AppearanceState* st) {
  // The negated test also stops at a width that is not a number.
  if (!(a->borderStyle->width > 0)) return;
  double w = st->lineWidth;
  double x0 = a->xMin + w / 2, y0 = a->yMin + w / 2, x1 = a->xMax - w / 2, y1 = a->yMax - w / 2;
  appendStrokeSetup(a, st);
  bool underline = a->borderStyle->style == 4;
  ScopedObject quads;
  st->annotDict->lookup("QuadPoints", &quads);
  if (quads.isArray() && quads.getArray()->getLength() >= 8) {
    int n = quads.getArray()->getLength() / 8;
    for (int k = 0; k < n; ++k) {
      double q[8];
      for (int i = 0; i < 8; ++i) {
        ScopedObject item;
        quads.getArray()->get(8 * k + i, &item);
        // An entry that is no number takes the lower left corner of the bounds: even places are x,
        // odd ones y.
        q[i] = item.isNum() ? item.getNum() : (i % 2 == 0 ? a->xMin : a->yMin);
      }
      a->generatedContent->append("0 J\n");
      a->generatedContent->appendFormat("{0:.3f} {1:.3f} m {2:.3f} {3:.3f} l\n", q[0], q[1], q[2], q[3]);
      // An underline strokes just the edge between the first two points; otherwise s closes the
      // outline through all four.
      if (underline) {
        a->generatedContent->append("S\n");
      } else {
        a->generatedContent->appendFormat("{0:.3f} {1:.3f} l {2:.3f} {3:.3f} l\n", q[4], q[5], q[6], q[7]);
        a->generatedContent->append("s\n");
      }
    }
    // Quadrilaterals replace the border around the rectangle, so it is not drawn as well.
    return;
  }
  a->generatedContent->append("0 J\n");
  if (underline) {
    // Full width of the bounds, but raised by half the line width so that the lower half of the
    // stroke is not cut off.
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} m {2:.3f} {3:.3f} l\n", a->xMin, y0, a->xMax, y0);
    a->generatedContent->append("S\n");
  } else {
    a->generatedContent->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re\n", x0, y0, x1 - x0, y1 - y0);
    a->generatedContent->append("s\n");
  }
}
