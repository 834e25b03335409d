// New annotations made by the editor's creators, checked on the saved file as the peer reads it:
// the program's entries by subtype, the placing in /Annots and the page's list, the objects a
// stamp or an attachment brings along, and the creators' refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/encoders/CEncoder.h"
#include "writer/update/EmbeddedFiles.h"

namespace {

// Runs the editor's creators on a locked page and judges the result mainly by the saved file as
// qpdf reports it. Each case pairs a creating call with a later check: all calls run in one
// session, the file is saved once, and the checks then match annotations to cases by their
// position in /Annots. Small helpers park an image or file encoder in the updater, and the number
// they return is what the stamp and attachment creators take. Further tests cover rotation,
// placement within the list and refused calls.
std::vector<double> numbersOf(const JsonValue* v) {
  std::vector<double> out;
  // A missing entry becomes an empty list, so a comparison with expected numbers fails cleanly
  // instead of following a null pointer.
  if (!v) return out;
  if (v->kind == JsonValue::Number) out.push_back(v->number());
  // Nested arrays are flattened in reading order, so [[1 2] 3] gives 1, 2, 3.
  for (const JsonValue& item : v->items) {
    std::vector<double> inner = numbersOf(&item);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

// A string or name as the peer writes it, without its "u:" mark.
void iconBox(const char* name, double* w, double* h) {
  // The name must be one that findAnnotIcon knows, because the result is used directly. Taking
  // sizes from the icon table keeps the expected rectangles right if an icon's box changes.
  const AnnotIcon* icon = findAnnotIcon(name);
  *w = icon->bboxX1 - icon->bboxX0;
  *h = icon->bboxY1 - icon->bboxY0;
}

// An image chain of a 2 x 2 RGB picture, filled and parked in the updater.
int parkImage(EditorSession& s) {
  // Two by two pixels at 24 bits are 4 times 3, or 12 bytes, which is exactly what is written
  // below.
  CEncoder* chain = s.updater->addImage(2, 2, 24, 0, nullptr, 0, 0);
  // Zero stands for no encoder, and the creators refuse it, so a failure here shows up as a failed
  // creation.
  if (!chain) return 0;
  const unsigned char pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  chain->write(reinterpret_cast<const char*>(pixels), 12);
  // The chain is handed over by number; the creator later looks it up in the updater and attaches
  // it to the new annotation.
  return s.updater->registerEncoder(chain);
}

// A line break, control bytes and 0xff are included so that any text conversion on the way would
// show. There is no zero byte, which would cut the string short when it is built from the literal.
const std::string attachmentBytes = "attached bytes\n\x01\x02\xff";

int parkFile(EditorSession& s) {
  EmbeddedFileWriter files;
  files.doc = s.doc;
  files.updater = s.updater.get();
  // The size is declared before any data is written, so it must equal the length passed to write
  // below.
  CEncoder* chain = files.writeEmbeddedFile((int)attachmentBytes.size(), "D:20240102030405", "");
  if (!chain) return 0;
  chain->write(attachmentBytes.data(), (int)attachmentBytes.size());
  return s.updater->registerEncoder(chain);
}

// One creation case. make returns the new annotation's object number while the session is open;
// check runs after saving, and gets the whole object table so that it can follow references from
// the annotation.
struct Created {
  const char* name;
  std::function<int(EditorSession&)> make;
  std::function<void(const JsonValue& annot, const QpdfObjects& q)> check;
};

}  // namespace

// The order of the cases matters. New annotations are appended, so case i is found at position i +
// 1 behind the existing square, and the attachment has to stay last because its content is read
// through the final entry.
TEST(EditorCreate, CreatorsWriteTheProgramsEntries) {
  TestTempDir dir;
  AnnotDocSpec spec;
  // This square is index 0 and object 10. The reply and the popup attach to it, and its top-right
  // corner at 140, 240 is where the reply's icon must end up.
  spec.annots = {"/Subtype /Square /Rect [100 200 140 240] /NM (parent) /C [0 0 1]"};
  spec.extra[30] = "stream:/Type /XObject /Subtype /Form /BBox [0 0 10 10]|0 0 1 rg 0 0 10 10 re f";
  const std::string source = dir.write("create.pdf", annotDocument(spec));
  double noteW, noteH, clipW, clipH;
  iconBox("Comment", &noteW, &noteH);
  iconBox("Paperclip", &clipW, &clipH);
  // Asserts that an entry was left out altogether, which differs from an entry written with a
  // default value.
  auto absent = [](const JsonValue& a, const char* key) { EXPECT_EQ(a.find(key), nullptr) << key; };
  const std::vector<Created> cases = {
      {"a point rectangle grows by one",
       [](EditorSession& s) {
         // Both corners are the same point, so the rectangle has no area. The creator moves the
         // upper corner by one, giving 10, 10, 11, 11.
         return s.editor.CreateMarkupAnnot("Highlight", 255, 255, 0, nullptr, nullptr, 10, 10, 10, 10, 1);
       },
       [&](const JsonValue& a, const QpdfObjects&) {
         EXPECT_EQ(numbersOf(a.find("/Rect")), (std::vector<double>{10, 10, 11, 11}));
         // Colour arguments run from 0 to 255 and are stored from 0 to 1, so 255, 255, 0 becomes
         // 1, 1, 0.
         EXPECT_EQ(numbersOf(a.find("/C")), (std::vector<double>{1, 1, 0}));
         EXPECT_EQ(textOf(a.find("/F")), "4");
         // Full opacity is expressed by leaving /CA out; the next case shows 0.5 being written.
         absent(a, "/CA");
       }},
      {"an all-zero rectangle stays",
       [](EditorSession& s) {
         // Negative components mean no colour, so /C must be missing. The rectangle also has no
         // area, but all zeros is exempt from the growth seen above.
         return s.editor.CreateMarkupAnnot("Underline", -1, -1, -1, nullptr, nullptr, 0, 0, 0, 0, 0.5);
       },
       [&](const JsonValue& a, const QpdfObjects&) {
         EXPECT_EQ(numbersOf(a.find("/Rect")), (std::vector<double>{0, 0, 0, 0}));
         absent(a, "/C");
         EXPECT_EQ(numbersOf(a.find("/CA")), (std::vector<double>{0.5}));
       }},
      {"free text: colour in /DA, none as /C",
       [](EditorSession& s) {
         return s.editor.CreateMarkupAnnot("FreeText", 0, 0, 255, L"typed", nullptr, 20, 20, 120, 60, 1);
       },
       [&](const JsonValue& a, const QpdfObjects&) {
         // The colour goes into the text's default appearance as fill components with three
         // decimals: 0, 0, 255 becomes 0.000 0.000 1.000.
         EXPECT_EQ(textOf(a.find("/DA")), "0.000 0.000 1.000 rg /Helv 12 Tf");
         absent(a, "/C");
         // The page is not rotated here; the rotation test covers the case in which this entry is
         // written.
         absent(a, "/Rotate");
         EXPECT_EQ(textOf(a.find("/Contents")), "typed");
       }},
      {"free text without a colour is black",
       [](EditorSession& s) {
         return s.editor.CreateMarkupAnnot("FreeText", -1, -1, -1, nullptr, nullptr, 20, 70, 120, 110, 1);
       },
       [&](const JsonValue& a, const QpdfObjects&) { EXPECT_EQ(textOf(a.find("/DA")), "0 g /Helv 12 Tf"); }},
      {"a screen's subject is /T, a square's /Subj",
       [](EditorSession& s) {
         return s.editor.CreateMarkupAnnot("Screen", 0, 255, 0, nullptr, L"movie", 150, 20, 200, 60, 1);
       },
       [&](const JsonValue& a, const QpdfObjects&) {
         EXPECT_EQ(textOf(a.find("/T")), "movie");
         absent(a, "/Subj");
         ASSERT_NE(a.find("/MK"), nullptr);
         // A screen annotation carries its colour as the border colour inside /MK, so /C must stay
         // away.
         EXPECT_EQ(numbersOf(a.find("/MK")->find("/BC")), (std::vector<double>{0, 1, 0}));
         absent(a, "/C");
       }},
      {"square",
       [](EditorSession& s) {
         return s.editor.CreateMarkupAnnot("Square", 255, 0, 0, nullptr, L"box", 150, 70, 200, 110, 1);
       },
       [&](const JsonValue& a, const QpdfObjects&) {
         EXPECT_EQ(textOf(a.find("/Subj")), "box");
         absent(a, "/T");
         // Searching backwards from position 0 can match just at the start, which makes this a
         // prefix test. The time itself differs from run to run and is not compared.
         EXPECT_EQ(textOf(a.find("/M")).rfind("D:", 0), 0u);
         EXPECT_EQ(textOf(a.find("/CreationDate")).rfind("D:", 0), 0u);
         EXPECT_EQ(a.find("/P") ? a.find("/P")->text : "", "3 0 R");
       }},
      {"note",
       [](EditorSession& s) { return s.editor.CreateTextAnnot(255, 0, 0, L"hello", nullptr, 30, 280, 1); },
       [&](const JsonValue& a, const QpdfObjects&) {
         EXPECT_EQ(textOf(a.find("/F")), "28");
         EXPECT_EQ(textOf(a.find("/Name")), "/Comment");
         // The given point is the icon's top-left corner. PDF coordinates grow upwards, so the
         // lower edge is 280 minus the icon's height.
         EXPECT_EQ(numbersOf(a.find("/Rect")), (std::vector<double>{30, 280 - noteH, 30 + noteW, 280}));
       }},
      {"reply to the square: the icon under its top-right corner",
       [](EditorSession& s) { return s.editor.CreateReply(0, 0, 0, 255, L"an answer", nullptr, 1); },
       [&](const JsonValue& a, const QpdfObjects&) {
         EXPECT_EQ(a.find("/IRT") ? a.find("/IRT")->text : "", "10 0 R");
         // The icon's right and top edges lie on the square's corner, so its left edge is 140
         // minus the width and its lower edge 240 minus the height.
         EXPECT_EQ(numbersOf(a.find("/Rect")), (std::vector<double>{140 - noteW, 240 - noteH, 140, 240}));
       }},
      {"popup of the square", [](EditorSession& s) { return s.editor.CreatePopup(0, 1, 150, 150, 250, 200); },
       [&](const JsonValue& a, const QpdfObjects& q) {
         EXPECT_EQ(a.find("/Parent") ? a.find("/Parent")->text : "", "10 0 R");
         EXPECT_EQ(textOf(a.find("/Open")), "true");
         absent(a, "/C");
         absent(a, "/CA");
         const JsonValue* parent = q.get("10 0 R");
         ASSERT_NE(parent, nullptr);
         ASSERT_NE(parent->find("/Popup"), nullptr);
         // The link must run both ways. Following the square's /Popup has to arrive at this very
         // entry of the object table, hence the comparison by address.
         EXPECT_EQ(q.get(parent->find("/Popup")->text), &a);
       }},
      {"image stamp",
       [](EditorSession& s) {
         // The encoder is parked while the arguments are evaluated, so it is registered by the
         // time the creator looks for its number.
         return s.editor.CreateImageStamp(parkImage(s), nullptr, nullptr, 20, 150, 60, 190, 1);
       },
       [&](const JsonValue& a, const QpdfObjects& q) {
         EXPECT_EQ(textOf(a.find("/Name")), "/Tavro_Image_Stamp");
         const JsonValue* image = a.find("/TAVRO_IMAGE");
         ASSERT_NE(image, nullptr);
         EXPECT_TRUE(q.streams.count(image->text));
         EXPECT_EQ(textOf(q.get(image->text)->find("/Subtype")), "/Image");
         EXPECT_NE(a.find("/AP"), nullptr) << "an appearance the engine generated";
       }},
      {"form stamp",
       [](EditorSession& s) { return s.editor.CreateFormStamp(30, nullptr, nullptr, 70, 150, 110, 190, 1); },
       [&](const JsonValue& a, const QpdfObjects&) {
         EXPECT_EQ(textOf(a.find("/Name")), "/Tavro_Form_Stamp");
         const JsonValue* ap = a.find("/AP");
         ASSERT_NE(ap, nullptr);
         // The appearance refers to the existing form 30 itself, so stamping does not duplicate
         // the form.
         EXPECT_EQ(ap->find("/N") ? ap->find("/N")->text : "", "30 0 R");
       }},
      {"file attachment",
       [](EditorSession& s) {
         return s.editor.CreateFileAttachment(parkFile(s), "data.bin", L"data.bin", L"some data", 0, 0, 255,
                                              nullptr, nullptr, 250, 250, 1);
       },
       [&](const JsonValue& a, const QpdfObjects& q) {
         EXPECT_EQ(textOf(a.find("/Name")), "/Paperclip");
         EXPECT_EQ(textOf(a.find("/F")), "28");
         // As with the note, the point is the top-left corner, here with the paperclip's size.
         EXPECT_EQ(numbersOf(a.find("/Rect")), (std::vector<double>{250, 250 - clipH, 250 + clipW, 250}));
         const JsonValue* fs = a.find("/FS");
         ASSERT_NE(fs, nullptr);
         // /FS is a reference and not an inline dictionary, so the file specification has to be
         // looked up in the object table.
         const JsonValue* spec = q.get(fs->text);
         ASSERT_NE(spec, nullptr);
         EXPECT_EQ(textOf(spec->find("/Desc")), "some data");
       }},
  };
  std::vector<int> numbers;
  const std::string saved = dir.path("create-saved.pdf");
  {
    EditorSession s(source);
    ASSERT_EQ(s.editor.LockPage(1), 1);
    for (const Created& c : cases) {
      SCOPED_TRACE(c.name);
      const int num = c.make(s);
      EXPECT_GT(num, 0);
      numbers.push_back(num);
      // The engine's list ends with the new annotation, which carries an appearance.
      PdfAnnot* last = s.editor.GetAnnot(s.editor.GetAnnotCount() - 1);
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->ref.num, num);
    }
    EXPECT_EQ(s.editor.GetAnnotCount(), 1 + (int)cases.size());
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(saved));
  }
  // New objects besides streams: the annotations, the /Annots array, the attached file's /Filespec
  // and the form dictionary holding the free text's font.
  expectIncrementalEdit(source, saved,
                        {{"3 0 R", {"/Annots"}}, {"10 0 R", {"/Popup", "/M"}}, {"1 0 R", {"/AcroForm"}}},
                        (int)cases.size() + 2);
  QpdfObjects q;
  // The comparison above has already run at this point; without qpdf just the checks that need its
  // object table are skipped.
  if (!loadQpdfObjects(saved, &q)) GTEST_SKIP() << "qpdf is missing";
  const std::vector<std::string> keys = q.annotKeys();
  ASSERT_EQ(keys.size(), 1 + cases.size());
  EXPECT_EQ(keys[0], "10 0 R");
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Position 0 is the square from the source, so the cases start one further on.
    const JsonValue* a = q.get(keys[i + 1]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(textOf(a->find("/Type")), "/Annot");
    cases[i].check(*a, q);
  }
  // The attachment's file comes out as it went in.
  const JsonValue* attachment = q.get(keys.back());
  const JsonValue* fileSpec = q.get(attachment->find("/FS")->text);
  const JsonValue* ef = fileSpec ? fileSpec->find("/EF") : nullptr;
  // Both levels are asserted before /F is followed below.
  ASSERT_TRUE(ef && ef->find("/F"));
  std::string bytes;
  // A reference such as "45 0 R" is cut at its first space, leaving the object number 45 that qpdf
  // expects.
  const std::string object = ef->find("/F")->text;
  ASSERT_EQ(runCommandStatus("qpdf --show-object=" + object.substr(0, object.find(' ')) +
                                 " --filtered-stream-data " + shellQuote(saved),
                             &bytes),
            0);
  // qpdf hands out the stream with its filters undone, so this compares the original bytes
  // whatever compression was used.
  EXPECT_EQ(bytes, attachmentBytes);
}

