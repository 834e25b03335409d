// Markup appearances: the frame every recipe shares (entry conditions, opacity and blend
// states, the origin shift, the wrapper form with an update layer), icons and carets, the
// vector shapes and the text markups, with the worked values.
#include <gtest/gtest.h>

#include <string>

#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/tests/AppearanceTestSupport.h"

namespace {

std::string markupAnnot(const std::string& subtype, const std::string& entries) {
  return "<< /Type /Annot /Subtype /" + subtype + " " + entries + " >>";
}

int count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(MarkupAppearance, EntryConditionsKeepThePreviousAppearance) {
  std::string form = streamObject("/Subtype /Form /BBox [0 0 10 10]", "0 g");
  for (const char* text : {"<< /Subtype /Popup /Rect [0 0 10 10] /AP << /N 10 0 R >> >>",
                           "<< /Subtype /Text /IRT 4 0 R /Rect [0 0 10 10] /AP << /N 10 0 R >> >>",
                           "<< /Subtype /Movie /Rect [0 0 10 10] /AP << /N 10 0 R >> >>",
                           "<< /Subtype /FreeText /Rect [0 0 10 10] /AP << /N 10 0 R >> >>",
                           "<< /Subtype /Stamp /Rect [0 0 10 10] /AP << /N 10 0 R >> >>",
                           "<< /Subtype /Screen /Rect [0 0 10 10] /AP << /N 10 0 R >> >>"}) {
    SCOPED_TRACE(text);
    AnnotUnderTest t(text, {form});
    t.generate();
    EXPECT_TRUE(t.annot->appearance.isRef());
    EXPECT_EQ(t.annot->generatedContent, nullptr);
  }
}

TEST(MarkupAppearance, IconsAndCarets) {
  AnnotUnderTest note(markupAnnot("Text", "/Rect [10 10 30 30]"));
  note.generate();
  EXPECT_EQ(note.content(), std::string("0.000 0.000 0.000 rg\n") + findAnnotIcon("Note")->drawing);
  EXPECT_EQ(note.formEntry("BBox"), "[0 0 18 20]");
  EXPECT_EQ(note.formEntry("Matrix"), "[1 0 0 1 0 0]");
  EXPECT_EQ(note.entry("Rect"), "[10 10 30 30]");  // never rewritten by the icon recipes

  // The caret's box starts at (-1, -1), so its drawing moves to the origin.
  const char* caret = findAnnotIcon("Caret")->drawing;
  AnnotUnderTest plain(markupAnnot("Caret", "/Rect [0 0 20 20] /C [1 0 0]"));
  plain.generate();
  EXPECT_EQ(plain.content(),
            std::string("q 1 0 0 1 1.0000 1.0000 cm\n1.000 0.000 0.000 rg\n") + caret + " Q\n");
  EXPECT_EQ(plain.formEntry("BBox"), "[0 0 14.73 12]");
  // A quadrilateral whose lower edge runs straight up turns it a quarter.
  AnnotUnderTest up(markupAnnot("Caret", "/Rect [0 0 20 20] /QuadPoints [0 0 0 10 10 0 10 10]"));
  up.generate();
  EXPECT_EQ(up.content(), std::string("q 1 0 0 1 11.0000 1.0000 cm\nq 0.0000 1.0000 -1.0000 0.0000 0 0 cm\n"
                                      "0.000 0.000 0.000 rg\n") +
                              caret + " Q  Q\n");
  EXPECT_EQ(up.formEntry("BBox"), "[0 0 12 14.73]");

  struct Case {
    const char* entries;
    const char* box;  // the form's box: an icon's, or the rectangle's for the button style
  } attachments[] = {
      {"/Name /Graph /MK << >>", "[0 0 20 20]"},
      {"/Name /Speaker /MK << >>", "[0 0 40 40]"},
      {"/Name /Speaker", "[0 0 20 15]"},
      {"", "[0 0 14 20]"},  // the push pin
  };
  for (const Case& c : attachments) {
    SCOPED_TRACE(c.entries);
    AnnotUnderTest t(markupAnnot("FileAttachment", std::string("/Rect [0 0 40 40] ") + c.entries));
    t.generate();
    EXPECT_EQ(t.formEntry("BBox"), c.box);
  }
}

TEST(MarkupAppearance, OpacityAndCompression) {
  // Without an update layer the state goes into the form's own resources, before the shift.
  AnnotUnderTest half(markupAnnot("Square", "/Rect [10 10 60 60] /C [0 0 1] /CA 0.5"));
  half.generate();
  EXPECT_EQ(half.content().substr(0, 37), "q 1 0 0 1 -10.0000 -10.0000 cm\n/R0 gs");
  EXPECT_EQ(half.formEntry("Resources"),
            "<</ExtGState <</R0 <</Type /ExtGState /CA 0.5 /ca 0.5>>>> /ProcSet [/PDF]>>");
  EXPECT_EQ(half.formEntry("Filter"), "null");  // a memory stream is never filtered

  // With one the drawing goes into a group painted through the state.
  AnnotUnderTest wrapped(markupAnnot("Square", "/Rect [0 0 50 50] /C [0 0 1] /CA 0.5"));
  wrapped.generate(false, 0, nullptr, true);
  EXPECT_EQ(wrapped.content(), "/R0 gs\n/MWFOForm Do\n");
  EXPECT_EQ(wrapped.layer->heldCount(), 1);
  PdfObject inner;
  wrapped.annot->appearance.getStream()->getDictionary()->lookup("Resources", &inner);
  std::string resources = objectText(&inner);
  inner.release();
  EXPECT_TRUE(
      has(resources, "/ExtGState <</R0 <</Type /ExtGState /CA 0.5 /ca 0.5>>>> /XObject <</MWFOForm "));
  ASSERT_EQ(wrapped.layer->streams.size(), 2u);
  EXPECT_TRUE(has(wrapped.layer->streams[0].data, "re\ns\n"));
  EXPECT_EQ(wrapped.formEntry("BBox"), "[0 0 50 50]");

  // Opacity 0 draws nothing; ten bytes or fewer are stored unfiltered, eleven or more compressed.
  AnnotUnderTest none(markupAnnot("Square", "/Rect [0 0 50 50] /C [0 0 1] /CA 0"));
  none.generate(false, 0, nullptr, true);
  EXPECT_EQ(none.content(), "q\nQ\n");
  EXPECT_EQ(none.formEntry("Filter"), "null");
  AnnotUnderTest empty(markupAnnot("Square", "/Rect [0 0 50 50]"));
  empty.generate(false, 0, nullptr, true);
  EXPECT_EQ(empty.content(), "");
  EXPECT_FALSE(empty.layer->streams.back().compressed);
  AnnotUnderTest eleven(markupAnnot("Ink", "/Rect [0 0 50 50] /InkList 5"));
  eleven.generate(false, 0, nullptr, true);
  EXPECT_EQ(eleven.content(), "1.00 w\n0.000 0.000 0.000 RG\n");
  EXPECT_TRUE(eleven.layer->streams.back().compressed);
  EXPECT_EQ(eleven.formEntry("Filter"), "/FlateDecode");
}

TEST(MarkupAppearance, ShapesLinesAndInk) {
  struct Case {
    const char* subtype;
    const char* entries;
    const char* content;
    const char* rect;  // the Rect written back, "" when it must stay as it was
  } cases[] = {
      {"Square", "/Rect [0 0 100 50] /C [1 0 0] /BS << /W 2 >>",
       "2.00 w\n1.000 0.000 0.000 RG\n1.000 1.000 98.000 48.000 re\ns\n", ""},
      {"Square", "/Rect [0 0 100 50] /C [1 0 0] /RD [5 5 5 5]",
       "1.00 w\n1.000 0.000 0.000 RG\n5.500 5.500 89.000 39.000 re\ns\n", ""},
      {"RectScrap", "/Rect [0 0 100 50] /IC [0.5]", "0.500 g\n0.500 0.500 99.000 49.000 re\nf\n", ""},
      {"Square", "/Rect [0 0 100 50] /IC [0 1 0]", "0.000 1.000 0.000 rg\n0.500 0.500 99.000 49.000 re\nf\n",
       ""},
      {"Square", "/Rect [0 0 100 50]", "", ""},
      {"Circle", "/Rect [0 0 100 50] /C [0 0 1] /IC [1 1 0] /BS << /W 0 >>",
       "1.000 1.000 0.000 rg\n1.00 w\n0.000 0.000 1.000 RG\n99.50 25.00 m\n99.50 38.53 77.34 49.50 50.00 "
       "49.50 c\n"
       "22.66 49.50 0.50 38.53 0.50 25.00 c\n0.50 11.47 22.66 0.50 50.00 0.50 c\n"
       "77.34 0.50 99.50 11.47 99.50 25.00 c\nb\n",
       ""},
      // No shortening when the line runs right to left; the endings still grow the box.
      {"Line", "/Rect [0 0 1 1] /C [0] /BS << /W 2 >> /L [100 100 50 100] /LE [/Circle /Circle]",
       "2.00 w\n0.000 0.000 0.000 RG\n100.000 100.000 m\n50.000 100.000 l\nS\n106.00 100.00 m\n"
       "106.00 103.31 103.31 106.00 100.00 106.00 c\n96.69 106.00 94.00 103.31 94.00 100.00 c\n"
       "94.00 96.69 96.69 94.00 100.00 94.00 c\n103.31 94.00 106.00 96.69 106.00 100.00 c\ns\n56.00 100.00 "
       "m\n"
       "56.00 103.31 53.31 106.00 50.00 106.00 c\n46.69 106.00 44.00 103.31 44.00 100.00 c\n"
       "44.00 96.69 46.69 94.00 50.00 94.00 c\n53.31 94.00 56.00 96.69 56.00 100.00 c\ns\n",
       "[42 92 108 108]"},
      // Left to right, the circle end moves the start inwards by the width.
      {"Line", "/Rect [0 0 1 1] /C [0] /BS << /W 2 >> /L [50 100 100 100] /LE [/Circle /None]",
       "2.00 w\n0.000 0.000 0.000 RG\n52.000 100.000 m\n100.000 100.000 l\nS\n58.00 100.00 m\n"
       "58.00 103.31 55.31 106.00 52.00 106.00 c\n48.69 106.00 46.00 103.31 46.00 100.00 c\n"
       "46.00 96.69 48.69 94.00 52.00 94.00 c\n55.31 94.00 58.00 96.69 58.00 100.00 c\ns\nS\n",
       "[44 92 102 108]"},
      {"Line", "/Rect [0 0 1 1] /C [0] /L [10 20 50 80]",
       "1.00 w\n0.000 0.000 0.000 RG\n10.000 20.000 m\n50.000 80.000 l\nS\n", "[9 19 51 81]"},
      {"Line", "/Rect [0 0 1 1] /C [0] /L [10 20 50]", "1.00 w\n0.000 0.000 0.000 RG\n", ""},
      {"Line", "/Rect [0 0 1 1] /C [0] /L [10 20 (x) 50]", "1.00 w\n0.000 0.000 0.000 RG\n", ""},
      {"Line", "/Rect [0 0 1 1] /L [10 20 50 80]", "", ""},
      // Polygons and polylines cut at the first point that is not two numbers.
      {"Polygon", "/Rect [0 0 1 1] /C [0] /IC [1] /Vertices [0 0 10 0 10 10 (x) 5]",
       "1.000 g\n1.00 w\n0.000 0.000 0.000 RG\n0.000 0.000 m\n10.000 0.000 l\n10.000 10.000 l\nb\n",
       "[0 0 10 10]"},
      {"Polygon", "/Rect [0 0 1 1] /IC [1] /Vertices [0 0 10 0 10 10]",
       "1.000 g\n0.000 0.000 m\n10.000 0.000 l\n10.000 10.000 l\nf\n", "[0 0 10 10]"},
      {"PolyLine", "/Rect [0 0 1 1] /IC [1] /Vertices [0 0 10 0 10 10]", "1.000 g\n", ""},
      {"PolyLine", "/Rect [0 0 1 1] /C [0] /Vertices [0 0 10 0 10 10] /LE [/Butt /None]",
       "1.00 w\n0.000 0.000 0.000 RG\n0.000 0.000 m\n10.000 0.000 l\n10.000 10.000 l\nS\n-0.500 -3.000 m\n"
       "-0.500 3.000 l\nS\nS\n",
       "[-0.5 -3 10 10]"},
      // Ink: midpoint curves with the recorded points as controls, one decimal.
      {"Ink", "/Rect [0 0 1 1] /InkList [[0 0 10 10 20 0] [5 5] [1 2 3 4] 7]",
       "1.00 w\n0.000 0.000 0.000 RG\n1 j 1 J 0.0 0.0 m\n0.0 0.0 1.7 1.7 5.0 5.0 c\n8.3 8.3 11.7 8.3 15.0 "
       "5.0 c\n"
       "20.0 0.0 l\n5.0 5.0 m\n5.0 5.0 l\n1.0 2.0 m\n3.0 4.0 l\nS\n",
       ""},
      {"Link", "/Rect [10 10 110 30] /BS << /W 1 /S /U >>",
       "q 1 0 0 1 -10.0000 -10.0000 cm\n1.00 w\n0.000 0.000 0.000 RG\n0 J\n10.000 10.500 m 110.000 10.500 "
       "l\nS\n Q\n",
       ""},
      {"Link", "/Rect [0 0 100 20] /C [0 0 1] /BS << /W 2 >> /QuadPoints [0 20 100 20 0 0 100 0 5]",
       "2.00 w\n0.000 0.000 1.000 RG\n0 J\n0.000 20.000 m 100.000 20.000 l\n0.000 0.000 l 100.000 0.000 "
       "l\ns\n",
       ""},
      {"Link", "/Rect [0 0 100 20] /Border [0 0 0]", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subtype) + " " + c.entries);
    std::string entries = c.entries;
    AnnotUnderTest t(markupAnnot(c.subtype, entries));
    std::string before = t.entry("Rect");
    t.generate();
    std::string content = t.content();
    // Unshift for the comparison when the recipe moved the box away from the origin.
    if (content.rfind("q 1 0 0 1 ", 0) == 0 && std::string(c.subtype) != "Link") {
      content = content.substr(content.find("cm\n") + 3);
      content = content.substr(0, content.size() - 3);
    }
    EXPECT_EQ(content, c.content);
    EXPECT_EQ(t.entry("Rect"), *c.rect ? c.rect : before);
  }
  AnnotUnderTest both(
      markupAnnot("Line", "/Rect [0 0 1 1] /C [0] /BS << /W 2 >> /L [50 100 100 100] /LE [/Circle /Circle]"));
  both.generate();
  EXPECT_TRUE(has(both.content(), "52.000 100.000 m\n98.000 100.000 l\nS\n"));
  // With fitBounds, ink and vertices take their points' box grown by twice the width.
  AnnotUnderTest ink(markupAnnot("Ink", "/Rect [0 0 1 1] /BS << /W 2 >> /InkList [[10 10 30 40] [20 5]]"));
  ink.generate(true);
  EXPECT_EQ(ink.entry("Rect"), "[6 1 34 44]");
  AnnotUnderTest poly(markupAnnot("PolyLine", "/Rect [0 0 1 1] /C [0] /Vertices [10 10 30 40]"));
  poly.generate(true);
  EXPECT_EQ(poly.entry("Rect"), "[8 8 32 42]");
}

