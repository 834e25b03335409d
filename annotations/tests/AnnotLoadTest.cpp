// Loading a book's PDF annotations into its manager: the book's own editor and writer, the
// talks made, the notifications posted, each page once.
#include <gtest/gtest.h>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroFileAttachAnnot.h"
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "annotations/tests/AnnotBookTest.h"
#include "annotations/tests/AnnotManagerTestSupport.h"
#include "engine/document/annots/PdfAnnot.h"

namespace {

// Page 1: a highlight with its pop-up, a square named like a talk that exists, a note with a
// reply chain, a file attachment. Page 2: a circle. Page 3: only a pop-up, a reply, a link and
// a widget.
AnnotDocSpec bookAnnots() {
  AnnotDocSpec spec;
  spec.pages = 3;
  spec.annots = {
      /*10*/
      "/Subtype /Highlight /Rect [10 100 90 130] /QuadPoints [10 130 90 130 10 100 90 100] /C [1 1 0] "
      "/Popup 11 0 R /T (Ann) /Contents (Mark) /M (D:20240301064500Z)",
      /*11*/ "/Subtype /Popup /Rect [100 100 200 150] /Open true /Parent 10 0 R",
      /*12*/ "/Subtype /Square /Rect [150 10 190 40] /NM (X1) /C [0 0 1]",
      /*13*/ "/Subtype /Text /Rect [200 200 220 220] /T (Ann) /Contents (Note)",
      /*14*/ "/Subtype /Text /Rect [200 200 220 220] /IRT 13 0 R /T (Bob) /Contents (re) /NM (R1)",
      /*15*/ "/Subtype /Text /Rect [200 200 220 220] /IRT 14 0 R /T (Cy) /Contents (re re)",
      /*16*/ "/Subtype /FileAttachment /Rect [10 250 30 270] /FS << /F (a.txt) >>",
  };
  spec.extra = {
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [30 0 R] >>"},
      {30, "<< /Type /Annot /Subtype /Circle /P 4 0 R /Rect [10 10 50 50] /C [1 0 0] >>"},
      {5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [31 0 R 32 0 R 33 0 R 34 0 R] >>"},
      {31, "<< /Type /Annot /Subtype /Popup /P 5 0 R /Rect [10 10 50 50] >>"},
      {32, "<< /Type /Annot /Subtype /Text /P 5 0 R /Rect [10 10 50 50] /IRT 31 0 R >>"},
      {33, "<< /Type /Annot /Subtype /Link /P 5 0 R /Rect [10 10 50 50] /A << /S /URI /URI (x) >> >>"},
      {34, "<< /Type /Annot /Subtype /Widget /P 5 0 R /Rect [10 10 50 50] /FT /Btn >>"},
  };
  return spec;
}

class AnnotLoadTest : public AnnotBookTest {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetBookManagerFactory(&factory);
    OpenBook("load.pdf", annotDocument(bookAnnots()), 600, 500);
    SetBookManagerFactory(nullptr);
    ASSERT_TRUE(book);
    book->InitWriter(false);
    manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
    editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
    ASSERT_TRUE(manager && editor);
    manager->SetTalkClient(&talks);
    talks.NewTalk(L"X1");
    HostNotifications().clear();
  }
  // The notifications the load posted, once the host's queue is pumped.
  Notifications Posted() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Notifications seen;
    for (const auto& n : HostNotifications())
      if (n.first == kBookAnnotsChanged || n.first == kBookAnnotChosen) seen.push_back(n);
    HostNotifications().clear();
    return seen;
  }
  ProgramAnnotFactory factory;
  FakeTalkClient talks;
  CTavroAnnotManager* manager = nullptr;
  CPDFAnnotEditor* editor = nullptr;
};

