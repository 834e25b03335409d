// The reader frame under Wine, with recording bars, panels and dialogs in place of the skinned
// ones: opening with its title and start page, the bars under the pointer in each mode, the keys,
// the notifications, printed pages, the history and the zoom steps, the chapter table of
// config.xml, page-icon requests, panels, companion programs, closing, and fifty frames made and
// closed (screenshot in build/windows/screenshots).
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "GuiHarness.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/RefCountLock.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenWnd.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/ConfigTocScan.h"
#include "reader/skin/CHoverButton.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/AppGlobals.h"
#include "tests/support/GdiObjectCount.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace readerframetest {

// Answers message boxes at once with IDOK and keeps their texts in boxes, so no modal loop can
// hold up a test run.
class FrameTestApp : public CWinApp {
public:
  FrameTestApp() : CWinApp(L"Kaviro Reader Frame Tests") {}
  int DoMessageBox(LPCWSTR prompt, UINT, UINT) override {
    // A null prompt is kept as an empty text, because a std::wstring cannot be built from a null
    // pointer.
    boxes.push_back(prompt ? prompt : L"");
    return IDOK;
  }
  std::vector<std::wstring> boxes;
};

// Drains this thread's message queue at least once. With ms at 0 the unsigned comparison at the
// end is false at once, so there is a single pass; with a time it polls again about every 5 ms,
// which lets timers fire and posted messages arrive. Pump(1300), for example, outlasts a timer of
// 1000 ms.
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

// Widens byte by byte and turns slashes into backslashes for the Windows file calls. This holds
// for ASCII text only, so names given to the temporary folder must stay ASCII.
std::wstring Wide(const std::string& text) {
  std::wstring wide(text.begin(), text.end());
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

// pages of 600 x 800 points, each with a square of its own grey; nums is the /PageLabels number
// tree's array (empty: no labels).
std::string LabelledBook(int pages, const std::string& nums) {
  // The references count on objects being numbered from 1 in list order: 1 is the catalog, 2 the
  // page tree, then the pages, then their contents. With two pages, objects 3 and 4 are the pages
  // and 5 and 6 their contents, so a new object may only go at the end of the list.
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  if (!nums.empty()) catalog += " /PageLabels << /Nums [" + nums + "] >>";
  std::vector<std::string> objects = {
      catalog + " >>", "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"};
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " +
                      std::to_string(3 + pages + i) + " 0 R >>");
  for (int i = 0; i < pages; ++i) {
    char content[96];
    // The grey runs from 0.2 to just under 0.8, so the square stands out from white paper and from
    // black: of four pages the first gets 0.200 and the last 0.650.
    snprintf(content, sizeof content, "%.3f g 150 200 300 400 re f", 0.2 + 0.6 * i / std::max(pages, 1));
    objects.push_back(streamObject(content));
  }
  return makePdf(objects);
}

std::wstring W(const CString& text) { return static_cast<LPCWSTR>(text); }

// Owned popups that stand for the skinned bars and panels, recording what the frame asks.
std::vector<std::wstring>* gLog = nullptr;
// Lines are dropped while gLog is null. The fixture points it at its own log for the length of one
// test and clears it again, because that log dies with the fixture.
void Log(const std::wstring& line) {
  if (gLog) gLog->push_back(line);
}

// The popup is made without WS_VISIBLE, so whenever a test finds a bar or panel visible, it was
// shown after its creation. FALSE means that no window was made.
BOOL MakePopup(CWnd* wnd, CWnd* owner, int width, int height) {
  return wnd->CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, width, height),
                       owner, 0);
}

class TopBarDouble : public CFullScreenTool {
public:
  // The height of 60 decides where the pointer tests split the band, at 30. The width of 800
  // differs from the frame's 1000 on purpose, so that stretching to full width can be seen.
  BOOL CreateBar(CWnd* frame) override { return MakePopup(this, frame, 800, 60); }
};

class BottomBarDouble : public CFullScreenBottomTool {
public:
  // 102 is the expanded height that the mode 3 checks expect to get back after the bar was
  // collapsed to its handle.
  BOOL CreateBar(CWnd* frame) override { return MakePopup(this, frame, 600, 102); }
  // Pictures are appended, so back() is the one set last.
  void SetBackgroundImage(const CString& path) override { images.push_back(static_cast<LPCWSTR>(path)); }
  // The three values are joined into one string for comparing: page 4 of 6 without a label reads
  // "|4|6".
  void ShowPageDisplay(const CString& label, int page, int count) override {
    display = std::wstring(static_cast<LPCWSTR>(label)) + L"|" + std::to_wstring(page) + L"|" +
              std::to_wstring(count);
  }
  bool HasPageBox() override { return true; }
  // Tests type a page by setting pageBox before they send the goto command 32801.
  CString GetPageBoxText() override { return pageBox.c_str(); }
  // Writes the same field that GetPageBoxText reads, so a test sees when the frame replaces a
  // refused entry with the label of the page shown.
  void SetPageBoxText(const CString& text) override { pageBox = static_cast<LPCWSTR>(text); }
  void SetPageValue(int page) override { pageValue = page; }
  bool HasZoomBox() override { return true; }
  CString GetZoomBoxText() override { return zoomBox.c_str(); }
  // Kept apart from zoomBox: zoomBox is what the user typed, zoomText what the frame wrote back.
  void SetZoomText(const CString& text) override { zoomText = static_cast<LPCWSTR>(text); }
  void SetChapterTable(const std::vector<std::wstring>& table) override { chapters = table; }
  // A fixed text, so that the search panel's log line "search text volcano" proves the text came
  // from the bar.
  CString GetSearchText() override { return L"volcano"; }
  std::vector<std::wstring> images;
  std::wstring display, pageBox, zoomBox, zoomText;
  std::vector<std::wstring> chapters;
  int pageValue = 0;
};

// A panel that writes each call to the log instead of acting on it. The lines carry the kind as a
// number, so panels can be told apart.
class PanelDouble : public CFullScreenPanel {
public:
  explicit PanelDouble(int kind) : kind(kind) {}
  void SetBook(CPDFBook* book) override {
    Log(L"panel " + std::to_wstring(kind) + (book ? L" book" : L" no book"));
  }
  void SetStartSearch(const CString& text, int) override { Log(L"start search " + W(text)); }
  void SetSearchText(const CString& text) override { Log(L"search text " + W(text)); }
  int kind;
};

