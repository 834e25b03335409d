// The annotations drawn in a box as objects: what their constructors make, what they copy, how
// they move and resize, and their type elements under the system's XML parser (each written,
// left beside the program for xmllint, read back and compared field by field), with missing
// elements and hostile values.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "annotations/CTavroEllipseAnnot.h"
#include "annotations/CTavroFileAttachAnnot.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroRectangleAnnot.h"
#include "annotations/CTavroRedactAnnot.h"
#include "annotations/CTavroStampAnnot.h"
#include "annotations/CTavroStickyNoteAnnot.h"
#include "engine/core/base/ByteString.h"

namespace {

constexpr int32_t kBoxRed = 0x0000FF, kBoxYellow = 0x00FFFF;

// The fixture joins the thread to COM for the length of each test, because reading an annotation
// goes through the system's XML parser. The annotations are locals of the test bodies, so they are
// gone before TearDown leaves COM; an object kept in a longer-lived place would outlast it.
class BoxAnnotXmlTest : public ::testing::Test {
protected:
  // CoInitialize answers S_FALSE when the thread is already initialized, and that too must be
  // balanced by one CoUninitialize, so the test is SUCCEEDED and not equality with S_OK.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
  void TearDown() override { ::CoUninitialize(); }

  // Written, left beside the program for xmllint (the kv_annotations_xmllint test), and read
  // into into.
  static void RoundTrip(CTavroAnnotation& from, CTavroAnnotation& into, const char* name) {
    // The ASSERT macros return from the function they stand in, so this helper must be void, and a
    // failure here ends the helper only: the caller still goes on to its comparisons.
    const CStringA xml = from.ToXmlString();
    ASSERT_FALSE(xml.IsEmpty()) << name;
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::wstring file(path, n);
    // The name labels failures and also makes the file name, so each call needs its own: "wb"
    // empties an existing file, and a repeated name would leave only the later XML for xmllint.
    // The leaf is widened character by character, which holds for ASCII names only.
    const std::string leaf = std::string("annotation-box-") + name + ".xml";
    // Cutting after the last separator keeps the program's folder: from C:\out\t.exe the position
    // is 6, so 7 characters stay, C:\out\. With no separator npos + 1 wraps to 0 and the bare leaf
    // remains.
    file = file.substr(0, file.find_last_of(L"\\/") + 1) + std::wstring(leaf.begin(), leaf.end());
    FILE* f = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    // Binary mode and the byte length put exactly the string's bytes in the file, with no line end
    // translated, so xmllint judges the same text that is read back below.
    fwrite(xml.GetString(), 1, (size_t)xml.GetLength(), f);
    fclose(f);
    // The reading takes the string in memory, not the file, and answers 1 on success. What the
    // element leaves out keeps the value into already had, so callers choose a new or a used
    // object on purpose.
    ASSERT_EQ(into.FromXmlString(xml.GetString()), 1) << name;
  }

  static std::string Text(CTavroAnnotation& a) { return a.ToXmlString().GetString(); }
};

// Compares the rectangle in its stored corner order, which may run from the larger corner to the
// smaller; expectBBox below compares the box, whose smaller x and y come first. Many tests check
// both to show that ordering the box leaves the stored corners alone.
void expectInnerRect(CTavroAnnotation& a, double x0, double y0, double x1, double y1, const char* what) {
  double r[4];
  a.GetInnerRect(r);
  EXPECT_DOUBLE_EQ(r[0], x0) << what;
  EXPECT_DOUBLE_EQ(r[1], y0) << what;
  EXPECT_DOUBLE_EQ(r[2], x1) << what;
  EXPECT_DOUBLE_EQ(r[3], y1) << what;
}

void expectBBox(CTavroAnnotation& a, double x0, double y0, double x1, double y1, const char* what) {
  EXPECT_DOUBLE_EQ(a.box[0], x0) << what;
  EXPECT_DOUBLE_EQ(a.box[1], y0) << what;
  EXPECT_DOUBLE_EQ(a.box[2], x1) << what;
  EXPECT_DOUBLE_EQ(a.box[3], y1) << what;
}

}  // namespace

