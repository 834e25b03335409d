// The manager's tables, filters, lookups, hit tests and drawing over a real book.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/tests/AnnotBookTest.h"
#include "annotations/tests/AnnotManagerTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace {

// Builds a minimal PDF with the page tree in object 2 and the pages from object 3 on, so
// pagesPdf(5) writes pages 3 to 7 and /Count 5. The pages carry no /Annots, which leaves the
// tests' own annotations as the only ones. Each page is 200 points high, so a y of 200 is its top
// edge.
std::string pagesPdf(int pages) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) f.object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  return f.finishClassic("/Root 1 0 R");
}

// The manager under test is a plain member bound to the opened book through SetBook. The probes
// made by Add share one log, which lets a test compare the order of drawing calls across
// annotations.
class AnnotManagerTest : public AnnotBookTest {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A fatal failure inside OpenBook returns only from that helper; the macro also ends SetUp,
    // before the manager is given a book that did not open.
    ASSERT_NO_FATAL_FAILURE(OpenBook("manager.pdf", pagesPdf(5), 600, 500));
    manager.SetBook(book);
  }
  // Author and type are set before registration. The manager owns the probe from then on, so a
  // test deletes one only after RemoveAnnot has handed it back.
  ProbeAnnot* Add(int id, int page, const wchar_t* author = L"A", int type = kAnnotTypeOther) {
    auto* a = new ProbeAnnot(id, page, &log);
    a->SetAuthor(author);
    a->type = type;
    EXPECT_EQ(manager.AddAnnot(a), id);
    return a;
  }
  CTavroAnnotManager manager;
  std::vector<std::string> log;
};

// The page, author and type filters must all pass. Each is switched from "all" to an empty set,
// which hides the annotation, and then has the matching entry added, which shows it again.
TEST_F(AnnotManagerTest, VisibilityByPageAuthorTypeAndTalker) {
  ProbeAnnot* a = Add(10, 4, L"A", kAnnotTypeInk);
  // Page -1 means any page.
  EXPECT_TRUE(manager.IsAnnotShown(a, -1));
  EXPECT_TRUE(manager.IsAnnotShown(a, 4));
  EXPECT_FALSE(manager.IsAnnotShown(a, 3));
  EXPECT_FALSE(manager.IsAnnotShown(nullptr, -1));
  manager.SetShowAllAuthors(0);
  EXPECT_FALSE(manager.IsAnnotShown(a, -1)) << "no author shown";
  manager.ShowAuthor(L"A");
  EXPECT_TRUE(manager.IsAnnotShown(a, -1));
  manager.ShowAuthor(L"a");
  EXPECT_EQ(manager.shownAuthors.size(), 2u) << "author names are compared exactly";
  manager.showAllTypes = 0;
  EXPECT_FALSE(manager.IsAnnotShown(a, -1)) << "no type shown";
  manager.shownTypes[kAnnotTypeInk] = 1;
  EXPECT_TRUE(manager.IsAnnotShown(a, -1));
  // Logged in, the talker of the annotation's talk is its author.
  FakeTalkClient client;
  manager.SetTalkClient(&client);
  FakeTalk* talk = static_cast<FakeTalk*>(client.NewTalk(L"K1"));
  talk->talker = L"B";
  a->SetTalkId(L"K1");
  EXPECT_TRUE(manager.IsAnnotShown(a, -1)) << "not logged in: the annotation's author";
  client.loggedIn = true;
  // The talk's talker B now replaces the annotation's author A, and only "A" and "a" are in the
  // shown set.
  EXPECT_FALSE(manager.IsAnnotShown(a, -1));
  manager.ShowAuthor(L"B");
  EXPECT_TRUE(manager.IsAnnotShown(a, -1));
  // The client is local to this test and dies before the fixture's manager, so it is detached
  // first. Without it the author A decides again, which gives the count of 1.
  manager.SetTalkClient(nullptr);
  EXPECT_EQ(manager.CountShownAnnots(), 1);
}

