// The thumbnails panel under Wine, made by the program's panel maker through a panel host over a
// book of twelve pages that make-page-fixture.py wrote (each page as wide as 200 + 10 x its
// number, in its own colour): the strip's pictures arriving, clicks, Ctrl, Shift and rubber
// bands, Enlarge and Reduce, printing the selected pages, and every page command, each saved as
// a copy that check-page-commands.py reads with qpdf and mutool.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "panels/CPageThumbnailView.h"
#include "panels/CPanelHost.h"
#include "panels/CThumbnailListCtrl.h"
#include "panels/PanelsResource.h"
#include "panels/SidePanels.h"
#include "platform/mfc/window/CCmdUI.h"
#include "shell/AppGlobals.h"

namespace page_thumbs {

// With ms at 0 this drains the queue once and returns without sleeping. Otherwise it drains,
// sleeps 10 ms and repeats until the deadline, so timers and work finished on other threads can
// still deliver their messages.
void Pump(DWORD ms = 0) {
  // The loop test takes the signed difference from this deadline, so it still ends when the tick
  // count wraps past zero.
  const DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (ms) ::Sleep(10);
  } while (ms && int(::GetTickCount() - end) < 0);
}

CString FixtureFile(const wchar_t* name) {
#ifdef KAVIRO_PAGE_FIXTURE
  CString folder = KAVIRO_PAGE_FIXTURE;
#else
  CString folder = L".";
#endif
  // The macro may hold a path with forward slashes, while the name is joined with a backslash, so
  // all separators are made alike first.
  folder.Replace(L'/', L'\\');
  return folder + L"\\" + name;
}

CString CopyFolder() {
#ifdef KAVIRO_PAGE_COMMANDS
  CString folder = KAVIRO_PAGE_COMMANDS;
#else
  CString folder = L".";
#endif
  folder.Replace(L'/', L'\\');
  return folder;
}

// Appends one line for the script that checks the copies. Since it appends, a run must delete the
// old expected.txt before its first line. If the file cannot be opened, the line is dropped
// without a failure.
void Expect(const std::string& line) {
  // Binary mode keeps the line end a single \n; text mode would write \r\n.
  if (FILE* f = _wfopen(CopyFolder() + L"\\expected.txt", L"ab")) {
    fputs((line + "\n").c_str(), f);
    fclose(f);
  }
}