TEST_F(AnnotLoadTest, APageLoadsOnceWithTalksAndNotifications) {
  EXPECT_EQ(manager->LoadPageAnnots(editor, 1), 4);
  Notifications expected = {{kBookAnnotsChanged, (LPARAM)0xA0FFFFFF}, {kBookAnnotChosen, (LPARAM)0x10FFFFFF}};
  EXPECT_EQ(Posted(), expected);
  EXPECT_EQ(manager->GetAnnotCount(1), 4);
  auto* mark = dynamic_cast<CTavroHighlightAnnot*>(manager->FindAnnot(10));
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->quads.size(), 1u);
  EXPECT_EQ(mark->author, L"Ann");
  EXPECT_EQ(mark->popupShown, 1);
  EXPECT_EQ(mark->popupWidth, 150);
  EXPECT_EQ(mark->popupHeight, 120);
  // Talk ids: the user and the object number without /NM; a name taken gets the number.
  wchar_t user[257] = {};
  DWORD size = 257;
  GetUserNameW(user, &size);
  EXPECT_EQ(mark->talkId, std::wstring(user) + L"-10");
  EXPECT_EQ(manager->FindAnnot(12)->talkId, L"X1-12");
  FakeTalk* talk = static_cast<FakeTalk*>(talks.FindTalk(mark->talkId.c_str()));
  ASSERT_TRUE(talk);
  EXPECT_EQ(talk->objNum, 10);
  EXPECT_EQ(talk->talker, L"Ann");
  EXPECT_EQ(talk->text, L"Mark");
  EXPECT_EQ(talk->page, 1);
  EXPECT_NE(talk->xml.Find("<Annotation"), -1);
  EXPECT_EQ(talk->stamp.GetLength(), 17);
  EXPECT_EQ(talk->stamp.Right(3), L"000");
  // Without /C the class keeps its own colour.
  EXPECT_EQ(manager->FindAnnot(16)->color, CTavroFileAttachAnnot(0, 0, 1, 1).color);
  EXPECT_EQ(manager->FindAnnot(12)->color, 0xFF0000) << "/C [0 0 1]";
  // The note's reply chain under its talk.
  CTavroAnnotation* note = manager->FindAnnot(13);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->viewerDrawn, 1);
  auto* noteTalk = static_cast<FakeTalk*>(talks.FindTalk(note->talkId.c_str()));
  ASSERT_TRUE(noteTalk);
  ASSERT_EQ(noteTalk->replies.size(), 1u);
  EXPECT_EQ(noteTalk->replies[0]->id, L"R1");
  EXPECT_EQ(noteTalk->replies[0]->talker, L"Bob");
  ASSERT_EQ(noteTalk->replies[0]->replies.size(), 1u);
  EXPECT_EQ(noteTalk->replies[0]->replies[0]->text, L"re re");
  // The note's engine copy is no longer the engine's to draw.
  ASSERT_GT(editor->LockPage(1), 0);
  EXPECT_NE(editor->GetAnnot(editor->FindAnnotByRef(13))->flags & annotFlagRemoved, 0);
  editor->UnlockPage();
  // Loading again adds and posts nothing; neither the book nor the manager is modified.
  size_t talksBefore = talks.talks.size();
  EXPECT_EQ(manager->LoadPageAnnots(editor, 1), 0);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(talks.talks.size(), talksBefore);
  EXPECT_FALSE(book->IsModified());
  EXPECT_FALSE(manager->GetModified());
}

TEST_F(AnnotLoadTest, OutsideTheDocumentEveryPageLoads) {
  for (int page : {0, -1, 4}) {
    SCOPED_TRACE(page);
    manager->RemoveAll();
    EXPECT_EQ(manager->LoadPageAnnots(editor, page), 5);
    EXPECT_EQ(manager->GetAnnotCount(2), 1);
    EXPECT_EQ(manager->GetAnnotCount(3), 0);
    Posted();
  }
}

TEST_F(AnnotLoadTest, APageOfPopupsRepliesLinksAndWidgetsAddsNothing) {
  EXPECT_EQ(manager->LoadPageAnnots(editor, 3), 0);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(manager->LoadPageAnnots(editor, 2), 1);
  Notifications expected = {{kBookAnnotsChanged, (LPARAM)0xA0FFFFFF}};
  EXPECT_EQ(Posted(), expected) << "no attachment, no code 50";
}

TEST_F(AnnotLoadTest, TheAuthorFilterHidesEngineAnnotations) {
  ASSERT_EQ(manager->LoadPageAnnots(editor, 1), 4);
  manager->SetShowAllAuthors(0);
  manager->ShowAuthor(L"Ann");
  // The square and the attachment have no author: hidden by the viewer; the note and the
  // highlight stay.
  EXPECT_EQ(manager->ApplyAuthorFilterToPdf(editor, 1), 2);
  ASSERT_GT(editor->LockPage(1), 0);
  EXPECT_NE(editor->GetAnnot(editor->FindAnnotByRef(12))->flags & annotFlagFilteredOut, 0);
  EXPECT_EQ(editor->GetAnnot(editor->FindAnnotByRef(10))->flags & annotFlagFilteredOut, 0);
  editor->UnlockPage();
  EXPECT_EQ(manager->ApplyAuthorFilterToPdf(editor, 1), 0) << "nothing changes twice";
  manager->SetShowAllAuthors(1);
  EXPECT_EQ(manager->ApplyAuthorFilterToPdf(editor, 1), 2);
  EXPECT_EQ(manager->ApplyAuthorFilterToPdf(editor, 9), 0) << "a page the editor cannot lock";
}

TEST_F(AnnotLoadTest, WithoutABookNothingLoads) {
  CTavroAnnotManager alone;
  EXPECT_EQ(alone.LoadPageAnnots(editor, 1), 0);
}

}  // namespace
