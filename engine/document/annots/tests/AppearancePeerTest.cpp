// Every kind of generated appearance, written into a page as the annotation's /AP /N, renders
// in mutool and Ghostscript without a word from them, and its ink lies inside the annotation's
// rectangle (and fills a fair part of it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/document/annots/tests/AppearanceRender.h"
#include "engine/document/annots/tests/AppearanceTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

// One row of the table: the annotation to build, the arguments for the generator, and a name that
// labels failures and kept files.
struct PeerCase {
  const char* name;
  const char* annot;  // the dictionary's entries (Type Annot added)
  bool field;         // a widget: generateFieldAppearance
  // Passed on to generateField. With 1, the test looks at the "on" appearance instead of the
  // normal one.
  int state;          // for fields
  // Passed on to generate. The polygon, polyline and ink rows set it and start from a dummy /Rect
  // [0 0 1 1], as their extent lies in their points.
  bool fitBounds;
  int pageRotation;
  const char* key;  // the redaction overlay
  bool withLayer;
};

// The rows refer to 10 0 R as an image and 11 0 R as an icon, which are the two extra objects the
// test supplies in that order. In the field rows /Ff chooses the variety by single bits: 16777216
// is bit 25, a comb; 32768 is bit 16, a radio button; 65536 is bit 17, a push button. A new row
// must keep its rectangle and points within the 300 by 200 page, or the ink is cut off.
const PeerCase peerCases[] = {
    {"square", "/Subtype /Square /Rect [20 20 120 80] /C [1 0 0] /IC [0 0 1] /BS << /W 3 >>", false, 0, false,
     0, nullptr, false},
    {"dashed circle",
     "/Subtype /Circle /Rect [20 20 120 80] /C [0 0 0] /BS << /W 2 /S /D /D [4 2] >> /RD [2 2 2 2]", false, 0,
     false, 0, nullptr, false},
    {"line",
     "/Subtype /Line /Rect [0 0 1 1] /C [0 0 1] /IC [1 0 0] /L [40 60 200 140] /LE [/ClosedArrow /Diamond] "
     "/BS << /W 2 >>",
     false, 0, false, 0, nullptr, false},
    {"polygon", "/Subtype /Polygon /Rect [0 0 1 1] /C [0] /IC [0.5] /Vertices [30 30 150 40 90 150]", false,
     0, true, 0, nullptr, false},
    {"polyline",
     "/Subtype /PolyLine /Rect [0 0 1 1] /C [0 0.5 0] /Vertices [30 30 150 40 90 150] "
     "/LE [/OpenArrow /Square]",
     false, 0, true, 0, nullptr, false},
    {"ink",
     "/Subtype /Ink /Rect [0 0 1 1] /C [0 0 1] /BS << /W 3 >> /InkList [[30 30 60 90 90 40 150 120] [40 "
     "140]]",
     false, 0, true, 0, nullptr, false},
    {"link border", "/Subtype /Link /Rect [20 20 180 60] /C [0 0 1] /BS << /W 2 >>", false, 0, false, 0,
     nullptr, false},
    {"highlight", "/Subtype /Highlight /Rect [0 0 1 1] /C [1 0.5 0] /QuadPoints [30 80 200 80 30 50 200 50]",
     false, 0, false, 0, nullptr, false},
    {"underline", "/Subtype /Underline /Rect [0 0 1 1] /C [0 0 1] /QuadPoints [30 80 200 80 30 50 200 50]",
     false, 0, false, 0, nullptr, false},
    {"strike-out", "/Subtype /StrikeOut /Rect [0 0 1 1] /C [1 0 0] /QuadPoints [30 80 200 80 30 50 200 50]",
     false, 0, false, 0, nullptr, false},
    {"squiggly", "/Subtype /Squiggly /Rect [0 0 1 1] /C [0 0.6 0] /QuadPoints [30 80 200 80 30 50 200 50]",
     false, 0, false, 0, nullptr, false},
    {"note icon", "/Subtype /Text /Rect [40 40 76 80] /C [1 1 0] /Name /Comment", false, 0, false, 0, nullptr,
     false},
    {"attachment icon", "/Subtype /FileAttachment /Rect [40 40 68 108] /C [0.5 0.5 1]", false, 0, false, 0,
     nullptr, false},
    {"turned caret", "/Subtype /Caret /Rect [40 40 100 100] /C [0 0 1] /QuadPoints [0 0 0 10 10 0 10 10]",
     false, 0, false, 0, nullptr, false},
    {"free text",
     "/Subtype /FreeText /Rect [20 20 200 100] /C [1 1 0.8] /DA (0 0 1 rg /Helv 12 Tf) "
     "/Contents (A short note)",
     false, 0, false, 0, nullptr, true},
    {"redaction mark",
     "/Subtype /Redact /Rect [0 0 1 1] /OC [1 0 0] /AFC [0.8 0.8 0.8] "
     "/QuadPoints [30 80 200 80 30 50 200 50]",
     false, 0, false, 0, nullptr, false},
    {"redaction overlay",
     "/Subtype /Redact /Rect [30 50 200 80] /IC [0 0 0] /OverlayText (Removed) /Repeat true "
     "/DA (1 1 1 RG /Helv 0 Tf) /QuadPoints [30 80 200 80 30 50 200 50]",
     false, 0, false, 0, "R", true},
    {"half opacity", "/Subtype /Square /Rect [20 20 120 80] /C [0] /IC [1 0 0] /CA 0.5", false, 0, false, 0,
     nullptr, true},
    {"named stamp", "/Subtype /Stamp /Rect [20 20 210 70] /Name /NotApproved /C [0 0.5 0]", false, 0, false,
     0, nullptr, false},
    {"uncoloured redaction", "/Subtype /Redact /Rect [20 20 200 60]", false, 0, false, 0, nullptr, false},
    {"image stamp", "/Subtype /Stamp /Rect [20 20 220 120] /TAVRO_IMAGE 10 0 R", false, 0, false, 0, nullptr,
     false},
    {"image stamp turned", "/Subtype /Stamp /Rect [20 20 220 120] /TAVRO_IMAGE 10 0 R", false, 0, false, 90,
     nullptr, false},
    {"screen icon",
     "/Subtype /Screen /Rect [20 20 120 120] /MK << /I 11 0 R /BG [0.9 0.9 1] /BC [0] >> "
     "/BS << /W 2 >>",
     false, 0, false, 0, nullptr, false},
    {"button caption",
     "/Subtype /Link /Rect [20 20 160 60] /MK << /CA (Open) /BC [0 0 1] >> /BS << /W 1 >> "
     "/DA (0 g /Helv 0 Tf)",
     false, 0, false, 0, nullptr, true},
    {"text field",
     "/Subtype /Widget /FT /Tx /Rect [20 20 200 50] /V (Hello) /DA (/Helv 12 Tf 0 0 0.5 rg) "
     "/MK << /BG [1 1 0.8] /BC [0 0 1] >> /BS << /W 1 >>",
     true, -1, false, 0, nullptr, true},
    {"comb field",
     "/Subtype /Widget /FT /Tx /Ff 16777216 /MaxLen 6 /Rect [20 20 200 50] /V (12345) "
     "/DA (/Helv 12 Tf 0 g) /MK << /BC [0] >> /BS << /W 1 >>",
     true, -1, false, 0, nullptr, true},
    {"inset field", "/Subtype /Widget /FT /Tx /Rect [20 20 200 50] /MK << /BC [0.5] >> /BS << /W 2 /S /I >>",
     true, -1, false, 0, nullptr, false},
    {"check box",
     "/Subtype /Widget /FT /Btn /Rect [40 40 70 70] /DA (/ZaDb 0 Tf 0 g) /MK << /BC [0] >> "
     "/BS << /W 1 >>",
     true, 1, false, 0, nullptr, false},
    {"radio button",
     "/Subtype /Widget /FT /Btn /Ff 32768 /Rect [40 40 70 70] /DA (0 0 1 rg) /MK << /BC [0] >> "
     "/BS << /W 1 /S /B >>",
     true, 1, false, 0, nullptr, false},
    {"list box",
     "/Subtype /Widget /FT /Ch /Opt [(One) (Two) (Three)] /V (Two) /Rect [20 20 160 100] "
     "/DA (/Helv 12 Tf 0 g) /MK << /BC [0] >> /BS << /W 1 >>",
     true, -1, false, 0, nullptr, true},
    {"push button",
     "/Subtype /Widget /FT /Btn /Ff 65536 /Rect [20 20 140 80] /DA (/Helv 10 Tf 0 g) "
     "/MK << /TP 2 /I 11 0 R /CA (Play) /BG [0.8 0.8 0.8] >>",
     true, -1, false, 0, nullptr, true},
};

