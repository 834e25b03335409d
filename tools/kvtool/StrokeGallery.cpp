/*
 * Builds fixed lists of strokes and fills and turns them into either a bitmap or a PDF, so that
 * two renderers can be compared on the same geometry. A gallery is chosen by name and filled by
 * one of two builders. From there, one route converts each item to a path and draws it with the
 * rasterizer, and the other writes each item as content operators inside a minimal PDF. Both
 * routes walk the same flat point list, where a NaN shifts the x y pairs by one place, so a change
 * to that layout must be made in the builder's offset code and in both walks.
 */
#include "tools/kvtool/StrokeGallery.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

// Fills in phase 0 and black for the fields the callers leave out. op is kept as a pointer, so it
// must outlive the gallery; the callers pass string literals.
StrokeGalleryItem item(std::vector<double> points, bool closed, double width, int cap, int join,
                       std::vector<double> dash, const char* op) {
  return {std::move(points), closed, width, cap, join, std::move(dash), 0, {0, 0, 0}, op};
}

StrokeGallery cells() {
  const double C = NAN;
  StrokeGallery g;
  g.width = g.height = 240;
  int cell = 0;
  // The points of one 57-point cell (4 cells a row).
  auto at = [&](std::vector<double> p) {
    // Cells fill from left to right, then upwards: cell 5 is column 1 of row 1, so its origin is
    // (67, 67).
    double ox = 10 + (cell % 4) * 57, oy = 10 + (cell / 4) * 57;
    for (size_t i = 0; i < p.size(); i += 2) {
      if (std::isnan(p[i])) {
        // A marker takes one place, not two. Stepping back before the loop adds 2 moves on by one:
        // a NaN at index 2 leads to index 3, the x of the first control point.
        --i;
        continue;
      }
      p[i] += ox;
      p[i + 1] += oy;
    }
    // Each call claims the next cell, so inserting an item moves all later ones.
    ++cell;
    return p;
  };
  std::vector<StrokeGalleryItem>& items = g.items;
  for (int cap = 0; cap < 3; ++cap) items.push_back(item(at({8, 20, 38, 20}), false, 8, cap, 0, {}, "S"));
  for (int join = 0; join < 3; ++join) {
    items.push_back(item(at({5, 5, 40, 20, 5, 40}), false, 7, 0, join, {}, "S"));
  }
  items.push_back(item(at({5, 5, 45, 45, 5, 45, 45, 5}), true, 3, 1, 1, {6, 3}, "S"));
  items.push_back(item(at({0, 25, C, 10, 50, 40, 0, 45, 25}), false, 4, 1, 0, {}, "S"));
  // The inner square runs against the outer one, so its inside is crossed twice under the even-odd
  // rule and stays empty.
  items.push_back(item(at({5, 5, 45, 5, 45, 45, 5, 45, 5, 5, 15, 15, 15, 35, 35, 35, 35, 15, 15, 15}), true,
                       0, 0, 0, {}, "f*"));
  // The same star is filled by both rules. Its centre has winding number 2, so f* leaves it empty
  // and f in the next cell paints it.
  items.push_back(item(at({25, 0, 45, 45, 0, 15, 50, 15, 5, 45}), true, 0, 0, 0, {}, "f*"));
  items.push_back(item(at({25, 0, 45, 45, 0, 15, 50, 15, 5, 45}), true, 0, 0, 0, {}, "f"));
  items.push_back(item(at({5, 10, 45, 10, 5, 25, 45, 25, 5, 40, 45, 42}), false, 1, 0, 0, {}, "S"));
  items.push_back(item(at({5, 25, C, 5, 0, 45, 0, 45, 25}), true, 0, 0, 0, {}, "f"));
  items.push_back(item(at({5, 25, 45, 25}), false, 10, 2, 0, {10, 5, 2, 5}, "S"));
  // Thin lines: a hairline, and widths below a pixel, diagonal and straight.
  items.push_back(item(at({5, 5, 45, 45}), false, 0, 0, 0, {}, "S"));
  items.push_back(item(at({5, 10, 45, 12, C, 45, 30, 5, 30, 5, 45}), false, 0.3, 0, 0, {}, "S"));
  return g;
}

// The last column starts at x 536 and the last row at y 722; with shapes reaching 50 points
// further, the grid ends at 586 and 772, inside the 612 x 792 page.
StrokeGallery page() {
  const double C = NAN;
  StrokeGallery g;
  g.width = 612;
  g.height = 792;
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 9; ++col) {
      double x = 40 + col * 62, y = 40 + row * 62;
      // The remainders mix the styles: widths run through 0, 2.5, 5 and 7.5 by column, caps change
      // by column and joins by row, and odd rows are closed.
      StrokeGalleryItem it =
          item({x, y, x + 40, y + 10, C, x + 50, y + 30, x + 10, y + 50, x + 20, y + 20, x + 5, y + 45},
               row % 2 == 1, (col % 4) * 2.5, col % 3, row % 3, {}, "S");
      if (row % 4 == 3) {
        it.dash = {6, 3};
        it.dashPhase = 1;
      }
      // The largest values are 11 * 20 = 220 and 8 * 28 = 224, so both fit a byte; more rows or
      // columns could wrap.
      it.color[0] = (unsigned char)(row * 20);
      it.color[1] = (unsigned char)(col * 28);
      it.color[2] = 90;
      if (col % 2) it.op = row % 3 == 0 ? "B*" : "B";
      g.items.push_back(it);
    }
  }
  return g;
}