TEST_F(AnnotManagerTest, RegistrationAndLookup) {
  ProbeAnnot* first = Add(17, 2, L"A");
  Add(5, 2, L"B");
  // Page 0 stands for the whole book.
  EXPECT_EQ(manager.GetAnnotCount(0), 2);
  EXPECT_EQ(manager.GetAnnotCount(2), 2);
  EXPECT_EQ(manager.GetAnnotCount(3), 0);
  // With page 0 the first argument is an object number, so 0 finds nothing and 17 finds the first
  // probe. With a real page it is a zero-based index: page 2 holds two entries, so index 2 is past
  // the end.
  EXPECT_EQ(manager.GetAnnot(0, 0), nullptr);
  EXPECT_EQ(manager.GetAnnot(17, 0), first);
  EXPECT_EQ(manager.GetAnnot(2, 2), nullptr);
  EXPECT_EQ(manager.GetAuthor(1), L"B");
  EXPECT_EQ(manager.GetAuthor(2), L"");
  // A second annotation of the same object number keeps the first.
  ProbeAnnot second(17, 3);
  // The returned 17 does not tell that the object was turned down; GetAnnotId of the pointer does,
  // with -1. The probe lives on the stack, so the manager must not keep it.
  EXPECT_EQ(manager.AddAnnot(&second), 17);
  EXPECT_EQ(manager.FindAnnot(17), first);
  EXPECT_EQ(manager.GetAnnotCount(3), 0);
  EXPECT_EQ(manager.GetAnnotId(&second), -1);
  EXPECT_EQ(manager.GetAnnotIdOf(17), 17);
  // Unregistering one leaves the object to the caller.
  ProbeAnnot* five = static_cast<ProbeAnnot*>(manager.FindAnnot(5));
  // The result is -1 here and also for the unknown number 99 below, so success shows only in the
  // lookups that follow.
  EXPECT_EQ(manager.RemoveAnnot(5, 0), -1);
  EXPECT_EQ(manager.FindAnnot(5), nullptr);
  EXPECT_EQ(manager.GetAnnotCount(2), 1);
  EXPECT_EQ(five->objNum, 5);
  delete five;
  EXPECT_EQ(manager.RemoveAnnot(99, 0), -1);
}

TEST_F(AnnotManagerTest, RemovingAllKeepsTheSpecialOnes) {
  Add(10, 1)->toggleLayer = std::make_unique<ToggleLayerInfo>();
  Add(11, 1)->dragDrop = std::make_unique<DragDropInfo>();
  Add(12, 2)->type = kAnnotTypeRedact;
  // Id -1 addresses all annotations, and a second argument of 1 spares those with a toggle layer,
  // with drag-and-drop data or of the redact type. Adding the three left the modified flag at 0,
  // and so does a removal that finds nothing to take.
  EXPECT_EQ(manager.RemoveAnnot(-1, 1), 0);
  EXPECT_EQ(manager.modified, 0) << "nothing went";
  Add(13, 5);
  EXPECT_EQ(manager.RemoveAnnot(-1, 1), 0);
  EXPECT_EQ(manager.modified, 1);
  EXPECT_EQ(manager.GetAnnotCount(0), 3);
  // With 0 as the second argument the three spared ones go too.
  EXPECT_EQ(manager.RemoveAnnot(-1, 0), 0);
  EXPECT_EQ(manager.GetAnnotCount(0), 0);
}

// A render worker's load adds annotations while the painting thread walks the tables.
TEST_F(AnnotManagerTest, LookupsWhileAnotherThreadAdds) {
  std::atomic<bool> done{false};
  std::thread adder([&] {
    // Ids 100 to 3099 make 3000 annotations, 600 on each of the five pages.
    for (int id = 100; id < 3100; ++id) manager.AddAnnot(new ProbeAnnot(id, 1 + id % 5));
    done = true;
  });
  int rounds = 0;
  // The second condition guarantees one round of lookups even if the adder finishes before the
  // loop starts.
  while (!done || rounds == 0) {
    for (int page = 1; page <= 5; ++page) {
      manager.HitTest(book, page, 5, 5);
      // On a page that is still empty the index is -1, which the lookup has to accept. The id
      // looked up below may likewise not be registered yet.
      manager.GetAnnot(manager.GetAnnotCount(page) - 1, page);
    }
    manager.FindAnnot(100 + rounds % 3000);
    manager.CountShownAnnots();
    ++rounds;
  }
  adder.join();
  EXPECT_EQ(manager.GetAnnotCount(0), 3000);
}

