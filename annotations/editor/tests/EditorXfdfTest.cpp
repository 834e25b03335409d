// The XFDF exchange through the real editor: records collected from one document and applied
// to a fresh copy of it restore the edited annotations, checked on the saved copy.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "tests/support/TestTempDir.h"
#include "writer/exchange/XfdfDocument.h"

using kv::xfdf::XfdfDocument;

namespace {

// The numbers of a value, arrays flattened in order.
std::vector<double> numbersOf(const JsonValue& v) {
  std::vector<double> out;
  if (v.kind == JsonValue::Number) out.push_back(v.number());
  for (const JsonValue& item : v.items) {
    std::vector<double> inner = numbersOf(item);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

}  // namespace

TEST(EditorXfdf, RecordsOfOneCopyRestoreAnotherOne) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /NM (sq) /Rect [10 10 60 60] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >> /T (Ann) "
      "/Contents (a square)",
      "/Subtype /Circle /NM (ci) /Rect [70 10 120 60] /C [0 0 1]",
      "/Subtype /Ink /NM (ink) /Rect [10 70 60 120] /C [0 1 0] /InkList [[12 72 30 110 58 80]]",
      "/Subtype /Link /Rect [130 10 180 60]",
  };
  std::string source = dir.write("xfdf.pdf", annotDocument(spec));
  std::string edited = dir.path("xfdf-edited.pdf"), restored = dir.path("xfdf-restored.pdf");
  XfdfDocument records;
  {
    EditorSession s(source);
    ASSERT_EQ(s.editor.LockPage(1), 4);
    EXPECT_EQ(s.editor.SetColor(0, 0, 0.5, 0), 1);
    EXPECT_EQ(s.editor.SetAnnotRect(1, false, 70, 10, 150, 80), 1);
    EXPECT_EQ(s.editor.SetAnnotContents(1, L"grown \u00e9"), 1);
    EXPECT_EQ(s.editor.MoveAnnot(2, 10, 5), 1);
    s.editor.UnlockPage();
    ASSERT_EQ(records.collectAnnots(*s.editor.GetXfdfEditor(), 1), 3) << "the link stays out";
    ASSERT_TRUE(s.save(edited));
  }
  {
    EditorSession s(source);
    for (const auto& record : *records.annots) EXPECT_GE(record->apply(*s.editor.GetXfdfEditor()), 0);
    ASSERT_TRUE(s.save(restored));
  }
  QpdfObjects a, b;
  if (!loadQpdfObjects(edited, &a) || !loadQpdfObjects(restored, &b)) GTEST_SKIP() << "qpdf is missing";
  // What the records carry back into an existing annotation (its colour travels only with a
  // new one); numbers within a point, as the border's margin moves a rectangle set by its
  // geometry.
  struct Entry {
    const char* object;
    const char* key;
  } entries[] = {{"10 0 R", "/IC"},   {"10 0 R", "/Contents"}, {"10 0 R", "/T"},
                 {"11 0 R", "/Rect"}, {"11 0 R", "/Contents"}, {"12 0 R", "/InkList"}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(std::string(e.object) + " " + e.key);
    const JsonValue* before = a.get(e.object);
    const JsonValue* after = b.get(e.object);
    ASSERT_TRUE(before && after);
    const JsonValue* x = before->find(e.key);
    const JsonValue* y = after->find(e.key);
    ASSERT_TRUE(x && y);
    std::vector<double> nx = numbersOf(*x), ny = numbersOf(*y);
    if (nx.empty()) {
      EXPECT_EQ(jsonText(*y), jsonText(*x));
      continue;
    }
    ASSERT_EQ(nx.size(), ny.size()) << jsonText(*y) << " " << jsonText(*x);
    for (size_t i = 0; i < nx.size(); ++i)
      EXPECT_NEAR(ny[i], nx[i], 1.0) << jsonText(*y) << " " << jsonText(*x);
  }
}

// Records imported into a copy that already holds their annotations, twice over, update them:
// unnamed ones are found by kind and place (two stacked alike stay two), and a note's open
// pop-up is the one it has.
TEST(EditorXfdf, ImportingIntoACopyThatHoldsTheAnnotationsAddsNoTwins) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /Rect [10 10 60 60] /C [1 0 0]",
      "/Subtype /FreeText /Rect [20 100 200 140] /DA (/Helv 16 Tf 0 0 0 rg) /Contents (Sixteen)",
      "/Subtype /Text /Rect [220 200 238 218] /Contents (note) /Popup 13 0 R",
      "/Subtype /Popup /Rect [100 150 250 250] /Open true /Parent 12 0 R",
      "/Subtype /Circle /NM (ci) /Rect [70 10 120 60]",
      "/Subtype /Square /Rect [10 10 60 60] /C [1 0 0]",
  };
  std::string source = dir.write("twins.pdf", annotDocument(spec));
  std::string saved = dir.path("twins-imported.pdf");
  XfdfDocument records;
  {
    EditorSession s(source);
    ASSERT_EQ(records.collectAnnots(*s.editor.GetXfdfEditor(), 1), 5) << "the pop-up goes with its note";
  }
  {
    EditorSession s(source);
    for (int pass = 0; pass < 2; ++pass) {
      std::set<std::pair<int, int>> taken;  // as the book imports one file
      for (const auto& record : *records.annots)
        EXPECT_GE(record->apply(*s.editor.GetXfdfEditor(), &taken), 0);
    }
    ASSERT_TRUE(s.save(saved));
  }
  QpdfObjects out;
  if (!loadQpdfObjects(saved, &out)) GTEST_SKIP() << "qpdf is missing";
  const std::vector<std::string> keys = out.annotKeys();
  EXPECT_EQ(keys, (std::vector<std::string>{"10 0 R", "11 0 R", "12 0 R", "13 0 R", "14 0 R", "15 0 R"}));
  const JsonValue* note = out.get("12 0 R");
  ASSERT_TRUE(note);
  EXPECT_EQ(textOf(note->find("/Popup")), "13 0 R");
}
