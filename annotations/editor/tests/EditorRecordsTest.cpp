// Flags and change records, and the writer objects the editor hands out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "tests/support/TestTempDir.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// Square 10, link 11, popup 12, reply 13, widget 14.
std::string recordsFile(TestTempDir& dir) {
  AnnotDocSpec spec;
  // The square and the widget carry the same old /M date, so a test can tell whether an edit
  // stamped a new one. Only the square has /F, with the value 4; the others read as 0.
  spec.annots = {
      "/Subtype /Square /Rect [10 10 50 50] /F 4 /M (D:20000101000000Z) /C [1 0 0]",
      "/Subtype /Link /Rect [60 60 90 90] /Border [0 0 1]",
      "/Subtype /Popup /Rect [200 200 280 260] /Parent 10 0 R",
      "/Subtype /Text /Rect [100 130 120 150] /IRT 10 0 R",
      "/Subtype /Widget /FT /Tx /T (f) /Rect [20 200 120 230] /M (D:20000101000000Z) /DA (/Helv 12 Tf 0 g)",
  };
  spec.catalogEntries = "/AcroForm << /Fields [14 0 R] /DA (/Helv 0 Tf 0 g) >>";
  return dir.write("records.pdf", annotDocument(spec));
}

std::vector<int> recordKinds(CPDFAnnotEditor& e) {
  std::vector<int> kinds;
  for (int i = 0; i < e.GetChangeCount(); ++i) kinds.push_back(e.GetChange(i)->kind);
  return kinds;
}

// An entry of the object as the writer holds it now ("" when the writer holds no value or
// the entry is absent; a string's bytes, a number's integer part, a name with its slash).
std::string heldEntry(EditorSession& s, int num, const char* key) {
  // A null result means the writer holds no such object, which the tests use as proof that nothing
  // was edited.
  XPDObj* held = s.writer->findObject(num, 0, s.doc, false);
  if (!held || !held->value || !held->value->isDict()) return "";
  ScopedObject v;
  held->value->getDict()->lookup(key, &v);
  if (v.isString()) return std::string(v.getString()->data, (size_t)v.getString()->length);
  if (v.isInt()) return std::to_string(v.getInt());
  if (v.isName()) return std::string("/") + v.getName();
  // The question mark keeps a value of an unexpected type apart from an absent one, so a
  // comparison with "" cannot pass by mistake.
  return v.isNone() || v.isNull() ? "" : "?";
}

}  // namespace

TEST(EditorRecords, RemovedAndHiddenMarksRecordOnceByKind) {
  TestTempDir dir;
  EditorSession s(recordsFile(dir));
  ASSERT_EQ(s.editor.LockPage(1), 5);
  // Marking the same annotation twice answers 1 both times but adds one record, and index 7 is out
  // of range. Four calls thus leave two records: an overlay one for the square and a page image
  // one for the link.
  EXPECT_EQ(s.editor.MarkAnnotRemoved(0), 1);
  EXPECT_EQ(s.editor.MarkAnnotRemoved(0), 1);
  EXPECT_EQ(s.editor.MarkAnnotRemoved(1), 1);
  EXPECT_EQ(s.editor.MarkAnnotRemoved(7), 0);
  EXPECT_EQ(recordKinds(s.editor), (std::vector<int>{AnnotChangeOverlay, AnnotChangePageImage}));
  const AnnotChangeRecord* first = s.editor.GetChange(0);
  EXPECT_EQ(first->page, 1);
  EXPECT_EQ(first->x0, 10);
  EXPECT_EQ(first->y1, 50);
  s.editor.ClearChanges();

  // Hidden by the viewer: the removed square repaints only; the link purges its page image.
  EXPECT_EQ(s.editor.SetAnnotHidden(0, true), 1);
  // Setting the state it already has answers 0 and records nothing, so two calls leave a single
  // record.
  EXPECT_EQ(s.editor.SetAnnotHidden(0, true), 0);
  EXPECT_EQ(recordKinds(s.editor), (std::vector<int>{AnnotChangeRepaint}));
  s.editor.ClearChanges();
  // Both changes of the link answer 1 and record a repaint. The page image was already recorded
  // when the link was marked removed, and that mark outlives ClearChanges.
  EXPECT_EQ(s.editor.SetAnnotHidden(1, true), 1);
  EXPECT_EQ(s.editor.SetAnnotHidden(1, false), 1);
  EXPECT_EQ(s.editor.SetAnnotHidden(1, false), 0);
  EXPECT_EQ(recordKinds(s.editor), (std::vector<int>{AnnotChangeRepaint, AnnotChangeRepaint}))
      << "the link is marked removed too";
  // None of this touches the document.
  EXPECT_EQ(s.writer->findObject(10, 0, s.doc, false), nullptr);
  s.editor.UnlockPage();
}