// Supplies the frame's bars, panels, dialogs and program starts. Each call that would open a
// dialog or leave the process only writes a log line and returns a value the test has set, so
// tests steer the frame through the fields below and check it through the log.
class RecordingParts : public ReaderFrameParts {
public:
  CFullScreenTool* MakeTopBar(CFullScreenFrame*, const CString&, int) override {
    return bars ? new TopBarDouble : nullptr;
  }
  CFullScreenBottomTool* MakeBottomBar(CFullScreenFrame*, const CString&, int) override {
    if (!bars) return nullptr;
    // The latest bottom bar is remembered so that tests can read what it recorded. It is not
    // deleted here, and the pointer is to be used only while the frame that asked for the bar is
    // open.
    bottom = new BottomBarDouble;
    return bottom;
  }
  CFullScreenPanel* MakePanel(CFullScreenFrame* frame, kv::reader::ReaderPanelKind kind) override {
    auto* panel = new PanelDouble(static_cast<int>(kind));
    // A panel without a window is deleted and reported as null, before the "panel made" line, so
    // that line stands only for panels whose window exists.
    if (!MakePopup(panel, frame, 250, 200)) {
      delete panel;
      return nullptr;
    }
    Log(L"panel made " + std::to_wstring(static_cast<int>(kind)));
    return panel;
  }
  void RunSaveProgress(CFullScreenFrame*, CPDFBook* book) override {
    Log(book ? L"progress" : L"progress, no book");
  }
  int CloseQuestion(CFullScreenFrame*) override {
    Log(L"close?");
    return closeAnswer;
  }
  // Text and title share a line, split by a bar. A message without a title therefore ends in the
  // bar, as in "Windows 7 required.|".
  int Message(CWnd*, const CString& text, const CString& title) override {
    Log(W(text) + L"|" + W(title));
    return IDOK;
  }
  int LibraryMessage(const CString& text) override {
    Log(L"library " + W(text));
    return IDOK;
  }
  // Nothing is started. The log line holds file, parameters and directory in that order, and an
  // empty part still keeps its bar.
  INT_PTR StartProgram(HWND, const CString& file, const CString& parameters,
                       const CString& directory) override {
    Log(L"start " + W(file) + L"|" + W(parameters) + L"|" + W(directory));
    return startResult;
  }
  // Returns whatever the test put in found: null for a program that is not running, a window for
  // one that is. The class name is ignored and a null title is logged as empty.
  HWND FindProgramWindow(LPCWSTR, LPCWSTR title) override {
    Log(L"find " + std::wstring(title ? title : L""));
    return found;
  }
  void OpenAddress(const CString& address) override { Log(L"open " + W(address)); }

  bool bars = true;
  BottomBarDouble* bottom = nullptr;
  // 0 keeps the reader open. IDCANCEL and IDOK both let it close, and the closing test expects the
  // "progress" line after IDOK.
  int closeAnswer = IDCANCEL;
  // Follows the ShellExecute convention, where values above 32 mean success; a test sets 2 to make
  // a start fail.
  INT_PTR startResult = 42;
  HWND found = nullptr;
};

// The window that opened the reader, recording the codes and commands it hears.
class OwnerWindow : public CWnd {
public:
  // Records first and then passes the message on, so the window still behaves like a plain one.
  // Only the code in wParam is kept for book notifications, and only the low word, the command id,
  // for WM_COMMAND.
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == kBookNotifyMessage) heard.push_back(static_cast<int>(w));
    if (message == WM_COMMAND) commands.push_back(LOWORD(w));
    return CWnd::WindowProc(message, w, l);
  }
  std::vector<int> heard;
  std::vector<int> commands;
};

// A frame whose page window cannot be made.
class FailingFrame : public CFullScreenFrame {
protected:
  // Forces the failure path of Create, which otherwise would need a real shortage of windows to be
  // reached.
  BOOL CreatePageWindowChild() override { return FALSE; }
};