TEST_F(BoxAnnotXmlTest, RedactionAsMadeCopiedAndRead) {
  // Either corner order: the area as given, the box ordered and a point wider.
  for (auto [x0, y0, x1, y1] :
       {std::array<double, 4>{100, 200, 300, 250}, std::array<double, 4>{300, 250, 100, 200}}) {
    CTavroRedactAnnot a(x0, y0, x1, y1);
    expectInnerRect(a, x0, y0, x1, y1, "as given");
    // Both corner orders must end in the same box: 100, 200, 300, 250 once ordered, then one point
    // out on each side gives 99, 199, 301, 251.
    expectBBox(a, 99, 199, 301, 251, "box");
    EXPECT_EQ(a.type, 13);
    EXPECT_EQ(a.opacity, 50);
    EXPECT_EQ(a.color, kBoxRed);
    EXPECT_EQ(a.fillColor, kBoxYellow);
    EXPECT_EQ(a.lineWidth, 1.0);
    EXPECT_EQ(a.overlayText, L"X");
    EXPECT_EQ(a.repeat, 1);
    // -1 means no colour, while 0 is black, a real colour. A test for a missing colour must
    // therefore compare with -1 and not with zero.
    EXPECT_EQ(a.blackMarkColor, -1);
    EXPECT_EQ(a.overlayTextColor, 0);
    EXPECT_EQ(a.overlayFontSize, 0.0);
    EXPECT_EQ(a.subject, L"Redact");
    EXPECT_TRUE(a.HasOverlayText() && a.HasFillColor() && a.HasLineStyle() && a.IsResizable());
  }
  // From a rectangle only the common properties pass; from a redaction the overlay too.
  CTavroRectangleAnnot rectangle(2.5, 0, 0, 10, 10);
  rectangle.color = 0x123456;
  rectangle.fillColor = 0x00FF00;
  rectangle.opacity = 70;
  CTavroRedactAnnot other(0, 0, 5, 5);
  other.blackMarkColor = 0x000000;
  other.overlayTextColor = 0x0000FF;
  other.overlayFontSize = 9;
  other.overlayText = L"REMOVED";
  other.repeat = 0;
  CTavroRedactAnnot a(100, 200, 300, 250);
  // The rectangle is copied first, while the overlay fields still hold what the constructor gave
  // them; after the copy from the redaction nobody could tell whether the rectangle had left them
  // alone. Every overlay value in other differs from the constructed one, so each check below
  // proves a copy.
  a.CopyProperties(&rectangle);
  EXPECT_EQ(a.color, 0x123456);
  EXPECT_EQ(a.fillColor, 0x00FF00);
  EXPECT_EQ(a.opacity, 70);
  EXPECT_EQ(a.lineWidth, 2.5);
  EXPECT_EQ(a.overlayText, L"X");
  EXPECT_EQ(a.blackMarkColor, -1);
  EXPECT_EQ(a.repeat, 1);
  a.CopyProperties(&other);
  EXPECT_EQ(a.overlayText, L"REMOVED");
  EXPECT_EQ(a.blackMarkColor, 0);
  EXPECT_EQ(a.overlayTextColor, 0x0000FF);
  EXPECT_EQ(a.overlayFontSize, 9);
  EXPECT_EQ(a.repeat, 0);
  // A null source is no error for the caller: the answer is still 1.
  EXPECT_EQ(a.CopyProperties(nullptr), 1);
  // Written and read into a new one: every field; "-1,-1,-1" keeps the new one's none.
  CTavroRedactAnnot from(300, 250, 100, 200);
  // 14.25 here and 2.125 below are exact in binary and need at most three decimals, so they can be
  // compared with EXPECT_EQ after the trip through text.
  from.overlayFontSize = 14.25;
  // Two characters outside ASCII, then an ampersand and angle brackets that must be escaped in an
  // attribute. A hex escape takes every hex digit that follows it, so the space after \xBC00 is
  // what ends it.
  from.overlayText = L"\xAE30\xBC00 & <secret>";
  from.overlayTextColor = 0x102030;
  from.repeat = 0;
  from.lineWidth = 2.125;
  CTavroRedactAnnot into(0, 0, 1, 1);
  RoundTrip(from, into, "redact");
  EXPECT_EQ(into.overlayFontSize, 14.25);
  EXPECT_EQ(into.overlayText, from.overlayText);
  EXPECT_EQ(into.overlayTextColor, 0x102030);
  EXPECT_EQ(into.blackMarkColor, -1);
  EXPECT_EQ(into.repeat, 0);
  EXPECT_EQ(into.lineWidth, 2.125);
  EXPECT_EQ(into.fillColor, kBoxYellow);
  EXPECT_EQ(into.opacity, 50);
  expectInnerRect(into, 300, 250, 100, 200, "stored order");
  // Read, the box is the area without the margin.
  expectBBox(into, 100, 200, 300, 250, "read box");
  // into is used again with its mark colour still -1, so the value found afterwards can only come
  // from the element.
  from.blackMarkColor = 0x00FF00;
  RoundTrip(from, into, "redact-mark");
  EXPECT_EQ(into.blackMarkColor, 0x00FF00);
}