TEST(EditorRecords, FlagChangesRecordByWhatChanged) {
  TestTempDir dir;
  EditorSession s(recordsFile(dir));
  ASSERT_EQ(s.editor.LockPage(1), 5);
  // The cases share one session and build on each other, so their order matters. The square goes
  // from 4 to 0 to 2 and the link from 0 to 2 to 34, and the answer is 1 only where the stored
  // value changes.
  struct Case {
    int index;
    int flags;
    int answer;
    std::vector<int> kinds;
  } cases[] = {
      {0, 4, 0, {}},                       // the same /F: nothing
      {0, 4 | 0x1000, 0, {}},              // bits above /F are not written
      {0, 0, 1, {AnnotChangeRepaint}},     // Print only
      {0, 2, 1, {AnnotChangeOverlay}},     // Hidden: the overlay square
      {1, 2, 1, {AnnotChangePageImage}},   // Hidden: the page-drawn link
      {1, 34, 1, {AnnotChangePageImage}},  // NoView beside it
      {2, 4, 1, {}},                       // a popup never records
      {3, 2, 1, {}},                       // nor a reply
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 100 + c.flags);
    s.editor.ClearChanges();
    EXPECT_EQ(s.editor.SetAnnotFlags(c.index, c.flags), c.answer);
    EXPECT_EQ(recordKinds(s.editor), c.kinds);
    // Only the low twelve bits are kept: 4 | 0x1000 reads back as 4, which equals the value
    // already there and explains the answer 0 for that case.
    EXPECT_EQ(s.editor.GetAnnotFlags(c.index), c.flags & 0xFFF);
  }
  // The writer holds the last value set by the cases above. The square's date also differs from
  // the one in the file, so changing flags counts as a modification.
  EXPECT_EQ(heldEntry(s, 10, "F"), "2");
  EXPECT_EQ(heldEntry(s, 11, "F"), "34");
  EXPECT_NE(heldEntry(s, 10, "M"), "D:20000101000000Z");
  EXPECT_EQ(heldEntry(s, 10, "M").rfind("D:", 0), 0u);
  // A filtered-out annotation records nothing either.
  s.editor.ClearChanges();
  s.editor.SetAnnotHidden(0, true);
  s.editor.ClearChanges();
  // The flags do change from 2 to 4, hence the answer 1, but an annotation hidden in the viewer
  // has nothing on screen to refresh.
  EXPECT_EQ(s.editor.SetAnnotFlags(0, 4), 1);
  EXPECT_EQ(s.editor.GetChangeCount(), 0);
  EXPECT_EQ(s.editor.RecordAnnotChange(s.editor.GetAnnot(0), true), 0);
  EXPECT_EQ(s.editor.RecordAnnotChange(s.editor.GetAnnot(2), false), 0);
  // Of the three direct calls only the one for the widget is recorded; the hidden square and the
  // popup answer 0.
  EXPECT_EQ(s.editor.RecordAnnotChange(s.editor.GetAnnot(4), true), 1);
  EXPECT_EQ(recordKinds(s.editor), (std::vector<int>{AnnotChangeRepaint}));
  s.editor.UnlockPage();
  // The book's /Hide road goes by reference.
  ASSERT_EQ(s.editor.LockPage(1), 5);
  s.editor.ClearChanges();
  // Value 6 is Hidden (2) with Print (4). An object number that is no annotation of the page, such
  // as 99, answers 0 and changes nothing.
  EXPECT_EQ(s.editor.SetAnnotFlagsByRef(11, 0, 6), 1);
  EXPECT_EQ(s.editor.GetAnnotFlagsByRef(11, 0), 6);
  EXPECT_EQ(s.editor.SetAnnotFlagsByRef(99, 0, 6), 0);
  s.editor.UnlockPage();
}