// Builds the surroundings of a reader for each test: preferences, globals, a temporary folder and
// the recording parts. A test calls OpenBook, then Open, and calls Close before it opens another
// book, because book and frame are plain pointers that the next call overwrites.
class ReaderFrame : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    // GDI+ is started once for the whole process. The token is static, so later tests find it set
    // and skip the start.
    static ULONG_PTR token = 0;
    if (!token) {
      Gdiplus::GdiplusStartupInput input;
      Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The preferences are copied whole and put back in TearDown. The fixed values make results
    // independent of the machine, and the short step delay lets a page turn finish within the
    // waits used by the tests.
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    g_viewerPreferences.PageTurnStepDelay = 2;
    g_viewerPreferences.PageTurnStepTimeout = 2000;
    gInitialFitSingle = 1;
    gInitialFitDouble = 1;
    gStartPage = 0;
    gInitialSearchText.Empty();
    savedApp = gReaderApp;
    gReaderApp.hasApplication = true;
    gReaderApp.textbookTitle = L"Science 3";
    savedSkinFolder = gSkinFolder;
    // The temporary folder serves as skin folder too and holds no skin home page, so the home page
    // command takes its fallback.
    gSkinFolder = Wide(dir.path()).c_str();
    gLog = &log;
    // Must come before any frame is made, since the frame gets its bars from the parts while it is
    // being created.
    SetReaderFrameParts(&parts);
  }
  void TearDown() override {
    // Closing comes first, while the parts, the log and the changed globals are still in place for
    // whatever the frame asks on its way out.
    Close();
    SetReaderFrameParts(nullptr);
    gLog = nullptr;
    gReaderApp = savedApp;
    gSkinFolder = savedSkinFolder;
    g_viewerPreferences = saved;
    gStartPage = 0;
    // A failed ASSERT leaves a test early, and the main window may then be a local that no longer
    // exists.
    app.m_pMainWnd = nullptr;
    // The owner goes after the frame, because Windows destroys owned and child windows together
    // with their owner.
    if (owner.m_hWnd) owner.DestroyWindow();
  }

  // Writes the bytes to the temporary folder and opens them. An ASSERT in here leaves only this
  // helper, not the calling test; book is already set by then, so Close still deletes it.
  void OpenBook(const std::string& bytes, const char* name = "book.pdf") {
    const std::string path = dir.write(name, bytes);
    book = CPDFBook::Create();
    ASSERT_EQ(book->Open(Wide(path).c_str()), 1);
    book->SetViewMode(1);
  }
  // A frame of that mode over the book; embedded frames get an owner window.
  void Open(int mode = 1, int embedded = 0, DWORD style = WS_POPUP | WS_VISIBLE,
            CFullScreenFrame* made = nullptr) {
    // When a ready-made frame is passed, embedded no longer reaches a constructor and only decides
    // whether there is an owner window.
    frame = made ? made : new CFullScreenFrame(embedded);
    // Mode, alignments and flags are set before Create, as they decide which bars are made: mode 1
    // gets both, mode 3 only the bottom one and mode 4 none.
    frame->m_nMode = mode;
    if (mode == 1) {
      frame->m_nTopAlign = 2;
      frame->m_nBottomAlign = 4;
      frame->m_bFullWidthBars = 1;
    } else if (mode == 3) {
      frame->m_nTopAlign = 2;
      frame->m_nBottomAlign = 4;
      frame->m_bTopWanted = 0;
    } else if (mode == 4) {
      frame->m_bTopSlides = 0;
      frame->m_nTopAlign = 0;
    }
    // Lets the end of the reader also end the program. The effect shows only in tests that give
    // app a main window to post to.
    frame->m_bEndsApplication = true;
    CWnd* ownerWnd = nullptr;
    if (embedded || (style & WS_CHILD)) {
      // The owner is made once and kept for later frames of the same test, so its recorded codes
      // pile up until the test clears them.
      if (!owner.m_hWnd) {
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"Owner", WS_OVERLAPPEDWINDOW,
                                   CRect(0, 0, 1000, 800), nullptr, 0));
      }
      ownerWnd = &owner;
    }
    // The pointer positions and edges in the tests rest on this size: a bar at full width is 1000
    // wide and a bottom bar ends at 800.
    const RECT rect = {0, 0, 1000, 800};
    created = frame->Create(ownerWnd, book, L"", style, 0, rect, nullptr);
    if (!created) {
      frame = nullptr;  // it deleted itself
      return;
    }
    // The handle is kept beside the pointer because the frame object deletes itself with its
    // window. IsWindow(hwnd) can still be asked when frame may no longer be touched.
    hwnd = frame->m_hWnd;
    Pump();
  }
  // The window goes first and its left-over messages are handled before the book is deleted, since
  // the frame works on the book until then. It may be called twice or with nothing open: both
  // pointers are cleared, and deleting null does nothing.
  void Close() {
    if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);  // the frame deletes itself
    hwnd = nullptr;
    frame = nullptr;
    Pump();
    delete book;
    book = nullptr;
  }
  // Sends the command directly and then pumps, so that work the frame posts to itself is done
  // before the next check. A frame must be open.
  void Command(UINT id) {
    frame->SendMessage(WM_COMMAND, id, 0);
    Pump();
  }
  // Matches whole lines only and looks through everything logged so far. A test that wants to know
  // what one command did clears the log first.
  bool Logged(const std::wstring& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  FrameTestApp app;
  kv::settings::ViewerPreferenceRecord saved;
  ReaderAppValues savedApp;
  CString savedSkinFolder;
  TestTempDir dir;
  std::vector<std::wstring> log;
  RecordingParts parts;
  OwnerWindow owner;
  CPDFBook* book = nullptr;
  CFullScreenFrame* frame = nullptr;
  HWND hwnd = nullptr;
  BOOL created = FALSE;
};

