// Deleting annotations with what belongs to them, flattening appearances into the page
// content, and the page's annotations as the page composer collects them; checked on the
// saved file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/document/annots/PdfAnnot.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "annotations/editor/EditorAnnotCollector.h"
#include "writer/compose/PageComposer.h"

namespace {

#ifdef KAVIRO_KVTOOL
const char* const deleteKvtool = KAVIRO_KVTOOL;
#else
const char* const deleteKvtool = "";
#endif

// The numbers of the objects the saved file still holds ("12 0 R" -> 12); a reference to a
// deleted object reads as null.
std::set<int> objectNumbers(const QpdfObjects& q) {
  std::set<int> nums;
  for (const auto& [key, value] : q.objects)
    if (key != "trailer" && value.kind != JsonValue::Null) nums.insert(atoi(key.c_str()));
  return nums;
}

// A stream's decoded bytes as the peer gives them.
std::string streamData(const std::string& pdf, const std::string& key) {
  std::string out;
  runCommandStatus("qpdf --show-object=" + key.substr(0, key.find(' ')) + " --filtered-stream-data " +
                       shellQuote(pdf) + " 2>/dev/null",
                   &out);
  return out;
}

std::vector<PdfAnnot*> annotsByNumber(CPDFAnnotEditor& e, std::initializer_list<int> nums) {
  std::vector<PdfAnnot*> out;
  for (int n : nums) out.push_back(e.GetAnnot(e.FindAnnotByRef(n)));
  return out;
}

const char* const appearance =
    "stream:/Type /XObject /Subtype /Form /BBox [0 0 20 20]|0 0 1 rg 0 0 20 20 re f";

}  // namespace

// A note with its popup, two replies (one answered in turn), a group member, and a square that
// shows the note's appearance stream; a stamp whose picture another stamp shows too.
TEST(EditorDelete, AnAnnotationGoesWithItsDependantsButNotWhatOthersShow) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Text /Rect [10 10 30 30] /NM (note) /Popup 11 0 R /AP << /N 30 0 R >>",  // 10
      "/Subtype /Popup /Rect [40 10 140 60] /Parent 10 0 R",                              // 11
      "/Subtype /Text /Rect [10 40 30 60] /IRT 10 0 R",                                   // 12
      "/Subtype /Text /Rect [10 70 30 90] /IRT 10 0 R /AP << /N 31 0 R >>",               // 13
      "/Subtype /Text /Rect [10 100 30 120] /IRT 13 0 R",                                 // 14
      "/Subtype /Text /Rect [10 130 30 150] /IRT 10 0 R /RT /Group",                      // 15
      "/Subtype /Square /Rect [100 100 120 120] /AP << /N 30 0 R >>",                     // 16
      "/Subtype /Stamp /Rect [150 150 170 170] /TAVRO_IMAGE 32 0 R",                      // 17
      "/Subtype /Stamp /Rect [180 150 200 170] /TAVRO_IMAGE 32 0 R",                      // 18
  };
  spec.extra[30] = appearance;
  spec.extra[31] = appearance;
  spec.extra[32] =
      "stream:/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8|\x80";
  const std::string source = dir.write("delete.pdf", annotDocument(spec));
  const std::string saved = dir.path("delete-saved.pdf");
  {
    EditorSession s(source);
    ASSERT_EQ(s.editor.LockPage(1), 9);
    EXPECT_EQ(s.editor.DeleteAnnot(s.editor.FindAnnotByRef(10)), 5);
    EXPECT_EQ(s.editor.GetAnnotCount(), 4);
    for (int gone : {10, 11, 12, 13, 14}) EXPECT_EQ(s.editor.FindAnnotByRef(gone), -1) << gone;
    EXPECT_GE(s.editor.FindAnnotByRef(15), 0) << "a group member stays";
    // The picture stays while the other stamp shows it, and goes with the last one.
    EXPECT_EQ(s.editor.DeleteAnnot(s.editor.FindAnnotByRef(17)), 1);
    EXPECT_EQ(s.editor.DeleteAnnot(s.editor.FindAnnotByRef(18)), 2);
    EXPECT_EQ(s.editor.GetChangeCount(), 3);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(saved));
  }
  std::string report;
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf is missing";
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
  QpdfObjects q;
  ASSERT_TRUE(loadQpdfObjects(saved, &q));
  const std::set<int> nums = objectNumbers(q);
  for (int gone : {10, 11, 12, 13, 14, 17, 18, 31, 32}) EXPECT_FALSE(nums.count(gone)) << gone;
  for (int kept : {15, 16, 30}) EXPECT_TRUE(nums.count(kept)) << kept;
  EXPECT_EQ(q.annotKeys("3 0 R"), (std::vector<std::string>{"15 0 R", "16 0 R"}));
}

