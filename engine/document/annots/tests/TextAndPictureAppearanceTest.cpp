// Free text, redaction and picture appearances: colours, DS overrides, rotation and growth of
// free text; the normal and overlay looks of redactions with their repeated text; image stamps
// fitted and turned with the page; the button-style icon and caption.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/document/annots/tests/AppearanceTestSupport.h"

namespace {

std::string pictureAnnot(const std::string& subtype, const std::string& entries) {
  return "<< /Type /Annot /Subtype /" + subtype + " " + entries + " >>";
}

}  // namespace

TEST(FreeTextAppearance, ColoursStyleRotationAndGrowth) {
  struct Case {
    const char* entries;
    const char* start;  // the content up to the box
    const char* textColor;
    double size;
    int align;
  } cases[] = {
      // Text in its background's colour turns black, on black white.
      {"/C [1 0 0] /DA (0 0 1 rg /Helv 12 Tf)",
       "q\n0.000 0.000 1.000 rg\n0.000 0.000 1.000 RG\n1.00 w\n0.500 0.500 99.000 49.000 re b\n",
       "0.000 0.000 0.000 rg\n", 12, 0},
      {"/C [1 0 0] /DA (0 0 0 rg /Helv 12 Tf)",
       "q\n0.000 0.000 0.000 rg\n0.000 0.000 0.000 RG\n1.00 w\n0.500 0.500 99.000 49.000 re b\n",
       "1.000 1.000 1.000 rg\n", 12, 0},
      // DS overrides colour, size, alignment and font; the border keeps the DA colour.
      {"/DA (0 0 1 rg /Helv 10 Tf) /DS (font: 14pt Arial; color:#ff0000; text-align:center)",
       "q\n0.000 0.000 1.000 RG\n1.00 w\n0.500 0.500 99.000 49.000 re s\n", "1.000 0.000 0.000 rg\n", 14, 1},
      {"/BS << /W 0 >> /Q 2", "q\n", "0.000 0.000 0.000 rg\n", 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    AnnotUnderTest t(pictureAnnot("FreeText", std::string("/Rect [0 0 100 50] /Contents (Hi) ") + c.entries));
    t.generate(false, 0, nullptr, true);
    std::string content = t.content();
    EXPECT_EQ(content.substr(0, strlen(c.start)), c.start);
    EXPECT_EQ(content.substr(strlen(c.start), strlen(c.textColor)), c.textColor);
    auto& calls = t.layer->fake()->calls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fontSize, c.size);
    EXPECT_EQ(calls[0].flags & 3, c.align);
    EXPECT_EQ(calls[0].mode, 1);
    EXPECT_EQ(calls[0].percentSetting, 100);
    EXPECT_EQ(t.layer->fake()->mode, 0);  // restored
    EXPECT_EQ(t.layer->fake()->percentSetting, 120);
    EXPECT_EQ(content.substr(content.size() - 2), "Q\n");
    EXPECT_TRUE(has(t.formEntry("Resources"), "/Font <</Helv "));
  }
  AnnotUnderTest arial(pictureAnnot("FreeText", "/Rect [0 0 100 50] /Contents (x) /DS (font: 9pt Arial)"));
  arial.generate(false, 0, nullptr, true);
  EXPECT_EQ(arial.layer->fake()->calls[0].fontName, "Arial");

  // Rotation: a quarter turn lays the text along the height; -90 is drawn unrotated.
  AnnotUnderTest up(pictureAnnot("FreeText", "/Rect [0 0 100 50] /Contents (Hi) /Rotate 450"));
  up.generate(false, 0, nullptr, true);
  EXPECT_TRUE(has(up.content(), "0.000 0.000 0.000 rg\nq 0 1 -1 0 98.0000 2.0000 cm\n"));
  EXPECT_EQ(up.layer->fake()->calls[0].x1, 46);
  EXPECT_EQ(up.layer->fake()->calls[0].y1, 96);
  AnnotUnderTest down(pictureAnnot("FreeText", "/Rect [0 0 100 50] /Contents (Hi) /Rotate -90"));
  down.generate(false, 0, nullptr, true);
  EXPECT_FALSE(has(down.content(), " cm\n"));
  EXPECT_EQ(down.layer->fake()->calls[0].x0, 2);
  EXPECT_EQ(down.layer->fake()->calls[0].y1, 48);

  // A typewriter with fitBounds lays lines out to the crop box and widens to its longest line.
  AnnotUnderTest typed(pictureAnnot("FreeText",
                                    "/Rect [10 10 60 40] /Contents (Hello world) /IT /FreeTextTypewriter "
                                    "/DA (/Helv 12 Tf)"),
                       {}, "", "/CropBox [0 0 250 300]");
  typed.generate(true, 0, nullptr, true);
  EXPECT_EQ(typed.layer->fake()->calls[0].x1, 250);
  EXPECT_EQ(typed.layer->fake()->calls[0].flags & 0x500, 0x500);
  EXPECT_EQ(typed.entry("Rect"), "[10 10 80 40]");
  // Every free text with fitBounds grows downwards to its lines; without it nothing moves.
  AnnotUnderTest tall(
      pictureAnnot("FreeText", "/Rect [10 10 60 20] /Contents (a\\nb\\nc) /DA (/Helv 12 Tf)"));
  tall.generate(true, 0, nullptr, true);
  EXPECT_EQ(tall.entry("Rect"), "[10 -27.2 60 20]");
  AnnotUnderTest fixed(
      pictureAnnot("FreeText", "/Rect [10 10 60 20] /Contents (a\\nb\\nc) /DA (/Helv 12 Tf)"));
  fixed.generate(false, 0, nullptr, true);
  EXPECT_EQ(fixed.entry("Rect"), "[10 10 60 20]");

  // Without Contents or a typesetter the box is still drawn, with no font.
  AnnotUnderTest bare(pictureAnnot("FreeText", "/Rect [0 0 100 50] /C [1 1 0]"));
  bare.generate(false, 0, nullptr, true);
  EXPECT_EQ(bare.content(),
            "q\n0.000 0.000 0.000 rg\n0.000 0.000 0.000 RG\n1.00 w\n0.500 0.500 99.000 49.000 re b\nQ\n");
  EXPECT_FALSE(has(bare.formEntry("Resources"), "/Font"));
}

