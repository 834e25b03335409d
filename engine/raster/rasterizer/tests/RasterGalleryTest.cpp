// A gallery of strokes and fills (caps, joins, dashes, even-odd, thin lines, curves) drawn
// by the rasterizer and, from the same paths in a PDF, by mutool; the two greyscale pages
// must agree within a small share of pixels. Skips when mutool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/raster/rasterizer/RasterBitmap.h"
#include "engine/raster/rasterizer/Rasterizer.h"
#include "engine/raster/rasterizer/RasterVectorPath.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

// Turns one list of shapes into two renderings and counts the pixels where they disagree.
// gallery() lays the shapes out on a grid; for each, toPath feeds the rasterizer while toContent
// writes the same points and line settings as PDF operators. The two walk the point list with the
// same marker rule, so a change to the encoding must be made in both and in gallery()'s offset
// loop. readPgm then loads the other renderer's page for a pixel by pixel comparison.
const int kSize = 240;

// cap and join go unchanged to both renderers, so they use PDF's numbers. The first pair must be a
// real point, since both walkers start the path there before looking for markers. An empty dash
// means a solid line.
struct Item {
  std::vector<double> pts;  // x y pairs; a NaN x marks a curve: the next three pairs
  bool closed;
  double width;
  int cap, join;
  std::vector<double> dash;
  const char* op;  // "S", "f" or "f*"
};

std::vector<Item> gallery() {
  const double C = NAN;
  std::vector<Item> items;
  int cell = 0;
  // Moves a shape into the next cell, four to a row and 57 units apart: cell 5 gets the offset
  // (67, 67). Each call advances the cell, so the order of the items fixes their places.
  auto at = [&](std::vector<double> p) {
    double ox = 10 + (cell % 4) * 57, oy = 10 + (cell / 4) * 57;
    for (size_t i = 0; i < p.size(); i += 2) {
      if (std::isnan(p[i])) {
        // A marker takes one slot, not two: stepping back before the loop adds 2 lands on the x
        // just after it, which keeps the pairs aligned.
        --i;
        continue;
      }
      p[i] += ox;
      p[i + 1] += oy;
    }
    ++cell;
    return p;
  };
  for (int cap = 0; cap < 3; ++cap) {
    items.push_back({at({8, 20, 38, 20}), false, 8, cap, 0, {}, "S"});
  }
  for (int join = 0; join < 3; ++join) {
    items.push_back({at({5, 5, 40, 20, 5, 40}), false, 7, 0, join, {}, "S"});
  }
  items.push_back({at({5, 5, 45, 45, 5, 45, 45, 5}), true, 3, 1, 1, {6, 3}, "S"});
  items.push_back({at({0, 25, C, 10, 50, 40, 0, 45, 25}), false, 4, 1, 0, {}, "S"});
  items.push_back({at({5, 5, 45, 5, 45, 45, 5, 45, 5, 5, 15, 15, 15, 35, 35, 35, 35, 15, 15, 15}),
                   true, 0, 0, 0, {}, "f*"});
  // The same star under both fill rules: its centre has winding number 2, so it is hollow with f*
  // and filled with f.
  items.push_back({at({25, 0, 45, 45, 0, 15, 50, 15, 5, 45}), true, 0, 0, 0, {}, "f*"});
  items.push_back({at({25, 0, 45, 45, 0, 15, 50, 15, 5, 45}), true, 0, 0, 0, {}, "f"});
  items.push_back({at({5, 10, 45, 10, 5, 25, 45, 25, 5, 40, 45, 42}), false, 1, 0, 0, {}, "S"});
  items.push_back({at({5, 25, C, 5, 0, 45, 0, 45, 25}), true, 0, 0, 0, {}, "f"});
  items.push_back({at({5, 25, 45, 25}), false, 10, 2, 0, {10, 5, 2, 5}, "S"});
  return items;
}

