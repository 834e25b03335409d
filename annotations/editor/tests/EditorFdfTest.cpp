// The FDF exchange through the real editor and the project's FDF reader and writer: what the
// export writes (popups tied inside the FDF, replies by name), and what an import makes,
// updates or leaves out; the imported copy checked on its saved file.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <memory>
#include <string>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "tests/support/TestTempDir.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"

namespace {

std::unique_ptr<FdfDocument> openFdf(const std::string& path) {
  return std::make_unique<FdfDocument>(new ByteString(path.c_str()), nullptr);
}

// One FDF record's dictionary as text of the entries the tests look at.
struct FdfEntry {
  std::string subtype, nm, irt, page, parent, popup, has;
  int num = 0;
};

std::string entryText(CrossRefTable* xref, PdfDict* d, const char* key) {
  ScopedObject v;
  d->lookupRaw(key, &v);
  if (v.isString()) return std::string(v.getString()->data, (size_t)v.getString()->length);
  if (v.isName()) return std::string("/") + v.getName();
  if (v.isInt()) return std::to_string(v.getInt());
  if (v.isRef()) return std::to_string(v.getRefNum()) + "R";
  return v.isNone() || v.isNull() ? "" : "?";
}

std::vector<FdfEntry> entriesOf(FdfDocument& fdf) {
  std::vector<FdfEntry> out;
  if (!fdf.annots) return out;
  for (FdfAnnot* a : fdf.annots->annots) {
    ScopedObject dict;
    fdf.xref->fetch(a->objNum, a->objGen, &dict);
    if (!dict.isDict()) continue;
    PdfDict* d = dict.getDict();
    FdfEntry e;
    e.num = a->objNum;
    e.subtype = entryText(fdf.xref, d, "Subtype");
    e.nm = entryText(fdf.xref, d, "NM");
    e.irt = entryText(fdf.xref, d, "IRT");
    e.page = entryText(fdf.xref, d, "Page");
    e.parent = entryText(fdf.xref, d, "Parent");
    e.popup = entryText(fdf.xref, d, "Popup");
    for (const char* key : {"AP", "P"})
      if (!entryText(fdf.xref, d, key).empty()) e.has += key;
    out.push_back(e);
  }
  return out;
}

std::string fdfFile(const std::vector<std::string>& objects, const std::string& annots) {
  std::string text = "%FDF-1.2\n1 0 obj\n<< /FDF << /Annots [" + annots + "] >> >>\nendobj\n";
  for (size_t i = 0; i < objects.size(); ++i)
    text += std::to_string(i + 2) + " 0 obj\n" + objects[i] + "\nendobj\n";
  return text + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

const JsonValue* annotByName(const QpdfObjects& q, const std::string& nm) {
  for (const auto& [key, value] : q.objects) {
    const JsonValue* v = value.find("/NM");
    if (v && (v->text == "u:" + nm || v->text == nm)) return &value;
  }
  return nullptr;
}

}  // namespace

// A note with popup and replies (one answered in turn), a note whose /NM is no string, and a
// square go out; read back, they come into a fresh copy with their ties remade.
TEST(EditorFdf, ExportTiesPopupsAndRepliesAndAFreshCopyTakesThemIn) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Text /Rect [10 10 30 30] /NM (note) /Popup 11 0 R /AP << /N 30 0 R >> /Contents (hi)",  // 10
      "/Subtype /Popup /Rect [40 10 140 60] /Parent 10 0 R /Open true",                                  // 11
      "/Subtype /Text /Rect [10 40 30 60] /IRT 10 0 R /NM (r1) /Contents (first)",                       // 12
      "/Subtype /Text /Rect [10 70 30 90] /IRT 12 0 R /NM (r2) /Contents (second)",                      // 13
      "/Subtype /Text /Rect [50 100 70 120] /NM /named",                                                 // 14
      "/Subtype /Text /Rect [50 130 70 150] /IRT 14 0 R /NM (lost)",                                     // 15
      "/Subtype /Square /Rect [100 100 150 150] /C [1 0 0] /NM (sq)",                                    // 16
      "/Subtype /Link /Rect [200 200 220 220]",                                                          // 17
  };
  spec.extra[30] = "stream:/Type /XObject /Subtype /Form /BBox [0 0 20 20]|0 0 1 rg 0 0 20 20 re f";
  const std::string source = dir.write("export.pdf", annotDocument(spec));
  const std::string fdfPath = dir.path("export.fdf");
  {
    EditorSession s(source);
    XQzFDFWriter fdf(nullptr);
    ASSERT_TRUE(fdf.document && fdf.document->isOk());
    EXPECT_EQ(s.editor.ExportAnnotsToFdf(&fdf, nullptr), 6);
    ASSERT_EQ(fdf.saveAs(fdfPath.c_str()), 0);
  }
  std::unique_ptr<FdfDocument> fdf = openFdf(fdfPath);
  ASSERT_TRUE(fdf->isOk());
  std::vector<FdfEntry> e = entriesOf(*fdf);
  ASSERT_EQ(e.size(), 6u);
  std::vector<std::string> order;
  for (const FdfEntry& x : e) order.push_back(x.subtype + " " + x.nm + " " + x.irt);
  // The reply goes out with its note, the reply to the reply after it.
  EXPECT_EQ(order, (std::vector<std::string>{"/Text note ", "/Popup  ", "/Text r1 note", "/Text /named ",
                                             "/Square sq ", "/Text r2 r1"}));
  EXPECT_EQ(e[0].has, "") << "no /AP, no /P";
  EXPECT_EQ(e[0].page, "0");
  EXPECT_EQ(e[0].popup, std::to_string(e[1].num) + "R");
  EXPECT_EQ(e[1].parent, std::to_string(e[0].num) + "R");
  EXPECT_EQ(e[1].page, "0");

  // Into a fresh copy without annotations.
  AnnotDocSpec blank;
  const std::string fresh = dir.write("fresh.pdf", annotDocument(blank));
  const std::string imported = dir.path("imported.pdf");
  {
    EditorSession s(fresh);
    EXPECT_EQ(s.editor.ImportFdfNotes(fdf->annots), 6);
    ASSERT_EQ(s.editor.LockPage(1), 6);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(imported));
  }
  QpdfObjects q;
  if (!loadQpdfObjects(imported, &q)) GTEST_SKIP() << "qpdf is missing";
  const JsonValue* note = annotByName(q, "note");
  const JsonValue* r1 = annotByName(q, "r1");
  const JsonValue* r2 = annotByName(q, "r2");
  ASSERT_TRUE(note && r1 && r2);
  EXPECT_EQ(textOf(note->find("/Contents")), "hi");
  const JsonValue* popup = q.get(note->find("/Popup")->text);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(q.get(popup->find("/Parent")->text), note);
  EXPECT_EQ(q.get(r1->find("/IRT")->text), note);
  EXPECT_EQ(q.get(r2->find("/IRT")->text), r1);
  EXPECT_EQ(textOf(note->find("/P")), "3 0 R");
}