TEST_F(AnnotManagerTest, TypesAndElements) {
  struct {
    int code, type, typewriter;
  } made[] = {{1010, kAnnotTypeFreeText, 1},
              {10, kAnnotTypeFreeText, 0},
              {2003, kAnnotTypeLine, 0},
              {1, kAnnotTypeHighlight, 0},
              {13, kAnnotTypeRedact, 0}};
  for (const auto& m : made) {
    std::unique_ptr<CTavroAnnotation> a(CreateAnnotOfType(m.code));
    ASSERT_TRUE(a) << m.code;
    EXPECT_EQ(a->type, m.type) << m.code;
    EXPECT_EQ(a->IsTypewriter(), m.typewriter) << m.code;
  }
  // 0 and 14 lie just outside the plain codes, and neither a negative code nor 1014 is reduced to
  // a valid one.
  for (int code : {0, 14, -1010, 1014}) EXPECT_EQ(CreateAnnotOfType(code), nullptr) << code;
  struct {
    const char* version;
    int type;
  } polylines[] = {{nullptr, kAnnotTypeInk},
                   {"1", kAnnotTypeInk},
                   {"2", kAnnotTypeInk},
                   {"10", kAnnotTypeInk},
                   {"3", kAnnotTypePolyline}};
  // Only version 3 turns element type 4 into a polyline. Version 10 staying ink rules out a test
  // for "3 or higher".
  for (const auto& p : polylines) {
    std::string xml = std::string("<Annotation type=\"4\"") +
                      (p.version ? " version=\"" + std::string(p.version) + "\"" : "") + " page=\"2\"/>";
    std::unique_ptr<CTavroAnnotation> a(manager.ParseAnnotXml(xml.c_str()));
    ASSERT_TRUE(a) << xml;
    EXPECT_EQ(a->type, p.type) << xml;
    EXPECT_EQ(a->page, 2);
  }
  EXPECT_EQ(manager.ParseAnnotXml("<Annotation type=\"14\"/>"), nullptr);
  EXPECT_EQ(manager.ParseAnnotXml("<Other type=\"1\"/>"), nullptr);
  EXPECT_EQ(manager.ParseAnnotXml("<Annotation"), nullptr);
}

TEST_F(AnnotManagerTest, FindsTheAnnotationOfATalksRoot) {
  Add(10, 3)->SetTalkId(L"ABC");
  FakeTalkClient client;
  BookTalk* root = client.NewTalk(L"abc");
  BookTalk* reply = client.NewReply(root, L"r1");
  BookTalk* replyOfReply = client.NewReply(reply, L"r2");
  // The search climbs from r2 over r1 to the root, whose id "abc" matches the annotation's "ABC"
  // regardless of case.
  EXPECT_EQ(manager.FindAnnotByTalk(replyOfReply), manager.FindAnnot(10));
  // A talk that already has its annotation gets that one back, not a second.
  EXPECT_EQ(manager.AddFromTalk(root), manager.FindAnnot(10));
  EXPECT_EQ(manager.FindAnnotByTalk(client.NewTalk(L"abd")), nullptr);
}

TEST_F(AnnotManagerTest, HitTestsAnswerTheTopmost) {
  ProbeAnnot* below = Add(10, 1);
  ProbeAnnot* above = Add(11, 1);
  ProbeAnnot* dragItem = Add(12, 1);
  // A probe answers its hit value, with -1 for a miss. The drag-and-drop item was added last and
  // would win as the topmost if it were not skipped.
  below->hit = above->hit = dragItem->hit = 8;
  dragItem->dragDrop = std::make_unique<DragDropInfo>();
  EXPECT_EQ(manager.HitTest(book, 1, 5, 5), above);
  above->hit = -1;
  EXPECT_EQ(manager.HitTest(book, 1, 5, 5), below);
  below->hit = -1;
  EXPECT_EQ(manager.HitTest(book, 1, 5, 5), nullptr) << "never a drag-and-drop item";
  // Open pop-ups by their rectangle: pixels from the pop-up's point on the page.
  below->popupShown = above->popupShown = 1;
  below->popupLeft = above->popupLeft = 0;
  below->popupTop = above->popupTop = 200;
  below->popupWidth = 150, below->popupHeight = 120;
  above->popupWidth = 50, above->popupHeight = 50;
  POINT origin = book->PageToViewPoint(1, 0, 200);
  // Both pop-ups start at the same corner, so 10 pixels in lies in both and the later one wins. At
  // 100 only the 150 pixel wide one is left.
  EXPECT_EQ(manager.HitTestPopup(book, 1, origin.x + 10, origin.y + 10), above);
  EXPECT_EQ(manager.HitTestPopup(book, 1, origin.x + 100, origin.y + 10), below);
  EXPECT_EQ(manager.HitTestPopup(book, 1, origin.x + 150, origin.y + 10), nullptr) << "right edge excluded";
  EXPECT_EQ(manager.HitTestPopup(book, 1, origin.x, origin.y), above) << "top-left included";
}

