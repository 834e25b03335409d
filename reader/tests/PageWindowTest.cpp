// The reader's page window under Wine: a book of coloured pages in the stand-in reader frame,
// its layout and scrolling, the commands through WM_COMMAND and their update rules, the
// notifications, links, chapters, the slide show, the hand and the page turn with the curl
// (screenshots in build/windows/screenshots), and fifty windows made and destroyed.
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "book/BookInternals.h"
#include "book/BookLauncher.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenScrollBar.h"
#include "reader/CFullScreenWnd.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/SkinFiles.h"
#include "reader/skin/tests/SkinTestFiles.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/AppGlobals.h"
#include "tests/support/GdiObjectCount.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

// A namespace of its own: the test programs are built as one unit with the other tests.
namespace pagewindowtest {

class PageWindowTestApp : public CWinApp {
public:
  PageWindowTestApp() : CWinApp(L"Kaviro Page Window Tests") {}
  // Message boxes would wait for a reader: they are kept.
  int DoMessageBox(LPCWSTR prompt, UINT, UINT) override {
    boxes.push_back(prompt ? prompt : L"");
    return IDOK;
  }
  std::vector<std::wstring> boxes;
};

void StartGdiplus() {
  static ULONG_PTR token = 0;
  if (token) return;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
}

void Pump(DWORD ms = 0) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ms) Sleep(5);
  } while (GetTickCount() - start < ms);
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The colour of page n's square (pages are white with a coloured square in the middle).
int Red(int page) { return (page * 53) % 200 + 40; }
int Green(int page) { return (page * 97) % 200 + 20; }

// pages of width x height points, each with a coloured square; links on page 1 run the actions.
std::string ColouredBook(int pages, int width, int height, const std::vector<std::string>& actions = {}) {
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"};
  const int firstContent = 3 + pages;
  const int firstLink = firstContent + pages;
  std::string annots;
  for (size_t i = 0; i < actions.size(); ++i) annots += std::to_string(firstLink + int(i)) + " 0 R ";
  for (int i = 0; i < pages; ++i) {
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                       std::to_string(height) + "] /Contents " + std::to_string(firstContent + i) + " 0 R";
    if (i == 0 && !annots.empty()) page += " /Annots [" + annots + "]";
    objects.push_back(page + " >>");
  }
  for (int i = 0; i < pages; ++i) {
    char content[160];
    snprintf(content, sizeof content, "%.3f %.3f 0.5 rg %d %d %d %d re f", Red(i + 1) / 255.0,
             Green(i + 1) / 255.0, width / 4, height / 4, width / 2, height / 2);
    objects.push_back(streamObject(content));
  }
  for (const std::string& a : actions)
    objects.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A " + a + " >>");
  return makePdf(objects);
}

// A CCmdUI that keeps what the update rule said.
class RecordingCmdUI : public CCmdUI {
public:
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check; }
  bool enabled = true;
  int checked = -1;
};

// A layer that counts what the window tells it of scrolling.
class ScrollCountingLayer : public CLayerBase {
public:
  explicit ScrollCountingLayer(int* count) : CLayerBase(L"COUNT", nullptr, nullptr), count(count) {}
  int OnScrollBy(int, int, BOOL) override {
    ++*count;
    return 0;
  }

private:
  int* count;
};

// Prompts and launcher that record instead of asking and starting.
class RecordingPrompts : public ReaderPrompts {
public:
  int ZipChoice(CWnd*, LPCWSTR path) override {
    asked.push_back(std::wstring(L"zip:") + path);
    return zipAnswer;
  }
  CString SavePath(CWnd*, LPCWSTR) override { return savePath; }
  int Message(CWnd*, LPCWSTR text, LPCWSTR, UINT) override {
    asked.push_back(text);
    return IDOK;
  }
  std::vector<std::wstring> asked;
  int zipAnswer = 0;
  CString savePath;
};

class RecordingLauncher : public BookLauncher {
public:
  INT_PTR Open(LPCWSTR file, LPCWSTR) override { return OpenShown(file, nullptr, 1); }
  INT_PTR OpenShown(LPCWSTR file, LPCWSTR, int show) override {
    opened.push_back(file);
    shows.push_back(show);
    return 42;
  }
  std::vector<std::wstring> opened;
  std::vector<int> shows;
};

