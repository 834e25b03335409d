// The entry accessors, each edit checked on the incrementally saved file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// A fixed old modification date. Cases that should change nothing carry it, so an accessor that
// stamped a new date anyway would show up as a changed /M.
const char* const oldDate = "/M (D:20000101000000Z)";

// A stored appearance for object 30 of the fixtures.
const std::pair<const int, std::string> storedForm = {
    30, "stream:/Type /XObject /Subtype /Form /BBox [0 0 40 40]|0 0 1 rg 0 0 40 40 re f"};

// One edit of one annotation with its expected outcome. The edit runs on the locked page, where
// the subject is index 0; its return value must equal answer, which in the table is 0 where the
// value was already stored and 1 where something changed. The check may be null; otherwise it runs
// after the edit and before the save, so it sees the session's unsaved state.
struct EditCase {
  const char* name;
  std::string subject;  // annotation 10's entries after /Type /Annot /P 3 0 R
  std::function<int(EditorSession&)> edit;
  int answer;
  std::set<std::string> changed;  // of object 10; empty: 10 stays as it was
  std::function<void(EditorSession&)> check;
};

// Runs a case on a new document of its own: edit the subject, look at the session, save, then
// compare source and saved file object by object. Cases therefore cannot influence each other.
void runEditCase(const EditCase& c) {
  SCOPED_TRACE(c.name);
  TestTempDir dir;
  AnnotDocSpec spec;
  // The subject becomes object 10 at index 0. The green square is object 11 at index 1, there to
  // take the one edit that every case makes.
  spec.annots = {c.subject, "/Subtype /Square /Rect [200 200 250 250] /C [0 1 0]"};
  // Object 30 is present in every case's file, whether or not the subject's /AP refers to it.
  spec.extra.insert(storedForm);
  std::string path = dir.write("edit.pdf", annotDocument(spec));
  std::string out = dir.path("edit-saved.pdf");
  {
    // The inner block ends the session, and with it the editor's binding, before the two files are
    // compared.
    EditorSession s(path);
    // Pages count from 1, annotations from 0. The answer is the number of annotations on the page.
    ASSERT_EQ(s.editor.LockPage(1), 2);
    EXPECT_EQ(c.edit(s), c.answer);
    if (c.check) c.check(s);
    // Something to save whatever the case did.
    EXPECT_EQ(s.editor.SetAnnotName(1, "anchor"), 1);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(out));
  }
  // Generated text may give the catalog a form dictionary for its fonts; the stored form (30)
  // takes a new drawing where a case rebuilds it.
  std::map<std::string, std::set<std::string>> changed = {
      {"11 0 R", {"/NM", "/M"}},
      {"1 0 R", {"?/AcroForm"}},
      {"30 0 R", {"?/BBox", "?/Filter", "?/Length", "?/Matrix", "?/Resources", "?/Subtype", "?/Type"}}};
  // Leaving object 10 out of the map is what makes the comparison demand that it is unchanged. The
  // keys listed for a case are all required unless they start with "?".
  if (!c.changed.empty()) changed["10 0 R"] = c.changed;
  // The count of new non-stream objects stays at its default of 0, so an edit may add streams and
  // font or form objects but no other loose object.
  expectIncrementalEdit(path, out, changed);
}

// The update's part of the saved file (after the source's bytes).
std::string updatePart(const std::string& source, const std::string& saved) {
  return readWholeFile(saved).substr(readWholeFile(source).size());
}

// Reads an entry from the writer's copy of an object, which shows an edit before it is saved. The
// result is empty when the writer holds no such dictionary or the key is missing, has a leading
// slash for a name, and is "?" for kinds other than names and strings.
std::string heldText(EditorSession& s, int num, const char* key) {
  XPDObj* held = s.writer->findObject(num, 0, s.doc, false);
  if (!held || !held->value || !held->value->isDict()) return "";
  ScopedObject v;
  held->value->getDict()->lookup(key, &v);
  if (v.isName()) return std::string("/") + v.getName();
  // The length is passed explicitly so that zero bytes, as in UTF-16 text, do not cut the string
  // short.
  if (v.isString()) return std::string(v.getString()->data, (size_t)v.getString()->length);
  return v.isNone() ? "" : "?";
}

}  // namespace