TEST(RedactAppearance, NormalAndOverlayLooks) {
  AnnotUnderTest marked(
      pictureAnnot("Redact", "/Rect [0 0 1 1] /OC [1 0 0] /QuadPoints [10 30 110 30 10 10 110 10]"));
  marked.generate();
  EXPECT_EQ(
      marked.content(),
      "q 1 0 0 1 -10.0000 -10.0000 cm\n1.000 0.000 0.000 RG\n2 J 1.50 w\n10.000 30.000 m\n10.000 10.000 l\n"
      "110.000 10.000 l\n110.000 30.000 l\ns\n Q\n");
  EXPECT_EQ(marked.entry("Rect"), "[10 10 110 30]");
  AnnotUnderTest area(pictureAnnot("Redact", "/Rect [0 0 100 20] /AFC [0 0 1] /OC [1 0 0]"));
  area.generate();
  EXPECT_EQ(area.content(),
            "0.000 0.000 1.000 rg\n1.000 0.000 0.000 RG\n2 J 1.50 w\n0.750 0.750 98.500 18.500 re\nb\n");
  // Neither colour: a thin red outline.
  AnnotUnderTest empty(pictureAnnot("Redact", "/Rect [0 0 100 20]"));
  empty.generate();
  EXPECT_EQ(empty.content(), "1 0 0 RG\n1 w\n0.500 0.500 99.000 19.000 re\ns\n");

  // The overlay is opaque and white without IC, and keeps the rectangle.
  AnnotUnderTest overlay(
      pictureAnnot("Redact", "/Rect [0 0 100 20] /CA 0.5 /QuadPoints [0 20 50 20 0 0 50 0]"));
  overlay.generate(false, 0, "R");
  EXPECT_EQ(overlay.content(),
            "1 1 1 rg\n0.000 20.000 m\n0.000 0.000 l\n50.000 0.000 l\n50.000 20.000 l\nf\n");
  EXPECT_EQ(overlay.formEntry("Resources"), "<</ProcSet [/PDF]>>");
  EXPECT_EQ(overlay.entry("Rect"), "[0 0 100 20]");
}