class PageWindow : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    StartGdiplus();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    g_viewerPreferences.PageTurnStepDelay = 2;
    g_viewerPreferences.PageTurnStepTimeout = 2000;
    gInitialFitSingle = 1;
    gInitialFitDouble = 1;
    gScrollSize = 20;
    gFullScreenScroller = 1;
    SetReaderPrompts(&prompts);
    SetBookLauncher(&launcher);
  }
  void TearDown() override {
    Close();
    SetReaderPrompts(nullptr);
    SetBookLauncher(nullptr);
    g_viewerPreferences = saved;
  }

  // Opens the book in a reader frame of that client size, in view mode mode.
  void Open(const std::string& bytes, int mode = 1, int width = 1000, int height = 800) {
    path = dir.write("book" + std::to_string(++opened) + ".pdf", bytes);
    book = CPDFBook::Create();
    ASSERT_EQ(book->Open(Wide(path).c_str()), 1);
    book->SetViewMode(mode);
    frame = new CFullScreenFrame;
    RECT rect = {0, 0, width, height};
    ASSERT_TRUE(frame->Create(nullptr, book, L"Reader", WS_POPUP | WS_VISIBLE, 0, rect));
    window = static_cast<CFullScreenWnd*>(frame->GetPageWindow());
    ASSERT_NE(static_cast<CWnd*>(window), static_cast<CWnd*>(frame));
    window->UpdateWindow();
    Pump();
  }
  void Close() {
    if (frame && frame->m_hWnd) frame->DestroyWindow();  // the frame deletes itself
    frame = nullptr;
    window = nullptr;
    Pump();
    delete book;
    book = nullptr;
  }
  void Command(UINT id) {
    window->SendMessage(WM_COMMAND, id, 0);
    Pump();
  }
  RecordingCmdUI Update(UINT id) {
    RecordingCmdUI ui;
    ui.m_nID = id;
    window->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    return ui;
  }
  int FitZoom(int kind) { return book->GetFitZoom(book->GetCurrentPage(), kind); }
  kvgui::Image Shot(const wchar_t* name) {
    // The pages' images rendered first, as a reader waits for them.
    for (int round = 0; round < 50 && book && book->IsOpen(); ++round) {
      book->WaitRenderIdle();
      Pump();
      window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      if (book->GetPaintRequestCount() == 0) break;
    }
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    kvgui::Image image;
    EXPECT_TRUE(kvgui::Capture(window->m_hWnd, true, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
    return image;
  }

  PageWindowTestApp app;
  kv::settings::ViewerPreferenceRecord saved;
  TestTempDir dir;
  std::string path;
  int opened = 0;
  CPDFBook* book = nullptr;
  CFullScreenFrame* frame = nullptr;
  CFullScreenWnd* window = nullptr;
  RecordingPrompts prompts;
  RecordingLauncher launcher;
};

TEST_F(PageWindow, ScrollLimitsAndTheFitABookOpensWith) {
  Open(ColouredBook(4, 600, 800));
  EXPECT_EQ(window->fitMode, 1);
  // The page fits: whatever is asked, the origin.
  window->ScrollTo(300, 200);
  EXPECT_EQ(window->scrollX, 0);
  EXPECT_EQ(window->scrollY, 0);

  window->ZoomTo(400);
  const SIZE laid = book->GetLaidOutSize();
  ASSERT_GT(laid.cx, window->clientWidth);
  window->ScrollTo(1 << 30, 1 << 30);
  EXPECT_EQ(window->scrollX, laid.cx - window->clientWidth);
  EXPECT_EQ(window->scrollY, laid.cy - window->clientHeight);
  // With a scroll bar the layout counts one pixel less.
  CFullScreenScrollBar bar(window);
  ASSERT_TRUE(bar.CreateBar(frame, 77));
  window->scrollBar = &bar;
  window->ScrollTo(0, 1 << 30);
  EXPECT_EQ(window->scrollY, laid.cy - 1 - window->clientHeight);
  window->scrollBar = nullptr;
  bar.DestroyWindow();

  // The same position again tells no layer.
  int told = 0;
  window->stack.layers.push_back(new ScrollCountingLayer(&told));
  window->ScrollTo(window->scrollX, window->scrollY - 10);
  EXPECT_EQ(told, 1);
  window->ScrollTo(window->scrollX, window->scrollY);
  EXPECT_EQ(told, 1);

  // Queries: 2049 and 2050 whole, 2048 packed, 2051 the zoom.
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookQueryScrollX, 0), window->scrollX);
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookQueryScrollY, 0), window->scrollY);
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookQueryScroll, 0) & 0xFFFF, window->scrollX & 0xFFFF);
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookQueryZoom, 0), 400);
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookAttached, 0), 1);

  // A zoom percent in the preferences opens the book at that zoom, fit mode 0.
  gInitialFitSingle = 150;
  window->SetBook(book);
  EXPECT_EQ(window->GetZoomPercent(), 150);
  EXPECT_EQ(window->fitMode, 0);
  // Without a book the position is answered all the same.
  window->SetBook(nullptr);
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookQueryScrollY, 0), window->scrollY);
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookQueryZoom, 0), 0);
}

