// Annotation geometry editing: moving, fitting into a box, reading and replacing the point
// lists of each subtype (QuadPoints, Vertices, L, InkList) and the rectangle.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/MediaSubtitleInfo.h"

// Reads and edits the shape of an annotation, which lives in two places: a point list in its
// dictionary and the rectangle in xMin to yMax, mirrored in Rect. geometryShape tells which entry
// holds the points, and the methods branch on it. Edits go to the annotation and the dictionary
// passed in together, so that dictionary must describe this annotation. A link's quads are also
// copied into its border style, and a screen may take its points from subtitles. Nothing here
// rebuilds the appearance.
static int geometryShape(const PdfAnnot* a);
static void boxMargins(const PdfAnnot* a, PdfDict* annotDict, double* margin, bool exactlyFour,
                       bool numericOnly);
static void refreshLinkQuads(PdfAnnot* a, const std::vector<double>& quads, bool onlyWhenSameCount);
static void writeRectIfChanged(PdfAnnot* a, PdfDict* annotDict, const double* before);
static bool getSubtitleBounds(PdfAnnot* a, double* x0, double* y0, double* x1, double* y1);
static int getSubtitlePoints(PdfAnnot* a, double* buffer);

namespace {

// Quads and redact both keep QuadPoints, but a redaction without a quad falls back to its
// rectangle. A box has no point list: its shape is the rectangle less the margins. The value
// travels as int because geometryShape is declared ahead of this enum.
enum class Shape { quads, redact, vertices, line, ink, box, other };

// Values of a flat number array up to the first group of size numbers with a non-number.
std::vector<double> readGroups(const PdfObject& a, int size) {
  std::vector<double> v;
  if (!a.isArray()) return v;
  int groups = a.getArray()->getLength() / size;
  for (int k = 0; k < groups; ++k) {
    // Room for the largest group, a quad of eight numbers, so size must not exceed 8. A short
    // group at the end is not read: ten numbers in groups of eight give eight.
    double g[8];
    for (int i = 0; i < size; ++i) {
      ScopedObject item;
      a.getArray()->get(k * size + i, &item);
      if (!item.isNum()) return v;
      g[i] = item.getNum();
    }
    v.insert(v.end(), g, g + size);
  }
  return v;
}

int arrayLength(const PdfObject& a) { return a.isArray() ? a.getArray()->getLength() : 0; }

void moveAll(std::vector<double>* v, double dx, double dy) {
  for (size_t i = 0; i + 1 < v->size(); i += 2) {
    (*v)[i] += dx;
    (*v)[i + 1] += dy;
  }
}

bool boundsOf(const std::vector<double>& v, double* box) {
  if (v.size() < 2) return false;
  box[0] = box[2] = v[0];
  box[1] = box[3] = v[1];
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    box[0] = std::fmin(box[0], v[i]);
    box[2] = std::fmax(box[2], v[i]);
    box[1] = std::fmin(box[1], v[i + 1]);
    box[3] = std::fmax(box[3], v[i + 1]);
  }
  return true;
}

void setArray(PdfDict* d, const char* key, const std::vector<double>& v) {
  ScopedObject a;
  makeRealArray(&a, v.data(), (int)v.size());
  d->set(key, &a);
}

}  // namespace

static int geometryShape(const PdfAnnot* a) {
  static const char* const quadTypes[] = {"Highlight", "Underline", "Squiggly",
                                          "StrikeOut", "Link",      "Screen"};
  for (const char* t : quadTypes) {
    if (a->isSubtype(t)) return (int)Shape::quads;
  }
  if (a->isSubtype("Redact")) return (int)Shape::redact;
  if (a->isSubtype("Polygon") || a->isSubtype("PolyLine")) return (int)Shape::vertices;
  if (a->isSubtype("Line")) return (int)Shape::line;
  if (a->isSubtype("Ink")) return (int)Shape::ink;
  if (a->isSubtype("Square") || a->isSubtype("Circle") || a->isSubtype("FreeText") ||
      a->isSubtype("RectScrap")) {
    return (int)Shape::box;
  }
  // Text, stamps and carets, among others, end here: moveBy still moves their rectangle, but they
  // have no points to fit or read.
  return (int)Shape::other;
}

