// Editing annotations: colours and text style by subtype (DA and DS kept in step), the other
// properties and appearance states, and geometry (moving, fitting, point lists, Rect).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/core/base/PtrList.h"
#include "engine/document/appearance/DefaultStyle.h"
#include "engine/document/annots/tests/AppearanceTestSupport.h"

namespace {

std::string annot(const std::string& subtype, const std::string& entries) {
  return "<< /Type /Annot /Subtype /" + subtype + " " + entries + " >>";
}

// Deletes the string it is given, so a getter's result can be passed in directly. A null pointer
// becomes the text "(null)", which the expectations compare against.
std::string editText(ByteString* s) {
  std::string out = s ? std::string(s->data, s->length) : "(null)";
  delete s;
  return out;
}

// The DS entry's properties, in any order.
std::set<std::string> dsProperties(AnnotUnderTest* t) {
  PdfObject ds;
  t->dict()->lookup("DS", &ds);
  std::set<std::string> out;
  if (ds.isString()) {
    std::string s(ds.getString()->data, ds.getString()->length);
    // Drops the final character, the separator that closes the last property, so that property
    // compares like the others. The string must not be empty.
    s.pop_back();
    size_t start = 0;
    // Cuts at each "; ": "a:1; b:2" gives "a:1" and "b:2". With no separator left, end is the
    // string's size, so start moves past it and the loop ends.
    while (start <= s.size()) {
      size_t end = s.find("; ", start);
      if (end == std::string::npos) end = s.size();
      out.insert(s.substr(start, end - start));
      start = end + 2;
    }
  }
  ds.release();
  return out;
}

// Tells a rewrite by the number type. The fixtures write Rect with integers, so an integer first
// element means the entry was left alone; this relies on the setter storing reals.
bool rectIsAsWritten(AnnotUnderTest* t) {
  PdfObject rect, first;
  t->dict()->lookup("Rect", &rect);
  rect.getArray()->get(0, &first);
  bool integers = first.isInt();
  first.release();
  rect.release();
  return integers;
}

}  // namespace

