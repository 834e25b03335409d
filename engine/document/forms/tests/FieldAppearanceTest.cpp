// Widget appearances: the frame (background, borders of every style, comb dividers, clip),
// field text, list boxes, check and radio marks and push buttons, with the worked values.
#include <gtest/gtest.h>

#include <string>

#include "engine/document/annots/tests/AppearanceTestSupport.h"
#include "tests/support/ErrorCapture.h"

namespace {

const char* circle95 =
    "19.50 10.00 m\n19.50 15.25 15.25 19.50 10.00 19.50 c\n4.75 19.50 0.50 15.25 0.50 10.00 c\n"
    "0.50 4.75 4.75 0.50 10.00 0.50 c\n15.25 0.50 19.50 4.75 19.50 10.00 c\ns\n";

std::string widget(const std::string& entries) {
  return "<< /Type /Annot /Subtype /Widget " + entries + " >>";
}

}  // namespace

TEST(FieldAppearance, FramesOfEveryBorderStyle) {
  struct Case {
    const char* entries;
    const char* content;
  } cases[] = {
      // Background, no border colour: no border, text marked.
      {"/FT /Tx /Rect [0 0 100 20] /MK << /BG [1 1 0] >> /V (Hello)",
       "%\n1.000 1.000 0.000 rg\n0 0 100.00 20.00 re f\n/Tx BMC\nEMC\n"},
      {"/FT /Tx /Rect [0 0 100 20] /MK << /BC [0 0 1] >> /BS << /W 2 /S /S >>",
       "%\n2.00 w\n0.000 0.000 1.000 RG\n1.00 1.00 98.00 18.00 re s\n2.00 2.00 96.00 16.00 re W n\n"},
      // Comb: MaxLen 5 gives four dividers in cells of (100 - 1) / 5.
      {"/FT /Tx /Ff 16777216 /MaxLen 5 /Rect [0 0 100 20] /MK << /BC [0 0 0] >> /BS << /W 1 >>",
       "%\n1.00 w\n0.000 0.000 0.000 RG\n0.50 0.50 99.00 19.00 re s\n20.30 0.50 m 20.30 19.50 l\n"
       "40.10 0.50 m 40.10 19.50 l\n59.90 0.50 m 59.90 19.50 l\n79.70 0.50 m 79.70 19.50 l\ns\n"
       "1.00 1.00 98.00 18.00 re W n\n"},
      // A comb that is also a password shows no cells.
      {"/FT /Tx /Ff 16785408 /MaxLen 5 /Rect [0 0 100 20] /MK << /BC [0 0 0] >> /BS << /W 1 >>",
       "%\n1.00 w\n0.000 0.000 0.000 RG\n0.50 0.50 99.00 19.00 re s\n1.00 1.00 98.00 18.00 re W n\n"},
      // Rotated comb: dividers across the height.
      {"/FT /Tx /Ff 16777216 /MaxLen 2 /Rect [0 0 20 40] /MK << /BC [0 0 0] /R 90 >> /BS << /W 1 >>",
       "%\n1.00 w\n0.000 0.000 0.000 RG\n0.50 0.50 19.00 39.00 re s\n0.50 20.00 m 19.50 20.00 l\ns\n"
       "1.00 1.00 18.00 38.00 re W n\n"},
      // Inset without BC: black darkened on the top left, lightened on the bottom right (the
      // width set after construction, which gives a widget without a colour none).
      {"/FT /Tx /Rect [0 0 100 20] /MK << >> /BS << /W 1 /S /I >> /Width1 true",
       "%\n0.000 0.000 0.000 rg\n0 0 m\n0 20.00 l\n100.00 20.00 l\n99.00 19.00 l\n1.00 19.00 l\n1.00 1.00 "
       "l\nf\n"
       "0.500 0.500 0.500 rg\n0 0 m\n100.00 0 l\n100.00 20.00 l\n99.00 19.00 l\n99.00 1.00 l\n1.00 1.00 "
       "l\nf\n"
       "1.00 1.00 98.00 18.00 re W n\n"},
      {"/FT /Tx /Rect [0 0 100 20] /MK << /BC [1] >> /BS << /W 2 /S /U >>",
       "%\n2.00 w\n1.000 G\n0 0 m 100.00 0 l s\n2.00 2.00 96.00 16.00 re W n\n"},
      {"/FT /Tx /Rect [0 0 100 20] /MK << /BC [0 0 0] >> /BS << /W 1 /S /D /D [2 1] >>",
       "%\n[ 2.00 1.00] 0 d\n1.00 w\n0.000 0.000 0.000 RG\n0.50 0.50 99.00 19.00 re s\n1.00 1.00 98.00 18.00 "
       "re W n\n"},
      // A radio button without a caption gets a round border.
      {"/FT /Btn /Ff 32768 /Rect [0 0 20 20] /MK << /BC [0 0 0] >> /BS << /W 1 >>",
       "%\n1.00 w\n0.000 0.000 0.000 RG\n"},
      // Beveled round: half-width ring, then the lit and shaded half circles.
      {"/FT /Btn /Ff 32768 /Rect [0 0 20 20] /MK << /BC [0 0 1] >> /BS << /W 2 /S /B >>",
       "%\n1.00 w\n0.000 0.000 1.000 RG\n19.50 10.00 m\n"},
      // Signatures draw only their frame.
      {"/FT /Sig /Rect [0 0 50 20] /MK << /BG [0.5] >>", "%\n0.500 g\n0 0 50.00 20.00 re f\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    AnnotUnderTest t(widget(c.entries));
    if (has(c.entries, "/Width1")) t.annot->setBorderStyle(t.dict(), 3, nullptr, 0, 1);
    t.generateField();
    std::string content = t.content();
    if (has(c.entries, "/Btn")) {
      EXPECT_EQ(content.substr(0, strlen(c.content)), c.content);
    } else {
      EXPECT_EQ(content, c.content);
    }
  }
  AnnotUnderTest radio(widget("/FT /Btn /Ff 32768 /Rect [0 0 20 20] /MK << /BC [0 0 0] >> /BS << /W 1 >>"));
  radio.generateField();
  EXPECT_EQ(radio.content(), std::string("%\n1.00 w\n0.000 0.000 0.000 RG\n") + circle95);
  AnnotUnderTest bevel(
      widget("/FT /Btn /Ff 32768 /Rect [0 0 20 20] /MK << /BC [0 0 1] >> /BS << /W 2 /S /B >>"));
  bevel.generateField();
  EXPECT_TRUE(has(bevel.content(), "s\n0.500 0.500 1.000 RG\n"));  // lightened upper left
  EXPECT_TRUE(has(bevel.content(), "S\n0.000 0.000 0.500 RG\n"));  // darkened lower right
}

TEST(FieldAppearance, StreamDictionaryAndSlots) {
  AnnotUnderTest t(widget("/FT /Tx /Rect [10 10 110 30] /V (Hi) /DA (/Helv 0 Tf 0 g)"));
  t.generateField(-1, true);
  EXPECT_EQ(t.formEntry("Subtype"), "/Form");
  EXPECT_EQ(t.formEntry("BBox"), "[0 0 100 20]");
  EXPECT_EQ(
      t.formEntry("Resources"),
      "<</Font <</Helv <</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>>> "
      "/ProcSet [/PDF /Text]>>");
  EXPECT_EQ(t.formEntry("Filter"), "/FlateDecode");  // longer than 10 bytes
  EXPECT_TRUE(t.layer->streams.back().compressed);
  EXPECT_EQ(t.annot->generatedContent, nullptr);
  EXPECT_TRUE(has(t.content(), "/Tx BMC\n0.000 0.000 0.000 rg\nq\nBT\n"));

  // State 1 and 0 fill their own slots and leave the current appearance alone.
  AnnotUnderTest check(widget("/FT /Btn /Rect [0 0 20 20] /DA (0 g)"));
  check.generateField(1);
  check.generateField(0);
  EXPECT_TRUE(check.annot->appearance.isNone());
  EXPECT_TRUE(has(check.content(check.annot->onAppearance), "rg "));
  EXPECT_EQ(check.content(check.annot->offAppearance), "%\n");
  EXPECT_EQ(check.formEntry("Resources", &check.annot->offAppearance), "<</ProcSet [/PDF /Text]>>");

  // A stream the layer cannot make leaves the slot empty.
  AnnotUnderTest failing(widget("/FT /Tx /Rect [0 0 10 10] /V (x)"));
  failing.updateLayer()->failStreams = true;
  failing.generateField(-1, true);
  EXPECT_TRUE(failing.annot->appearance.isNone());

  // Not a widget: nothing happens.
  AnnotUnderTest square("<< /Subtype /Square /Rect [0 0 10 10] /FT /Tx >>");
  square.generateField();
  EXPECT_TRUE(square.annot->appearance.isNone());
  EXPECT_EQ(square.annot->generatedContent, nullptr);
}

TEST(FieldAppearance, UnknownFieldTypeGetsNoAppearanceAndOneMessage) {
  for (const char* type : {"/FT /Foo", "", "/FT 3"}) {
    SCOPED_TRACE(type);
    AnnotUnderTest t(
        widget(std::string(type) + " /Rect [0 0 10 10] /AP << /N 10 0 R >> /MK << /BG [1 0 0] >>"),
        {streamObject("/Subtype /Form /BBox [0 0 10 10]", "0 g")});
    ErrorCapture errors;
    t.generateField();
    EXPECT_EQ(errors.count("Unknown field type"), 1);
    EXPECT_EQ(errors.all().size(), 1u);
    EXPECT_TRUE(t.annot->appearance.isRef());  // the appearance it had stays
    EXPECT_EQ(t.annot->generatedContent, nullptr);
  }
}

TEST(FieldAppearance, TextValuesPasswordsCombsAndChoices) {
  // The typesetter is asked for exactly what shows.
  struct Case {
    const char* entries;
    const wchar_t* shown;
    int flags;
    int combCells;
    double box[4];
  } cases[] = {
      {"/FT /Tx /Ff 8192 /V (abc)", L"***", 0x4000124, 0, {1, 1, 99, 19}},
      // One star per character, also for a UTF-16 value.
      {"/FT /Tx /Ff 8192 /V <FEFF00610062>", L"**", 0x4000124, 0, {1, 1, 99, 19}},
      {"/FT /Tx /V (abcdefgh) /MaxLen 3 /Q 2", L"abc", 0x4000126, 0, {1, 1, 99, 19}},
      {"/FT /Tx /Ff 16777216 /MaxLen 4 /V (abcdef) /DA (/Helv 9 Tf)", L"abcd", 0x8000124, 4, {0, 1, 100, 19}},
      {"/FT /Tx /Ff 4096 /V (one\\ntwo) /Q 1", L"one\ntwo", 0x4000101, 0, {1, 1, 99, 19}},
      {"/FT /Tx /DV (default)", L"default", 0x4000124, 0, {1, 1, 99, 19}},
      {"/FT /Ch /Ff 131072 /V (b) /Opt [[(a) (Apple)] [(b) (Banana)]]",
       L"Banana",
       0x4000124,
       0,
       {1, 1, 99, 19}},
      {"/FT /Ch /Ff 131072 /V (a) /I [1] /Opt [(First) [(x) (Second)]]",
       L"Second",
       0x4000124,
       0,
       {1, 1, 99, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    AnnotUnderTest t(widget(std::string(c.entries) + " /Rect [0 0 100 20]"));
    t.generateField(-1, true);
    auto& calls = t.layer->fake()->calls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, c.shown);
    EXPECT_EQ(calls[0].flags, c.flags);
    EXPECT_EQ(calls[0].combCells, c.combCells);
    EXPECT_DOUBLE_EQ(calls[0].x0, c.box[0]);
    EXPECT_DOUBLE_EQ(calls[0].y0, c.box[1]);
    EXPECT_DOUBLE_EQ(calls[0].x1, c.box[2]);
    EXPECT_DOUBLE_EQ(calls[0].y1, c.box[3]);
  }
  // A value shown in red instead of the field's value.
  AnnotUnderTest shown(widget("/FT /Tx /V (12) /DA (0 0 1 rg /Helv 10 Tf) /Rect [0 0 100 20]"));
  ByteString replacement("-12.00");
  shown.annot->setDisplayText(&replacement, 1);
  shown.generateField(-1, true);
  EXPECT_EQ(shown.layer->fake()->calls[0].text, L"-12.00");
  EXPECT_TRUE(has(shown.content(), "/Tx BMC\n1.000 0.000 0.000 rg\n"));
  // Rotated text: the frame turns and the box is the rotated one.
  AnnotUnderTest turned(widget("/FT /Tx /V (up) /MK << /R 90 >> /Rect [0 0 20 100]"));
  turned.generateField(-1, true);
  EXPECT_TRUE(has(turned.content(), "q 0 1 -1 0 19.0000 1.0000 cm\n"));
  EXPECT_DOUBLE_EQ(turned.layer->fake()->calls[0].x1, 98);
  EXPECT_DOUBLE_EQ(turned.layer->fake()->calls[0].y1, 18);
}

TEST(FieldAppearance, ListBoxes) {
  struct Case {
    const char* entries;
    const char* highlight;
  } cases[] = {
      // Text in the highlight's own colour gets a gray highlight.
      {"/DA (0.6 0.757 0.855 rg /Helv 10 Tf) /V (b)",
       "q\n0.5 g\n2.00 36.00 96.00 11.00 re f\n0.600 0.757 0.855 rg\n"},
      {"/DA (0 g /Helv 10 Tf) /I [1]",
       "q\n0.600 0.757 0.855 rg\n2.00 36.00 96.00 11.00 re f\n0.000 0.000 0.000 rg\n"},
      {"/DA (0 g /Helv 10 Tf) /V [(z) (b)]", "q\n0.600 0.757 0.855 rg\n2.00 36.00 96.00 11.00 re f\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    AnnotUnderTest t(
        widget(std::string("/FT /Ch /Opt [(a) (b) (c)] /Rect [0 0 100 60] /MK << >> ") + c.entries));
    t.generateField(-1, true);
    std::string content = t.content();
    EXPECT_TRUE(has(content, c.highlight)) << content;
    EXPECT_EQ(t.layer->fake()->calls.size(), 3u);
    EXPECT_EQ(content.substr(content.size() - 4), "EMC\n");
  }
  // The size fitted to the widest item when DA has none; TI skips the first rows.
  AnnotUnderTest fitted(widget("/FT /Ch /Opt [(a) (a long item)] /TI 1 /Rect [0 0 100 60]"));
  fitted.generateField(-1, true);
  auto& calls = fitted.layer->fake()->calls;
  ASSERT_EQ(calls.size(), 3u);  // two measured, one drawn
  EXPECT_TRUE(calls[0].measuring && calls[1].measuring && !calls[2].measuring);
  EXPECT_EQ(calls[2].text, L"a long item");
  // A list far longer than the box writes only the rows that show.
  std::string many = "/FT /Ch /Rect [0 0 100 60] /DA (/Helv 10 Tf) /Opt [";
  for (int i = 0; i < 5000; ++i) many += "(item) ";
  AnnotUnderTest longList(widget(many + "]"));
  longList.generateField(-1, true);
  EXPECT_EQ(longList.layer->fake()->calls.size(), 6u);
}

TEST(FieldAppearance, CheckAndRadioMarks) {
  struct Case {
    const char* entries;
    int state;
    const char* mark;  // "" for none
  } cases[] = {
      // The check mark of code 4 (183 x 220 glyph units) scaled by 16.2 / 220 into 18 x 18.
      {"/DA (/ZaDb 0 Tf 0 g)", 1,
       "q 0.0736 0.0000 0.0000 0.0736 -0.1986 3.1518 cm 0.000 0.000 0.000 rg 230 196 m "},
      {"/DA (/ZaDb 0 Tf 0 g) /MK << /BC [0] /CA (X) >>", 1, "230 196 m"},
      {"/MK << /BC [0] /CA (8) >>", 1,
       "q 1 w [] 0 d 0.000 0.000 0.000 RG 1.00 1.00 m 19.00 19.00 l 1.00 19.00 m 19.00 1.00 l s Q\n"},
      {"/MK << /BC [0] /CA (u) >>", 1,
       "0.000 0.000 0.000 rg 10.00 3.25 m 16.75 10.00 l 10.00 16.75 l 3.25 10.00 l h f\n"},
      {"/MK << /BC [0] /CA (n) >> /DA (1 0 0 rg)", 1,
       "1.000 0.000 0.000 rg 4.000 4.000 12.000 12.000 re f\n"},
      {"/MK << /BC [0] /CA (m) >>", 1, "q 1 w [] 0 d 0.000 0.000 0.000 RG 19.00 10.00 m\n"},
      {"/MK << /BC [0] /CA (H) >> /DA (/ZaDb 12 Tf 0 g)", 1, "786 463 m"},
      // The field's value and the widget's state decide when asked.
      {"/V /Yes /AS /Off", -1, ""},
      {"/V /Off /AS /Off", -1, ""},
      {"/V /Yes /AS /Yes", -1, "230 196 m"},
      {"/V /Yes /AS /Yes", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    std::string entries = std::string("/FT /Btn /Rect [0 0 20 20] /BS << /W 1 >> ") + c.entries;
    if (!has(entries, "/MK")) entries += " /MK << /BC [0] >>";
    AnnotUnderTest t(widget(entries));
    t.generateField(c.state);
    const PdfObject& slot = c.state == 1   ? t.annot->onAppearance
                            : c.state == 0 ? t.annot->offAppearance
                                           : t.annot->appearance;
    std::string content = t.content(slot);
    if (*c.mark) {
      EXPECT_TRUE(has(content, c.mark)) << content;
    } else {
      EXPECT_EQ(content.find(" rg "), std::string::npos) << content;
    }
  }
  // A radio button's mark is a disc of 0.4 times the base size (15 for 18 x 18 inside).
  AnnotUnderTest radio(widget("/FT /Btn /Ff 32768 /Rect [0 0 20 20] /BS << /W 1 >> /MK << /BC [0] >>"));
  radio.generateField(1);
  EXPECT_TRUE(has(radio.content(radio.annot->onAppearance), "0.000 0.000 0.000 rg 16.00 10.00 m\n"));
  EXPECT_TRUE(has(radio.content(radio.annot->onAppearance), "10.00 16.00 c\n"));
}

TEST(FieldAppearance, PushButtonIconAndCaption) {
  std::string icon = streamObject("/Subtype /Form /BBox [0 0 10 10]", "0 g 0 0 10 10 re f");
  AnnotUnderTest iconOnly(widget("/FT /Btn /Ff 65536 /Rect [0 0 40 20] /MK << /TP 1 /I 10 0 R /CA (Go) >>"),
                          {icon});
  iconOnly.generateField(-1, true);
  EXPECT_EQ(iconOnly.content(), "%\nq \nq 2.0000 0 0 2.0000 10.0000 0.0000 cm /FRM Do Q\nQ\n");
  EXPECT_EQ(iconOnly.formEntry("Resources"), "<</XObject <</FRM 10 0 R>> /ProcSet [/PDF /Text]>>");
  EXPECT_TRUE(iconOnly.layer->fake()->calls.empty());

  // Caption below the icon: the icon keeps the area above the caption strip.
  AnnotUnderTest below(widget("/FT /Btn /Ff 65536 /Rect [0 0 40 30] /DA (/Helv 6 Tf 0 g) "
                              "/MK << /TP 2 /I 10 0 R /CA (Go) /IF << /S /A >> >>"),
                       {icon});
  below.generateField(-1, true);
  EXPECT_TRUE(has(below.content(), "q 4.0000 0 0 2.4000 0.0000 6.0000 cm /FRM Do Q\n"));
  auto& calls = below.layer->fake()->calls;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, L"Go");
  EXPECT_EQ(calls[0].flags, 0x4000125);
  EXPECT_DOUBLE_EQ(calls[0].y1, 6);

  // Caption only: laid out by the field text routine, centred and unmarked.
  AnnotUnderTest caption(widget("/FT /Btn /Ff 65536 /Rect [0 0 40 20] /MK << /TP 0 /CA (Go) >>"));
  caption.generateField(-1, true);
  EXPECT_FALSE(has(caption.content(), "/Tx BMC"));
  ASSERT_EQ(caption.layer->fake()->calls.size(), 1u);
  EXPECT_EQ(caption.layer->fake()->calls[0].flags & 0x1, 0x1);

  // An icon given as a direct stream shows nothing.
  AnnotUnderTest direct(widget("/FT /Btn /Ff 65536 /Rect [0 0 40 20] /MK << /TP 1 /I << /Length 0 >> >>"));
  direct.generateField();
  EXPECT_FALSE(has(direct.content(), "Do"));
}