// Rotation follows the page for free text and redactions; afterObjNum 0 places first.
TEST(EditorCreate, RotationAndPlacing) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {"/Subtype /Square /Rect [10 10 50 50]", "/Subtype /Circle /Rect [60 10 90 50]"};
  // The page is turned so that annotations which follow its rotation can be told from those which
  // do not.
  spec.page1Entries = "/Rotate 90";
  const std::string source = dir.write("rotated.pdf", annotDocument(spec));
  const std::string saved = dir.path("rotated-saved.pdf");
  int freeText = 0, square = 0, first = 0, middle = 0;
  {
    EditorSession s(source);
    ASSERT_EQ(s.editor.LockPage(1), 2);
    freeText = s.editor.CreateMarkupAnnot("FreeText", 0, 0, 0, nullptr, nullptr, 100, 100, 200, 150, 1);
    square = s.editor.CreateMarkupAnnot("Square", 0, 0, 0, nullptr, nullptr, 100, 160, 200, 200, 1);
    PdfObject dict;
    dict.makeDict(s.doc->getXRef());
    NewAnnotDict(&dict, s.doc->getXRef(), "Circle", 4, nullptr, nullptr, nullptr, 5, 5, 25, 25, 1, 0, 0, 1);
    // The list is 10, 11, free text, square at this point. Placing after 0 puts the circle in
    // front, so it can be read back at index 0.
    XPDObj* obj = s.editor.AddNewAnnot(&dict, 1, 0);
    ASSERT_NE(obj, nullptr);
    first = s.editor.GetAnnotRefNum(0);
    dict.makeDict(s.doc->getXRef());
    NewAnnotDict(&dict, s.doc->getXRef(), "Circle", 4, nullptr, nullptr, nullptr, 5, 55, 25, 75, 1, 0, 0, 1);
    // Placing after object 10 slips this circle in between 10 and 11. The final order is first
    // circle, 10, second circle, 11, free text, square.
    ASSERT_NE(s.editor.AddNewAnnot(&dict, 1, 10), nullptr);
    middle = s.editor.GetAnnotRefNum(2);
    EXPECT_EQ(s.editor.GetAnnotRefNum(1), 10);
    EXPECT_EQ(s.editor.GetAnnotRefNum(3), 11);
    EXPECT_GT(first, 0);
    EXPECT_GT(middle, 0);
    s.editor.UnlockPage();
    ASSERT_TRUE(s.save(saved));
  }
  QpdfObjects q;
  if (!loadQpdfObjects(saved, &q)) GTEST_SKIP() << "qpdf is missing";
  const std::vector<std::string> keys = q.annotKeys();
  // Two annotations from the source and four new ones.
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[1], "10 0 R");
  EXPECT_EQ(keys[3], "11 0 R");
  EXPECT_EQ(textOf(q.get(keys[0])->find("/Subtype")), "/Circle") << "afterObjNum 0 is first";
  // Element 1 is the lower edge. The second circle starts at 55 and the first at 5, so this tells
  // apart two annotations of the same subtype.
  EXPECT_EQ(numbersOf(q.get(keys[2])->find("/Rect"))[1], 55) << "right after object 10";
  EXPECT_EQ(textOf(q.get(keys[4])->find("/Rotate")), "90");
  EXPECT_EQ(q.get(keys[5])->find("/Rotate"), nullptr) << "a square takes no rotation";
  (void)freeText;
  (void)square;
}

