// The outline editor on outlines Ghostscript wrote and on damaged ones made here: moves and
// renames change the engine's outline and, after an incremental save, the file as mutool and
// qpdf read it; refused moves leave both as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "panels/document/COutlineEditor.h"
#include "panels/document/tests/OutlineFixtures.h"
#include "platform/os/Lock.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// An edit session as the book opens it, with the document lock installed and the editor bound.
struct OutlineSession : EditSession {
  OsLock docLock;
  COutlineEditor editor;

  explicit OutlineSession(const std::string& path) : EditSession(path) {
    doc->setLock(&docLock);
    editor.Bind(doc, updater.get());
  }
  ~OutlineSession() {
    editor.Bind(nullptr, nullptr);
    doc->setLock(nullptr);
  }
  PdfOutline* outline() { return doc->getOutline(); }
  PdfOutlineItem* entry(const std::string& path) {
    return path.empty() ? nullptr : findOutlineEntry(outline(), path);
  }
  int heldObjects() {
    int held = 0;
    for (int i = 0; i < writer->objects.length; ++i)
      held += static_cast<XPDObj*>(writer->objects.items[i])->state == xpdObjHeld;
    return held;
  }
  bool save(const std::string& out) { return updater->saveUpdateInfo(out.c_str(), 0) == 1; }
};

std::string qpdfCheck(const std::string& path) {
  if (!haveTool("qpdf")) return "";
  std::string report;
  int status = runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report);
  return status == 0 && report.find("WARNING") == std::string::npos ? "" : report;
}

// The saved file as every reader sees it: qpdf finds nothing wrong, the links agree, and
// mutool shows the expected tree.
void expectSavedOutline(const std::string& saved, const std::string& expected) {
  EXPECT_EQ(qpdfCheck(saved), "");
  EXPECT_EQ(outlineLinkFaults(saved), "");
  std::string shown = mutoolOutlineText(saved);
  if (!shown.empty()) EXPECT_EQ(shown, expected);
}

// A raw entry of an object of the saved file, as text ("none" when absent).
std::string entryOf(const std::string& path, int num, const char* key) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  PdfObject dict, value;
  doc.getXRef()->fetch(num, 0, &dict);
  if (!dict.isDict()) return "no dictionary";
  dict.getDict()->lookupRaw(key, &value);
  std::string text = value.isNone() || value.isNull() ? "none"
                     : value.isInt()                  ? std::to_string(value.getInt())
                     : value.isRef()                  ? std::to_string(value.getRefNum()) + " R"
                     : value.isString()
                         ? std::string(value.getString()->data, (size_t)value.getString()->length)
                         : "other";
  value.release();
  dict.release();
  return text;
}

struct MoveCase {
  const char* name;
  const char* tree;
  const char* entry;
  const char* parent;  // "" the top level
  int position;
  const char* expected;  // null: refused
};

const MoveCase kMoves[] = {
    {"first of three after the third", "P[A,B,C]", "P/A", "P", 3, "P[B,C,A]"},
    {"last of three to the front", "P[A,B,C]", "P/C", "P", 0, "P[C,A,B]"},
    {"middle of the top level to the front", "A,B,C", "B", "", 0, "B,A,C"},
    {"first of four into the middle", "A,B,C,D", "A", "", 2, "B,A,C,D"},
    {"a position past the end appends", "P[A,B,C]", "P/A", "P", 99, "P[B,C,A]"},
    {"only child to the top level", "P[K],Q", "P/K", "", 2, "P,Q,K"},
    {"into a closed entry", "P~[A,B],Q", "Q", "P", 1, "P~[A,Q,B]"},
    {"a leaf becomes a parent", "A,B", "B", "A", 0, "A[B]"},
    {"counts up the open ancestors", "R[S[T[X]],Y]", "R/Y", "R/S/T", 1, "R[S[T[X,Y]]]"},
    {"out of a closed branch", "R[S~[X,Y]],Z", "R/S/X", "", 0, "X,R[S~[Y]],Z"},
    {"beside its own parent", "R[S[X,Y]]", "R/S/X", "R", 1, "R[S[Y],X]"},
    {"Hangul titles move too", "가[나,다],라", "가/다", "", 0, "다,가[나],라"},
    // Refused: the document is not touched.
    {"into its own subtree", "P[A[B]],C", "P", "P/A/B", 0, nullptr},
    {"into its own child", "P[A[B]],C", "P", "P/A", 0, nullptr},
    {"onto its own place", "A,B,C", "B", "", 1, nullptr},
    {"right after itself", "A,B,C", "B", "", 2, nullptr},
    {"under itself", "A,B,C", "B", "B", 0, nullptr},
    {"first child onto its parent's front", "P[A,B]", "P/A", "P", 0, nullptr},
};

}  // namespace

