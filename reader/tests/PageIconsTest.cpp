// The reader's page icons and lesson-progress records under Wine: an icon armed and placed with
// a press, kept on its page spot through zoom and scroll, hidden off its page, replaced for the
// same drawing, opened through a recording launcher, written to "icondatas.dat" and shown again
// by the next reader; the file's damage and a failed write; the drawing layer's file through a
// recording layer; the progress dialog's records, list and buttons, modeless and modal, and the
// close question it spares; 500 icons made and removed with the GDI and USER counts level.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "book/CPDFBook.h"
#include "engine/core/base/RefCountLock.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenWnd.h"
#include "reader/CSaveProgressDlg.h"
#include "reader/DrawLayerFile.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/IconDataRules.h"
#include "reader/rules/ProgressRules.h"
#include "reader/skin/SkinFiles.h"
#include "services/files/FileUtils.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/AppGlobals.h"
#include "tests/support/GdiObjectCount.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace pageiconstest {

// Prompts that reach the application object are stored and answered with IDOK at once, so no
// message box waits for a user while the tests run.
class IconsTestApp : public CWinApp {
public:
  IconsTestApp() : CWinApp(L"Kaviro Page Icons Tests") {}
  int DoMessageBox(LPCWSTR prompt, UINT, UINT) override {
    boxes.push_back(prompt ? prompt : L"");
    return IDOK;
  }
  std::vector<std::wstring> boxes;
};

// The body runs before the time is checked, so Pump() with 0 still empties the queue once and
// returns. With a duration it keeps dispatching, sleeping 5 ms between rounds, until that many
// milliseconds have passed; the unsigned subtraction stays right when the tick count wraps.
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

// Each byte becomes one wide character, which is right only for ASCII text, and forward slashes
// become backslashes so that the result can be compared with Windows paths.
std::wstring Wide(const std::string& text) {
  std::wstring wide(text.begin(), text.end());
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}
std::wstring W(const CString& text) { return static_cast<LPCWSTR>(text); }

// Object numbers follow the order of the vector: 1 is the catalog, 2 the page tree, then come the
// pages and after them their content streams. With 3 pages, the pages are objects 3 to 5 and the
// streams 6 to 8, so page i refers to stream 3 + pages + i. Changing the order of the pushes
// breaks these references.
std::string Book(int pages) {
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"};
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " +
                      std::to_string(3 + pages + i) + " 0 R >>");
  for (int i = 0; i < pages; ++i) objects.push_back(streamObject("0.8 g 100 100 400 600 re f"));
  return makePdf(objects);
}

// Points at the running fixture's log between SetUp and TearDown and is null otherwise; Log drops
// its line when it is null, so a late call from a window does no harm.
std::vector<std::wstring>* gLog = nullptr;
void Log(const std::wstring& line) {
  if (gLog) gLog->push_back(line);
}

// Takes the place of the frame's surroundings: no bars or panels are made, and questions, messages
// and program starts become log lines that the tests compare word for word. Changing a prefix here
// means changing the expected strings below.
class Parts : public ReaderFrameParts {
public:
  CFullScreenTool* MakeTopBar(CFullScreenFrame*, const CString&, int) override { return nullptr; }
  CFullScreenBottomTool* MakeBottomBar(CFullScreenFrame*, const CString&, int) override { return nullptr; }
  CFullScreenPanel* MakePanel(CFullScreenFrame*, kv::reader::ReaderPanelKind) override { return nullptr; }
  void RunSaveProgress(CFullScreenFrame*, CPDFBook*) override { Log(L"progress"); }
  // The answer decides how WM_CLOSE goes on: with IDOK the log shows RunSaveProgress following the
  // question, while the default IDCANCEL closes without it.
  int CloseQuestion(CFullScreenFrame*) override {
    Log(L"close?");
    return closeAnswer;
  }
  int Message(CWnd*, const CString& text, const CString&) override {
    Log(L"message " + W(text));
    return IDOK;
  }
  int LibraryMessage(const CString& text) override {
    Log(L"library " + W(text));
    return IDOK;
  }
  // Nothing is launched. File and parameters are joined with a bar, so a start without parameters
  // is logged with the bar as its last character.
  INT_PTR StartProgram(HWND, const CString& file, const CString& parameters, const CString&) override {
    Log(L"start " + W(file) + L"|" + W(parameters));
    return 42;
  }
  int closeAnswer = IDCANCEL;
};

// The box type is logged as a number after the text: "box Save. 0" is a plain OK box (MB_OK) and
// "box Delete? 4" a Yes/No box (MB_YESNO). Tests set answer before pressing a button that asks.
class Prompts : public ReaderPrompts {
public:
  int Message(CWnd*, LPCWSTR text, LPCWSTR, UINT type) override {
    Log(L"box " + std::wstring(text ? text : L"") + L" " + std::to_wstring(type));
    return answer;
  }
  int answer = IDYES;
};

