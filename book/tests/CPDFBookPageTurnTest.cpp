// The page-turn animation in a host window: turns started by the commands and by a dragged
// corner, and the time limit, with a host that records the notifications it gets.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/layout/PageTurnLoop.h"
#include "book/pageturn/CPageTurnTool.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

class CPDFBookPageTurn : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    StartGdiplusOnce();
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    g_viewerPreferences.PageTurnStep = 5;
    g_viewerPreferences.PageTurnStepDelay = 5;
    g_viewerPreferences.PageTurnStepTimeout = 5000;
    g_viewerPreferences.PageTurnMinMouseMove = 2;
    g_viewerPreferences.PageTurnMinMouseDist = 8;
    host = MakeBookTestHost(800, 600, true);
    ASSERT_NE(host, nullptr);

    // Seven pages of 300 x 400 points; at 75 % of 96 dpi a spread is 600 x 400 pixels.
    std::string kids;
    for (int i = 0; i < 7; ++i) kids += std::to_string(3 + i) + " 0 R ";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [" + kids + "] /Count 7 >>"};
    for (int i = 0; i < 7; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
    std::string path = dir.write("book.pdf", makePdf(objects));
    book = CPDFBook::Create();
    ASSERT_EQ(book->pdf->Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).view->host = host;
    Internals(book).viewMode = 2;
    Internals(book).startAtLeft = 1;
    Internals(book).readingOrderR2L = 0;
    Internals(book).pageTurnDir = 1;
    Internals(book).pageTurnMode = 2;
    book->SetZoom(75);
    book->GoToPage(3, true);
    ASSERT_EQ(Internals(book).spreadFirstPage, 3);
    ASSERT_EQ(Internals(book).renderable, 1);
    HostNotifications().clear();
  }
  void TearDown() override {
    if (book) {
      Internals(book).view->host = nullptr;
      delete book;
    }
    if (host) DestroyWindow(host);
    g_viewerPreferences = saved;
  }

  // The host's part of a drag: a tool over the spread from the next handle at the bottom
  // right, its corner moved through the points given (document pixels).
  void dragFromNextHandle(std::initializer_list<int> xs, int y) {
    RECT d = Internals(book).docRect;
    Internals(book).nextHandleRect = {d.right - 50, d.bottom - 50, d.right, d.bottom};
    TurnRect area = {0, 0, d.right - d.left, d.bottom - d.top};
    Internals(book).pageTurnTool =
        new CPageTurnTool(area, CPageTurnTool::directionNormal | CPageTurnTool::stateDragging,
                          area.right - 25, area.bottom - 25, 2, 2, false);
    Internals(book).pageTurnTool->DragTo(area.right - 25, area.bottom - 25);
    for (int x : xs) book->OnPageTurnMouseMove(Internals(book).view, x, y);
  }

  kv::settings::ViewerPreferenceRecord saved;
  TestTempDir dir;
  HWND host = nullptr;
  CPDFBook* book = nullptr;
};

TEST_F(CPDFBookPageTurn, ACommandTurnTellsTheHostAndMovesBySpreads) {
  book->GoNextPage();
  EXPECT_EQ(Internals(book).spreadFirstPage, 5);
  EXPECT_EQ(Internals(book).pageTurnTool, nullptr);
  EXPECT_EQ(HostNotifications(),
            (Notifications{{kBookHideFloating, 0}, {1, 5}, {2, 5}, {kBookPageTurnEnded, 1}}));
  HostNotifications().clear();
  book->GoPrevPage();
  EXPECT_EQ(Internals(book).spreadFirstPage, 3);
  // Back to the page before the spread, which shows the spread (3, 4).
  EXPECT_EQ(HostNotifications(),
            (Notifications{{kBookHideFloating, 0}, {1, 4}, {2, 4}, {kBookPageTurnEnded, 1}}));
}

// A turn repaints step by step only the part of the spread the turning page leaves and covers:
// each step's rectangle is the union of the area of the step before and its own (so it overlaps
// the one before and reaches as far right as the turn's start), none is the whole spread, and
// the rectangles follow the fold leftward from the right page's outer edge.
TEST_F(CPDFBookPageTurn, ACommandTurnRepaintsOnlyWhatEachStepChanges) {
  RECT spread = Internals(book).docRect;
  book->GoNextPage();
  ASSERT_EQ(Internals(book).spreadFirstPage, 5);
  const std::vector<RECT>& repaints = Internals(book).turnRepaints;
  ASSERT_GE(repaints.size(), 3u);
  std::string seen;
  for (const RECT& r : repaints)
    seen += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
            "," + std::to_string(r.bottom) + ")";
  SCOPED_TRACE("spread (" + std::to_string(spread.left) + "," + std::to_string(spread.top) + "," +
               std::to_string(spread.right) + "," + std::to_string(spread.bottom) + "), repaints" + seen);
  EXPECT_GT(repaints.front().left, (spread.left + spread.right) / 2);
  for (size_t i = 0; i < repaints.size(); ++i) {
    const RECT& r = repaints[i];
    RECT inSpread;
    EXPECT_TRUE(IntersectRect(&inSpread, &r, &spread)) << i;
    EXPECT_FALSE(EqualRect(&inSpread, &spread)) << i;
    EXPECT_GE(r.right, spread.right) << i;
    if (i > 0) {
      RECT both;
      EXPECT_TRUE(IntersectRect(&both, &r, &repaints[i - 1])) << i;
      EXPECT_LT(r.left, repaints[i - 1].left) << i;
    }
  }
}