// Needs at least one point, not a marker, at the start, and six numbers after every NaN; neither
// is checked.
void toPath(const StrokeGalleryItem& it, RasterVectorPath& p) {
  const std::vector<double>& v = it.points;
  p.moveTo(v[0], v[1]);
  for (size_t i = 2; i < v.size();) {
    if (std::isnan(v[i])) {
      p.curveTo(v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5], v[i + 6]);
      i += 7;
    } else {
      p.lineTo(v[i], v[i + 1]);
      i += 2;
    }
  }
  if (it.closed) p.close(false);
}

// Every item writes its full graphics state, so nothing carries over from the item before and no
// save or restore is needed. An empty dash list gives "[] 0 d", a solid line.
std::string content(const StrokeGallery& g) {
  std::ostringstream s;
  for (const StrokeGalleryItem& it : g.items) {
    double r = it.color[0] / 255.0, gr = it.color[1] / 255.0, b = it.color[2] / 255.0;
    s << r << " " << gr << " " << b << " rg " << r << " " << gr << " " << b << " RG ";
    s << it.width << " w " << it.cap << " J " << it.join << " j [";
    for (double d : it.dash) s << d << " ";
    s << "] " << it.dashPhase << " d\n";
    const std::vector<double>& v = it.points;
    s << v[0] << " " << v[1] << " m\n";
    for (size_t i = 2; i < v.size();) {
      if (std::isnan(v[i])) {
        s << v[i + 1] << " " << v[i + 2] << " " << v[i + 3] << " " << v[i + 4] << " " << v[i + 5] << " "
          << v[i + 6] << " c\n";
        i += 7;
      } else {
        s << v[i] << " " << v[i + 1] << " l\n";
        i += 2;
      }
    }
    if (it.closed) s << "h\n";
    s << it.op << "\n";
  }
  return s.str();
}

}  // namespace

StrokeGallery StrokeGallery::named(const std::string& name) {
  if (name == "cells") return cells();
  if (name == "page") return page();
  return StrokeGallery{0, 0, {}};
}

void StrokeGallery::draw(Rasterizer& r, double dpi) const {
  double s = dpi / 72.0;
  // Scales points to pixels and turns y downwards: at 144 dpi s is 2, so y 10 on a 240-point page
  // lands on row 480 - 20 = 460.
  const double m[6] = {s, 0, 0, -s, 0, height * s};
  RasterDrawState* st = r.state;
  memcpy(st->matrix, m, sizeof(m));
  for (const StrokeGalleryItem& it : items) {
    RasterVectorPath p;
    toPath(it, p);
    st->lineWidth = it.width;
    st->lineCap = it.cap;
    st->lineJoin = it.join;
    r.setDash(it.dashPhase, it.dash.data(), (int)it.dash.size());
    memcpy(st->strokeColor, it.color, 3);
    r.setFillColor(it.color);
    // The fill comes first so that the stroke of B and B* lies on top. For a plain "f" or "B",
    // op[1] is the terminating zero, which selects the non-zero rule.
    if (it.op[0] == 'f' || it.op[0] == 'B') r.fill(&p, it.op[1] == '*');
    if (it.op[0] == 'S' || it.op[0] == 'B') r.stroke(&p);
  }
}

RasterBitmap* StrokeGallery::render(double dpi) const {
  // Rounds to the nearest pixel with halves going down: 612 points at 73 dpi are 620.5 pixels and
  // become 620. An empty gallery still gets a 1 x 1 bitmap.
  int w = (int)std::ceil(width * dpi / 72 - 0.5), h = (int)std::ceil(height * dpi / 72 - 0.5);
  RasterBitmap* bitmap = new RasterBitmap(w > 0 ? w : 1, h > 0 ? h : 1, 4, rgb8, false, true);
  Rasterizer r(bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr);
  const RasterPixelColor white = {255, 255, 255};
  r.clear(white);
  draw(r, dpi);
  return bitmap;
}

std::string StrokeGallery::pdf(int copies) const {
  if (copies < 1) copies = 1;
  std::string text = content(*this);
  std::vector<std::string> objects;
  std::string kids;
  // Objects 1 to 3 are the catalog, the page tree and the content, so pages start at 4; two copies
  // give "4 0 R 5 0 R". The push order below must match these numbers.
  for (int i = 0; i < copies; ++i) kids += std::to_string(4 + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(copies) + " >>");
  objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  char box[64];
  snprintf(box, sizeof box, "[0 0 %g %g]", width, height);
  for (int i = 0; i < copies; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Contents 3 0 R >>");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the object's number.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f\r\n";
  for (size_t off : offsets) {
    char line[24];
    // A cross-reference entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the
    // letter and CR LF.
    snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}