// Chains that lead back end; the last annotation of a page takes /Annots with it; the batch
// deletion takes the same dependants.
TEST(EditorDelete, LoopsEndAndTheLastAnnotationTakesAnnotsAlong) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Text /Rect [10 10 30 30] /Popup 11 0 R",                   // 10
      "/Subtype /Popup /Rect [40 10 140 60] /Parent 10 0 R /Popup 10 0 R",  // 11
      "/Subtype /Text /Rect [10 40 30 60] /IRT 12 0 R",                     // 12: answers itself
      "/Subtype /Text /Rect [10 70 30 90] /IRT 14 0 R",                     // 13 and 14 answer each other
      "/Subtype /Text /Rect [10 100 30 120] /IRT 13 0 R /Popup 13 0 R",
  };
  spec.pages = 2;
  const std::string source = dir.write("loops.pdf", annotDocument(spec));
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "DeleteAnnots" : "DeleteAnnot");
    const std::string saved = dir.path(batch ? "loops-batch.pdf" : "loops-one.pdf");
    {
      EditorSession s(source);
      ASSERT_EQ(s.editor.LockPage(1), 5);
      if (batch) {
        EXPECT_EQ(s.editor.DeleteAnnots(1, annotsByNumber(s.editor, {10, 12, 13})), 3);
      } else {
        EXPECT_EQ(s.editor.DeleteAnnot(s.editor.FindAnnotByRef(10)), 2);
        EXPECT_EQ(s.editor.DeleteAnnot(s.editor.FindAnnotByRef(12)), 1);
        EXPECT_EQ(s.editor.DeleteAnnot(s.editor.FindAnnotByRef(13)), 2);
      }
      EXPECT_EQ(s.editor.GetAnnotCount(), 0);
      s.editor.UnlockPage();
      ASSERT_TRUE(s.save(saved));
    }
    if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf is missing";
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
    QpdfObjects q;
    ASSERT_TRUE(loadQpdfObjects(saved, &q));
    EXPECT_EQ(q.get("3 0 R")->find("/Annots"), nullptr) << jsonText(*q.get("3 0 R"));
    for (int gone : {10, 11, 12, 13, 14}) EXPECT_FALSE(objectNumbers(q).count(gone)) << gone;
  }
}