// Each row lists exactly which keys of object 10 may differ afterwards. /AP among them means that
// the drawing was made anew; its absence, as for the contents of a square, means that the stored
// drawing had to survive.
TEST(EditorAccessors, EditsOnTheSavedFile) {
  const EditCase cases[] = {
      {"bool already stored",
       std::string("/Subtype /Square /Rect [10 10 50 50] /Open true ") + oldDate,
       [](EditorSession& s) { return s.editor.SetAnnotBool(0, "Open", true); },
       0,
       {},
       nullptr},
      {"bool changed",
       std::string("/Subtype /Square /Rect [10 10 50 50] /Open true ") + oldDate,
       [](EditorSession& s) { return s.editor.SetAnnotBool(0, "Open", false); },
       1,
       {"/Open", "/M"},
       nullptr},
      {"repeat already stored",
       std::string("/Subtype /Redact /Rect [10 10 50 50] /Repeat true ") + oldDate,
       [](EditorSession& s) { return s.editor.SetOverlayRepeat(0, true); },
       0,
       {},
       nullptr},
      {"repeat changed",
       "/Subtype /Redact /Rect [10 10 50 50] /Repeat true /OverlayText (X)",
       [](EditorSession& s) { return s.editor.SetOverlayRepeat(0, false); },
       1,
       {"/Repeat", "/M", "/AP", "/RO", "?/Rect"},
       nullptr},
      {"empty string removes",
       "/Subtype /Square /Rect [10 10 50 50] /Subj (x)",
       [](EditorSession& s) { return s.editor.SetAnnotString(0, "Subj", new ByteString("")); },
       1,
       {"/Subj", "/M"},
       nullptr},
      {"null wide string removes",
       "/Subtype /Square /Rect [10 10 50 50] /T (x)",
       [](EditorSession& s) { return s.editor.SetAnnotStringW(0, "T", nullptr); },
       1,
       {"/T", "/M"},
       nullptr},
      {"wide string",
       "/Subtype /Square /Rect [10 10 50 50]",
       [](EditorSession& s) { return s.editor.SetAnnotStringW(0, "T", L"\u00e9\u4e2d"); },
       1,
       {"/T", "/M"},
       [](EditorSession& s) {
         // The accessor hands over a new string that the caller must delete.
         ByteString* t = s.editor.GetAnnotString(0, "T");
         ASSERT_NE(t, nullptr);
         // UTF-16BE with its mark, whatever the width of wchar_t.
         EXPECT_EQ(std::string(t->data, (size_t)t->length), std::string("\xFE\xFF\x00\xE9\x4E\x2D", 6));
         delete t;
       }},
      {"interior colour removed",
       "/Subtype /Square /Rect [10 10 50 50] /C [0 0 1] /IC [1 0 0]",
       [](EditorSession& s) { return s.editor.SetInteriorColorEntry(0, -1, 0, 0); },
       1,
       {"/IC", "/M", "/AP", "?/Rect"},
       nullptr},
      {"contents of a square keep its appearance",
       "/Subtype /Square /Rect [10 10 50 50] /AP << /N 30 0 R >>",
       [](EditorSession& s) { return s.editor.SetAnnotContents(0, L"new"); },
       1,
       {"/Contents", "/M"},
       nullptr},
      {"contents of free text rebuild it",
       "/Subtype /FreeText /Rect [10 10 150 50] /DA (0 0 1 rg /Helv 12 Tf) /Contents (old)",
       [](EditorSession& s) { return s.editor.SetAnnotContents(0, L"A longer text"); },
       1,
       {"/Contents", "/M", "/AP", "?/Rect", "?/DA", "?/DS"},
       nullptr},
      // A note has no point paths: its drawing moves with the rectangle as it is.
      {"a pure move keeps the appearance",
       "/Subtype /Text /Rect [10 10 50 50] /AP << /N 30 0 R >>",
       [](EditorSession& s) { return s.editor.SetAnnotRect(0, false, 60, 20, 20, 60); },
       1,
       {"/Rect", "/M"},
       [](EditorSession& s) {
         // The corners were passed with their x values swapped, (60, 20) and (20, 60), and must
         // come back in order as 20 20 60 60. The size is still 40 x 40, which is what makes this
         // a move and not a resize.
         double r[4];
         s.editor.GetAnnotRect(0, &r[0], &r[1], &r[2], &r[3], false);
         EXPECT_EQ(r[0], 20);
         EXPECT_EQ(r[1], 20);
         EXPECT_EQ(r[2], 60);
         EXPECT_EQ(r[3], 60);
         EXPECT_EQ(s.writer->findObject(30, 0, s.doc, false), nullptr) << "the appearance was rewritten";
       }},
      {"a resize rebuilds",
       "/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /AP << /N 30 0 R >>",
       [](EditorSession& s) { return s.editor.SetAnnotRect(0, false, 10, 10, 80, 50); },
       1,
       {"/Rect", "/M", "?/AP"},
       [](EditorSession& s) {
         // The drawing is replaced inside object 30 itself, so /AP can go on pointing to it; that
         // is why the case lists /AP as optional.
         XPDObj* form = s.writer->findObject(30, 0, s.doc, false);
         ASSERT_NE(form, nullptr) << "the stored appearance object takes the new drawing";
       }},
      {"border of the same width",
       "/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /BS << /W 1 >>",
       [](EditorSession& s) { return s.editor.SetBorder(0, 2, nullptr, 0, 1); },
       1,
       {"/BS", "/M", "/AP"},
       nullptr},
      {"border of a new width",
       "/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /BS << /W 1 >>",
       [](EditorSession& s) {
         // The width grows from 1 to 4 here, so the rectangle and its /RD insets may change too.
         // In the case above the width stays 1 and neither is allowed to.
         double dash[2] = {3, 2};
         return s.editor.SetBorder(0, 2, dash, 2, 4);
       },
       1,
       {"/BS", "/M", "/AP", "?/Rect", "?/RD"},
       nullptr},
      {"note icon back to Note",
       "/Subtype /Text /Rect [100 100 140 160] /Name /Comment /C [1 1 0]",
       [](EditorSession& s) { return s.editor.SetAnnotIcon(0, "Name", nullptr); },
       1,
       {"/Name", "/Rect", "/M", "/AP"},
       [](EditorSession& s) {
         // A null name finds the icon that a note falls back to when its /Name is cleared.
         const AnnotIcon* note = findAnnotIcon(nullptr);
         double r[4];
         s.editor.GetAnnotRect(0, &r[0], &r[1], &r[2], &r[3], false);
         // The upper left corner, x 100 and y 160, stays in place. The old 40 x 60 size gives way
         // to the icon's own box, so the right and bottom edges are the ones that move.
         EXPECT_EQ(r[0], 100);
         EXPECT_EQ(r[3], 160);
         EXPECT_DOUBLE_EQ(r[2] - r[0], note->bboxX1 - note->bboxX0);
         EXPECT_DOUBLE_EQ(r[3] - r[1], note->bboxY1 - note->bboxY0);
       }},
      {"link background stamp",
       "/Subtype /Stamp /Rect [10 10 50 50] /Name /Draft",
       [](EditorSession& s) { return s.editor.SetAnnotIcon(0, "Name", "Tavro_Link_Background"); },
       1,
       {"/Name", "/MK", "/M"},
       [](EditorSession& s) {
         EXPECT_EQ(heldText(s, 10, "Name"), "/Tavro_Link_Background");
         // The list is emptied first, so that the single change counted below can only come from
         // the explicit record call.
         s.editor.ClearChanges();
         s.editor.RecordAnnotChange(s.editor.GetAnnot(0), false);
         ASSERT_EQ(s.editor.GetChangeCount(), 1);
         // With this icon name the stamp is recorded as a change of the page image.
         EXPECT_EQ(s.editor.GetChange(0)->kind, AnnotChangePageImage);
       }},
      {"other icon keys",
       "/Subtype /Square /Rect [10 10 50 50] /Sound /Old",
       [](EditorSession& s) { return s.editor.SetAnnotIcon(0, "Sound", ""); },
       1,
       {"/Sound", "/M"},
       nullptr},
      {"opacity",
       "/Subtype /Circle /Rect [10 10 50 50] /C [0 0 1]",
       [](EditorSession& s) { return s.editor.SetOpacity(0, 0.4); },
       1,
       {"/CA", "/M", "/AP"},
       [](EditorSession& s) { EXPECT_DOUBLE_EQ(s.editor.GetOpacity(0), 0.4); }},
      {"colour",
       "/Subtype /Line /Rect [10 10 100 100] /L [20 20 90 90] /C [0 0 1]",
       [](EditorSession& s) { return s.editor.SetColor(0, 1, 0, 0); },
       1,
       {"/C", "/M", "/AP", "?/Rect"},
       nullptr},
      {"move a line",
       "/Subtype /Line /Rect [10 10 100 100] /L [20 20 90 90] /C [0 0 1]",
       [](EditorSession& s) { return s.editor.MoveAnnot(0, 5, 7) > 0 ? 1 : 0; },
       1,
       {"/L", "/Rect", "/M", "/AP"},
       nullptr},
      {"name",
       "/Subtype /Square /Rect [10 10 50 50] /NM (old)",
       [](EditorSession& s) { return s.editor.SetAnnotName(0, nullptr); },
       1,
       {"/NM", "/M"},
       nullptr},
  };
  for (const EditCase& c : cases) runEditCase(c);
}