TEST_F(BoxAnnotXmlTest, FreeTextAndTypewriter) {
  std::unique_ptr<CTavroFreeTextAnnot> t(CTavroFreeTextAnnot::Create(2.0, 1, 10, 10, 110, 30));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsTypewriter());
  // The second argument of 1 makes a typewriter, and the width of 2.0 given with it is dropped for
  // 0; the text box below, made with 0 there, keeps its 2.0.
  EXPECT_EQ(t->lineWidth, 0.0);
  EXPECT_EQ(t->color, kBoxRed);
  EXPECT_EQ(t->opacity, 100);
  EXPECT_EQ(t->fontSize, 12.0);
  EXPECT_FALSE(t->HasFillColor());
  EXPECT_FALSE(t->HasLineStyle());
  EXPECT_TRUE(t->HasTextStyle());
  EXPECT_EQ(t->subject, L"Text Box");
  EXPECT_EQ(t->GetFontName(), nullptr);
  expectBBox(*t, 10, 10, 110, 30, "no margin");
  const std::string xml = Text(*t);
  EXPECT_EQ(xml.find("fillcolor"), std::string::npos) << xml;
  EXPECT_NE(xml.find("typewriter=\"Y\""), std::string::npos) << xml;
  // A text box has a line, a fill colour and a line style.
  CTavroFreeTextAnnot box(2.0, 0, 110, 30, 10, 10);
  EXPECT_EQ(box.lineWidth, 2.0);
  EXPECT_TRUE(box.HasFillColor() && box.HasLineStyle() && !box.IsTypewriter());
  expectBBox(box, 10, 10, 110, 30, "ordered");
  // The font name: a null one is refused and the old one stays; it is not in the element.
  ByteString helvetica("Helvetica");
  // SetFontName answers nonzero when it takes the name and 0 when it refuses.
  EXPECT_NE(box.SetFontName(&helvetica), 0);
  EXPECT_EQ(box.SetFontName(nullptr), 0);
  ASSERT_NE(box.GetFontName(), nullptr);
  EXPECT_EQ(box.GetFontName()->compare("Helvetica"), 0);
  // A length its buffer cannot hold is refused, not read past.
  ByteString broken("Times");
  // The true length is set aside and put back after both refusals, so that the string is
  // consistent again when it is destroyed.
  const int length = broken.length;
  broken.length = broken.getBufferSize() + 1000;
  EXPECT_EQ(box.SetFontName(&broken), 0);
  broken.length = -3;
  EXPECT_EQ(box.SetFontName(&broken), 0);
  broken.length = length;
  EXPECT_EQ(box.GetFontName()->compare("Helvetica"), 0);
  // Round trip: size, text colour and typewriter flag, not the font name.
  box.fontSize = 17.5;
  box.textColor = 0x00AA11;
  box.fillColor = 0x00FFFF;
  CTavroFreeTextAnnot into(1, 0, 0, 0, 0, 0);
  RoundTrip(box, into, "freetext");
  EXPECT_EQ(into.fontSize, 17.5);
  EXPECT_EQ(into.textColor, 0x00AA11);
  EXPECT_FALSE(into.IsTypewriter());
  EXPECT_EQ(into.fillColor, 0x00FFFF);
  EXPECT_EQ(into.GetFontName(), nullptr);
  EXPECT_EQ(into.lineWidth, 2.0);
  expectInnerRect(into, 110, 30, 10, 10, "stored order");
  CTavroFreeTextAnnot typed(1, 0, 0, 0, 0, 0);
  RoundTrip(*t, typed, "typewriter");
  EXPECT_TRUE(typed.IsTypewriter());
  // The typewriter wrote no fill colour, so the reader keeps its own -1.
  EXPECT_EQ(typed.fillColor, -1);
  // Copying from a free text passes its style but not its name.
  CTavroFreeTextAnnot copy(1, 0, 0, 0, 10, 10);
  copy.CopyProperties(&box);
  EXPECT_EQ(copy.fontSize, 17.5);
  EXPECT_EQ(copy.textColor, 0x00AA11);
  EXPECT_EQ(copy.GetFontName(), nullptr);
}

