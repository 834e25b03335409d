// Flattening a form: the values drawn into the pages (as mutool draws them before and after),
// the widgets and the emptied field objects gone from the saved copy (as qpdf reads it), push
// buttons redrawn or kept, a page failing in the middle, a direct AcroForm, looping trees.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/objects/PdfDict.h"
#include "engine/document/annots/PdfAnnot.h"
#include "forms/tests/FormFixtures.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/JsonValue.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "writer/fonts/FontEmbedder.h"

namespace {

// page is the object number of the page, 3 for the first and 4 for the second, not its position.
// /F 4 is the Print flag.
std::string widget(int page, const std::string& rect, const std::string& entries) {
  return "<< /Type /Annot /Subtype /Widget /P " + std::to_string(page) + " 0 R /F 4 /Rect [" + rect + "] " +
         entries + " >>";
}

// Page 1 (3): "name" (10, merged), the kid 11 of "inner" (30) under "outer" (31), the check box
// "agree" (12), icon-only push buttons with (13) and without (14) a "TAVRO_IMAGE" picture, a
// hidden field "secret" (15) and the first widget (16) of "both" (32), whose second widget (17)
// lies on page 2 (4) beside "p2" (18). acroForm replaces the AcroForm entry of the catalog.
std::string flattenDocument(const std::string& acroForm = "/AcroForm 5 0 R") {
  PdfFixture f;
  // With a dictionary passed in acroForm, object 5 is still written but nothing in the catalog
  // leads to it.
  f.object(1, "<< /Type /Catalog /Pages 2 0 R " + acroForm + " >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.object(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 8 0 R /Annots [10 0 R 11 0 R 12 0 R "
      "13 0 R 14 0 R 15 0 R 16 0 R] >>");
  f.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [17 0 R 18 0 R] >>");
  f.object(5,
           "<< /Fields [10 0 R 31 0 R 12 0 R 13 0 R 14 0 R 15 0 R 32 0 R 18 0 R] /DA (/Helv 0 Tf 0 g) "
           "/DR << /Font << /Helv 6 0 R /ZaDb 7 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  f.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  // A frame as the page's own content, so the drawings compared later also show whether existing
  // content survives.
  f.stream(8, "", "0 0 0 RG 5 5 290 290 re S");
  const std::string da = "/DA (/Helv 14 Tf 0 0 0.6 rg) ";
  f.object(10, widget(3, "20 240 200 270", "/FT /Tx /T (name) " + da));
  // Two levels without a widget: the name is joined from 31 and 30, /FT comes from 31 and /DA from
  // 30, and the widget 11 has only its /Parent.
  f.object(31, "<< /T (outer) /FT /Tx /Kids [30 0 R] >>");
  f.object(30, "<< /T (inner) /Parent 31 0 R /Kids [11 0 R] " + da + ">>");
  f.object(11, widget(3, "20 200 200 230", "/Parent 30 0 R"));
  f.object(12, widget(3, "20 160 40 180",
                      "/FT /Btn /T (agree) /V /Yes /AS /Yes /AP << /N << /Yes 40 0 R /Off 41 0 R >> >> "
                      "/MK << /CA (4) >> /DA (/ZaDb 0 Tf 0 g)"));
  // /TP 1 means icon only, without a caption. The blue /BG differs from both the green and the red
  // appearance, so a redrawn button can be told from a kept one.
  const std::string push = "/FT /Btn /Ff 65536 /DA (/Helv 10 Tf 0 g) /MK << /TP 1 /BG [0 0 1] >> ";
  f.object(13, widget(3, "60 100 120 140", push + "/T (pictured) /TAVRO_IMAGE 42 0 R /AP << /N 43 0 R >>"));
  f.object(14, widget(3, "160 100 220 140", push + "/T (kept) /AP << /N 44 0 R >>"));
  // Written out in full because widget() fixes /F at 4; here it is 6, Hidden (2) plus Print (4).
  f.object(15,
           "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 6 /Rect [20 60 200 90] /FT /Tx /T (secret) "
           "/V (hidden) " +
               da + ">>");
  f.object(32, "<< /T (both) /FT /Tx /Kids [16 0 R 17 0 R] " + da + ">>");
  f.object(16, widget(3, "20 20 200 50", "/Parent 32 0 R"));
  f.object(17, widget(4, "20 240 200 270", "/Parent 32 0 R"));
  f.object(18, widget(4, "20 200 200 230", "/FT /Tx /T (p2) " + da));
  const std::string form = "/Type /XObject /Subtype /Form /BBox ";
  f.stream(40, form + "[0 0 20 20]", "0 0 0 rg 4 4 12 12 re f");
  f.stream(41, form + "[0 0 20 20]", "");
  // A single green pixel as hex digits, with > marking the end of the data.
  f.stream(42,
           "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
           "/Filter /ASCIIHexDecode",
           "00FF00>");
  f.stream(43, form + "[0 0 60 40]", "0 1 0 rg 0 0 60 40 re f");
  f.stream(44, form + "[0 0 60 40]", "1 0 0 rg 0 0 60 40 re f");
  return f.finishClassic("/Root 1 0 R");
}

// Rows run from the top down, while PDF coordinates run from the bottom up, so callers flip y.
// at() doesn't check its range.
struct Gray {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int at(int x, int y) const { return pixels[(size_t)(y * width + x)]; }
};

// mutool's drawing of a page at 72 dpi in grey (an empty image when mutool is missing or failed).
Gray drawPage(const std::string& path, int page, const std::string& dir) {
  Gray g;
  // Each call overwrites the same file. That is fine because the pixels are copied into memory
  // before the function returns.
  const std::string out = dir + "/page.pgm";
  if (!runCommand("mutool draw -q -r 72 -c gray -o " + shellQuote(out) + " " + shellQuote(path) + " " +
                  std::to_string(page) + " 2>/dev/null"))
    return g;
  std::string bytes = readWholeFile(out);
  int maxValue = 0, used = 0;
  // %n stores how many characters were read and isn't counted in the result, so three numbers read
  // means 3. On a mismatch width may already be set, but pixels stays empty, and that is what
  // callers test.
  if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxValue, &used) != 3) return g;
  // Exactly one whitespace byte separates the header from the pixels. For "P5 300 300 255" used is
  // 14, so the pixels start at 15.
  const size_t start = (size_t)used + 1, size = (size_t)g.width * (size_t)g.height;
  // A file cut short gives an empty image instead of a read past its end.
  if (bytes.size() < start + size) return Gray();
  g.pixels.assign(bytes.begin() + (std::ptrdiff_t)start, bytes.begin() + (std::ptrdiff_t)(start + size));
  return g;
}