// What the creators refuse: no locked page, no parked encoder, an index outside the list.
TEST(EditorCreate, RefusalsCreateNothing) {
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {"/Subtype /Square /Rect [10 10 50 50]"};
  const std::string source = dir.write("refuse.pdf", annotDocument(spec));
  EditorSession s(source);
  // These two calls must come before LockPage, since the missing lock is the reason they are
  // refused.
  EXPECT_EQ(s.editor.CreateTextAnnot(0, 0, 0, nullptr, nullptr, 10, 10, 1), 0) << "no locked page";
  EXPECT_EQ(s.editor.CreateMarkupAnnot("Square", 0, 0, 0, nullptr, nullptr, 10, 10, 20, 20, 1), 0);
  ASSERT_EQ(s.editor.LockPage(1), 1);
  // The writer's next free object number is noted while the page is locked. If it is unchanged
  // after the calls below, none of them took a number before giving up.
  const int before = s.writer->nextNewNumber;
  EXPECT_EQ(s.editor.CreateImageStamp(4242, nullptr, nullptr, 10, 10, 20, 20, 1), 0) << "no such encoder";
  // Zero is also what the parking helpers return on failure, so such a failure cannot lead to an
  // attachment without a file.
  EXPECT_EQ(s.editor.CreateFileAttachment(0, "a", L"a", nullptr, 0, 0, 0, nullptr, nullptr, 10, 10, 1), 0);
  EXPECT_EQ(s.editor.CreateFormStamp(0, nullptr, nullptr, 10, 10, 20, 20, 1), 0);
  // The page has a single annotation, so index 5 lies beyond the end and the -1 below before the
  // start.
  EXPECT_EQ(s.editor.CreatePopup(5, 1, 0, 0, 10, 10), 0);
  EXPECT_EQ(s.editor.CreateReply(-1, 0, 0, 0, nullptr, nullptr, 1), 0);
  EXPECT_EQ(s.writer->nextNewNumber, before) << "nothing was written";
  EXPECT_EQ(s.editor.GetAnnotCount(), 1);
  s.editor.UnlockPage();
}
