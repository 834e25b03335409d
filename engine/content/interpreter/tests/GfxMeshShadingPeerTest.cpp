// Mesh shadings written by Ghostscript from PostScript "shfill" read back as the PostScript
// gave them, within the quantisation of the written data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/shading/GfxGouraudTriangleShading.h"
#include "engine/content/shading/GfxPatchMeshShading.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/graphics/GfxShadingPattern.h"
#include "tests/support/GfxTestSupport.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/base/SharedObject.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

struct Point {
  double x, y;
};

// The data repeats one layout to its end: an optional flag, pointsPerItem x,y pairs, then
// colorsPerItem groups of components numbers. The counts must fit the array, as in the type 7
// case, where 1 + 16*2 + 4*3 = 45 numbers make one patch.
struct Case {
  int type;
  const char* extra;         // further shading entries
  std::vector<double> data;  // the DataSource array
  int flagged;               // 1 when each vertex or patch starts with a flag
  int components;
  int pointsPerItem;  // 1 for vertices, 12 or 16 for patches
  int colorsPerItem;  // 1 for vertices, 4 for patches
};

const double coordTolerance = 0.01;  // 24-bit coordinates over Ghostscript's range
const double colorTolerance = 1e-3;  // 16-bit components

// Puts all cases on one page, each painted by its own shfill, so a single Ghostscript run yields
// all the meshes.
std::string postScriptOf(const std::vector<Case>& cases) {
  std::string ps = "%!PS\n<< /PageSize [200 200] >> setpagedevice\n";
  for (const Case& c : cases) {
    ps +=
        "<< /ShadingType " + std::to_string(c.type) + " /ColorSpace /DeviceRGB " + c.extra + " /DataSource [";
    char buf[32];
    for (double v : c.data) {
      snprintf(buf, sizeof buf, " %g", v);
      ps += buf;
    }
    ps += " ] >> shfill\n";
  }
  return ps + "showpage\n";
}

// Splits a DataSource into its points and colours.
void sourceItems(const Case& c, std::vector<Point>* points, std::vector<std::vector<double>>* colors) {
  size_t i = 0;
  // The bound is tested once per item, so the data must hold whole items. The type 4 case has 24
  // numbers at 1 + 2 + 3 per vertex, which gives 4 points and 4 colours.
  while (i < c.data.size()) {
    if (c.flagged) ++i;
    for (int p = 0; p < c.pointsPerItem; ++p, i += 2) points->push_back({c.data[i], c.data[i + 1]});
    for (int k = 0; k < c.colorsPerItem; ++k) {
      colors->push_back(std::vector<double>(c.data.begin() + i, c.data.begin() + i + c.components));
      i += c.components;
    }
  }
}

bool closeEnough(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) <= coordTolerance && std::fabs(a.y - b.y) <= coordTolerance;
}

bool nearColor(const GfxColorValue& a, const std::vector<double>& b) {
  // Components are fixed point with 65536 standing for 1.0. The expected colour sets how many of
  // them are compared.
  for (size_t i = 0; i < b.size(); ++i)
    if (std::fabs(a.c[i] / 65536.0 - b[i]) > colorTolerance) return false;
  return true;
}