TEST_F(ReaderFrame, OpensTitledOverTheBookWithTheStartPageOnce) {
  OpenBook(LabelledBook(10, "0 << /S /D /St 5 >>"));
  // Start pages are printed numbers. With labels beginning at 5, printed page 7 is the third page
  // (7 - 5 + 1), which is what the check below expects.
  gStartPage = 7;
  Open();
  ASSERT_TRUE(created);
  Pump(50);
  EXPECT_EQ(kvgui::WindowText(hwnd), L"Science 3 - TextBook");
  EXPECT_EQ(book->GetCurrentPage(), 3);
  EXPECT_EQ(gStartPage, 0);
  // The page window fills the client area.
  RECT client, page;
  frame->GetClientRect(&client);
  frame->GetPageWindow()->GetClientRect(&page);
  EXPECT_EQ(page.right, client.right);
  EXPECT_EQ(page.bottom, client.bottom);
  // The book attached again keeps the page: the start page applied once.
  book->GoToPage(5, true);
  frame->SendMessage(kBookNotifyMessage, kBookAttached, 0);
  Pump(50);
  EXPECT_EQ(book->GetCurrentPage(), 5);
  // Without a textbook title the display name names the reader.
  gReaderApp.textbookTitle.Empty();
  frame->SendMessage(kBookNotifyMessage, kBookAttached, 0);
  EXPECT_EQ(kvgui::WindowText(hwnd), W(book->GetDisplayName()) + L" - TextBook");
  // Zeroed beforehand, so the two minimum sizes can only come from the handler.
  MINMAXINFO info = {};
  frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 870);
  EXPECT_EQ(info.ptMinTrackSize.y, 400);
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Pages are drawn in the background, so the screenshot waits until no paint request is left.
  // Each round lets the renderer finish, handles its messages and repaints; the limit of 50 keeps
  // a stuck request from hanging the test.
  for (int round = 0; round < 50; ++round) {
    book->WaitRenderIdle();
    Pump();
    frame->GetPageWindow()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (book->GetPaintRequestCount() == 0) break;
  }
  kvgui::Image image;
  EXPECT_TRUE(kvgui::Capture(hwnd, true, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\reader-frame-open.png");

  // A start page below the first printed page shows page 1.
  Close();
  OpenBook(LabelledBook(10, "0 << /S /D /St 5 >>"), "second.pdf");
  gStartPage = 2;
  Open();
  Pump(50);
  EXPECT_EQ(book->GetCurrentPage(), 1);
}

TEST_F(ReaderFrame, AFrameWhosePageWindowFailsFailsCreate) {
  OpenBook(LabelledBook(2, ""));
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  app.m_pMainWnd = &main;
  Open(1, 1, WS_POPUP | WS_VISIBLE, new FailingFrame);
  EXPECT_FALSE(created);
  // The program goes on: a reader that never opened does not end it.
  MSG msg;
  // Open returns before its Pump when Create fails, so an exit command posted to the main window
  // would still be waiting in the queue here.
  EXPECT_FALSE(PeekMessageW(&msg, main.m_hWnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  // Cleared before main goes out of scope, because app keeps only a pointer to it.
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

TEST_F(ReaderFrame, TheBarsSlideUnderThePointerInEachMode) {
  OpenBook(LabelledBook(4, ""));
  Open(1);
  ASSERT_TRUE(created);
  ASSERT_NE(frame->m_pTopBar, nullptr);
  ASSERT_NE(frame->m_pBottomBar, nullptr);
  // Alignment 2: the upper half of the band brings the top bar, the lower half takes it away.
  EXPECT_EQ(frame->TrackTopBar(400, 5), 1);
  EXPECT_TRUE(frame->m_pTopBar->IsWindowVisible());
  RECT bar;
  frame->m_pTopBar->GetWindowRect(&bar);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.right - bar.left, 1000);  // full width
  // The bar is 60 high, so its halves meet at 30: the pointer at 5 was in the upper half and 40 is
  // in the lower one.
  EXPECT_EQ(frame->TrackTopBar(400, 40), 0);
  EXPECT_FALSE(frame->m_pTopBar->IsWindowVisible());
  // Alignment 4: the lower half-bar band brings the bottom bar.
  EXPECT_EQ(frame->TrackBottomBar(500, 790), 1);
  EXPECT_TRUE(frame->m_pBottomBar->IsWindowVisible());
  frame->m_pBottomBar->GetWindowRect(&bar);
  EXPECT_EQ(bar.bottom, 800);
  // Half of the 102 pixel bar is 51, which puts the band's upper edge near 749: the pointer at 790
  // was inside it and 300 is far above.
  EXPECT_EQ(frame->TrackBottomBar(500, 300), 0);
  EXPECT_FALSE(frame->m_pBottomBar->IsWindowVisible());
  // Timer 32910 hides the bars a second after it starts.
  frame->ShowTopBar(TRUE);
  // The test starts the timer itself rather than waiting for the pointer to leave. The 1300 ms
  // that follow leave a margin over the 1000 ms.
  frame->SetTimer(kReaderHideBarsTimer, 1000, nullptr);
  Pump(1300);
  EXPECT_EQ(frame->m_bBarsShown, 0);
  Close();

  // Mode 3: the bottom bar stays as a 29-pixel handle, 102 pixels expanded, with its pictures.
  OpenBook(LabelledBook(4, ""), "clip.pdf");
  Open(3);
  ASSERT_TRUE(created);
  EXPECT_EQ(frame->m_pTopBar, nullptr);  // a clip of another kind has no top bar
  ASSERT_NE(parts.bottom, nullptr);
  // FALSE does not hide the bar in this mode but shrinks it to the handle, still resting on the
  // bottom edge: its top is at 771.
  frame->ShowBottomBar(FALSE);
  frame->m_pBottomBar->GetWindowRect(&bar);
  EXPECT_EQ(bar.bottom - bar.top, 29);
  EXPECT_EQ(bar.top, 800 - 29);
  ASSERT_FALSE(parts.bottom->images.empty());
  // Only the end of the path is looked for, as the folder ahead of it differs from run to run.
  EXPECT_NE(parts.bottom->images.back().find(L"Main\\btn_tool_popup_handle.png"), std::wstring::npos);
  frame->ShowBottomBar(TRUE);
  frame->m_pBottomBar->GetWindowRect(&bar);
  EXPECT_EQ(bar.bottom - bar.top, 102);
  EXPECT_EQ(bar.top, 800 - 102);
  // back() is the picture set by the expanding call; the handle's picture stays earlier in the
  // list.
  EXPECT_NE(parts.bottom->images.back().find(L"Main\\btn_tool_popup_nor.png"), std::wstring::npos);
  // In modes 2 to 4 the bottom bar only reports.
  EXPECT_EQ(frame->TrackBottomBar(500, 10), frame->m_bBarsShown);
  Close();

  // Mode 4 has no top bar: tracking reports the flag.
  OpenBook(LabelledBook(4, ""), "popup.pdf");
  Open(4);
  ASSERT_TRUE(created);
  EXPECT_EQ(frame->m_pTopBar, nullptr);
  EXPECT_EQ(frame->m_pBottomBar, nullptr);
  EXPECT_EQ(frame->TrackTopBar(10, 10), 0);
}

TEST_F(ReaderFrame, KeysOfTheReaderAndOfEditControls) {
  // The table is loaded from the running program, so the resource has to be linked into the test
  // itself.
  const HACCEL keys = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129));
  ASSERT_NE(keys, nullptr);
  ACCEL table[64];
  const int count = ::CopyAcceleratorTableW(keys, table, 64);
  std::set<std::tuple<int, int, int>> found;
  // FNOINVERT only concerns menu highlighting and is masked out. A set makes the order of the
  // table irrelevant.
  for (int i = 0; i < count; ++i) found.insert({table[i].fVirt & ~FNOINVERT, table[i].key, table[i].cmd});
  const int plain = FVIRTKEY, ctrl = FVIRTKEY | FCONTROL, shift = FVIRTKEY | FSHIFT, alt = FVIRTKEY | FALT;
  // Each entry holds modifiers, key and command. Note that Ctrl with Page Down shares command
  // 32796 with Home, and Ctrl with Page Up shares 32797 with End.
  const std::set<std::tuple<int, int, int>> expected = {
      {plain, VK_HOME, 32796},   {ctrl, VK_NEXT, 32796},    {plain, VK_END, 32797},
      {ctrl, VK_PRIOR, 32797},   {ctrl, 'C', 57634},        {ctrl, VK_INSERT, 57634},
      {shift, VK_DELETE, 57635}, {ctrl, 'X', 57635},        {plain, VK_DELETE, 32938},
      {ctrl, 'V', 57637},        {shift, VK_INSERT, 57637}, {ctrl, 'A', 57642},
      {alt, VK_BACK, 57643},     {ctrl, 'Z', 57643},        {ctrl, 'N', 57600},
      {ctrl, 'O', 57601},        {ctrl, 'P', 57607},        {ctrl, 'S', 57603},
      {ctrl, 'F', 32808},        {plain, VK_F3, 32810},     {shift, VK_F3, 32811},
      {plain, VK_F6, 57680},     {shift, VK_F6, 57681},     {plain, VK_F9, 33797},
      {plain, VK_F11, 32800},    {plain, VK_NEXT, 32772},   {ctrl, VK_RIGHT, 32772},
      {plain, VK_SPACE, 32772},  {plain, VK_ESCAPE, 32854}, {ctrl, VK_LEFT, 32771},
      {plain, VK_PRIOR, 32771},
  };
  EXPECT_EQ(found, expected);
  ::DestroyAcceleratorTable(keys);

  OpenBook(LabelledBook(6, ""));
  Open();
  ASSERT_TRUE(created);
  CWnd* page = frame->GetPageWindow();
  // Space on the page: the next page.
  const int before = book->GetCurrentPage();
  // The message is handed straight to PreTranslateMessage without passing the queue. TRUE means
  // that the frame used up the key.
  MSG space = {page->m_hWnd, WM_KEYDOWN, VK_SPACE, 0, 0, {0, 0}};
  EXPECT_TRUE(frame->PreTranslateMessage(&space));
  // The turn runs in timed steps, so it gets 300 ms before the page is compared.
  Pump(300);
  EXPECT_GT(book->GetCurrentPage(), before);
  // In an edit control no key of the reader fires.
  CWnd edit;
  ASSERT_TRUE(edit.CreateEx(0, L"Edit", L"12", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), frame, 77));
  edit.SetFocus();
  // Without the focus in the edit control the check would say nothing about it, so that case is
  // reported as a failure instead of being passed over.
  if (::GetFocus() == edit.m_hWnd) {
    const int shown = book->GetCurrentPage();
    MSG home = {edit.m_hWnd, WM_KEYDOWN, VK_HOME, 0, 0, {0, 0}};
    // FALSE leaves the key to the edit control, and the unchanged page shows that no command was
    // sent either.
    EXPECT_FALSE(frame->PreTranslateMessage(&home));
    Pump(100);
    EXPECT_EQ(book->GetCurrentPage(), shown);
  } else {
    ADD_FAILURE() << "the edit control did not take the focus";
  }
  edit.DestroyWindow();
  // Escape with the text tool: the hand tool, then the return command, which asks before closing.
  page->SendMessage(WM_COMMAND, 32840, 0);
  ASSERT_EQ(frame->m_wndPage.stack.toolId, 32840);
  // With this answer the frame survives the return command, so its tool and its window can still
  // be checked.
  parts.closeAnswer = 0;  // the question's close box keeps the reader
  MSG escape = {page->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  EXPECT_TRUE(frame->PreTranslateMessage(&escape));
  Pump(50);
  EXPECT_EQ(frame->m_wndPage.stack.toolId, 32842);
  EXPECT_TRUE(Logged(L"close?"));
  EXPECT_TRUE(::IsWindow(hwnd));
}

TEST_F(ReaderFrame, NotificationsReachTheirTargets) {
  OpenBook(LabelledBook(6, ""));
  Open(1, 1);
  ASSERT_TRUE(created);
  // What the owner hears depends on code and value: 37 is passed on with kDownloadComplete but not
  // with 5. 197 and 198 stay unheard because this frame is a popup; the child frame at the end of
  // the test passes them on.
  const struct {
    WPARAM code;
    LPARAM value;
    int heard;  // the code the owner hears, or 0
  } cases[] = {
      {37, kDownloadComplete, 37},
      {37, 5, 0},
      {513, 0, 513},
      {197, 0, 0},
      {198, 0, 0},
      {99999, -1, 0},
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the comparison covers exactly the codes caused by one message.
    owner.heard.clear();
    EXPECT_EQ(frame->SendMessage(kBookNotifyMessage, c.code, c.value), 1);
    EXPECT_EQ(owner.heard, c.heard ? std::vector<int>{c.heard} : std::vector<int>{}) << c.code;
  }
  // Hostile values: nothing breaks.
  for (WPARAM code : {1, 2, 4, 5, 7, 37, 197, 198, 256, 260, 513})
    for (LPARAM value : {LPARAM(INT_MIN), LPARAM(INT_MAX), LPARAM(-1), LPARAM(0)})
      frame->SendMessage(kBookNotifyMessage, code, value);
  Pump();
  ASSERT_TRUE(::IsWindow(hwnd));
  // Codes 1 and 2 refresh the page display.
  book->GoToPage(4, false);
  frame->SendMessage(kBookNotifyMessage, 2, 4);
  EXPECT_EQ(parts.bottom->display, L"|4|6");
  frame->SendMessage(kBookNotifyMessage, 10450, 0);
  EXPECT_TRUE(Logged(L"library \uC624\uB958"));
  // 19 below 0 closes through the question.
  parts.closeAnswer = IDCANCEL;
  frame->SendMessage(kBookNotifyMessage, 19, 0);
  Pump(50);
  EXPECT_TRUE(::IsWindow(hwnd));
  // The question is answered with IDCANCEL, and that still closes the reader; only 0 would keep
  // it.
  frame->SendMessage(kBookNotifyMessage, 19, -1);
  Pump(100);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_NE(std::find(owner.heard.begin(), owner.heard.end(), kBookFullScreenClosing), owner.heard.end());
  // The frame has deleted itself. With both cleared, the Close that follows only has the book left
  // to delete.
  hwnd = nullptr;
  frame = nullptr;
  Close();

  // 197 and 198 go to the owner of a child frame.
  OpenBook(LabelledBook(2, ""), "child.pdf");
  // WS_CHILD makes Open use the owner window as parent, although the frame is not embedded.
  Open(4, 0, WS_CHILD | WS_VISIBLE);
  ASSERT_TRUE(created);
  owner.heard.clear();
  frame->SendMessage(kBookNotifyMessage, 197, 3);
  frame->SendMessage(kBookNotifyMessage, 198, 3);
  EXPECT_EQ(owner.heard, (std::vector<int>{197, 198}));
}

TEST_F(ReaderFrame, PrintedPagesHistoryAndZoom) {
  // Labels 1 to 10, then 21 to 30.
  OpenBook(LabelledBook(20, "0 << /S /D >> 10 << /S /D /St 21 >>"));
  Open();
  ASSERT_TRUE(created);
  BottomBarDouble* bar = parts.bottom;
  ASSERT_NE(bar, nullptr);
  const std::wstring title = L"\uC624\uB958";
  const std::wstring ask =
      L"\uC815\uD655\uD55C \uD398\uC774\uC9C0 \uBC88\uD638\uB97C \uC785\uB825\uD558\uC138\uC694.\n(";

  // A first goto that finds no page is recorded and shows page 1.
  bar->pageBox = L"15";
  // 15 lies in the gap between the two label ranges, so the message lists both ranges. The goto
  // still leaves one entry, the 0 at the front of the history checked further down.
  Command(32801);
  EXPECT_TRUE(Logged(ask + L"1 ~ 10, 21 ~ 30)|" + title));
  EXPECT_EQ(frame->m_history.Entries().size(), 1u);
  EXPECT_EQ(book->GetCurrentPage(), 1);
  bar->pageBox = L"40";
  // 40 lies beyond all labels, so the message gives one span from the first label to the last, and
  // the history does not grow.
  Command(32801);
  EXPECT_TRUE(Logged(ask + L"1 ~ 30)|" + title));
  EXPECT_EQ(frame->m_history.Entries().size(), 1u);
  EXPECT_EQ(bar->pageBox, L"1");  // the page box gets back the label shown

  bar->pageBox = L"5";
  Command(32801);
  EXPECT_EQ(book->GetCurrentPage(), 5);
  Command(32801);  // the same page adds nothing
  EXPECT_EQ(frame->m_history.Entries().size(), 2u);
  bar->pageBox = L"25";
  Command(32801);
  // Printed page 25 is the fifth label of the second range, which starts on page 11, hence page
  // 15.
  EXPECT_EQ(book->GetCurrentPage(), 15);
  bar->ShowWindow(SW_SHOWNA);  // the history shows pages while the bar is visible
  // Goes back one step in the history 0, 5, 15.
  Command(1201);
  EXPECT_EQ(book->GetCurrentPage(), 5);
  bar->pageBox = L"8";
  Command(32801);
  // A goto made after going back drops the entries ahead: 15 is gone and 8 takes its place.
  EXPECT_EQ(frame->m_history.Entries(), (std::vector<int>{0, 5, 8}));
  log.clear();
  // 8 is the newest entry, so a step forward has nowhere to go and gives the message.
  Command(1202);
  EXPECT_TRUE(
      Logged(L"\uB354 \uC774\uC0C1 \uC774\uB3D9\uD560 \uD398\uC774\uC9C0\uAC00 \uC5C6\uC2B5\uB2C8\uB2E4.|"
             L"\uC774\uB3D9 \uBD88\uAC00"));

  // Zoom steps within 10 and 400; a typed zoom as typed; fit page at most 400.
  bar->zoomValue = 15;
  // Both steps start 5 away from a limit and have to land on it, not beyond it.
  Command(1203);
  EXPECT_EQ(bar->zoomValue, 10);
  EXPECT_EQ(bar->zoomText, L"10 %");
  bar->zoomValue = 395;
  Command(1204);
  EXPECT_EQ(bar->zoomValue, 400);
  bar->zoomBox = L"500";
  Command(6238);
  // The limit of 400 holds for the steps but not for a typed zoom, so 500 stays.
  EXPECT_EQ(bar->zoomValue, 500);
  Command(1206);
  EXPECT_EQ(bar->zoomValue, std::min(book->GetFitZoom(book->GetCurrentPage(), 1), 400));
  // Page boxes of 10 KB or of nothing: the message, no crash.
  bar->pageBox = std::wstring(10240, L'9');
  // Ten thousand digits fit no integer type, so the number must be refused and not merely
  // converted.
  Command(32801);
  bar->pageBox = L"";
  Command(32801);
  EXPECT_TRUE(::IsWindow(hwnd));
}

TEST_F(ReaderFrame, TheChapterTableComesFromConfigXml) {
  OpenBook(LabelledBook(10, "0 << /S /D /St 1 >>"), "Book1.pdf");
  // Written before Open, because the frame reads the table while it opens. The matching list
  // differs from the book's name in case and comes second, so both the comparison and the search
  // past other files are tested.
  std::ofstream(dir.path("config.xml"))
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<dorvan><toc_list filename=\"other.pdf\"><toc label=\"No\" page=\"1\"/></toc_list>"
         "<toc_list filename=\"BOOK1.PDF\">"
         "<toc label=\"One\" page=\"1\"/><toc label=\"Skip\"/>"
         "<toc label=\"Two\" page=\"4\"/><toc page=\"6\"/><toc label=\"Never\" page=\"8\"/>"
         "</toc_list></dorvan>";
  Open();
  ASSERT_TRUE(created);
  Pump(50);
  // Indexed by page number, so ten pages give eleven entries and the first stays empty. "One" runs
  // from page 1 to 3 and "Two" from page 4 on. The entry without a page adds nothing, and neither
  // the one without a label nor "Never" after it changes the table, so "Two" lasts to the end.
  const std::vector<std::wstring> expected = {L"",    L"One", L"One", L"One", L"Two", L"Two",
                                              L"Two", L"Two", L"Two", L"Two", L"Two"};
  EXPECT_EQ(frame->m_chapters, expected);
  EXPECT_EQ(parts.bottom->chapters, expected);
  // The top bar's unit choice: 0x482 turns to the unit's printed page and clears the choice.
  gReaderApp.unitChosen = true;
  gReaderApp.unitPage = 4;
  frame->SendMessage(kReaderGoToTocPage, 0, 0);
  EXPECT_EQ(book->GetCurrentPage(), 4);
  EXPECT_FALSE(gReaderApp.unitChosen);
  // The choice was used up by the message before, so there is no unit left to open.
  EXPECT_EQ(frame->SendMessage(kReaderOpenTocDocument, 2, 0), FALSE);  // no unit chosen
  // A file that is no XML leaves the table as it was.
  std::ofstream(dir.path("config.xml")) << "not < xml";
  // The temporary stream closed the file at the end of its statement, so the broken text is
  // complete on disk when it is read here.
  frame->LoadTableOfContents();
  EXPECT_EQ(frame->m_chapters, expected);
}

// config.xml's bytes scanned give the nodes the system's parser gives, but for the text,
// comments and character data, which are no chapters: for the files the scan reads and for
// those it hands to the parser.
TEST(ReaderFrameConfigXml, TheScanReadsWhatTheParserReads) {
  // This test runs without the fixture, so it sets up COM for the parser itself and releases it at
  // the end.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  TestTempDir dir;
  const std::string list = "<toc_list filename=\"Book.pdf\"><toc label=\"A\" page=\"1\"/></toc_list>";
  // Four notes and six chapters make ten nodes, well above the 3 passed as third argument, so both
  // readers must agree on which of them come back.
  std::string many = "<dorvan><toc_list filename=\"Book.pdf\">";
  for (int i = 0; i < 4; ++i) many += "<note page=\"1\"/>";
  for (int i = 1; i <= 6; ++i)
    many += "<toc label=\"" + std::to_string(i) + "\" page=\"" + std::to_string(i) + "\"/>";
  many += "</toc_list></dorvan>";
  const std::string files[] = {
      "\xEF\xBB\xBF<?xml version='1.0' encoding=\"UTF-8\" standalone='yes' ?>\r\n<dorvan>\r\n"
      " <toc_list filename = 'book.PDF' >\r\n  <toc label='One' page=\"1\"/>\r\n  <toc label=\"Two\" "
      "page='4' />\r\n"
      " </toc_list>\r\n</dorvan>\r\n<!-- after -->\r\n",
      "<dorvan><toc_list filename=\"Book.pdf\">text<!-- a - b --><![CDATA[<x>]]><note page=\"2\"><toc "
      "label=\"inner\"/></note><?toc data?><toc label=\"After\"/></toc_list></dorvan>",
      "<dorvan><toc_list filename=\"Book.pdf\"><toc label=\"a\r\nb\tc\rd\ne\" "
      "page=\"&lt;&amp;&#10;&#13;&#x41;&quot;&apos;&gt;\"/></toc_list></dorvan>",
      "<dorvan><toc_list filename=\"Book.pdf\"><toc label=\"\xEB\x8B\xA8\xEC\x9B\x90 \xF0\x9F\x98\x80\" "
      "page=\" 3 \"/></toc_list></dorvan>",
      "<dorvan><x><toc_list filename=\"Book.pdf\"><toc label=\"deep\"/></toc_list></x><toc_list "
      "filename=\"other.pdf\"><toc label=\"other\"/></toc_list><toc_list filename=\"BOOK.PDF\"><toc "
      "label=\"first\"/></toc_list>" +
          list + "</dorvan>",
      "<dorvan><toc_list filename=\"Book.pdf\"/></dorvan>",
      "<dorvan><toc_list filename=\"other.pdf\"/><toc_list/></dorvan>",
      "<?xml version=\"1.0\"?><dorvan/>",
      "<config>" + list + "</config>",
      many,
      // Files the scan hands to the parser: a document type, another encoding, a namespace.
      "<!DOCTYPE dorvan><dorvan>" + list + "</dorvan>",
      "<?xml version=\"1.0\" encoding=\"euc-kr\"?><dorvan>" + list + "</dorvan>",
      "<dorvan xmlns=\"urn:x\">" + list + "</dorvan>",
      // No XML, whichever reads it.
      "<dorvan>" + list + "<a></b></dorvan>",
      "<dorvan>" + list,
      "<dorvan>" + list + "</dorvan>x",
      "<dorvan><toc_list filename=\"Book.pdf\" filename=\"x\"/></dorvan>",
      "<dorvan>&nbsp;" + list + "</dorvan>",
      "<dorvan><toc_list filename=\"\xC0\xAF\"/></dorvan>",
      "not < xml",
  };
  // The parser's text, comment and character-data nodes ("#text", ...) are no chapters.
  const auto shown = [](const std::vector<kv::reader::TocNode>& nodes) {
    // Flattens the nodes for comparing, as in "toc[A|1] ". An absent attribute shows as "-", which
    // keeps it apart from an empty one: a chapter labelled After without a page gives
    // "toc[After|-] ".
    std::wstring out;
    for (const auto& n : nodes)
      if (n.name[0] != L'#')
        out += n.name + L"[" + (n.label ? *n.label : L"-") + L"|" + (n.page ? *n.page : L"-") + L"] ";
    return out;
  };
  int scanned = 0;
  for (const std::string& bytes : files) {
    const CString file = Wide(dir.write("config.xml", bytes)).c_str();
    std::vector<kv::reader::TocNode> byScan, byParser;
    // Reads the same file twice, once in the default way and once with the parser alone. Result
    // and nodes must agree, also for files that are no XML.
    const bool scanFound = ReadConfigToc(file, L"Book.pdf", 3, &byScan);
    const bool parserFound = ReadConfigToc(file, L"Book.pdf", 3, &byParser, ConfigTocReader::kParserOnly);
    EXPECT_EQ(scanFound, parserFound) << bytes;
    EXPECT_EQ(shown(byScan), shown(byParser)) << bytes;
    std::vector<kv::reader::TocNode> nodes;
    // Asks the scan alone whether it settles the bytes or leaves them to the parser.
    if (kv::reader::ScanConfigToc(bytes, L"Book.pdf", 3, &nodes) != kv::reader::TocScan::kDeferred) ++scanned;
  }
  // Half of the twenty files must be settled by the scan itself. Without this count a scan that
  // handed everything on would pass all the comparisons above.
  EXPECT_EQ(scanned, 10);
  CoUninitialize();
}

TEST_F(ReaderFrame, AFrameWithoutABookDoesNothing) {
  Open();
  ASSERT_TRUE(created);
  // Commands for panels, pages, history, zoom, companion programs and exit. None may reach the
  // parts while there is no book, which the empty log at the end shows.
  for (UINT id : {1099u, 23368u, 23341u, 32864u, 32801u, 1201u, 1202u, 1203u, 1204u, 1206u, 6238u, 916u, 917u,
                  918u, 919u, 921u, 900u, 915u, 57665u})
    Command(id);
  frame->SendMessage(kBookNotifyMessage, kBookAttached, 0);
  frame->SendMessage(kReaderGoToTocPage, 0, 0);
  frame->SendMessage(kReaderZoomEntered, 0, 0);
  EXPECT_EQ(frame->SendMessage(kReaderOpenTocDocument, 1, 0), FALSE);
  Pump();
  EXPECT_TRUE(log.empty()) << (log.empty() ? "" : std::string(log[0].begin(), log[0].end()));
  EXPECT_TRUE(::IsWindow(hwnd));
}

TEST_F(ReaderFrame, PageIconRequestsOfOtherProcesses) {
  OpenBook(LabelledBook(2, ""));
  Open(1, 1);
  ASSERT_TRUE(created);
  const std::wstring text = L"Board|C:\\b1.dat";
  // The size is in bytes, two for each character. It includes the terminator here and leaves it
  // out in the next request; both forms have to be read correctly.
  COPYDATASTRUCT data = {0, static_cast<DWORD>((text.size() + 1) * 2), const_cast<wchar_t*>(text.c_str())};
  frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(frame->m_wndPage.pendingIconKind, 3);
  EXPECT_EQ(W(frame->m_wndPage.pendingIconLabel), L"Board");
  EXPECT_EQ(W(frame->m_wndPage.pendingIconTarget), L"C:\\b1.dat");
  frame->m_wndPage.pendingIconKind = 0;
  const std::wstring bare = L"C:\\b2.dat";
  data.cbData = static_cast<DWORD>(bare.size() * 2);
  data.lpData = const_cast<wchar_t*>(bare.c_str());
  frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  // Without a bar in the text the whole of it is the target, and the label from the first request
  // must not linger.
  EXPECT_EQ(W(frame->m_wndPage.pendingIconLabel), L"");
  EXPECT_EQ(W(frame->m_wndPage.pendingIconTarget), L"C:\\b2.dat");
  // Odd counts and null data are refused.
  frame->m_wndPage.pendingIconKind = 0;
  // 7 bytes cannot hold whole two-byte characters. The next request has an even count but no data,
  // so each refusal is tested by itself.
  data.cbData = 7;
  frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  data.lpData = nullptr;
  data.cbData = 8;
  frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(frame->m_wndPage.pendingIconKind, 0);
  Close();
  // A frame that is not embedded ignores requests.
  OpenBook(LabelledBook(2, ""), "plain.pdf");
  Open(1, 0);
  data.lpData = const_cast<wchar_t*>(text.c_str());
  // A well-formed request, so only the frame not being embedded can be the reason that nothing
  // becomes pending.
  data.cbData = static_cast<DWORD>(text.size() * 2);
  frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(frame->m_wndPage.pendingIconKind, 0);
}

TEST_F(ReaderFrame, PanelsCompanionsAndTheHomePage) {
  OpenBook(LabelledBook(4, ""));
  // Set before Open, as the command line would do it; the first opening of the search panel uses
  // it up.
  gInitialSearchText = L"atom";
  Open();
  ASSERT_TRUE(created);
  // The outline toggles; the bookmark panel is disabled by default.
  Command(23368);
  ASSERT_NE(frame->m_pOutline, nullptr);
  EXPECT_TRUE(frame->m_pOutline->IsWindowVisible());
  // The second command hides the panel but keeps it, so the pointer stays valid.
  Command(23368);
  EXPECT_FALSE(frame->m_pOutline->IsWindowVisible());
  Command(32892);
  EXPECT_EQ(frame->m_pBookmarks, nullptr);
  // "/s:" opens search once with its text; the bar's search text starts the search.
  Command(23341);
  EXPECT_TRUE(Logged(L"start search atom"));
  EXPECT_TRUE(Logged(L"search text volcano"));
  EXPECT_TRUE(gInitialSearchText.IsEmpty());

  // Companion programs: started once, the running one brought forward.
  log.clear();
  Command(900);
  EXPECT_TRUE(Logged(L"start \\TextbookPackage\\TextbookHome.exe||\\TextbookPackage\\"));
  // Any live window will do to stand for the running program; the reader's own is at hand.
  parts.found = hwnd;
  log.clear();
  Command(900);
  // Checks for the prefix "start" only, since looking for the program's window may still be
  // logged.
  EXPECT_FALSE(
      std::any_of(log.begin(), log.end(), [](const std::wstring& l) { return l.rfind(L"start", 0) == 0; }));
  parts.found = nullptr;
  // A failed start of the reference room closes its loading window again.
  parts.startResult = 2;
  Command(915);
  EXPECT_EQ(frame->m_pLoadingWnd, nullptr);
  parts.startResult = 42;
  log.clear();
  Command(919);
  // Exactly one line: the viewer is started without a search for a running one. Its parameters are
  // the quoted path of the document followed by "1 0 3".
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(L"\\PageViewer.exe|\""), std::wstring::npos);
  EXPECT_NE(log[0].find(L"Dictionary\\Dictionary.pdf\" 1 0 3|"), std::wstring::npos);
  // On Windows XP the companions are refused.
  const OSVERSIONINFOW savedVersion = gOsVersion;
  gOsVersion.dwMajorVersion = 5;
  gOsVersion.dwMinorVersion = 1;
  log.clear();
  Command(900);
  Command(917);
  // One message for each of the two commands, with an empty title after the bar.
  EXPECT_EQ(std::count(log.begin(), log.end(), L"Windows 7 required.|"), 2);
  gOsVersion = savedVersion;
  // Without a course document 921 does nothing; 32903 without a skin home page opens string 1004.
  log.clear();
  Command(921);
  EXPECT_TRUE(log.empty());
  Command(32903);
  CString builtIn;
  builtIn.LoadString(1004);
  // Holds whether or not the string is linked into the test program: with an empty string no
  // address may be opened.
  EXPECT_EQ(Logged(L"open " + W(builtIn)), !builtIn.IsEmpty());
  // Unknown commands do nothing.
  Command(0xFFFF);
  Command(12345);
  EXPECT_TRUE(::IsWindow(hwnd));
}