// Gives the distance from the rectangle to the shape inside it, left, bottom, right, top: half the
// line width plus RD. A width of 2 and an RD of 3 3 3 3 make 4 on each side. A missing width
// counts as 1, but as 0 for free text, matching its recipe. exactlyFour ignores an RD of any other
// length.
static void boxMargins(const PdfAnnot* a, PdfDict* annotDict, double* margin, bool exactlyFour,
                       bool numericOnly) {
  double w = a->borderStyle->width;
  if (!(w > 0)) w = a->isSubtype("FreeText") ? 0 : 1;
  for (int i = 0; i < 4; ++i) margin[i] = w / 2;
  ScopedObject rd;
  annotDict->lookup("RD", &rd);
  if (!rd.isArray() || (exactlyFour && rd.getArray()->getLength() != 4)) return;
  int taken = 0;
  for (int i = 0; i < rd.getArray()->getLength() && taken < 4; ++i) {
    ScopedObject item;
    rd.getArray()->get(i, &item);
    if (item.isNum()) margin[taken] += item.getNum();
    // With numericOnly a non-number is passed over and the next number takes its side; otherwise
    // it uses up the side, which keeps the plain half width. A name followed by 5 puts the 5 on
    // the left in the first case, on the bottom in the second.
    if (item.isNum() || !numericOnly) ++taken;
  }
}

// The border style holds a copy of the quads that has to follow QuadPoints. With onlyWhenSameCount
// a list of another length than the copy leaves it alone; an empty list does so in either case.
static void refreshLinkQuads(PdfAnnot* a, const std::vector<double>& quads, bool onlyWhenSameCount) {
  if (!a->isSubtype("Link")) return;
  int count = (int)quads.size() / 8;
  if (onlyWhenSameCount && count != a->borderStyle->quadCount) return;
  if (count < 1) return;
  free(a->borderStyle->quads);
  a->borderStyle->quads = (double*)memAllocArray(count * 8, (int)sizeof(double));
  memcpy(a->borderStyle->quads, quads.data(), sizeof(double) * 8 * (size_t)count);
  a->borderStyle->quadCount = count;
}

static void writeRectIfChanged(PdfAnnot* a, PdfDict* annotDict, const double* before) {
  if (a->xMin == before[0] && a->yMin == before[1] && a->xMax == before[2] && a->yMax == before[3]) return;
  double rect[4] = {a->xMin, a->yMin, a->xMax, a->yMax};
  ScopedObject array;
  makeRealArray(&array, rect, 4);
  annotDict->set("Rect", &array);
}