// The share of pixels (per thousand) whose grey differs by more than 64, outside a rectangle
// (PDF units of a 300-point page at 72 dpi) that is expected to change.
int differingPerMille(const Gray& a, const Gray& b, const int* changed = nullptr) {
  // Images that are missing or differ in size count as wholly different, so a failed drawing can't
  // pass as a match.
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1000;
  size_t differ = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // Turns the PDF rectangle upside down into image rows: 60 100 120 140 covers columns 60 to
      // 119 and rows 160 to 199.
      if (changed && x >= changed[0] && x < changed[2] && y >= 300 - changed[3] && y < 300 - changed[1])
        continue;
      if (std::abs(a.at(x, y) - b.at(x, y)) > 64) ++differ;
    }
  }
  // Rounds down, and pixels left out still count in the total. On 90000 pixels a limit of 2
  // therefore lets up to 269 differ.
  return (int)(differ * 1000 / a.pixels.size());
}

// The mean grey of a rectangle given in PDF units of a 300-point page drawn at 72 dpi.
int meanGrey(const Gray& g, int x0, int y0, int x1, int y1) {
  long sum = 0, n = 0;
  for (int y = 300 - y1 + 2; y < 300 - y0 - 2; ++y)
    for (int x = x0 + 2; x < x1 - 2; ++x, ++n) sum += g.at(x, y);
  return n ? (int)(sum / n) : -1;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A widget editor whose drawing fails on one page, as a failing page of the annotation editor.
struct FailingPage : AnnotEditorWidgets {
  FailingPage(CPDFAnnotEditor* e, int pageA) : AnnotEditorWidgets(e), page(pageA) {}
  int FlattenAnnots(int p, const std::vector<PdfAnnot*>& widgets) override {
    // Returns 0 without touching the page; other pages take the real path, so a run can succeed on
    // one page and fail on the next.
    return p == page ? 0 : AnnotEditorWidgets::FlattenAnnots(p, widgets);
  }
  int page;
};

struct FormFlatten : ::testing::Test {
  TestTempDir dir;

  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running.
    if (!haveTool("qpdf") || !haveTool("mutool")) GTEST_SKIP() << "qpdf and mutool check the copies";
  }
  // The fixture with its values filled in and saved (as a person leaves a form), the path.
  std::string filled(const std::string& acroForm = "/AcroForm 5 0 R") {
    const std::string source = dir.write("source.pdf", flattenDocument(acroForm));
    const std::string path = dir.path("filled.pdf");
    FormSession s(source);
    const wchar_t* names[] = {L"name", L"outer.inner", L"both", L"p2"};
    const wchar_t* values[] = {L"Kim", L"Inner", L"Twice", L"Second"};
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return the path.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.model.SetFieldValue(s.field(names[k]), values[k]), 1) << k;
    EXPECT_TRUE(s.save(path));
    return path;
  }
  // The text of all pages together, so a count covers both pages.
  std::string text(const std::string& path) {
    return runAndCapture("mutool draw -q -F txt " + shellQuote(path));
  }
};

}  // namespace