// Each row builds a fresh annotation, sets one colour and compares the text of one entry. A
// negative first component stands for no valid colour, and the rows show that this removes the
// entry for some subtypes and leaves it alone for others.
TEST(AnnotEdit, ColoursGoWhereTheSubtypeKeepsThem) {
  struct Case {
    const char* subtype;
    const char* entries;
    // Chooses between the fill setter and getter and the main colour pair.
    bool fill;
    double r, g, b;
    const char* key;       // the entry looked at afterwards
    const char* expected;  // its text
  } cases[] = {
      {"Square", "", false, 1, 0, 0, "C", "[1 0 0]"},
      {"Square", "/C [0 1 0]", false, -1, 0, 0, "C", "[0 1 0]"},  // invalid: nothing changes
      {"Redact", "/OC [0 1 0]", false, -1, 0, 0, "OC", "null"},
      {"Redact", "", false, 0, 0, 1, "OC", "[0 0 1]"},
      {"Widget", "", false, 0, 0, 1, "MK", "<</BC [0 0 1]>>"},
      {"Widget", "/MK << /BC [1 0 0] /BG [1] >>", false, -1, 0, 0, "MK", "<</BG [1]>>"},
      {"Widget", "", false, -1, 0, 0, "MK", "null"},
      {"FileAttachment", "/Name /TAVRO_Link", false, -1, 0, 0, "MK", "<<>>"},
      {"FileAttachment", "/Name /PushPin", false, 1, 1, 0, "C", "[1 1 0]"},
      {"FreeText", "/DA (/Helv 9 Tf)", false, 0, 0.5, 1, "DA", "(/Helv 9 Tf 0 0.500 1 rg )"},
      {"FreeText", "/DA (1 0 0 rg /Helv 9 Tf)", false, -1, 0, 0, "DA", "(-1.000 0 0 rg /Helv 9 Tf )"},
      {"Square", "/IC [1 0 0]", true, -1, 0, 0, "IC", "null"},
      {"Square", "", true, 0, 1, 0, "IC", "[0 1 0]"},
      {"Widget", "", true, 0, 1, 0, "MK", "<</BG [0 1 0]>>"},
      {"Widget", "", true, -1, 1, 0, "MK", "null"},
      {"FileAttachment", "", true, -1, 1, 0, "MK", "<<>>"},
      {"Stamp", "/MK << /BG [1] >>", true, 0, 0, 0, "MK", "<</BG [0 0 0]>>"},
      // A stamp without MK keeps it in IC (which its getter, reading MK, does not see).
      {"Stamp", "", true, -2, 0, 0, "IC", "null"},
      {"Redact", "", true, 1, 0, 0, "AFC", "[1 0 0]"},
      {"FreeText", "/C [1 0 0]", true, 0, 0, 1, "C", "[0 0 1]"},
      {"FreeText", "/C [1 0 0]", true, -1, 0, 1, "C", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subtype) + " " + c.entries + (c.fill ? " fill" : " main"));
    AnnotUnderTest t(annot(c.subtype, std::string("/Rect [0 0 10 10] ") + c.entries));
    int result =
        c.fill ? t.annot->setFillColor(t.dict(), c.r, c.g, c.b) : t.annot->setColor(t.dict(), c.r, c.g, c.b);
    // The setters return 1 even where the entry is expected to stay as it was, as with the Square
    // that keeps [0 1 0], so the result does not tell whether anything changed.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(t.entry(c.key), c.expected);
    // Starts outside the colour range, so outputs that the getter left untouched cannot pass for
    // an expected component.
    double r = -7, g = -7, b = -7;
    int found =
        c.fill ? t.annot->getFillColor(t.dict(), &r, &g, &b) : t.annot->getColor(t.dict(), &r, &g, &b);
    // Reading back is checked for valid colours alone; the rows with a negative component assert
    // nothing about what the getter returns.
    if (c.r >= 0) {
      EXPECT_EQ(found, 1);
      EXPECT_EQ(r, c.r);
      EXPECT_EQ(b, c.b);
    }
  }
  // Kept out of the table because a valid colour there must read back, and a stamp without MK
  // stores its fill where the getter does not look.
  AnnotUnderTest stamp(annot("Stamp", "/Rect [0 0 10 10]"));
  stamp.annot->setFillColor(stamp.dict(), 0, 0.5, 0);
  EXPECT_EQ(stamp.entry("IC"), "[0 0.5 0]");
  // A new main colour is what the next appearance strokes with.
  AnnotUnderTest square(annot("Square", "/Rect [0 0 10 10] /C [0 0 0]"));
  square.annot->setColor(square.dict(), 1, 0, 0);
  square.generate();
  EXPECT_TRUE(has(square.content(), "1.000 0.000 0.000 RG\n"));
  // Without a CA entry the opacity is 1.
  EXPECT_EQ(square.annot->getOpacity(square.dict()), 1);
  AnnotUnderTest faint(annot("Square", "/Rect [0 0 10 10] /CA 0.25"));
  EXPECT_EQ(faint.annot->getOpacity(faint.dict()), 0.25);
}

