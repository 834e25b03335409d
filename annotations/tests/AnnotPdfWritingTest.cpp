// Viewer annotations written into the document through the real editor, checked on the saved
// file: what each kind gets when it is made, what a contents-only write touches, popups and the
// replies of a talk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/AnnotDates.h"
#include "annotations/AnnotPdfWriting.h"
#include "annotations/AnnotationCore.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/PdfAnnot.h"
#include "tests/support/TestTempDir.h"

using namespace kv::annot;

namespace {

// A class with a border width and a fill colour, as the box classes have.
class BoxCore : public AnnotationCore {
public:
  double width = 1;
  double GetLineWidth() override { return width; }
  int HasFillColor() override { return 1; }
};

const int64_t created = 1700000000, modified = 1700003600;

void common(AnnotationCore& a, int type, double x0, double y0, double x1, double y1) {
  a.type = type;
  a.page = 1;
  a.SetBBox(x0, y0, x1, y1);
  a.SetAuthor(L"Author");
  a.SetTalkId(L"talk-1");
  a.creationTime = created;
  a.modificationTime = modified;
}

std::string textOf(const JsonValue* v) {
  if (!v) return "(absent)";
  if (v->kind != JsonValue::String) return jsonText(*v);
  return v->text.rfind("u:", 0) == 0 ? v->text.substr(2) : v->text;
}

// The last annotation of page 1 in the saved file.
const JsonValue* lastAnnot(const QpdfObjects& q) {
  const JsonValue* annots = q.get("3 0 R") ? q.get("3 0 R")->find("/Annots") : nullptr;
  if (annots && annots->kind == JsonValue::String) annots = q.get(annots->text);
  return annots && !annots->items.empty() ? q.get(annots->items.back().text) : nullptr;
}

std::string blankDocument(TestTempDir& dir, const std::string& name) {
  AnnotDocSpec spec;
  return dir.write(name, annotDocument(spec));
}

}  // namespace

TEST(AnnotPdfWriting, ANewRectangleGetsItsPropertiesAndDates) {
  TestTempDir dir;
  const std::string source = blankDocument(dir, "rect.pdf"), saved = dir.path("rect-saved.pdf");
  {
    EditorSession s(source);
    BoxCore a;
    common(a, kAnnotTypeRectangle, 50, 50, 150, 120);
    a.color = 0x0000FF;  // red
    a.opacity = 50;
    a.width = 3;
    AnnotPdfShape shape;
    shape.hasInnerRect = true;
    const double inner[4] = {55, 55, 145, 115};
    memcpy(shape.innerRect, inner, sizeof inner);
    EXPECT_GT(CreatePdfAnnot(&s.editor, &a, &shape, 0, 0), 0);
    EXPECT_GT(a.objNum, 0);
    EXPECT_EQ(a.viewerDrawn, 0);
    EXPECT_EQ(a.flags & 0xFFF, 4u);
    ASSERT_TRUE(s.save(saved));
  }
  QpdfObjects q;
  if (!loadQpdfObjects(saved, &q)) GTEST_SKIP() << "qpdf is missing";
  const JsonValue* a = lastAnnot(q);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(jsonText(*a->find("/C")), "[1.0,0.0,0.0]");
  EXPECT_EQ(textOf(a->find("/CA")), "0.5");
  EXPECT_EQ(textOf(a->find("/T")), "Author");
  EXPECT_EQ(textOf(a->find("/NM")), "talk-1");
  EXPECT_EQ(textOf(a->find("/CreationDate")), FormatPdfDateText(created));
  EXPECT_EQ(textOf(a->find("/M")), FormatPdfDateText(modified));
  // The rectangle is the inner one grown by half the border width.
  EXPECT_EQ(jsonText(*a->find("/Rect")), "[53.5,53.5,146.5,116.5]");
  EXPECT_NE(a->find("/BS"), nullptr) << "the border width";
}