// Reports success without touching the disk, so the tests see only which paths the page window
// chose and in which order it called.
class RecordingLayer : public DrawLayerFile {
public:
  BOOL SaveToFile(LPCWSTR path) override {
    Log(L"layer save " + std::wstring(path));
    return TRUE;
  }
  BOOL LoadFromFile(LPCWSTR path) override {
    Log(L"layer load " + std::wstring(path));
    return TRUE;
  }
  void SaveUndoSnapshot() override { Log(L"layer snapshot"); }
};

class PageIcons : public ::testing::Test {
protected:
  // GDI+ is started once per process, guarded by the static token, and is not shut down between
  // tests. The globals are saved before they are overwritten, so that TearDown can put them back.
  // The book key carries the process id, which keeps runs side by side apart, and the
  // configuration folder is asked for only after the skin folder and the key are set.
  void SetUp() override {
    createRefCountLock();
    static ULONG_PTR token = 0;
    if (!token) {
      Gdiplus::GdiplusStartupInput input;
      Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    g_viewerPreferences.PageTurnStepDelay = 2;
    gInitialFitSingle = 1;
    gInitialFitDouble = 1;
    gStartPage = 0;
    savedSkinFolder = gSkinFolder;
    gSkinFolder = Wide(dir.path()).c_str();
    savedKey = g_strCurrentBookKey;
    g_strCurrentBookKey = (L"kv-icons-test-" + std::to_wstring(::GetCurrentProcessId())).c_str();
    config = GetConfigFolder();
    gLog = &log;
    SetReaderFrameParts(&parts);
    SetReaderPrompts(&prompts);
  }
  // Close comes first, while the parts, the prompts and the log are still installed, because
  // destroying the window can still call them. The configuration folder is deleted after that, so
  // nothing the closing window writes is left behind.
  void TearDown() override {
    Close();
    SetReaderFrameParts(nullptr);
    SetReaderPrompts(nullptr);
    gLog = nullptr;
    gSkinFolder = savedSkinFolder;
    g_viewerPreferences = saved;
    DeleteFolderTree(config);
    ::RemoveDirectoryW(config);
    g_strCurrentBookKey = savedKey;
    app.m_pMainWnd = nullptr;
  }
  // Writes a generated PDF into the temporary folder and loads it. The fixture owns the raw
  // pointer, so Close must run before a second OpenBook. A failed ASSERT leaves only this helper,
  // not the test that called it.
  void OpenBook(int pages = 3, const char* name = "book.pdf") {
    const std::string path = dir.write(name, Book(pages));
    book = CPDFBook::Create();
    ASSERT_EQ(book->Open(Wide(path).c_str()), 1);
    book->SetViewMode(1);
  }
  // Needs a book from OpenBook, which the frame is created with. Mode and end-of-application flag
  // are set before Create, so they already hold while the window is being built.
  void Open() {
    frame = new CFullScreenFrame(0);
    frame->m_nMode = 1;
    frame->m_bEndsApplication = false;
    const RECT rect = {0, 0, 1000, 800};
    ASSERT_TRUE(frame->Create(nullptr, book, L"", WS_POPUP | WS_VISIBLE, 0, rect, nullptr));
    hwnd = frame->m_hWnd;
    Pump(50);
  }
  // The window goes before the book, with a pump between them, because the window still uses the
  // book while it is being destroyed. The frame pointer is only dropped here, not deleted. A
  // second call is harmless: the handle and both pointers are null by then, and a window that
  // WM_CLOSE has already ended is skipped.
  void Close() {
    if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    hwnd = nullptr;
    frame = nullptr;
    Pump();
    delete book;
    book = nullptr;
  }
  CFullScreenWnd& Page() { return frame->m_wndPage; }
  // The client point of the page's spot (x, y) at the zoom, by where the book laid the page out.
  POINT ClientOf(double x, double y) {
    // Zoom, layout and scroll are read afresh on each call, so a point is good only until the next
    // zoom, scroll or page turn.
    kv::reader::IconView view;
    view.zoomPercent = Page().GetZoomPercent();
    const RECT laid = book->GetPageLayoutRect(book->GetCurrentPage());
    view.originX = laid.left;
    view.originY = laid.top;
    book->GetDocumentSize(0, book->GetCurrentPage(), &view.pageWidth, &view.pageHeight);
    view.scrollX = Page().scrollX;
    view.scrollY = Page().scrollY;
    const auto p = kv::reader::IconWindowPoint(view, x, y);
    return {p->x, p->y};
  }
  POINT ScreenOf(double x, double y) {
    POINT p = ClientOf(x, y);
    Page().ClientToScreen(&p);
    return p;
  }
  // Sets what the next press on the page will place. The press uses it up (the first test finds
  // the kind back at 0), so each icon needs its own Arm.
  void Arm(int kind, const wchar_t* label, const wchar_t* target) {
    Page().pendingIconKind = kind;
    Page().pendingIconLabel = label;
    Page().pendingIconTarget = target;
  }
  // The messages go straight to the page window, so the icon is handled before SendMessage
  // returns; the pump afterwards lets posted work and painting finish.
  void Press(POINT client) {
    Page().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    Page().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    Pump(20);
  }
  bool Logged(const std::wstring& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  // The file name is appended directly, so the configuration folder has to end with a backslash. A
  // missing file gives an empty vector.
  std::vector<uint8_t> IconFileBytes() {
    std::ifstream in(std::filesystem::path(std::wstring(W(config)) + L"icondatas.dat"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteIconFile(const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(std::wstring(W(config)) + L"icondatas.dat"),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  IconsTestApp app;
  kv::settings::ViewerPreferenceRecord saved;
  CString savedSkinFolder, savedKey, config;
  TestTempDir dir;
  std::vector<std::wstring> log;
  Parts parts;
  Prompts prompts;
  CPDFBook* book = nullptr;
  CFullScreenFrame* frame = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(PageIcons, PlacedKeptOnTheirSpotSavedAndShownAgain) {
  OpenBook();
  Open();
  Page().ZoomTo(100);
  Pump(20);
  ASSERT_EQ(Page().GetZoomPercent(), 100);
  int pw = 0, ph = 0;
  book->GetDocumentSize(0, book->GetCurrentPage(), &pw, &ph);

  // At the page's centre: y 0 and x half the page width at 100 %.
  Arm(3, L"Board", L"C:\\b1.dat");
  Press(ClientOf(pw / 2.0, 0));
  ASSERT_EQ(Page().icons.size(), 1u);
  EXPECT_EQ(Page().pendingIconKind, 0);
  // A reference into a vector: it holds only until the next press adds an icon, which may move the
  // elements, so the board is checked completely before that.
  const CIconData& board = Page().icons[0];
  // Client points are whole pixels, so at 100 % rounding can shift the spot by up to half a unit.
  EXPECT_NEAR(board.x, pw / 2.0, 0.5);
  EXPECT_NEAR(board.y, 0, 0.5);
  EXPECT_EQ(board.page, 1);
  EXPECT_EQ(board.type, 3);
  EXPECT_GT(board.created, 1700000000);
  ASSERT_NE(board.window, nullptr);
  EXPECT_TRUE(board.window->IsWindowVisible());
  // 24 is the length of the expected file name, so the folder in front of it is left out of the
  // comparison; the 20 further down does the same for the shorter name.
  EXPECT_EQ(W(board.GetIconImagePath()).substr(W(board.GetIconImagePath()).size() - 24),
            L"icon_link_blackboard.png");

  // A my-link icon at (100, -200); at 200 % its window lies twice as far from the page's origin.
  Arm(1, L"Volcanoes", L"http://example.test/volcano");
  Press(ClientOf(100, -200));
  ASSERT_EQ(Page().icons.size(), 2u);
  CIconData* link = &Page().icons[1];
  EXPECT_NEAR(link->x, 100, 0.5);
  EXPECT_NEAR(link->y, -200, 0.5);
  EXPECT_EQ(W(link->GetIconImagePath()).substr(W(link->GetIconImagePath()).size() - 20),
            L"icon_link_mylink.png");
  const POINT at100 = ScreenOf(0, 0);
  // Zooming also moves the page's origin on the screen, so distances from the origin are compared
  // rather than positions. A distance of 100 pixels must become 200, with one pixel allowed for
  // rounding; a fixed offset of several pixels between window and spot would fail here.
  const int dx100 = link->window->m_x - at100.x, dy100 = link->window->m_y - at100.y;
  Page().ZoomTo(200);
  Pump(20);
  ASSERT_EQ(Page().GetZoomPercent(), 200);
  EXPECT_EQ(Page().iconZoom, 200);
  // Taken again in case the zoom has rebuilt the icon list.
  link = &Page().icons[1];
  const POINT at200 = ScreenOf(0, 0);
  EXPECT_NEAR(link->window->m_x - at200.x, 2 * dx100, 1);
  EXPECT_NEAR(link->window->m_y - at200.y, 2 * dy100, 1);
  // Scrolling at the recorded zoom moves the windows with the page.
  const int y0 = link->window->m_y;
  Page().ScrollTo(Page().scrollX, Page().scrollY + 20);
  Pump(10);
  EXPECT_EQ(link->window->m_y, y0 - 20);
  {
    kvgui::Image image;
    // The picture is only for looking at: a capture that fails does not fail the test.
    if (kvgui::Capture(hwnd, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\reader-page-icons.png");
  }

  // A click on an icon opens its target: the blackboard program with the drawing, or the link.
  link->window->SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(Logged(L"start http://example.test/volcano|"));
  Page().icons[0].window->SendMessage(WM_LBUTTONUP, 0, 0);
  // Only the start of the line and the quoted parameters, drawing first and label second, are
  // compared; the path of the program itself is left open.
  const auto started = std::find_if(log.begin(), log.end(), [](const std::wstring& l) {
    return l.find(L"start ") == 0 && l.find(L"\"C:\\b1.dat\" \"Board\"") != std::wstring::npos;
  });
  EXPECT_NE(started, log.end());

  // The same drawing placed again replaces its icon.
  Arm(3, L"Board again", L"C:\\b1.dat");
  Press(ClientOf(50, 50));
  // The old entry is removed and the new one appended, so the count stays 2 while "Volcanoes"
  // moves from index 1 to index 0.
  ASSERT_EQ(Page().icons.size(), 2u);
  EXPECT_EQ(W(Page().icons[1].name), L"Board again");
  EXPECT_EQ(W(Page().icons[0].name), L"Volcanoes");

  // Another page shown: the icons of page 1 hide.
  book->TurnToPage(3);
  Pump(50);
  // Called directly so that the check does not depend on when the window next updates its icons by
  // itself.
  Page().UpdateIconWindows();
  for (const CIconData& icon : Page().icons) EXPECT_FALSE(icon.window->IsWindowVisible());
  book->TurnToPage(1);
  Pump(50);
  Page().UpdateIconWindows();

  // Closing (the question, then Cancel) writes the file; the next reader shows the icons again.
  const std::vector<CIconData> before = Page().icons;
  frame->SendMessage(WM_CLOSE);
  Pump(20);
  EXPECT_TRUE(Logged(L"close?"));
  // WM_CLOSE has already destroyed the window; the Close below then only drops the frame pointer
  // and deletes the book.
  hwnd = nullptr;
  const auto bytes = IconFileBytes();
  const auto read = kv::reader::ReadIconData(bytes.data(), bytes.size());
  ASSERT_TRUE(read.complete);
  ASSERT_EQ(read.icons.size(), 2u);
  EXPECT_EQ(read.icons[0], before[0].ToRecord());
  EXPECT_EQ(read.icons[1], before[1].ToRecord());
  Close();
  OpenBook();
  Open();
  ASSERT_EQ(Page().icons.size(), 2u);
  EXPECT_EQ(Page().icons[0].ToRecord(), before[0].ToRecord());
  ASSERT_NE(Page().icons[0].window, nullptr);
  // The new reader picks its own zoom and scroll position, so one icon in view is enough here.
  EXPECT_TRUE(Page().icons[0].window->IsWindowVisible() || Page().icons[1].window->IsWindowVisible());
}

TEST_F(PageIcons, DamagedFilesKeepWhatReadsAndAFailedWriteKeepsTheOldFile) {
  const kv::reader::IconRecord first{L"one", 10, 0, 1, 1, L"http://a.test/", 5};
  const kv::reader::IconRecord second{L"two", 20, 0, 1, 3, L"C:\\b.dat", 6};
  auto whole = kv::reader::WriteIconData({first, second});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t icons;
  };
  // Five bytes less damage only the last record; the first is still whole and must be kept.
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 5);
  // Read as a little-endian number these bytes are 0x80000000, a count of 2^31 with no records
  // behind it. The reader has to come up with no icons instead of trusting the count.
  std::vector<uint8_t> huge = {0, 0, 0, 0x80};
  std::vector<uint8_t> noise(3000);
  // The pattern is the same in every run. It starts 13, 252, 235, 218, which read as a
  // little-endian count is 0xDAEBFC0D, far more records than 3000 bytes can hold, so no icon is
  // expected.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 + 13);
  const Case cases[] = {{"empty", {}, 0},
                        {"cut in the second icon", cut, 1},
                        {"count 2^31", huge, 0},
                        {"noise", noise, 0},
                        {"whole", whole, 2}};
  for (const Case& c : cases) {
    OpenBook();
    // The file has to be in place before Open, because the reader loads its icons while the frame
    // is being created. Writing it anew in each round also replaces whatever the previous Close
    // stored.
    WriteIconFile(c.bytes);
    Open();
    EXPECT_EQ(Page().icons.size(), c.icons) << c.what;
    Close();
  }

  // A write that cannot finish keeps the old file, says so and keeps the icons.
  OpenBook();
  WriteIconFile(whole);
  Open();
  ASSERT_EQ(Page().icons.size(), 2u);
  // Makes the list in memory differ from the file. Without this a save that did go through would
  // write the same bytes, and the comparison with the old content would prove nothing.
  Page().RemoveIconRecord(Page().icons[0].window);
  // The save writes to this name first, so a folder that already holds the name makes it fail
  // before "icondatas.dat" is touched.
  const std::wstring blocker = std::wstring(W(config)) + L"icondatas.dat.new";
  ASSERT_TRUE(::CreateDirectoryW(blocker.c_str(), nullptr));
  EXPECT_FALSE(Page().SaveIconData());
  EXPECT_EQ(IconFileBytes(), whole);
  EXPECT_EQ(Page().icons.size(), 1u);
  EXPECT_TRUE(
      std::any_of(log.begin(), log.end(), [](const std::wstring& l) { return l.find(L"library ") == 0; }));
  ::RemoveDirectoryW(blocker.c_str());
  // With the folder gone, the same list saves without being built again, which shows that the
  // failure lost nothing in memory; the file now holds the second icon alone.
  EXPECT_TRUE(Page().SaveIconData());
  const auto bytes = IconFileBytes();
  const auto read = kv::reader::ReadIconData(bytes.data(), bytes.size());
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(read.icons, std::vector<kv::reader::IconRecord>{second});
}

TEST_F(PageIcons, TheDrawingLayersFile) {
  RecordingLayer layer;
  OpenBook();
  Open();
  Page().drawLayer = &layer;
  Page().SyncDrawLayerFile(FALSE);
  const std::wstring mode1 = std::wstring(W(config)) + L"_LayerDraw.data";
  // Only the last two lines are compared, since opening the reader may have logged others before.
  // FALSE loads without saving first.
  EXPECT_EQ((std::vector<std::wstring>(log.end() - 2, log.end())),
            (std::vector<std::wstring>{L"layer load " + mode1, L"layer snapshot"}));
  // Switching documents saves before and loads after.
  log.clear();
  const CString other = CString(Wide(dir.write("other.pdf", Book(2))).c_str());
  // The message carries the address of the local string. SendMessage returns only after the page
  // has handled it, so the string lives long enough; a posted message would not be able to rely on
  // that.
  Page().SendMessage(kReaderOpenDocument, 1, reinterpret_cast<LPARAM>(&other));
  // In mode 1 the file name does not depend on the document, so the old document's save and the
  // new one's load name the same file.
  EXPECT_EQ(log,
            (std::vector<std::wstring>{L"layer save " + mode1, L"layer load " + mode1, L"layer snapshot"}));

  // Modes 2 and 3: a document below the skin folder gets its place below the configuration folder.
  Page().frameMode = 3;
  ::CreateDirectoryW((W(gSkinFolder) + L"\\unit1").c_str(), nullptr);
  const CString below = CString(Wide(dir.write("unit1/lesson 2.pdf", Book(1))).c_str());
  log.clear();
  Page().SendMessage(kReaderOpenDocument, 1, reinterpret_cast<LPARAM>(&below));
  // The path below the skin folder is kept and the extension replaced: "unit1\lesson 2.pdf"
  // becomes "unit1\lesson 2.data" below the configuration folder.
  const std::wstring mode3 = std::wstring(W(config)) + L"unit1\\lesson 2.data";
  EXPECT_EQ(log.back(), L"layer snapshot");
  EXPECT_TRUE(Logged(L"layer load " + mode3));
  // The recording layer writes nothing, so this folder can only have been made by the page window
  // while it worked out the path.
  EXPECT_NE(::GetFileAttributesW((std::wstring(W(config)) + L"unit1").c_str()), INVALID_FILE_ATTRIBUTES);
  // A document elsewhere leaves the layer alone (its file stays the last one).
  TestTempDir elsewhere;
  const CString outside = CString(Wide(elsewhere.write("x.pdf", Book(1))).c_str());
  log.clear();
  Page().SendMessage(kReaderOpenDocument, 1, reinterpret_cast<LPARAM>(&outside));
  // The drawings of the document being left are still saved, but neither a load nor a snapshot
  // follows.
  EXPECT_EQ(log, (std::vector<std::wstring>{L"layer save " + mode3}));
  EXPECT_EQ(Page().CreateFolderPath(L"C:\\Windows\\kv-not-made\\"), CString());
  // The window's end stores the drawings.
  log.clear();
  // Mode 1 would give "_LayerDraw.data", yet the save below is expected at the mode 3 path: the
  // page remembers the path it last used and does not work it out again.
  Page().frameMode = 1;
  // Closed here and not left to TearDown, because the layer is a local variable and the window's
  // last save needs it alive.
  Close();
  EXPECT_TRUE(Logged(L"layer save " + mode3));
}

// --- lesson progress

class ProgressFile {
public:
  explicit ProgressFile(const CString& path) : path(path) {}
  std::wstring Get(const wchar_t* key) const {
    wchar_t buffer[2048] = {0};
    ::GetPrivateProfileStringW(L"Progress", key, L"<none>", buffer, 2048, path);
    return buffer;
  }
  // The file's lines as written.
  std::vector<std::string> Lines() const {
    // Reads the text itself, without the profile functions, so that the section line and the order
    // of the keys can be checked. Carriage returns and blank lines are dropped.
    std::ifstream in(std::filesystem::path(std::wstring(W(path))));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  CString path;
};

// The local date in the form the records use, year first and padded with zeros, such as
// 2024-03-05.
std::string Today() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  char text[16];
  snprintf(text, sizeof text, "%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
  return text;
}

TEST_F(PageIcons, ProgressRecordsSavedListedAndDeleted) {
  OpenBook(20, "Science 3.pdf");
  Open();
  book->TurnToPage(5);
  Pump(20);
  // The frame's command shows the modeless dialog, which the page window then holds in
  // progressPanel.
  frame->SendMessage(WM_COMMAND, 910, 0);
  Pump(20);
  CSaveProgressDlg* dialog = Page().progressPanel;
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(W(dialog->GetProgressFilePath()), std::wstring(W(config)) + L"Science 3.Progress.ini");
  ProgressFile file(dialog->GetProgressFilePath());
  // A missing file: no records, "latest" 101 preselects grade 1 and class 1; grades 1 to 3.
  EXPECT_EQ(dialog->recordList.GetItemCount(), 0);
  EXPECT_EQ(dialog->gradeBox.GetCurSel(), 0);
  EXPECT_EQ(dialog->classBox.GetCurSel(), 0);
  EXPECT_EQ(dialog->gradeBox.GetCount(), 3);
  EXPECT_EQ(dialog->classBox.GetCount(), 15);

  // Box positions count from 0 and a record key is the grade followed by a two-digit class:
  // position 2 is grade 3 and position 6 is class 07, which gives the key 307.
  dialog->gradeBox.SetCurSel(2);
  dialog->classBox.SetCurSel(6);
  log.clear();
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kSaveButton, BN_CLICKED), 0);
  Pump(10);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"box Save. 0"}));
  // The page, its label (the number here, or nothing where the book has no labels) and the date.
  const auto lines = file.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 3)),
            (std::vector<std::string>{"[Progress]", "keys=307", "latest=307"}));
  EXPECT_TRUE(lines[3] == "307=5,5," + Today() || lines[3] == "307=5,," + Today()) << lines[3];
  // Copies for configparser (reader/tests/check_progress_ini.py, run after this program).
  const auto keep = [&](const wchar_t* name) {
    ::CopyFileW(file.path, (kvgui::ScreenshotFolder() + L"\\" + name).c_str(), FALSE);
  };
  keep(L"reader-progress-first.ini");
  // Saving notes the spread on show; closing compares with it to decide whether to ask.
  EXPECT_EQ(dialog->lastSavedSpread, Page().ShownSpreadFirstPage());
  ASSERT_EQ(dialog->recordList.GetItemCount(), 1);
  EXPECT_EQ(W(dialog->recordList.GetItemText(0, 0)), L"307");
  EXPECT_EQ(W(dialog->recordList.GetItemText(0, 2)), Wide(Today()));

