// Viewer annotations written into the document through the real editor, checked on the saved
// file: what each kind gets when it is made, what a contents-only write touches, popups and the
// replies of a talk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/AnnotDates.h"
#include "annotations/AnnotPdfWriting.h"
#include "annotations/AnnotationCore.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/PdfAnnot.h"
#include "tests/support/RunCommand.h"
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

// An hour apart, so that a creation date written in place of a modification date shows up.
const int64_t created = 1700000000, modified = 1700003600;

// Sets what the tests have in common; colour, width and object number are left for the caller to
// set afterwards. The author is expected back as /T and the talk id as /NM.
void common(AnnotationCore& a, int type, double x0, double y0, double x1, double y1) {
  a.type = type;
  a.page = 1;
  a.SetBBox(x0, y0, x1, y1);
  a.SetAuthor(L"Author");
  a.SetTalkId(L"talk-1");
  a.creationTime = created;
  a.modificationTime = modified;
}

// The last annotation of page 1 in the saved file.
const JsonValue* lastAnnot(const QpdfObjects& q) {
  // Object 3 is the page. Its /Annots may be the array itself or a reference, which the JSON holds
  // as a string such as "12 0 R" and which is followed once. A missing page, a missing array and
  // an empty one all give null.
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
    // Only the low twelve bits are compared, so higher bits may hold anything without failing the
    // test.
    EXPECT_EQ(a.flags & 0xFFF, 4u);
    ASSERT_TRUE(s.save(saved));
  }
  QpdfObjects q;
  if (!loadQpdfObjects(saved, &q)) GTEST_SKIP() << "qpdf is missing";
  const JsonValue* a = lastAnnot(q);
  ASSERT_NE(a, nullptr);
  // The low byte of a colour is red: 0x0000FF becomes 1, 0, 0. Opacity is a percentage, so 50
  // becomes a /CA of 0.5.
  EXPECT_EQ(jsonText(*a->find("/C")), "[1.0,0.0,0.0]");
  EXPECT_EQ(textOf(a->find("/CA")), "0.5");
  EXPECT_EQ(textOf(a->find("/T")), "Author");
  EXPECT_EQ(textOf(a->find("/NM")), "talk-1");
  EXPECT_EQ(textOf(a->find("/CreationDate")), FormatPdfDateText(created));
  EXPECT_EQ(textOf(a->find("/M")), FormatPdfDateText(modified));
  // The rectangle is the inner one grown by half the border width.
  EXPECT_EQ(jsonText(*a->find("/Rect")), "[53.5,53.5,146.5,116.5]");
  EXPECT_NE(a->find("/BS"), nullptr) << "the border width";
  // Another reader takes the written dates for the same moments.
  if (!haveTool("mutool")) return;
  // The expected texts above come from the program's own formatter, so mutool's parser gives an
  // independent reading. getTime counts milliseconds, hence the division by 1000.
  const std::string script = dir.write("dates.js",
                                       "var doc = new PDFDocument(scriptArgs[0]);\n"
                                       "var annots = doc.loadPage(0).getAnnotations();\n"
                                       "var a = annots[annots.length - 1];\n"
                                       "print(a.getCreationDate().getTime() / 1000, "
                                       "a.getModificationDate().getTime() / 1000);\n");
  std::string read;
  ASSERT_TRUE(runCommand("mutool run " + shellQuote(script) + " " + shellQuote(saved), &read));
  EXPECT_EQ(read, std::to_string(created) + " " + std::to_string(modified) + "\n");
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
    // The anchor's 200 differs from the top of the core's box, 120, so the check of /Rect below
    // can tell which of the two placed the note.
    noteShape.anchorX = 100;
    noteShape.anchorY = 200;
    note = CreatePdfAnnot(&s.editor, &n, &noteShape, 0, 0);
    EXPECT_EQ(n.viewerDrawn, 1);
    const AnnotIcon* icon = findAnnotIcon("Comment");
    // CreatePdfAnnot hands the note's size back through the shape: the extent of the "Comment"
    // icon's box, cut to whole units.
    EXPECT_EQ(noteShape.noteWidth, (int)(icon->bboxX1 - icon->bboxX0));
    EXPECT_EQ(noteShape.noteHeight, (int)(icon->bboxY1 - icon->bboxY0));
    ASSERT_GE(s.editor.LockPage(1), 0);
    // CreatePdfAnnot returns an object number, while GetAnnot wants an index on the locked page;
    // FindAnnotByRef turns one into the other.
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
    // Red again, as the low byte is set; it has to come out as "1 0 0 RG".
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
  // The blank page had no annotations, so three means that none of the kinds brought a popup
  // along. The items stand in the order of the calls: note, typewriter, redaction.
  ASSERT_EQ(annots->items.size(), 3u);
  const JsonValue* n = q.get(annots->items[0].text);
  const JsonValue* t = q.get(annots->items[1].text);
  const JsonValue* r = q.get(annots->items[2].text);
  // The note sits with its upper-left corner on the anchor.
  const JsonValue* rect = n->find("/Rect");
  // /Rect is left, bottom, right, top here, so items 0 and 3 are the upper-left corner.
  EXPECT_EQ(rect->items[0].number(), 100);
  EXPECT_EQ(rect->items[3].number(), 200);
  EXPECT_EQ(textOf(t->find("/IT")), "/FreeTextTypeWriter");
  // Free text keeps its text colour and size in the style string.
  const std::string style = textOf(t->find("/DS"));
  EXPECT_NE(style.find("18"), std::string::npos) << style;
  // The byte order turns round: blue is the high byte of 0xFF0000, but the style string writes red
  // first, giving #0000FF.
  EXPECT_NE(style.find("#0000FF"), std::string::npos) << style;
  // A redaction's overlay text colour is the stroke colour of its /DA.
  EXPECT_NE(textOf(r->find("/DA")).find("1 0 0 RG"), std::string::npos) << textOf(r->find("/DA"));
  // With blackMarkColor at -1 no interior colour may be written, even though BoxCore answers that
  // it has a fill colour.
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
  // The annotations are numbered from 10 in list order: 10 is a square with an appearance and a
  // popup, 11 is that popup, and 12 is a square with neither.
  spec.annots = {"/Subtype /Square /Rect [10 10 50 50] /C [0 0 1] /AP << /N 30 0 R >> /Popup 11 0 R",
                 "/Subtype /Popup /Rect [100 100 200 200] /Parent 10 0 R",
                 "/Subtype /Square /Rect [60 60 90 90] /C [0 0 1]"};
  spec.extra[30] = "stream:/Type /XObject /Subtype /Form /BBox [0 0 40 40]|0 0 1 RG 1 1 38 38 re S";
  const std::string source = dir.write("contents.pdf", annotDocument(spec));
  const std::string contentsOnly = dir.path("contents-only.pdf"), properties = dir.path("properties.pdf");
  // The first pass writes only the contents of object 10, the second only the properties of object
  // 12. Each opens the source afresh, so neither sees the other's changes.
  for (bool props : {false, true}) {
    EditorSession s(source);
    BoxCore a;
    common(a, kAnnotTypeRectangle, 10, 10, 50, 50);
    a.objNum = props ? 12 : 10;
    a.SetContents(L"new words");
    // The contents pass offers a popup size of 100 by 80, and popup 11 must still stay as it is.
    // The properties pass has width 0, for which no popup may be made.
    a.popupWidth = props ? 0 : 100;
    a.popupHeight = 80;
    WriteAnnotToPdf(&s.editor, &a, AnnotPdfShape(), props, !props);
    ASSERT_TRUE(s.save(props ? properties : contentsOnly));
  }
  // /C, /Rect and /AP are not in the list: a contents write must leave them alone although the
  // core carries a colour and a box of its own.
  expectIncrementalEdit(source, contentsOnly, {{"10 0 R", {"/T", "/NM", "/CreationDate", "/M", "/Contents"}}},
                        0);
  // The popup stays as it was and no other is made (the square gets its appearance).
  expectIncrementalEdit(
      source, properties,
      {{"12 0 R", {"/T", "/NM", "/CreationDate", "/M", "/C", "?/Rect", "/AP", "?/BS", "?/Border"}},
       {"3 0 R", {}}},
      0);
}