TEST_F(FormFlatten, ValuesBecomeContentAndTheFormIsGone) {
  const std::string before = filled(), after = dir.path("after.pdf");
  {
    // The inner scope ends the session before the outside tools read the copy.
    FormSession s(before);
    // Fields, not widgets: "both" has two widgets but counts once, and "outer" and "inner"
    // together make one field.
    ASSERT_EQ(s.model.GetFieldCount(), 8);
    EXPECT_EQ(s.model.FlattenForm(), 1);
    EXPECT_EQ(s.model.GetFieldCount(), 0) << "every record lost its widgets";
    // The font embedder is shared by the whole session, so the flattening must not leave it
    // holding back its writes.
    EXPECT_EQ(s.updater->fontEmbedder->embeddingMode, 1);
    EXPECT_EQ(s.updater->fontEmbedder->deferWrite, 0);
    ASSERT_TRUE(s.save(after));
  }
  std::string check;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(after) + " 2>&1", &check), 0) << check;

  QpdfObjects objects;
  ASSERT_TRUE(loadQpdfObjects(after, &objects));
  for (const char* page : {"3 0 R", "4 0 R"}) {
    for (const std::string& key : objects.annotKeys(page)) {
      const JsonValue* annot = objects.get(key);
      // Annotations of other kinds may stay; only the widgets have to be gone.
      EXPECT_FALSE(annot && textOf(annot->find("/Subtype")) == "/Widget") << page << " keeps " << key;
    }
  }
  const JsonValue* form = objects.get("5 0 R");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(jsonText(*form->find("/Fields")), "[]");
  // Covers the intermediate nodes 30 and 31, the field 32 with kids on two pages, and merged or
  // pure widgets. A freed object may be missing or read as null, and either will do.
  for (const char* gone : {"30 0 R", "31 0 R", "32 0 R", "10 0 R", "15 0 R", "17 0 R"}) {
    const JsonValue* v = objects.get(gone);
    EXPECT_TRUE(!v || v->kind == JsonValue::Null) << gone << " is still there";
  }

  // Every page draws as it did, the hidden field included (it was not drawn before either),
  // but for the pictured button, which was drawn anew.
  const int pictured[4] = {60, 100, 120, 140};
  for (int page = 1; page <= 2; ++page) {
    Gray a = drawPage(before, page, dir.path()), b = drawPage(after, page, dir.path());
    ASSERT_FALSE(a.pixels.empty());
    EXPECT_LE(differingPerMille(a, b, page == 1 ? pictured : nullptr), 2) << "page " << page;
    if (page == 1) {
      // Pure red comes to about 76 of 255 with the usual luma weights; the wide bounds allow for
      // other conversions, yet exclude white and black.
      EXPECT_GT(meanGrey(b, 160, 100, 220, 140), 40) << "the kept button stays red";
      EXPECT_LT(meanGrey(b, 160, 100, 220, 140), 110);
      EXPECT_GT(std::abs(meanGrey(a, 60, 100, 120, 140) - meanGrey(b, 60, 100, 120, 140)), 40)
          << "the pictured button is no longer the green it was";
    }
  }
  const std::string words = text(after);
  for (const char* value : {"Kim", "Inner", "Second"}) EXPECT_EQ(count(words, value), 1) << value;
  EXPECT_EQ(count(words, "Twice"), 2) << "both widgets of the field";
  // Flattening must not reveal the value of a field that carries the Hidden flag.
  EXPECT_EQ(count(words, "hidden"), 0);
  // Draws once more only to collect the messages: 2>&1 brings stderr into the captured text, where
  // a complaint about a font would show.
  std::string warnings = runAndCapture("mutool draw -o /dev/null " + shellQuote(after) + " 2>&1");
  EXPECT_EQ(warnings.find("font"), std::string::npos) << warnings;
}