  // 112 in front of what holds it already; saving 307 again moves it to the front.
  ::WritePrivateProfileStringW(L"Progress", L"keys", L"307,112", file.path);
  // Positions 0 and 11 give the key 112, which the list already holds in second place. The save
  // moves it to the front without a second entry, so "307,112" becomes "112,307".
  dialog->gradeBox.SetCurSel(0);
  dialog->classBox.SetCurSel(11);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kSaveButton, BN_CLICKED), 0);
  EXPECT_EQ(file.Get(L"keys"), L"112,307");
  EXPECT_EQ(file.Get(L"latest"), L"112");
  keep(L"reader-progress-second.ini");
  // An empty grade saves nothing but still says "Save.".
  dialog->gradeBox.SetCurSel(-1);
  log.clear();
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kSaveButton, BN_CLICKED), 0);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"box Save. 0"}));
  EXPECT_EQ(file.Get(L"keys"), L"112,307");

  // A date that does not parse lists the record without one; the key shows "1-12".
  ::WritePrivateProfileStringW(L"Progress", L"112", L"7,7,yesterday", file.path);
  // The file was changed behind the dialog's back, so the list has to be read again.
  dialog->LoadRecords();
  ASSERT_EQ(dialog->recordList.GetItemCount(), 2);
  EXPECT_EQ(W(dialog->recordList.GetItemText(0, 2)), L"");
  {
    // Paints the dialog and its children at once, so that the capture does not catch a half-drawn
    // window.
    dialog->RedrawWindow(nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Pump(100);
    kvgui::Image image;
    if (kvgui::Capture(dialog->m_hWnd, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\reader-progress-dialog.png");
  }

  // A press in a row's check area toggles its check without selecting it.
  RECT row;
  ASSERT_TRUE(dialog->recordList.GetItemRect(1, &row, LVIR_BOUNDS));
  const int middle = (row.top + row.bottom) / 2;
  EXPECT_EQ(row.bottom - row.top, 50);
  // 20 pixels from the row's left edge lies in the check area; the press at 150 further down hits
  // the record itself and opens it.
  dialog->recordList.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 20, middle));
  dialog->recordList.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row.left + 20, middle));
  EXPECT_TRUE(dialog->recordList.GetCheck(1));
  EXPECT_EQ(dialog->recordList.GetSelectedCount(), 0u);

  // All: something checked unchecks all; then checks all.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kAllButton, BN_CLICKED), 0);
  EXPECT_FALSE(dialog->recordList.GetCheck(0));
  EXPECT_FALSE(dialog->recordList.GetCheck(1));
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kAllButton, BN_CLICKED), 0);
  EXPECT_TRUE(dialog->recordList.GetCheck(0));
  // Delete asks; No keeps everything.
  prompts.answer = IDNO;
  log.clear();
  // Both records are checked at this point, so the unchanged key list shows that the answer No
  // stopped the deletion.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kDeleteButton, BN_CLICKED), 0);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"box Delete? 4"}));
  EXPECT_EQ(file.Get(L"keys"), L"112,307");
  // Deleting one leaves the other; deleting the only record leaves "keys" empty.
  prompts.answer = IDYES;
  // Both rows are still checked, so this press clears them; checking row 0 then leaves 112 as the
  // only record to delete.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kAllButton, BN_CLICKED), 0);
  dialog->recordList.SetCheck(0, TRUE);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kDeleteButton, BN_CLICKED), 0);
  EXPECT_EQ(file.Get(L"keys"), L"307");
  EXPECT_EQ(file.Get(L"112"), L"<none>");
  // The deletion has refreshed the list, so the remaining 307 is now row 0.
  dialog->recordList.SetCheck(0, TRUE);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kDeleteButton, BN_CLICKED), 0);
  EXPECT_EQ(file.Get(L"keys"), L"");
  EXPECT_EQ(file.Get(L"307"), L"<none>");
  keep(L"reader-progress-empty.ini");
  EXPECT_EQ(dialog->recordList.GetItemCount(), 0);

  // A click elsewhere on a record turns the book to its page and tells the frame (32801).
  struct FrameCommands {
    // Notes the command number and passes the message on, so the frame still acts as usual. The
    // data pointer refers to a local vector, so the subclass has to be removed before that goes
    // out of scope.
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
      if (m == WM_COMMAND) reinterpret_cast<std::vector<UINT>*>(data)->push_back(LOWORD(wp));
      return ::DefSubclassProc(w, m, wp, lp);
    }
  };
  std::vector<UINT> commands;
  ::SetWindowSubclass(hwnd, FrameCommands::Proc, 1, reinterpret_cast<DWORD_PTR>(&commands));
  ::WritePrivateProfileStringW(L"Progress", L"keys", L"215", file.path);
  ::WritePrivateProfileStringW(L"Progress", L"215", L"12,12,2024-03-05", file.path);
  dialog->LoadRecords();
  ASSERT_TRUE(dialog->recordList.GetItemRect(0, &row, LVIR_BOUNDS));
  dialog->recordList.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                                 MAKELPARAM(row.left + 150, (row.top + row.bottom) / 2));
  dialog->recordList.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row.left + 150, (row.top + row.bottom) / 2));
  Pump(50);
  // Record 215 was written with page 12 as its first field, and the click has to turn the book
  // there from page 5.
  EXPECT_EQ(book->GetCurrentPage(), 12);
  ::RemoveWindowSubclass(hwnd, FrameCommands::Proc, 1);
  EXPECT_NE(std::find(commands.begin(), commands.end(), 32801u), commands.end());

  // Closing on the spread saved last asks nothing; elsewhere the question comes.
  book->TurnToPage(5);
  Pump(20);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kSaveButton, BN_CLICKED), 0);
  log.clear();
  frame->SendMessage(WM_CLOSE);
  Pump(20);
  EXPECT_FALSE(Logged(L"close?"));
  hwnd = nullptr;
  Close();
  OpenBook(20, "Science 3.pdf");
  Open();
  // This is a new reader with a new dialog that has saved nothing yet, so page 9 counts as unsaved
  // and the close has to ask.
  frame->SendMessage(WM_COMMAND, 910, 0);
  book->TurnToPage(9);
  Pump(20);
  parts.closeAnswer = IDOK;
  log.clear();
  frame->SendMessage(WM_CLOSE);
  Pump(20);
  // OK to the question runs the progress dialog, in this order and with nothing else logged.
  EXPECT_EQ(log, (std::vector<std::wstring>{L"close?", L"progress"}));
  hwnd = nullptr;
}