TEST(OutlineEditor, MovesRewriteTheOutlineAsTheTreeShowsIt) {
  TestTempDir dir;
  int n = 0;
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.name);
    std::string name = "move" + std::to_string(n++);
    std::string source = ghostscriptOutlinePdf(dir.path(), name, c.tree);
    if (source.empty()) GTEST_SKIP() << "gs missing";
    ASSERT_EQ(outlineLinkFaults(source), "");
    std::string expected = c.expected ? c.expected : c.tree;
    std::string saved = dir.path(name + "-saved.pdf");
    {
      OutlineSession s(source);
      ASSERT_EQ(engineOutlineText(s.doc), c.tree);
      PdfOutlineItem* entry = s.entry(c.entry);
      PdfOutlineItem* parent = s.entry(c.parent);
      ASSERT_NE(entry, nullptr);
      ASSERT_TRUE(parent || !*c.parent);
      EXPECT_EQ(s.editor.MoveItem(entry, parent, c.position), c.expected ? 1 : 0);
      EXPECT_EQ(engineOutlineText(s.doc), expected);
      if (!c.expected) {
        EXPECT_EQ(s.heldObjects(), 0) << "a refused move made writer objects";
        continue;
      }
      ASSERT_TRUE(s.save(saved));
    }
    expectSavedOutline(saved, expected);
  }
}

// The old parent of an only child loses its children's keys; the outline dictionary counts the
// new top-level entry.
TEST(OutlineEditor, AnEmptiedParentLosesFirstLastAndCount) {
  TestTempDir dir;
  std::string source = ghostscriptOutlinePdf(dir.path(), "only", "P[K],Q");
  if (source.empty()) GTEST_SKIP() << "gs missing";
  std::string saved = dir.path("only-saved.pdf");
  int parentNum, outlinesNum;
  {
    OutlineSession s(source);
    PdfOutlineItem* parent = s.entry("P");
    parentNum = parent->getSelfNum();
    outlinesNum = s.outline()->getOutlinesNum();
    ASSERT_EQ(s.editor.MoveItem(s.entry("P/K"), nullptr, 2), 1);
    EXPECT_FALSE(parent->hasKids());
    ASSERT_TRUE(s.save(saved));
  }
  for (const char* key : {"First", "Last", "Count"}) EXPECT_EQ(entryOf(saved, parentNum, key), "none") << key;
  EXPECT_EQ(entryOf(saved, outlinesNum, "Count"), "3");
  expectSavedOutline(saved, "P,Q,K");
}

