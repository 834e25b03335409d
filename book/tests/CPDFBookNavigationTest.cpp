// The book's navigation, zoom, rotation and label operations on an open document, with a host
// window that records the notifications it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// SetUp creates a book without a document; a test adds one with open and, where sizes or
// notifications matter, a window with attachHost. Keeping the two apart lets tests run with
// neither.
class CPDFBookNavigation : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    g_viewerPreferences.DeviceResolution = 96;
    book = CPDFBook::Create();
  }
  void TearDown() override {
    // The view lets go of the window before the book is deleted, and the window is destroyed last.
    if (Internals(book).view) Internals(book).view->host = nullptr;
    delete book;
    if (host) DestroyWindow(host);
  }
  // count pages of 600 x 800 points, opened in the book.
  void open(int count, const std::string& catalogExtra = "") {
    // Pages are objects 3 onward, after the catalog and the page tree. `catalogExtra` lands inside
    // the catalog dictionary, which is how a test adds page labels.
    std::string kids;
    for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>"};
    for (int i = 0; i < count; ++i)
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>");
    path = dir.write("book.pdf", makePdf(objects));
    ASSERT_EQ(book->pdf->Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).viewMode = 1;
    Internals(book).startAtLeft = 1;
    Internals(book).readingOrderR2L = 0;
  }
  void attachHost(int width, int height) {
    host = MakeBookTestHost(width, height);
    ASSERT_NE(host, nullptr);
    Internals(book).view->host = host;
  }

  TestTempDir dir;
  std::string path;
  CPDFBook* book = nullptr;
  HWND host = nullptr;
};

TEST_F(CPDFBookNavigation, GoingToAPageClampsItFindsItsSpreadAndTellsTheHost) {
  open(5);
  attachHost(800, 600);
  HostNotifications().clear();
  EXPECT_EQ(book->GoToPage(0, true), 1);
  EXPECT_EQ(book->GoToPage(99, false), 5);
  // Page 0 is clamped to 1 and page 99 to 5. The call with true sends two notifications, the one
  // with false only the {2, page} one.
  EXPECT_EQ(HostNotifications(), (Notifications{{1, 1}, {2, 1}, {2, 5}}));
  Internals(book).viewMode = 2;
  Internals(book).startAtLeft = 0;
  EXPECT_EQ(book->GoToPage(1, true), 1);
  // With page 1 on the right, the spread starts at 0, an empty left half. GetSpreadPages reports
  // only real pages, hence 1 to 1.
  EXPECT_EQ(Internals(book).spreadFirstPage, 0);
  int first, last;
  book->GetSpreadPages(&first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  // The spread was laid out: page 1 alone in the right half.
  RECT page1 = book->GetPageLayoutRect(1);
  EXPECT_GT(page1.left, Internals(book).docRect.left + 100);
}

TEST_F(CPDFBookNavigation, WithoutADocumentNothingMoves) {
  EXPECT_EQ(book->GoToPage(3, true), 0);
  EXPECT_EQ(book->FindPageByLabel(L"3"), -1);
  EXPECT_EQ(book->BuildPageLabelMap(), -1);
  EXPECT_FALSE(book->CanGoNextPage());
}

// Angles are wrapped into 0 to 359 and then cut down to a quarter turn: -90 becomes 270, 450
// becomes 90, and 359 becomes 270, not 0. Zoom is held between 10 and 6400 percent; at 10 percent,
// 96 dpi gives 9.6.
TEST_F(CPDFBookNavigation, RotationAndZoomAreKeptInRange) {
  open(2);
  struct {
    int degrees, stored;
  } rotations[] = {{-90, 270}, {450, 90}, {100, 90}, {359, 270}};
  for (auto r : rotations) {
    EXPECT_EQ(book->SetRotation(r.degrees), r.stored);
    EXPECT_EQ(book->GetViewRotation(), r.stored);
  }
  book->SetRotation(0);
  EXPECT_EQ(book->SetZoom(5), 10);
  EXPECT_FLOAT_EQ(book->GetViewDpi(), 9.6f);
  EXPECT_EQ(book->SetZoom(10000), 6400);
  EXPECT_EQ(book->CurrentZoom(), 6400);
}

// A page is 800 pixels wide at 100 percent and still 80 at 10 percent, far more than the 20-pixel
// client, so the lower limit decides for each mode and fit type.
TEST_F(CPDFBookNavigation, AClientTooSmallForTenPercentFitsAtTen) {
  open(3);
  attachHost(20, 20);
  for (int mode = 1; mode <= 4; ++mode) {
    Internals(book).viewMode = mode;
    book->GoToPage(1, false);
    book->LayoutPages(Internals(book).view);
    for (int type : {1, 2, 3, 4}) EXPECT_EQ(book->GetFitZoom(1, type), 10) << mode << " " << type;
  }
}

// The last two arguments are fit zooms that join the steps: going up from 100 stops at 112, and
// going down from 112 stops at 100 before reaching 80.
TEST_F(CPDFBookNavigation, ZoomStepsTakeTheFitZoomsGiven) {
  open(2);
  EXPECT_EQ(book->GetZoomStep(true, 100, 112, 80), 112);
  EXPECT_EQ(book->GetZoomStep(false, 112, 112, 80), 100);
}

// Without label ranges a label is read as a page number, while GetPageLabel answers -1 because
// there is no label to copy.
TEST_F(CPDFBookNavigation, LabelsWithoutRangesAreNumbers) {
  open(20);
  wchar_t buffer[16];
  EXPECT_EQ(book->FindPageByLabel(L"12"), 12);
  EXPECT_EQ(book->GetPageLabel(3, buffer, 16), -1);
}

// Nums counts pages from 0: the first range labels pages 1 and 2 as i and ii, the second starts at
// page 3 and gives A-1 and A-2. GetPageLabel returns the label's length, 3 for "A-2".
TEST_F(CPDFBookNavigation, LabelsFromTheCatalogLeadBackToTheirPages) {
  open(4, "/PageLabels << /Nums [0 << /S /r >> 2 << /P (A-) /S /D >>] >>");
  wchar_t buffer[16];
  ASSERT_EQ(book->GetPageLabel(4, buffer, 16), 3);
  EXPECT_EQ(std::wstring(buffer), L"A-2");
  EXPECT_EQ(book->FindPageByLabel(L"ii"), 2);
  EXPECT_EQ(book->FindPageByLabel(L"A-2"), 4);
  EXPECT_EQ(book->BuildPageLabelMap(), 4);
}

// Spreads pair as 1-2, 3-4 and 5-6, with 7 alone, so a step from 3 moves two pages. The 1400 x 900
// client holds a whole 1200 x 800 spread; a spread that did not fit would not meet the condition
// in the test's name.
TEST_F(CPDFBookNavigation, PreviousAndNextMoveBySpreadsWhenTheSpreadFits) {
  open(7);
  attachHost(1400, 900);
  Internals(book).viewMode = 2;
  Internals(book).pageTurnMode = 0;
  book->SetZoom(75);  // 600 x 800 points: 600 x 800 pixels, a spread 1200 wide
  book->GoToPage(3, true);
  EXPECT_EQ(book->GoNextPage(), 5);
  EXPECT_EQ(Internals(book).spreadFirstPage, 5);
  EXPECT_EQ(book->GoPrevPage(), 3);
  EXPECT_TRUE(book->CanGoLastPage());
  EXPECT_EQ(book->GoLastPage(), 7);
  EXPECT_FALSE(book->CanGoLastPage());
  EXPECT_EQ(book->GoFirstPage(), 1);
  EXPECT_FALSE(book->CanGoFirstPage());
}

}  // namespace