TEST_F(AnnotManagerTest, DrawingFixedSizeRotationAndPopupsLast) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 500);
  HGDIOBJ old = SelectObject(dc, bitmap);
  book->SetZoom(200);
  // A 72 x 36 point box at 200 %: 192 x 96 pixels, or 96 x 48 when it keeps its size.
  ProbeAnnot* fixed = Add(10, 1);
  fixed->viewerDrawn = 1;
  fixed->popupShown = 1;
  fixed->flags |= kAnnotFlagNoZoom;
  ProbeAnnot* zoomed = Add(11, 1);
  zoomed->viewerDrawn = 1;
  zoomed->popupShown = 1;
  ProbeAnnot* notViewerDrawn = Add(12, 1);
  notViewerDrawn->popupShown = 0;
  POINT corner = book->PageToViewPoint(1, 100, 136);
  // A clip right of the fixed box's 96 pixels but inside the zoomed one's 192.
  HRGN clip = CreateRectRgn(corner.x + 120, corner.y + 5, corner.x + 180, corner.y + 20);
  // The clip spans 120 to 180 pixels from the corner, so the body of 10 is skipped. Its pop-up is
  // still expected, because pop-ups are drawn whatever the clip.
  SelectClipRgn(dc, clip);
  manager.DrawPage(book, 1, dc);
  std::vector<std::string> expected = {"draw 11", "popup 10", "popup 11"};
  EXPECT_EQ(log, expected);
  // Everything clipped in: both bodies, then the pop-ups.
  SelectClipRgn(dc, nullptr);
  log.clear();
  manager.DrawPage(book, 1, dc);
  expected = {"draw 10", "draw 11", "popup 10", "popup 11"};
  EXPECT_EQ(log, expected);
  RECT layout = book->GetPageLayoutRect(1);
  EXPECT_FLOAT_EQ(zoomed->transform[4], (float)layout.left);
  EXPECT_FLOAT_EQ(zoomed->transform[5], (float)layout.top);
  // Turned by 90 degrees the origin is the page's top-right corner.
  book->SetRotation(90);
  // Rotation changes the page's layout rectangle, so it has to be read again before comparing.
  layout = book->GetPageLayoutRect(1);
  log.clear();
  manager.DrawPage(book, 1, dc);
  EXPECT_FLOAT_EQ(zoomed->transform[4], (float)layout.right);
  EXPECT_FLOAT_EQ(zoomed->transform[5], (float)layout.top);
  // This entry is the sine of the angle; at 200 % zoom it is still 1, so the matrix carries no
  // zoom.
  EXPECT_NEAR(zoomed->transform[1], 1.0f, 1e-5) << "rotated by 90 degrees";
  // Into a DIB section (the view's paint bitmap) the pixels are drawn directly, the context's
  // origin and clip kept.
  book->SetRotation(0);
  layout = book->GetPageLayoutRect(1);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof info.bmiHeader, 600, 500, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(dib);
  SelectObject(dc, dib);
  SetViewportOrgEx(dc, 10, 20, nullptr);
  log.clear();
  manager.DrawPage(book, 1, dc);
  expected = {"draw 10", "draw 11", "popup 10", "popup 11"};
  EXPECT_EQ(log, expected);
  // The viewport origin of 10, 20 has to appear in the translation, since drawing straight into
  // the pixels bypasses GDI's own offset.
  EXPECT_FLOAT_EQ(zoomed->transform[4], (float)layout.left + 10);
  EXPECT_FLOAT_EQ(zoomed->transform[5], (float)layout.top + 20);
  // Clip regions are in device units and ignore the viewport origin, so 10 and 20 are added by
  // hand to cover the same part of the page as before.
  HRGN small = CreateRectRgn(corner.x + 120 + 10, corner.y + 5 + 20, corner.x + 180 + 10, corner.y + 20 + 20);
  SelectClipRgn(dc, small);
  log.clear();
  manager.DrawPage(book, 1, dc);
  expected = {"draw 11", "popup 10", "popup 11"};
  EXPECT_EQ(log, expected) << "the fixed-size box stays out of the clip";
  SelectClipRgn(dc, nullptr);
  DeleteObject(small);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // The DIB must be out of the context before it can be deleted.
  SelectObject(dc, bitmap);
  DeleteObject(dib);
  // Hidden layer: nothing.
  manager.annotationsShown = 0;
  log.clear();
  manager.DrawPage(book, 1, dc);
  EXPECT_TRUE(log.empty());
  SelectObject(dc, old);
  DeleteObject(clip);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