TEST(AnnotPdfWriting, KindsThatWriteMoreThanTheirDictionary) {
  TestTempDir dir;
  const std::string source = blankDocument(dir, "kinds.pdf"), saved = dir.path("kinds-saved.pdf");
  int note = 0, typewriter = 0, redaction = 0;
  {
    EditorSession s(source);
    AnnotationCore n;
    common(n, kAnnotTypeStickyNote, 100, 100, 120, 120);
    AnnotPdfShape noteShape;
    noteShape.anchorX = 100;
    noteShape.anchorY = 200;
    note = CreatePdfAnnot(&s.editor, &n, &noteShape, 0, 0);
    EXPECT_EQ(n.viewerDrawn, 1);
    const AnnotIcon* icon = findAnnotIcon("Comment");
    EXPECT_EQ(noteShape.noteWidth, (int)(icon->bboxX1 - icon->bboxX0));
    EXPECT_EQ(noteShape.noteHeight, (int)(icon->bboxY1 - icon->bboxY0));
    ASSERT_GE(s.editor.LockPage(1), 0);
    PdfAnnot* engine = s.editor.GetAnnot(s.editor.FindAnnotByRef(note));
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->flags & annotFlagRemoved) << "the viewer draws it";
    s.editor.UnlockPage();

    BoxCore t;
    common(t, kAnnotTypeFreeText, 20, 20, 200, 50);
    AnnotPdfShape typed;
    typed.typewriter = true;
    typed.textColor = 0xFF0000;  // blue
    typed.fontSize = 18;
    typewriter = CreatePdfAnnot(&s.editor, &t, &typed, 0, 0);

    BoxCore r;
    common(r, kAnnotTypeRedact, 20, 220, 200, 260);
    AnnotPdfShape red;
    red.overlayText = L"HIDDEN";
    red.overlayTextColor = 0x0000FF;
    red.overlayFontSize = 10;
    red.blackMarkColor = -1;
    redaction = CreatePdfAnnot(&s.editor, &r, &red, 0, 0);
    ASSERT_TRUE(s.save(saved));
  }
  QpdfObjects q;
  if (!loadQpdfObjects(saved, &q)) GTEST_SKIP() << "qpdf is missing";
  const JsonValue* annots = q.get("3 0 R")->find("/Annots");
  if (annots->kind == JsonValue::String) annots = q.get(annots->text);
  ASSERT_EQ(annots->items.size(), 3u);
  const JsonValue* n = q.get(annots->items[0].text);
  const JsonValue* t = q.get(annots->items[1].text);
  const JsonValue* r = q.get(annots->items[2].text);
  // The note sits with its upper-left corner on the anchor.
  const JsonValue* rect = n->find("/Rect");
  EXPECT_EQ(rect->items[0].number(), 100);
  EXPECT_EQ(rect->items[3].number(), 200);
  EXPECT_EQ(textOf(t->find("/IT")), "/FreeTextTypeWriter");
  // Free text keeps its text colour and size in the style string.
  const std::string style = textOf(t->find("/DS"));
  EXPECT_NE(style.find("18"), std::string::npos) << style;
  EXPECT_NE(style.find("#0000FF"), std::string::npos) << style;
  // A redaction's overlay text colour is the stroke colour of its /DA.
  EXPECT_NE(textOf(r->find("/DA")).find("1 0 0 RG"), std::string::npos) << textOf(r->find("/DA"));
  EXPECT_EQ(r->find("/IC"), nullptr);
  EXPECT_EQ(textOf(r->find("/OverlayText")), "HIDDEN");
  (void)note;
  (void)typewriter;
  (void)redaction;
}