TEST(EditorRecords, UnbindDropsTheRecordsAndRebindingKeepsThem) {
  TestTempDir dir;
  EditorSession s(recordsFile(dir));
  // Records can be added without a page lock, as the page number is passed in.
  s.editor.AddAnnotChangeRecord(1, AnnotChangeOverlay, 0, 0, 10, 10);
  s.editor.Bind(s.doc, s.updater.get());
  EXPECT_EQ(s.editor.GetChangeCount(), 1) << "binding again keeps the list";
  s.editor.Unbind();
  EXPECT_EQ(s.editor.GetChangeCount(), 0);
  s.editor.AddAnnotChangeRecord(1, AnnotChangeOverlay, 0, 0, 10, 10);
  EXPECT_EQ(s.editor.GetChangeCount(), 0) << "an unbound editor drops records";
  EXPECT_EQ(s.editor.GetChange(0), nullptr);
  s.editor.Bind(s.doc, s.updater.get());
  EXPECT_EQ(s.editor.GetChangeCount(), 0);
  // The rectangles touch, each starting where the one before ends, and a count of 100 shows that
  // none are merged or dropped. The left edge equals the position, so record 99 must have x0 99.
  for (int i = 0; i < 100; ++i) s.editor.AddAnnotChangeRecord(1, i % 3, i, 0, i + 1, 1);
  ASSERT_EQ(s.editor.GetChangeCount(), 100);
  EXPECT_EQ(s.editor.GetChange(99)->x0, 99) << "in insertion order";
  s.editor.ClearChanges();
  EXPECT_EQ(s.editor.GetChangeCount(), 0);
}