// One byte for each of the 100 by 50 pixels, in a checkerboard of 32 and 96. Both values lie below
// the limit of 200 under which peerInkBox counts a pixel as ink, so the whole image registers,
// also when the peer blends neighbours.
std::string imageObject() {
  std::string pixels;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 100; ++x) pixels += (char)((x + y) % 2 ? 0x20 : 0x60);
  }
  return streamObject(
      "/Type /XObject /Subtype /Image /Width 100 /Height 50 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      pixels);
}

// A blue square from 2 to 18 with a white one from 6 to 14 inside it. The blue one sets the extent
// of the ink, so the white middle does not change the measured box.
std::string iconObject() {
  return streamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20]",
                      "0 0 1 rg 2 2 16 16 re f 1 g 6 6 8 8 re f");
}

}  // namespace

// Each row is generated once and then drawn by each peer from a one-page fixture. The ink found in
// the raster is compared with the annotation's rectangle converted to pixels, first for staying
// inside and then for filling enough of it.
TEST(AppearancePeer, GeneratedAppearancesRenderInsideTheirRectangle) {
  if (!haveTool("mutool") || !haveTool("gs")) GTEST_SKIP() << "mutool or Ghostscript missing";
  const double pageW = 300, pageH = 200;
  // Two pixels to the point, so the unrotated page becomes a raster of 600 by 400.
  const int dpi = 144;
  for (const PeerCase& c : peerCases) {
    SCOPED_TRACE(c.name);
    AnnotUnderTest t(std::string("<< /Type /Annot ") + c.annot + " >>", {imageObject(), iconObject()});
    if (c.field) {
      t.generateField(c.state, c.withLayer);
    } else {
      t.generate(c.fitBounds, c.pageRotation, c.key, c.withLayer);
    }
    const PdfObject& slot = c.field && c.state == 1 ? t.annot->onAppearance : t.annot->appearance;
    // Without a stream there is nothing to draw, and this ends the whole test and not just the
    // row.
    ASSERT_TRUE(slot.isStream());
    // Read after generation, so a row that began with a dummy /Rect is measured against the bounds
    // the annotation has by now.
    double rect[4] = {t.annot->xMin, t.annot->yMin, t.annot->xMax, t.annot->yMax};
    std::string subtype = t.annot->subtype->data;
    PdfObject ft;
    t.dict()->lookup("FT", &ft);
    // The fixture uses the field type for widgets alone, so the fallback has no effect on other
    // subtypes.
    std::string fieldType = ft.isName() ? ft.getName() : "Tx";
    ft.release();
    // mutool keeps links for clicking and does not draw them: their stream is shown on a square.
    std::string host = subtype == "Link" ? "Square" : subtype;
    // The slack of two pixels leaves room for smoothed edges and for rounding that differs between
    // the peers.
    InkBox box = expectedBox(rect, pageH, dpi, 2);
    if (c.pageRotation == 90) {
      // The page turned clockwise: x on the screen runs along the page's y.
      double turned[4] = {rect[1], pageW - rect[2], rect[3], pageW - rect[0]};
      box = expectedBox(turned, pageW, dpi, 2);
    }
    for (const char* peer : {"mutool", "gs"}) {
      SCOPED_TRACE(peer);
      std::string pdf =
          appearanceFixture(slot, (std::string(peer) == "mutool" ? host : subtype).c_str(), rect, pageW,
                            pageH, c.pageRotation, t.xref, t.layer.get(), fieldType.c_str());
      // KAVIRO_APPEARANCE_DIR keeps the fixtures for a look at them.
      if (const char* dir = getenv("KAVIRO_APPEARANCE_DIR")) {
        writeWholeFile(std::string(dir) + "/" + c.name + "-" + peer + ".pdf", pdf);
      }
      InkBox ink = peerInkBox(pdf, peer, dpi);
      // These checks do not stop the test, so the other peer and the remaining rows still run
      // after a failure.
      EXPECT_TRUE(ink.ran);
      EXPECT_EQ(ink.messages, "");
      EXPECT_TRUE(inside(ink, box)) << "ink " << ink.x0 << " " << ink.y0 << " " << ink.x1 << " " << ink.y1
                                    << " box " << box.x0 << " " << box.y0 << " " << box.x1 << " " << box.y1;
      // The ink's edges are both inclusive, hence the added one. A single dark pixel is 1 wide.
      int inkW = ink.x1 - ink.x0 + 1, inkH = ink.y1 - ink.y0 + 1;
      // Takes the slack of two pixels on each side out again: edges at 38 and 242 give 200, which
      // is 100 points at this resolution.
      int boxW = box.x1 - box.x0 - 4, boxH = box.y1 - box.y0 - 4;
      // Half the extent in one direction is enough, because an underline or a strike-out spans the
      // width but hardly any of the height.
      EXPECT_TRUE(inkW * 2 >= boxW || inkH * 2 >= boxH) << "ink " << inkW << " x " << inkH;
    }
  }
}