TEST_F(PageWindow, CommandsFitZoomAndLayouts) {
  Open(ColouredBook(6, 600, 800));
  const int width = FitZoom(2), height = FitZoom(3);
  const int page = std::min(width, height);
  ASSERT_LT(height, width);  // a portrait page in a landscape window

  Command(32775);  // "100%" is fit page
  EXPECT_EQ(window->fitMode, 1);
  EXPECT_EQ(window->GetZoomPercent(), page);
  Command(32778);  // "200%" twice that
  EXPECT_EQ(window->fitMode, 0);
  EXPECT_EQ(window->GetZoomPercent(), 2 * page);

  Command(32823);  // Fit Width, then again: the zoom stays and the mode clears
  EXPECT_EQ(window->fitMode, 2);
  EXPECT_EQ(window->GetZoomPercent(), width);
  EXPECT_EQ(Update(32823).checked, 1);
  Command(32823);
  EXPECT_EQ(window->fitMode, 0);
  EXPECT_EQ(window->GetZoomPercent(), width);
  EXPECT_EQ(Update(32823).checked, 0);

  window->ZoomTo(width - 1);  // zoom in lands on fit width
  Command(32786);
  EXPECT_EQ(window->GetZoomPercent(), width);
  EXPECT_EQ(window->fitMode, 2);

  Command(32804);  // two pages, then tool command 902: single pages at fit width
  EXPECT_EQ(book->GetViewMode(), 2);
  EXPECT_EQ(Update(32804).checked, 1);
  Command(902);
  EXPECT_EQ(book->GetViewMode(), 1);
  EXPECT_EQ(window->GetZoomPercent(), FitZoom(2));
  EXPECT_EQ(window->fitMode, 0);

  Command(32814);
  EXPECT_EQ(book->GetViewRotation(), 90);
  Command(32815);
  Command(32815);
  EXPECT_EQ(book->GetViewRotation(), 270);
  Command(32814);

  // Step scrolls on a layout that fits turn pages: right and up forward, left back.
  Command(32779);
  ASSERT_EQ(window->fitMode, 1);
  if (book->GetPageTurnMode()) Command(32813);  // without the curl, for the count
  const int start = book->GetCurrentPage();
  Command(32781);
  EXPECT_EQ(book->GetCurrentPage(), start + 1);
  Command(32782);
  EXPECT_EQ(book->GetCurrentPage(), start + 2);
  Command(32780);
  EXPECT_EQ(book->GetCurrentPage(), start + 1);

  // Update rules: Save only with changes, Animation only in page modes.
  EXPECT_FALSE(Update(57603).enabled);
  EXPECT_TRUE(Update(32813).enabled);
  Command(32859);
  EXPECT_EQ(book->GetViewMode(), 3);
  EXPECT_FALSE(Update(32813).enabled);
  const int mode = book->GetPageTurnMode();
  Command(32813);  // does nothing in the continuous modes
  EXPECT_EQ(book->GetPageTurnMode(), mode);
  EXPECT_EQ(Update(32842).checked, 1);

  // The zoom-in tool zooms once and leaves the hand; Esc leaves the text tool.
  Command(32803);
  Command(32779);
  const int zoom = window->GetZoomPercent();
  Command(32826);
  EXPECT_EQ(window->stack.toolId, 32826);
  // The tool's band ends at the release waiting in the queue: a click.
  window->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(window->clientWidth / 2, window->clientHeight / 2));
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                      MAKELPARAM(window->clientWidth / 2, window->clientHeight / 2));
  Pump();
  EXPECT_GT(window->GetZoomPercent(), zoom);
  EXPECT_EQ(window->stack.toolId, 32842);
  Command(32840);
  EXPECT_EQ(window->stack.toolId, 32840);
  MSG escape = {window->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  EXPECT_TRUE(window->PreTranslateMessage(&escape));
  EXPECT_EQ(window->stack.toolId, 32842);
}