TEST_F(BoxAnnotXmlTest, StickyNoteAttachmentAndStamp) {
  CTavroStickyNoteAnnot note(100, 700);
  // The box is 36 points square from the anchor, although the icon is 32 by 32. It does not follow
  // noteWidth and noteHeight: they shrink to 24 and 20 below and the box read back is still 36
  // wide.
  expectBBox(note, 100, 700, 136, 736, "note");
  EXPECT_EQ(note.color, kBoxYellow);
  EXPECT_EQ(note.noteWidth, 32);
  EXPECT_EQ(note.noteHeight, 32);
  EXPECT_EQ(note.type, 2);
  EXPECT_EQ(note.subject, L"Sticky Note");
  EXPECT_FALSE(note.IsResizable());
  note.flags |= kAnnotFlagReadOnly | kAnnotFlagLocked;
  EXPECT_EQ(note.MoveBy(5, 5), 0);
  expectBBox(note, 100, 700, 136, 736, "locked note");
  // Assigning the flags outright drops both lock bits, so the same kind of move now succeeds and
  // answers 1. The anchor and the box must shift together: 100 + 5 and 700 - 5.
  note.flags = 4;
  EXPECT_EQ(note.MoveBy(5, -5), 1);
  EXPECT_EQ(note.anchorX, 105);
  EXPECT_EQ(note.anchorY, 695);
  expectBBox(note, 105, 695, 141, 731, "moved note");
  note.iconNumber = 3;
  note.hotspotX = 4;
  note.hotspotY = 6;
  note.noteWidth = 24;
  note.noteHeight = 20;
  CTavroStickyNoteAnnot readNote(0, 0);
  RoundTrip(note, readNote, "stickynote");
  EXPECT_EQ(readNote.anchorX, 105);
  EXPECT_EQ(readNote.anchorY, 695);
  EXPECT_EQ(readNote.iconNumber, 3);
  EXPECT_EQ(readNote.hotspotX, 4);
  EXPECT_EQ(readNote.hotspotY, 6);
  EXPECT_EQ(readNote.noteWidth, 24);
  EXPECT_EQ(readNote.noteHeight, 20);
  expectBBox(readNote, 105, 695, 141, 731, "the envelope's box");

  std::unique_ptr<CTavroFileAttachAnnot> file(CTavroFileAttachAnnot::Create(30, 40, 10, 20));
  ASSERT_NE(file, nullptr);
  expectBBox(*file, 10, 20, 30, 40, "attachment");
  EXPECT_EQ(file->color, kBoxRed);
  EXPECT_EQ(file->lineWidth, 0.0);
  // IsResizable and CanResize are separate questions: an attachment says yes to the first and no
  // to the second.
  EXPECT_TRUE(file->HasAttachedFile() && file->IsResizable() && !file->CanResize());
  EXPECT_EQ(file->MoveBy(10, 0), 1);
  expectBBox(*file, 20, 20, 40, 40, "moved attachment");
  // Moving an attachment shifts its box only, while a stamp, further down, shifts its inner
  // rectangle as well.
  expectInnerRect(*file, 30, 40, 10, 20, "its icon area stays");
  file->fileName = L"worksheet.pdf";
  file->fileDescription = L"Week 3";
  CTavroFileAttachAnnot readFile(0, 0, 0, 0);
  RoundTrip(*file, readFile, "fileattach");
  // The file's name and description do not survive the trip, though both were set before writing.
  EXPECT_EQ(readFile.fileName, L"");
  EXPECT_EQ(readFile.fileDescription, L"");
  expectBBox(readFile, 20, 20, 40, 40, "the envelope's box");
  EXPECT_EQ(Text(*file).find("<Stamp"), std::string::npos);

  struct {
    double given, kept;
  } widths[] = {{0, 1.0}, {0.1, 1.0}, {0.5, 0.5}, {-2, 1.0}};
  for (auto w : widths) EXPECT_EQ(CTavroStampAnnot(w.given, 0, 0, 1, 1).lineWidth, w.kept) << w.given;
  CTavroStampAnnot stamp(0.5, 50, 60, 10, 20);
  // With every bit of -1 set, its three low bytes are 255 each, which is why no colour ends up as
  // white after the round trip below.
  EXPECT_EQ(stamp.color, -1);
  expectBBox(stamp, 10, 20, 50, 60, "stamp");
  // Resizing is barred by being a drag-and-drop item or drawn by the viewer, not by the locks.
  stamp.flags |= kAnnotFlagLocked;
  EXPECT_TRUE(stamp.CanResize());
  EXPECT_FALSE(stamp.CanMove());
  // The lock is cleared first, and the drag-and-drop item is removed before viewerDrawn is set, so
  // each refusal to resize has a single possible cause.
  stamp.flags = 4;
  stamp.dragDrop = std::make_unique<DragDropInfo>();
  stamp.dragDrop->kind = kDragDropSource;
  EXPECT_FALSE(stamp.CanResize());
  stamp.dragDrop.reset();
  stamp.viewerDrawn = 1;
  EXPECT_FALSE(stamp.CanResize());
  stamp.viewerDrawn = 0;
  EXPECT_EQ(stamp.MoveBy(1, 2), 1);
  expectInnerRect(stamp, 51, 62, 11, 22, "moved stamp");
  // The path is kept as text whatever it names; nothing opens it.
  stamp.imagePath = L"..\\..\\Windows\\System32\\missing \"stamp\".png";
  stamp.imageName = L"Tavro_Sticker_Stamp";
  CTavroStampAnnot readStamp(0, 0, 0, 0, 0);
  RoundTrip(stamp, readStamp, "stamp");
  EXPECT_EQ(readStamp.imagePath, stamp.imagePath);
  EXPECT_EQ(readStamp.imageName, L"");
  EXPECT_EQ(readStamp.lineWidth, 0.5);
  expectInnerRect(readStamp, 51, 62, 11, 22, "stamp read");
  expectBBox(readStamp, 11, 22, 51, 62, "stamp box read");
  // Written as 255,255,255 (no colour), read back white.
  EXPECT_EQ(readStamp.color, 0xFFFFFF);
}