int PdfAnnot::moveBy(PdfDict* annotDict, double dx, double dy) {
  double before[4] = {xMin, yMin, xMax, yMax};
  Shape shape = (Shape)geometryShape(this);
  ScopedObject list;
  if (shape == Shape::quads || shape == Shape::redact) {
    annotDict->lookup("QuadPoints", &list);
    // A redaction with fewer than eight numbers has no quad and moves by its rectangle alone.
    if (list.isArray() && (shape == Shape::quads || arrayLength(list) >= 8)) {
      std::vector<double> q = readGroups(list, 8);
      moveAll(&q, dx, dy);
      setArray(annotDict, "QuadPoints", q);
      refreshLinkQuads(this, q, true);
    }
  } else if (shape == Shape::vertices) {
    annotDict->lookup("Vertices", &list);
    if (list.isArray()) {
      std::vector<double> v = readGroups(list, 2);
      moveAll(&v, dx, dy);
      setArray(annotDict, "Vertices", v);
    }
  } else if (shape == Shape::line) {
    annotDict->lookup("L", &list);
    std::vector<double> l = readGroups(list, 2);
    // Only a plain pair of end points is moved; an L of any other make is left as stored.
    if (arrayLength(list) == 4 && l.size() == 4) {
      moveAll(&l, dx, dy);
      setArray(annotDict, "L", l);
    }
  } else if (shape == Shape::ink) {
    annotDict->lookup("InkList", &list);
    if (list.isArray()) {
      ScopedObject paths;
      paths.makeArray(xref);
      for (int k = 0; k < list.getArray()->getLength(); ++k) {
        ScopedObject path;
        list.getArray()->get(k, &path);
        // A new list is built, and entries that are not paths are left out of it.
        if (!path.isArray()) continue;
        std::vector<double> p = readGroups(path, 2);
        moveAll(&p, dx, dy);
        PdfObject a;
        makeRealArray(&a, p.data(), (int)p.size());
        paths.getArray()->add(&a);
      }
      annotDict->set("InkList", &paths);
    }
  }
  xMin += dx;
  xMax += dx;
  yMin += dy;
  yMax += dy;
  writeRectIfChanged(this, annotDict, before);
  return 1;
}

// Stretches the points so that the shape itself fills the given box, whose corners may come in any
// order; the rectangle may end up larger, to take in the line or margins. Returns 0 only for
// shapes that have neither points nor margins.
int PdfAnnot::fitGeometryToRect(PdfDict* annotDict, double ax, double ay, double bx, double by) {
  double x0 = std::fmin(ax, bx), x1 = std::fmax(ax, bx), y0 = std::fmin(ay, by), y1 = std::fmax(ay, by);
  double W = x1 - x0, H = y1 - y0;
  double before[4] = {xMin, yMin, xMax, yMax};
  Shape shape = (Shape)geometryShape(this);
  double w = borderStyle->width > 0 ? borderStyle->width : 1;
  if (shape == Shape::box) {
    double m[4];
    boxMargins(this, annotDict, m, false, false);
    // With a line of 2 and no RD, a target of 10 10 50 50 gives a rectangle of 9 9 51 51.
    xMin = x0 - m[0];
    yMin = y0 - m[1];
    xMax = x1 + m[2];
    yMax = y1 + m[3];
    writeRectIfChanged(this, annotDict, before);
    return 1;
  }
  if (shape == Shape::other) return 0;

  const char* key = shape == Shape::vertices ? "Vertices"
                    : shape == Shape::line   ? "L"
                    : shape == Shape::ink    ? "InkList"
                                             : "QuadPoints";
  ScopedObject list;
  annotDict->lookup(key, &list);
  int length = arrayLength(list);
  // Every point list of the annotation, one vector per path.
  std::vector<std::vector<double>> paths;
  bool usable;
  if (shape == Shape::ink) {
    usable = list.isArray();
    for (int k = 0; usable && k < length; ++k) {
      ScopedObject path;
      list.getArray()->get(k, &path);
      if (path.isArray()) paths.push_back(readGroups(path, 2));
    }
  } else if (shape == Shape::line) {
    paths.push_back(readGroups(list, 2));
    usable = length == 4 && paths[0].size() == 4;
  } else if (shape == Shape::vertices) {
    paths.push_back(readGroups(list, 2));
    usable = length > 3;
  } else {
    paths.push_back(readGroups(list, 8));
    usable = length >= 8;
  }
  if (shape == Shape::redact && !usable) {
    // The 0.75 is the same edge that getGeometryBounds takes off again, so the target reads back
    // unchanged.
    xMin = x0 - 0.75;
    yMin = y0 - 0.75;
    xMax = x1 + 0.75;
    yMax = y1 + 0.75;
    writeRectIfChanged(this, annotDict, before);
    return 1;
  }
  if (!usable) {
    writeRectIfChanged(this, annotDict, before);
    return 1;
  }
  std::vector<double> all;
  for (auto& p : paths) all.insert(all.end(), p.begin(), p.end());
  double old[4];
  bool mapped = (shape != Shape::vertices || all.size() >= 4) && boundsOf(all, old);
  if (mapped) {
    // A flat list has no extent to scale, so the factor is 1 and nothing is divided by zero. With
    // points from 10 to 30 and a target from 100 to 140 the factor is 2, and 20 moves to 120.
    double sx = old[2] - old[0] != 0 ? W / (old[2] - old[0]) : 1;
    double sy = old[3] - old[1] != 0 ? H / (old[3] - old[1]) : 1;
    all.clear();
    for (auto& p : paths) {
      for (size_t i = 0; i + 1 < p.size(); i += 2) {
        p[i] = (p[i] - old[0]) * sx + x0;
        p[i + 1] = (p[i + 1] - old[1]) * sy + y0;
      }
      all.insert(all.end(), p.begin(), p.end());
    }
    if (shape == Shape::ink) {
      ScopedObject inkList;
      inkList.makeArray(xref);
      for (auto& p : paths) {
        PdfObject a;
        makeRealArray(&a, p.data(), (int)p.size());
        inkList.getArray()->add(&a);
      }
      annotDict->set("InkList", &inkList);
    } else {
      setArray(annotDict, key, paths[0]);
    }
    double box[4];
    // Measured from the moved points because a flat list stays flat: a level line fitted to 0 0 40
    // 20 spans 0 0 40 0.
    boundsOf(all, box);
    xMin = box[0];
    yMin = box[1];
    xMax = box[2];
    yMax = box[3];
    if (shape == Shape::quads) refreshLinkQuads(this, paths[0], true);
  }
  bool grows = shape == Shape::vertices || ((shape == Shape::line || shape == Shape::ink) && mapped);
  if (grows) {
    xMin -= 2 * w;
    yMin -= 2 * w;
    xMax += 2 * w;
    yMax += 2 * w;
  }
  writeRectIfChanged(this, annotDict, before);
  return 1;
}