TEST_F(FormFlatten, AnIconOnlyButtonIsRedrawnOnlyWithItsPicture) {
  const std::string path = dir.write("source.pdf", flattenDocument());
  FormSession s(path);
  PdfAnnot* pictured = s.model.GetWidget(s.field(L"pictured"), 0);
  PdfAnnot* kept = s.model.GetWidget(s.field(L"kept"), 0);
  ASSERT_TRUE(pictured && kept);
  // Calls the step for a single page directly, without the loop over pages or a saved copy.
  ASSERT_EQ(s.model.FlattenPageWidgets(1, {pictured, kept}), 1);
  // Reads the object as the open session holds it. The fetched object has to be released by hand,
  // so the decoded bytes are copied out first.
  auto content = [&](int num) {
    PdfObject form = s.fetch(num);
    std::string bytes = form.isStream() ? decoded(form.getStream()) : "(none)";
    form.release();
    return bytes;
  };
  // The stream of object 43 itself is compared, so redrawing must have replaced the appearance the
  // button already had.
  EXPECT_NE(content(43), "0 1 0 rg 0 0 60 40 re f") << "the pictured button was redrawn";
  EXPECT_EQ(content(44), "1 0 0 rg 0 0 60 40 re f") << "the other keeps its appearance";
  EXPECT_EQ(s.field(L"pictured"), -1);
  EXPECT_EQ(s.field(L"kept"), -1);
}

TEST_F(FormFlatten, ASecondPageFailingLeavesTheFirstFlattenedOnceAndTheSecondAFormStill) {
  const std::string before = filled(), after = dir.path("after.pdf");
  {
    FormSession s(before);
    // Page 1 goes through the real editor before page 2 is refused, which leaves the form half
    // flattened.
    FailingPage failing(&s.editor, 2);
    s.model.SetEditor(&failing);
    EXPECT_EQ(s.model.FlattenForm(), 0);
    // "both" has lost its widget on page 1 but keeps 17 on page 2, so its record has to stay.
    EXPECT_GE(s.field(L"both"), 0) << "its second widget is still a field's";
    EXPECT_GE(s.field(L"p2"), 0);
    EXPECT_EQ(s.field(L"name"), -1);
    EXPECT_EQ(s.updater->fontEmbedder->deferWrite, 0);
    // failing is destroyed before s, whose destructor still clears the model, so the model must
    // get its own editor back first.
    s.model.SetEditor(&s.widgets);
    ASSERT_TRUE(s.save(after));
  }
  std::string check;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(after) + " 2>&1", &check), 0) << check;
  QpdfObjects objects;
  ASSERT_TRUE(loadQpdfObjects(after, &objects));
  EXPECT_TRUE(objects.annotKeys("3 0 R").empty()) << "page 1's widgets were deleted";
  EXPECT_EQ(objects.annotKeys("4 0 R"), (std::vector<std::string>{"17 0 R", "18 0 R"}));
  // The fields with widgets only on page 1 have left the array, while 32 and 18 stay in their old
  // order.
  EXPECT_EQ(jsonText(*objects.get("5 0 R")->find("/Fields")), "[\"32 0 R\",\"18 0 R\"]");
  // Only the flattened kid 16 is removed from the field that spans both pages.
  EXPECT_EQ(jsonText(*objects.get("32 0 R")->find("/Kids")), "[\"17 0 R\"]");
  const std::string words = text(after);
  for (const char* value : {"Kim", "Inner", "Second"}) EXPECT_EQ(count(words, value), 1) << value;
  // One comes from the content of page 1 and the other from the widget still on page 2. Drawing
  // the first page twice would give three.
  EXPECT_EQ(count(words, "Twice"), 2);
  std::string warnings = runAndCapture("mutool draw -o /dev/null " + shellQuote(after) + " 2>&1");
  EXPECT_EQ(warnings.find("font"), std::string::npos) << warnings;
}