// The form's name avoids those the page has; the matrix maps the box onto the rectangle.
TEST(EditorFlatten, NamesAndMatrices) {
  struct Case {
    const char* name;
    const char* xobjects;     // the page's /XObject entries
    const char* formEntries;  // the appearance's dictionary
    const char* expected;
    bool widget = false;
  } cases[] = {
      {"free name", "", "/BBox [0 0 100 50]", "q 1.000000 0 0 1.000000 100.0000 100.0000 cm /F12 Do Q\n"},
      {"F12 taken", "/F12 30 0 R", "/BBox [0 0 100 50]",
       "q 1.000000 0 0 1.000000 100.0000 100.0000 cm /F12_0 Do Q\n"},
      {"F12 and F12_0 taken", "/F12 30 0 R /F12_0 30 0 R", "/BBox [0 0 100 50]",
       "q 1.000000 0 0 1.000000 100.0000 100.0000 cm /F12_1 Do Q\n"},
      {"scaled and moved box", "", "/BBox [10 10 60 35]",
       "q 2.000000 0 0 2.000000 80.0000 80.0000 cm /F12 Do Q\n"},
      {"rotating matrix", "", "/BBox [0 0 50 100] /Matrix [0 1 -1 0 0 0]",
       "q 1.000000 0 0 1.000000 200.0000 100.0000 cm /F12 Do Q\n"},
      {"a matrix turning by 30 degrees fits the box it makes", "",
       "/BBox [0 0 100 100] /Matrix [0.866025 0.5 -0.5 0.866025 0 0]",
       "q 0.732051 0 0 0.366026 136.6026 100.0000 cm /F12 Do Q\n"},
      {"a widget's flipped and scaled box", "", "/BBox [0 100 200 200] /Matrix [0.5 0 0 -0.5 0 0]",
       "q 1.000000 0 0 1.000000 100.0000 200.0000 cm /F12 Do Q\n", true},
      {"a widget's box away from the origin", "", "/BBox [10 10 60 35]",
       "q 2.000000 0 0 2.000000 80.0000 80.0000 cm /F12 Do Q\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    AnnotDocSpec spec;
    spec.annots = {"/Subtype /Square /Rect [0 0 10 10] /F 2", "/Subtype /Popup /Rect [0 0 10 10]",
                   std::string(c.widget ? "/Subtype /Widget /FT /Tx" : "/Subtype /Square") +
                       " /Rect [100 100 200 150] /AP << /N 31 0 R >>"};
    spec.page1Entries = std::string("/Contents 33 0 R /Resources << /XObject << ") + c.xobjects + " >> >>";
    spec.extra[30] = appearance;
    spec.extra[31] =
        std::string("stream:/Type /XObject /Subtype /Form ") + c.formEntries + "|1 0 0 rg 0 0 100 50 re f";
    spec.extra[33] = "stream:|0 g 0 0 5 5 re f";
    const std::string source = dir.write("flatten.pdf", annotDocument(spec));
    const std::string saved = dir.path("flatten-saved.pdf");
    {
      EditorSession s(source);
      ASSERT_EQ(s.editor.LockPage(1), 3);
      // The hidden square and the popup are passed over.
      EXPECT_EQ(s.editor.FlattenAnnots(1, annotsByNumber(s.editor, {10, 11, 12})), 1);
      s.editor.UnlockPage();
      ASSERT_TRUE(s.save(saved));
    }
    if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf is missing";
    QpdfObjects q;
    ASSERT_TRUE(loadQpdfObjects(saved, &q));
    const JsonValue* page = q.get("3 0 R");
    const JsonValue* contents = page->find("/Contents");
    ASSERT_TRUE(contents && contents->kind == JsonValue::Array) << jsonText(*page);
    const std::string last = streamData(saved, contents->items.back().text);
    EXPECT_NE(last.find(c.expected), std::string::npos) << last;
    EXPECT_EQ(last.find("F10"), std::string::npos) << "hidden annotations stay out";
    const JsonValue* xobjects = page->find("/Resources")->find("/XObject");
    ASSERT_NE(xobjects, nullptr);
    std::string name = std::string(c.expected).substr(std::string(c.expected).find('/'));
    name = name.substr(0, name.find(' '));
    const JsonValue* form = xobjects->find(name);
    ASSERT_NE(form, nullptr) << jsonText(*xobjects);
    const JsonValue* formDict = q.get(form->text);
    EXPECT_EQ(formDict->find("/FormType")->text, "1");
  }
}

// A page whose resources are inherited, with annotations that have no appearance yet:
// flattened and then without its annotations it draws as it did with them.
TEST(EditorFlatten, AFlattenedPageDrawsLikeThePageWithItsAnnotations) {
  if (!deleteKvtool[0] || !haveTool("mutool") || !haveTool("qpdf"))
    GTEST_SKIP() << "kvtool, mutool or qpdf is missing";
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /Rect [20 20 120 80] /C [1 0 0] /IC [0 0 1] /BS << /W 3 >>",
      "/Subtype /Circle /Rect [150 150 260 240] /C [0 0.6 0] /BS << /W 4 >>",
      "/Subtype /Ink /Rect [20 150 120 260] /C [0 0 1] /InkList [[30 160 60 250 110 170]] /BS << /W 2 >>",
      "/Subtype /FreeText /Rect [150 30 280 80] /DA (0 0 1 rg /Helv 14 Tf) /Contents (Flattened)",
  };
  spec.page1Entries = "/Contents 33 0 R";
  spec.extra[33] = "stream:|/F1 18 Tf BT 40 120 Td (Page) Tj ET";
  std::string text = annotDocument(spec);
  // The page inherits its fonts from the page tree.
  const std::string pages = "/Type /Pages ";
  text.replace(text.find(pages), pages.size(),
               "/Type /Pages /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
               ">> >> >> ");
  const std::string source = dir.write("inherit.pdf", text);
  // qpdf puts the file right again after the edit of the fixture's text.
  const std::string fixed = dir.path("inherit-fixed.pdf");
  ASSERT_NE(runCommandStatus("qpdf " + shellQuote(source) + " " + shellQuote(fixed) + " 2>&1") & ~3, 2);
  ASSERT_TRUE(haveTool("qpdf") && readWholeFile(fixed).size() > 0);
  const std::string withAppearances = dir.path("with-ap.pdf"), flattened = dir.path("flattened.pdf");
  {
    EditorSession s(fixed);
    // Appearances made first, as the viewer does before drawing.
    s.editor.GenerateMissingAppearances(1);
    ASSERT_TRUE(s.save(withAppearances));
  }
  {
    EditorSession s(withAppearances);
    ASSERT_EQ(s.editor.LockPage(1), 4);
    std::vector<PdfAnnot*> all;
    for (int i = 0; i < 4; ++i) all.push_back(s.editor.GetAnnot(i));
    ASSERT_EQ(s.editor.FlattenAnnots(1, all), 1);
    EXPECT_EQ(s.editor.DeleteAnnots(1, all), 4);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(flattened));
  }
  std::string report;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(flattened) + " 2>&1", &report), 0) << report;
  QpdfObjects q;
  ASSERT_TRUE(loadQpdfObjects(flattened, &q));
  ASSERT_NE(q.get("3 0 R"), nullptr);
  EXPECT_EQ(q.get("3 0 R")->find("/Annots"), nullptr);
  const std::string before = dir.path("before.png"), after = dir.path("after.png");
  for (const auto& [pdf, png] : {std::make_pair(withAppearances, before), std::make_pair(flattened, after)})
    ASSERT_EQ(runCommandStatus(
                  "mutool draw -q -r 72 -o " + shellQuote(png) + " " + shellQuote(pdf) + " 1 2>&1", &report),
              0)
        << report;
  std::string out;
  runCommandStatus(std::string(deleteKvtool) + " compare " + shellQuote(before) + " " + shellQuote(after),
                   &out);
  double share = -1;
  ASSERT_EQ(sscanf(out.c_str(), "share %lf", &share), 1) << out;
  EXPECT_LE(share, 0.02) << out;
}