TEST(RedactAppearance, OverlayTextRepeatsToFillBounded) {
  const char* base = "/Rect [0 0 100 20] /OverlayText (X) /DA (0 0 1 RG /Helv 10 Tf) ";
  // One X measures 10 x 12 in a 100 x 20 box: ceil(2000 / 120) = 17 copies drawn as one text.
  AnnotUnderTest repeated(pictureAnnot("Redact", std::string(base) + "/Repeat true"));
  repeated.updateLayer()->fake()->advance = 1;
  repeated.generate(false, 0, "R", true);
  auto& calls = repeated.layer->fake()->calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].measuring);
  EXPECT_EQ(calls[0].flags, 0x4000500);
  EXPECT_EQ(calls[1].text, std::wstring(17, L'X'));
  EXPECT_EQ(calls[1].flags, 0);
  EXPECT_TRUE(has(repeated.content(), "f\nq\n0.000 0.000 1.000 rg\nq\n"));
  EXPECT_TRUE(has(repeated.formEntry("Resources"), "/Font <</Helv "));

  // Without Repeat the text is drawn once; a size of 0 is fitted to the box's height.
  AnnotUnderTest fitted(pictureAnnot("Redact",
                                     "/Rect [0 0 100 30] /OverlayText (X) /DA (/Helv 0 Tf) "
                                     "/QuadPoints [0 30 100 30 0 0 100 0]"));
  fitted.generate(false, 0, "R", true);
  ASSERT_EQ(fitted.layer->fake()->calls.size(), 1u);
  EXPECT_EQ(fitted.layer->fake()->calls[0].fontSize, 30);
  EXPECT_EQ(fitted.layer->fake()->calls[0].flags, 0x4000020);

  // A text that measures nothing is drawn once; a text that measures next to nothing is
  // repeated a bounded number of times.
  AnnotUnderTest nothing(pictureAnnot("Redact", std::string(base) + "/Repeat true"));
  nothing.updateLayer()->fake()->advance = 0;
  nothing.generate(false, 0, "R", true);
  ASSERT_EQ(nothing.layer->fake()->calls.size(), 2u);
  EXPECT_EQ(nothing.layer->fake()->calls[1].text, L"X");
  AnnotUnderTest tiny(pictureAnnot("Redact", std::string(base) + "/Repeat true"));
  tiny.updateLayer()->fake()->advance = 1e-12;
  tiny.generate(false, 0, "R", true);
  ASSERT_EQ(tiny.layer->fake()->calls.size(), 2u);
  EXPECT_EQ(tiny.layer->fake()->calls[1].text.size(), 10000u);
}

