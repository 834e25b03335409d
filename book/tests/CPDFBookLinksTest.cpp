// Links and annotations under the pointer: which link or annotation a client point answers,
// lookups by reference, links made from web addresses, and annotation changes turned into
// repaints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

namespace {

class RecordingEditor : public BookAnnotEditor {
public:
  int Bind(PdfDocument*, XPDUpdater*) override { return 1; }
  void Unbind() override {}
  void SetAuthor(const char*, int) override {}
  int CountAllAnnots() override { return 0; }
  int LockPage(int) override {
    ++locks;
    return 0;
  }
  int UnlockPage() override {
    --locks;
    return 1;
  }
  int GetAnnotFlagsByRef(int, int) override { return 0; }
  int SetAnnotFlagsByRef(int, int, int) override { return 0; }
  void ClearChanges() override { changes.clear(); }
  int GetChangeCount() override { return (int)changes.size(); }
  // The pointer goes straight into `changes`, without a range check, so i must be below
  // GetChangeCount and the record must not be kept past ClearChanges.
  const AnnotChangeRecord* GetChange(int i) override { return &changes[(size_t)i]; }
  std::vector<AnnotChangeRecord> changes;
  int locks = 0;
};

// Counts whole-view repaints. Invalidate does not pass the call on to CPDFBookView, so a counted
// repaint leaves the host window's update region alone, and GetUpdateRect can then show a partial
// repaint by itself.
class CountingView : public CPDFBookView {
public:
  void Invalidate() override { ++invalidations; }
  int invalidations = 0;
};

// Answers a hit on the pages in `pages` with one annotation each, recording the pages asked.
class HitManager : public BookAnnotManager {
public:
  void SetBook(CPDFBook*) override {}
  void SetTalkClient(BookTalkClient*) override {}
  void SetAuthorName(LPCWSTR) override {}
  bool GetModified() override { return false; }
  void SetModified(bool) override {}
  int LoadPageAnnots(BookAnnotEditor*, int) override { return 0; }
  void RemoveAll() override {}
  int AddAnnot(BookAnnotation*) override { return 0; }
  BookAnnotation* FindAnnot(int) override { return nullptr; }
  BookAnnotation* AddFromTalk(BookTalk*) override { return nullptr; }
  BookAnnotation* ParseAnnotXml(const char*) override { return nullptr; }
  BookAnnotation* HitTest(CPDFBook*, int page, int, int) override { return hit(page, &bodyPages); }
  BookAnnotation* HitTestPopup(CPDFBook*, int page, int, int) override { return hit(page, &popupPages); }
  // Records the page before the range check, so a page outside 1 to 9 is recorded too but answers
  // null. The coordinates play no part: a page in range is hit wherever the point lies.
  BookAnnotation* hit(int page, std::vector<int>* asked) {
    asked->push_back(page);
    return page >= 1 && page <= 9 ? reinterpret_cast<BookAnnotation*>(&marks[page]) : nullptr;
  }
  // The results are addresses of bytes in `marks` dressed up as annotations. They serve only to be
  // compared, page by page; calling a method through one would read a byte as an object.
  static BookAnnotation* mark(int page) { return reinterpret_cast<BookAnnotation*>(&marks[page]); }
  // Indexed by page number, so element 0 stays unused and pages 1 to 9 each have an address of
  // their own.
  static char marks[10];
  std::vector<int> bodyPages, popupPages;
};
char HitManager::marks[10];

// The link carries a URI action, so it counts as one that does something. `extra` is pasted into
// the dictionary as PDF source, for instance "/F 2" for the hidden flag.
std::string linkAnnot(const std::string& rect, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Link /Rect [" + rect +
         "] /Border [0 0 0] /A << /S /URI /URI (http://a.test/) >> " + extra + " >>";
}

// Each test calls open to write a small PDF, open it and lay out page 1 in single-page mode, then
// asks the book about points given in page coordinates. The helpers map those to client pixels
// with the current layout, so a test that changes mode or page must go through layout first.
class BookLinks : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    // At 72 dpi and the 100 percent zoom that layout sets, one page point is one pixel, which
    // keeps the page coordinates in the tests easy to compare with client pixels.
    g_viewerPreferences.DeviceResolution = 72;
    book = CPDFBook::Create();
    editor = new RecordingEditor;
    book->annotEditor = editor;
  }
  void TearDown() override {
    // This is a global, not a member of the book, so a test that turned it on would otherwise
    // change the links that later tests count.
    autoLinkWebAddresses = 0;
    delete book;
    if (host) DestroyWindow(host);
  }
  // Pages of 600 x 800 points; objects from 3: pages, then `extra` (annotations), which the
  // pages' Annots arrays name by number.
  void open(int pages, const std::vector<std::string>& pageAnnots, const std::vector<std::string>& extra,
            const std::string& content = "") {
    std::string kids;
    // Objects are numbered by their place in `objects`: 1 catalog, 2 page tree, then the pages,
    // the font, `extra` and last the content stream. With one page, the page is 3, the font 4 and
    // the first annotation 5; with four pages the first annotation is 8. The numbers in the tests'
    // Annots strings depend on this order.
    int first = 3 + pages + 1;  // after the pages and the font
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"};
    // The content stream follows the annotations: one page and one annotation put it at 5 + 1 = 6.
    // All pages share this one stream.
    int contentObj = first + (int)extra.size();
    for (int i = 0; i < pages; ++i) {
      // `pageAnnots` may be shorter than the page count; the remaining pages get an empty Annots
      // array.
      std::string annots = i < (int)pageAnnots.size() ? pageAnnots[(size_t)i] : "";
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + annots + "]" +
                        (content.empty() ? "" : " /Contents " + std::to_string(contentObj) + " 0 R") +
                        " /Resources << /Font << /F1 " + std::to_string(3 + pages) + " 0 R >> >> >>");
    }
    // Widths of its own: the page text's boxes must not depend on which standard fonts exist.
    std::string widths;
    // One width for each of the 95 codes from 32 to 126, matching FirstChar and LastChar below. At
    // 600 thousandths of the font size, a character at 24 points advances 14.4 points.
    for (int c = 32; c <= 126; ++c) widths += "600 ";
    objects.push_back(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths [" + widths +
        "] >>");
    for (const std::string& e : extra) objects.push_back(e);
    if (!content.empty()) objects.push_back(streamObject(content));
    path = dir.write("links.pdf", makePdf(objects));
    ASSERT_EQ(book->pdf->Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
    // The document is opened through the engine object and not through the book, so the book's own
    // fields have to be filled in here before any layout.
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).readingOrderR2L = 0;
    // Page 1 takes the left half in two-page mode, so spreads pair as 1-2 and 3-4.
    Internals(book).startAtLeft = 1;
    host = MakeBookTestHost(1400, 1000, true);
    ASSERT_NE(host, nullptr);
    Internals(book).view->host = host;
    layout(kViewModeSingle, 1);
  }
  // The order matters: mode, zoom and page decide what LayoutPages places, and the point
  // conversions in `client` use the result. GoToPage gets false because the layout is done
  // explicitly right after it.
  void layout(int mode, int page) {
    Internals(book).viewMode = mode;
    book->SetZoom(100);
    book->GoToPage(page, false);
    book->LayoutPages(Internals(book).view);
  }
  POINT client(int page, float x, float y) { return book->PageToViewPoint(page, x, y); }
  PdfLink* linkAt(int page, float x, float y) {
    POINT p = client(page, x, y);
    return book->FindLinkAtViewPoint(p.x, p.y);
  }
  PdfAnnot* annotAt(int page, float x, float y) {
    POINT p = client(page, x, y);
    return book->FindAnnotAtViewPoint(p.x, p.y);
  }