// The calls on box build on each other, so later expectations contain the results of earlier
// steps; moving or removing one changes the strings that follow.
TEST(AnnotEdit, TextStyleKeepsDaAndDsInStep) {
  AnnotUnderTest box(annot("FreeText", "/Rect [0 0 10 10] /DA (0 0 1 rg /Helv 9 Tf)"));
  box.annot->setFontSize(box.dict(), 12.6);
  // DA receives the size rounded to a whole number, 12.6 to 13, while DS keeps 12.6.
  EXPECT_EQ(box.entry("DA"), "(0 0 1 rg /Helv 13 Tf )");
  // Setting the size alone creates a full DS: the colour comes from the 0 0 1 rg in DA and the
  // alignment falls back to left.
  EXPECT_EQ(dsProperties(&box),
            (std::set<std::string>{"font-size:12.6pt", "color:#0000FF", "text-align:left"}));
  // Getting 12.6 rather than 13 shows that DS is read in preference to DA.
  EXPECT_EQ(box.annot->getFontSize(box.dict()), 12.6);
  box.annot->setTextColor(box.dict(), 1, 0, 0);  // DA stays, DS changes
  EXPECT_EQ(box.entry("DA"), "(0 0 1 rg /Helv 13 Tf )");
  double r, g, b;
  EXPECT_EQ(box.annot->getTextColor(box.dict(), &r, &g, &b), 1);
  // Red comes from DS; DA still says blue.
  EXPECT_EQ(r, 1);
  // Alignment 2 is written twice, as Q and as text-align:right in DS.
  box.annot->setAlignment(box.dict(), 2);
  EXPECT_EQ(box.entry("Q"), "2");
  EXPECT_EQ(box.annot->getAlignment(box.dict()), 2);
  box.annot->setFontName(box.dict(), "Cour");
  EXPECT_EQ(box.entry("DA"), "(0 0 1 rg /Cour 13 Tf )");
  EXPECT_EQ(editText(box.annot->getFontName(box.dict())), "Cour");
  EXPECT_EQ(dsProperties(&box), (std::set<std::string>{"font-size:12.6pt", "color:#FF0000",
                                                       "text-align:right", "font-family:Cour"}));

  // Other subtypes keep their text style in DA only; a redaction's text colour is its stroke.
  AnnotUnderTest redact(annot("Redact", "/Rect [0 0 10 10]"));
  redact.annot->setTextColor(redact.dict(), 0, 0, 1);
  redact.annot->setFontSize(redact.dict(), 11.4);
  // There was no DA to start from, so the Helv name is a default. The colour uses the stroking
  // operator RG, and 11.4 is rounded to 11.
  EXPECT_EQ(redact.entry("DA"), "(0 0 1 RG /Helv 11 Tf )");
  EXPECT_EQ(redact.annot->getTextColor(redact.dict(), &r, &g, &b), 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(redact.entry("DS"), "null");

  // A widget's font name is the BaseFont of the AcroForm resource of that name.
  AnnotUnderTest field(annot("Widget", "/Rect [0 0 10 10] /DA (/F1 0 Tf)"), {},
                       "/AcroForm << /DR << /Font << /F1 << /Type /Font /BaseFont /Times-Roman >> >> >> >>");
  // The resource name F1 from DA is looked up in the form's fonts, so the answer is Times-Roman
  // and not F1.
  EXPECT_EQ(editText(field.annot->getFontName(field.dict())), "Times-Roman");
  // The widget has neither DA nor Q, so size 7 and alignment 1 have to come from the AcroForm
  // dictionary.
  AnnotUnderTest inherited(annot("Widget", "/Rect [0 0 10 10]"), {}, "/AcroForm << /DA (/Helv 7 Tf) /Q 1 >>");
  EXPECT_EQ(inherited.annot->getFontSize(inherited.dict()), 7);
  EXPECT_EQ(inherited.annot->getAlignment(inherited.dict()), 1);

  // The completed style of a free text with a partial DS.
  AnnotUnderTest partial(
      annot("FreeText", "/Rect [0 0 10 10] /DA (1 0 0 rg /Helv 8 Tf) /Q 1 /DS (font: 9pt Arial)"));
  // Three sources are merged: family and size come from the DS shorthand, where 9 wins over the 8
  // in DA; alignment comes from Q, and colour from DA because DS names none. The returned style is
  // owned here.
  std::unique_ptr<DefaultStyle> style(partial.annot->loadDefaultStyle(partial.dict()));
  ByteString* family = style->getFontFamily();
  EXPECT_EQ(editText(family), "Arial");
  EXPECT_EQ(style->getFontSize(), 9);
  EXPECT_EQ(style->getTextAlign(), 1);
  EXPECT_TRUE(style->getColor(&r, &g, &b));
  EXPECT_EQ(r, 1);
}

TEST(AnnotEdit, OtherPropertiesAndStates) {
  AnnotUnderTest t(annot("Line", "/Rect [0 0 10 10] /LE [/None /None] /RC (rich) /Contents (old)"));
  EXPECT_EQ(t.annot->setLineEndings(t.dict(), "OpenArrow", "Circle"), 1);
  EXPECT_EQ(t.entry("LE"), "[/OpenArrow /Circle]");
  // setContents takes over the new string, so the test does not delete it. The RC entry must
  // vanish along with the old text.
  t.annot->setContents(t.dict(), new ByteString("new"));
  EXPECT_EQ(t.entry("Contents"), "(new)");
  EXPECT_EQ(t.entry("RC"), "null");
  // An empty string removes the entry instead of storing (), and the callee deletes it.
  t.annot->setContents(t.dict(), new ByteString(""));
  EXPECT_EQ(t.entry("Contents"), "null");
  // A stack object is fine here because setUniqueName copies its argument.
  ByteString name("id-1");
  t.annot->setUniqueName(t.dict(), &name);
  EXPECT_EQ(t.entry("NM"), "(id-1)");
  EXPECT_EQ(std::string(t.annot->uniqueName->data), "id-1");
  t.annot->setUniqueName(t.dict(), nullptr);
  EXPECT_EQ(t.entry("NM"), "null");
  EXPECT_EQ(t.annot->uniqueName, nullptr);
  AnnotUnderTest square(annot("Square", "/Rect [0 0 10 10] /LE [/None /None]"));
  // Line endings are refused for a Square, yet the LE entry it came with is cleared all the same.
  EXPECT_EQ(square.annot->setLineEndings(square.dict(), "A", "B"), 0);
  EXPECT_EQ(square.entry("LE"), "null");

  // Border style: unknown style and negative width leave S and W alone.
  AnnotUnderTest border(annot("Square", "/Rect [0 0 10 10] /BS << /S /D /W 3 >>"));
  EXPECT_EQ(border.annot->setBorderStyle(border.dict(), 7, nullptr, 0, -1), 1);
  EXPECT_EQ(border.entry("BS"), "<</S /D /W 3>>");
  double dash[] = {4, 2};
  border.annot->setBorderStyle(border.dict(), 4, dash, 2, 1.5);
  // The expected text depends on key order: S and W keep their places when overwritten, and the
  // new D goes to the end.
  EXPECT_EQ(border.entry("BS"), "<</S /U /W 1.5 /D [4 2]>>");
  // The parsed member must follow the dictionary, which the reparse at the end of setBorderStyle
  // provides.
  EXPECT_EQ(border.annot->borderStyle->style, 4);
  EXPECT_EQ(border.annot->borderStyle->width, 1.5);

  // 450 loses a full turn for FreeText, and -90 keeps its sign. The stamp's 450 comes back
  // unreduced, and a Square has no rotation even with a Rotate entry.
  struct Rotation {
    const char* subtype;
    const char* entries;
    int rotation;
  } rotations[] = {{"FreeText", "/Rotate 450", 90},
                   {"FreeText", "/Rotate -90", -90},
                   {"Stamp", "/Rotate 450", 450},
                   {"Widget", "/MK << /R 270 >>", 270},
                   {"Square", "/Rotate 90", 0}};
  for (const Rotation& c : rotations) {
    AnnotUnderTest r(annot(c.subtype, std::string("/Rect [0 0 10 10] ") + c.entries));
    EXPECT_EQ(r.annot->getRotation(r.dict()), c.rotation) << c.subtype << " " << c.entries;
  }

  // The stamp's image entry, the overlay text, display text and string lists.
  AnnotUnderTest stamp(annot("Stamp", "/Rect [0 0 10 10] /TAVRO_IMAGE 9 0 R"));
  PdfObject image;
  stamp.annot->getStampImageRef(stamp.dict(), &image);
  EXPECT_TRUE(image.isRef());
  // Passing null removes the entry. The local image still holds its own reference, which is
  // written back next.
  stamp.annot->setStampImageRef(stamp.dict(), nullptr);
  EXPECT_EQ(stamp.entry("TAVRO_IMAGE"), "null");
  stamp.annot->setStampImageRef(stamp.dict(), &image);
  // Released first because the same object is then filled again by the getter.
  image.release();
  stamp.annot->getStampImageRef(stamp.dict(), &image);
  EXPECT_EQ(objectText(&image), "9 0 R");
  image.release();
  ByteString overlay("REDACTED");
  stamp.annot->setOverlayText(stamp.dict(), &overlay);
  EXPECT_EQ(stamp.entry("OverlayText"), "(REDACTED)");
  ByteString a("a"), b("b");
  const ByteString* list[] = {&a, &b};
  EXPECT_EQ(stamp.annot->setStringList(1, list, 2), 2);
  EXPECT_EQ(stamp.annot->stringLists[1]->length, 2);
  // Clearing returns 0 and leaves the slot null, not an empty list.
  EXPECT_EQ(stamp.annot->setStringList(1, nullptr, 0), 0);
  EXPECT_EQ(stamp.annot->stringLists[1], nullptr);
  // Valid slots are 0 to 2, so index 3 here and index 5 below are refused with 0.
  EXPECT_EQ(stamp.annot->setStringList(3, list, 2), 0);
  EXPECT_EQ(stamp.annot->setListValue(2, 7), 7);
  EXPECT_EQ(stamp.annot->setListValue(5, 7), 0);
}

TEST(AnnotEdit, WidgetStates) {
  // These two streams become objects 10 and 11, which AP/N names as Yes and Off, so their order in
  // the list passed below matters.
  std::string on = streamObject("/Subtype /Form /BBox [0 0 10 10]", "0 g 0 0 10 10 re f");
  std::string off = streamObject("/Subtype /Form /BBox [0 0 10 10]", "");
  AnnotUnderTest check(annot("Widget",
                             "/FT /Btn /Rect [0 0 10 10] /AP << /N << /Yes 10 0 R /Off 11 0 R >> >> "
                             "/MK << /CA (8) /TP 3 >>"),
                       {on, off});
  check.annot->setState(check.dict(), "On");  // not a state this widget has
  EXPECT_EQ(check.entry("AS"), "/Off");
  EXPECT_EQ(std::string(check.annot->stateName->data), "Off");
  check.annot->setState(check.dict(), "Yes");
  EXPECT_EQ(check.entry("AS"), "/Yes");
  EXPECT_TRUE(check.annot->onAppearance.isRef());
  // The current appearance is a copy of the slot for the chosen state, and so refers to the Yes
  // stream.
  EXPECT_EQ(check.annot->appearance.getRefNum(), 10);
  // The caption 8 sits at position 3 of the style table; the matching 3 on the next line comes
  // separately from TP.
  EXPECT_EQ(check.annot->getCheckStyle(), 3);
  EXPECT_EQ(check.annot->getCaptionPosition(), 3);
  // The widget's own dictionary as stored: no AS there, so only the AP names answer.
  EXPECT_EQ(editText(check.annot->getStateName(true)), "(null)");
  EXPECT_EQ(editText(check.annot->getStateName(false)), "Yes");
  // It carries the same MK caption as the checkbox, so -1 can be due just to the subtype.
  AnnotUnderTest square(annot("Square", "/Rect [0 0 10 10] /MK << /CA (8) >>"));
  EXPECT_EQ(square.annot->getCheckStyle(), -1);
  EXPECT_EQ(editText(square.annot->getStateName(false)), "(null)");
  AnnotUnderTest other(annot("Widget", "/Rect [0 0 10 10] /MK << /CA (Z) >>"));
  EXPECT_EQ(other.annot->getCheckStyle(), 0);

  // A wrapped appearance made through the update layer is taken out of the writer again.
  AnnotUnderTest faint(annot("Square", "/Rect [0 0 10 10] /C [0] /CA 0.5"));
  faint.generate(false, 0, nullptr, true);
  PdfObject held, ap, value;
  // Sets up by hand what replaceAppearanceForm walks through: the generated appearance becomes an
  // object held by the layer and is hung under AP/N.
  faint.annot->appearance.copyTo(&value);
  faint.layer->makeHeldObject(&value, &held);
  ap.makeDict(faint.xref);
  ap.getDict()->set("N", &held);
  faint.dict()->set("AP", &ap);
  // The call below removes one nested object of the two held. The one left is the form under AP/N,
  // which that method does not take out.
  EXPECT_EQ(faint.layer->heldCount(), 2);
  EXPECT_EQ(faint.annot->replaceAppearanceForm(faint.dict(), "N"), 1);
  EXPECT_EQ(faint.layer->heldCount(), 1);
  // AP has no D entry, so the walk stops at once and nothing is removed.
  EXPECT_EQ(faint.annot->replaceAppearanceForm(faint.dict(), "D"), 0);
}

TEST(AnnotEdit, MovingAndFitting) {
  AnnotUnderTest mark(annot("Highlight", "/Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0]"));
  EXPECT_EQ(mark.annot->moveBy(mark.dict(), 5, 5), 1);
  // Both offsets are added throughout, to the quadrilateral and to Rect alike.
  EXPECT_EQ(mark.entry("QuadPoints"), "[5 15 15 15 5 5 15 5]");
  EXPECT_EQ(mark.entry("Rect"), "[5 5 15 15]");
  AnnotUnderTest shortQuads(annot("Highlight", "/Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0]"));
  shortQuads.annot->moveBy(shortQuads.dict(), 5, 5);
  // A quadrilateral needs eight numbers; these six make no complete one, so the list ends up
  // empty.
  EXPECT_EQ(shortQuads.entry("QuadPoints"), "[]");
  AnnotUnderTest ink(annot("Ink", "/Rect [0 0 10 10] /InkList [[0 0 1 1] 5 [2 2 (x) 3]]"));
  ink.annot->moveBy(ink.dict(), 1, 2);
  // The stray 5 is not a path and is dropped. In the last path the pair (x) 3 is dropped too,
  // which leaves 2 2 moved to 3 4.
  EXPECT_EQ(ink.entry("InkList"), "[[1 2 2 3] [3 4]]");
  AnnotUnderTest link(annot("Link", "/Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0]"));
  link.annot->moveBy(link.dict(), 1, 0);
  ASSERT_EQ(link.annot->borderStyle->quadCount, 1);
  // The link's parsed border style holds the quadrilaterals as well and must move with them: the
  // first x goes from 0 to 1.
  EXPECT_EQ(link.annot->borderStyle->quads[0], 1);
  // Rect is written only when it changed.
  AnnotUnderTest still(annot("Square", "/Rect [0 0 10 10]"));
  still.annot->moveBy(still.dict(), 0, 0);
  EXPECT_TRUE(rectIsAsWritten(&still));
  // The corners come in reverse order, but once sorted they equal the stored rectangle, so nothing
  // is written.
  still.annot->setRect(still.dict(), 10, 10, 0, 0);
  EXPECT_TRUE(rectIsAsWritten(&still));
  still.annot->setRect(still.dict(), 20, 10, 0, 0);
  EXPECT_EQ(still.entry("Rect"), "[0 0 20 10]");

  // Each row fits the geometry into box and then checks one entry and Rect, which also covers the
  // margin around the shape. For the Square, the sorted box 10 10 50 30 grows by 1 for half the
  // width of 2 and by 1 for RD, giving 8 8 52 32.
  struct Fit {
    const char* subtype;
    const char* entries;
    double box[4];
    // The result is 1 also where the points could not be changed, as with the non-number in
    // Vertices; among these rows just Text gives 0.
    int result;
    const char* key;
    const char* value;
    const char* rect;
  } fits[] = {
      {"Line", "/L [0 0 10 10]", {0, 0, 20, 10}, 1, "L", "[0 0 20 10]", "[-2 -2 22 12]"},
      {"Square", "/BS << /W 2 >> /RD [1 1 1 1]", {50, 30, 10, 10}, 1, "RD", "[1 1 1 1]", "[8 8 52 32]"},
      {"FreeText", "/BS << /W 0 >>", {10, 10, 50, 30}, 1, "Rect", "[10 10 50 30]", "[10 10 50 30]"},
      {"Ink",
       "/InkList [[0 0 10 10] [10 0]]",
       {0, 0, 20, 20},
       1,
       "InkList",
       "[[0 0 20 20] [20 0]]",
       "[-2 -2 22 22]"},
      {"Polygon", "/Vertices [0 0 10 0 10 10]", {0, 0, 5, 5}, 1, "Vertices", "[0 0 5 0 5 5]", "[-2 -2 7 7]"},
      {"Polygon", "/Vertices [0 0 (x) 0]", {0, 0, 5, 5}, 1, "Vertices", "[0 0 (x) 0]", "[-2 -2 12 12]"},
      {"Highlight",
       "/QuadPoints [0 10 10 10 0 0 10 0]",
       {0, 0, 20, 5},
       1,
       "QuadPoints",
       "[0 5 20 5 0 0 20 0]",
       "[0 0 20 5]"},
      {"Highlight", "", {0, 0, 20, 5}, 1, "QuadPoints", "null", "[0 0 10 10]"},
      {"Redact", "", {0, 0, 20, 5}, 1, "QuadPoints", "null", "[-0.75 -0.75 20.75 5.75]"},
      {"Text", "", {0, 0, 20, 5}, 0, "Rect", "[0 0 10 10]", "[0 0 10 10]"},
  };
  for (const Fit& f : fits) {
    SCOPED_TRACE(std::string(f.subtype) + " " + f.entries);
    AnnotUnderTest t(annot(f.subtype, std::string("/Rect [0 0 10 10] ") + f.entries));
    // The box may be given with its corners swapped, as the Square row does.
    EXPECT_EQ(t.annot->fitGeometryToRect(t.dict(), f.box[0], f.box[1], f.box[2], f.box[3]), f.result);
    EXPECT_EQ(t.entry(f.key), f.value);
    EXPECT_EQ(t.entry("Rect"), f.rect);
  }
}

TEST(AnnotEdit, PointListsAndBounds) {
  AnnotUnderTest square(annot("Square", "/Rect [8 8 52 32] /BS << /W 2 >> /RD [1 1 1 1]"));
  double points[8];
  // The reverse of the Square row in the fitting test: Rect is inset by 2 on every side, so 8 8 52
  // 32 gives the corners 10,10 and 50,30. The result counts points, not numbers.
  ASSERT_EQ(square.annot->getPathPoints(square.dict(), 0, points), 2);
  EXPECT_EQ(points[0], 10);
  EXPECT_EQ(points[1], 10);
  EXPECT_EQ(points[2], 50);
  EXPECT_EQ(points[3], 30);
  // Writing back the points just read has to give the same Rect, so that a round trip does not
  // touch the file's entry.
  EXPECT_EQ(square.annot->setPathPoints(square.dict(), points, 2, true), 1);
  EXPECT_TRUE(rectIsAsWritten(&square));  // the same rectangle again
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_EQ(square.annot->getGeometryBounds(square.dict(), &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(x0, 10);
  EXPECT_EQ(y1, 30);

  // Shapes drawn from Rect count as one path, an Ink has one for each list, and a Link has one
  // when it carries a quadrilateral.
  struct Count {
    const char* subtype;
    const char* entries;
    int paths;
  } counts[] = {{"FreeText", "", 0},
                {"Link", "", 0},
                {"Link", "/QuadPoints [0 0 1 1 2 2 3 3]", 1},
                {"Ink", "/InkList [[0 0] [1 1] [2 2]]", 3},
                {"Ink", "", 0},
                {"Circle", "", 1},
                {"Text", "", 0}};
  for (const Count& c : counts) {
    AnnotUnderTest t(annot(c.subtype, std::string("/Rect [0 0 10 10] ") + c.entries));
    EXPECT_EQ(t.annot->getPathCount(t.dict()), c.paths) << c.subtype << " " << c.entries;
  }

  AnnotUnderTest ink(annot("Ink", "/Rect [0 0 10 10] /InkList [[0 0 1 1] [5 5 (x) 6 7 7]]"));
  // A null buffer asks for the count alone: six entries make three points.
  EXPECT_EQ(ink.annot->getPathPoints(ink.dict(), 9, nullptr), 3);  // the index clamped to the last path
  ink.annot->getPathPoints(ink.dict(), 9, points);
  EXPECT_EQ(points[2], 0);  // a non-number reads as 0
  EXPECT_EQ(ink.annot->getGeometryBounds(ink.dict(), &x0, &y0, &x1, &y1), 1);
  // The bounds cover both paths, so the largest value comes from the point 7,7 of the second.
  EXPECT_EQ(x1, 7);
  EXPECT_EQ(y1, 7);
  double path[] = {1, 2, 3, 4};
  // The last argument decides between adding a path, when false, and replacing the existing ones,
  // when true.
  ink.annot->setPathPoints(ink.dict(), path, 2, false);
  EXPECT_EQ(ink.entry("InkList"), "[[0 0 1 1] [5 5 (x) 6 7 7] [1 2 3 4]]");
  ink.annot->setPathPoints(ink.dict(), path, 2, true);
  EXPECT_EQ(ink.entry("InkList"), "[[1 2 3 4]]");

  AnnotUnderTest link(annot("Link", "/Rect [0 0 10 10]"));
  double quad[] = {0, 5, 5, 5, 0, 0, 5, 0};
  link.annot->setPathPoints(link.dict(), quad, 4, true);
  EXPECT_EQ(link.entry("QuadPoints"), "[0 5 5 5 0 0 5 0]");
  // The link had no quadrilateral before, so the count shows that the parsed border style was
  // refreshed too.
  EXPECT_EQ(link.annot->borderStyle->quadCount, 1);

  AnnotUnderTest redact(annot("Redact", "/Rect [0 0 10 10]"));
  EXPECT_EQ(redact.annot->getGeometryBounds(redact.dict(), &x0, &y0, &x1, &y1), 1);
  // A redaction without quadrilaterals is measured from Rect inset by 0.75 on each side, which
  // turns 0 and 10 into 0.75 and 9.25.
  EXPECT_EQ(x0, 0.75);
  EXPECT_EQ(x1, 9.25);
  redact.annot->setPathPoints(redact.dict(), path, 2, true);
  // Two points set the rectangle, grown outwards by the same 0.75: 1,2 and 3,4 give 0.25 1.25 3.75
  // 4.75. Four points go to QuadPoints instead.
  EXPECT_EQ(redact.entry("Rect"), "[0.25 1.25 3.75 4.75]");
  EXPECT_EQ(redact.annot->setPathPoints(redact.dict(), quad, 4, true), 1);
  EXPECT_EQ(redact.entry("QuadPoints"), "[0 5 5 5 0 0 5 0]");
  AnnotUnderTest text(annot("Text", "/Rect [0 0 10 10]"));
  EXPECT_EQ(text.annot->setPathPoints(text.dict(), path, 2, true), 0);
  EXPECT_EQ(text.annot->getGeometryBounds(text.dict(), &x0, &y0, &x1, &y1), 0);
}

TEST(AnnotEdit, ScreenSubtitlesOnItsPageAreItsGeometry) {
  // Used as a format string below: the two %s places take an optional Page entry for each
  // subtitle, so the text must contain no other percent sign.
  std::string rendition =
      "/A << /S /Rendition /OP 0 /AN 4 0 R /R << /S /MR /C << /S /MCD /CT (audio/mp3) "
      "/D << /F (a.mp3) >> >> /TAVRO_SUBTITLES [<< /Range [0 1] %s/QuadPoints [1 9 9 9 1 1 9 1] >> "
      "<< /Range [1 2] %s/QuadPoints [2 8 8 8 2 2 8 2] >>] >> >>";
  char here[512], elsewhere[512];
  snprintf(here, sizeof here, rendition.c_str(), "", "");
  // Object 10 is the extra page added to the document below, so these subtitles belong to a page
  // other than the screen's.
  snprintf(elsewhere, sizeof elsewhere, rendition.c_str(), "/Page 10 0 R ", "/Page 10 0 R ");
  AnnotUnderTest screen(
      annot("Screen", std::string("/Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0] ") + here),
      {"<< /Type /Page /Parent 2 0 R >>"}, "", "", false);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, points[16];
  // The subtitles' quadrilaterals replace the screen's own, which would give 0 and 10. The first
  // spans 1 to 9 and encloses the second, so the bounds are 1 and 9.
  EXPECT_EQ(screen.annot->getGeometryBounds(screen.dict(), &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(y1, 9);
  // Two subtitles of four points each form a single path of eight points.
  EXPECT_EQ(screen.annot->getPathPoints(screen.dict(), 0, nullptr), 8);
  screen.annot->getPathPoints(screen.dict(), 0, points);
  // Eight numbers make up the first subtitle, so index 8 is the first x of the second one.
  EXPECT_EQ(points[8], 2);
  // Subtitles of another page leave the screen its own quadrilateral.
  AnnotUnderTest other(
      annot("Screen", std::string("/Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0] ") + elsewhere),
      {"<< /Type /Page /Parent 2 0 R >>"}, "", "", false);
  EXPECT_EQ(other.annot->getGeometryBounds(other.dict(), &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y1, 10);
  // Just the four points of the screen's own quadrilateral remain.
  EXPECT_EQ(other.annot->getPathPoints(other.dict(), 0, nullptr), 4);
}