// The window that shows the book: it records the codes the panel sends and the commands posted
// to it, and hands the book's notifications to the panel host, as a frame does.
class ViewHost : public CWnd {
public:
  std::vector<WPARAM> codes;
  std::vector<WPARAM> commands;
  // Not owned. It is null until the panel host exists and again during teardown, and codes
  // arriving then are recorded but not forwarded.
  CPanelHost* panels = nullptr;

protected:
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value) {
    // Recorded before forwarding, so codes that a panel sends in reply come after the one that
    // caused them.
    codes.push_back(code);
    if (panels) panels->OnBookNotify(code, value);
    return 0;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word is the command id; the high word can hold a notification code.
    commands.push_back(LOWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ViewHost, CWnd)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
END_MESSAGE_MAP()

// An update handler's answer.
struct Probe : CCmdUI {
  // Starts as FALSE, so a command that no handler answers counts as disabled.
  BOOL enabled = FALSE;
  // Overridden to keep the answer here, since no menu item or control stands behind the probe.
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
};

// Members are destroyed in reverse order, so the book would go before the panel host that still
// points to it. The destructor therefore takes the panels down by hand first. view and strip are
// borrowed from the panel.
struct Panel {
  ViewHost host;
  std::unique_ptr<CPanelHost> panels;
  std::unique_ptr<CPDFBook> book;
  CPageThumbnailView* view = nullptr;
  CThumbnailListCtrl* strip = nullptr;

  explicit Panel(const wchar_t* file = L"twelve.pdf") {
    host.CreateEx(0, nullptr, L"book host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    EXPECT_EQ(book->Open(FixtureFile(file)), 1);
    // Set before AttachView, so that whatever the book announces from the attach on has a window
    // to go to.
    book->GetBookView()->host = host.m_hWnd;
    book->AttachView(book->GetBookView(), 1);
    panels.reset(new CPanelHost(&host));
    panels->SetMaker(&MakeSidePanel);
    host.panels = panels.get();
    panels->SetBook(book.get());
    // 32864 is the command of the thumbnails panel; the host makes the panel on this first use and
    // shows it.
    EXPECT_TRUE(panels->OnPanelCommand(32864));
    view = ThumbnailViewOf(panels->Panel(kv::panels::kPanelThumbnails));
    // Leaves strip null as well, which is why tests check strip before using it.
    if (!view) return;
    strip = view->GetStrip();
    // Wide enough for three columns of 160 and two rows.
    view->SetWindowPos(&CWnd::wndTop, 320, 0, 3 * 170 + 40, 2 * 190 + 90, SWP_SHOWWINDOW);
    Pump(50);
  }
  ~Panel() {
    // Cut first, so that codes sent while the panels and the book go down no longer reach the
    // panel host.
    host.panels = nullptr;
    panels->DestroyPanels();
    book->Close(false);
    host.DestroyWindow();
  }
  // Asks as a menu update would, by routing CN_UPDATE_COMMAND_UI through the view with the probe
  // as the answer's place.
  BOOL Enabled(UINT id) {
    Probe probe;
    probe.m_nID = id;
    view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  }
  // Sends the command without asking Enabled first, so a test can also check that a disabled
  // command does nothing. The pump then delivers what the handler posted.
  void Command(UINT id) {
    view->SendMessage(WM_COMMAND, id, 0);
    Pump();
  }
  // Waits until a paint finds every visible picture in the cache.
  bool WaitForPictures(DWORD ms = 20000) {
    const DWORD end = ::GetTickCount() + ms;
    while (int(::GetTickCount() - end) < 0) {
      strip->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      Pump(100);
      // An empty range has no missing pictures either, so the range must also hold at least one
      // page.
      if (strip->m_missing == 0 && strip->m_lastRange.last >= strip->m_lastRange.first) return true;
    }
    return false;
  }
  // GetCellRect counts from the top of the whole strip; taking off the scroll position gives the
  // client coordinates that mouse messages carry. With the strip scrolled down 190, a cell at 190
  // is at 0.
  CPoint CellCentre(int page) {
    CRect cell = strip->GetCellRect(page);
    cell.OffsetRect(-strip->GetScrollPosition());
    return cell.CenterPoint();
  }
  // A press and release as the pointer gives them (the release waits in the queue).
  void Click(int page, UINT keys = 0) {
    const CPoint at = CellCentre(page);
    // Posted before the press is sent, because SendMessage returns only when the press has been
    // handled. A handler that follows the mouse in its own loop finds the release already queued
    // instead of waiting for it.
    strip->PostMessage(WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
    Pump();
  }
  void Band(CPoint from, CPoint to) {
    // The moves and the release are queued in the order they should be read, as in Click; the
    // halfway point makes the band grow in two steps.
    strip->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    strip->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    strip->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    Pump();
  }
  // Writes the selection directly, keeping the given order and leaving the current page alone, so
  // tests can hand a command an unsorted selection.
  void Select(std::vector<uint32_t> pages) { strip->m_selection = pages; }
  // The document's order as the fixture's page numbers (from each page's width).
  std::vector<int> Order() {
    std::vector<int> order;
    PdfCatalog* catalog = book->GetPDFDoc()->getCatalog();
    for (int page = 1; page <= book->GetPageCount(); ++page) {
      PdfPage* p = catalog->getPage(page);
      // Undoes width = 200 + 10 x number, rounding first: 320 gives 12. Box entry 2 is the right
      // edge, which equals the width for a box starting at 0. A page that cannot be read gives 0.
      order.push_back(p ? (int(p->getMediaBox()[2] + 0.5) - 200) / 10 : 0);
    }
    return order;
  }
  // The expectation lists the page widths in order, then the rotations in degrees. It is written
  // even when saving fails, as EXPECT does not stop the test.
  void Save(const std::string& name, const std::string& expectation) {
    const CString path = CopyFolder() + L"\\" + CString(name.c_str());
    EXPECT_GT(book->SaveCopyAs(path), 0) << name;
    Expect(name + " " + expectation);
  }
  kvgui::Image Shot(const wchar_t* name) {
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(100);
    kvgui::Image image;
    if (kvgui::Capture(view->m_hWnd, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
    return image;
  }
};

// The call's parentheses keep the commas of a braced list from splitting the arguments of
// EXPECT_EQ.
std::vector<int> Seq(std::initializer_list<int> v) { return v; }

TEST(PageThumbnailView, TheStripFillsInAndFollowsClicksBandsAndSizes) {
  Panel p;
  ASSERT_NE(p.strip, nullptr);
  EXPECT_EQ(p.strip->m_columns, 3);
  // Twelve pages in three columns.
  EXPECT_EQ(p.strip->m_rows, 4);
  ASSERT_TRUE(p.WaitForPictures());
  EXPECT_EQ(p.strip->m_lastRange.first, 1);
  const kvgui::Image shot = p.Shot(L"page-thumbnails-panel.png");
  ASSERT_GT(shot.width, 0);

  // A click goes to the page; Ctrl toggles without going; Shift adds the run from the mark.
  p.Click(5);
  EXPECT_EQ(p.book->GetCurrentPage(), 5);
  EXPECT_EQ(p.strip->m_markedPage, 5);
  EXPECT_EQ(p.strip->m_selection, (std::vector<uint32_t>{5}));
  p.Click(2, MK_CONTROL);
  EXPECT_EQ(p.book->GetCurrentPage(), 5);
  EXPECT_EQ(p.strip->m_selection, (std::vector<uint32_t>{5, 2}));
  p.Click(5, MK_CONTROL);
  EXPECT_EQ(p.strip->m_selection, (std::vector<uint32_t>{2}));
  p.Click(3, MK_SHIFT);
  // The mark stayed on 5 through both Ctrl clicks, even when 5 was deselected. The run is
  // therefore 3 to 5, joined to the 2 already chosen and sorted.
  EXPECT_EQ(p.strip->m_selection, (std::vector<uint32_t>{2, 3, 4, 5}));
  p.Shot(L"page-thumbnails-selected.png");
  // A band over the first two cells of both rows.
  p.Band(CPoint(20, 20), CPoint(2 * 170 - 20, 190 + 40));
  EXPECT_EQ(p.strip->m_selection, (std::vector<uint32_t>{1, 2, 4, 5}));
  // DrawMarks twice leaves the window as it was.
  kvgui::Image before, after;
  ASSERT_TRUE(kvgui::Capture(p.strip->m_hWnd, true, before));
  p.strip->DrawMarks(nullptr);
  p.strip->DrawMarks(nullptr);
  ::GdiFlush();
  // GDI batches drawing calls, so without the flush the capture could miss the marks.
  ASSERT_TRUE(kvgui::Capture(p.strip->m_hWnd, true, after));
  EXPECT_EQ(before.pixels, after.pixels);

  // Enlarge and Reduce by 20, disabled at 400 and 80.
  p.Command(ID_THUMB_ENLARGE);
  EXPECT_EQ(p.strip->GetThumbnailSize(), 180);
  while (p.Enabled(ID_THUMB_ENLARGE)) p.Command(ID_THUMB_ENLARGE);
  // Eleven more steps of 20 from 180.
  EXPECT_EQ(p.strip->GetThumbnailSize(), 400);
  EXPECT_EQ(p.strip->m_columns, 1);  // narrower than a cell: one column
  p.Command(ID_THUMB_ENLARGE);
  EXPECT_EQ(p.strip->GetThumbnailSize(), 400);
  while (p.Enabled(ID_THUMB_REDUCE)) p.Command(ID_THUMB_REDUCE);
  EXPECT_EQ(p.strip->GetThumbnailSize(), 80);
  EXPECT_TRUE(p.Enabled(ID_THUMB_ENLARGE));
  ASSERT_TRUE(p.WaitForPictures());
  p.Shot(L"page-thumbnails-80.png");

  // The view's rotation repaints the pictures.
  p.strip->UpdateThumbnails(-1);
  // The current page followed from the book: the strip scrolls to it.
  p.Command(ID_THUMB_ENLARGE);
  p.book->GoToPage(12, true);
  Pump(50);
  EXPECT_EQ(p.strip->m_markedPage, 12);
  const CRect cell = p.strip->GetCellRect(12);
  CRect client;
  p.strip->GetClientRect(&client);
  EXPECT_LE(cell.bottom - p.strip->GetScrollPosition().y, client.bottom);
}

TEST(PageThumbnailView, PrintingChosenPagesHandsTheirRunsToThePrintCommand) {
  Panel p;
  gPrintPageRanges.clear();
  p.Select({9, 3, 4});
  ASSERT_TRUE(p.Enabled(ID_THUMB_PRINT_PAGES));
  p.Command(ID_THUMB_PRINT_PAGES);
  // Pairs of first and last page: 9, 3, 4 is sorted to 3, 4, 9, and the lone 9 becomes the run 9
  // to 9.
  EXPECT_EQ(gPrintPageRanges, (std::vector<int>{3, 4, 9, 9}));
  EXPECT_EQ(p.strip->m_selection, (std::vector<uint32_t>{3, 4, 9}));
  ASSERT_EQ(p.host.commands.size(), 1u);
  EXPECT_EQ(p.host.commands[0], WPARAM(ID_FILE_PRINT));
  gPrintPageRanges.clear();
  p.Select({});
  EXPECT_FALSE(p.Enabled(ID_THUMB_PRINT_PAGES));
}

// Each block opens the fixture afresh, so its page numbers start from 1 to 12 again.
TEST(PageThumbnailView, PageCommandsChangeTheDocumentAndFrameEachChange) {
  ::DeleteFileW(CopyFolder() + L"\\expected.txt");
  {
    Panel p;
    p.book->GoToPage(5, true);
    p.Select({3, 2});
    ASSERT_TRUE(p.Enabled(ID_THUMB_DELETE));
    p.host.codes.clear();
    p.Command(ID_THUMB_DELETE);
    EXPECT_EQ(p.Order(), Seq({1, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Pages 2 and 3 went from before page 5, so the same page is now number 3.
    EXPECT_EQ(p.book->GetCurrentPage(), 3);
    ASSERT_GE(p.host.codes.size(), 2u);
    // An edit in progress has to end before the pages under it change.
    EXPECT_EQ(p.host.codes.front(), WPARAM(kBookEndInPlaceEdit));
    EXPECT_NE(std::find(p.host.codes.begin(), p.host.codes.end(), WPARAM(kBookStructureChanged)),
              p.host.codes.end());
    EXPECT_EQ(p.strip->m_rows, 4);
    p.Save("deleted.pdf", "210,240,250,260,270,280,290,300,310,320 0,0,0,0,0,0,0,0,0,0");
  }
  {
    Panel p;
    p.Select({5, 2});
    p.Command(ID_THUMB_SWAP);
    EXPECT_EQ(p.Order(), Seq({1, 5, 3, 4, 2, 6, 7, 8, 9, 10, 11, 12}));
    // Selections are positions, not fixture numbers: positions 2 and 3 now hold pages 5 and 3.
    p.Select({2, 3});
    p.Command(ID_THUMB_SWAP);
    EXPECT_EQ(p.Order(), Seq({1, 3, 5, 4, 2, 6, 7, 8, 9, 10, 11, 12}));
    p.Save("swapped.pdf", "210,230,250,240,220,260,270,280,290,300,310,320 0,0,0,0,0,0,0,0,0,0,0,0");
  }
  {
    Panel p;
    p.Select({2, 3});
    // The value is the position, counted before the move, that the pages are put in front of: 2
    // and 3 land before 7.
    EXPECT_EQ(p.view->SendMessage(kBookNotifyMessage, CPageThumbnailView::kMoveSelectedPages, 7), 1);
    Pump();
    EXPECT_EQ(p.Order(), Seq({1, 4, 5, 6, 2, 3, 7, 8, 9, 10, 11, 12}));
    p.Select({7, 8});
    p.view->SendMessage(kBookNotifyMessage, CPageThumbnailView::kMoveSelectedPages, 3);
    Pump();
    EXPECT_EQ(p.Order(), Seq({1, 4, 7, 8, 5, 6, 2, 3, 9, 10, 11, 12}));
    p.Save("moved.pdf", "210,240,270,280,250,260,220,230,290,300,310,320 0,0,0,0,0,0,0,0,0,0,0,0");
  }
  {
    Panel p;
    p.book->GoToPage(4, true);
    p.Select({2, 6});
    p.Command(ID_THUMB_ROTATE_RIGHT);
    p.Select({6});
    p.Command(ID_THUMB_ROTATE_LEFT);
    // Page 6 was turned right to 90, so two left turns bring it to 270.
    p.Command(ID_THUMB_ROTATE_LEFT);
    EXPECT_EQ(p.book->GetCurrentPage(), 4);
    p.Select({1, 3});
    p.Command(ID_THUMB_DUPLICATE);
    EXPECT_EQ(p.Order(), Seq({1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The current page is now the copy of page 3; page 4 itself has moved on to position 6.
    EXPECT_EQ(p.book->GetCurrentPage(), 5);
    p.Select({5});
    ASSERT_TRUE(p.Enabled(ID_THUMB_INSERT_BLANK));
    p.Command(ID_THUMB_INSERT_BLANK);
    EXPECT_EQ(p.book->GetPageCount(), 15);
    EXPECT_EQ(p.book->GetCurrentPage(), 6);
    // B230 stands for the blank page behind position 5, as wide as that page.
    p.Save("edited.pdf",
           "210,210,220,230,230,B230,240,250,260,270,280,290,300,310,320 "
           "0,0,90,0,0,0,0,0,270,0,0,0,0,0,0");
  }
  {
    // Export writes those pages and leaves the document as it was; import inserts behind the
    // anchor; a damaged file and an unwritable path change nothing.
    Panel p;
    p.Select({9, 3, 4});
    CString chosen = CopyFolder() + L"\\exported.pdf";
    // A static hook shared by all views. It captures chosen by reference, so changing that string
    // sets the next answer, and it must be reset before the string goes out of scope.
    CPageThumbnailView::s_chooseFile = [&](CWnd*, bool, LPCWSTR, CString* path) {
      *path = chosen;
      return true;
    };
    p.host.codes.clear();
    p.Command(ID_THUMB_EXPORT);
    EXPECT_EQ(p.book->GetPageCount(), 12);
    EXPECT_FALSE(p.book->IsModified());
    EXPECT_TRUE(p.host.codes.empty());
    Expect("export exported.pdf twelve.pdf 3,4,9");
    chosen = L"Z:\\no\\such\\folder\\exported.pdf";
    p.Command(ID_THUMB_EXPORT);
    EXPECT_EQ(::GetFileAttributesW(chosen), INVALID_FILE_ATTRIBUTES);
    chosen = FixtureFile(L"damaged.pdf");
    p.Select({2});
    // Cleared so that a structure code found below could come only from this import.
    p.host.codes.clear();
    p.Command(ID_THUMB_IMPORT);
    EXPECT_EQ(p.book->GetPageCount(), 12);
    EXPECT_EQ(std::find(p.host.codes.begin(), p.host.codes.end(), WPARAM(kBookStructureChanged)),
              p.host.codes.end());
    chosen = FixtureFile(L"three.pdf");
    p.Command(ID_THUMB_IMPORT);
    EXPECT_EQ(p.book->GetPageCount(), 15);
    // The three pages went in behind page 2, and the first of them became current.
    EXPECT_EQ(p.book->GetCurrentPage(), 3);
    p.Save("imported.pdf",
           "210,220,500,510,520,230,240,250,260,270,280,290,300,310,320 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    CPageThumbnailView::s_chooseFile = nullptr;
  }
}

TEST(PageThumbnailView, CommandsWaitForTheDocumentsPermissions) {
  {
    Panel p(L"nomodify.pdf");
    p.Select({2, 3});
    for (UINT id :
         {ID_THUMB_DELETE, ID_THUMB_SWAP, ID_THUMB_DUPLICATE, ID_THUMB_ROTATE_RIGHT, ID_THUMB_IMPORT})
      EXPECT_FALSE(p.Enabled(id)) << id;
    // Sent although disabled: the handler itself must refuse too.
    p.Command(ID_THUMB_DELETE);
    EXPECT_EQ(p.book->GetPageCount(), 12);
    EXPECT_TRUE(p.Enabled(ID_THUMB_EXPORT));
  }
  Panel p(L"nocopy.pdf");
  p.Select({2, 3});
  EXPECT_FALSE(p.Enabled(ID_THUMB_EXPORT));
}

TEST(PageThumbnailView, ABookReplacedWhileRendersWaitShowsOnlyItsOwnPictures) {
  Panel p;
  ASSERT_NE(p.strip, nullptr);
  // The twelve pages' renders are asked for; the book opens another file before they are drawn.
  p.strip->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  p.book->Close(false);
  ASSERT_EQ(p.book->Open(FixtureFile(L"three.pdf")), 1);
  p.book->AttachView(p.book->GetBookView(), 1);
  p.view->Reload();
  ASSERT_TRUE(p.WaitForPictures());
  EXPECT_EQ(p.strip->m_rows, 1);
  // Gives late renders of the closed book time to arrive; any that were kept would push the count
  // past three.
  Pump(500);
  EXPECT_LE(p.book->GetThumbnailCount(), 3);
  const kvgui::Image shot = p.Shot(L"page-thumbnails-replaced.png");
  kvgui::Image strip;
  ASSERT_TRUE(kvgui::Capture(p.strip->m_hWnd, true, strip));
  // Page 1 of the new book is green (20, 100, 20), the old book's was red.
  const CRect cell = p.strip->GetCellRect(1);
  // Samples the picture 55 pixels above the cell's bottom. Red is in bits 16 to 23 and green in
  // bits 8 to 15.
  const uint32_t c = strip.At(cell.CenterPoint().x, cell.bottom - 25 - 30);
  EXPECT_NEAR(int((c >> 8) & 255), 100, 30);
  EXPECT_LT(int((c >> 16) & 255), 60);
}

TEST(PageThumbnailView, ARightToLeftBookStartsAtTheRightOfTheFirstRow) {
  Panel p;
  ASSERT_NE(p.strip, nullptr);
  p.book->SetReadsRightToLeft(true);
  p.view->Reload();
  ASSERT_TRUE(p.WaitForPictures());
  // The columns are mirrored: page 1 takes the third, at 340, and page 3 the first.
  EXPECT_EQ(p.strip->GetCellRect(1).left, 2 * 170);
  EXPECT_EQ(p.strip->HitTest(2 * 170 + 10, 10), 1);
  EXPECT_EQ(p.strip->HitTest(10, 10), 3);
  EXPECT_EQ(p.strip->m_lastRange.first, 1);
  p.Click(1);
  EXPECT_EQ(p.book->GetCurrentPage(), 1);
  p.Click(3);
  EXPECT_EQ(p.book->GetCurrentPage(), 3);
  p.Shot(L"page-thumbnails-right-to-left.png");
}

}  // namespace page_thumbs