  TestTempDir dir;
  std::string path;
  CPDFBook* book = nullptr;
  RecordingEditor* editor = nullptr;
  HWND host = nullptr;
};

// Annots lists 8 before 7, so the hidden link 7 lies on top of 8 and has to be passed over for 8
// to answer. Flag 64 is read-only: 9 names itself as the rendition's annotation and is refused,
// while 10 names 9 and is accepted.
TEST_F(BookLinks, ThePointAnswersTheTopmostLinkThatIsShownAndMayBeUsed) {
  const std::string rendition =
      "/R << /S /MR /C << /S /MCD /CT (video/mp4) /D << /Type /Filespec /F (clip.mp4) >> >> >>";
  // 5 and 6 overlap (6 is later); 7 is hidden over 8; 9 is read-only and plays a rendition in
  // itself, 10 is read-only and plays one in another annotation.
  open(
      1, {"5 0 R 6 0 R 8 0 R 7 0 R 9 0 R 10 0 R"},
      {linkAnnot("100 100 200 200"), linkAnnot("150 150 250 250"), linkAnnot("300 100 400 200", "/F 2"),
       linkAnnot("300 100 400 200"),
       "<< /Type /Annot /Subtype /Screen /Rect [100 400 200 500] /F 64 /A << /S /Rendition /OP 0 /AN 9 0 R " +
           rendition + " >> >>",
       "<< /Type /Annot /Subtype /Screen /Rect [300 400 400 500] /F 64 /A << /S /Rendition /OP 0 /AN 9 0 R " +
           rendition + " >> >>"});
  // The point 175,175 lies in both 5 and 6, and the later one answers. The point 100,100 is the
  // exact corner of 5, so the edge belongs to the link.
  struct Case {
    float x, y;
    int expected;  // object number, 0 none
  } cases[] = {{120, 120, 5}, {175, 175, 6},  {240, 240, 6}, {350, 150, 8},
               {150, 450, 0}, {350, 450, 10}, {500, 700, 0}, {100, 100, 5}};
  for (const Case& c : cases) {
    PdfLink* link = linkAt(1, c.x, c.y);
    EXPECT_EQ(link ? link->getRefNum() : 0, c.expected) << c.x << "," << c.y;
  }
  // Hits and misses alike must have released whatever page they locked.
  EXPECT_EQ(editor->locks, 0);
}