// Measures the shape without its line or margins. If a point list holds no number, the outputs
// keep the values the caller put in, while the result is still 1.
int PdfAnnot::getGeometryBounds(PdfDict* annotDict, double* x0, double* y0, double* x1, double* y1) {
  Shape shape = (Shape)geometryShape(this);
  // Subtitles on the annotation's page take precedence over its QuadPoints.
  if (isSubtype("Screen") && getSubtitleBounds(this, x0, y0, x1, y1)) return 1;
  if (shape == Shape::box) {
    double m[4];
    boxMargins(this, annotDict, m, true, false);
    *x0 = xMin + m[0];
    *y0 = yMin + m[1];
    *x1 = xMax - m[2];
    *y1 = yMax - m[3];
    return 1;
  }
  if (shape == Shape::other) return 0;
  ScopedObject list;
  const char* key = shape == Shape::vertices ? "Vertices"
                    : shape == Shape::line   ? "L"
                    : shape == Shape::ink    ? "InkList"
                                             : "QuadPoints";
  annotDict->lookup(key, &list);
  if (shape == Shape::redact && arrayLength(list) <= 7) {
    *x0 = xMin + 0.75;
    *y0 = yMin + 0.75;
    *x1 = xMax - 0.75;
    *y1 = yMax - 0.75;
    return 1;
  }
  // Shared by all calls of bound, so the paths of an ink drawing add up to one box, and the first
  // number on each axis starts it.
  bool haveX = false, haveY = false;
  auto bound = [&](const PdfObject& a) {
    for (int i = 0; i < arrayLength(a); ++i) {
      ScopedObject item;
      a.getArray()->get(i, &item);
      if (!item.isNum()) continue;
      double v = item.getNum();
      if (i % 2 == 0) {
        if (!haveX || v < *x0) *x0 = v;
        if (!haveX || v > *x1) *x1 = v;
        haveX = true;
      } else {
        if (!haveY || v < *y0) *y0 = v;
        if (!haveY || v > *y1) *y1 = v;
        haveY = true;
      }
    }
  };
  if (shape == Shape::ink) {
    for (int k = 0; k < arrayLength(list); ++k) {
      ScopedObject path;
      list.getArray()->get(k, &path);
      bound(path);
    }
  } else {
    bound(list);
  }
  return 1;
}