TEST(StampAppearance, ImageFittedAndTurnedWithThePage) {
  std::string image = streamObject(
      "/Type /XObject /Subtype /Image /Width 200 /Height 100 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      std::string(20000, '\x80'));
  struct Case {
    int pageRotation;
    const char* rect;
    const char* matrix;
  } cases[] = {
      {0, "[0 25 100 75]", "[1 0 0 1 0 0]"},
      {90, "[25 0 75 100]", "[0 1 -1 0 0 0]"},
      {-90, "[25 0 75 100]", "[0 -1 1 0 0 0]"},
      {180, "[0 25 100 75]", "[-1 0 0 -1 0 0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageRotation);
    AnnotUnderTest t(pictureAnnot("Stamp", "/Rect [0 0 100 100] /TAVRO_IMAGE 10 0 R"), {image});
    t.generate(false, c.pageRotation);
    EXPECT_EQ(t.content(), "q 200 0 0 100 0 0 cm /IMG Do Q\n");
    EXPECT_EQ(t.formEntry("BBox"), "[0 0 200 100]");
    EXPECT_EQ(t.formEntry("Matrix"), c.matrix);
    EXPECT_EQ(t.entry("Rect"), c.rect);
    EXPECT_EQ(t.formEntry("Resources"), "<</XObject <</IMG 10 0 R>> /ProcSet [/PDF]>>");
  }
  // With opacity the turned image goes into a group whose box holds it as its matrix turns it.
  AnnotUnderTest faint(pictureAnnot("Stamp", "/Rect [0 0 100 100] /TAVRO_IMAGE 10 0 R /CA 0.5"), {image});
  faint.generate(false, 90, nullptr, true);
  EXPECT_EQ(faint.content(), "/R0 gs\n/MWFOForm Do\n");
  EXPECT_EQ(faint.formEntry("BBox"), "[-100 0 0 200]");
  EXPECT_EQ(faint.formEntry("Matrix"), "[1 0 0 1 0 0]");
  // A reference to something that is no image stands for the rectangle's size.
  AnnotUnderTest notImage(pictureAnnot("Stamp", "/Rect [0 0 40.7 30.2] /TAVRO_IMAGE 10 0 R"),
                          {"<< /Width 5 >>"});
  notImage.generate();
  EXPECT_EQ(notImage.content(), "q 40 0 0 30 0 0 cm /IMG Do Q\n");
}

TEST(StampAppearance, ButtonStyleIconCaptionAndBorder) {
  std::string icon = streamObject("/Subtype /Form /BBox [0 0 10 20]", "0 g 0 0 10 20 re f");
  struct Case {
    const char* subtype;
    const char* entries;
    const char* content;
  } cases[] = {
      // A screen shows its icon only, centred and scaled proportionally.
      {"Screen", "/MK << /I 10 0 R >>",
       "q 1 0 0 1 0.0000 0.0000 cm\nq 5.0000 0 0 5.0000 25.0000 0.0000 cm /FRM Do Q\nQ\n"},
      {"Screen", "/MK << /I 10 0 R /IF << /S /A >> >>",
       "q 1 0 0 1 0.0000 0.0000 cm\nq 10.0000 0 0 5.0000 0.0000 0.0000 cm /FRM Do Q\nQ\n"},
      // A stamp turned a quarter turns its icon.
      {"Stamp", "/MK << /I 10 0 R /TP 1 >> /Rotate 90",
       "q 1 0 0 1 0.0000 0.0000 cm\nq 0.0000 5.0000 -5.0000 0.0000 100.0000 25.0000 cm /FRM Do Q\nQ\n"},
      // Background, border and the inset frame.
      {"Link", "/MK << /BG [1 1 0] /BC [0] >> /BS << /W 2 >>",
       "1.000 1.000 0.000 rg\n0.000 0.000 100.0000 100.0000 re f\nq 1 0 0 1 1.0000 1.0000 cm\nQ\n2.00 "
       "w\n0.000 G\n"
       "1.000 1.000 98.000 98.000 re\ns\n"},
      // A border width without a border colour: no border and no inset.
      {"Link", "/MK << >> /BS << /W 2 >>", "q 1 0 0 1 0.0000 0.0000 cm\nQ\n"},
      {"Link", "/MK << /R 90 >>", "q 0 1 -1 0 100.0000 0.0000 cm\nQ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subtype) + " " + c.entries);
    AnnotUnderTest t(pictureAnnot(c.subtype, std::string("/Rect [0 0 100 100] ") + c.entries), {icon});
    t.generate();
    EXPECT_EQ(t.content(), c.content);
    EXPECT_EQ(t.formEntry("BBox"), "[0 0 100 100]");
  }
  // A caption with a DA size of 0 fills the whole box, shrunk to fit.
  AnnotUnderTest go(pictureAnnot("Link", "/Rect [0 0 60 20] /MK << /CA (Go) /TP 0 >> /DA (0 g /Helv 0 Tf)"));
  go.generate(false, 0, nullptr, true);
  auto& calls = go.layer->fake()->calls;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].flags, 0x4000125);
  EXPECT_EQ(calls[0].fontSize, 20);
  EXPECT_EQ(calls[0].x1, 60);
  EXPECT_EQ(calls[0].y1, 20);
  EXPECT_EQ(calls[0].fontName, "Helv");
  EXPECT_TRUE(has(go.formEntry("Resources"), "/ProcSet [/PDF /Text]"));
  // Caption to the right of the icon: the icon keeps the left half's width it needs.
  AnnotUnderTest beside(
      pictureAnnot("Screen", "/Rect [0 0 100 40] /MK << /I 10 0 R /TP 4 /CA (Play) >> /DA (/Helv 8 Tf)"),
      {icon});
  beside.generate(false, 0, nullptr, true);
  EXPECT_TRUE(has(beside.content(), "q 2.0000 0 0 2.0000 0.0000 0.0000 cm /FRM Do Q\n"));
  EXPECT_EQ(beside.layer->fake()->calls[0].x0, 20);
  EXPECT_EQ(beside.layer->fake()->calls[0].flags, 0x4000105);
}

// A stamp known only by its name: its words framed in its colour (red without one) in a box of
// its own that the Rect shows; two lines for the long names, the name itself for another, Draft
// for none; one with an appearance of its own keeps it.
TEST(StampAppearance, NamedStampFramesItsWords) {
  struct Case {
    const char* entries;
    const char* color;
    std::vector<std::string> lines;
  } cases[] = {
      {"/Name /Approved /C [0 0 1]",
       "0.000 0.000 1.000 rg\n",
       {"/Times 30.00 Tf\n11.675 13.000 Td\n(APPROVED) Tj"}},
      {"/Name /NotForPublicRelease", "1 0 0 rg 1 0 0 RG\n", {"(NOT FOR) Tj", "(PUBLIC RELEASE) Tj"}},
      {"/Name /TopSecret", "1 0 0 rg 1 0 0 RG\n", {"/Times 26.00 Tf", "(TOP SECRET) Tj"}},
      {"/Name /My#28Own#29", "1 0 0 rg 1 0 0 RG\n", {"/Times 20.00 Tf", "(My\\(Own\\)) Tj"}},
      {"", "1 0 0 rg 1 0 0 RG\n", {"(DRAFT) Tj"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    AnnotUnderTest t(pictureAnnot("Stamp", std::string("/Rect [10 10 200 60] ") + c.entries));
    t.generate();
    std::string content = t.content();
    EXPECT_EQ(content.substr(0, strlen(c.color)), c.color);
    EXPECT_TRUE(has(content, "2 w\n2 2 186 44 re S\n")) << content;
    for (const std::string& line : c.lines) EXPECT_TRUE(has(content, line)) << content;
    EXPECT_EQ(t.formEntry("BBox"), "[0 0 190 50]");
    EXPECT_TRUE(has(t.formEntry("Resources"), "/BaseFont /Times-Bold")) << t.formEntry("Resources");
    EXPECT_EQ(t.entry("Rect"), "[10 10 200 60]");
  }
  // A Rect of other proportions shows the stamp undistorted and centred: the box takes the
  // Rect's proportions around the stamp's 190 x 50.
  for (const auto& [rect, bbox, shift] :
       {std::tuple<const char*, const char*, const char*>{"[10 10 190 55]", "[0 0 200 50]",
                                                          "q 1 0 0 1 5.0000 0.0000 cm"},
        {"[10 10 105 110]", "[0 0 190 200]", "q 1 0 0 1 0.0000 75.0000 cm"}}) {
    SCOPED_TRACE(rect);
    AnnotUnderTest t(pictureAnnot("Stamp", std::string("/Rect ") + rect + " /Name /Approved"));
    t.generate();
    EXPECT_EQ(t.formEntry("BBox"), bbox);
    EXPECT_TRUE(has(t.content(), shift)) << t.content();
    EXPECT_EQ(t.entry("Rect"), rect);
  }
  AnnotUnderTest own(pictureAnnot("Stamp", "/Rect [10 10 200 60] /Name /Draft /AP << /N 10 0 R >>"),
                     {streamObject("/Subtype /Form /BBox [0 0 1 1]", "0 g 0 0 1 1 re f")});
  own.generate();
  EXPECT_FALSE(own.annot->appearance.isStream());
}