// Objects 5 and 6 both carry the read-only flag 64, so only the subtype separates the hit from the
// miss. Object 7 is a square with the hidden flag 2 and is not found, and 8 has no flags at all.
TEST_F(BookLinks, AReadOnlyScreenIsNeverTheAnnotationUnderThePointAReadOnlySquareIs) {
  open(1, {"5 0 R 6 0 R 7 0 R 8 0 R"},
       {"<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /F 64 >>",
        "<< /Type /Annot /Subtype /Screen /Rect [300 100 400 200] /F 64 >>",
        "<< /Type /Annot /Subtype /Square /Rect [100 300 200 400] /F 2 >>",
        "<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] >>"});
  struct Case {
    float x, y;
    int expected;
  } cases[] = {{150, 150, 5}, {350, 150, 0}, {150, 350, 0}, {350, 350, 8}, {500, 600, 0}};
  for (const Case& c : cases) {
    PdfAnnot* annot = annotAt(1, c.x, c.y);
    EXPECT_EQ(annot ? annot->ref.num : 0, c.expected) << c.x << "," << c.y;
  }
}

// The arguments of FindAnnotByRef are object number, generation and page, where page 0 leaves the
// page open. Each page's list holds its own object for a shared annotation, so comparing pointers
// tells which page answered.
TEST_F(BookLinks, AnAnnotationWithoutAPageIsLookedForInTheSpreadFirst) {
  // Object 8 is on pages 1 and 3 (an annotation two pages share); without P the shown spread
  // (page 3) answers first, then the other pages in order. Object 9 names page 3 as its P.
  open(4, {"8 0 R", "", "8 0 R 9 0 R"},
       {"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /P 5 0 R >>"});
  layout(kViewModeSingle, 3);
  PdfAnnot* found = book->FindAnnotByRef(8, 0, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, book->LoadPageAnnots(3)->findAnnot({8, 0}));
  // Page 2 has no annotations, so the search for 8 goes on to the other pages and finds page 1
  // first. Generation -1 matches here although the reference has generation 0.
  layout(kViewModeSingle, 2);
  EXPECT_EQ(book->FindAnnotByRef(8, -1, 0), book->LoadPageAnnots(1)->findAnnot({8, 0}));
  // Page 2 is still shown; the P entry, object 5, is page 3 and leads there.
  EXPECT_EQ(book->FindAnnotByRef(9, 0, 0), book->LoadPageAnnots(3)->findAnnot({9, 0}));
  // A page that is named limits the search: 9 is not on page 1, generation 1 does not match object
  // 8, and page 99 does not exist. Each gives null with no fallback to other pages.
  EXPECT_EQ(book->FindAnnotByRef(9, 0, 1), nullptr);
  EXPECT_EQ(book->FindAnnotByRef(8, 1, 1), nullptr);
  EXPECT_EQ(book->FindAnnotByRef(8, 0, 99), nullptr);
}