TEST_F(PageWindow, TheSlideShowTurnsStopsAndWraps) {
  Open(ColouredBook(3, 300, 400));
  if (book->GetPageTurnMode()) Command(32813);
  gSlideShowInterval = 60;
  gSlideShowRepeat = 0;
  Command(32818);
  EXPECT_EQ(Update(32818).checked, 1);
  Pump(700);
  EXPECT_EQ(book->GetCurrentPage(), 3);
  EXPECT_EQ(window->slideTimer, 0u);  // stopped at the end
  EXPECT_EQ(Update(32818).checked, 0);

  gSlideShowRepeat = 1;
  Command(32818);
  for (const DWORD start = GetTickCount(); book->GetCurrentPage() != 1 && GetTickCount() - start < 2000;)
    Pump(10);
  EXPECT_EQ(book->GetCurrentPage(), 1);  // the page after the last is the first
  EXPECT_NE(window->slideTimer, 0u);
  Command(32818);
  EXPECT_EQ(window->slideTimer, 0u);
}

TEST_F(PageWindow, PagesAsDrawnAndScrollsThatRepaintOnlyTheStrip) {
  Open(ColouredBook(4, 600, 800));
  kvgui::Image image = Shot(L"reader_page_fit.png");
  // The square in the middle of the page, in page 1's colour.
  const uint32_t square = image.At(image.width / 2, image.height / 2);
  EXPECT_NEAR(int((square >> 16) & 0xFF), Red(1), 3);
  EXPECT_NEAR(int((square >> 8) & 0xFF), Green(1), 3);

  window->ZoomTo(200);
  window->UpdateWindow();
  book->WaitRenderIdle();
  Pump(50);
  window->UpdateWindow();
  if (!window->repaintOnScroll) {
    window->ScrollTo(window->scrollX, window->scrollY + 20);
    window->UpdateWindow();
    EXPECT_EQ(window->lastPaintArea, 20LL * window->clientWidth);
  }
  Shot(L"reader_page_200.png");

  // The hand drags the page with the pointer: the moves and the release wait in the queue.
  const int fromX = window->scrollX, fromY = window->scrollY;
  window->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(350, 360));
  window->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 330));
  window->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 330));
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 400));
  EXPECT_EQ(window->scrollX, fromX + 100);
  EXPECT_EQ(window->scrollY, fromY + 70);

  // Windows 6.1 repaints the whole window instead of moving its pixels.
  book->WaitRenderIdle();
  Pump(50);
  window->UpdateWindow();
  window->repaintOnScroll = true;
  window->ScrollTo(window->scrollX, window->scrollY + 20);
  window->UpdateWindow();
  EXPECT_EQ(window->lastPaintArea, 1LL * window->clientWidth * window->clientHeight);
  window->repaintOnScroll = false;

  // A modal popup over the reader dims the page to black at alpha 0xB2, and its end undims it.
  Command(32779);
  window->SendMessage(kBookNotifyMessage, 198, 0);
  EXPECT_FALSE(frame->IsWindowEnabled());
  image = Shot(L"reader_page_dimmed.png");
  const uint32_t dim = image.At(image.width / 2, image.height / 2);
  EXPECT_NEAR(int((dim >> 16) & 0xFF), Red(1) * 0x4D / 255, 4);
  EXPECT_NEAR(int((dim >> 8) & 0xFF), Green(1) * 0x4D / 255, 4);
  window->SendMessage(kBookNotifyMessage, 197, 0);
  EXPECT_TRUE(frame->IsWindowEnabled());
  image = Shot(L"reader_page_undimmed.png");
  EXPECT_EQ(image.At(image.width / 2, image.height / 2), square);

  // A document that does not open leaves an empty window that still answers.
  const CString missing = Wide(dir.path("missing.pdf")).c_str();
  EXPECT_EQ(window->SendMessage(kReaderOpenDocument, 0, reinterpret_cast<LPARAM>(&missing)), 1);
  EXPECT_FALSE(book->IsOpen());
  EXPECT_EQ(app.boxes.size(), 1u);  // the book says it could not open the file
  Shot(L"reader_page_closed.png");
  EXPECT_EQ(window->SendMessage(kBookNotifyMessage, kBookQueryScrollX, 0), window->scrollX);
  Command(32786);
  Command(32772);
}

