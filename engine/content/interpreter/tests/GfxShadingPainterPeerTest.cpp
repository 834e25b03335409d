// The painters on shadings written by Ghostscript (PostScript shfill turned into PDF at test
// time): every type is parsed from the file, painted to the end, and its pieces stay on the
// page the shadings were drawn on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/PdfFixture.h"
#include "tests/support/ShadingPainterSupport.h"
#include "platform/os/Process.h"

using namespace shadingtest;

namespace {

// One shading of each type, all inside the page (0, 0) to (595, 842), none extended.
const char* shadingsPostScript = R"(%!PS
<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [100 0 0 100 50 650]
   /Function << /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8
                /DataSource <ff000000ff000000ffffff00> >> >> shfill
<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [200 650 300 700]
   /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> shfill
<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [400 700 5 420 710 60]
   /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 1] /N 1 >> >> shfill
<< /ShadingType 4 /ColorSpace /DeviceRGB
   /DataSource [0 50 400 1 0 0  0 150 400 0 1 0  0 100 500 0 0 1  1 200 480 1 1 0] >> shfill
<< /ShadingType 5 /ColorSpace /DeviceRGB /VerticesPerRow 2
   /DataSource [250 400 1 0 0  350 400 0 1 0  250 500 0 0 1  350 500 1 1 1] >> shfill
<< /ShadingType 6 /ColorSpace /DeviceRGB
   /DataSource [0 50 100 80 90 110 80 150 100 150 130 160 170 150 200 110 210 80 190 50 200 60 170 40 130
                1 0 0  0 1 0  0 0 1  1 1 0] >> shfill
<< /ShadingType 7 /ColorSpace /DeviceRGB
   /DataSource [0 300 100 330 90 360 110 400 100 400 130 410 170 400 200 360 210 330 190 300 200 310 170 290 130
                330 130 360 130 360 170 330 170
                0 1 1  1 0 1  1 1 0  0 0 0] >> shfill
showpage
)";

struct TempPath {
  std::string path;
  explicit TempPath(const char* suffix) {
    path = testing::TempDir() + "kvshpaint" + std::to_string(osProcessId()) + suffix;
  }
  ~TempPath() { std::remove(path.c_str()); }
};

TEST(GfxShadingPainterPeerTest, GhostscriptShadingsPaintInsideThePage) {
  if (!gfxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not available";
  TempPath ps(".ps"), pdf(".pdf");
  {
    std::ofstream out(ps.path, std::ios::binary);
    out << shadingsPostScript;
  }
  std::string output;
  ASSERT_TRUE(gfxtest::runCommand(
      "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" + pdf.path + " " + ps.path + " 2>&1",
      &output))
      << output;
  std::ifstream in(pdf.path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string data = bytes.str();
  FixtureTable table(data);
  ASSERT_TRUE(table->ok);

  std::set<int> types;
  for (int num = 1; num < table->size; ++num) {
    GfxShading* shading;
    {
      // Objects that are not shadings are refused with a report; only shadings matter here.
      gfxtest::ErrorLog quiet;
      PdfObject ref;
      ref.makeRef(num, 0);
      shading = GfxShading::parse(&ref, table.get());
    }
    if (!shading) continue;
    int type = shading->shadingType;
    types.insert(type);
    PainterHarness h;
    h.adopt(shading);
    const double page[4] = {0, 0, 595, 842};
    h.start(identity, page);
    h.paint();
    EXPECT_GT(h.device.pieces.size(), 1u) << type;
    EXPECT_LE(h.device.pieces.size(), type >= 4 ? 8192u : 4096u) << type;
    // Axial bands run across the clip box from edge to edge along the perpendicular, so
    // (for this mostly horizontal axis) they end on its bottom and top edges and may reach
    // past its sides; every other piece lies on the page.
    bool checkX = type != 2;
    for (const Piece& p : h.device.pieces) {
      for (size_t i = 0; i < p.xs.size(); ++i) {
        bool inX = !checkX || (p.xs[i] >= -1e-6 && p.xs[i] <= 595 + 1e-6);
        EXPECT_TRUE(inX && p.ys[i] >= -1e-6 && p.ys[i] <= 842 + 1e-6)
            << "type " << type << " point " << p.xs[i] << " " << p.ys[i];
      }
    }
  }
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