// Reads three annotations, objects 10 to 12 at indexes 0 to 2, and pins what the getters answer
// for missing keys, wrong types and an index out of range. These answers are what callers use to
// tell "not there" from a real value.
TEST(EditorAccessors, GettersReadTheEntries) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /Rect [10 10 50 50] /Subj (subject) /IT /Cloud /Count 31 0 R /Open false /Popup 11 0 "
      "R "
      "/IC [0 1 0] /CA 0.25 /BS << /W 3 /S /D /D [4 2] >>",
      "/Subtype /Popup /Rect [60 60 90 90] /Parent 10 0 R",
      "/Subtype /Ink /Rect [0 0 100 100] /InkList [[10 10 20 30] [40 40 50 50 60 70]] /BS << /W 2 >>",
  };
  // A bare number as an object of its own, so that /Count has to be followed through a reference.
  spec.extra = {{31, "7"}};
  EditorSession s(dir.write("getters.pdf", annotDocument(spec)));
  // The popup counts as an annotation too, hence 3.
  ASSERT_EQ(s.editor.LockPage(1), 3);
  // Takes over the string and deletes it, and turns null into "(null)" so that a missing value
  // differs from an empty one.
  auto text = [](ByteString* b) {
    std::string t = b ? std::string(b->data, (size_t)b->length) : "(null)";
    delete b;
    return t;
  };
  EXPECT_EQ(text(s.editor.GetAnnotString(0, "Subj")), "subject");
  // Strings and names are kept apart: the string getter gives null for the name /IT, and below the
  // name getter gives null for the string /Subj.
  EXPECT_EQ(text(s.editor.GetAnnotString(0, "IT")), "(null)");
  EXPECT_EQ(text(s.editor.GetAnnotNameEntry(0, "IT")), "Cloud");
  EXPECT_EQ(text(s.editor.GetAnnotNameEntry(0, "Subj")), "(null)");
  EXPECT_EQ(s.editor.GetAnnotInt(0, "Count", -5), 7) << "through its reference";
  // A value of the wrong type yields the caller's default, and so does index 7 on a page of three
  // annotations.
  EXPECT_EQ(s.editor.GetAnnotInt(0, "Subj", -5), -5);
  EXPECT_EQ(s.editor.GetAnnotInt(7, "Count", -5), -5);
  EXPECT_EQ(s.editor.GetAnnotBool(0, "Open"), 0);
  // A missing key answers -1, so it can be told from a stored false, which is 0.
  EXPECT_EQ(s.editor.GetAnnotBool(0, "Missing"), -1);
  // The answer is the popup's object number and not its index on the page; 0 means that there is
  // none.
  EXPECT_EQ(s.editor.GetPopupRef(0), 11);
  EXPECT_EQ(s.editor.GetPopupRef(2), 0);
  double r = -1, g = -1, b = -1;
  EXPECT_EQ(s.editor.GetInteriorColorEntry(0, &r, &g, &b), 1);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(s.editor.GetInteriorColorEntry(2, &r, &g, &b), 0);
  EXPECT_DOUBLE_EQ(s.editor.GetOpacity(0), 0.25);
  // Without a /CA entry an annotation is fully opaque.
  EXPECT_DOUBLE_EQ(s.editor.GetOpacity(2), 1.0);
  // Style 2 is the dashed border, /S /D.
  EXPECT_EQ(s.editor.GetBorderStyle(0), 2);
  EXPECT_DOUBLE_EQ(s.editor.GetBorderWidth(0), 3);
  double dash[4] = {0, 0, 0, 0};
  // A null buffer just asks for the number of entries, so a caller can size its array first.
  // GetPoints below works the same way.
  EXPECT_EQ(s.editor.GetBorderDash(0, nullptr), 2);
  EXPECT_EQ(s.editor.GetBorderDash(0, dash), 2);
  EXPECT_EQ(dash[0], 4);
  EXPECT_EQ(dash[1], 2);
  EXPECT_EQ(s.editor.GetPathCount(2), 2);
  double points[6] = {0};
  EXPECT_EQ(s.editor.GetPoints(2, 1, nullptr), 3);
  EXPECT_EQ(s.editor.GetPoints(2, 1, points), 3);
  // Path 1 is 40 40 50 50 60 70, stored as x and y in turn, so position 4 is the x of its third
  // point.
  EXPECT_EQ(points[4], 60);
  double box[4];
  EXPECT_GT(s.editor.GetAnnotRect(2, &box[0], &box[1], &box[2], &box[3], true), 0);
  // With false as the last argument the stored /Rect comes back as it is, so its right edge is
  // 100.
  EXPECT_EQ(s.editor.GetAnnotRect(2, &box[0], &box[1], &box[2], &box[3], false), 1);
  EXPECT_EQ(box[2], 100);
  EXPECT_EQ(s.editor.GetAnnotAction(0, nullptr), nullptr);
  // Nothing was written by reading.
  EXPECT_EQ(s.writer->findObject(10, 0, s.doc, false), nullptr);
  s.editor.UnlockPage();
}