// Contents alone: the author, the talk id, the dates and the contents change, nothing else. A
// properties write with a popup of width 0 neither makes nor moves a popup.
TEST(AnnotPdfWriting, AContentsWriteTouchesOnlyItsEntries) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {"/Subtype /Square /Rect [10 10 50 50] /C [0 0 1] /AP << /N 30 0 R >> /Popup 11 0 R",
                 "/Subtype /Popup /Rect [100 100 200 200] /Parent 10 0 R",
                 "/Subtype /Square /Rect [60 60 90 90] /C [0 0 1]"};
  spec.extra[30] = "stream:/Type /XObject /Subtype /Form /BBox [0 0 40 40]|0 0 1 RG 1 1 38 38 re S";
  const std::string source = dir.write("contents.pdf", annotDocument(spec));
  const std::string contentsOnly = dir.path("contents-only.pdf"), properties = dir.path("properties.pdf");
  for (bool props : {false, true}) {
    EditorSession s(source);
    BoxCore a;
    common(a, kAnnotTypeRectangle, 10, 10, 50, 50);
    a.objNum = props ? 12 : 10;
    a.SetContents(L"new words");
    a.popupWidth = props ? 0 : 100;
    a.popupHeight = 80;
    WriteAnnotToPdf(&s.editor, &a, AnnotPdfShape(), props, !props);
    ASSERT_TRUE(s.save(props ? properties : contentsOnly));
  }
  expectIncrementalEdit(source, contentsOnly, {{"10 0 R", {"/T", "/NM", "/CreationDate", "/M", "/Contents"}}}, 0);
  // The popup stays as it was and no other is made (the square gets its appearance).
  expectIncrementalEdit(source, properties,
                        {{"12 0 R", {"/T", "/NM", "/CreationDate", "/M", "/C", "?/Rect", "/AP", "?/BS", "?/Border"}},
                         {"3 0 R", {}}},
                        0);
}

// Two replies, the second written before: one reply is made, and the replies of both are
// written (the second's own reply made under it).
TEST(AnnotPdfWriting, TalkRepliesAreMadeOnceAndRecursively) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {"/Subtype /Text /Rect [10 200 30 220] /NM (talk)",
                 "/Subtype /Text /Rect [10 170 30 190] /IRT 10 0 R /NM (second)"};
  const std::string source = dir.write("talk.pdf", annotDocument(spec));
  const std::string saved = dir.path("talk-saved.pdf");
  {
    EditorSession s(source);
    AnnotationCore a;
    common(a, kAnnotTypeStickyNote, 10, 200, 30, 220);
    a.objNum = 10;
    a.color = 0x00FFFF;
    std::vector<AnnotTalkReply> replies(2);
    replies[0].id = L"first";
    replies[0].text = L"first reply";
    replies[0].timeStamp = L"2024-01-02 03:04:05";
    replies[1].id = L"second";
    replies[1].objNum = 11;
    replies[1].replies.resize(1);
    replies[1].replies[0].id = L"deeper";
    replies[1].replies[0].text = L"a reply to the second";
    ASSERT_GE(s.editor.LockPage(1), 0);
    EXPECT_EQ(WriteTalkReplies(&s.editor, &a, 10, &replies), 2);
    EXPECT_GT(replies[0].objNum, 0);
    EXPECT_GT(replies[1].replies[0].objNum, 0);
    // Written again, the same replies are found by name and only updated.
    replies[0].objNum = 0;
    const int count = s.editor.GetAnnotCount();
    EXPECT_EQ(WriteTalkReplies(&s.editor, &a, 10, &replies), 1);
    EXPECT_EQ(s.editor.GetAnnotCount(), count);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(saved));
  }
  QpdfObjects q;
  if (!loadQpdfObjects(saved, &q)) GTEST_SKIP() << "qpdf is missing";
  int first = 0, deeper = 0;
  for (const auto& [key, value] : q.objects) {
    const std::string nm = textOf(value.find("/NM"));
    if (nm == "first") {
      ++first;
      EXPECT_EQ(value.find("/IRT")->text, "10 0 R");
      EXPECT_EQ(jsonText(*value.find("/C")), "[1.0,1.0,0.0]");
    }
    if (nm == "deeper") {
      ++deeper;
      EXPECT_EQ(value.find("/IRT")->text, "11 0 R");
    }
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(deeper, 1);
}