// Two replies, the second written before: one reply is made, and the replies of both are
// written (the second's own reply made under it).
TEST(AnnotPdfWriting, TalkRepliesAreMadeOnceAndRecursively) {
  TestTempDir dir;
  AnnotDocSpec spec;
  // The note is object 10 and its existing reply object 11, tied to it by /IRT. The names in /NM
  // are what reply ids are matched against.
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
    // A number other than 0 marks the reply as written already, so it is updated in place; "first"
    // and "deeper" start at 0 and have to be made.
    replies[1].objNum = 11;
    replies[1].replies.resize(1);
    replies[1].replies[0].id = L"deeper";
    replies[1].replies[0].text = L"a reply to the second";
    ASSERT_GE(s.editor.LockPage(1), 0);
    // "first" and "deeper" make the 2; "second" is not counted. The new object numbers are stored
    // in the caller's replies, which the next two checks read.
    EXPECT_EQ(WriteTalkReplies(&s.editor, &a, 10, &replies), 2);
    EXPECT_GT(replies[0].objNum, 0);
    EXPECT_GT(replies[1].replies[0].objNum, 0);
    // Written again, the same replies are found by name and only updated.
    replies[0].objNum = 0;
    const int count = s.editor.GetAnnotCount();
    // The result is 1 although nothing is made: "first" had lost its number and gets it back by
    // its name. The unchanged annotation count is what shows that no duplicate was added.
    EXPECT_EQ(WriteTalkReplies(&s.editor, &a, 10, &replies), 1);
    EXPECT_EQ(s.editor.GetAnnotCount(), count);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(saved));
  }
  QpdfObjects q;
  if (!loadQpdfObjects(saved, &q)) GTEST_SKIP() << "qpdf is missing";
  int first = 0, deeper = 0;
  // The replies are looked up by /NM among all objects, without relying on the numbers they had in
  // the session. Finding each name once also shows that the second write left no copy in the file.
  for (const auto& [key, value] : q.objects) {
    const std::string nm = textOf(value.find("/NM"));
    if (nm == "first") {
      ++first;
      EXPECT_EQ(value.find("/IRT")->text, "10 0 R");
      // The reply takes the colour of the note it answers: 0x00FFFF has red and green set, which
      // is yellow.
      EXPECT_EQ(jsonText(*value.find("/C")), "[1.0,1.0,0.0]");
    }
    if (nm == "deeper") {
      ++deeper;
      // The nested reply points to the reply it answers, object 11, and not to the note at the
      // top.
      EXPECT_EQ(value.find("/IRT")->text, "11 0 R");
    }
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(deeper, 1);
}