TEST(MarkupAppearance, TextMarkups) {
  const char* quad20 = "/QuadPoints [0 20 100 20 0 0 100 0]";
  AnnotUnderTest highlight(
      markupAnnot("Highlight", "/Rect [0 0 1 1] /C [1 1 0] /QuadPoints [10 30 110 30 10 10 110 10]"));
  highlight.generate();
  EXPECT_EQ(highlight.content(),
            "q 1 0 0 1 -5.2860 -10.0000 cm\n/R1 gs\n1.000 1.000 0.000 rg\n10.000 30.000 m\n"
            "5.286 25.286 5.286 14.714 10.000 10.000 c\n110.000 10.000 l\n"
            "114.714 14.714 114.714 25.286 110.000 30.000 c\nf\n Q\n");
  EXPECT_EQ(highlight.entry("Rect"), "[5.286 10 114.714 30]");
  EXPECT_EQ(highlight.formEntry("Resources"),
            "<</ExtGState <</R1 <</AIS false /BM /Multiply /Type /ExtGState>>>> /ProcSet [/PDF]>>");

  AnnotUnderTest toggle(markupAnnot("Highlight",
                                    "/Rect [0 0 1 1] /C [1 1 0] /QuadPoints [10 30 110 30 10 10 110 10] "
                                    "/TAVRO_TOGGLELAYER.ACTION /Show"));
  toggle.generate();
  EXPECT_EQ(toggle.content(),
            "q 1 0 0 1 -10.0000 -10.0000 cm\n1.000 1.000 0.000 rg\n10.000 30.000 m\n10.000 10.000 l\n"
            "110.000 10.000 l\n110.000 30.000 l\nf\n Q\n");
  EXPECT_EQ(toggle.formEntry("Resources"), "<</ProcSet [/PDF]>>");

  AnnotUnderTest underline(markupAnnot("Underline", std::string("/Rect [0 0 1 1] ") + quad20));
  underline.generate();
  EXPECT_EQ(underline.content(), "0.000 0.000 0.000 RG\n1.27 w\n0.000 2.000 m\n100.000 2.000 l\nS\n");
  EXPECT_EQ(underline.entry("Rect"), "[0 0 100 20]");
  AnnotUnderTest strike(markupAnnot("StrikeOut", std::string("/Rect [0 0 1 1] ") + quad20));
  strike.generate();
  EXPECT_EQ(strike.content(), "0.000 0.000 0.000 RG\n1.27 w\n0.000 10.000 m\n100.000 10.000 l\nS\n");

  AnnotUnderTest squiggly(markupAnnot("Squiggly", std::string("/Rect [0 0 1 1] ") + quad20));
  squiggly.generate();
  std::string wave = squiggly.content();
  EXPECT_EQ(wave.substr(0, 78),
            "0.000 0.000 0.000 RG\n0.42 w\n1 j 1 J\n0.000 0.097 m\n2.537 2.634 l\n5.075 0.097 l\n");
  EXPECT_EQ(count(wave, " l\n"), 40);
  EXPECT_TRUE(has(wave, "101.500 0.097 l\nS\n"));  // the last low point one step beyond the end

  // A wave without length or without height is only its starting point, and a very thin long
  // one writes a bounded number of points.
  for (const char* quads : {"[0 20 0 20 0 0 0 0]", "[0 0 100 0 0 0 100 0]"}) {
    AnnotUnderTest flat(markupAnnot("Squiggly", std::string("/Rect [0 0 1 1] /QuadPoints ") + quads));
    flat.generate();
    EXPECT_EQ(count(flat.content(), " l\n"), 0);
    EXPECT_TRUE(has(flat.content(), " m\nS\n"));
  }
  AnnotUnderTest thin(
      markupAnnot("Squiggly", "/Rect [0 0 1 1] /QuadPoints [0 0.0001 100000 0.0001 0 0 100000 0]"));
  thin.generate();
  EXPECT_LE(count(thin.content(), " l\n"), 20002);
  // Many such quadrilaterals share one bound: 2,000 of them, each of which alone could take
  // 20,000 points, write about 200,000 in all.
  std::string many = "/Rect [0 0 1 1] /QuadPoints [";
  for (int i = 0; i < 2000; ++i) many += "0 0.0001 100000 0.0001 0 0 100000 0 ";
  AnnotUnderTest thinLines(markupAnnot("Squiggly", many + "]"));
  thinLines.generate();
  EXPECT_LE(count(thinLines.content(), " l\n"), 200000 + 2 * 2000);
  EXPECT_EQ(count(thinLines.content(), "S\n"), 2000);

  // A quadrilateral with a non-number ends the drawing; those before it still count.
  AnnotUnderTest cut(markupAnnot(
      "Underline", "/Rect [0 0 1 1] /QuadPoints [0 20 100 20 0 0 100 0 0 40 (x) 40 0 30 100 30]"));
  cut.generate();
  EXPECT_EQ(count(cut.content(), "S\n"), 1);
  EXPECT_EQ(cut.entry("Rect"), "[0 0 100 20]");
  AnnotUnderTest none(markupAnnot("Highlight", "/Rect [1 2 3 4] /QuadPoints [0 20 100]"));
  none.generate();
  EXPECT_EQ(none.entry("Rect"), "[1 2 3 4]");
  EXPECT_TRUE(has(none.formEntry("Resources"), "/R1 "));
}