Point apply(const double* m, double x, double y) {
  // The matrix is in PDF order [a b c d e f]: m[2] carries y into x, and m[4], m[5] translate.
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// Each expected point is matched by a distinct read point.
::testing::AssertionResult sameSet(const std::vector<Point>& expected, std::vector<Point> read) {
  // The read points are a copy because each match is erased, which keeps two expected points from
  // sharing one. Read points left over are accepted. Taking the first near point is enough here,
  // as the patch points lie at least 40 apart.
  for (const Point& e : expected) {
    bool found = false;
    for (size_t i = 0; i < read.size(); ++i) {
      if (closeEnough(e, read[i])) {
        read.erase(read.begin() + i);
        found = true;
        break;
      }
    }
    if (!found) return ::testing::AssertionFailure() << "no point near " << e.x << "," << e.y;
  }
  return ::testing::AssertionSuccess();
}

TEST(MeshShadingPeerTest, GhostscriptMeshesMatchTheirPostScript) {
#ifdef _WIN32
  GTEST_SKIP() << "the peer tools run natively only";
#else
  if (!gfxtest::haveTool("gs")) GTEST_SKIP() << "gs is missing";
  gfxtest::ensureEngine();
  std::vector<Case> cases = {
      {4,
       "",
       {0, 10, 10, 1, 0, 0, 0, 150, 20, 0, 1, 0, 0, 80, 170, 0, 0, 1, 2, 180, 150, 0.5, 0.25, 0.75},
       1,
       3,
       1,
       1},
      {5,
       "/VerticesPerRow 2",
       {10, 10, 0, 0, 0, 100, 10, 1, 0, 0, 10, 100, 0, 1, 0, 100, 100, 0, 0, 1},
       0,
       3,
       1,
       1},
      {6,
       "",
       {0,   20, 20,  20, 60, 20, 100, 20, 140, 60, 140, 100, 140, 140, 140, 140, 100, 140, 60,
        140, 20, 100, 20, 60, 20, 1,   0,  0,   0,  1,   0,   0,   0,   1,   1,   1,   0},
       1,
       3,
       12,
       4},
      {7,
       "",
       {0,   30,  30,  30, 70,  30, 110, 30, 150, 70,  150, 110, 150,  150, 150,
        150, 110, 150, 70, 150, 30, 110, 30, 70,  30,  70,  70,  70,   110, 110,
        110, 110, 70,  0,  0,   0,  1,   1,  1,   0.5, 0.5, 0.5, 0.25, 0.5, 0.75},
       1,
       3,
       16,
       4},
  };
  std::string dir = testing::TempDir();
  std::string psPath = dir + "kvmesh.ps", pdfPath = dir + "kvmesh.pdf";
  {
    // The inner scope closes the stream, so the whole program is on disk before Ghostscript opens
    // it.
    std::ofstream ps(psPath);
    ps << postScriptOf(cases);
  }
  std::string output;
  ASSERT_TRUE(gfxtest::runCommand(
      "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" + pdfPath + " " + psPath, &output));
  std::string bytes = readWholeFile(pdfPath);
  FixtureTable table(bytes);
  ASSERT_TRUE(table->ok);
  CrossRefTable* xref = table.get();

  // Without this record the test would pass when no pattern is found, since the comparisons below
  // would simply not run.
  std::vector<bool> seen(cases.size(), false);
  // Walks the objects by number rather than through the page's resources. Object 0 is skipped
  // because it heads the free list.
  for (int num = 1; num < xref->size; ++num) {
    CrossRefEntry* e = xref->getEntry(num);
    if (e->type == xrefEntryFree) continue;
    PdfObject ref, obj;
    // An object inside an object stream has generation 0 by definition, so the entry's own field
    // is not used for it.
    ref.makeRef(num, e->type == xrefEntryCompressed ? 0 : e->gen);
    ref.fetch(xref, &obj);
    PdfObject kind;
    // The lookup runs only on dictionaries. PatternType 2 means a shading pattern, which is what
    // the cast to GfxShadingPattern below relies on.
    bool isPattern =
        obj.isDict() && obj.getDict()->lookup("PatternType", &kind)->isInt() && kind.getInt() == 2;
    kind.release();
    obj.release();
    if (!isPattern) continue;
    GfxPattern* parsed = GfxPattern::parse(&ref, xref);
    ASSERT_NE(parsed, nullptr);
    GfxShadingPattern* pattern = (GfxShadingPattern*)parsed;
    GfxShading* shading = pattern->shading;
    for (size_t ci = 0; ci < cases.size(); ++ci) {
      const Case& c = cases[ci];
      // Cases are paired with shadings by type alone, so each type may appear just once in the
      // list.
      if (c.type != shading->shadingType) continue;
      seen[ci] = true;
      std::vector<Point> points;
      std::vector<std::vector<double>> colors;
      sourceItems(c, &points, &colors);
      if (c.type <= 5) {
        GfxGouraudTriangleShading* mesh = (GfxGouraudTriangleShading*)shading;
        // Must be an ASSERT, as the loop indexes points and colors by vertex. In the type 4 case
        // the fourth vertex has flag 2 and reuses an edge of the first triangle, yet 4 vertices
        // are expected, not 6.
        ASSERT_EQ(mesh->nVertices, (int)points.size()) << "type " << c.type;
        for (int v = 0; v < mesh->nVertices; ++v) {
          // The pattern matrix takes the stored coordinates back to the page space in which the
          // PostScript gave them.
          Point p = apply(pattern->matrix, mesh->vertices[v].x, mesh->vertices[v].y);
          EXPECT_TRUE(closeEnough(p, points[v]))
              << "type " << c.type << " vertex " << v << ": " << p.x << "," << p.y;
          EXPECT_TRUE(nearColor(mesh->vertices[v].color, colors[v])) << "type " << c.type;
        }
      } else {
        GfxPatchMeshShading* mesh = (GfxPatchMeshShading*)shading;
        ASSERT_EQ(mesh->nPatches, 1) << "type " << c.type;
        const GfxShadingPatch& patch = mesh->patches[0];
        // The source lists points around the boundary while the patch holds a 4x4 grid, so they
        // are compared as sets. For type 6 the source has 12 points and the 4 surplus grid points
        // go unchecked.
        std::vector<Point> read;
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) read.push_back(apply(pattern->matrix, patch.x[i][j], patch.y[i][j]));
        EXPECT_TRUE(sameSet(points, read)) << "type " << c.type;
        // The corner colours, in any corner order.
        for (const std::vector<double>& want : colors) {
          // A corner may match more than one wanted colour, but the four colours of each patch
          // differ, so all four corners are needed to satisfy them.
          bool found = false;
          for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) found = found || nearColor(patch.color[i][j], want);
          EXPECT_TRUE(found) << "type " << c.type;
        }
      }
    }
    // The shading is reached through the pattern, so the reference is dropped after the last
    // comparison.
    ReleaseSharedObject(parsed);
  }
  for (size_t ci = 0; ci < cases.size(); ++ci) EXPECT_TRUE(seen[ci]) << "type " << cases[ci].type;
  remove(psPath.c_str());
  remove(pdfPath.c_str());
#endif
}

}  // namespace