TEST_F(BookLinks, InTwoPageModePopupsOfTheRightPageAndBodiesOfTheLeftPageWin) {
  open(4, {}, {});
  HitManager* manager = new HitManager;
  book->annotManager = manager;
  layout(kViewModeTwoPages, 1);
  int first = 0, last = 0;
  book->GetSpreadPages(&first, &last);
  EXPECT_EQ(book->FindAnnotationPopupAt(10, 10), HitManager::mark(first + 1));
  EXPECT_EQ(book->FindAnnotationAt(10, 10), HitManager::mark(first));
  // A single entry in each list shows that the search stops at the first hit and does not ask the
  // other page of the spread.
  EXPECT_EQ(manager->popupPages, std::vector<int>{first + 1});
  EXPECT_EQ(manager->bodyPages, std::vector<int>{first});
}

// In a change record the page comes first, then the rectangle, then the kind, where 2 is a
// removal. FlushAnnotChanges returns how many changes counted, and deferRendering drops to 0 only
// when that number is not zero.
TEST_F(BookLinks, ChangesRepaintWhatIsShownAndACountedFlushWaitsForExactImages) {
  open(3, {}, {});
  CountingView* counting = new CountingView;
  counting->host = host;
  // The book's view is swapped for the counting one, which has no layout of its own yet; the
  // layout call below must come before any flush that maps page areas to the client.
  delete Internals(book).view;
  Internals(book).view = counting;
  layout(kViewModeSingle, 1);
  Internals(book).deferRendering = 1;
  // Empties the window's update region, so that what GetUpdateRect reports later comes from the
  // flushes alone.
  ValidateRect(host, nullptr);
  // Invisible page: nothing repainted or counted.
  editor->changes = {{3, 100, 100, 200, 100, 0}, {2, 100, 100, 200, 200, 1}};
  EXPECT_EQ(book->FlushAnnotChanges(), 0);
  EXPECT_EQ(counting->invalidations, 0);
  EXPECT_EQ(Internals(book).deferRendering, 1);
  EXPECT_TRUE(editor->changes.empty());
  // Zero height on the shown page: the whole view.
  editor->changes = {{1, 100, 100, 200, 100, 0}};
  EXPECT_EQ(book->FlushAnnotChanges(), 1);
  EXPECT_EQ(counting->invalidations, 1);
  EXPECT_EQ(Internals(book).deferRendering, 0);
  // An area: its client rectangle grown by 2; a removal repaints but does not count.
  Internals(book).deferRendering = 1;
  editor->changes = {{1, 100, 100, 200, 200, 2}};
  EXPECT_EQ(book->FlushAnnotChanges(), 0);
  EXPECT_EQ(Internals(book).deferRendering, 1);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(host, &update, FALSE));
  double area[4] = {100, 100, 200, 200};
  RECT expected = book->PageToViewRect(1, area);
  EXPECT_EQ(update.left, expected.left - 2);
  EXPECT_EQ(update.bottom, expected.bottom + 2);
  EXPECT_EQ(editor->locks, 0);
}

// First measures the address on a page without links, then puts a link over a share of that box.
// The link keeps the box's full height, so its share of the width is its share of the area.
TEST_F(BookLinks, AWebAddressGetsALinkUnlessALinkCoversEightyPercentOfIt) {
  const std::string text = "BT /F1 24 Tf 100 600 Td (see http://example.org/page for more) Tj ET";
  autoLinkWebAddresses = 1;
  // The address's box, from a page without links.
  open(1, {}, {}, text);
  // Called for its effect: the next line uses the book's textService member directly.
  book->GetTextService();
  PtrList* addresses = Internals(book).textService->FindWebAddresses(1, nullptr);
  ASSERT_NE(addresses, nullptr);
  ASSERT_EQ(addresses->length, 1);
  double box[4];
  ASSERT_TRUE(static_cast<CTextSelection*>(addresses->items[0])->GetBoundingBox(box));
  // The caller frees both the selections in the list and the list itself.
  delete static_cast<CTextSelection*>(addresses->items[0]);
  delete addresses;
  PdfLinkList* links = book->GetPageLinks(1);
  ASSERT_EQ(links->getCount(), 1);
  // A link made from page text has no PDF object behind it, so its number is 0. Asking again below
  // must not add a second one.
  EXPECT_EQ(links->getLink(0)->getRefNum(), 0);
  EXPECT_EQ(book->GetPageLinks(1)->getCount(), 1);

  // At 80 percent the existing link is enough and the count stays 1; at 79 percent the made link
  // joins it, giving 2.
  struct Case {
    double share;
    int expected;
  } cases[] = {{0.80, 1}, {0.79, 2}};
  for (const Case& c : cases) {
    // The made links stay with the book, so each case needs a new one. The old book goes before
    // open writes links.pdf again, and the old window is destroyed because open creates another.
    delete book;
    book = CPDFBook::Create();
    editor = new RecordingEditor;
    book->annotEditor = editor;
    DestroyWindow(host);
    double right = box[0] + (box[2] - box[0]) * c.share;
    char rect[128];
    snprintf(rect, sizeof rect, "%.4f %.4f %.4f %.4f", box[0], box[1], right, box[3]);
    open(1, {"5 0 R"}, {linkAnnot(rect)}, text);
    book->GetTextService();
    EXPECT_EQ(book->GetPageLinks(1)->getCount(), c.expected) << c.share;
    // Once per page.
    EXPECT_EQ(book->GetPageLinks(1)->getCount(), c.expected) << c.share;
  }
}

}  // namespace