TEST_F(PageWindow, TheCornerDragTurnsTheSpreadWithTheCurl) {
  Open(ColouredBook(10, 300, 400), 2);
  ASSERT_EQ(book->GetViewMode(), 2);
  ASSERT_NE(book->GetPageTurnMode(), 0);  // the reader switched the animation on
  Shot(L"reader_spread_before.png");
  const int first = book->GetCurrentPage();
  // The next handle, drawn at the right page's lower corner by the paint.
  const RECT handle = Internals(book).nextHandleRect;
  ASSERT_LT(handle.left, handle.right);
  const POINT corner = {(handle.left + handle.right) / 2 - window->scrollX,
                        (handle.top + handle.bottom) / 2 - window->scrollY};
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
  ASSERT_TRUE(book->IsTurningPage());
  for (int step = 1; step <= 6; ++step) {
    window->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(corner.x - step * 40, corner.y - step * 5));
    Pump();
  }
  Shot(L"reader_spread_mid_drag.png");
  window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(corner.x - 400, corner.y - 40));
  Pump(100);
  EXPECT_FALSE(book->IsTurningPage());
  EXPECT_GT(book->GetCurrentPage(), first);
  Shot(L"reader_spread_after.png");
}

TEST_F(PageWindow, ChaptersDecideTheNoticeButton) {
  const std::string skin = dir.path("skin");
  CreateDirectoryW(Wide(skin).c_str(), nullptr);
  CreateDirectoryW(Wide(skin + "/ch1").c_str(), nullptr);
  std::ofstream(skin + "/config.xml")
      << "<dorvan><toc_list><toc launcherList=\"true\" page=\"1\" endPage=\"20\"/>"
         "<toc launcherList=\"false\" page=\"60\" endPage=\"70\"/>"
         "<toc launcherList=\"true\" page=\"21\" endPage=\"40\"/></toc_list></dorvan>";
  const CString savedFolder = gSkinFolder;
  gSkinFolder = Wide(skin).c_str();
  Open(ColouredBook(50, 200, 200));
  EXPECT_TRUE(window->LoadChapterRanges());
  EXPECT_EQ(window->chapterRanges.size(), 2u);
  EXPECT_TRUE(window->IsChapterAvailable(1));
  EXPECT_TRUE(window->IsChapterAvailable(20));
  EXPECT_FALSE(window->IsChapterAvailable(21));
  EXPECT_FALSE(window->IsChapterAvailable(40));
  EXPECT_TRUE(window->IsChapterAvailable(50));

  window->UpdateNoticeButton(25);
  bool notice = false;
  for (CScrollerDlg* button : window->overlayButtons)
    notice = notice || (button && button->m_commandId == 40207);
  EXPECT_TRUE(notice);
  Command(40207);
  ASSERT_FALSE(prompts.asked.empty());
  EXPECT_EQ(prompts.asked.back(), L"The chapter is not copied.");
  window->UpdateNoticeButton(10);
  notice = false;
  for (CScrollerDlg* button : window->overlayButtons)
    notice = notice || (button && button->m_commandId == 40207);
  EXPECT_FALSE(notice);

  // Garbage and a flood of entries: no ranges, or as many as a config holds.
  std::ofstream(skin + "/config.xml") << "<dorvan><toc_list><toc";
  EXPECT_FALSE(window->LoadChapterRanges());
  {
    std::ofstream flood(skin + "/config.xml");
    flood << "<dorvan><toc_list>";
    for (int i = 0; i < 100000; ++i)
      flood << "<toc launcherList=\"true\" page=\"" << i << "\" endPage=\"9\"/>";
    flood << "</toc_list></dorvan>";
  }
  EXPECT_TRUE(window->LoadChapterRanges());
  EXPECT_LE(window->chapterRanges.size(), 4096u);
  gSkinFolder = savedFolder;
}