int PdfAnnot::getPathCount(PdfDict* annotDict) const {
  if (isSubtype("Ink")) {
    ScopedObject list;
    annotDict->lookup("InkList", &list);
    return arrayLength(list);
  }
  static const char* const single[] = {"Highlight", "Underline", "Squiggly", "StrikeOut",
                                       "Line",      "PolyLine",  "Polygon",  "Square",
                                       "Circle",    "Redact",    "RectScrap"};
  for (const char* t : single) {
    if (isSubtype(t)) return 1;
  }
  if (isSubtype("Link") || isSubtype("Screen")) {
    ScopedObject quads;
    annotDict->lookup("QuadPoints", &quads);
    return arrayLength(quads) >= 8 ? 1 : 0;
  }
  return 0;
}

// Returns the number of points, each taking two doubles. With a null buffer nothing is copied, so
// a caller can ask for the count first and then pass room for twice that many doubles.
int PdfAnnot::getPathPoints(PdfDict* annotDict, int index, double* buffer) {
  if (isSubtype("Screen")) {
    int n = getSubtitlePoints(this, buffer);
    if (n > 0) return n;
  }
  Shape shape = (Shape)geometryShape(this);
  if (shape == Shape::box) {
    double m[4];
    boxMargins(this, annotDict, m, false, true);
    if (buffer) {
      buffer[0] = xMin + m[0];
      buffer[1] = yMin + m[1];
      buffer[2] = xMax - m[2];
      buffer[3] = yMax - m[3];
    }
    return 2;
  }
  if (shape == Shape::other) return 0;
  ScopedObject list, path;
  const char* key = shape == Shape::vertices ? "Vertices"
                    : shape == Shape::line   ? "L"
                    : shape == Shape::ink    ? "InkList"
                                             : "QuadPoints";
  annotDict->lookup(key, &list);
  const PdfObject* points = &list;
  if (shape == Shape::ink) {
    int count = arrayLength(list);
    if (count == 0) return 0;
    // An index out of range is drawn to the nearest path.
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    list.getArray()->get(index, &path);
    points = &path;
  }
  int length = arrayLength(*points);
  if (length < 2) return 0;
  if (buffer) {
    // An odd number at the end is dropped: five numbers copy four and count as two points. A
    // non-number becomes 0 so that later points keep their places.
    for (int i = 0; i < length / 2 * 2; ++i) {
      ScopedObject item;
      points->getArray()->get(i, &item);
      buffer[i] = item.isNum() ? item.getNum() : 0;
    }
  }
  return length / 2;
}