namespace {

// Viewer annotations in three columns of the page, by client x: no layer-toggling settings,
// enabled ones and disabled ones.
class ToggleAnnotation : public BookAnnotation {
public:
  explicit ToggleAnnotation(int state) : state(state) {}
  int GetPage() override { return 1; }
  int GetObjNum() override { return 0; }
  int GetFlags() override { return 0; }
  void SetFlags(int) override {}
  void SetContents(LPCWSTR) override {}
  void SetTalkId(LPCWSTR) override {}
  // 0 means no layer-toggling settings, 1 enabled and 2 disabled.
  int GetToggleLayerState() override { return state; }
  int state;
};

class ColumnManager : public HitManager {
public:
  explicit ColumnManager(CPDFBook* book) : book(book) {}
  // The columns span x 100-200, 250-350 and 400-500 in page points, between y 400 and 500. Page y
  // grows upward and client y downward, so y 500 gives the top edge. The bounds are mapped on each
  // call and thus follow the current layout.
  BookAnnotation* HitTest(CPDFBook*, int page, int x, int y) override {
    for (int i = 0; i < 3; ++i) {
      POINT from = book->PageToViewPoint(page, 100 + 150 * i, 500),
            to = book->PageToViewPoint(page, 200 + 150 * i, 400);
      if (x >= from.x && x < to.x && y >= from.y && y < to.y) return &annotations[i];
    }
    return nullptr;
  }
  CPDFBook* book;
  // The index is both the column and the state it reports, so the order here fixes which column is
  // which.
  ToggleAnnotation annotations[3] = {ToggleAnnotation(0), ToggleAnnotation(1), ToggleAnnotation(2)};
};

TEST_F(BookLinks, ThePointerIsAHandOverALinkWithAnActionAndFollowsTheAnnotationsSettings) {
  open(1, {"5 0 R 6 0 R"},
       {linkAnnot("100 100 200 200"),
        "<< /Type /Annot /Subtype /Link /Rect [300 100 400 200] /Border [0 0 0] >>"});
  book->annotManager = new ColumnManager(book);
  // IDC_HAND is a resource number wrapped in a pointer type; unwrapping it gives the integer that
  // pageCursor is compared with.
  const int hand = (int)(ULONG_PTR)IDC_HAND;
  struct Case {
    float x, y;
    int cursor;
  } cases[] = {
      {150, 150, hand},  // a link that does something
      {350, 150, 0},     // a link without an action
      {150, 450, 215},   // an annotation without layer-toggling settings
      {300, 450, hand},  // one whose settings are enabled
      {450, 450, 0},     // one whose settings are disabled
      {550, 700, 0},     // nothing
  };
  for (const Case& c : cases) {
    POINT p = client(1, c.x, c.y);
    // No case expects -1, so an expected 0 proves that the call set the cursor and did not merely
    // leave it alone.
    Internals(book).pageCursor = -1;
    // The handler takes scrolled view coordinates, while `client` returns window ones, so the
    // scroll offsets are added back.
    EXPECT_EQ(book->OnPageTurnMouseMove(Internals(book).view, p.x + Internals(book).view->GetScrollX(),
                                        p.y + Internals(book).view->GetScrollY()),
              1);
    EXPECT_EQ(Internals(book).pageCursor, c.cursor) << c.x << "," << c.y;
  }
}

}  // namespace