void toPath(const Item& it, RasterVectorPath& p) {
  const std::vector<double>& v = it.pts;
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

// Writes every line setting for each item because nothing saves or restores the graphics state: a
// setting left out would carry over from the item before.
std::string toContent(const Item& it) {
  std::ostringstream s;
  s << it.width << " w " << it.cap << " J " << it.join << " j [";
  for (double d : it.dash) s << d << " ";
  s << "] 0 d\n";
  const std::vector<double>& v = it.pts;
  s << v[0] << " " << v[1] << " m\n";
  for (size_t i = 2; i < v.size();) {
    if (std::isnan(v[i])) {
      s << v[i + 1] << " " << v[i + 2] << " " << v[i + 3] << " " << v[i + 4] << " " << v[i + 5]
        << " " << v[i + 6] << " c\n";
      i += 7;
    } else {
      s << v[i] << " " << v[i + 1] << " l\n";
      i += 2;
    }
  }
  if (it.closed) s << "h\n";
  s << it.op << "\n";
  return s.str();
}

bool readPgm(const std::string& file, int& w, int& h, std::vector<unsigned char>& data) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxval;
  if (!(in >> magic >> w >> h >> maxval) || magic != "P5" || maxval != 255) return false;
  // Drops the single whitespace byte after the header; skipping more could swallow pixels whose
  // value looks like a space.
  in.get();
  data.resize((size_t)w * h);
  return (bool)in.read((char*)data.data(), (std::streamsize)data.size());
}

}  // namespace

TEST(RasterGallery, AgreesWithMutool) {
  if (!haveTool("mutool")) GTEST_SKIP() << "mutool not installed";
  TestTempDir dir;
  // KAVIRO_GALLERY_DIR keeps both pages for a look.
  const char* keep = std::getenv("KAVIRO_GALLERY_DIR");
  std::vector<Item> items = gallery();

  // Ours: PDF user space (y up) on a 240 x 240 page at 72 dpi, anti-aliased.
  RasterBitmap bitmap(kSize, kSize, 1, mono8, false, true);
  Rasterizer r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr, nullptr);
  const RasterPixelColor white = {255, 255, 255};
  r.clear(white);
  // Flips y, as bitmap rows run downwards: y = 10 in user space becomes 240 - 10 = 230.
  const double m[6] = {1, 0, 0, -1, 0, kSize};
  memcpy(r.state->matrix, m, sizeof(m));
  std::string content;
  for (const Item& it : items) {
    RasterVectorPath p;
    toPath(it, p);
    r.state->lineWidth = it.width;
    r.state->lineCap = it.cap;
    r.state->lineJoin = it.join;
    r.setDash(0, it.dash.data(), (int)it.dash.size());
    if (it.op[0] == 'S') {
      r.stroke(&p);
    } else {
      r.fill(&p, std::strcmp(it.op, "f*") == 0);
    }
    content += toContent(it);
  }
  {
    std::ofstream out(dir.path("ours.pgm"), std::ios::binary);
    out << "P5\n" << kSize << " " << kSize << "\n255\n";
    // Writes the pixels as one block, which relies on rows of exactly kSize bytes; the comparison
    // below indexes them the same way.
    out.write((const char*)bitmap.data, (std::streamsize)kSize * kSize);
  }

  std::ostringstream pdf;
  pdf << "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
      << "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>> endobj\n"
      << "3 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 " << kSize << " " << kSize
      << "] /Contents 4 0 R>> endobj\n"
      << "4 0 obj <</Length " << content.size() << ">> stream\n"
      << content << "endstream endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
  std::string pdfFile = dir.write("gallery.pdf", pdf.str());
  std::string peer = dir.path("peer.pgm");
  ASSERT_TRUE(runCommand("mutool draw -q -r 72 -c gray -o " + shellQuote(peer) + " " +
                         shellQuote(pdfFile) + " 1 2>/dev/null"));
  int w, h;
  std::vector<unsigned char> theirs;
  ASSERT_TRUE(readPgm(peer, w, h, theirs));
  ASSERT_EQ(w, kSize);
  ASSERT_EQ(h, kSize);
  // Edges are anti-aliased differently (our coverage is conservative); a pixel counts as
  // different when the two greys are more than 96 apart.
  int differ = 0, inked = 0;
  for (int i = 0; i < kSize * kSize; ++i) {
    if (std::abs(bitmap.data[i] - theirs[i]) > 96) ++differ;
    if (theirs[i] < 128) ++inked;
  }
  std::printf("gallery: %d of %d inked pixels differ from mutool by more than 96\n", differ, inked);
  // Guards against a nearly blank reference page, which would leave too little ink to judge by.
  EXPECT_GT(inked, 3000);
  if (keep) {
    runCommand("cp " + shellQuote(dir.path("ours.pgm")) + " " + shellQuote(peer) + " " +
               shellQuote(keep));
  }
  // The limit is a twentieth of the inked pixels in integer division: 3001 inked gives 150, so at
  // most 149 may differ.
  EXPECT_LT(differ, inked / 20) << "differing pixels of " << inked << " inked; see "
                                << dir.path("ours.pgm");
}
