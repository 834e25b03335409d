// The manager writing its annotations into a real book's document through the book's editor:
// each class's shape reaches the dictionary, and a talk's replies become reply notes; read back
// from the saved update.
#include <gtest/gtest.h>

#include "annotations/AnnotDates.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroRectangleAnnot.h"
#include "annotations/CTavroStickyNoteAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "annotations/tests/AnnotBookTest.h"
#include "annotations/tests/AnnotManagerTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/PdfAnnot.h"
#include "writer/update/XPDUpdater.h"

namespace {

std::string textEntry(CPDFAnnotEditor& e, int index, const char* key) {
  ByteString* s = e.GetAnnotString(index, key);
  std::string out = s ? std::string(s->data, (size_t)s->length) : "(absent)";
  delete s;
  return out;
}

class AnnotWriteTest : public AnnotBookTest {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetBookManagerFactory(&factory);
    AnnotDocSpec spec;
    spec.annots = {"/Subtype /Text /Rect [10 250 30 270] /NM (talk)"};
    OpenBook("write.pdf", annotDocument(spec), 600, 500);
    SetBookManagerFactory(nullptr);
    ASSERT_TRUE(book);
    book->InitWriter(false);
    manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
    editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
    ASSERT_TRUE(manager && editor);
  }
  std::string Saved() {
    const std::string out = dir.path("write-saved.pdf");
    EXPECT_EQ(Internals(book).updater->saveUpdateInfo(out.c_str(), 0), 1);
    return out;
  }
  ProgramAnnotFactory factory;
  CTavroAnnotManager* manager = nullptr;
  CPDFAnnotEditor* editor = nullptr;
};

}  // namespace

TEST_F(AnnotWriteTest, EachClassReachesItsDictionary) {
  CTavroRectangleAnnot rect(2, 50, 50, 150, 120);
  rect.page = 1;
  rect.color = 0x0000FF;
  rect.opacity = 50;
  rect.SetAuthor(L"Writer");
  rect.SetTalkId(L"id-\u00e9");  // a name beyond ASCII round-trips as text
  rect.creationTime = 1700000000;
  rect.modificationTime = 1700003600;
  const int rectNum = manager->CreatePdfAnnot(editor, &rect, 0, 0);
  EXPECT_GT(rectNum, 0);
  EXPECT_EQ(rect.objNum, rectNum);

  CTavroStickyNoteAnnot note(100, 200);
  note.page = 1;
  const int noteNum = manager->CreatePdfAnnot(editor, &note, 0, 0);
  EXPECT_EQ(note.viewerDrawn, 1);
  const AnnotIcon* icon = findAnnotIcon("Comment");
  EXPECT_EQ(note.noteWidth, (int)(icon->bboxX1 - icon->bboxX0));

  CTavroFreeTextAnnot typed(1, 1, 20, 20, 200, 50);
  typed.page = 1;
  typed.textColor = 0xFF0000;
  typed.fontSize = 16;
  const int typedNum = manager->CreatePdfAnnot(editor, &typed, 0, 0);

  // A talk of two replies whose second is written already: one reply is made, and the
  // second's own reply under it.
  FakeTalk talk, first, second, deeper;
  first.id = L"r1";
  first.text = L"one";
  second.id = L"r2";
  second.objNum = noteNum;
  deeper.id = L"r3";
  deeper.text = L"under the second";
  second.replies.push_back(&deeper);
  talk.replies = {&first, &second};
  ASSERT_GE(editor->LockPage(1), 0);
  EXPECT_EQ(manager->WriteTalkReplies(editor, &rect, rectNum, &talk), 2);
  editor->UnlockPage();
  EXPECT_GT(first.objNum, 0);
  EXPECT_GT(deeper.objNum, 0);

  EditorSession s(Saved());
  ASSERT_GE(s.editor.LockPage(1), 6);
  int i = s.editor.FindAnnotByRef(0);
  EXPECT_EQ(i, -1);
  // The saved file numbers the new objects anew: they are found by their place.
  const int r = 1, n = 2, t = 3;
  double red, green, blue;
  ASSERT_EQ(s.editor.GetColor(r, &red, &green, &blue), 1);
  EXPECT_EQ(red, 1);
  EXPECT_EQ(green, 0);
  EXPECT_EQ(s.editor.GetOpacity(r), 0.5);
  EXPECT_EQ(textEntry(s.editor, r, "M"), FormatPdfDateText(1700003600));
  EXPECT_EQ(textEntry(s.editor, r, "CreationDate"), FormatPdfDateText(1700000000));
  ByteString* nm = s.editor.GetAnnotName(r);
  ASSERT_NE(nm, nullptr);
  // A PDF text string: it reads back as the same text whatever the code page.
  wchar_t* id = pdfTextToNewWide(nm);
  EXPECT_EQ(std::wstring(id), L"id-\u00e9");
  delete[] id;
  delete nm;
  EXPECT_NE(s.editor.GetAnnot(n)->isSubtype("Text"), false);
  ByteString* it = s.editor.GetAnnotNameEntry(t, "IT");
  ASSERT_NE(it, nullptr);
  EXPECT_STREQ(it->data, "FreeTextTypeWriter");
  delete it;
  EXPECT_EQ(s.editor.GetFontSize(t), 16);
  s.editor.UnlockPage();
  (void)typedNum;
}