// The expected angle is the page's rotation minus the annotation's, brought into 0 to 359. Page 90
// and annotation 270 give -180, so 180; page 0 and annotation 450 give -450, so 270; a negative
// angle works too, as 90 minus -90 is 180. The subtypes vary, but the same sum holds for each.
TEST(EditorAccessors, RotationIsRelativeToThePage) {
  struct Case {
    int page, annot;
    const char* subtype;
    int expected;
  } cases[] = {
      {90, 270, "FreeText", 180}, {0, 90, "FreeText", 270}, {0, 0, "FreeText", 0},   {180, 90, "Stamp", 90},
      {270, 0, "Square", 270},    {0, 450, "Stamp", 270},   {90, -90, "Stamp", 180},
  };
  TestTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.annot));
    AnnotDocSpec spec;
    spec.page1Entries = "/Rotate " + std::to_string(c.page);
    spec.annots = {std::string("/Subtype /") + c.subtype + " /Rect [10 10 50 50] /Rotate " +
                   std::to_string(c.annot) + " /DA (/Helv 10 Tf)"};
    EditorSession s(dir.write("rotation.pdf", annotDocument(spec)));
    ASSERT_EQ(s.editor.LockPage(1), 1);
    EXPECT_EQ(s.editor.GetRotation(0), c.expected);
    s.editor.UnlockPage();
  }
}

