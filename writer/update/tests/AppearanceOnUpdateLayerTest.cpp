// The engine's appearance generators on the real update layer: each generated appearance
// becomes a writer object, the annotation points at it, and the incremental save passes qpdf
// --check and draws in mutool with its ink inside the annotation's rectangle.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/annots/PdfAnnot.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

struct AppearanceCase {
  const char* name;
  const char* annot;  // entries after /Type /Annot
  bool field;
  bool fitBounds;  // the recipe sizes the rectangle to the drawing
};

// Markup kinds, icons, text and a field: every generator road that makes streams and objects.
const AppearanceCase cases[] = {
    {"square", "/Subtype /Square /Rect [20 20 120 80] /C [1 0 0] /IC [0 0 1] /BS << /W 3 >>", false, false},
    {"dashed circle", "/Subtype /Circle /Rect [20 20 120 80] /C [0 0 0] /BS << /W 2 /S /D /D [4 2] >>", false,
     false},
    {"line", "/Subtype /Line /Rect [0 0 1 1] /C [0 0 1] /L [40 60 200 140] /LE [/ClosedArrow /Diamond]",
     false, false},
    {"ink", "/Subtype /Ink /Rect [0 0 1 1] /C [0 0 1] /BS << /W 3 >> /InkList [[30 30 60 90 90 40 150 120]]",
     false, true},
    {"highlight", "/Subtype /Highlight /Rect [0 0 1 1] /C [1 0.5 0] /QuadPoints [30 80 200 80 30 50 200 50]",
     false, false},
    {"note icon", "/Subtype /Text /Rect [40 40 76 80] /C [1 1 0] /Name /Comment", false, false},
    {"free text",
     "/Subtype /FreeText /Rect [20 20 200 100] /C [1 1 0.8] /DA (0 0 1 rg /Helv 12 Tf) /Contents (Note)",
     false, false},
    {"half opacity", "/Subtype /Square /Rect [20 20 120 80] /C [0] /IC [1 0 0] /CA 0.5", false, false},
    {"text field",
     "/Subtype /Widget /FT /Tx /T (f) /Rect [20 20 200 50] /V (Hello) /DA (/Helv 12 Tf 0 0 0.5 rg) "
     "/MK << /BG [1 1 0.8] /BC [0 0 1] >> /BS << /W 1 >>",
     true, false},
};

// The box of the pixels darker than white in an 8-bit PPM of a page h pixels high, in page
// units from the bottom (72 dpi); false when nothing is inked.
bool inkBox(const std::string& ppm, int width, int height, double box[4]) {
  std::string data = readWholeFile(ppm);
  size_t size = (size_t)width * height * 3;
  if (data.size() < size) return false;
  const unsigned char* p = (const unsigned char*)data.data() + data.size() - size;
  bool any = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* px = p + ((size_t)y * width + x) * 3;
      if (px[0] > 240 && px[1] > 240 && px[2] > 240) continue;
      double bx = x, by = height - 1 - y;
      if (!any) box[0] = box[2] = bx, box[1] = box[3] = by;
      box[0] = std::min(box[0], bx), box[1] = std::min(box[1], by);
      box[2] = std::max(box[2], bx), box[3] = std::max(box[3], by);
      any = true;
    }
  }
  return any;
}

}  // namespace

TEST(AppearanceOnUpdateLayer, GeneratedAppearancesSaveAndDrawInsideTheirRectangles) {
  if (!haveTool("mutool") || !haveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf is missing";
  TestTempDir dir;
  for (const AppearanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdfFixture f;
    f.object(1, std::string("<< /Type /Catalog /Pages 2 0 R ") +
                    (c.field ? "/AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >>" : "") + " >>");
    f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>");
    f.object(4, std::string("<< /Type /Annot /P 3 0 R ") + c.annot + " >>");
    std::string path = dir.write("book.pdf", f.finishClassic("/Root 1 0 R"));
    std::string out = dir.path("saved.pdf");
    double rect[4];
    {
      EditSession s(path);
      PdfObject dict = s.fetch(4);
      ASSERT_TRUE(dict.isDict());
      PdfObject acroForm;
      PdfObject catalog = s.fetch(1);
      catalog.getDict()->lookup("AcroForm", &acroForm);
      catalog.release();
      PdfAnnot annot(s.doc, dict.getDict(), PdfRef{4, 0}, 1, true);
      PdfDict* form = acroForm.isDict() ? acroForm.getDict() : nullptr;
      if (c.field) {
        annot.generateFieldAppearance(dict.getDict(), dict.getDict(), form, s.updater.get(), -1);
      } else {
        annot.generateAppearance(dict.getDict(), form, c.fitBounds, s.updater.get(), 0, nullptr);
      }
      acroForm.release();
      ASSERT_TRUE(annot.appearance.isStream());
      // The rectangle as generation left it.
      rect[0] = annot.xMin, rect[1] = annot.yMin, rect[2] = annot.xMax, rect[3] = annot.yMax;
      PdfObject rectObj, n;
      rectObj.makeArray(s.table());
      for (double v : rect) rectObj.getArray()->add(n.makeReal(v));
      dict.getDict()->set("Rect", &rectObj);
      // The appearance becomes a writer object that the annotation's AP names.
      XPDObj* stream = s.writer->newObject();
      PdfObject value, ap, link;
      annot.appearance.copyTo(&value);
      stream->setValue(&value);
      ap.makeDict(s.table());
      ap.getDict()->set("N", link.makeXPDObj(stream));
      dict.getDict()->set("AP", &ap);
      XPDObj* held = s.writer->getObject(4, 0);
      ASSERT_NE(held, nullptr);
      held->setValue(&dict);
      ASSERT_EQ(s.updater->saveUpdateInfo(out.c_str(), 1), 1);
    }
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(out) + " 2>&1", &report), 0) << report;
    std::string ppm = dir.path("page.ppm");
    ASSERT_EQ(runCommandStatus(
                  "mutool draw -q -r 72 -o " + shellQuote(ppm) + " " + shellQuote(out) + " 1 2>&1", &report),
              0)
        << report;
    double ink[4];
    ASSERT_TRUE(inkBox(ppm, 300, 300, ink));
    EXPECT_GE(ink[0], rect[0] - 2);
    EXPECT_GE(ink[1], rect[1] - 2);
    EXPECT_LE(ink[2], rect[2] + 2);
    EXPECT_LE(ink[3], rect[3] + 2);
  }
}