// Hand-written FDF: a note with popup and reply, a popup for a parent that has one, a reply
// to a name not on its page, an entry past the page count and a direct entry. Imported twice,
// the second import updates.
TEST(EditorFdf, ImportCreatesOnceThenUpdatesByName) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /Rect [100 100 150 150] /NM (sq) /Popup 11 0 R /Contents (kept) /C [0 0 1]",  // 10
      "/Subtype /Popup /Rect [160 100 260 150] /Parent 10 0 R",                                       // 11
  };
  spec.pages = 2;
  const std::string source = dir.write("import.pdf", annotDocument(spec));
  const std::string fdfPath = dir.write("import.fdf",
                                        fdfFile(
                                            {
                                                "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (a) "
                                                "/Page 0 /Popup 3 0 R /Contents (note a) >>",  // 2
                                                "<< /Type /Annot /Subtype /Popup /Rect [40 10 140 60] /Page "
                                                "0 /Parent 2 0 R /Open true >>",  // 3
                                                "<< /Type /Annot /Subtype /Text /Rect [10 40 30 60] /NM (ra) "
                                                "/IRT (a) /Page 0 /Contents (reply) >>",  // 4
                                                "<< /Type /Annot /Subtype /Text /Rect [10 70 30 90] /NM (rz) "
                                                "/IRT (zz) /Page 0 >>",  // 5
                                                "<< /Type /Annot /Subtype /Square /Rect [10 10 20 20] /NM "
                                                "(far) /Page 7 >>",  // 6
                                                "<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] "
                                                "/NM (sq) /Page 0 /C [1 0 0] >>",  // 7
                                                "<< /Type /Annot /Subtype /Popup /Rect [0 200 100 260] /Page "
                                                "0 /Parent 7 0 R >>",  // 8
                                                "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM "
                                                "(other) /Page 1 >>",  // 9
                                                "<< /Type /Annot /Subtype /Text /Rect [10 40 30 60] /NM "
                                                "(ra2) /IRT (other) /Page 0 >>",  // 10
                                            },
                                            "2 0 R 3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R << "
                                            "/Subtype /Text /Rect [0 0 1 1] /Page 0 >>"));
  std::unique_ptr<FdfDocument> fdf = openFdf(fdfPath);
  ASSERT_TRUE(fdf->isOk());
  const std::string once = dir.path("once.pdf"), twice = dir.path("twice.pdf");
  int countAfterOne = 0;
  for (const std::string* out : {&once, &twice}) {
    SCOPED_TRACE(*out);
    EditorSession s(out == &once ? source : once);
    // Made or updated: a, its popup, ra, sq, sq's popup and "other" on page 2; not rz (no
    // target), far (no page 8), ra2 (its target is on another page) or the direct entry.
    EXPECT_EQ(s.editor.ImportFdfNotes(fdf->annots), 6);
    ASSERT_GE(s.editor.LockPage(1), 0);
    const int count = s.editor.GetAnnotCount();
    if (out == &once)
      countAfterOne = count;
    else
      EXPECT_EQ(count, countAfterOne) << "nothing duplicated";
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(*out));
  }
  EXPECT_EQ(countAfterOne, 5);
  QpdfObjects q;
  if (!loadQpdfObjects(twice, &q)) GTEST_SKIP() << "qpdf is missing";
  const JsonValue* a = annotByName(q, "a");
  const JsonValue* ra = annotByName(q, "ra");
  const JsonValue* sq = annotByName(q, "sq");
  ASSERT_TRUE(a && ra && sq);
  EXPECT_EQ(annotByName(q, "rz"), nullptr);
  EXPECT_EQ(annotByName(q, "far"), nullptr);
  EXPECT_EQ(annotByName(q, "ra2"), nullptr);
  EXPECT_NE(annotByName(q, "other"), nullptr);
  EXPECT_EQ(q.get(ra->find("/IRT")->text), a);
  EXPECT_EQ(q.get(q.get(a->find("/Popup")->text)->find("/Parent")->text), a);
  // The square keeps what the FDF lacks and takes its colour; its popup is the one it had,
  // moved to the FDF's rectangle.
  EXPECT_EQ(textOf(sq->find("/Contents")), "kept");
  EXPECT_EQ(jsonText(*sq->find("/C")), "[1,0,0]");
  EXPECT_EQ(sq->find("/Popup")->text, "11 0 R");
  EXPECT_EQ(jsonText(*q.get("11 0 R")->find("/Rect")), "[0,200,100,260]");
}