TEST(OutlineEditor, RenamesWriteTheTitleAsAPdfTextString) {
  TestTempDir dir;
  std::string source = ghostscriptOutlinePdf(dir.path(), "rename", "A,B,C");
  if (source.empty()) GTEST_SKIP() << "gs missing";
  const std::string hangul = "한글 제목";
  const std::string longTitle(100000, 'x');
  struct Case {
    const char* entry;
    std::string title;
    std::string rawStart;  // the first bytes of /Title in the file
    std::string shown;
  } cases[] = {
      {"B", hangul, "\xFE\xFF\xD5\x5C", "A," + hangul + ",C"},
      {"A", "Plain", "Plain", "Plain,B,C"},
      {"C", longTitle, "xxxx", "A,B," + longTitle},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::string saved = dir.path("rename" + std::to_string(n++) + ".pdf");
    int num;
    {
      OutlineSession s(source);
      PdfOutlineItem* entry = s.entry(c.entry);
      num = entry->getSelfNum();
      ASSERT_EQ(s.editor.RenameItem(entry, utf16Units(c.title).c_str()), 1);
      EXPECT_EQ(engineOutlineText(s.doc), c.shown);
      ASSERT_TRUE(s.save(saved));
    }
    EXPECT_EQ(entryOf(saved, num, "Title").substr(0, c.rawStart.size()), c.rawStart);
    expectSavedOutline(saved, c.shown);
  }
}

TEST(OutlineEditor, WithoutABindingNothingIsEdited) {
  TestTempDir dir;
  std::string source = ghostscriptOutlinePdf(dir.path(), "unbound", "A,B");
  if (source.empty()) GTEST_SKIP() << "gs missing";
  OutlineSession s(source);
  PdfOutlineItem* a = s.entry("A");
  COutlineEditor unbound;
  EXPECT_EQ(unbound.MoveItem(a, nullptr, 2), 0);
  EXPECT_EQ(unbound.RenameItem(a, L"x"), 0);
  EXPECT_EQ(s.editor.MoveItem(nullptr, nullptr, 0), 0);
  EXPECT_EQ(s.editor.RenameItem(nullptr, L"x"), 0);
  // An entry that is no longer in the outline (taken out by someone else) is refused.
  PdfOutlineItem* b = s.entry("B");
  s.outline()->removeItem(b);
  EXPECT_EQ(s.editor.MoveItem(b, nullptr, 0), 0);
  EXPECT_EQ(s.editor.MoveItem(a, b, 0), 0);
  s.outline()->insertItem(1, b);
  EXPECT_EQ(s.heldObjects(), 0);
}