TEST_F(PageIcons, ProgressPreselectionGradesListWidthAndTheModalRun) {
  OpenBook(4, "Math.pdf");
  Open();
  // An elementary book offers six grades; "latest" 215 preselects grade index 1, class index 14.
  std::ofstream(std::filesystem::path(std::wstring(W(gSkinFolder)) + L"\\config.xml"))
      << "<?xml version=\"1.0\"?><dorvan><grade>Elementary</grade></dorvan>";
  // Never shown: it only supplies the path of the book's progress file, so that the records can be
  // written before the frame's own dialog opens and reads them.
  CSaveProgressDlg probe(book, 0, &Page());
  ::WritePrivateProfileStringW(L"Progress", L"latest", L"215", probe.GetProgressFilePath());
  std::wstring keys;
  // Builds the keys 101 to 110: the extra zero is added only below 10, so 9 gives "109" and 10
  // gives "110".
  for (int i = 1; i <= 10; ++i) {
    const std::wstring key = L"1" + std::wstring(i < 10 ? L"0" : L"") + std::to_wstring(i);
    keys += (keys.empty() ? L"" : L",") + key;
    ::WritePrivateProfileStringW(L"Progress", key.c_str(), L"1,1,2024-01-01", probe.GetProgressFilePath());
  }
  ::WritePrivateProfileStringW(L"Progress", L"keys", keys.c_str(), probe.GetProgressFilePath());
  frame->SendMessage(WM_COMMAND, 910, 0);
  Pump(20);
  CSaveProgressDlg* dialog = Page().progressPanel;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->gradeBox.GetCount(), 6);
  EXPECT_EQ(dialog->gradeBox.GetCurSel(), 1);
  EXPECT_EQ(dialog->classBox.GetCurSel(), 14);
  ASSERT_EQ(dialog->recordList.GetItemCount(), 10);
  // Ten 50-pixel rows fill the list: the last column leaves room for the scroll bar they bring,
  // and the four columns fit beside it.
  RECT client, outer;
  dialog->recordList.GetClientRect(&client);
  dialog->recordList.GetWindowRect(&outer);
  const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
  // A condition for the checks that follow: in a list 500 pixels high or more the ten rows would
  // fit and no scroll bar would appear.
  ASSERT_LT(client.bottom, 10 * 50);
  EXPECT_EQ(dialog->recordList.GetColumnWidth(3), (outer.right - outer.left) - 221 - bar);
  int columns = 0;
  // The client width already leaves out the vertical scroll bar, so columns within it bring no
  // horizontal one.
  for (int i = 0; i < 4; ++i) columns += dialog->recordList.GetColumnWidth(i);
  EXPECT_LE(columns, client.right);
  // Escape hides the modeless dialog.
  dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(dialog->IsWindowVisible());

  // The modal dialog ends with IDOK after Save.
  struct Clicker {
    // DoModal does not return until the dialog ends, so the button has to be pressed from inside
    // its message loop, which is where this timer fires. It looks for a visible, enabled popup on
    // this thread that has the record list as a child; until one is there it simply waits for the
    // next tick. The timer is stopped before the press, so that Save is sent only once.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
      HWND found = nullptr;
      ::EnumThreadWindows(
          ::GetCurrentThreadId(),
          [](HWND w, LPARAM out) -> BOOL {
            if (::GetDlgItem(w, CSaveProgressDlg::kRecordList) && ::IsWindowVisible(w) &&
                ::GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP && ::IsWindowEnabled(w)) {
              *reinterpret_cast<HWND*>(out) = w;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&found));
      if (!found) return;
      ::KillTimer(nullptr, id);
      ::SendMessageW(found, WM_COMMAND, MAKEWPARAM(CSaveProgressDlg::kSaveButton, BN_CLICKED), 0);
    }
  };
  // Keeps the modeless dialog, which has the same record list, out of the timer's search.
  dialog->ShowWindow(SW_HIDE);
  // Without a window the system chooses the timer's id, so the returned value is the one needed to
  // stop it. Stopping it again after DoModal covers a dialog that ended without the timer's press.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, Clicker::Tick);
  CSaveProgressDlg modal(book, 1, frame);
  EXPECT_EQ(modal.DoModal(), IDOK);
  ::KillTimer(nullptr, timer);
  ProgressFile file(modal.GetProgressFilePath());
  // The press changed neither box, so the 215 preselected from "latest" is what was saved, and it
  // now stands in front of the ten keys written above.
  EXPECT_EQ(file.Get(L"latest"), L"215");
  EXPECT_EQ(file.Get(L"keys").substr(0, 4), L"215,");
}