// The rectangles a command turn repaints are, step by step, the union of the area the turn
// covered before the step and the area it covers after it, in document pixels: worked out here
// from a twin of the tool the command starts (from the right page's corner, no handle shown).
TEST_F(CPDFBookPageTurn, EachStepRepaintsTheUnionOfTheTurnsAreaBeforeAndAfterIt) {
  const RECT d = Internals(book).docRect;
  const TurnRect area = {0, 0, d.right - d.left, d.bottom - d.top};
  CPageTurnTool twin(area, CPageTurnTool::directionNormal | CPageTurnTool::stateDragging, area.right,
                     area.bottom, 2, Internals(book).pageTurnMode, false);
  twin.DragTo(area.right, area.bottom);
  twin.StartFinish(CPageTurnTool::stateComplete);
  auto empty = [](const TurnRect& r) { return r.right <= r.left || r.bottom <= r.top; };
  std::vector<RECT> expected;
  TurnRect previous = {0, 0, 0, 0};
  for (int step = 0; step < maxPageTurnSteps; ++step) {
    const int changed = twin.Step();
    if (twin.finished) break;
    if (!changed) continue;
    const TurnRect next = TurnRepaintRect(twin);
    TurnRect both =
        empty(previous) ? next
        : empty(next)
            ? previous
            : TurnRect{std::min(previous.left, next.left), std::min(previous.top, next.top),
                       std::max(previous.right, next.right), std::max(previous.bottom, next.bottom)};
    if (!empty(both))
      expected.push_back({both.left + d.left, both.top + d.top, both.right + d.left, both.bottom + d.top});
    previous = next;
  }
  ASSERT_GE(expected.size(), 3u);

  Internals(book).nextHandleRect = {0, 0, 0, 0};
  book->GoNextPage();
  ASSERT_EQ(Internals(book).spreadFirstPage, 5);
  ASSERT_EQ(Internals(book).turnRepaints.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const RECT& r = Internals(book).turnRepaints[i];
    EXPECT_TRUE(EqualRect(&r, &expected[i]))
        << "step " << i << ": (" << r.left << "," << r.top << "," << r.right << "," << r.bottom
        << ") against (" << expected[i].left << "," << expected[i].top << "," << expected[i].right << ","
        << expected[i].bottom << ")";
  }
  // Every repainted frame was timed.
  EXPECT_EQ(Internals(book).turnFrameMs.size(), expected.size());
}

TEST_F(CPDFBookPageTurn, ATurnStoppedByTheTimeLimitEndsWhereItWasGoing) {
  g_viewerPreferences.PageTurnStep = 1000;
  g_viewerPreferences.PageTurnStepDelay = 100;
  g_viewerPreferences.PageTurnStepTimeout = 150;
  book->GoToPage(5, true);
  DWORD start = GetTickCount();
  book->GoPrevPage();
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_EQ(Internals(book).spreadFirstPage, 3);  // the previous spread, not the next
  EXPECT_EQ(Internals(book).pageTurnTool, nullptr);
}

TEST_F(CPDFBookPageTurn, ACornerReleasedInItsOwnHandleAfterARealMoveReturns) {
  RECT d = Internals(book).docRect;
  dragFromNextHandle({d.right - 100, d.right - 200, d.right - 150}, d.bottom - 60);
  EXPECT_GT(Internals(book).pageTurnTool->moveCount, g_viewerPreferences.PageTurnMinMouseMove);
  EXPECT_EQ(book->OnPageTurnMouseUp(Internals(book).view, d.right - 20, d.bottom - 20), 1);
  EXPECT_EQ(Internals(book).pageTurnTool, nullptr);
  EXPECT_EQ(Internals(book).spreadFirstPage, 3);
  EXPECT_EQ(HostNotifications().back(), (std::pair<WPARAM, LPARAM>{kBookPageTurnEnded, 0}));
}

TEST_F(CPDFBookPageTurn, ACornerReleasedElsewhereTurnsThePage) {
  RECT d = Internals(book).docRect;
  dragFromNextHandle({d.right - 100, d.right - 200, d.right - 250}, d.bottom - 60);
  EXPECT_EQ(book->OnPageTurnMouseUp(Internals(book).view, d.right - 250, d.bottom - 60), 1);
  EXPECT_EQ(Internals(book).spreadFirstPage, 5);
  EXPECT_EQ(HostNotifications().back(), (std::pair<WPARAM, LPARAM>{kBookPageTurnEnded, 1}));
  EXPECT_EQ(book->OnPageTurnMouseUp(Internals(book).view, 0, 0), 0);  // no tool any more
}

TEST_F(CPDFBookPageTurn, TheCursorStaysOverAHandleAndIsTheDefaultOverAPlainPage) {
  RECT d = Internals(book).docRect;
  Internals(book).nextHandleRect = {d.right - 50, d.bottom - 50, d.right, d.bottom};
  Internals(book).pageCursor = 77;
  EXPECT_EQ(book->OnPageTurnMouseMove(Internals(book).view, d.right - 20, d.bottom - 20), 1);
  EXPECT_EQ(Internals(book).pageCursor, 77);
  EXPECT_EQ(book->OnPageTurnMouseMove(Internals(book).view, d.left + 100, d.top + 100), 1);
  EXPECT_EQ(Internals(book).pageCursor, 0);
}

}  // namespace