TEST_F(PageWindow, LinksOpenDocumentsAndRefusePrograms) {
  Open(ColouredBook(
      2, 300, 400,
      {"<< /S /Launch /F (notes.pdf) >>", "<< /S /Launch /F (setup.exe) >>", "<< /S /Launch /F (pack.zip) >>",
       "<< /S /Launch /F (page.html) >>", "<< /S /Named /N /tavro_unknown >>"}));
  // The launched files lie beside the book (the link layer refuses chapters that are not there).
  for (const char* name : {"notes.pdf", "setup.exe", "pack.zip", "page.html"}) dir.write(name, "x");
  PdfLinkList* links = book->GetPageLinks(1);
  ASSERT_TRUE(links);
  auto run = [&](int index) {
    return window->SendMessage(kBookNotifyMessage, kBookHostAction,
                               reinterpret_cast<LPARAM>(links->getLink(index)->getAction()));
  };
  EXPECT_EQ(run(0), 1);
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_NE(launcher.opened[0].find(L"notes.pdf"), std::wstring::npos);
  EXPECT_EQ(run(1), 1);  // a program: refused, with the message
  EXPECT_EQ(launcher.opened.size(), 1u);
  ASSERT_FALSE(prompts.asked.empty());
  EXPECT_EQ(prompts.asked.back().rfind(L"ERROR(5): Fail to open (", 0), 0u);
  prompts.zipAnswer = 0;  // the zip question closed without a choice
  EXPECT_EQ(run(2), 1);
  EXPECT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(prompts.asked.back().rfind(L"zip:", 0), 0u);
  prompts.zipAnswer = 1;
  run(2);
  EXPECT_EQ(launcher.opened.size(), 2u);
  run(3);
  ASSERT_EQ(launcher.shows.size(), 3u);
  EXPECT_EQ(launcher.shows.back(), 3);  // a web page maximised
  EXPECT_EQ(run(4), 0);                 // an unknown named action
}

TEST_F(PageWindow, TheSkinsPopupButtonsSitWhereTheySayAndSendTheirCommands) {
  skintest::SkinGlobalsKept kept;
  skintest::Folder skin;
  gSkinFolder = skin.path.c_str();
  const std::string plus = skintest::Bmp(40, 40, 1), next = skintest::Bmp(30, 30, 2);
  skintest::WriteBytes(skin / skintest::DigestName(plus), plus);
  skintest::WriteBytes(skin / skintest::DigestName(next), next);
  const std::string plusName = skintest::Narrow(skintest::DigestName(plus));
  const std::string nextName = skintest::Narrow(skintest::DigestName(next));
  // The frame's title names the sub-skin; the third section has no picture and ends the list.
  std::string file = "[PopupButton-01]\r\nCmd=ZOOM_IN\r\nImg=" + plusName + "\r\nPos=LB,2,2\r\n";
  file += "[PopupButton-02]\r\nCmd=goto_next\r\nImg=" + nextName + "\r\n";
  file += "[PopupButton-03]\r\nCmd=FIT_TO_PAGE\r\n";
  file += "[PopupButton-04]\r\nCmd=ZOOM_OUT\r\nImg=" + plusName + "\r\nPos=CM\r\n";
  skintest::WriteBytes(skin / L"Reader", file);
  Open(ColouredBook(4, 600, 800));
  ASSERT_EQ(window->overlayButtons.size(), 2u);
  CRect client, zoomIn, nextPage;
  window->GetClientRect(&client);
  window->ClientToScreen(&client);
  window->overlayButtons[0]->GetWindowRect(&zoomIn);
  window->overlayButtons[1]->GetWindowRect(&nextPage);
  EXPECT_EQ(zoomIn.left, client.left);  // "LB": the offsets take no part
  EXPECT_EQ(zoomIn.bottom, client.bottom);
  EXPECT_EQ(nextPage.right, client.right);  // no "Pos": the top-right corner
  EXPECT_EQ(nextPage.top, client.top);
  EXPECT_EQ(window->overlayButtons[1]->m_commandId, 32772);

  const int zoom = window->GetZoomPercent();
  window->overlayButtons[0]->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  window->overlayButtons[0]->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  EXPECT_GT(window->GetZoomPercent(), zoom);  // "ZOOM_IN" zooms
}

TEST_F(PageWindow, FiftyWindowsLeaveNoObjectsBehind) {
  const std::string bytes = ColouredBook(2, 300, 400);
  unsigned long gdi = 0, user = 0;
  for (int round = 0; round < 50; ++round) {
    Open(bytes);
    Close();
    if (round == 0) {
      gdi = GdiObjectCount();
      user = UserObjectCount();
    }
  }
  EXPECT_EQ(GdiObjectCount(), gdi);
  EXPECT_EQ(UserObjectCount(), user);
}

}  // namespace pagewindowtest