TEST_F(BoxAnnotXmlTest, RectangleAndEllipse) {
  // The limit is 0.1 itself: a constructor turns that and anything below it into 1.0, and 0.11 is
  // the first width here that is kept.
  struct {
    double given, kept;
  } widths[] = {{0.1, 1.0}, {0.11, 0.11}, {0, 1.0}, {3, 3}};
  for (auto w : widths) {
    EXPECT_EQ(CTavroRectangleAnnot(w.given, 0, 0, 1, 1).lineWidth, w.kept) << w.given;
    EXPECT_EQ(CTavroEllipseAnnot(w.given, 0, 0, 1, 1).lineWidth, w.kept) << w.given;
  }
  CTavroRectangleAnnot rectangle(1.5, 210.25, 300, 10.5, 20);
  EXPECT_EQ(rectangle.color, kBoxRed);
  EXPECT_EQ(rectangle.fillColor, -1);
  EXPECT_EQ(rectangle.subject, L"Rectangle");
  expectBBox(rectangle, 10.5, 20, 210.25, 300, "ordered box");
  rectangle.fillColor = 0x00FF00;
  CTavroRectangleAnnot readRectangle(1, 0, 0, 0, 0);
  RoundTrip(rectangle, readRectangle, "rectangle");
  // Written in the stored order.
  const std::string xml = Text(rectangle);
  // Coordinates are written with three decimals, and x1 is the larger one because the corners were
  // given that way round.
  EXPECT_NE(xml.find("x1=\"210.250\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("x2=\"10.500\""), std::string::npos) << xml;
  expectInnerRect(readRectangle, 210.25, 300, 10.5, 20, "stored order");
  expectBBox(readRectangle, 10.5, 20, 210.25, 300, "ordered box");
  EXPECT_EQ(readRectangle.fillColor, 0x00FF00);
  EXPECT_EQ(readRectangle.lineWidth, 1.5);
  // A width of 0 read from an element stays 0.
  rectangle.lineWidth = 0;
  // readRectangle still holds 1.5 from the first trip, so finding 0 proves the value was read. The
  // constructors' minimum does not apply to reading.
  RoundTrip(rectangle, readRectangle, "rectangle-zero");
  EXPECT_EQ(readRectangle.lineWidth, 0.0);

  CTavroEllipseAnnot ellipse(2, 1, 2, 3, 4);
  EXPECT_EQ(ellipse.subject, L"Ellipse");
  EXPECT_EQ(ellipse.type, 7);
  ellipse.fillColor = 0x0000FF;
  ellipse.opacity = 40;
  CTavroEllipseAnnot readEllipse(1, 0, 0, 0, 0);
  RoundTrip(ellipse, readEllipse, "ellipse");
  EXPECT_EQ(readEllipse.fillColor, 0x0000FF);
  EXPECT_EQ(readEllipse.opacity, 40);
  EXPECT_EQ(readEllipse.lineWidth, 2.0);
  expectInnerRect(readEllipse, 1, 2, 3, 4, "ellipse");
  // Another class's element is not this one's.
  EXPECT_EQ(Text(ellipse).find("<Rectangle"), std::string::npos);
  // Locked, neither moves.
  ellipse.flags |= kAnnotFlagReadOnly;
  // The read-only flag alone is enough to stop a move; the note above had both flags set.
  EXPECT_EQ(ellipse.MoveBy(5, 5), 0);
  expectInnerRect(ellipse, 1, 2, 3, 4, "locked");
}