// Deeply nested FDF data copies as null past the depth bound, not with a stack overflow.
TEST(EditorFdf, DeepNestingCopiesBounded) {
  TestTempDir dir;
  std::string deep = "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /Page 0 /NM (deep) /X ";
  for (int i = 0; i < 5000; ++i) deep += "[";
  for (int i = 0; i < 5000; ++i) deep += "]";
  deep += " >>";
  std::unique_ptr<FdfDocument> fdf = openFdf(dir.write("deep.fdf", fdfFile({deep}, "2 0 R")));
  AnnotDocSpec blank;
  EditorSession s(dir.write("deep.pdf", annotDocument(blank)));
  if (!fdf->annots || fdf->annots->annots.empty()) GTEST_SKIP() << "the reader kept nothing so deep";
  EXPECT_EQ(s.editor.ImportFdfNotes(fdf->annots), 1);
  ScopedObject source, copy;
  fdf->xref->fetch(2, 0, &source);
  ASSERT_TRUE(source.isDict());
  CopyDirectObject(&source, s.doc->getXRef(), &copy);
  ASSERT_TRUE(copy.isDict());
  int depth = 0;
  ScopedObject level;
  copy.getDict()->lookup("X", &level);
  while (level.isArray() && level.getArray()->getLength() == 1) {
    ScopedObject inner;
    level.getArray()->get(0, &inner);
    level.release();
    inner.copyTo(&level);
    ++depth;
  }
  EXPECT_LE(depth, maxCopyDepth);
  EXPECT_GT(depth, 10);
}

// Names compare as text: a /NM written as a UTF-16 text string is found by the same characters
// given as plain bytes, and one written in bytes by its bytes; the code page's bytes of a name
// outside ASCII find its UTF-16 form where the code page reads them (the POSIX build has none).
TEST(EditorFdf, FindAnnotByNameComparesNamesAsText) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {"/Subtype /Square /Rect [0 0 10 10] /NM <FEFF00610062>",
                 "/Subtype /Square /Rect [0 0 10 10] /NM (cd)",
                 "/Subtype /Square /Rect [0 0 10 10] /NM <FEFF00630061006600E9>"};
  EditorSession s(dir.write("names.pdf", annotDocument(spec)));
  ASSERT_NE(s.editor.LockPage(1), -1);
  EXPECT_EQ(s.editor.FindAnnotByName("ab", false), 0);
  EXPECT_EQ(s.editor.FindAnnotByName("ab", true), 0);
  EXPECT_EQ(s.editor.FindAnnotByName("cd", false), 1);
  EXPECT_EQ(s.editor.FindAnnotByName("a", false), -1);
  EXPECT_EQ(s.editor.FindAnnotByName("\xFE\xFF", false), -1);
#ifdef _WIN32
  if (::GetACP() == 1252) {
    EXPECT_EQ(s.editor.FindAnnotByName("caf\xE9", false), 2);
  }
#else
  EXPECT_EQ(s.editor.FindAnnotByName("caf\xE9", false), -1);
#endif
  s.editor.UnlockPage();
}