#ifdef KAVIRO_KVTOOL
#include "tests/support/RunCommand.h"
#include "writer/encoders/CEncoder.h"
#include "writer/update/EmbeddedFiles.h"

// Each of the thirteen kinds made and saved incrementally: the peer finds the file sound, the
// source is a byte prefix, mutool draws the page as our raster device does and Ghostscript
// reads it without a message.
TEST(AnnotPdfWritingPeer, EveryKindDrawsAsMutoolDrawsIt) {
  const std::string kvtool = KAVIRO_KVTOOL;
  if (!haveTool("mutool") || !haveTool("gs") || !haveTool("qpdf") ||
      runCommandStatus("test -x " + kvtool) != 0)
    GTEST_SKIP() << "kvtool, mutool, gs or qpdf is missing";
  TestTempDir dir;
  const std::string source = blankDocument(dir, "kinds-peer.pdf"), saved = dir.path("kinds-peer-saved.pdf");
  {
    EditorSession s(source);
    // Held by pointer so that each core keeps its address while the vector grows, and declared
    // outside the lambda so that they last until the save.
    std::vector<std::unique_ptr<BoxCore>> made;
    // The shape is passed by value because the lambda fills in its inner rectangle. By reference,
    // quads would keep the highlight's rectangle, and the underline and strikeout that reuse it
    // would get the wrong one.
    auto make = [&](int type, double x0, double y0, double x1, double y1, AnnotPdfShape shape,
                    int encoder = 0) {
      made.push_back(std::make_unique<BoxCore>());
      BoxCore& a = *made.back();
      common(a, type, x0, y0, x1, y1);
      a.width = 2;
      a.color = 0x2020C0;
      a.fillColor = 0x80E0E0;
      // common() gives every core the same talk id; clearing it keeps the thirteen from sharing
      // one name.
      a.talkId.clear();
      if (!shape.hasInnerRect) {
        shape.hasInnerRect = true;
        const double inner[4] = {x0, y0, x1, y1};
        memcpy(shape.innerRect, inner, sizeof inner);
      }
      EXPECT_GT(CreatePdfAnnot(&s.editor, &a, &shape, encoder, 0), 0) << type;
    };
    AnnotPdfShape quads;
    // The record is a corner followed by two side vectors: from (20, 260) go 14 up and 80 to the
    // right, which spans the box 20, 260 to 100, 274.
    quads.quads = {AnnotQuadRecord{20, 260, 0, 14, 80, 0}};
    make(kAnnotTypeHighlight, 20, 260, 100, 274, quads);
    quads.quads = {AnnotQuadRecord{120, 260, 0, 14, 80, 0}};
    make(kAnnotTypeUnderline, 120, 260, 200, 274, quads);
    quads.quads = {AnnotQuadRecord{210, 260, 0, 14, 70, 0}};
    make(kAnnotTypeStrikeOut, 210, 260, 280, 274, quads);
    AnnotPdfShape note;
    note.anchorX = 20;
    note.anchorY = 240;
    make(kAnnotTypeStickyNote, 20, 220, 40, 240, note);
    AnnotPdfShape line;
    line.paths = {{60, 200, 140, 240}};
    make(kAnnotTypeLine, 60, 200, 140, 240, line);
    AnnotPdfShape poly;
    // Points are stored flat as x, y pairs, so these eight numbers are four corners. The ink below
    // has two paths, strokes of three points and of two.
    poly.paths = {{160, 200, 200, 240, 240, 205, 270, 235}};
    make(kAnnotTypePolyline, 160, 200, 270, 240, poly);
    make(kAnnotTypeRectangle, 20, 140, 90, 190, AnnotPdfShape());
    make(kAnnotTypeEllipse, 110, 140, 180, 190, AnnotPdfShape());
    AnnotPdfShape ink;
    ink.paths = {{200, 140, 220, 190, 240, 150}, {250, 140, 270, 185}};
    make(kAnnotTypeInk, 200, 140, 270, 190, ink);
    AnnotPdfShape typed;
    typed.textColor = 0x000080;
    typed.fontSize = 12;
    make(kAnnotTypeFreeText, 20, 90, 150, 125, typed);
    AnnotPdfShape redaction;
    redaction.overlayText = L"X";
    redaction.overlayTextColor = 0x0000FF;
    redaction.overlayFontSize = 10;
    make(kAnnotTypeRedact, 170, 90, 270, 125, redaction);
    // The stamp's picture and the attachment's file, parked as the tools park them.
    CEncoder* image = s.updater->addImage(2, 2, 24, 0, nullptr, 0, 0);
    ASSERT_NE(image, nullptr);
    // Two by two pixels of 24 bits are 2 * 2 * 3 = 12 bytes, with no padding between rows.
    const unsigned char pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    image->write(reinterpret_cast<const char*>(pixels), 12);
    // registerEncoder gives the number by which CreatePdfAnnot finds the parked data; the kinds
    // without such data pass 0.
    make(kAnnotTypeStamp, 20, 20, 80, 70, AnnotPdfShape(), s.updater->registerEncoder(image));
    EmbeddedFileWriter files;
    files.doc = s.doc;
    files.updater = s.updater.get();
    CEncoder* file = files.writeEmbeddedFile(5, "", "");
    ASSERT_NE(file, nullptr);
    // The five bytes match the 5 given to writeEmbeddedFile.
    file->write("bytes", 5);
    AnnotPdfShape attachment;
    attachment.fileName = L"bytes.txt";
    make(kAnnotTypeFileAttach, 120, 60, 140, 80, attachment, s.updater->registerEncoder(file));
    ASSERT_TRUE(s.save(saved));
  }
  const std::string src = readWholeFile(source), out = readWholeFile(saved);
  // An incremental save only appends, so the first src.size() bytes must be those of the source.
  EXPECT_EQ(out.compare(0, src.size(), src), 0) << "the source is a byte prefix";
  std::string report;
  // qpdf exits with a status other than 0 for warnings as well as errors, so either one fails
  // here.
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
  report.clear();
  // The nullpage device interprets the page without making a picture, and -q drops the banner, so
  // text that remains is a complaint.
  runCommandStatus("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage " + shellQuote(saved) + " 2>&1",
                   &report);
  EXPECT_EQ(report, "");
  const std::string ours = dir.path("ours"), theirs = dir.path("mutool.png");
  runCommandStatus("mkdir -p " + shellQuote(ours));
  // Both renderers work at 72 dpi, one pixel to a page unit, so that the pictures can be compared
  // pixel by pixel.
  ASSERT_EQ(runCommandStatus(kvtool + " render " + shellQuote(saved) + " --dpi 72 --pages 1-1 --out " +
                             shellQuote(ours) + " >/dev/null 2>&1"),
            0);
  ASSERT_EQ(
      runCommandStatus("mutool draw -q -r 72 -o " + shellQuote(theirs) + " " + shellQuote(saved) + " 1 2>&1",
                       &report),
      0)
      << report;
  std::string compared;
  runCommandStatus(kvtool + " compare " + shellQuote(ours + "/page-1.png") + " " + shellQuote(theirs),
                   &compared);
  double share = -1;
  ASSERT_EQ(sscanf(compared.c_str(), "share %lf", &share), 1) << compared;
  EXPECT_LE(share, 0.02) << compared;
  // And the annotations are drawn at all: the page differs from the blank source's.
  const std::string blank = dir.path("blank.png");
  ASSERT_EQ(
      runCommandStatus("mutool draw -q -r 72 -o " + shellQuote(blank) + " " + shellQuote(source) + " 1 2>&1"),
      0);
  compared.clear();
  runCommandStatus(kvtool + " compare " + shellQuote(blank) + " " + shellQuote(theirs), &compared);
  ASSERT_EQ(sscanf(compared.c_str(), "share %lf", &share), 1) << compared;
  // Two renderers that both left the annotations out would agree as well. If ours were still the
  // blank page, the first comparison would have come out above 0.05 too, well over its limit of
  // 0.02.
  EXPECT_GT(share, 0.05) << compared;
}
#endif