TEST_F(FormFlatten, ADirectAcroFormBecomesAnObjectOfItsOwn) {
  const std::string direct =
      "/AcroForm << /Fields [10 0 R 31 0 R 12 0 R 13 0 R 14 0 R 15 0 R 32 0 R 18 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 6 0 R /ZaDb 7 0 R >> >> >>";
  const std::string before = filled(direct), after = dir.path("after.pdf");
  {
    FormSession s(before);
    EXPECT_EQ(s.model.FlattenForm(), 1);
    ASSERT_TRUE(s.save(after));
  }
  std::string check;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(after) + " 2>&1", &check), 0) << check;
  QpdfObjects objects;
  ASSERT_TRUE(loadQpdfObjects(after, &objects));
  const JsonValue* acroForm = objects.get("1 0 R")->find("/AcroForm");
  ASSERT_NE(acroForm, nullptr);
  // In qpdf's JSON a reference is a string such as "5 0 R", while a dictionary written in place
  // would be an object. The string also serves as the key for the lookup that follows.
  ASSERT_EQ(acroForm->kind, JsonValue::String) << "a reference";
  ASSERT_NE(objects.get(acroForm->text), nullptr);
  EXPECT_EQ(jsonText(*objects.get(acroForm->text)->find("/Fields")), "[]");
}

TEST_F(FormFlatten, AFormWithoutWidgetsSucceedsAndLoopingTreesEnd) {
  // No widgets: success, nothing but pending fonts.
  {
    PdfFixture f;
    // The empty AcroForm is written in place and the page has no Annots, so there is nothing to
    // flatten, which counts as success.
    f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>");
    f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
    FormFile file(f.finishClassic("/Root 1 0 R"), "empty.pdf");
    FormSession s(file.path);
    EXPECT_EQ(s.model.FlattenForm(), 1);
  }
  // A Parent chain that loops (30 -> 31 -> 30) and Kids that loop back: the walks end.
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R] >>");
  f.object(5, "<< /Fields [31 0 R 11 0 R] /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  f.object(31, "<< /T (a) /FT /Tx /Parent 30 0 R /Kids [30 0 R] >>");
  // Kids names the widget 10 and then 31, the parent of this very node, so both the way up and the
  // way down go round. Object 11 stands outside the loop as an ordinary field.
  f.object(30, "<< /T (b) /Parent 31 0 R /Kids [10 0 R 31 0 R] >>");
  f.object(10, widget(3, "20 20 100 50", "/Parent 30 0 R /T (c)"));
  f.object(11, widget(3, "20 100 100 130", "/FT /Tx /T (plain) /V (x) /DA (/Helv 10 Tf 0 g)"));
  FormFile file(f.finishClassic("/Root 1 0 R"), "loop.pdf");
  FormSession s(file.path);
  PdfObject parent;
  parent.makeRef(30, 0);
  // The climb from widget 10 passes 30 and 31 and then meets 30 again; a result of at most 2, one
  // for each node of the loop, shows that it stopped.
  EXPECT_LE(s.model.DetachFromFieldTree(10, 0, &parent), 2);
  // Runs after 10 has already been detached, so the flattening also has to cope with a tree
  // changed beforehand.
  EXPECT_EQ(s.model.FlattenForm(), 1);
  const std::string out = file.dir.path("out.pdf");
  ASSERT_TRUE(s.save(out));
  std::string check;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(out) + " 2>&1", &check), 0) << check;
}

// Widgets that no field record holds: one with an appearance keeps it and is drawn, one without
// draws nothing rather than failing its page.
TEST_F(FormFlatten, WidgetsWithoutARecordKeepTheirAppearanceOrDrawNothing) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R] >>");
  // Fields is empty, so the two widgets are on the page without belonging to the form, and the
  // model has no record of them.
  f.object(5, "<< /Fields [] >>");
  f.object(10, widget(3, "20 20 80 60", "/FT /Tx /T (bare)"));
  f.object(11, widget(3, "120 20 180 60", "/FT /Tx /T (drawn) /AP << /N 12 0 R >>"));
  f.stream(12, "/Type /XObject /Subtype /Form /BBox [0 0 60 40]", "1 0 0 rg 0 0 60 40 re f");
  const std::string source = dir.write("orphans.pdf", f.finishClassic("/Root 1 0 R")),
                    out = dir.path("out.pdf");
  {
    FormSession s(source);
    ASSERT_EQ(s.model.GetFieldCount(), 0);
    // The annotations are fetched by index on the locked page; the pointers are used after the
    // unlock.
    s.editor.LockPage(1);
    std::vector<PdfAnnot*> widgets = {s.editor.GetAnnot(0), s.editor.GetAnnot(1)};
    s.editor.UnlockPage();
    ASSERT_TRUE(widgets[0] && widgets[1]);
    EXPECT_EQ(s.model.FlattenPageWidgets(1, widgets), 1);
    // The widget's appearance must still be the same object 12, not a newly made one.
    EXPECT_EQ(s.entry(11, "AP"), "<< /N 12 0 R >>");
    ASSERT_TRUE(s.save(out));
  }
  std::string check;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(out) + " 2>&1", &check), 0) << check;
  Gray g = drawPage(out, 1, dir.path());
  ASSERT_FALSE(g.pixels.empty());
  // Bare paper would be near 255 and red is near 76, so a mean below 110 means the appearance was
  // drawn into the content.
  EXPECT_LT(meanGrey(g, 120, 20, 180, 60), 110) << "the red appearance is drawn into the page";
}