TEST(EditorRecords, PageAnnotsBecomeOneWriterObject) {
  TestTempDir dir;
  // Where the page has no usable array, the page still locks with 0 annotations and the writer
  // object holds an empty array. Only a reference to a real array lets the writer object be that
  // array, here object 30.
  struct Case {
    const char* name;
    std::string annotsEntry;
    int count;       // items of the array the writer holds
    bool sameAsRef;  // the writer object is the referenced array itself
  } cases[] = {
      {"direct", "/Annots [10 0 R 11 0 R]", 2, false},
      {"referenced", "/Annots 30 0 R", 2, true},
      {"missing", "/Foo 1", 0, false},
      {"no array", "/Annots 5", 0, false},
      {"reference to no array", "/Annots 31 0 R", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnotDocSpec spec;
    spec.annots = {"/Subtype /Square /Rect [10 10 50 50]", "/Subtype /Circle /Rect [60 60 90 90]"};
    spec.annotsEntry = c.annotsEntry;
    spec.extra = {{30, "[10 0 R 11 0 R]"}, {31, "<< /Not (an array) >>"}};
    std::string path = dir.write("annots.pdf", annotDocument(spec));
    std::string out = dir.path("annots-saved.pdf");
    {
      EditorSession s(path);
      ASSERT_EQ(s.editor.LockPage(1), c.count);
      XPDObj* first = s.editor.GetPageAnnotsDict(1);
      ASSERT_NE(first, nullptr);
      ASSERT_TRUE(first->value && first->value->isArray());
      EXPECT_EQ(first->value->getArray()->getLength(), c.count);
      // A second call must return the same object. A new one for each call would leave edits
      // spread over several arrays.
      EXPECT_EQ(s.editor.GetPageAnnotsDict(1), first);
      EXPECT_EQ(first->origNum == 30 && first->state == xpdObjHeld, c.sameAsRef);
      // The list handed out before stays in use.
      EXPECT_EQ(s.editor.GetAnnotCount(), c.count);
      EXPECT_EQ(s.editor.GetPageAnnotsDict(0), nullptr);
      EXPECT_EQ(s.editor.GetPageAnnotsDict(2), nullptr);
      s.editor.UnlockPage();
      ASSERT_TRUE(s.save(out));
    }
    // With a referenced array the saved change is in object 30 and the page stays as it was.
    // Otherwise the page, object 3, gets a changed /Annots entry.
    if (c.sameAsRef)
      expectIncrementalEdit(path, out, {{"30 0 R", {}}});
    else
      expectIncrementalEdit(path, out, {{"3 0 R", {"/Annots"}}}, 1);
  }
}

TEST(EditorRecords, EverySetterStampsAModificationDateExceptOnWidgets) {
  TestTempDir dir;
  std::string path = recordsFile(dir);
  // The setters are wrapped to one signature so that the same checks run on all of them. Their
  // values have to differ from what the file holds where an unchanged value answers 0:
  // SetAnnotFlags passes 6 against the square's 4 and the widget's 0.
  const std::vector<std::pair<const char*, std::function<int(CPDFAnnotEditor&, int)>>> setters = {
      {"SetColor", [](CPDFAnnotEditor& e, int i) { return e.SetColor(i, 0, 0, 1); }},
      {"SetFillColor", [](CPDFAnnotEditor& e, int i) { return e.SetFillColor(i, 0, 1, 0); }},
      {"SetTextColor", [](CPDFAnnotEditor& e, int i) { return e.SetTextColor(i, 0, 1, 0); }},
      {"SetFontSize", [](CPDFAnnotEditor& e, int i) { return e.SetFontSize(i, 9); }},
      {"SetAlignment", [](CPDFAnnotEditor& e, int i) { return e.SetAlignment(i, 1); }},
      {"SetBorder", [](CPDFAnnotEditor& e, int i) { return e.SetBorder(i, 1, nullptr, 0, 2); }},
      {"SetAnnotContents", [](CPDFAnnotEditor& e, int i) { return e.SetAnnotContents(i, L"text"); }},
      {"SetInteriorColorEntry",
       [](CPDFAnnotEditor& e, int i) { return e.SetInteriorColorEntry(i, 1, 1, 0); }},
      {"SetOpacity", [](CPDFAnnotEditor& e, int i) { return e.SetOpacity(i, 0.5); }},
      {"SetAnnotRect", [](CPDFAnnotEditor& e, int i) { return e.SetAnnotRect(i, false, 12, 12, 70, 70); }},
      {"MoveAnnot", [](CPDFAnnotEditor& e, int i) { return e.MoveAnnot(i, 3, 4); }},
      {"SetAnnotName", [](CPDFAnnotEditor& e, int i) { return e.SetAnnotName(i, "nm"); }},
      {"SetAnnotStringW", [](CPDFAnnotEditor& e, int i) { return e.SetAnnotStringW(i, "Subj", L"s"); }},
      {"SetAnnotBool", [](CPDFAnnotEditor& e, int i) { return e.SetAnnotBool(i, "Open", true); }},
      {"SetAnnotIcon", [](CPDFAnnotEditor& e, int i) { return e.SetAnnotIcon(i, "Name", "Star"); }},
      {"SetAnnotFlags", [](CPDFAnnotEditor& e, int i) { return e.SetAnnotFlags(i, 6); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    // A new session on the unchanged file for each setter brings back the old dates. In a shared
    // session the first setter's stamp would make the later ones pass without stamping anything.
    EditorSession s(path);
    ASSERT_EQ(s.editor.LockPage(1), 5);
    EXPECT_EQ(set(s.editor, 0), 1);
    // Index 4 is the widget, object 14. The setter must succeed on it as well, otherwise the
    // unchanged date below would prove nothing.
    EXPECT_EQ(set(s.editor, 4), 1);
    std::string squareDate = heldEntry(s, 10, "M");
    EXPECT_EQ(squareDate.rfind("D:", 0), 0u);
    EXPECT_NE(squareDate, "D:20000101000000Z");
    // The writer must hold the widget for this to match, as heldEntry gives "" for an object it
    // does not hold. So the edit was recorded and the date left alone.
    EXPECT_EQ(heldEntry(s, 14, "M"), "D:20000101000000Z");
    s.editor.UnlockPage();
  }
}

// Deleting takes the annotation off its page: its reference leaves the page's /Annots in the
// saved update, the page's list no longer holds it, and its area is repainted.
TEST(EditorRecords, DeleteTakesTheAnnotationOffItsPage) {
  TestTempDir dir;
  const std::string path = recordsFile(dir);
  EditorSession s(path);
  ASSERT_EQ(s.editor.LockPage(1), 5);
  // The index is looked up by object number because indexes shift after a deletion: the widget
  // moves from 4 to 3 once the link is gone.
  const int index = s.editor.FindAnnotByRef(11);
  ASSERT_GE(index, 0);
  EXPECT_EQ(s.editor.DeleteAnnot(index), 1);
  EXPECT_EQ(s.editor.FindAnnotByRef(11), -1);
  EXPECT_GE(s.editor.FindAnnotByRef(10), 0);
  EXPECT_EQ(s.editor.GetAnnotCount(), 4);
  ASSERT_EQ(s.editor.GetChangeCount(), 1);
  // The left edge 60 is the link's, so the one record covers the area of the deleted annotation
  // and not that of a neighbour.
  EXPECT_EQ(s.editor.GetChange(0)->x0, 60);
  EXPECT_EQ(s.editor.DeleteAnnot(9), 0) << "no annotation there";
  s.editor.UnlockPage();
  const std::string out = dir.path("deleted.pdf");
  ASSERT_TRUE(s.save(out));
  // Reading the saved file in a new session shows that the deletion reached the file and not just
  // the list in memory. The widget, last in the list, must still be found there.
  EditorSession again(out);
  ASSERT_EQ(again.editor.LockPage(1), 4);
  EXPECT_EQ(again.editor.FindAnnotByRef(11), -1);
  EXPECT_GE(again.editor.FindAnnotByRef(14), 0);
  again.editor.UnlockPage();
}