TEST_F(ReaderFrame, ClosingAsksAndTheReadersEndEndsTheProgram) {
  OpenBook(LabelledBook(2, ""));
  Open(1, 1);
  ASSERT_TRUE(created);
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  // Set only after the frame is open, and cleared again below before main is destroyed.
  app.m_pMainWnd = &main;
  parts.closeAnswer = 0;
  frame->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(hwnd));
  parts.closeAnswer = IDOK;
  owner.heard.clear();
  frame->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(hwnd));
  // The frame is gone when SendMessage returns, so TearDown must not use the old pointer or
  // handle.
  hwnd = nullptr;
  frame = nullptr;
  EXPECT_TRUE(Logged(L"progress"));
  EXPECT_NE(std::find(owner.heard.begin(), owner.heard.end(), kBookFullScreenClosing), owner.heard.end());
  MSG msg;
  // Nothing pumps between the close and this line; a Pump would have dispatched the command and
  // left the queue empty. 57665 is MFC's standard exit command, ID_APP_EXIT.
  ASSERT_TRUE(PeekMessageW(&msg, main.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 57665);
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

TEST_F(ReaderFrame, FiftyFramesLeaveNoObjectsBehind) {
  // One book serves all fifty frames, so the count below follows the frames and not the documents.
  OpenBook(LabelledBook(3, ""));
  unsigned long first = 0;
  for (int round = 0; round < 50; ++round) {
    Open(1);
    ASSERT_TRUE(created);
    // Both bars are shown and the outline is opened in each round, so that their drawing objects
    // are made and have to be released as well.
    frame->TrackTopBar(400, 5);
    frame->TrackBottomBar(500, 790);
    Command(23368);
    ::DestroyWindow(hwnd);
    hwnd = nullptr;
    frame = nullptr;
    Pump();
    // The base is taken after the first round, when objects made once and kept for the process
    // already exist. A single object left by each later frame would add 49, far over the 2
    // allowed.
    if (round == 0) first = GdiObjectCount();
  }
  EXPECT_LE(GdiObjectCount(), first + 2);
}

}  // namespace readerframetest