TEST_F(FormFlatten, WithoutUpdateLayerNothingHappens) {
  const std::string path = dir.write("source.pdf", flattenDocument());
  FormSession s(path);
  FormFieldModel bare(&s.widgets);
  // The same document, but no updater to record changes in. Flattening then has to refuse with 0
  // and leave all eight records in place.
  bare.Load(s.doc, nullptr);
  EXPECT_EQ(bare.FlattenForm(), 0);
  EXPECT_EQ(bare.GetFieldCount(), 8);
  // FormSession clears only its own model, so this one is cleared here while the document is still
  // open.
  bare.Clear();
}

// The corpus's forms flattened: the copy passes qpdf's check, keeps no field but signatures, and
// the first pages that had widgets draw (by mutool) as the original did within the page
// tolerance: the values drawn anew stand where the widgets showed theirs.
TEST(FormFlattenCorpus, CorpusFormsFlattenClean) {
  if (!haveTool("qpdf") || !haveTool("mutool")) GTEST_SKIP() << "qpdf and mutool check the copies";
  int flattened = 0;
  for (const CorpusEntry& e : readCorpusManifest(KAVIRO_CORPUS_DIR)) {
    if (!e.hasFeature("acroform") || !e.hasFeature("annot:Widget") || e.isEncrypted()) continue;
    SCOPED_TRACE(e.file);
    const std::string source = std::string(KAVIRO_CORPUS_DIR) + "/" + e.file;
    TestTempDir dir;
    const std::string out = dir.path("flat.pdf");
    std::set<int> pages;
    int result = 0;
    {
      FormSession s(source);
      // Collected before flattening, because the records lose their widgets with it. The set drops
      // repeats and keeps the pages in rising order.
      for (int i = 0; i < s.model.GetFieldCount(); ++i)
        for (int w = 0; w < s.model.GetWidgetCount(i); ++w) pages.insert(s.model.GetWidgetPage(i, w));
      result = s.model.FlattenForm();
      ASSERT_TRUE(s.save(out));
    }
    EXPECT_EQ(result, 1);
    const bool warnedBefore = e.hasFeature("qpdf-check-warnings");
    std::string check;
    const int status = runCommandStatus("qpdf --check " + shellQuote(out) + " 2>&1", &check);
    // qpdf ends with 3 when it found warnings but no errors. That is accepted only for files whose
    // manifest entry already lists such warnings.
    EXPECT_TRUE(status == 0 || (status == 3 && warnedBefore)) << check;
    std::string acro = runAndCapture("qpdf --json --json-key=acroform " + shellQuote(out));
    JsonValue form;
    std::string error;
    ASSERT_TRUE(parseJson(acro, &form, &error)) << error;
    // Stays null when the key is missing, and the loop below then runs over an empty list.
    const JsonValue* fields = form.find("acroform") ? form.find("acroform")->find("fields") : nullptr;
    int left = 0;
    for (const JsonValue& f : fields ? fields->items : std::vector<JsonValue>()) {
      const JsonValue* type = f.find("fieldtype");
      // Signature fields may remain; every other type counts as left over.
      if (type && type->text != "/Sig") ++left;
    }
    EXPECT_EQ(left, 0) << "fields that should have been flattened";
    int page = 0;
    for (int p : pages) {
      // Stops after three pages with widgets, which keeps the run short on long documents.
      if (++page > 3) break;
      Gray a = drawPage(source, p, dir.path()), b = drawPage(out, p, dir.path());
      // 30 per thousand is looser than the 2 used for the fixture, as no area is left out here for
      // widgets that are drawn anew.
      EXPECT_LE(differingPerMille(a, b), 30) << "page " << p;
    }
    ++flattened;
  }
  // Without this a corpus that has no suitable form would pass although nothing had been checked.
  if (flattened == 0) GTEST_SKIP() << "no corpus forms";
}