TEST_F(PageIcons, FiveHundredIconsMadeAndRemovedLeaveTheCountsLevel) {
  OpenBook(100);
  Open();
  Page().ZoomTo(100);
  Pump(20);
  // Each target is different ("t0", "t1" and so on) because a drawing placed twice replaces its
  // icon, and the count would then stay below 500. Odd numbers make links and even ones drawings,
  // so both kinds are counted.
  const auto makeIcons = [&](int count) {
    for (int i = 0; i < count; ++i)
      Page().InsertIcon(L"icon", i % 2 ? 1 : 3, (L"t" + std::to_wstring(i)).c_str(), 100 + i % 300,
                        100 + i % 400);
  };
  // The window pointer is taken first, because RemoveIconRecord drops the entry that holds it, and
  // the window is then destroyed separately. The long pump lets delayed cleanup finish before
  // anything is counted.
  const auto removeAll = [&] {
    while (!Page().icons.empty()) {
      CSkinDlgEx* window = Page().icons.back().window;
      Page().RemoveIconRecord(window);
      window->DestroyWindow();
    }
    Pump(300);
  };
  // A first round fills what the system keeps once for layered windows and pictures (about a
  // hundred objects under Wine, the same after any further round).
  makeIcons(50);
  removeAll();
  const unsigned long gdi = GdiObjectCount(), user = UserObjectCount();
  makeIcons(500);
  EXPECT_EQ(Page().icons.size(), 500u);
  // Shows that the icons really did take USER objects, more than one each on average; without this
  // a level count at the end would say little.
  EXPECT_GT(UserObjectCount(), user + 500);
  removeAll();
  EXPECT_EQ(UserObjectCount(), user);
  // The book's own page images come and go with its rendering by a few objects; 500 icons that
  // kept anything would show by hundreds.
  EXPECT_LE(GdiObjectCount(), gdi + 4);
}

}  // namespace pageiconstest