// The same annotations are saved in two files that differ only in the catalog's version entry, so
// any difference in the answers comes from the version. The last argument of the link getters
// selects the kind of link, and the version decides which entries are read for it.
TEST(EditorAccessors, LinkedAnnotationsByVersion) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.catalogEntries = "/PieceInfo << /TavroPlayer << /Private << /Ostrel.Version 2 >> >> >>";
  spec.annots = {
      "/Subtype /Square /Rect [10 10 50 50] /TAVRO_CONCURRENT_ANNOTS [11 0 R 5 12 0 R] "
      "/TAVRO_MOUSEOVER_ANNOTS_DURATION 4",
      "/Subtype /Link /Rect [60 60 90 90] /TAVRO_LINK.COMPLETE_ANIMATION 10 0 R",
      "/Subtype /Square /Rect [100 100 150 150]",
  };
  std::string v2 = dir.write("v2.pdf", annotDocument(spec));
  // Without the catalog entry the document counts as version 1.
  spec.catalogEntries = "";
  std::string v1 = dir.write("v1.pdf", annotDocument(spec));
  {
    EditorSession s(v2);
    EXPECT_EQ(s.editor.GetVersion(), 2);
    ASSERT_EQ(s.editor.LockPage(1), 3);
    PdfAnnot* a = s.editor.GetAnnot(0);
    ScopedObject dict;
    s.table()->fetch(10, 0, &dict);
    int out[3] = {0, 0, 0};
    // The array has three items, but the 5 is no reference and is skipped, leaving objects 11 and
    // 12.
    EXPECT_EQ(s.editor.GetLinkedAnnots(a, dict.getDict(), out, 3, 0), 2);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], 12);
    // With no buffer the answer is the array's length, 3, with the plain number included: an upper
    // limit for sizing a buffer and not the number of links.
    EXPECT_EQ(s.editor.GetLinkedAnnots(a, dict.getDict(), nullptr, 0, 0), 3);
    // The capacity limits the result, so one slot yields one link.
    EXPECT_EQ(s.editor.GetLinkedAnnots(a, dict.getDict(), out, 1, 0), 1);
    EXPECT_EQ(s.editor.GetLinkedAnnots(a, dict.getDict(), out, 3, 1), 0);
    EXPECT_EQ(s.editor.GetLinkedAnnotsDuration(dict.getDict(), 0), 1);
    EXPECT_EQ(s.editor.GetLinkedAnnotsDuration(dict.getDict(), 1), 0);
    // Selector 2 reads the 4 stored in the annotation's duration entry. The two above find no
    // duration entry of their own in this dictionary and answer 1 and 0.
    EXPECT_EQ(s.editor.GetLinkedAnnotsDuration(dict.getDict(), 2), 4);
    s.editor.UnlockPage();
  }
  {
    EditorSession s(v1);
    EXPECT_EQ(s.editor.GetVersion(), 1);
    ASSERT_EQ(s.editor.LockPage(1), 3);
    ScopedObject link;
    s.table()->fetch(11, 0, &link);
    int out[1] = {0};
    // In version 1 the link is a single reference and not an array, found under selector 1;
    // selector 0 finds nothing on the same annotation.
    EXPECT_EQ(s.editor.GetLinkedAnnots(s.editor.GetAnnot(1), link.getDict(), out, 1, 1), 1);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(s.editor.GetLinkedAnnots(s.editor.GetAnnot(1), link.getDict(), out, 1, 0), 0);
    s.editor.UnlockPage();
  }
}