// points holds count pairs. The list shapes leave the rectangle alone, whereas boxes and
// redactions of two or three points store nothing but the rectangle. replace matters only for ink,
// where false adds a path to the existing ones.
int PdfAnnot::setPathPoints(PdfDict* annotDict, const double* points, int count, bool replace) {
  if (count < 0) count = 0;
  std::vector<double> v(points, points + 2 * (size_t)count);
  Shape shape = (Shape)geometryShape(this);
  switch (shape) {
    case Shape::ink: {
      ScopedObject list;
      annotDict->lookup("InkList", &list);
      ScopedObject path;
      makeRealArray(&path, v.data(), (int)v.size());
      if (replace || !list.isArray()) {
        ScopedObject inkList;
        inkList.makeArray(xref);
        inkList.getArray()->add(&path);
        annotDict->set("InkList", &inkList);
      } else {
        // The list may be shared with the document's copy: the new path goes into a new list.
        ScopedObject inkList;
        inkList.makeArray(xref);
        for (int i = 0; i < list.getArray()->getLength(); ++i) {
          PdfObject item;
          list.getArray()->getRaw(i, &item);
          inkList.getArray()->add(&item);
        }
        inkList.getArray()->add(&path);
        annotDict->set("InkList", &inkList);
      }
      return 1;
    }
    case Shape::quads:
      setArray(annotDict, "QuadPoints", v);
      // Four points make a quad, so nine points refresh two quads. The count may differ from the
      // copy's here, hence the false.
      if (count >= 4)
        refreshLinkQuads(this, std::vector<double>(v.begin(), v.begin() + count / 4 * 8), false);
      return 1;
    case Shape::line:
      setArray(annotDict, "L", v);
      return 1;
    case Shape::vertices:
      setArray(annotDict, "Vertices", v);
      return 1;
    case Shape::box: {
      if (count < 2) return 0;
      double m[4];
      boxMargins(this, annotDict, m, false, false);
      double x0 = std::fmin(v[0], v[2]), x1 = std::fmax(v[0], v[2]);
      double y0 = std::fmin(v[1], v[3]), y1 = std::fmax(v[1], v[3]);
      // The margins go back on, so the corners given are those of the shape, not of the rectangle.
      return setRect(annotDict, x0 - m[0], y0 - m[1], x1 + m[2], y1 + m[3]);
    }
    case Shape::redact:
      if (count > 3) {
        setArray(annotDict, "QuadPoints", v);
        return 1;
      }
      // Two or three points are too few for a quad; the first two are taken as opposite corners.
      if (count < 2) return 0;
      return setRect(annotDict, std::fmin(v[0], v[2]) - 0.75, std::fmin(v[1], v[3]) - 0.75,
                     std::fmax(v[0], v[2]) + 0.75, std::fmax(v[1], v[3]) + 0.75);
    default:
      return 0;
  }
}

// Any two opposite corners will do. Point lists are not adjusted.
int PdfAnnot::setRect(PdfDict* annotDict, double ax, double ay, double bx, double by) {
  double before[4] = {xMin, yMin, xMax, yMax};
  xMin = std::fmin(ax, bx);
  xMax = std::fmax(ax, bx);
  yMin = std::fmin(ay, by);
  yMax = std::fmax(ay, by);
  writeRectIfChanged(this, annotDict, before);
  return 1;
}

// The points of a screen's subtitle entries on its own page (a media annotation that places
// its subtitles over the page), counted or copied into buffer.
static int subtitlePointsOnPage(PdfAnnot* a, double* buffer) {
  LinkAction* action = a->getAction(nullptr);
  int count = action ? GetMediaSubtitleCount(action) : 0;
  int points = 0;
  for (int i = 0; i < count; ++i) {
    MediaSubtitleInfo* info = LinkAction::GetSubtitle(action, i);
    if (!info || info->page != a->pageNum || !info->points) continue;
    // points counts pairs, so the next entry starts at twice that offset. The buffer must have the
    // size that a first call with null reported.
    if (buffer) memcpy(buffer + 2 * points, info->points, sizeof(double) * 2 * (size_t)info->pointCount);
    points += info->pointCount;
  }
  return points;
}

static bool getSubtitleBounds(PdfAnnot* a, double* x0, double* y0, double* x1, double* y1) {
  // Counted first to size the vector. Without subtitles the outputs stay untouched and
  // getGeometryBounds goes on to QuadPoints.
  int n = subtitlePointsOnPage(a, nullptr);
  if (n == 0) return false;
  std::vector<double> p(2 * (size_t)n);
  subtitlePointsOnPage(a, p.data());
  double box[4];
  boundsOf(p, box);
  *x0 = box[0];
  *y0 = box[1];
  *x1 = box[2];
  *y1 = box[3];
  return true;
}

static int getSubtitlePoints(PdfAnnot* a, double* buffer) { return subtitlePointsOnPage(a, buffer); }