namespace {

// Catalog 1, pages 2, page 3, outline dictionary 4 (or direct in the catalog), items from 10.
std::string handOutline(const std::vector<std::string>& items, const std::string& outlines,
                        bool direct = false) {
  PdfFixture f;
  f.object(1,
           "<< /Type /Catalog /Pages 2 0 R /Outlines " + (direct ? outlines : std::string("4 0 R")) + " >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  if (!direct) f.object(4, outlines);
  for (size_t i = 0; i < items.size(); ++i) f.object(10 + (int)i, items[i]);
  return f.finishClassic("/Root 1 0 R");
}

}  // namespace

// Damaged outlines: what can be read moves; what cannot be written is refused untouched.
TEST(OutlineEditor, DamagedOutlinesMoveWhatCanBeWritten) {
  TestTempDir dir;
  // A direct outline dictionary has no object of its own: a move that changes its /First or
  // /Last cannot be written and is refused; one inside the list is fine.
  {
    std::string path =
        dir.write("direct.pdf", handOutline({"<< /Title (A) /Parent 1 0 R /Next 11 0 R >>",
                                             "<< /Title (B) /Parent 1 0 R /Prev 10 0 R /Next 12 0 R >>",
                                             "<< /Title (C) /Parent 1 0 R /Prev 11 0 R /Next 13 0 R >>",
                                             "<< /Title (D) /Parent 1 0 R /Prev 12 0 R >>"},
                                            "<< /First 10 0 R /Last 13 0 R /Count 4 >>", true));
    OutlineSession s(path);
    EXPECT_EQ(s.editor.MoveItem(s.entry("A"), nullptr, 4), 0);
    EXPECT_EQ(engineOutlineText(s.doc), "A,B,C,D");
    EXPECT_EQ(s.heldObjects(), 0);
    EXPECT_EQ(s.editor.MoveItem(s.entry("B"), nullptr, 3), 1);
    EXPECT_EQ(engineOutlineText(s.doc), "A,C,B,D");
  }
  // A /Next at an object that is no dictionary ends the list there; the entries read move.
  {
    std::string path =
        dir.write("next.pdf", handOutline({"<< /Title (A) /Parent 4 0 R /Next 11 0 R >>",
                                           "<< /Title (B) /Parent 4 0 R /Prev 10 0 R /Next 12 0 R >>", "42"},
                                          "<< /Type /Outlines /First 10 0 R /Last 12 0 R /Count 3 >>"));
    OutlineSession s(path);
    ASSERT_EQ(engineOutlineText(s.doc), "A,B");
    EXPECT_EQ(s.editor.MoveItem(s.entry("B"), nullptr, 0), 1);
    std::string saved = dir.path("next-saved.pdf");
    ASSERT_TRUE(s.save(saved));
    EXPECT_EQ(outlineLinkFaults(saved), "");
  }
  // A /Next that loops back lists each entry once; moving in it writes a chain without the loop.
  {
    std::string path =
        dir.write("loop.pdf", handOutline({"<< /Title (A) /Parent 4 0 R /Next 11 0 R >>",
                                           "<< /Title (B) /Parent 4 0 R /Prev 10 0 R /Next 10 0 R >>"},
                                          "<< /Type /Outlines /First 10 0 R /Last 11 0 R /Count 2 >>"));
    OutlineSession s(path);
    ASSERT_EQ(engineOutlineText(s.doc), "A,B");
    EXPECT_EQ(s.editor.MoveItem(s.entry("B"), nullptr, 0), 1);
    std::string saved = dir.path("loop-saved.pdf");
    ASSERT_TRUE(s.save(saved));
    EXPECT_EQ(outlineLinkFaults(saved), "");
    EXPECT_EQ(qpdfCheck(saved), "");
  }
}

// Ten thousand nested entries: reading, moving the deepest to the top and the count walk over
// every open ancestor run without recursion.
TEST(OutlineEditor, ATenThousandDeepOutlineMovesItsDeepestEntry) {
  const int depth = 10000;
  std::vector<std::string> items;
  for (int i = 0; i < depth; ++i) {
    std::string parent = i == 0 ? "4 0 R" : std::to_string(9 + i) + " 0 R";
    std::string kids = i + 1 < depth
                           ? " /First " + std::to_string(11 + i) + " 0 R /Last " + std::to_string(11 + i) +
                                 " 0 R /Count " + std::to_string(depth - 1 - i)
                           : "";
    items.push_back("<< /Title (E" + std::to_string(i) + ") /Parent " + parent + kids +
                    " /Dest [3 0 R /Fit] >>");
  }
  TestTempDir dir;
  std::string path = dir.write("deep.pdf", handOutline(items,
                                                       "<< /Type /Outlines /First 10 0 R /Last 10 0 R "
                                                       "/Count " +
                                                           std::to_string(depth) + " >>"));
  std::string saved = dir.path("deep-saved.pdf");
  {
    OutlineSession s(path);
    std::string text = engineOutlineText(s.doc);
    ASSERT_EQ(std::count(text.begin(), text.end(), '['), depth - 1);
    PdfOutlineItem* deepest = s.outline()->getItems()->front();
    while (deepest->getKids() && !deepest->getKids()->empty()) deepest = deepest->getKids()->front();
    ASSERT_EQ(s.editor.MoveItem(deepest, nullptr, 1), 1);
    EXPECT_EQ(s.outline()->getVisibleCount(), depth);
    EXPECT_EQ(s.outline()->getItems()->front()->getCount(), depth - 2);
    ASSERT_TRUE(s.save(saved));
  }
  EXPECT_EQ(outlineLinkFaults(saved), "");
  EXPECT_EQ(qpdfCheck(saved), "");
}