// Two widgets start out sharing image object 30. The test moves the first to image 31, then clears
// the second, and follows object 30 through both steps: it must outlive the first and be deleted
// with the second.
TEST(EditorAccessors, WidgetImagesWrapTheImageAndKeepSharedOnes) {
  TestTempDir dir;
  AnnotDocSpec spec;
  // 40 x 30 pixels of three bytes each, 3600 in all, to match the size and colour space declared
  // in the dictionary.
  std::string pixels(40 * 30 * 3, '\x80');
  std::string image =
      "stream:/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8|" +
      pixels;
  spec.annots = {
      "/Subtype /Widget /FT /Btn /Ff 65536 /T (a) /Rect [10 10 90 70] /TAVRO_IMAGE 30 0 R",
      "/Subtype /Widget /FT /Btn /Ff 65536 /T (b) /Rect [100 10 180 70] /TAVRO_IMAGE 30 0 R",
  };
  spec.catalogEntries = "/AcroForm << /Fields [10 0 R 11 0 R] >>";
  // Both objects have the same content, so only the object number can tell which image a widget
  // shows.
  spec.extra = {{30, image}, {31, image}};
  std::string path = dir.write("images.pdf", annotDocument(spec));
  std::string out = dir.path("images-saved.pdf");
  {
    EditorSession s(path);
    ASSERT_EQ(s.editor.LockPage(1), 2);
    PdfAnnot* first = s.editor.GetAnnot(0);
    PdfObject ref31;
    ref31.makeRef(31, 0);
    // The document lock is held around SetWidgetImage here, and again for the second call below.
    s.doc->lock();
    EXPECT_EQ(s.editor.SetWidgetImage(first, &ref31), 1);
    s.doc->unlock();
    // The wrapper form shows the whole image.
    ScopedObject dict, mk, icon, bbox;
    // The fetch goes through the session's table, which already shows the edit although nothing
    // has been saved.
    s.table()->fetch(10, 0, &dict);
    dict.getDict()->lookup("MK", &mk);
    ASSERT_TRUE(mk.isDict());
    mk.getDict()->lookup("I", &icon);
    ASSERT_TRUE(icon.isStream());
    // An image is painted into a unit square, so the matrix scales it to 40 x 30, and the form's
    // /BBox has to match for the whole image to show.
    EXPECT_EQ(decoded(icon.getStream()), "q 40 0 0 30 0 0 cm /IMG Do Q");
    icon.getStream()->getDictionary()->lookup("BBox", &bbox);
    ASSERT_TRUE(bbox.isArray());
    double box[4];
    ASSERT_TRUE(readArrayNumbers(bbox.getArray(), 0, box, 4));
    EXPECT_EQ(box[2], 40);
    EXPECT_EQ(box[3], 30);
    EXPECT_EQ(s.editor.GetWidgetImage(dict.getDict()), 31);
    // Object 30 is still shown by the second widget: it stays.
    XPDObj* old = s.writer->findObject(30, 0, s.doc, true);
    EXPECT_TRUE(!old || old->state != xpdObjDeleted) << "a shared image was removed";
    // Once nobody shows it, it goes.
    s.doc->lock();
    // A null reference removes the image. The first widget has shown 31 since the step above, so
    // this was the last use of 30.
    EXPECT_EQ(s.editor.SetWidgetImage(s.editor.GetAnnot(1), nullptr), 1);
    s.doc->unlock();
    old = s.writer->findObject(30, 0, s.doc, true);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->state, xpdObjDeleted);
    ScopedObject second;
    s.table()->fetch(11, 0, &second);
    EXPECT_EQ(s.editor.GetWidgetImage(second.getDict()), 0);
    ScopedObject mark;
    // The raw lookup does not follow references, so it shows whether the entry itself still points
    // to an object, be it a file reference or one held by the writer.
    second.getDict()->lookupRaw("TAVRO_IMAGE", &mark);
    EXPECT_FALSE(mark.isRef() || mark.isXPDObj());
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(out));
  }
  // The saved file has a deleted object and a new wrapper form, so qpdf's check covers the
  // cross-reference data of both. Without the tool this step is skipped.
  if (haveTool("qpdf")) {
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(out) + " 2>&1", &report), 0) << report;
  }
}