// Without its type element an annotation keeps what it was made with and the envelope's box.
TEST_F(BoxAnnotXmlTest, WithoutTheTypeElement) {
  // One envelope of type 6 is read into objects of several types, and each accepts it. Its colour
  // 0,0,255 is blue and becomes 0xFF0000, since red sits in the lowest byte.
  const char* envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Annotation type=\"6\" version=\"1\" page=\"2\" "
      "bbox=\"1.000,2.000,300.000,400.000\" color=\"0,0,255\" opacity=\"80\"><Author>A</Author></Annotation>";
  CTavroRectangleAnnot rectangle(1.5, 10, 20, 30, 40);
  CTavroEllipseAnnot ellipse(1.5, 10, 20, 30, 40);
  CTavroRedactAnnot redact(10, 20, 30, 40);
  CTavroFreeTextAnnot text(1.5, 0, 10, 20, 30, 40);
  CTavroStampAnnot stamp(1.5, 10, 20, 30, 40);
  CTavroBoxAnnot* all[] = {&rectangle, &ellipse, &redact, &text, &stamp};
  for (CTavroBoxAnnot* a : all) {
    ASSERT_EQ(a->FromXmlString(envelope), 1);
    expectInnerRect(*a, 10, 20, 30, 40, "constructed");
    // A redaction's constructor takes no width and makes 1.0; the others were given 1.5.
    EXPECT_EQ(a->lineWidth, a == &redact ? 1.0 : 1.5);
    expectBBox(*a, 1, 2, 300, 400, "the envelope's");
    EXPECT_EQ(a->color, 0xFF0000);
    EXPECT_EQ(a->opacity, 80);
  }
  EXPECT_EQ(redact.overlayText, L"X");
  EXPECT_EQ(text.fontSize, 12.0);
  CTavroStickyNoteAnnot note(5, 6);
  ASSERT_EQ(note.FromXmlString(envelope), 1);
  EXPECT_EQ(note.anchorX, 5);
  EXPECT_EQ(note.noteWidth, 32);
}