// Replies come after what they answer, replies to nothing are left out, widgets are counted;
// the include and exclude lists choose by subtype.
TEST(EditorCollect, RepliesFollowTheirTargetsAndWidgetsAreCounted) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Text /Rect [10 10 30 30] /IRT 13 0 R",    // 10: a reply to a reply
      "/Subtype /Text /Rect [10 40 30 60] /IRT 12 0 R",    // 11: a reply to the square
      "/Subtype /Square /Rect [40 40 60 60]",              // 12
      "/Subtype /Text /Rect [10 70 30 90] /IRT 12 0 R",    // 13
      "/Subtype /Widget /FT /Tx /Rect [100 10 200 30]",    // 14
      "/Subtype /Popup /Rect [100 100 200 200]",           // 15
      "/Subtype /Text /Rect [10 100 30 120] /IRT 99 0 R",  // 16: its target is elsewhere
      "/Subtype /Redact /Rect [200 200 220 220]",          // 17
  };
  const std::string source = dir.write("collect.pdf", annotDocument(spec));
  EditorSession s(source);
  auto nums = [](const std::vector<PdfRef>& ids) {
    std::vector<int> out;
    for (const PdfRef& r : ids) out.push_back(r.num);
    return out;
  };
  int widgets = 0;
  EXPECT_EQ(nums(CollectPageAnnots(s.doc, 1, "ALL", nullptr, &widgets)),
            (std::vector<int>{12, 14, 15, 17, 11, 13, 10}));
  EXPECT_EQ(widgets, 1);
  widgets = 0;
  // Without an exclude list, whatever is not a popup or redaction comes along.
  EXPECT_EQ(nums(CollectPageAnnots(s.doc, 1, "Square Text ", nullptr, &widgets)),
            (std::vector<int>{12, 14, 11, 13, 10}));
  EXPECT_EQ(nums(CollectPageAnnots(s.doc, 1, "", "Widget ", nullptr)), (std::vector<int>{12, 11, 13, 10}));
  EXPECT_TRUE(CollectPageAnnots(s.doc, 2, "ALL", nullptr, nullptr).empty());

  // The page composer's export takes the replies along.
  EditorAnnotCollector collector;
  PageComposer composer(s.updater.get(), 0);
  composer.setAnnotCollector(&collector);
  const std::string out = dir.path("exported.pdf");
  std::vector<int> ranges = {1, 1};
  ASSERT_EQ(composer.extractPages(&ranges, out.c_str()), 1);
  if (!haveTool("qpdf")) return;
  QpdfObjects q;
  ASSERT_TRUE(loadQpdfObjects(out, &q));
  int exported = 0;
  for (const auto& [key, value] : q.objects)
    if (value.find("/Subtype") && value.find("/Rect")) ++exported;
  EXPECT_EQ(exported, 7);
}