// Hostile values: numbers that are no numbers or too large, a long overlay, broken colours.
TEST_F(BoxAnnotXmlTest, HostileValues) {
  const std::string overlay(100000, 'W');
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Annotation type=\"13\" version=\"1\" page=\"1\" "
      "bbox=\"1,2,3,4\" opacity=\"50\"><Redact linewidth=\"nan\" x1=\"1e999\" y1=\"-inf\" x2=\"1e300\" "
      "y2=\"12abc\" overlaytext=\"" +
      overlay +
      "\" blackmarktextcolor=\"1,2\" blackmarkfontsize=\"NaN\" blackmarkclor=\"256,0,0\" repeat=\"maybe\"/>"
      "</Annotation>";
  CTavroRedactAnnot a(0, 0, 1, 1);
  ASSERT_EQ(a.FromXmlString(xml.c_str()), 1);
  // The constructor had made this 1.0, so a number that is none replaces the old value with 0
  // instead of leaving it.
  EXPECT_EQ(a.lineWidth, 0.0);
  // 1e999 is too large for a double and counts as infinite, 1e300 still fits and is kept, and
  // 12abc is read up to its first letter.
  expectInnerRect(a, 0, 0, 1e300, 12, "NaN and infinities read 0");
  EXPECT_EQ(a.overlayText.size(), 100000u);
  EXPECT_EQ(a.overlayTextColor, 0);
  EXPECT_EQ(a.overlayFontSize, 0.0);
  EXPECT_EQ(a.blackMarkColor, -1);
  // A new redaction has repeat 1, so the 0 shows that an unknown word is read as no.
  EXPECT_EQ(a.repeat, 0);
  // The long overlay survives a round trip.
  CTavroRedactAnnot into(0, 0, 1, 1);
  // Small corners replace the 1e300 read above, so that this trip is about the long text alone.
  a.SetInnerRect(0, 0, 10, 10);
  RoundTrip(a, into, "redact-long");
  EXPECT_EQ(into.overlayText, a.overlayText);
  // Icon sizes of any int, a stamp element without its file child.
  CTavroStickyNoteAnnot note(0, 0);
  // The width is beyond a 32-bit int and the height is its lowest value. Reading must still
  // succeed and the neighbouring values come out right: inf gives 0, and the sq that is no number
  // gives icon 0.
  ASSERT_EQ(note.FromXmlString("<Annotation type=\"2\"><StickyNote x=\"inf\" y=\"3\"><Icon w=\"99999999999\" "
                               "h=\"-2147483648\" sq=\"x\"/></StickyNote></Annotation>"),
            1);
  EXPECT_EQ(note.anchorX, 0);
  EXPECT_EQ(note.anchorY, 3);
  EXPECT_EQ(note.iconNumber, 0);
  CTavroStampAnnot stamp(1, 0, 0, 1, 1);
  stamp.imagePath = L"kept";
  ASSERT_EQ(stamp.FromXmlString("<Annotation type=\"11\"><Stamp linewidth=\"2\"/></Annotation>"), 1);
  // The element is there but its file child is not: the width is taken from it, 2 in place of 1,
  // and the path stays as it was.
  EXPECT_EQ(stamp.imagePath, L"kept");
  EXPECT_EQ(stamp.lineWidth, 2.0);
}
