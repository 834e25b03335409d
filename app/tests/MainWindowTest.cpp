// The main frame, document and view in process, hosted by the same document template as
// Kaviro.exe: size limits, the placement kept at exit, the editing keys of edit controls, the
// document's commands and opening failures, and the view's queries and notification order.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>
#include <dde.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "shell/AppFolders.h"
#include "shell/AppGlobals.h"
#include "shell/EngineSetup.h"
#include "app/MainFrame.h"
#include "app/QuorrelApp.h"
#include "app/QuorrelDoc.h"
#include "app/QuorrelView.h"
#include "app/QuorrelViewPrint.h"
#include "shell/WindowHelperRules.h"
#include "shell/WindowHelpers.h"
#include "book/BookInternals.h"
#include "book/BookLauncher.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/PdfLink.h"
#include "layers/CLayerBase.h"
#include "layers/DrawLayers.h"
#include "layers/link/CLayerLink.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CSingleDocTemplate.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFullScreenFrame.h"
#include "panels/CMyPrintDialog.h"
#include "panels/CPrintPreviewCtrl.h"
#include "book/engine/CMyPDF.h"
#include "resources/resource.h"
#include "services/settings/ViewerPreferences.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "text/CViewHistoryManager.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "app/ViewLayoutRules.h"
#include "tests/support/PdfFixture.h"
#include "app/tests/FrameMenus.h"
#include "app/tests/PrintedSheets.h"
#include "app/tests/TemplateHost.h"
#include "tests/support/GdiObjectCount.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "GuiHarness.h"

namespace {

class HostApp : public CWinApp {
public:
  HostApp() : CWinApp(L"Kaviro Test Host") {}
  BOOL Start() {
    if (!engineReady) {
      templatehost::SetUpEngine();
      engineReady = true;
    }
    SetRegistryKey(L"KaviroTests");
    m_pszProfileName = L"MainWindow";
    return templatehost::OpenMainWindow(*this) ? TRUE : FALSE;
  }
  int DoMessageBox(LPCWSTR prompt, UINT type, UINT) override {
    boxes.push_back(prompt ? prompt : L"");
    boxTypes.push_back(type);
    return boxAnswer;
  }
  CMainFrame* Frame() const { return static_cast<CMainFrame*>(m_pMainWnd); }
  CQuorrelView* View() const { return static_cast<CQuorrelView*>(Frame()->GetActiveView()); }
  CQuorrelDoc* Doc() const { return static_cast<CQuorrelDoc*>(Frame()->GetActiveDocument()); }
  void Close() {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    Pump();
  }
  static void Pump() { templatehost::Pump(); }
  std::vector<std::wstring> boxes;
  std::vector<UINT> boxTypes;  // the buttons and icon of each box
  int boxAnswer = IDOK;
  bool engineReady = false;
};

HostApp& App() {
  static HostApp* app = new HostApp;  // one application object for the program's life
  return *app;
}

struct MainWindow : testing::Test {
  void SetUp() override {
    // The viewer's settings under a key of the tests' own, empty at every test: the Last
    // values that Kaviro.exe's runs (or an earlier test) leave under the program's key would
    // otherwise choose the layout of the books opened here.
    g_strViewerSettingsKey = L"SOFTWARE\\KaviroTests\\MainWindowViewer\\Settings";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, g_strViewerSettingsKey);
    ASSERT_TRUE(App().Start());
  }
  void TearDown() override { App().Close(); }
};

// One column at fit width, laid out again at the reading position.
void ShowOneColumnAtFitWidth(CQuorrelView* view) {
  view->BeginLayoutChange();
  view->book->SetViewMode(3);
  view->fitMode = 2;
  view->EndLayoutChange();
  view->RelayoutKeepPage(-1);
}

// A layer that logs what reaches it and consumes the codes it is told to.
struct RecordingLayer : CLayerBase {
  RecordingLayer() : CLayerBase(L"RECORD", nullptr, nullptr) {}
  LRESULT OnViewNotify(WPARAM code, LPARAM) override {
    codes.push_back(code);
    return code == consume ? 1 : 0;
  }
  int OnScrollBy(int dx, int dy, BOOL) override {
    scrolls.push_back({dx, dy});
    return 0;
  }
  std::vector<WPARAM> codes;
  std::vector<std::pair<int, int>> scrolls;
  WPARAM consume = 0;
};

struct StateCmdUI : CCmdUI {
  int enabled = -1;
  void Enable(BOOL on) override {
    enabled = on ? 1 : 0;
    m_bEnableChanged = TRUE;
  }
};

// Runs its action when the scope ends, also when a failed assertion leaves the test early.
struct AtScopeEnd {
  std::function<void()> run;
  ~AtScopeEnd() {
    if (run) run();
  }
};

int EnabledOf(CFrameWnd* frame, UINT id) {
  StateCmdUI state;
  state.m_nID = id;
  state.DoUpdate(frame, TRUE);
  return state.enabled;
}

}  // namespace

TEST_F(MainWindow, SizeLimitsFollowTheMonitorWorkAreaAndStopAt400By600) {
  CMainFrame* frame = App().Frame();
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int fx = ::GetSystemMetrics(SM_CXDLGFRAME);
  const int fy = ::GetSystemMetrics(SM_CYDLGFRAME);
  // Placed where no monitor is, the window takes the nearest monitor's work area.
  for (POINT at : {POINT{0, 0}, POINT{-30000, -30000}}) {
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->SetWindowPos(nullptr, at.x, at.y, 500, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    MINMAXINFO info = {};
    frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 400);
    EXPECT_EQ(info.ptMinTrackSize.y, 600);
    EXPECT_EQ(info.ptMaxSize.x, work.right - work.left + 2 * fx) << at.x;
    EXPECT_EQ(info.ptMaxSize.y, work.bottom - work.top + 2 * fy) << at.x;
    EXPECT_EQ(info.ptMaxPosition.x, -fx);
    EXPECT_EQ(info.ptMaxPosition.y, -fy);
  }
}

TEST_F(MainWindow, PlacementIsStoredAtExitAndComesBackMaximised) {
  CMainFrame* frame = App().Frame();
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->SetWindowPos(nullptr, 40, 50, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  frame->ShowWindow(SW_MINIMIZE);  // minimised at exit: the rectangle is still the restored one
  WINDOWPLACEMENT atExit = {};
  atExit.length = sizeof(atExit);
  ::GetWindowPlacement(frame->m_hWnd, &atExit);
  App().Close();
  const CString stored = App().GetProfileString(L"WindowPalcement", L"MainFrame");
  ASSERT_EQ(stored.GetLength(), 88);
  EXPECT_STREQ(stored.GetString(), BytesToHex(reinterpret_cast<const BYTE*>(&atExit)).GetString());
  EXPECT_EQ(stored.SpanIncluding(L"0123456789ABCDEF").GetLength(), 88);

  ASSERT_TRUE(App().Start());
  frame = App().Frame();
  EXPECT_TRUE(frame->IsZoomed());
  EXPECT_EQ(frame->placement.showCmd, UINT(SW_SHOWMAXIMIZED));
  frame->ShowWindow(SW_SHOWNORMAL);
  WINDOWPLACEMENT restored = {};
  restored.length = sizeof(restored);
  ::GetWindowPlacement(frame->m_hWnd, &restored);
  EXPECT_EQ(CRect(restored.rcNormalPosition), CRect(40, 50, 940, 750));

  // A stored text that is not 44 bytes is ignored.
  for (const wchar_t* bad : {L"0102", L"ZZ", L"2C00000000000000"}) {
    App().Close();
    App().WriteProfileString(L"WindowPalcement", L"MainFrame", bad);
    ASSERT_TRUE(App().Start());
    EXPECT_EQ(CRect(App().Frame()->placement.rcNormalPosition), CRect(0, 0, 0, 0)) << bad;
    EXPECT_TRUE(App().Frame()->IsZoomed()) << bad;
  }
}

namespace {

// An edit control that handles the edit commands as the toolkit's edit controls do, and logs
// what reaches it.
class CLoggingEdit : public CWnd {
public:
  std::vector<UINT> commands;
  std::vector<WPARAM> keys;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (message == WM_KEYDOWN) keys.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

void SetModifiers(bool ctrl, bool shift) {
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  state[VK_CONTROL] = ctrl ? 0x80 : 0;
  state[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(state);
}

}  // namespace

TEST_F(MainWindow, EditControlsKeepTheirEditingKeys) {
  CMainFrame* frame = App().Frame();
  CLoggingEdit edit;
  ASSERT_TRUE(edit.Create(L"Edit", L"some text", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 30), frame, 1001));
  // Other test programs' windows may hold the foreground: the frame takes it back.
  for (int i = 0; i < 50 && ::GetFocus() != edit.m_hWnd; ++i) {
    frame->SetForegroundWindow();
    edit.SetFocus();
    HostApp::Pump();
    if (::GetFocus() != edit.m_hWnd) ::Sleep(20);
  }
  ASSERT_EQ(::GetFocus(), edit.m_hWnd);
  const struct {
    bool ctrl, shift;
    WPARAM key;
    BOOL consumed;
    UINT command;  // posted to the control, 0 for none
    bool keySent;
  } cases[] = {
      {true, false, 'C', TRUE, ID_EDIT_COPY, false},
      {true, false, VK_INSERT, TRUE, ID_EDIT_COPY, false},
      {true, false, 'V', TRUE, ID_EDIT_PASTE, false},
      {true, false, 'X', TRUE, ID_EDIT_CUT, false},
      {false, true, VK_INSERT, TRUE, ID_EDIT_PASTE, false},
      {false, true, VK_DELETE, TRUE, ID_EDIT_CUT, false},
      {false, false, VK_HOME, TRUE, 0, true},
      {false, false, VK_END, TRUE, 0, true},
      {false, false, VK_LEFT, TRUE, 0, true},
      {true, false, 'Q', FALSE, 0, false},
      {false, false, 'A', FALSE, 0, false},
  };
  for (const auto& c : cases) {
    edit.commands.clear();
    edit.keys.clear();
    SetModifiers(c.ctrl, c.shift);
    MSG msg = {edit.m_hWnd, WM_KEYDOWN, c.key, 1};
    EXPECT_EQ(frame->PreTranslateMessage(&msg), c.consumed) << c.key;
    SetModifiers(false, false);
    HostApp::Pump();
    EXPECT_EQ(edit.commands, c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}) << c.key;
    EXPECT_EQ(edit.keys, c.keySent ? std::vector<WPARAM>{c.key} : std::vector<WPARAM>{}) << c.key;
  }
  edit.DestroyWindow();

  // A rich edit control of that class gets every key untouched: the frame does not translate.
  HMODULE richEdit = ::LoadLibraryW(L"Msftedit.dll");
  HWND rich = ::CreateWindowExW(0, L"RICHEDIT50W", L"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 30, frame->m_hWnd,
                                nullptr, nullptr, nullptr);
  if (!rich) GTEST_SKIP() << "no RICHEDIT50W class here";
  ::SetFocus(rich);
  ASSERT_EQ(::GetFocus(), rich);
  for (WPARAM key : {WPARAM('C'), WPARAM(VK_HOME), WPARAM('O')}) {
    SetModifiers(key != VK_HOME, false);
    MSG msg = {rich, WM_KEYDOWN, key, 1};
    EXPECT_FALSE(frame->PreTranslateMessage(&msg)) << key;
  }
  SetModifiers(false, false);
  ::DestroyWindow(rich);
  if (richEdit) ::FreeLibrary(richEdit);
}

TEST_F(MainWindow, DocumentCommandsNeedAnOpenBookAndSavingStaysOff) {
  CMainFrame* frame = App().Frame();
  for (UINT id : {UINT(ID_FILE_CLOSE), UINT(ID_FILE_RELOAD)}) EXPECT_EQ(EnabledOf(frame, id), 0) << id;
  for (UINT id : {UINT(ID_FILE_SAVE), UINT(ID_FILE_SAVE_AS), UINT(ID_FILE_SAVE_302)})
    EXPECT_EQ(EnabledOf(frame, id), 0) << id;
  // Closing never asks, even with changes.
  App().Doc()->SetModifiedFlag(TRUE);
  EXPECT_TRUE(App().Doc()->SaveModified());
  App().boxes.clear();
  App().Doc()->OnFileClose();
  EXPECT_TRUE(App().boxes.empty());
  EXPECT_FALSE(App().Doc()->IsModified());
}

namespace {

std::wstring TempFolder(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + L"kaviro-main-window-" + name;
  ::CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

void Write(const std::wstring& path, const std::string& text) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr);
  ::CloseHandle(h);
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST_F(MainWindow, AFailedOpenLeavesAnEmptyWorkingWindow) {
  const std::wstring folder = TempFolder(L"bad");
  const std::string whole =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>"});
  const std::wstring truncated = folder + L"\\truncated.pdf";
  Write(truncated, whole.substr(0, 40).c_str());  // the header and half an object
  const std::wstring text = folder + L"\\notes.pdf";
  Write(text, "just some words\n");
  const std::wstring empty = folder + L"\\empty.pdf";
  Write(empty, "");
  for (const std::wstring& path : {truncated, text, empty, folder + L"\\missing.pdf"}) {
    const std::string name(path.begin(), path.end());
    App().boxes.clear();
    CQuorrelDoc* doc = App().Doc();
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str())) << name;
    EXPECT_STREQ(doc->GetTitle().GetString(), L"") << name;
    EXPECT_EQ(App().View()->book, nullptr) << name;  // the view let go of the book
    EXPECT_FALSE(doc->GetBook()->IsOpen()) << name;
    EXPECT_TRUE(App().View()->IsWindowVisible()) << name;
    // The book tells the user once that it could not open the file, whatever was wrong with it.
    ASSERT_EQ(App().boxes.size(), 1u) << name;
    EXPECT_EQ(App().boxes[0], L"Cannot open: Damaged document.") << name;
  }
}

// "/openmem" deletes the file it was handed only when it lies in the system's temporary folder
// (a launcher's copy) and the open succeeded: a book elsewhere, a folder and a file that did not
// open stay.
TEST_F(MainWindow, OpenInMemoryDeletesOnlyTheTemporaryCopyItOpened) {
  const std::wstring folder = TempFolder(L"openmem");
  const std::string pdf =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"});
  const std::wstring copy = folder + L"\\abc.tmp";
  const std::wstring copyPdf = folder + L"\\abc.pdf";
  const std::wstring damaged = folder + L"\\damaged.tmp";
  const std::wstring sub = folder + L"\\sub.tmp";
  // A user's book outside the temporary folder.
  ::CreateDirectoryW(L"C:\\kaviro-openmem-test", nullptr);
  const std::wstring book = L"C:\\kaviro-openmem-test\\math.Tavro";
  Write(copy, pdf);
  Write(copyPdf, pdf);
  Write(damaged, "%PDF-1.4\n");
  Write(book, pdf);
  ::CreateDirectoryW(sub.c_str(), nullptr);
  const struct {
    std::wstring path;
    bool opens, kept;
  } cases[] = {{copy, true, false},
               {copyPdf, true, false},
               {damaged, false, true},
               {book, true, true},
               {sub, false, true}};
  for (const auto& c : cases) {
    gOpenInMemory = 1;
    EXPECT_EQ(App().Doc()->OnOpenDocument(c.path.c_str()) != FALSE, c.opens)
        << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(gOpenInMemory, 0);
    EXPECT_EQ(Exists(c.path), c.kept) << std::string(c.path.begin(), c.path.end());
  }
  ::DeleteFileW(book.c_str());
  ::RemoveDirectoryW(L"C:\\kaviro-openmem-test");
  ::DeleteFileW(damaged.c_str());
  ::RemoveDirectoryW(sub.c_str());
}

TEST_F(MainWindow, ViewAnswersQueriesAndDropsNotificationsWhileLayingOut) {
  CQuorrelView* view = App().View();
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryScrollX, 0), 0);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryScrollY, 0), 0);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryZoom, 0), 0);  // no book open
  EXPECT_EQ(view->GetTotalSize(), CSize(10, 10));

  auto* layer = new RecordingLayer;
  view->stack.layers.insert(view->stack.layers.begin(), layer);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookThumbnailReady, 3), 1);  // offered, then forwarded
  EXPECT_EQ(layer->codes, std::vector<WPARAM>{kBookThumbnailReady});
  view->BeginLayoutChange();
  EXPECT_FALSE(view->IsWindowVisible());
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookShowPage, 2), 0);
  view->BeginLayoutChange();
  view->EndLayoutChange();
  EXPECT_FALSE(view->IsWindowVisible());  // brackets nest
  view->EndLayoutChange();
  EXPECT_TRUE(view->IsWindowVisible());
  EXPECT_EQ(layer->codes.size(), 1u);  // nothing arrived inside the bracket
  // The queries are answered whatever the layers do.
  layer->consume = kBookQueryScrollY;
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryScrollY, 0), 0);
  EXPECT_EQ(layer->codes.size(), 1u);

  // A tool offered with the active tool's command id is dropped; another one is taken.
  view->SendMessage(kBookNotifyMessage, kBookInstallTool,
                    reinterpret_cast<LPARAM>(new CToolBase(nullptr, nullptr, 32842)));
  EXPECT_EQ(view->stack.tool, nullptr);
  auto* text = new CToolBase(nullptr, nullptr, 32840);
  view->SendMessage(kBookNotifyMessage, kBookInstallTool, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(view->stack.tool, text);
  EXPECT_EQ(view->stack.toolId, 32840);
  view->SendMessage(kBookNotifyMessage, kBookSelectHandTool, 0);
  EXPECT_EQ(view->stack.tool, nullptr);
}

TEST_F(MainWindow, StatusBarShowsDownloadProgressAndEmptiesOnCompletion) {
  CMainFrame* frame = App().Frame();
  CWnd* bar = frame->GetMessageBar();
  ASSERT_NE(bar, nullptr);
  frame->SendMessage(kBookNotifyMessage, kBookDownloadProgress, reinterpret_cast<LPARAM>(L"12 of 40 pages"));
  CString text;
  bar->GetWindowText(text);
  EXPECT_STREQ(text.GetString(), L"12 of 40 pages");
  frame->SendMessage(kBookNotifyMessage, kBookDownloadState, kDownloadComplete);
  bar->GetWindowText(text);
  EXPECT_STREQ(text.GetString(), L"");
}

namespace {

// Counts the view's layout changes (each one disables the layers for its time) and keeps the
// download states that reach the layers.
struct StreamWatchLayer : CLayerBase {
  StreamWatchLayer() : CLayerBase(L"STREAMWATCH", nullptr, nullptr) {}
  int Enable(bool enable) override {
    if (!enable) ++layouts;
    return CLayerBase::Enable(enable);
  }
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override {
    if (code == kBookDownloadState) states.push_back(value);
    return 0;
  }
  int layouts = 0;
  std::vector<LPARAM> states;
};

// The pixels (0x00RRGGBB, rows from the top) the window shows inside the rectangle, in client
// pixels, cut to the client area; width and height receive the part's size.
std::vector<uint32_t> PixelsShown(CWnd* view, RECT r, int* width, int* height) {
  RECT client;
  ::GetClientRect(view->m_hWnd, &client);
  ::IntersectRect(&r, &r, &client);
  const int w = r.right - r.left, h = r.bottom - r.top;
  *width = std::max(w, 0);
  *height = std::max(h, 0);
  std::vector<uint32_t> pixels;
  if (w <= 0 || h <= 0) return pixels;
  HDC dc = ::GetDC(view->m_hWnd);
  HDC memory = ::CreateCompatibleDC(dc);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
  if (bits) {
    const auto* px = static_cast<const uint32_t*>(bits);
    pixels.assign(px, px + size_t(w) * h);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(view->m_hWnd, dc);
  return pixels;
}

// Coloured pixels (neither grey nor white: the page's picture) the view shows inside the
// rectangle, in client pixels.
int ColouredPixelsShown(CWnd* view, RECT r) {
  int w = 0, h = 0;
  int coloured = 0;
  for (uint32_t p : PixelsShown(view, r, &w, &h)) {
    const int c[3] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 40) ++coloured;
  }
  return coloured;
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    HostApp::Pump();
    if (done()) return true;
    Sleep(20);
  }
  HostApp::Pump();
  return done();
}

}  // namespace

// A page-ordered textbook whose page 3 is larger than its head says, the whole file sent over
// about ten seconds: in one column the larger page's arrival lays the column out once, the page
// is then drawn at its own size, and the completion reaches the layers once.
TEST_F(MainWindow, AStreamedPageOfAnotherSizeIsLaidOutOnceOnArrivalAndThenPainted) {
  if (!httptest::available()) GTEST_SKIP() << "not run under the test servers' controller";
  const int port = httptest::start("book=8&large=3&wholerate=100000");
  ASSERT_GT(port, 0);
  const std::string url = httptest::url(port, "/book.pdf");
  gPendingDocument = CString(url.c_str());
  gFastOpenMode = 1;
  App().Frame()->SendMessage(WM_COMMAND, ID_OPEN_PENDING_DOCUMENT, 0);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  ASSERT_EQ(book->streamState, 1);
  StreamWatchLayer layer;
  view->stack.layers.insert(view->stack.layers.begin(), &layer);
  // One column at 50 %, page 3 at the top.
  for (UINT id : {32859u, 32796u, 32774u, 32772u, 32772u}) view->SendMessage(WM_COMMAND, id, 0);
  int width = 0, height = 0;
  auto page3AtItsSize = [&] {
    book->GetPagePixelSize(3, 0, &width, &height);
    const RECT laid = book->GetPageLayoutRect(3);
    return book->IsPageLoaded(3) && laid.right - laid.left == width && laid.bottom - laid.top == height;
  };
  EXPECT_TRUE(PumpUntil(page3AtItsSize, 20000)) << "page 3 never laid out and drawn at its own size";
  const bool streaming = book->GetStreamState() == kBookStreamDownloading;
  const int atItsSize = layer.layouts;
  // 842 x 1000 points against A4's 595 x 842.
  EXPECT_NEAR(double(width) / height, 0.842, 0.01);
  // One arrival relaid the column: page 3's (the A4 pages came at the size they were laid at).
  EXPECT_EQ(view->relaidPages, (std::set<int>{3}));
  // Painted as laid out: the page's picture shows inside it.
  auto page3Painted = [&] {
    RECT r = book->GetPageLayoutRect(3);
    const CPoint scroll = view->GetDeviceScrollPosition();
    ::OffsetRect(&r, -scroll.x, -scroll.y);
    return ColouredPixelsShown(view, r) > 10000;
  };
  EXPECT_TRUE(PumpUntil(page3Painted, 10000)) << "page 3 laid out but not painted";
  ASSERT_TRUE(PumpUntil([&] { return book->GetStreamState() == kBookStreamDownloaded; }, 40000))
      << "the download never completed";
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(std::count(layer.states.begin(), layer.states.end(), kDownloadCompleteDelivered), 1);
  // Nothing relays the column out again but the completion, once.
  EXPECT_EQ(layer.layouts - atItsSize, streaming ? 1 : 0);
  EXPECT_EQ(view->relaidPages, (std::set<int>{3}));
  EXPECT_TRUE(page3AtItsSize());
  view->stack.layers.erase(std::find(view->stack.layers.begin(), view->stack.layers.end(), &layer));
  httptest::kill(port);
}

TEST(DocumentNames, DecodeAsUtf8) {
  EXPECT_STREQ(GetUrlQueryDocumentName(L"http://h/b.pdf?a=0&ccn=%EA%B5%AD%EC%96%B4+1").GetString(),
               L"\uAD6D\uC5B4 1");
  EXPECT_STREQ(DecodeUrlComponent(L"50%+%zz").GetString(), L"50% %zz");
  EXPECT_STREQ(GetUrlQueryDocumentName(nullptr).GetString(), L"");
}

namespace {

// Five pages of mixed sizes (a landscape page, a page turned by /Rotate 90) and named
// destinations of each kind, two of them bad.
std::wstring WriteBook() {
  const std::wstring path = TempFolder(L"book") + L"\\mixed.pdf";
  auto page = [](const char* box, const char* extra) {
    return std::string("<< /Type /Page /Parent 2 0 R /MediaBox [") + box + "] " + extra + " >>";
  };
  const std::string pdf = makePdf({
      "<< /Type /Catalog /Pages 2 0 R /Dests << /fitr [3 0 R /FitR 100 500 300 700] /flat [3 0 R /FitR 100 "
      "500 "
      "100 700] /inverted [3 0 R /FitR 300 700 300 500] /far [99 /Fit] /xyz [4 0 R /XYZ 0 700 1.5] /huge [4 "
      "0 R "
      "/XYZ 0 700 100000] /fith [5 0 R /FitH 300] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>",
      page("0 0 612 792", ""),
      page("0 0 612 792", ""),
      page("0 0 792 612", ""),
      page("0 0 400 600", "/Rotate 90"),
      page("0 0 612 792", ""),
  });
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(h, pdf.data(), DWORD(pdf.size()), &written, nullptr);
  ::CloseHandle(h);
  return path;
}

LinkDest* NamedDest(CPDFBook* book, const char* name) {
  ByteString key(name);
  return book->GetPDFDoc()->getCatalog()->findDest(&key);
}

// A paint and whatever follows it until the view settles: the renders it queued, the repaints
// they cause and the settle timer's full-quality paint.
void Paint(CQuorrelView* view) {
  view->Invalidate(FALSE);
  view->UpdateWindow();
  for (int i = 0; i < 150; ++i) {
    HostApp::Pump();
    view->UpdateWindow();
    if (!view->settleTimer && (!view->book || view->book->GetPendingRenderCount() == 0)) break;
    ::Sleep(20);
  }
}

}  // namespace

TEST_F(MainWindow, AttachedBookOpensAtTheChosenFitAndAnswersItsQueries) {
  const int savedSingle = gInitialFitSingle;
  const int savedDouble = gInitialFitDouble;
  gInitialFitSingle = 150;
  gInitialFitDouble = 150;
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  gInitialFitSingle = savedSingle;
  gInitialFitDouble = savedDouble;
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(book->IsOpen());
  EXPECT_EQ(view->fitMode, 0);
  EXPECT_EQ(view->GetZoomPercent(), 150);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryZoom, 0), 150);
  EXPECT_EQ(view->GetTotalSize(), CSize(book->GetLaidOutSize()));
  view->ScrollTo(30, 40);
  const CPoint at = view->GetDeviceScrollPosition();
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryScrollX, 0), at.x);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryScrollY, 0), at.y);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryScroll, 0),
            (LRESULT(at.y) << 16) | (at.x & 0xFFFF));
  for (UINT id : {UINT(ID_FILE_CLOSE), UINT(ID_FILE_RELOAD)})
    EXPECT_EQ(EnabledOf(App().Frame(), id), 1) << id;
  EXPECT_EQ(EnabledOf(App().Frame(), ID_FILE_SAVE), 0);

  // Closing lets the view go back to the empty window.
  App().Doc()->OnFileClose();
  EXPECT_EQ(view->book, nullptr);
  EXPECT_EQ(view->GetTotalSize(), CSize(10, 10));
}

TEST_F(MainWindow, TheDocumentsPlayerSettingsChooseColoursAndFitAndTheWindowIsRegistered) {
  struct Case {
    const char* settings;
    int fit;         // the view's fit mode once attached; 0: the one the program's settings give
    int background;  // -1: the preference colour
  } cases[] = {
      {"/Viewer.Fit 2 /Viewer.Background.Color [10 20 30]", 2, 0x1E140A},
      {"/Viewer.Fit 4 /Viewer.Background.Color [300 -5 51 9]", 4, 0x3300FF},  // channels kept to a byte
      {"/Viewer.Fit 5 /Viewer.Background.Color [10 20]", 0, -1},  // neither means anything: the settings' fit
  };
  // The preference colours, as a book without settings shows them.
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  const int background = App().View()->book->GetBackgroundColor();
  const int frame = App().View()->book->GetPageShadowColor();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::wstring path = TempFolder(L"player") + L"\\settings" + std::to_wstring(index++) + L".pdf";
    const std::string pdf = makePdf({
        std::string("<< /Type /Catalog /Pages 2 0 R /PieceInfo << /TavroPlayer << /Private << ") +
            c.settings + " >> >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    });
    Write(path, pdf.c_str());
    ASSERT_NE(App().OpenDocumentFile(path.c_str()), nullptr);
    CQuorrelView* view = App().View();
    ASSERT_TRUE(view->book && view->book->IsOpen());
    const int fit =
        c.fit ? c.fit
              : kv::app::chooseInitialFit(view->book->GetViewMode(), gInitialFitSingle, gInitialFitDouble)
                    .fitMode;
    EXPECT_EQ(view->fitMode, fit);
    EXPECT_EQ(view->book->GetBackgroundColor(), c.background < 0 ? background : c.background);
    EXPECT_EQ(view->book->GetPageShadowColor(), c.background < 0 ? frame : c.background);
    // A later link to this file (or a second start) finds this window.
    EXPECT_EQ(CPDFBook::FindWindowForFile(path.c_str()), view->m_hWnd);
  }
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return L"<no clipboard>";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

TEST_F(MainWindow, SelectAllAndCopyTakeTheTextOfThePagesShown) {
  // Three pages, each naming itself in Helvetica.
  auto page = [](int n) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 6 0 R >> >> "
           "/Contents " +
           std::to_string(6 + n) + " 0 R >>";
  };
  auto content = [](int n) {
    const std::string text = "BT /F1 20 Tf 30 100 Td (Page number " + std::to_string(n) + ") Tj ET";
    return "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
  };
  const std::wstring path = TempFolder(L"select") + L"\\three.pdf";
  Write(path,
        makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                 page(1), page(2), page(3), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                 content(1), content(2), content(3)})
            .c_str());
  ASSERT_NE(App().OpenDocumentFile(path.c_str()), nullptr);
  CQuorrelView* view = App().View();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  CFrameWnd* frame = App().Frame();

  struct Case {
    UINT layoutCommand;
    int viewMode;
    int page;  // the page shown
    const wchar_t* text;
  } cases[] = {
      {32803, kViewModeSingle, 2, L"Page number 2"},
      {32859, kViewModeOneColumn, 1, L"Page number 1\r\n\r\nPage number 2\r\n\r\nPage number 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewMode);
    view->SendMessage(WM_COMMAND, c.layoutCommand, 0);
    ASSERT_EQ(view->book->GetViewMode(), c.viewMode);
    view->book->GoToPage(c.page, false);
    HostApp::Pump();
    view->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    EXPECT_EQ(view->stack.toolId, 32840);  // the text tool
    EXPECT_EQ(EnabledOf(frame, ID_EDIT_COPY), 1);
    view->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(ClipboardText(), c.text);
  }
  // Two pages: the spread shown, without the neighbour beyond it (not in sight).
  view->SendMessage(WM_COMMAND, 32804);
  ASSERT_EQ(view->book->GetViewMode(), kViewModeTwoPages);
  view->book->GoToPage(2, false);
  HostApp::Pump();
  int first = 0, last = 0;
  view->book->GetSpreadPages(&first, &last);
  ASSERT_EQ(last, first + 1);
  view->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
  view->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
  EXPECT_EQ(ClipboardText(),
            L"Page number " + std::to_wstring(first) + L"\r\n\r\nPage number " + std::to_wstring(last));
  // Nothing selected: Copy is off.
  view->book->ClearTextSelection();
  EXPECT_EQ(EnabledOf(frame, ID_EDIT_COPY), 0);
}

// "/page:" with a value outside the book (saturated when huge, negative, zero) opens the book
// at its last or first page, and is used up by that open.
TEST_F(MainWindow, AStartPageOutsideTheBookOpensAtItsEnds) {
  const std::wstring book5 = WriteBook();  // five pages
  const struct { int asked, shown; } cases[] = {{INT_MAX, 5}, {6, 5}, {3, 3}, {0, 1}, {-5, 1}, {INT_MIN, 1}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // A file of its own each time: the same path again would only bring the open book forward.
    const std::wstring path = TempFolder(L"startpage") + L"\\book" + std::to_wstring(++n) + L".pdf";
    ASSERT_TRUE(::CopyFileW(book5.c_str(), path.c_str(), FALSE));
    gStartPage = c.asked;
    ASSERT_NE(App().OpenDocumentFile(path.c_str()), nullptr);
    CPDFBook* book = App().View()->book;
    ASSERT_TRUE(book && book->IsOpen());
    int first = 0, last = 0;
    book->GetSpreadPages(&first, &last);
    EXPECT_TRUE(first <= c.shown && c.shown <= std::max(first, last)) << first << "-" << last;
    EXPECT_EQ(gStartPage, 0);
  }
}

TEST_F(MainWindow, LinkDestinationsZoomSafelyAndRejectOtherPages) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  EXPECT_EQ(view->GoToDest(nullptr), 0);
  LinkDest* elsewhere = NamedDest(book, "far");
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_EQ(view->GoToDest(elsewhere), 0);  // page 99 of 5
  delete elsewhere;

  // An empty or inverted FitR rectangle is shown as Fit: no division by zero.
  for (const char* name : {"flat", "inverted"}) {
    view->SetZoomKeepPosition(300);
    LinkDest* dest = NamedDest(book, name);
    ASSERT_NE(dest, nullptr) << name;
    EXPECT_EQ(view->GoToDest(dest), 1) << name;
    EXPECT_EQ(view->fitMode, 1) << name;
    EXPECT_EQ(book->GetCurrentPage(), 1) << name;
    delete dest;
  }

  // A 200 x 200 point rectangle grows to the page's former size, limited by the width. From
  // 200 %, where both scroll bars already show: a scroll bar that comes or goes resizes the
  // view, which fits the page again in a fit mode.
  view->SetZoomKeepPosition(200);
  view->fitMode = 2;
  LinkDest* fitr = NamedDest(book, "fitr");
  ASSERT_NE(fitr, nullptr);
  const RECT laid = book->GetPageLayoutRect(1);
  const RECT shown =
      book->PageRectToDoc({1, fitr->getLeft(), fitr->getBottom(), fitr->getRight(), fitr->getTop()});
  EXPECT_EQ(view->GoToDest(fitr), 1);
  // The page's and the rectangle's widths in layout pixels (about 1632 / 533), truncated.
  EXPECT_EQ(view->GetZoomPercent(), 200 * (laid.right - laid.left) / (shown.right - shown.left));
  EXPECT_EQ(view->fitMode, 2);  // FitR leaves the fit as it was
  delete fitr;

  const struct {
    const char* name;
    int page, zoom, fit;
  } cases[] = {{"xyz", 2, 150, 0}, {"huge", 2, 6400, 0}, {"fith", 3, -1, 2}};
  for (const auto& c : cases) {
    LinkDest* dest = NamedDest(book, c.name);
    ASSERT_NE(dest, nullptr) << c.name;
    EXPECT_EQ(view->GoToDest(dest), 1) << c.name;
    EXPECT_EQ(book->GetCurrentPage(), c.page) << c.name;
    if (c.zoom > 0) EXPECT_EQ(view->GetZoomPercent(), c.zoom) << c.name;
    EXPECT_EQ(view->fitMode, c.fit) << c.name;
    delete dest;
  }
}

TEST_F(MainWindow, PaintsRecordHistoryOnlyForNewPlacesAndRestoreBringsThemBack) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  auto count = [&] { return int(view->history->entries.GetSize()); };
  view->SetZoomKeepPosition(200);
  Paint(view);
  Paint(view);
  const int settled = count();
  ASSERT_GE(settled, 1);
  Paint(view);
  EXPECT_EQ(count(), settled);  // repeated paints: one entry
  CRect client;
  view->GetClientRect(&client);
  CPoint at = view->GetDeviceScrollPosition();
  view->ScrollTo(at.x, at.y + client.Height() / 4);
  Paint(view);
  EXPECT_EQ(count(), settled);  // less than half the client height at an explicit zoom
  const CPageViewInfo first = *view->history->entries[view->history->current];

  LinkDest* fith = NamedDest(book, "fith");
  view->GoToDest(fith);  // another page at fit width
  delete fith;
  Paint(view);
  EXPECT_EQ(count(), settled + 1);
  at = view->GetDeviceScrollPosition();
  view->ScrollTo(at.x, at.y + client.Height());
  Paint(view);
  EXPECT_EQ(count(), settled + 1);  // with a fit only page, mode, fit or rotation count

  view->RestoreView(&first, true);
  EXPECT_EQ(book->GetCurrentPage(), first.page);
  EXPECT_EQ(view->GetZoomPercent(), first.zoom);
  EXPECT_EQ(view->fitMode, first.zoomMode);
  EXPECT_EQ(view->GetDeviceScrollPosition().y, first.scrollY);
  Paint(view);
  EXPECT_FALSE(view->history->navigating);  // cleared after the paint
  EXPECT_EQ(count(), settled + 1);          // the move itself is not recorded
}

TEST_F(MainWindow, ResizingAFitWidthViewKeepsThePageAtTheTop) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  // A known starting size: earlier cases leave the frame as they need it (full screen, printing).
  CMainFrame* frame = App().Frame();
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->SetWindowPos(nullptr, 10, 10, 1200, 900, SWP_NOZORDER | SWP_NOACTIVATE);
  HostApp::Pump();
  ShowOneColumnAtFitWidth(view);
  view->ScrollToPageTop(3);
  const int zoomBefore = view->GetZoomPercent();
  PagePoint before = {0, 0, 0};
  ASSERT_TRUE(
      book->DocToPagePoint(view->GetDeviceScrollPosition().x, view->GetDeviceScrollPosition().y, &before));
  EXPECT_EQ(before.page, 3);

  frame->SetWindowPos(nullptr, 10, 10, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  HostApp::Pump();
  CRect client;
  view->GetClientRect(&client);
  EXPECT_LT(view->GetZoomPercent(), zoomBefore);  // the narrower window's width is fitted
  const RECT page = book->GetPageLayoutRect(3);
  EXPECT_LE(page.right - page.left, client.Width());
  PagePoint after = {0, 0, 0};
  ASSERT_TRUE(
      book->DocToPagePoint(view->GetDeviceScrollPosition().x, view->GetDeviceScrollPosition().y, &after));
  EXPECT_EQ(after.page, 3);
  EXPECT_NEAR(after.y, before.y, 2.0);
}

namespace {

// A page layer that logs the input and commands it sees, in order, and consumes what it is told to.
struct InputLayer : CLayerBase {
  InputLayer(const wchar_t* name, std::vector<std::wstring>* log)
      : CLayerBase(name, nullptr, nullptr), log(log) {}
  void Note(const wchar_t* what) { log->push_back(std::wstring(GetName().GetString()) + L":" + what); }
  BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO* info) override {
    if (code != CN_COMMAND || info || id != watchedCommand) return FALSE;
    Note(L"command");
    return consumeCommand;
  }
  BOOL OnLButtonDown(UINT, POINT) override {
    Note(L"down");
    return consumeClick;
  }
  void Deselect() override { Note(L"deselect"); }
  BOOL CanEdit(int operation) override { return operation == canDo; }
  void Paste() override { Note(L"paste"); }
  void Delete() override { Note(L"delete"); }
  std::vector<std::wstring>* log;
  UINT watchedCommand = 0;
  BOOL consumeCommand = FALSE;
  BOOL consumeClick = FALSE;
  int canDo = 0;
};

UINT MenuState(CFrameWnd* frame, UINT id) { return FrameMenuState(frame, id); }
bool Ticked(CFrameWnd* frame, UINT id) { return (MenuState(frame, id) & MF_CHECKED) != 0; }
bool Enabled(CFrameWnd* frame, UINT id) { return (MenuState(frame, id) & (MF_GRAYED | MF_DISABLED)) == 0; }

}  // namespace

TEST_F(MainWindow, TheMenuShowsTheViewsTicksAndEnabledStates) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  frame->SendMessage(WM_COMMAND, 32804);
  frame->SendMessage(WM_COMMAND, 32803);  // single page at fit page
  EXPECT_EQ(view->fitMode, 1);
  EXPECT_TRUE(Ticked(frame, 32779));
  EXPECT_FALSE(Ticked(frame, 32823));
  EXPECT_TRUE(Ticked(frame, 32803));
  EXPECT_FALSE(Ticked(frame, 32804));
  EXPECT_TRUE(Ticked(frame, 32842));  // the hand tool
  frame->SendMessage(WM_COMMAND, 32796);
  EXPECT_FALSE(Enabled(frame, 32771));
  EXPECT_TRUE(Enabled(frame, 32772));
  for (UINT id : {32773u, 32785u, 32786u, 32814u})
    EXPECT_TRUE(Enabled(frame, id)) << id;  // commands without an update rule stay enabled
  frame->SendMessage(WM_COMMAND, 32860);
  EXPECT_TRUE(Ticked(frame, 32860));
  EXPECT_TRUE(Ticked(frame, 32823));  // continuous modes fit the width
  frame->SendMessage(WM_COMMAND, 32823);
  EXPECT_FALSE(Ticked(frame, 32823));
  frame->SendMessage(WM_COMMAND, 306);  // the zoom-in tool by its short id
  EXPECT_TRUE(Ticked(frame, 32826));
  EXPECT_FALSE(Ticked(frame, 32842));
  frame->SendMessage(WM_COMMAND, 32912);  // Escape returns a zoom tool to the hand
  EXPECT_TRUE(Ticked(frame, 32842));

  // Back and Forward are enabled exactly where the history has an entry.
  CViewHistoryManager* history = view->history;
  history->Clear();
  EXPECT_FALSE(Enabled(frame, 32831));
  EXPECT_FALSE(Enabled(frame, 32829));
  for (int zoom : {100, 150, 200}) {
    view->SetZoomKeepPosition(zoom);
    history->Push(view->MakeViewInfo(800, 600, 0, 0));
  }
  EXPECT_TRUE(Enabled(frame, 32831));
  EXPECT_FALSE(Enabled(frame, 32829));
  frame->SendMessage(WM_COMMAND, 32831);
  EXPECT_EQ(history->current, 1);
  EXPECT_EQ(view->GetZoomPercent(), 150);
  EXPECT_TRUE(Enabled(frame, 32829));
  frame->SendMessage(WM_COMMAND, 317);
  EXPECT_EQ(history->current, 0);
  EXPECT_FALSE(Enabled(frame, 32831));
  frame->SendMessage(WM_COMMAND, 32831);  // nothing before the first entry
  EXPECT_EQ(history->current, 0);
}

namespace {

// The zoom tools' context menu as it was open: its items, then its Fit Width chosen by its key.
// Pumps until the tracked toolkit menu's opening animation is over.
bool WaitMenuShown() {
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    HostApp::Pump();
  }
  return CSolMenuTrackingState::Get().m_pAnimatingMenu == nullptr;
}

}  // namespace

// With the zoom-in tool the right button opens menu 143 over the view, and its Fit Width fits;
// with the hand tool no menu opens.
TEST_F(MainWindow, TheZoomToolsRightButtonOpensTheZoomMenuWhoseFitWidthFits) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  frame->SendMessage(WM_COMMAND, 32823);
  const int widthZoom = view->GetZoomPercent();
  frame->SendMessage(WM_COMMAND, 32775);
  ASSERT_NE(view->GetZoomPercent(), widthZoom);
  struct Case {
    UINT tool;
    bool opens;
  } cases[] = {{32842, false}, {32826, true}, {32827, true}};
  for (const Case& c : cases) {
    frame->SendMessage(WM_COMMAND, 32775);
    frame->SendMessage(WM_COMMAND, c.tool);
    // The context-menu message that the view's own press leads to shows nothing: the press did.
    CPoint screen(60, 60);
    view->ClientToScreen(&screen);
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(CSolPopupMenuWnd::GetRootMenu(), nullptr) << c.tool;
    // The menu closes, as menus do, when another program's window is activated while it opens
    // (the test shares the display with other test programs), and that can happen before the
    // press returns: a menu that is not open after the press is asked for again, three times.
    CSolPopupMenuWnd* menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
      view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 60));
      view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(60, 60));
      menu = CSolPopupMenuWnd::GetRootMenu();
      if (menu && (!WaitMenuShown() || CSolPopupMenuWnd::GetRootMenu() != menu)) menu = nullptr;
    }
    EXPECT_EQ(menu != nullptr, c.opens) << c.tool;
    const HWND systemMenu = ::FindWindowW(L"#32768", nullptr);
    EXPECT_FALSE(systemMenu && ::IsWindowVisible(systemMenu));
    if (!menu) continue;
    // The toolkit's window over the view's point, owned by the frame, with every item shown
    // (the frame turned the short menus off).
    const HWND shown = menu->m_hWnd;
    wchar_t windowClass[64] = {};
    ::GetClassNameW(shown, windowClass, 64);
    ASSERT_STREQ(windowClass, L"SolvanePopupMenuWnd");
    for (int i = 0; i < 200 && !::IsWindowVisible(shown); ++i) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      HostApp::Pump();
    }
    EXPECT_TRUE(::IsWindowVisible(shown));
    EXPECT_EQ(menu->GetCmdReceiverHwnd(), frame->m_hWnd);
    ASSERT_EQ(menu->GetItemCount(), 14);
    EXPECT_EQ(std::wstring(menu->ItemGetText(0)), L"Zoom &In");
    EXPECT_EQ(std::wstring(menu->ItemGetText(13)), L"400%");
    for (int i = 0; i < menu->GetItemCount(); ++i) EXPECT_TRUE(menu->ItemIsDisplayed(i)) << i;
    BOOL pass = FALSE;
    CSolPopupMenuWnd::GetFocusMenu()->OnKeyDown('W', 1, 0, pass);
    HostApp::Pump();
    EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
    EXPECT_FALSE(::IsWindow(shown));
    EXPECT_EQ(view->GetZoomPercent(), widthZoom) << c.tool;
  }
  frame->SendMessage(WM_COMMAND, 32842);
}

// A menu resource that does not load shows nothing and answers FALSE.
TEST_F(MainWindow, AMenuThatDoesNotLoadShowsNothing) {
  EXPECT_FALSE(TrackMenuPopup(4242, App().Frame(), 100, 100));
  EXPECT_EQ(CSolPopupMenuWnd::GetRootMenu(), nullptr);
  EXPECT_TRUE(TrackMenuPopup(143, App().Frame(), 100, 100));
  EXPECT_NE(CSolPopupMenuWnd::GetRootMenu(), nullptr);
  CSolPopupMenuWnd::CancelMenuTracking();
  HostApp::Pump();
  EXPECT_EQ(CSolPopupMenuWnd::GetRootMenu(), nullptr);
}

// Start-up's toolkit set-up: the XP paint manager with the interface font as its normal font,
// the application's command profile, the menus' options, and the program's popup face only when
// the interface language is not the system's.
TEST_F(MainWindow, ToolkitSetUpInstallsThePaintManagerFontProfileAndMenuOptions) {
  const int savedLanguage = gUseSystemLanguage;
  const CString savedProfile = gCommandProfileName;
  const CString savedFace = CSolPaintManager::GetPreferredFace();
  CSolPaintManager::SetPreferredFont(L"");
  gUseSystemLanguage = 1;
  gCommandProfileName = L"TavroPlayer-9.8.7.6-B-A";
  CSolPopupMenuWnd::g_bShortMenus = FALSE;
  CSolPopupMenuWnd::g_nDefAnimationKind = 0;
  InitToolkitFonts();
  EXPECT_TRUE(CSolPaintManager::GetPreferredFace().IsEmpty());
  EXPECT_TRUE(g_PaintManager->IsKindOf(RUNTIME_CLASS(CSolPaintManagerXP)));
  EXPECT_NE(g_CmdManager->GetProfile(L"TavroPlayer-9.8.7.6-B-A"), nullptr);
  LOGFONTW normal = {};
  ASSERT_TRUE(::GetObjectW(g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle(),
                           sizeof(normal), &normal));
  const LOGFONTW wanted = InterfaceLogFont();
  EXPECT_STREQ(normal.lfFaceName, wanted.lfFaceName);
  EXPECT_EQ(normal.lfHeight, -12);
  EXPECT_EQ(normal.lfWeight, 400);
  EXPECT_TRUE(CSolPopupMenuWnd::g_bShortMenus);
  EXPECT_TRUE(CSolPopupMenuWnd::g_bShadeRarelyUsed && CSolPopupMenuWnd::g_bShowShadows &&
              CSolPopupMenuWnd::g_bWorkAreaLimits && CSolPopupMenuWnd::g_bItemTips &&
              CSolPopupMenuWnd::g_bExpandEffect);
  EXPECT_EQ(CSolPopupMenuWnd::g_nDefAnimationKind, 4);
  gUseSystemLanguage = 0;
  InitToolkitFonts();
  EXPECT_EQ(std::wstring(CSolPaintManager::GetPreferredFace()), L"Microsoft Sans Serif");
  gUseSystemLanguage = savedLanguage;
  gCommandProfileName = savedProfile;
  CSolPaintManager::SetPreferredFont(savedFace);
  InitToolkitFonts();
  // A frame made after start-up turns the short menus and the shading off again.
  App().Close();
  ASSERT_TRUE(App().Start());
  EXPECT_FALSE(CSolPopupMenuWnd::g_bShortMenus);
  EXPECT_FALSE(CSolPopupMenuWnd::g_bShadeRarelyUsed);
  EXPECT_TRUE(CSolPopupMenuWnd::g_bShowShadows);
}

TEST_F(MainWindow, CommandsGoLastToFirstAndClicksFirstToLast) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  std::vector<std::wstring> log;
  InputLayer a(L"A", &log), b(L"B", &log), c(L"C", &log);
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers = {&a, &b, &c};
  for (InputLayer* layer : {&a, &b, &c}) layer->watchedCommand = 32775;
  b.consumeCommand = TRUE;
  const int zoom = view->GetZoomPercent();
  frame->SendMessage(WM_COMMAND, 32775);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"C:command", L"B:command"}));
  EXPECT_EQ(view->GetZoomPercent(), zoom);  // consumed: the view's own 100% did not run
  log.clear();
  b.consumeCommand = FALSE;
  frame->SendMessage(WM_COMMAND, 32775);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"C:command", L"B:command", L"A:command"}));
  EXPECT_EQ(view->GetZoomPercent(), 100);

  // A click: the layers first to last until one consumes it.
  log.clear();
  b.consumeClick = TRUE;
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  EXPECT_EQ(log, (std::vector<std::wstring>{L"A:down", L"B:down"}));
  b.consumeClick = FALSE;

  // In a scrollable view a click without movement deselects in every layer; a drag pans by
  // the mouse's movement and deselects nothing.
  frame->SendMessage(WM_COMMAND, 32785);  // 400%: both scroll bars
  ASSERT_TRUE(view->GetStyle() & WS_VSCROLL);
  view->ScrollTo(200, 300);
  HostApp::Pump();
  log.clear();
  view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  EXPECT_EQ(log, (std::vector<std::wstring>{L"A:down", L"B:down", L"C:down", L"A:deselect", L"B:deselect",
                                            L"C:deselect"}));
  const CPoint before = view->GetDeviceScrollPosition();
  log.clear();
  view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 110));
  view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(160, 140));
  view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(160, 140));
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  EXPECT_EQ(log, (std::vector<std::wstring>{L"A:down", L"B:down", L"C:down"}));
  EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(before.x - 60, before.y - 40));
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookQueryScroll, 0),
            (LRESULT(before.y - 40) << 16) | ((before.x - 60) & 0xFFFF));

  // Paste and Delete go to the first layer that can do them (Delete to all with a selection).
  log.clear();
  b.canDo = 4;
  c.canDo = 4;
  EXPECT_EQ(EnabledOf(frame, 57637), 1);
  frame->SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"B:paste"}));
  b.canDo = c.canDo = 0;
  EXPECT_EQ(EnabledOf(frame, 57637), 0);
  EXPECT_EQ(EnabledOf(frame, 32938), 0);
  // Delete is enabled while one layer has a selection, and goes to every layer, first to last.
  log.clear();
  c.canDo = 6;
  EXPECT_EQ(EnabledOf(frame, 32938), 1);
  frame->SendMessage(WM_COMMAND, 32938);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"A:delete", L"B:delete", L"C:delete"}));
  c.canDo = 0;
  view->stack.layers = saved;
}

TEST_F(MainWindow, AnOfferedToolOfTheActiveIdIsDeletedAndTheSlideShowTurnsPages) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  frame->SendMessage(WM_COMMAND, 32826);
  CToolBase* active = view->stack.tool;
  ASSERT_NE(active, nullptr);
  struct CountedTool : CToolBase {
    explicit CountedTool(int* deleted) : CToolBase(nullptr, nullptr, 32826), deleted(deleted) {}
    ~CountedTool() override { ++*deleted; }
    int* deleted;
  };
  int deleted = 0;
  view->SendMessage(kBookNotifyMessage, kBookInstallTool,
                    reinterpret_cast<LPARAM>(new CountedTool(&deleted)));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(view->stack.tool, active);
  view->SendMessage(kBookNotifyMessage, kBookSelectHandTool, 0);
  EXPECT_EQ(view->stack.toolId, 32842);
  EXPECT_EQ(view->stack.tool, nullptr);

  // The slide show turns a page per interval and ends at the last page without repetition.
  const int savedInterval = gSlideShowInterval;
  const int savedRepeat = gSlideShowRepeat;
  gSlideShowInterval = 30;
  gSlideShowRepeat = 0;
  frame->SendMessage(WM_COMMAND, 32803);
  frame->SendMessage(WM_COMMAND, 32796);
  frame->SendMessage(WM_COMMAND, 32818);
  EXPECT_NE(view->slideShowTimer, 0u);
  for (int i = 0; i < 200 && view->slideShowTimer; ++i) {
    HostApp::Pump();
    ::Sleep(10);
  }
  EXPECT_EQ(view->slideShowTimer, 0u);
  EXPECT_EQ(book->GetCurrentPage(), book->GetPageCount());
  frame->SendMessage(WM_COMMAND, 32796);
  frame->SendMessage(WM_COMMAND, 32818);
  EXPECT_NE(view->slideShowTimer, 0u);
  frame->SendMessage(WM_COMMAND, 32912);  // Escape stops it
  EXPECT_EQ(view->slideShowTimer, 0u);
  gSlideShowInterval = savedInterval;
  gSlideShowRepeat = savedRepeat;
}

TEST_F(MainWindow, NamedActionsPageCodesAndLayerSwitchesReachTheView) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  std::vector<std::wstring> log;
  InputLayer layer(L"L", &log);
  layer.watchedCommand = 33374;
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers = {&layer};
  auto perform = [&](const char* name) {
    LinkNamed action(new ByteString(name));
    return view->SendMessage(kBookNotifyMessage, kBookHostAction, reinterpret_cast<LPARAM>(&action));
  };
  EXPECT_EQ(perform("tavro_check_answers"), 1);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"L:command"}));  // command 33374 went down the route
  EXPECT_EQ(perform("no_such_action"), 0);
  view->dispatch.SetResetting(true);  // a reset arriving while one runs does nothing
  EXPECT_EQ(perform("tavro_reset_page"), 1);
  view->dispatch.SetResetting(false);

  // Code 48 turns to the page, comes to the front and is not passed on.
  App().Frame()->SendMessage(WM_COMMAND, 32803);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookShowInOtherViewer, 3), kBookShowInOtherViewer);
  EXPECT_EQ(book->GetCurrentPage(), 3);

  // 3074 reads the layer switches again: a missing property is on.
  view->annotationLayerEnabled = 0;
  view->bookmarkLayerEnabled = 0;
  view->SendMessage(kBookNotifyMessage, kBookPropertyChanged, reinterpret_cast<LPARAM>(L"EnableBookmark"));
  EXPECT_EQ(view->annotationLayerEnabled, 0);
  EXPECT_EQ(view->bookmarkLayerEnabled, 1);
  view->SendMessage(kBookNotifyMessage, kBookPropertyChanged, 0);
  EXPECT_EQ(view->annotationLayerEnabled, 1);

  // Closing the document by its action.
  EXPECT_EQ(perform("tavro_close_doc"), 1);
  view->stack.layers = saved;
  HostApp::Pump();
  HostApp::Pump();
  EXPECT_EQ(view->book, nullptr);
}

namespace {

// The book notifications sent to a window of this thread, as a hook sees them arrive.
std::vector<WPARAM>* gSentCodes = nullptr;
HWND gHookedWindow = nullptr;
LRESULT CALLBACK RecordSentNotify(int code, WPARAM w, LPARAM l) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(l);
  if (code == HC_ACTION && gSentCodes && sent->hwnd == gHookedWindow && sent->message == kBookNotifyMessage)
    gSentCodes->push_back(sent->wParam);
  return ::CallNextHookEx(nullptr, code, w, l);
}

// Records what the frame is sent while it lives.
struct FrameNotifyRecorder {
  explicit FrameNotifyRecorder(CWnd* frame) {
    gSentCodes = &codes;
    gHookedWindow = frame->m_hWnd;
    hook = ::SetWindowsHookExW(WH_CALLWNDPROC, RecordSentNotify, nullptr, ::GetCurrentThreadId());
  }
  ~FrameNotifyRecorder() {
    if (hook) ::UnhookWindowsHookEx(hook);
    gSentCodes = nullptr;
    gHookedWindow = nullptr;
  }
  FrameNotifyRecorder(const FrameNotifyRecorder&) = delete;
  FrameNotifyRecorder& operator=(const FrameNotifyRecorder&) = delete;
  bool forwarded(WPARAM code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
  HHOOK hook = nullptr;
  std::vector<WPARAM> codes;
};

// A layer that, offered a reset of the page, asks the view for another reset meanwhile (as a
// layer that resets its pages would) and keeps the answer.
struct ResettingLayer : CLayerBase {
  explicit ResettingLayer(CQuorrelView* view) : CLayerBase(L"RESET", nullptr, nullptr), view(view) {}
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override {
    codes.push_back(code);
    if (code == kBookDocCommand && value == 0 && nestedAnswers.size() < 3)
      nestedAnswers.push_back(view->SendMessage(kBookNotifyMessage, kBookDocCommand, 0));
    return code == consume ? 1 : 0;
  }
  CQuorrelView* view;
  std::vector<WPARAM> codes;
  std::vector<LRESULT> nestedAnswers;
  WPARAM consume = 0;
};

}  // namespace

// The codes that carry a pointer, sent in process as the book's own windows send them: a
// destination (10), a kept view to zoom at (15) or to restore (33), a rectangle of the current
// page (16); each reaches the view, and only 10 stays with it. A code the view does not know is
// offered to the layers and then forwarded; one a layer handles goes no further.
TEST_F(MainWindow, CodesWithPointersReachTheViewAndTheRestGoOnToTheFrame) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  frame->SendMessage(WM_COMMAND, 32803);  // single page
  book->GoToPage(1, false);
  view->SetZoomKeepPosition(100);
  ResettingLayer layer(view);
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers = {&layer};
  AtScopeEnd restore{[&] { view->stack.layers = saved; }};

  // 10: the destination's page and zoom, not forwarded; one beyond the last page changes nothing.
  for (const auto& c :
       {std::make_tuple("xyz", LRESULT(1), 2, 150), std::make_tuple("far", LRESULT(0), 2, 150)}) {
    SCOPED_TRACE(std::get<0>(c));
    LinkDest* dest = NamedDest(book, std::get<0>(c));
    ASSERT_NE(dest, nullptr);
    FrameNotifyRecorder frameSaw(frame);
    EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookGoToDest, reinterpret_cast<LPARAM>(dest)),
              std::get<1>(c));
    delete dest;
    EXPECT_EQ(book->GetCurrentPage(), std::get<2>(c));
    EXPECT_EQ(view->GetZoomPercent(), std::get<3>(c));
    EXPECT_FALSE(frameSaw.forwarded(kBookGoToDest));
  }

  // 15: the entry's zoom around its point; its fit mode, when it has one, becomes the view's.
  for (const int fit : {0, 2}) {
    SCOPED_TRACE(fit);
    CPageViewInfo entry;
    entry.zoom = 250;
    entry.page = 2;  // the page shown
    entry.centerX = 306;
    entry.centerY = 396;
    entry.zoomMode = fit;
    FrameNotifyRecorder frameSaw(frame);
    EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookShowViewInfo, reinterpret_cast<LPARAM>(&entry)), 1);
    EXPECT_EQ(view->GetZoomPercent(), 250);
    EXPECT_EQ(view->fitMode, fit);
    // The page's middle is in the middle of the window.
    CRect client;
    view->GetClientRect(&client);
    const POINT middle = book->PageToViewPoint(2, 306, 396);
    EXPECT_NEAR(middle.x, client.Width() / 2, 2);
    EXPECT_NEAR(middle.y, client.Height() / 2, 2);
    EXPECT_TRUE(frameSaw.forwarded(kBookShowViewInfo));
  }

  // 16: a rectangle of the current page out of sight is scrolled into the window.
  view->fitMode = 0;
  view->SetZoomKeepPosition(400);
  view->ScrollTo(0, 0);
  const double corner[4] = {540, 20, 600, 60};  // near the letter page's bottom right
  const RECT before = book->PageToViewRect(book->GetCurrentPage(), corner);
  CRect client;
  view->GetClientRect(&client);
  ASSERT_FALSE(before.right <= client.right && before.bottom <= client.bottom);
  {
    FrameNotifyRecorder frameSaw(frame);
    EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookScrollToRect, reinterpret_cast<LPARAM>(corner)), 1);
    const RECT shown = book->PageToViewRect(book->GetCurrentPage(), corner);
    EXPECT_GE(shown.left, 0);
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.right, client.right);
    EXPECT_LE(shown.bottom, client.bottom);
    EXPECT_TRUE(frameSaw.forwarded(kBookScrollToRect));
  }

  // 33: a kept view comes back (page, zoom and place), not as a step of the history.
  view->SetZoomKeepPosition(150);
  book->GoToPage(4, false);
  CPageViewInfo* kept = view->MakeViewInfo(client.Width(), client.Height(), 0, 0);
  ASSERT_NE(kept, nullptr);
  const int historyCount = int(view->history->entries.GetSize());
  book->GoToPage(1, false);
  view->SetZoomKeepPosition(75);
  {
    FrameNotifyRecorder frameSaw(frame);
    EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookRestoreView, reinterpret_cast<LPARAM>(kept)), 1);
    EXPECT_TRUE(frameSaw.forwarded(33));
  }
  EXPECT_EQ(book->GetCurrentPage(), 4);
  EXPECT_EQ(view->GetZoomPercent(), 150);
  EXPECT_FALSE(view->history->navigating);
  EXPECT_EQ(int(view->history->entries.GetSize()), historyCount);
  delete kept;

  // A code of no meaning to the view: offered to the layer, then forwarded; handled by the layer,
  // it goes no further.
  for (const bool consumed : {false, true}) {
    SCOPED_TRACE(consumed);
    layer.codes.clear();
    layer.consume = consumed ? 4242 : 0;
    FrameNotifyRecorder frameSaw(frame);
    EXPECT_EQ(view->SendMessage(kBookNotifyMessage, 4242, 7), 1);
    EXPECT_EQ(layer.codes, std::vector<WPARAM>{4242});
    EXPECT_EQ(frameSaw.forwarded(4242), !consumed);
  }
  layer.consume = 0;
}

// A reset of the page (code 19 with 0) is offered once: a reset asked for while one is being
// offered answers 0 and reaches nobody, as does the reset action of a link meanwhile.
TEST_F(MainWindow, AResetArrivingWhileOneRunsDoesNothing) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  ResettingLayer layer(view);
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers = {&layer};
  AtScopeEnd restore{[&] {
    view->stack.layers = saved;
    view->dispatch.SetResetting(false);
  }};

  // The layer's own reset, asked for while the first is offered, is dropped with 0.
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookDocCommand, 0), 1);
  EXPECT_EQ(layer.codes, std::vector<WPARAM>{kBookDocCommand});
  EXPECT_EQ(layer.nestedAnswers, std::vector<LRESULT>{0});
  EXPECT_FALSE(view->dispatch.IsResetting());

  // While a reset runs: code 19 with 0 answers 0, and the link's reset action, though it answers
  // 1 as a known action, resets nothing.
  auto perform = [&](const char* name) {
    LinkNamed action(new ByteString(name));
    return view->SendMessage(kBookNotifyMessage, kBookHostAction, reinterpret_cast<LPARAM>(&action));
  };
  layer.codes.clear();
  layer.nestedAnswers.clear();
  view->dispatch.SetResetting(true);
  EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookDocCommand, 0), 0);
  EXPECT_EQ(perform("tavro_reset_page"), 1);
  EXPECT_EQ(layer.codes, (std::vector<WPARAM>{kBookHostAction}));  // the action itself was offered
  view->dispatch.SetResetting(false);
  // Without a reset running the action resets the page.
  layer.codes.clear();
  EXPECT_EQ(perform("tavro_reset_page"), 1);
  EXPECT_EQ(layer.codes, (std::vector<WPARAM>{kBookHostAction, kBookDocCommand}));
}

// The link layer's missing-file messages are recorded into `shown` and closed with OK once shown.
void RecordMissingFileMessages(CLayerLink* links, std::vector<std::wstring>* shown) {
  links->chapterMissingShown = [shown](const CString& text) {
    shown->push_back((LPCWSTR)text);
    ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(nullptr, id);
      wchar_t kind[16] = L"";
      HWND dialog = ::GetActiveWindow();
      if (dialog && ::GetClassNameW(dialog, kind, 16) && std::wstring(kind) == L"#32770")
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
  };
}

TEST_F(MainWindow, LaunchActionsOpenCompanionDocumentsAndOtherFilesOnlyWhenTheReaderAgrees) {
  // The link layer lets a launch through only when its file lies beside the book; a missing one
  // gets the program's message, which closes itself here once it is up.
  struct RecordingLauncher : BookLauncher {
    INT_PTR Open(LPCWSTR file, LPCWSTR parameters) override {
      opened.push_back(std::wstring(file) + L"|" + (parameters ? parameters : L""));
      return result;
    }
    std::vector<std::wstring> opened;
    INT_PTR result = 42;
  } launcher;
  // Launch actions as objects 4 to 8 of a one-page document; all but 7 and 8 name files that
  // are there.
  const std::wstring folder = TempFolder(L"launch");
  const std::wstring path = folder + L"\\x.pdf";
  const std::string pdf =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", "<< /S /Launch /F (docs/a.pdf) >>",
               "<< /S /Launch /F (notes.txt) >>", "<< /S /Launch /F (sub/run.exe) >>",
               "<< /S /Launch /F (a\"b.PDF) >>", "<< /S /Launch /F (sub/ch2.exe) >>"});
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(h, pdf.data(), DWORD(pdf.size()), &written, nullptr);
  ::CloseHandle(h);
  ::CreateDirectoryW((folder + L"\\docs").c_str(), nullptr);
  ::CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
  for (const wchar_t* name : {L"\\docs\\a.pdf", L"\\notes.txt", L"\\sub\\run.exe"})
    ::CloseHandle(
        ::CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_NE(App().OpenDocumentFile(path.c_str()), nullptr);
  CQuorrelView* view = App().View();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  wchar_t program[MAX_PATH];
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  wchar_t full[MAX_PATH];
  ::GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
  const std::wstring here = full;
  auto* links = dynamic_cast<CLayerLink*>(view->stack.Find(L"LINK"));
  ASSERT_NE(links, nullptr);
  std::vector<std::wstring> missing;
  RecordMissingFileMessages(links, &missing);

  struct Case {
    int object, answer;
    INT_PTR result;
    std::wstring opened, box;
    bool missing = false;
  } cases[] = {
      // A companion document starts this program with it, quoted, and asks nothing.
      {4, IDNO, 42, std::wstring(program) + L"|\"" + here + L"\\docs\\a.pdf\"", L""},
      // Anything else only after a Yes to the warning that names its whole path.
      {5, IDNO, 42, L"", here + L"\\notes.txt"},
      {5, IDCANCEL, 42, L"", here + L"\\notes.txt"},
      {5, IDYES, 42, here + L"\\notes.txt|", here + L"\\notes.txt"},
      // A start the shell refuses says so with the action's own name.
      {6, IDYES, 2, here + L"\\sub\\run.exe|", L"ERROR(2): Fail to open (sub/run.exe)"},
      // A quote in the name names no file that can be there: nothing starts.
      {7, IDYES, 42, L"", L"", true},
      // A chapter not copied beside the book: the message, and nothing starts.
      {8, IDYES, 42, L"", L"", true},
  };
  SetBookLauncher(&launcher);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "object " << c.object << " answer " << c.answer);
    launcher.opened.clear();
    missing.clear();
    launcher.result = c.result;
    App().boxes.clear();
    App().boxTypes.clear();
    App().boxAnswer = c.answer;
    PdfDocument* doc = view->book->GetPDFDoc();
    PdfObject dict;
    doc->getXRef()->fetch(c.object, 0, &dict);
    LinkAction* action = LinkAction::parse(doc, &dict, nullptr, nullptr, 0);
    dict.release();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookHostAction, reinterpret_cast<LPARAM>(action)), 1);
    delete action;
    EXPECT_EQ(missing, c.missing ? std::vector<std::wstring>{L"The chapter is not copied."}
                                 : std::vector<std::wstring>{});
    EXPECT_EQ(launcher.opened,
              c.opened.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.opened});
    if (c.box.empty()) {
      EXPECT_TRUE(App().boxes.empty());
    } else {
      ASSERT_FALSE(App().boxes.empty());
      EXPECT_NE(App().boxes.back().find(c.box), std::wstring::npos) << App().boxes.back();
      // The warning before a start asks Yes or No with the question icon.
      if (c.object == 5)
        EXPECT_EQ(App().boxTypes.front() & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_YESNO | MB_ICONQUESTION));
    }
  }
  SetBookLauncher(nullptr);
  links->chapterMissingShown = nullptr;
  App().boxAnswer = IDOK;
}

namespace {

// The link layer as it will be: a press on a link performs the link's action through the book.
struct ClickedLinkLayer : CLayerBase {
  explicit ClickedLinkLayer(CQuorrelView* view) : CLayerBase(L"LINK", view->book, view) {}
  BOOL OnLButtonDown(UINT, POINT point) override {
    PdfLink* link = book ? book->FindLinkAtViewPoint(point.x, point.y) : nullptr;
    if (!link || !link->getAction()) return FALSE;
    book->ExecuteAction(link->getAction(), nullptr, nullptr, nullptr);
    return TRUE;
  }
};

std::set<DWORD> ProcessesNamed(const wchar_t* image) {
  std::set<DWORD> found;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {sizeof(entry)};
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, image) == 0) found.insert(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return found;
}

// The command line another process was started with, read from its process parameters.
std::wstring CommandLineOf(HANDLE process) {
  using QueryProcess = LONG(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic = {};
  ULONG length = 0;
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof(basic), &length) != 0 ||
      !basic.PebBaseAddress)
    return L"";
  PEB peb = {};
  RTL_USER_PROCESS_PARAMETERS parameters = {};
  SIZE_T got = 0;
  if (!::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), &got) ||
      !::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters), &got))
    return L"";
  std::wstring line(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  if (!line.empty() && !::ReadProcessMemory(process, parameters.CommandLine.Buffer, &line[0],
                                            line.size() * sizeof(wchar_t), &got))
    return L"";
  return line;
}

// A process of the image that is not among those seen before, waited for up to 30 s; ended (if
// still running) when this goes away.
struct StartedProcess {
  StartedProcess(const wchar_t* image, const std::set<DWORD>& before) {
    for (int i = 0; i < 600 && !id; ++i) {
      for (DWORD pid : ProcessesNamed(image))
        if (!before.count(pid)) id = pid;
      if (!id) ::Sleep(50);
    }
    if (id)
      process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE,
                              FALSE, id);
    if (process) commandLine = CommandLineOf(process);
  }
  ~StartedProcess() {
    if (!process) return;
    if (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
      ::TerminateProcess(process, 1);
      ::WaitForSingleObject(process, 10000);
    }
    ::CloseHandle(process);
  }
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;
  DWORD id = 0;
  HANDLE process = nullptr;
  std::wstring commandLine;
};

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// What follows the program in a command line (the program quoted or not).
std::wstring ArgumentsOf(const std::wstring& line) {
  if (line.empty()) return L"";
  size_t end = line[0] == L'"' ? line.find(L'"', 1) : line.find(L' ');
  if (end == std::wstring::npos) return L"";
  if (line[0] == L'"') ++end;
  const size_t start = line.find_first_not_of(L' ', end);
  return start == std::wstring::npos ? L"" : line.substr(start);
}

// The process whose viewer window Kaviro.exe's open-file list names for the path (0 when none).
DWORD ViewerProcessShowing(const std::wstring& path) {
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  ::CharUpperW(full);
  const std::wstring key = std::wstring(L"SOFTWARE\\BRENNIX\\") + kAppProfileName + L"\\OpenFileList";
  DWORD value = 0, size = sizeof(value), pid = 0;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), full, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
      ERROR_SUCCESS)
    ::GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(value))), &pid);
  return pid;
}

HWND MainFrameOf(DWORD processId, DWORD timeoutMs) {
  struct Search {
    DWORD pid;
    HWND found;
  } search = {processId, nullptr};
  for (DWORD waited = 0; !search.found && waited < timeoutMs; waited += 50) {
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(window, &pid);
          wchar_t name[64] = {};
          ::GetClassNameW(window, name, 64);
          if (pid != s->pid || !::IsWindowVisible(window) || lstrcmpW(name, kMainFrameClassName) != 0)
            return TRUE;
          s->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(50);
  }
  return search.found;
}

}  // namespace

// Launch links of a book on another drive, pressed in the view, through the shell for real: the
// companion "/docs/a.pdf" starts Kaviro.exe with the document's full path in double quotes and
// asks nothing; notes.txt beside the book opens through the shell after a Yes; a program the shell
// cannot start says so. Hosted here, the view names this test program as its own: the test's
// launcher records what it is handed and passes it on to the shell's own launcher, with Kaviro.exe
// where this program is named. The started processes' command lines are read from the processes,
// and the viewer's window shows the companion. The ctest kv_launch_from_other_drive maps the
// drive (KAVIRO_TEST_DRIVE) to a folder of the build.
TEST_F(MainWindow, LaunchLinksOnAnotherDriveStartKaviroAndTheShellForReal) {
  wchar_t drive[8] = {};
  if (::GetEnvironmentVariableW(L"KAVIRO_TEST_DRIVE", drive, 8) != 2)
    GTEST_SKIP() << "run with a drive mapped to a test folder (ctest kv_launch_from_other_drive)";
  const std::wstring root = drive;
  ::CreateDirectoryW((root + L"\\books").c_str(), nullptr);
  ::CreateDirectoryW((root + L"\\docs").c_str(), nullptr);
  // x.pdf: one page of three link bands, top to bottom: the companion, notes.txt, a missing program.
  const std::wstring book = root + L"\\books\\x.pdf";
  const std::wstring companion = root + L"\\docs\\a.pdf";
  const std::wstring notes = root + L"\\books\\notes.txt";
  auto launchLink = [](const char* rect, const char* file) {
    return std::string("<< /Type /Annot /Subtype /Link /Rect [") + rect +
           "] /Border [0 0 0] /A << /S /Launch /F (" + file + ") >> >>";
  };
  const std::string x =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [4 0 R 5 0 R 6 0 R] >>",
               launchLink("0 200 200 300", "/docs/a.pdf"), launchLink("0 100 200 200", "notes.txt"),
               launchLink("0 0 200 100", "missing/run.exe")});
  const std::string a =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"});
  Write(book, x.c_str());
  Write(companion, a.c_str());
  Write(notes, "notes\r\n");
  ASSERT_TRUE(Exists(companion)) << "the test drive is not mapped";

  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring kaviro = self;
  kaviro = kaviro.substr(0, kaviro.find_last_of(L"\\/") + 1) + L"Kaviro.exe";
  ASSERT_TRUE(Exists(kaviro));
  SetBookLauncher(nullptr);  // the shell's own, which the test's launcher hands on to
  struct HandOffLauncher : BookLauncher {
    INT_PTR Open(LPCWSTR file, LPCWSTR parameters) override {
      calls.push_back(std::wstring(file) + L"|" + (parameters ? parameters : L""));
      // Where Kaviro.exe names itself, this program stands.
      return shell->Open(_wcsicmp(file, self.c_str()) == 0 ? kaviro.c_str() : file, parameters);
    }
    BookLauncher* shell = GetBookLauncher();
    std::wstring self, kaviro;
    std::vector<std::wstring> calls;
  } launcher;
  launcher.self = self;
  launcher.kaviro = kaviro;

  ASSERT_NE(App().OpenDocumentFile(book.c_str()), nullptr);
  CQuorrelView* view = App().View();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  ClickedLinkLayer link(view);
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers.push_back(&link);
  SetBookLauncher(&launcher);
  // Wine's prefix gives text files no program, where a Windows installation gives them its
  // editor: the test names the prefix's editor while it runs.
  HKEY textType = nullptr;
  DWORD made = 0;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, L".txt", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &textType,
                        &made) == ERROR_SUCCESS) {
    if (made == REG_CREATED_NEW_KEY)
      ::RegSetValueExW(textType, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"txtfile"),
                       sizeof(L"txtfile"));
    ::RegCloseKey(textType);
  }
  AtScopeEnd restore{[&] {
    SetBookLauncher(nullptr);
    view->stack.layers = saved;
    App().boxAnswer = IDOK;
    if (made == REG_CREATED_NEW_KEY) ::RegDeleteKeyW(HKEY_CLASSES_ROOT, L".txt");
  }};
  auto press = [&](double pdfY, int answer) {
    launcher.calls.clear();
    App().boxes.clear();
    App().boxAnswer = answer;
    const POINT at = view->book->PageToViewPoint(1, 100, static_cast<float>(pdfY));
    view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    HostApp::Pump();
  };

  // The companion: Kaviro.exe started with the quoted full path on the book's drive.
  std::set<DWORD> before = ProcessesNamed(L"Kaviro.exe");
  press(250, IDNO);
  const std::wstring quoted = L"\"" + companion + L"\"";
  EXPECT_EQ(launcher.calls, std::vector<std::wstring>{std::wstring(self) + L"|" + quoted});
  EXPECT_TRUE(App().boxes.empty()) << "a companion document asks nothing";
  StartedProcess viewer(L"Kaviro.exe", before);
  ASSERT_NE(viewer.process, nullptr) << "Kaviro.exe was not started";
  EXPECT_NE(viewer.commandLine.find(L"Kaviro.exe"), std::wstring::npos) << Narrow(viewer.commandLine);
  EXPECT_EQ(ArgumentsOf(viewer.commandLine), quoted) << Narrow(viewer.commandLine);
  HWND frame = MainFrameOf(viewer.id, 60000);
  EXPECT_NE(frame, nullptr);
  if (frame) {
    HWND shown = ::GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    DWORD_PTR zoom = 0;
    for (int i = 0; i < 600 && zoom == 0; ++i) {
      ::SendMessageTimeoutW(shown, kBookNotifyMessage, kBookQueryZoom, 0, SMTO_BLOCK, 5000, &zoom);
      if (zoom == 0) ::Sleep(50);
    }
    EXPECT_GT(zoom, 0u) << "the started viewer opened no book";
    // The book it opened is the companion: the open-file list names its window for that path.
    EXPECT_EQ(ViewerProcessShowing(companion), viewer.id);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(viewer.process, 20000), WAIT_OBJECT_0);
  }

  // notes.txt: refused, nothing starts; after a Yes to the warning naming its whole path, the
  // shell opens it with the program the prefix gives text files.
  press(150, IDNO);
  EXPECT_TRUE(launcher.calls.empty());
  ASSERT_EQ(App().boxes.size(), 1u);
  EXPECT_NE(App().boxes[0].find(notes), std::wstring::npos) << Narrow(App().boxes[0]);
  before = ProcessesNamed(L"notepad.exe");
  press(150, IDYES);
  EXPECT_EQ(launcher.calls, std::vector<std::wstring>{notes + L"|"});
  EXPECT_EQ(App().boxes.size(), 1u) << Narrow(App().boxes.back());
  StartedProcess editor(L"notepad.exe", before);
  ASSERT_NE(editor.process, nullptr) << "the shell started no editor";
  EXPECT_NE(editor.commandLine.find(notes), std::wstring::npos) << Narrow(editor.commandLine);

  // A program that is not there beside the book: the link layer's missing-file message, and
  // neither the launcher nor the shell is asked.
  auto* links = dynamic_cast<CLayerLink*>(view->stack.Find(L"LINK"));
  ASSERT_NE(links, nullptr);
  std::vector<std::wstring> missing;
  RecordMissingFileMessages(links, &missing);
  press(50, IDYES);
  links->chapterMissingShown = nullptr;
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_TRUE(App().boxes.empty());
  EXPECT_EQ(missing.size(), 1u);
}

// A textbook's links with the named actions of the player, pressed in the view: the answers are
// checked (command 33374 down the layers' route), a reset of the page arrives unless one is
// running, and the document closes.
TEST_F(MainWindow, TheNamedActionsOfATextbooksLinksReachTheView) {
  auto namedLink = [](const char* rect, const char* name) {
    return std::string("<< /Type /Annot /Subtype /Link /Rect [") + rect +
           "] /Border [0 0 0] /A << /S /Named /N /" + name + " >> >>";
  };
  const std::wstring path = TempFolder(L"named") + L"\\links.pdf";
  Write(path,
        makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [4 0 R 5 0 R 6 0 R] >>",
                 namedLink("0 200 200 300", "tavro_check_answers"),
                 namedLink("0 100 200 200", "tavro_reset_page"), namedLink("0 0 200 100", "tavro_close_doc")})
            .c_str());
  ASSERT_NE(App().OpenDocumentFile(path.c_str()), nullptr);
  CQuorrelView* view = App().View();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  ASSERT_EQ(view->book->GetModeText(), kBookModeText);  // the player's actions are the host's
  std::vector<std::wstring> log;
  ClickedLinkLayer link(view);
  InputLayer answers(L"ANSWERS", &log);
  answers.watchedCommand = 33374;
  answers.consumeCommand = TRUE;
  RecordingLayer codes;
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers = {&link, &codes, &answers};
  AtScopeEnd restore{[&] {
    view->stack.layers = saved;
    view->dispatch.SetResetting(false);
  }};
  auto press = [&](float pdfY) {
    const POINT at = view->book->PageToViewPoint(1, 100, pdfY);
    view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    HostApp::Pump();
  };
  auto resets = [&] { return std::count(codes.codes.begin(), codes.codes.end(), WPARAM(kBookDocCommand)); };

  press(250);
  EXPECT_EQ(log, std::vector<std::wstring>{L"ANSWERS:command"});
  press(150);
  EXPECT_EQ(resets(), 1);
  view->dispatch.SetResetting(true);  // a reset running
  press(150);
  EXPECT_EQ(resets(), 1);
  view->dispatch.SetResetting(false);
  press(50);
  view->stack.layers = saved;
  HostApp::Pump();
  EXPECT_EQ(view->book, nullptr);
}

TEST_F(MainWindow, SinglePageFromTheRightHandPageKeepsItInTheTextbookModeOnly) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  const CString savedMode = book->GetModeText();
  for (const bool textbook : {true, false}) {
    frame->SendMessage(WM_COMMAND, 32804);
    ASSERT_EQ(book->GetViewMode(), 2);
    book->GoToPage(3, true);
    int first = 0, last = 0;
    book->GetSpreadPages(&first, &last);
    ASSERT_NE(first, last);
    Internals(book).currentPage = last;  // the right-hand page is current
    book->mode = textbook ? kBookModeText : L"";
    frame->SendMessage(WM_COMMAND, 32803);
    EXPECT_EQ(book->GetViewMode(), textbook ? 1 : 2) << textbook;
    EXPECT_EQ(book->GetCurrentPage(), last) << textbook;
  }
  book->mode = savedMode;
}

namespace {

// The keys of an accelerator table as (flags without NOINVERT, key, command).
std::set<std::tuple<int, int, int>> AcceleratorKeys(HACCEL table) {
  std::set<std::tuple<int, int, int>> keys;
  const int count = table ? ::CopyAcceleratorTableW(table, nullptr, 0) : 0;
  std::vector<ACCEL> entries(static_cast<size_t>(count));
  if (count > 0) ::CopyAcceleratorTableW(table, entries.data(), count);
  for (const ACCEL& a : entries) keys.insert({a.fVirt & ~FNOINVERT, a.key, a.cmd});
  return keys;
}

// The key a menu text shows after its tab ("Ctrl+P", "F12", "ESC", "Home") as an accelerator
// entry's flags and key; key 0 when the text names none.
std::pair<int, int> ShownKey(const std::wstring& text) {
  const size_t tab = text.find(L'\t');
  if (tab == std::wstring::npos) return {0, 0};
  std::wstring key = text.substr(tab + 1);
  int flags = FVIRTKEY;
  if (key.rfind(L"Ctrl+", 0) == 0) {
    flags |= FCONTROL;
    key = key.substr(5);
  }
  if (key.size() == 1) return {flags, key[0]};
  if (key == L"ESC") return {flags, VK_ESCAPE};
  if (key == L"Home") return {flags, VK_HOME};
  if (key == L"End") return {flags, VK_END};
  if (key.size() >= 2 && key[0] == L'F') return {flags, VK_F1 + _wtoi(key.c_str() + 1) - 1};
  return {flags, -1};
}

struct MenuItem {
  std::wstring text;
  UINT id;
  HMENU popup;
  int popupIndex;
};

// The frame's menu bar, item by item (separators and sub-menus left out).
std::vector<MenuItem> MenuItems(HWND frame) {
  std::vector<MenuItem> items;
  HMENU bar = ::GetMenu(frame);
  for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i) {
    HMENU popup = ::GetSubMenu(bar, i);
    for (int j = 0; popup && j < ::GetMenuItemCount(popup); ++j) {
      const UINT id = ::GetMenuItemID(popup, j);
      if (id == 0 || id == UINT(-1)) continue;
      wchar_t text[128] = {};
      ::GetMenuStringW(popup, j, text, 128, MF_BYPOSITION);
      items.push_back({text, id, popup, i});
    }
  }
  return items;
}

}  // namespace

// The classic menu carries the main view's texts, each key it shows works through one of the
// two tables, the view's table holds exactly its keys, and with a book open the commands whose
// dialogs, search and article layer the program does not have yet are greyed while printing and
// its set-up are there.
TEST_F(MainWindow, TheMenuCarriesTheViewsTextsAndKeysAndGreysWhatHasNoWindowYet) {
  const struct {
    UINT id;
    const wchar_t* text;
  } texts[] = {
      {32773, L"25%"},
      {32774, L"50%"},
      {32775, L"100%"},
      {32776, L"125%"},
      {32777, L"150%"},
      {32778, L"200%"},
      {32785, L"400%"},
      {32779, L"Fit &Page"},
      {32823, L"Fit &Width"},
      {32851, L"Fit &Height"},
      {32786, L"Zoom &In"},
      {32787, L"Zoom &Out"},
      {32826, L"Zoom &In Tool"},
      {32827, L"Zoom &Out Tool"},
      {32803, L"&Single Page"},
      {32804, L"&Double Page"},
      {32859, L"Single Page &Continuous"},
      {32860, L"&Two-up Continuous"},
      {32813, L"Anima&tion"},
      {32839, L"&Automatic"},
      {32837, L"&Horizontal"},
      {32838, L"&Vertical"},
      {32814, L"&Clockwise"},
      {32815, L"Counterclock&wise"},
      {32818, L"Slide S&how\tF12"},
      {32822, L"&Refresh"},
      {32887, L"&Document Properties..."},
      {32868, L"&Case-sensitive"},
      {32869, L"Whole &words only"},
      {32890, L"&Preferences ..."},
      {57607, L"&Print...\tCtrl+P"},
      {57634, L"&Copy\tCtrl+C"},
      {57642, L"Select &All\tCtrl+A"},
      {57632, L"&Deselect\tESC"},
      {32800, L"&Full Screen\tF11"},
      {33797, L"Read &Article\tF9"},
  };
  CMainFrame* frame = App().Frame();
  const std::vector<MenuItem> items = MenuItems(frame->m_hWnd);
  for (const auto& t : texts) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const MenuItem& m) { return m.id == t.id; });
    ASSERT_NE(it, items.end()) << t.id;
    EXPECT_EQ(it->text, t.text) << t.id;
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [&](const MenuItem& m) { return m.id == t.id; }), 1);
  }
  EXPECT_NE(::GetMenuState(::GetMenu(frame->m_hWnd), 57606, MF_BYCOMMAND), UINT(-1));  // print set-up

  const HINSTANCE module = ::GetModuleHandleW(nullptr);
  const HACCEL viewKeys = ::LoadAcceleratorsW(module, MAKEINTRESOURCEW(189));
  const HACCEL frameKeys = ::LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDR_MAINFRAME));
  const int ctrl = FVIRTKEY | FCONTROL, shift = FVIRTKEY | FSHIFT, alt = FVIRTKEY | FALT, plain = FVIRTKEY;
  const std::set<std::tuple<int, int, int>> expected = {
      {plain, VK_HOME, 32796},   {ctrl, VK_PRIOR, 32796},   {plain, VK_END, 32797},
      {ctrl, VK_NEXT, 32797},    {plain, VK_PRIOR, 32771},  {ctrl, VK_LEFT, 32771},
      {plain, VK_NEXT, 32772},   {ctrl, VK_RIGHT, 32772},   {plain, VK_SPACE, 32772},
      {ctrl, VK_INSERT, 57634},  {shift, VK_DELETE, 57635}, {plain, VK_DELETE, 32938},
      {shift, VK_INSERT, 57637}, {alt, VK_BACK, 57643},     {plain, VK_LEFT, 32780},
      {shift, VK_LEFT, 32780},   {plain, VK_RIGHT, 32781},  {shift, VK_RIGHT, 32781},
      {plain, VK_UP, 32782},     {shift, VK_UP, 32782},     {plain, VK_DOWN, 32783},
      {shift, VK_DOWN, 32783},   {plain, VK_ESCAPE, 32912}, {plain, VK_F11, 32800},
  };
  EXPECT_EQ(AcceleratorKeys(viewKeys), expected);
  // Every key a menu item shows reaches its command through the view's table or the frame's.
  std::set<std::tuple<int, int, int>> all = AcceleratorKeys(viewKeys);
  for (const auto& k : AcceleratorKeys(frameKeys)) all.insert(k);
  for (const MenuItem& m : items) {
    const auto key = ShownKey(m.text);
    if (key.second == 0) continue;
    // ESC runs Escape (32912), whose first step is Deselect.
    const int command = m.id == 57632 ? 32912 : static_cast<int>(m.id);
    EXPECT_EQ(all.count({key.first, key.second, command}), 1u) << std::string(m.text.begin(), m.text.end());
  }

  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  ASSERT_TRUE(App().View()->book && App().View()->book->IsOpen());
  for (UINT id : {32868u, 32869u, 33797u}) EXPECT_FALSE(Enabled(frame, id)) << id;
  for (UINT id : {32887u, 32890u, 57607u, 32814u, 32779u, 57642u, 32800u})
    EXPECT_TRUE(Enabled(frame, id)) << id;
  // F9 over a greyed Read Article runs nothing: the command is refused before any handler.
  std::vector<std::wstring> log;
  InputLayer layer(L"ARTICLE", &log);
  layer.watchedCommand = 33797;
  layer.consumeCommand = TRUE;
  App().View()->stack.layers.push_back(&layer);
  AtScopeEnd remove{[] { App().View()->stack.layers.pop_back(); }};
  frame->SendMessage(WM_COMMAND, 33797);
  EXPECT_TRUE(log.empty());  // the document has no article threads
}

// Start at Left and Right to Left move the pages of a two-page spread: page 1 alone on the right
// before, pages 1 and 2 side by side after; then page 1 on the right of page 2. The view's
// pictures before and after are kept in the screenshots folder.
TEST_F(MainWindow, TheSpreadCommandsMoveThePagesOfATwoPageSpread) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  frame->SendMessage(WM_COMMAND, 32804);
  ASSERT_EQ(book->GetViewMode(), 2);
  if (book->StartsAtLeft()) frame->SendMessage(WM_COMMAND, 33770);
  if (book->ReadsRightToLeft()) frame->SendMessage(WM_COMMAND, 33772);
  frame->SendMessage(WM_COMMAND, 32796);
  auto spread = [&] {
    int first = 0, last = 0;
    book->GetSpreadPages(&first, &last);
    return std::make_pair(first, last);
  };
  auto shoot = [&](const wchar_t* name) {
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    for (int i = 0; i < 100 && book->GetPaintRequestCount() > 0; ++i) {
      ::Sleep(20);
      HostApp::Pump();
    }
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    kvgui::Image image;
    EXPECT_TRUE(kvgui::Capture(view->m_hWnd, true, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
    return image;
  };
  EXPECT_EQ(spread(), std::make_pair(1, 1));  // page 1 alone, on the right
  const POINT page1Before = book->PageToDocPoint(1, 0, 0);
  const kvgui::Image before = shoot(L"spread-start-right.png");

  frame->SendMessage(WM_COMMAND, 33770);
  EXPECT_TRUE(book->StartsAtLeft());
  EXPECT_EQ(spread(), std::make_pair(1, 2));
  const POINT page1After = book->PageToDocPoint(1, 0, 0);
  const POINT page2After = book->PageToDocPoint(2, 0, 0);
  EXPECT_LT(page1After.x, page2After.x);
  const kvgui::Image after = shoot(L"spread-start-left.png");
  // Page 1 moved from the right half of the spread to the left one.
  EXPECT_LT(page1After.x, page1Before.x);

  frame->SendMessage(WM_COMMAND, 33772);
  EXPECT_TRUE(book->ReadsRightToLeft());
  EXPECT_GT(book->PageToDocPoint(1, 0, 0).x, book->PageToDocPoint(2, 0, 0).x);
  shoot(L"spread-right-to-left.png");
  // The pictures differ: the spread's left half held no page before and holds one after.
  ASSERT_EQ(before.width, after.width);
  size_t differing = 0;
  for (size_t i = 0; i < before.pixels.size() && i < after.pixels.size(); ++i)
    differing += before.pixels[i] != after.pixels[i];
  EXPECT_GT(differing, before.pixels.size() / 20);
}

TEST_F(MainWindow, AHandDragNeverMovesAnAxisWithoutAScrollBar) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  frame->SendMessage(WM_COMMAND, 32859);  // one column at fit width: a vertical bar only
  ASSERT_TRUE(view->GetStyle() & WS_VSCROLL);
  ASSERT_FALSE(view->GetStyle() & WS_HSCROLL);
  view->ScrollTo(0, 400);
  view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 80));
  view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 80));
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(0, 420));
}

// The arrow commands scroll 20 pixels on an axis with a scroll bar and turn the page on an axis
// without one.
TEST_F(MainWindow, ArrowCommandsScrollWhereABarIsAndTurnThePageWhereNone) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  const struct {
    const char* what;
    UINT layout, zoom;
    bool horizontalBar, verticalBar;
    UINT arrow;
    int dx, dy, pageStep;
  } cases[] = {
      {"single page at fit page, down", 32803, 32779, false, false, 32783, 0, 0, 1},
      {"single page at fit page, up", 32803, 32779, false, false, 32782, 0, 0, -1},
      {"single page at fit page, right", 32803, 32779, false, false, 32781, 0, 0, 1},
      {"single page at fit page, left", 32803, 32779, false, false, 32780, 0, 0, -1},
      {"one column at fit width, down", 32859, 32823, false, true, 32783, 0, 20, 0},
      {"one column at fit width, up", 32859, 32823, false, true, 32782, 0, -20, 0},
      {"one column at fit width, right", 32859, 32823, false, true, 32781, 0, 0, 1},
      {"single page at 400%, right", 32803, 32785, true, true, 32781, 20, 0, 0},
      {"single page at 400%, down", 32803, 32785, true, true, 32783, 0, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame->SendMessage(WM_COMMAND, 32775);  // no fit: the fit command below fits, not toggles off
    frame->SendMessage(WM_COMMAND, c.layout);
    frame->SendMessage(WM_COMMAND, 32775);
    frame->SendMessage(WM_COMMAND, 32796);
    frame->SendMessage(WM_COMMAND, 32772);  // page 2: a page before and after
    frame->SendMessage(WM_COMMAND, c.zoom);
    HostApp::Pump();
    ASSERT_EQ((view->GetStyle() & WS_HSCROLL) != 0, c.horizontalBar);
    ASSERT_EQ((view->GetStyle() & WS_VSCROLL) != 0, c.verticalBar);
    if (c.verticalBar)
      view->ScrollTo(view->GetDeviceScrollPosition().x, view->GetDeviceScrollPosition().y + 100);
    const int page = book->GetCurrentPage();
    const CPoint before = view->GetDeviceScrollPosition();
    frame->SendMessage(WM_COMMAND, c.arrow);
    HostApp::Pump();
    if (c.pageStep) {
      EXPECT_EQ(book->GetCurrentPage(), page + c.pageStep);
    } else {
      EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(before.x + c.dx, before.y + c.dy));
    }
  }
}

namespace {

// What the view and the reader double see around full screen, in order.
std::vector<std::wstring>* gReaderLog = nullptr;

struct ReaderCodeLayer : CLayerBase {
  ReaderCodeLayer() : CLayerBase(L"READER-CODES", nullptr, nullptr) {}
  LRESULT OnViewNotify(WPARAM code, LPARAM) override {
    if (code >= kBookEnterReader && code <= kBookReaderWindowTakeOver) {
      CWnd* frame = App().Frame();
      const bool shown = frame && ::IsWindowVisible(frame->m_hWnd);
      gReaderLog->push_back(L"view:" + std::to_wstring(code) + (shown ? L" shown" : L" hidden"));
    }
    return 0;
  }
};

// A reader that records the codes and commands it gets; it fails to open when told to.
struct RecordingReader : CFullScreenFrame {
  // The test program goes on after the reader: its end does not end the program.
  RecordingReader() : CFullScreenFrame(1) { m_bEndsApplication = false; }
  static bool failCreate;
  BOOL Create(CWnd* owner, CPDFBook* book, LPCWSTR title, DWORD style, DWORD exStyle, const RECT& rect,
              LPCWSTR windowName) override {
    gReaderLog->push_back(L"reader:create" + std::wstring(book ? L" with the book" : L""));
    if (failCreate) {
      delete this;  // as a frame whose window failed
      return FALSE;
    }
    return CFullScreenFrame::Create(owner, book, title, style & ~WS_MAXIMIZE, exStyle, rect, windowName);
  }
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    // The view's codes (its page window passes the book's own codes on to it too).
    if (message == kBookNotifyMessage && w >= 1024) gReaderLog->push_back(L"reader:" + std::to_wstring(w));
    if (message == WM_COMMAND && LOWORD(w) == 32818) gReaderLog->push_back(L"reader:slide show");
    return CFullScreenFrame::WindowProc(message, w, l);
  }
};
bool RecordingReader::failCreate = false;

}  // namespace

TEST_F(MainWindow, FullScreenHandsTheBookToTheReaderAndClosingItShowsTheFrameAgain) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CQuorrelView* view = App().View();
  CMainFrame* frame = App().Frame();
  ASSERT_TRUE(view->book && view->book->IsOpen());
  std::vector<std::wstring> log;
  gReaderLog = &log;
  ReaderCodeLayer layer;
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers = {&layer};
  const FullScreenFrameMaker savedMaker = gMakeFullScreenFrame;
  gMakeFullScreenFrame = []() -> CFullScreenFrame* { return new RecordingReader; };
  RecordingReader::failCreate = false;

  frame->SendMessage(WM_COMMAND, 32818);  // a running slide show goes on in the reader
  frame->SendMessage(WM_COMMAND, 32800);
  HostApp::Pump();
  ASSERT_NE(view->fullScreenFrame, nullptr);
  EXPECT_EQ(gFullScreenFrame, view->fullScreenFrame);
  EXPECT_EQ(view->slideShowTimer, 0u);
  EXPECT_FALSE(::IsWindowVisible(frame->m_hWnd));
  EXPECT_FALSE(view->book->RemembersLastSettings());
  EXPECT_EQ(log, (std::vector<std::wstring>{L"view:1536 shown", L"reader:create with the book",
                                            L"view:1537 hidden", L"reader:slide show"}));

  log.clear();
  frame->SendMessage(WM_COMMAND, 32854);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"reader:1794", L"view:1792 hidden", L"view:1793 shown"}));
  EXPECT_EQ(view->fullScreenFrame, nullptr);
  EXPECT_EQ(gFullScreenFrame, nullptr);
  EXPECT_TRUE(::IsWindowVisible(frame->m_hWnd));
  EXPECT_TRUE(view->book && view->book->IsOpen());

  // F11 again while the reader is open closes it; a reader that fails to open leaves the
  // classic window as it was and says so.
  frame->SendMessage(WM_COMMAND, 32800);
  ASSERT_NE(view->fullScreenFrame, nullptr);
  frame->SendMessage(WM_COMMAND, 32800);
  EXPECT_EQ(view->fullScreenFrame, nullptr);
  EXPECT_TRUE(::IsWindowVisible(frame->m_hWnd));
  RecordingReader::failCreate = true;
  App().boxes.clear();
  log.clear();
  frame->SendMessage(WM_COMMAND, 32800);
  EXPECT_EQ(view->fullScreenFrame, nullptr);
  EXPECT_EQ(App().boxes.size(), 1u);
  EXPECT_TRUE(::IsWindowVisible(frame->m_hWnd));
  EXPECT_EQ(log, (std::vector<std::wstring>{L"view:1536 shown", L"reader:create with the book"}));

  RecordingReader::failCreate = false;
  gMakeFullScreenFrame = savedMaker;
  view->stack.layers = saved;
  gReaderLog = nullptr;
}

namespace {

// What the print dialog double saw when it opened, and how it answers.
struct PrintDialogLog {
  int opened = 0;
  DWORD flags = 0;
  std::vector<int> ranges;
  short orientation = 0;
  INT_PTR answer = IDCANCEL;
  bool toFile = false;
  // The pages chosen (pairs, as gPrintPageRanges holds them; none: every page) and the road.
  std::vector<int> chosenRanges;
  bool asImage = false;
  bool markup = true;
  // The dialog's pairs once the print has ended (as the dialog goes).
  std::vector<int> rangesAfter;
};
PrintDialogLog* gPrintDialogLog = nullptr;

// The viewer's print dialog with the options a test sets: nothing is shown.
struct PrintDialogDouble : CMyPrintDialog {
  PrintDialogDouble(DWORD flags, CWnd* parent) : CMyPrintDialog(flags, parent) {}
  ~PrintDialogDouble() override {
    if (gPrintDialogLog) gPrintDialogLog->rangesAfter = pageRanges;
  }
  INT_PTR DoModal() override {
    PrintDialogLog& log = *gPrintDialogLog;
    ++log.opened;
    log.flags = m_pd.Flags;
    log.ranges = pageRanges;
    if (auto* mode = static_cast<DEVMODEW*>(m_pd.hDevMode ? ::GlobalLock(m_pd.hDevMode) : nullptr)) {
      log.orientation = mode->dmOrientation;
      ::GlobalUnlock(m_pd.hDevMode);
    }
    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_CURRENTPAGE | PD_PRINTTOFILE);
    if (log.toFile) m_pd.Flags |= PD_PRINTTOFILE;
    if (!log.chosenRanges.empty()) {
      pageRanges = log.chosenRanges;
      m_pd.Flags |= PD_PAGENUMS;
    }
    printMarkup = log.markup;
    if (log.asImage) {
      printAsImage = true;
      // As the book's own printing checks print the image road: half the test printer's
      // resolution, so that the sheets stay a few megabytes.
      imageResolution = 150;
    }
    return log.answer;
  }
};

// The first visible window of the class: a child of parent, or a top-level window of this thread
// when parent is null.
HWND FirstVisible(HWND parent, const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    HWND found;
  } search = {className, nullptr};
  WNDENUMPROC visit = [](HWND w, LPARAM data) -> BOOL {
    auto* s = reinterpret_cast<Search*>(data);
    wchar_t cls[32] = {};
    ::GetClassNameW(w, cls, 32);
    if (std::wstring(cls) != s->className || !::IsWindowVisible(w)) return TRUE;
    s->found = w;
    return FALSE;
  };
  if (parent)
    ::EnumChildWindows(parent, visit, reinterpret_cast<LPARAM>(&search));
  else
    ::EnumThreadWindows(::GetCurrentThreadId(), visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring gSavePath;
// Types gSavePath into this thread's save dialog once it is open and presses Save.
void CALLBACK AnswerSaveDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FirstVisible(nullptr, L"#32770");
  HWND edit = dialog ? FirstVisible(dialog, L"Edit") : nullptr;
  if (!edit) return;
  ::KillTimer(nullptr, id);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(gSavePath.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// Two pages, the first landscape or portrait.
std::wstring WriteTwoPages(bool landscapeFirst) {
  const std::string first = landscapeFirst ? "[0 0 792 612]" : "[0 0 612 792]";
  const std::string pdf =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox " + first + " >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring path =
      std::wstring(temp) + (landscapeFirst ? L"kv_print_wide.pdf" : L"kv_print_tall.pdf");
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(f, pdf.data(), static_cast<DWORD>(pdf.size()), &written, nullptr);
  ::CloseHandle(f);
  return path;
}

int PostScriptPages(const std::wstring& path) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -1;
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(f);
  int pages = 0;
  for (size_t at = text.find("%%Page:"); at != std::string::npos; at = text.find("%%Page:", at + 1)) ++pages;
  return pages;
}

struct MainWindowPrinting : MainWindow {
  void SetUp() override {
    HDC dc = ::CreateDCW(L"WINSPOOL", L"Kaviro Test PostScript", nullptr, nullptr);
    if (!dc) GTEST_SKIP() << "no test printer in this prefix (tools/wine-prefix registers it)";
    ::DeleteDC(dc);
    ASSERT_TRUE(::SetDefaultPrinterW(L"Kaviro Test PostScript"));
    MainWindow::SetUp();
    // The application's printer is read anew: the test printer as it is set up.
    App().SelectPrinter(nullptr, nullptr, TRUE);
    savedMaker = gMakePrintDialog;
    gMakePrintDialog = [](DWORD flags, CWnd* parent) -> CMyPrintDialog* {
      return new PrintDialogDouble(flags, parent);
    };
    gPrintDialogLog = &log;
  }
  void TearDown() override {
    if (savedMaker) gMakePrintDialog = savedMaker;
    gPrintDialogLog = nullptr;
    gPrintPageRanges.clear();
    MainWindow::TearDown();
  }
  PrintDialogMaker savedMaker = nullptr;
  PrintDialogLog log;
};

}  // namespace

TEST_F(MainWindowPrinting, RangesArrivePreselectedOnceAndARunningPrintIgnoresTheCommand) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  CMainFrame* frame = App().Frame();
  gPrintPageRanges = {2, 3, 5, 5};
  frame->SendMessage(WM_COMMAND, 57607);
  EXPECT_EQ(log.opened, 1);
  EXPECT_TRUE(log.flags & PD_PAGENUMS);
  EXPECT_EQ(log.ranges, (std::vector<int>{2, 3, 5, 5}));
  EXPECT_TRUE(gPrintPageRanges.empty());
  // Copying is allowed: print to file is offered; the driver handles copies.
  EXPECT_FALSE(log.flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE));
  EXPECT_TRUE(log.flags & PD_USEDEVMODECOPIESANDCOLLATE);
  frame->SendMessage(WM_COMMAND, 303);  // the tool bar's print button, the same command
  EXPECT_EQ(log.opened, 2);
  EXPECT_FALSE(log.flags & PD_PAGENUMS);
  EXPECT_TRUE(log.ranges.empty());

  gPrinting = 1;
  EXPECT_EQ(EnabledOf(frame, 57607), 0);
  frame->SendMessage(WM_COMMAND, 57607);
  EXPECT_EQ(log.opened, 2);
  gPrinting = 0;
  EXPECT_EQ(EnabledOf(frame, 57607), 1);
}

TEST_F(MainWindowPrinting, TheDefaultPrinterTurnsToTheFirstPageBeforeTheDialog) {
  for (const bool wide : {true, false}) {
    ASSERT_NE(App().OpenDocumentFile(WriteTwoPages(wide).c_str()), nullptr);
    App().Frame()->SendMessage(WM_COMMAND, 57607);
    EXPECT_EQ(log.orientation, wide ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT) << wide;
  }
}

TEST_F(MainWindowPrinting, PrintToFileWritesTheChosenPathWithEveryPage) {
  ASSERT_NE(App().OpenDocumentFile(WriteTwoPages(false).c_str()), nullptr);
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  gSavePath = std::wstring(temp) + L"kv_print_to_file.prn";
  ::DeleteFileW(gSavePath.c_str());
  log.answer = IDOK;
  log.toFile = true;
  ::SetTimer(nullptr, 0, 100, AnswerSaveDialog);
  App().Frame()->SendMessage(WM_COMMAND, 57607);
  EXPECT_EQ(PostScriptPages(gSavePath), 2);
  EXPECT_EQ(gPrinting, 0);
}

namespace {

// Answers this thread's save dialog once with gSavePath, noting the name it offered, and the
// question whether to replace an existing file with Yes.
std::wstring gSaveOffered;
bool gSaveAnswered = false;
void CALLBACK AnswerSaveAndReplace(HWND, UINT, UINT_PTR, DWORD) {
  std::vector<HWND> dialogs;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[32] = {};
        ::GetClassNameW(w, cls, 32);
        if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(w))
          reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialogs));
  for (HWND dialog : dialogs) {
    HWND edit = FirstVisible(dialog, L"Edit");
    if (!edit) {
      ::PostMessageW(dialog, WM_COMMAND, IDYES, 0);
    } else if (!gSaveAnswered) {
      wchar_t offered[MAX_PATH] = {};
      ::GetWindowTextW(edit, offered, MAX_PATH);
      gSaveOffered = offered;
      ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(gSavePath.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      gSaveAnswered = true;
    }
  }
}

FILETIME WriteTimeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

}  // namespace

// Save a Copy offers the document's default name; a copy elsewhere is written and its result
// sent as code 2560; onto the open file, by any spelling, nothing is written and nothing is sent.
TEST_F(MainWindow, SaveACopyOntoTheOpenFileWritesNothingAndSendsNoResult) {
  const std::wstring open = WriteBook();
  ASSERT_NE(App().OpenDocumentFile(open.c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  RecordingLayer layer;
  const std::vector<CLayerBase*> saved = view->stack.layers;
  view->stack.layers = {&layer};
  AtScopeEnd restore{[&] { view->stack.layers = saved; }};
  auto saveAs = [&](const std::wstring& path) {
    layer.codes.clear();
    gSavePath = path;
    gSaveAnswered = false;
    gSaveOffered.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, AnswerSaveAndReplace);
    App().Frame()->SendMessage(WM_COMMAND, 57611);
    ::KillTimer(nullptr, timer);
    return std::count(layer.codes.begin(), layer.codes.end(), WPARAM(2560));
  };

  const std::wstring copy = TempFolder(L"book") + L"\\copy of mixed.pdf";
  ::DeleteFileW(copy.c_str());
  EXPECT_EQ(saveAs(copy), 1);
  EXPECT_TRUE(gSaveAnswered);
  EXPECT_EQ(gSaveOffered, kv::app::makeDefaultSaveName(static_cast<LPCWSTR>(book->GetFilePath()),
                                                       static_cast<LPCWSTR>(book->GetDisplayName()),
                                                       static_cast<LPCWSTR>(book->GetOpenSource()), L".pdf"));
  EXPECT_NE(gSaveOffered.find(L"mixed"), std::wstring::npos)
      << std::string(gSaveOffered.begin(), gSaveOffered.end());
  EXPECT_TRUE(Exists(copy));

  // (Forward slashes typed into this Wine's save dialog leave it open: that spelling is checked
  // on the comparison itself, WindowHelpers.SpellingsOfOneFileAreTheSameFile.)
  wchar_t shortName[MAX_PATH] = {};
  ::GetShortPathNameW(open.c_str(), shortName, MAX_PATH);
  std::wstring upper = open;
  ::CharUpperW(&upper[0]);
  const FILETIME before = WriteTimeOf(open);
  for (const std::wstring& spelling : {open, upper, std::wstring(shortName)}) {
    SCOPED_TRACE(std::string(spelling.begin(), spelling.end()));
    EXPECT_EQ(saveAs(spelling), 0);
    EXPECT_TRUE(gSaveAnswered);
    const FILETIME after = WriteTimeOf(open);
    EXPECT_EQ(::CompareFileTime(&before, &after), 0);
  }
  EXPECT_TRUE(book->IsOpen());
}

namespace {

// A drawing layer of the reader's page window: what it was asked to print.
struct DrawingLayerDouble : CLayerBase {
  explicit DrawingLayerDouble(LPCWSTR name) : CLayerBase(name, nullptr, nullptr) {}
  void DrawForPrint(CDC* dc, int page, int centre) override {
    printed.push_back({page, centre});
    onPrinter = onPrinter && dc && ::GetDeviceCaps(dc->m_hDC, TECHNOLOGY) == DT_RASPRINTER;
  }
  std::vector<std::pair<int, int>> printed;  // page, centre
  bool onPrinter = true;
};

// Prints nothing; refuses page gFailingPage.
int gFailingPage = 0;
int RefusingPagePrinter(CPDFBook*, HDC, int page, int, int, int, int, int) {
  return page == gFailingPage ? 0 : 1;
}

}  // namespace

TEST_F(MainWindowPrinting, MarkupBringsTheDrawingLayersAndTheChosenPagesAreCutToThosePrinted) {
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  DrawingLayerDouble drawing(L"DrawData"), other(L"TEXT");
  const std::vector<CLayerBase*> pageWindow = {&other, &drawing};
  SetDrawLayerWindow(&pageWindow);
  const BookPagePrinter savedPrinter = gPrintBookPage;
  gPrintBookPage = RefusingPagePrinter;
  log.answer = IDOK;
  log.chosenRanges = {1, 2, 4, 5};
  struct Case {
    bool markup;
    int failing;
    std::vector<std::pair<int, int>> drawn;
    std::vector<int> rangesAfter;
  } cases[] = {
      // Page 5 fails: the layers drew on the three pages that printed, the pairs end at page 4.
      {true, 5, {{1, 1}, {2, 1}, {4, 1}}, {1, 2, 4, 4}},
      {true, 1, {}, {}},
      {false, 0, {}, {1, 2, 4, 5}},
  };
  for (const Case& c : cases) {
    log.markup = c.markup;
    gFailingPage = c.failing;
    drawing.printed.clear();
    App().Frame()->SendMessage(WM_COMMAND, 57607);
    EXPECT_EQ(drawing.printed, c.drawn) << c.markup << " " << c.failing;
    EXPECT_EQ(log.rangesAfter, c.rangesAfter) << c.markup << " " << c.failing;
  }
  EXPECT_TRUE(drawing.onPrinter);
  EXPECT_TRUE(other.printed.empty());  // only the drawing layers
  SetDrawLayerWindow(nullptr);
  gPrintBookPage = savedPrinter;
  ::DeleteFileW(L"C:\\kaviro-test-printer.ps");
}

#ifdef KAVIRO_DIALOG_PRINTED
// "Print as Image" through the view's own print loop to the test printer: the sheets are kept
// with their place for kv_print_as_image_peer_check, which compares Ghostscript's rendering of
// each with mutool's drawing of the page.
TEST_F(MainWindowPrinting, PrintAsImageSheetsAreKeptForTheComparisonWithMutool) {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  const std::string textbook =
      "Z:" + std::string(corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev") +
      "/camlidl--camlidl-1.04.doc.pdf";
  std::wstring file = printedsheets::Wide(textbook);
  std::replace(file.begin(), file.end(), L'/', L'\\');
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no corpus textbook";
  const wchar_t printerFile[] = L"C:\\kaviro-test-printer.ps";
  ::DeleteFileW(printerFile);
  ASSERT_NE(App().OpenDocumentFile(file.c_str()), nullptr);
  log.answer = IDOK;
  log.asImage = true;
  log.chosenRanges = {1, 3};
  App().Frame()->SendMessage(WM_COMMAND, 57607);
  EXPECT_EQ(gPrinting, 0);
  EXPECT_EQ(PostScriptPages(printerFile), 3);
  EXPECT_EQ(printedsheets::Record(KAVIRO_DIALOG_PRINTED, printerFile, "kaviro-textbook-image.ps", textbook,
                                  {1, 2, 3}),
            3);
}
#endif

namespace {

// The windows of this thread, top-level and child.
size_t ThreadWindowCount() {
  size_t count = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        auto* n = reinterpret_cast<size_t*>(out);
        ++*n;
        ::EnumChildWindows(
            w,
            [](HWND, LPARAM inner) -> BOOL {
              ++*reinterpret_cast<size_t*>(inner);
              return TRUE;
            },
            out);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

SIZE_T WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
  return ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)
             ? counters.WorkingSetSize
             : 0;
}

// The working set after the 10th and the 100th page the book printed.
int gPagesPrinted = 0;
SIZE_T gWorkingSetAt10 = 0, gWorkingSetAt100 = 0;
BookPagePrinter gRealPagePrinter = nullptr;

int CountingPagePrinter(CPDFBook* book, HDC dc, int page, int fit, int center, int rotate, int flags,
                        int imageResolution) {
  const int printed = gRealPagePrinter(book, dc, page, fit, center, rotate, flags, imageResolution);
  ++gPagesPrinted;
  if (gPagesPrinted == 10) gWorkingSetAt10 = WorkingSet();
  if (gPagesPrinted == 100) gWorkingSetAt100 = WorkingSet();
  return printed;
}

}  // namespace

// A hundred pages of a textbook through the view's print loop hold memory level: the working set
// after page 100 lies within 10 MB of that after page 10, and the GDI and user objects are as
// many after the print as before it.
TEST_F(MainWindowPrinting, AHundredPagesKeepMemoryAndGuiObjectsLevel) {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  std::string textbook =
      std::string(corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev") + "/r--R-intro.pdf";
  std::replace(textbook.begin(), textbook.end(), '/', '\\');
  const std::wstring file = L"Z:" + printedsheets::Wide(textbook);
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no corpus textbook";
  ASSERT_NE(App().OpenDocumentFile(file.c_str()), nullptr);
  log.answer = IDOK;
  log.chosenRanges = {1, 100};
  gPagesPrinted = 0;
  gWorkingSetAt10 = gWorkingSetAt100 = 0;
  gRealPagePrinter = gPrintBookPage;
  gPrintBookPage = CountingPagePrinter;
  // A first print of one page makes what printing keeps for good (under Wine 22 objects the
  // first time: device contexts, regions and six page-sized bitmaps; none after it, whatever
  // the pages): the count then shows what the hundred pages leave behind.
  log.chosenRanges = {1, 1};
  App().Frame()->SendMessage(WM_COMMAND, 57607);
  EXPECT_EQ(gPagesPrinted, 1);
  log.chosenRanges = {1, 100};
  gPagesPrinted = 0;
  gWorkingSetAt10 = gWorkingSetAt100 = 0;
  const unsigned long gdiBefore = GdiObjectCount();
  const DWORD userBefore = UserObjectCount();
  const size_t windowsBefore = ThreadWindowCount();
  App().Frame()->SendMessage(WM_COMMAND, 57607);
  const unsigned long gdiAfter = GdiObjectCount();
  const DWORD userAfter = UserObjectCount();
  const size_t windowsAfter = ThreadWindowCount();
  gPrintBookPage = gRealPagePrinter;
  ::DeleteFileW(L"C:\\kaviro-test-printer.ps");
  ASSERT_EQ(gPagesPrinted, 100);
  const double grown = (double(gWorkingSetAt100) - double(gWorkingSetAt10)) / (1024 * 1024);
  std::printf(
      "working set after page 10: %.1f MB, after page 100: %.1f MB (%+.1f MB); GDI objects %lu -> %lu, "
      "user objects %lu -> %lu, windows %zu -> %zu\n",
      gWorkingSetAt10 / (1024.0 * 1024), gWorkingSetAt100 / (1024.0 * 1024), grown, gdiBefore, gdiAfter,
      userBefore, userAfter, windowsBefore, windowsAfter);
  EXPECT_GT(gWorkingSetAt10, 0u);
  EXPECT_LE(std::abs(grown), 10.0);
  EXPECT_EQ(gdiAfter, gdiBefore);
  // (Wine answers 0 for the user objects; the thread's windows, the progress dialog's among
  // them, are counted as well.)
  EXPECT_EQ(userAfter, userBefore);
  EXPECT_EQ(windowsAfter, windowsBefore);
}

#ifdef KAVIRO_NOCOPY_PDF
TEST_F(MainWindowPrinting, ADocumentThatForbidsCopyingOffersNoPrintToFile) {
  ASSERT_NE(App().OpenDocumentFile(KAVIRO_NOCOPY_PDF), nullptr);
  ASSERT_FALSE(App().View()->book->CanCopy());
  App().Frame()->SendMessage(WM_COMMAND, 57607);
  EXPECT_EQ(log.opened, 1);
  EXPECT_EQ(log.flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE),
            DWORD(PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE));
}
#endif

namespace {

std::vector<std::pair<int, int>>* gNotified = nullptr;
LRESULT CALLBACK PrintNotifyProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_USER + 112 && gNotified) gNotified->push_back({static_cast<int>(w), static_cast<int>(l)});
  return ::DefWindowProcW(window, message, w, l);
}

// What the page printer double does during page 2: press the progress dialog's Cancel, close
// the document, post the quit message, or close the window by its title bar.
enum class OnPageTwo { Cancel, Close, Quit, CloseWindow, Command };
OnPageTwo gOnPageTwo = OnPageTwo::Cancel;
UINT gCommandOnPageTwo = 0;
std::vector<int>* gPrintedPages = nullptr;

int PagePrinterDouble(CPDFBook*, HDC, int page, int, int, int, int, int) {
  gPrintedPages->push_back(page);
  if (page != 2) return 1;
  if (gOnPageTwo == OnPageTwo::Close) {
    App().Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    return 1;
  }
  if (gOnPageTwo == OnPageTwo::Quit) {
    ::PostQuitMessage(7);
    return 1;
  }
  if (gOnPageTwo == OnPageTwo::CloseWindow) {
    App().Frame()->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return 1;
  }
  if (gOnPageTwo == OnPageTwo::Command) {
    App().Frame()->SendMessage(WM_COMMAND, gCommandOnPageTwo, 0);
    return 1;
  }
  // The progress dialog of this thread: its Cancel is pressed as the user would.
  HWND progress = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        if (::GetDlgItem(w, 204) && ::IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&progress));
  if (progress)
    ::PostMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(progress, IDCANCEL)));
  return 1;
}

}  // namespace

TEST_F(MainWindowPrinting, CancelOrCloseDuringAPageStopsThePrintThere) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PrintNotifyProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroInProcessPrintNotify";
  ::RegisterClassW(&wc);
  HWND notify = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(notify, nullptr);
  const int savedNotify = gPrintNotifyWindow;
  const BookPagePrinter savedPrinter = gPrintBookPage;
  gPrintNotifyWindow = static_cast<int>(reinterpret_cast<INT_PTR>(notify));
  gPrintBookPage = PagePrinterDouble;
  std::vector<std::pair<int, int>> notified;
  std::vector<int> printed;
  gNotified = &notified;
  gPrintedPages = &printed;

  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  App().View()->book->GoToPage(2, false);
  // A quit message that the abort procedure's pump takes ends the print and comes again after
  // it, so that the program still exits.
  gOnPageTwo = OnPageTwo::Quit;
  App().Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(printed, (std::vector<int>{1, 2}));
  MSG quit = {};
  EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7u);
  HostApp::Pump();
  printed.clear();
  notified.clear();
  gOnPageTwo = OnPageTwo::Cancel;
  App().Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  HostApp::Pump();
  EXPECT_EQ(printed, (std::vector<int>{1, 2}));
  EXPECT_EQ(notified, (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {2, 0}, {2, -1}}));
  EXPECT_EQ(gPrinting, 0);

  // Closing the document while page 2 prints cancels the print first: no page comes from the
  // closed book, and the document closes once the print has ended.
  printed.clear();
  gOnPageTwo = OnPageTwo::Close;
  App().Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(printed, (std::vector<int>{1, 2}));
  HostApp::Pump();
  EXPECT_TRUE(App().View()->book == nullptr || !App().View()->book->IsOpen());

  // Open, Reload, Full Screen and Exit during page 2 stop the print there as well, and each comes
  // again once the print has ended (taken off the queue here, so that none of them runs).
  for (const UINT id : {UINT(57601), UINT(ID_FILE_RELOAD), UINT(32800), UINT(57665)}) {
    SCOPED_TRACE(id);
    ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
    printed.clear();
    gOnPageTwo = OnPageTwo::Command;
    gCommandOnPageTwo = id;
    App().Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(printed, (std::vector<int>{1, 2}));
    EXPECT_EQ(gPrinting, 0);
    EXPECT_TRUE(App().View()->book && App().View()->book->IsOpen());
    std::vector<UINT> again;
    MSG queued = {};
    while (::PeekMessageW(&queued, App().Frame()->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
      again.push_back(LOWORD(queued.wParam));
    EXPECT_NE(std::find(again.begin(), again.end(), id), again.end());
  }

  // The title bar's close during page 2: the window stays until the print has ended (no page
  // of a destroyed view), then closes.
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  printed.clear();
  gOnPageTwo = OnPageTwo::CloseWindow;
  const HWND frameWindow = App().Frame()->m_hWnd;
  App().Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(printed, (std::vector<int>{1, 2}));
  EXPECT_EQ(gPrinting, 0);
  EXPECT_TRUE(::IsWindow(frameWindow));
  HostApp::Pump();
  EXPECT_FALSE(::IsWindow(frameWindow));

  gPrintBookPage = savedPrinter;
  gPrintNotifyWindow = savedNotify;
  gNotified = nullptr;
  gPrintedPages = nullptr;
  ::DestroyWindow(notify);
}

namespace {

// What the print dialog showed and what it printed.
struct DialogRun {
  bool own = true;
  int step = 0;
  std::wstring printer, status, hint, position, paper;
  bool fitChecked = false, rotateChecked = false, markupChecked = false, allChosen = false;
  bool openAfterInvalid = false, pagesChosen = false;
  std::vector<std::pair<int, int>> printed;  // page, fit
  std::vector<int> flags;
};
DialogRun* gDialogRun = nullptr;

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

// Drives the print dialog as a user would: looks, types an invalid range and presses OK, then
// types a valid one, unticks the fit and presses OK.
void CALLBACK DriveTemplateDialog(HWND, UINT, UINT_PTR, DWORD) {
  DialogRun& run = *gDialogRun;
  HWND dialog = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        if (::GetDlgItem(w, 1139) && ::GetDlgItem(w, 1128) && ::IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  auto checked = [&](int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
  if (run.step == 0) {
    run.printer = ItemText(dialog, 1139);
    run.status = ItemText(dialog, 1099);
    run.hint = ItemText(dialog, 1122);
    run.position = ItemText(dialog, 1135);
    run.paper = ItemText(dialog, 1131);
    run.fitChecked = checked(1126);
    run.rotateChecked = checked(1127);
    run.markupChecked = checked(1158);
    run.allChosen = checked(1056);
    ::SetDlgItemTextW(dialog, 1128, L",-,");
    ::SendMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    run.step = 1;
  } else if (run.step == 1) {
    run.openAfterInvalid = true;
    ::SetDlgItemTextW(dialog, 1128, L"4-5,2");
    run.pagesChosen = checked(1058);
    ::SendMessageW(::GetDlgItem(dialog, 1126), BM_CLICK, 0, 0);
    run.position = ItemText(dialog, 1135);
    ::SendMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    run.step = 2;
  }
}

int LoggingPagePrinter(CPDFBook*, HDC, int page, int fit, int, int, int flags, int) {
  gDialogRun->printed.push_back({page, fit});
  gDialogRun->flags.push_back(flags);
  return 1;
}

}  // namespace

TEST_F(MainWindowPrinting, TheDialogsTemplateChoosesThePrinterPagesAndOptions) {
  for (const bool own : {true, false}) {
    DialogRun run;
    run.own = own;
    gDialogRun = &run;
    gMakePrintDialog = [](DWORD flags, CWnd* parent) -> CMyPrintDialog* {
      auto* dialog = new CMyPrintDialog(flags, parent);
      dialog->SetOwnDialog(gDialogRun->own);
      return dialog;
    };
    const BookPagePrinter savedPrinter = gPrintBookPage;
    gPrintBookPage = LoggingPagePrinter;
    ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
    App().View()->book->GoToPage(2, false);
    App().boxes.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 150, DriveTemplateDialog);
    App().Frame()->SendMessage(WM_COMMAND, 57607);
    ::KillTimer(nullptr, timer);
    gPrintBookPage = savedPrinter;
    gDialogRun = nullptr;

    EXPECT_EQ(run.step, 2) << own;
    EXPECT_EQ(run.printer, L"Kaviro Test PostScript") << own;
    if (own) {
      EXPECT_EQ(run.status, L"Ready");  // the system's dialog shows its own words
    }
    EXPECT_EQ(run.hint, L"( - )") << own;  // no page labels
    EXPECT_TRUE(run.fitChecked && run.rotateChecked && run.markupChecked && run.allChosen) << own;
    EXPECT_EQ(run.paper.rfind(L"Paper: ", 0), 0u) << run.paper;
    // A range text without a page keeps the dialog open with the message.
    EXPECT_TRUE(run.openAfterInvalid) << own;
    EXPECT_EQ(App().boxes, (std::vector<std::wstring>{L"Invalid page range."})) << own;
    EXPECT_TRUE(run.pagesChosen) << own;
    // Page 4 first: the first of three chosen pages.
    EXPECT_EQ(run.position, L"1/3 (4) ") << own;
    EXPECT_EQ(run.printed, (std::vector<std::pair<int, int>>{{4, 0}, {5, 0}, {2, 0}})) << own;
    for (int flags : run.flags) EXPECT_EQ(flags & 256, 256) << own;  // markup is printed
    PRINTDLGW defaults = {};
    ASSERT_TRUE(App().GetPrinterDeviceDefaults(&defaults));
    auto* names = static_cast<DEVNAMES*>(::GlobalLock(defaults.hDevNames));
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset, L"Kaviro Test PostScript");
    ::GlobalUnlock(defaults.hDevNames);
  }
}

namespace {

// The duplex box as the reader met it, and whether a click turns it off.
struct DuplexRun {
  bool clickOff = false;
  bool done = false, shown = false, checkedAtStart = false, checkedAfterClick = false;
};
DuplexRun* gDuplexRun = nullptr;

void CALLBACK DriveDuplexDialog(HWND, UINT, UINT_PTR, DWORD) {
  DuplexRun& run = *gDuplexRun;
  HWND dialog = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        if (::GetDlgItem(w, 1133) && ::GetDlgItem(w, 1128) && ::IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog || run.done) return;
  HWND box = ::GetDlgItem(dialog, 1133);
  run.shown = ::IsWindowVisible(box) && ::IsWindowEnabled(box);
  run.checkedAtStart = ::IsDlgButtonChecked(dialog, 1133) == BST_CHECKED;
  if (run.clickOff) ::SendMessageW(box, BM_CLICK, 0, 0);
  run.checkedAfterClick = ::IsDlgButtonChecked(dialog, 1133) == BST_CHECKED;
  run.done = true;
  ::SendMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

std::string ReadAll(const wchar_t* path) {
  std::string text;
  HANDLE f = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(f);
  return text;
}

}  // namespace

// A skin that enables duplex and sets it on: the dialog turns the driver's duplex on when it
// opens, the reader can turn it off again, and the printer's job says which.
TEST_F(MainWindowPrinting, TheSkinsDuplexIsSetOnTheDriverAndTheReaderCanTurnItOff) {
  const PrintDialogOptionsReader savedReader = gReadPrintDialogOptions;
  gReadPrintDialogOptions = [](PrintDialogOptions* o) {
    o->duplexEnable = 1;
    o->duplexDirection = DMDUP_VERTICAL;
    o->duplexAutoSet = 1;
  };
  const BookPagePrinter savedPrinter = gPrintBookPage;
  gPrintBookPage = RefusingPagePrinter;
  gFailingPage = 0;
  const wchar_t printerFile[] = L"C:\\kaviro-test-printer.ps";
  for (const bool own : {true, false}) {
    App().SelectPrinter(nullptr, nullptr, TRUE);
    gMakePrintDialog = own ? [](DWORD flags, CWnd* parent) -> CMyPrintDialog* {
      auto* dialog = new CMyPrintDialog(flags, parent);
      dialog->SetOwnDialog(true);
      return dialog;
    }
    : [](DWORD flags, CWnd* parent) -> CMyPrintDialog* {
        auto* dialog = new CMyPrintDialog(flags, parent);
        dialog->SetOwnDialog(false);
        return dialog;
      };
    ASSERT_NE(App().OpenDocumentFile(WriteTwoPages(false).c_str()), nullptr);
    for (const bool clickOff : {false, true}) {
      DuplexRun run;
      run.clickOff = clickOff;
      gDuplexRun = &run;
      ::DeleteFileW(printerFile);
      const UINT_PTR timer = ::SetTimer(nullptr, 0, 150, DriveDuplexDialog);
      App().Frame()->SendMessage(WM_COMMAND, 57607);
      ::KillTimer(nullptr, timer);
      gDuplexRun = nullptr;
      ASSERT_TRUE(run.done) << own << clickOff;
      EXPECT_TRUE(run.shown) << own << clickOff;
      // Set on by the skin at the first opening; the second starts from the printer as chosen.
      EXPECT_TRUE(run.checkedAtStart) << own << clickOff;
      EXPECT_EQ(run.checkedAfterClick, !clickOff) << own;
      PRINTDLGW defaults = {};
      ASSERT_TRUE(App().GetPrinterDeviceDefaults(&defaults));
      auto* mode = static_cast<DEVMODEW*>(::GlobalLock(defaults.hDevMode));
      ASSERT_NE(mode, nullptr);
      EXPECT_EQ(mode->dmDuplex, clickOff ? DMDUP_SIMPLEX : DMDUP_VERTICAL) << own;
      ::GlobalUnlock(defaults.hDevMode);
      const std::string job = ReadAll(printerFile);
      const char* wanted =
          clickOff ? "<</Duplex false>>setpagedevice" : "<</Duplex true /Tumble false>>setpagedevice";
      EXPECT_NE(job.find(wanted), std::string::npos) << own << clickOff;
    }
  }
  ::DeleteFileW(printerFile);
  gPrintBookPage = savedPrinter;
  gReadPrintDialogOptions = savedReader;
}

#ifdef KAVIRO_PREVIEW_SHOWN
namespace {

// What the print dialog's preview showed: its pixels as on the screen and where it put things.
struct PreviewShot {
  bool taken = false, hasImage = false;
  kv::panels::PreviewLayout layout;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top down
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
PreviewShot* gPreviewShot = nullptr;
CMyPrintDialog* gPreviewDialog = nullptr;

void CALLBACK ShootPreview(HWND, UINT, UINT_PTR, DWORD) {
  PreviewShot& shot = *gPreviewShot;
  HWND dialog = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        if (::GetDlgItem(w, 1129) && ::GetDlgItem(w, 1128) && ::IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog || shot.taken || !gPreviewDialog || !gPreviewDialog->GetPreview()) return;
  HWND control = ::GetDlgItem(dialog, 1129);
  ::UpdateWindow(control);
  RECT client = {};
  ::GetClientRect(control, &client);
  shot.width = client.right;
  shot.height = client.bottom;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(control);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP dib = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, dib);
  ::BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
  ::GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  shot.pixels.assign(p, p + static_cast<size_t>(shot.width) * shot.height);
  for (uint32_t& px : shot.pixels) px &= 0xFFFFFF;
  ::SelectObject(memory, old);
  ::DeleteObject(dib);
  ::DeleteDC(memory);
  ::ReleaseDC(control, screen);
  shot.layout = gPreviewDialog->GetPreview()->Layout();
  shot.hasImage = gPreviewDialog->GetPreview()->HasImage();
  shot.taken = true;
  ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
}

bool Near(uint32_t px, int r, int g, int b) {
  return std::abs(int(px >> 16 & 255) - r) <= 4 && std::abs(int(px >> 8 & 255) - g) <= 4 &&
         std::abs(int(px & 255) - b) <= 4;
}

}  // namespace

// The dialog's preview of a landscape page on the test printer: the sheet (turned to the page
// before the dialog) with its margins tinted and the page fitted inside them, as the screen shows
// it; the page's pixels are kept for kv_print_preview_peer_check, which compares them with
// mutool's drawing of the page.
TEST_F(MainWindowPrinting, ThePreviewShowsTheSheetItsMarginsAndThePageAsItWillPrint) {
  const std::string folder = KAVIRO_PREVIEW_SHOWN;
  std::wstring wide = printedsheets::Wide(folder);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  const std::wstring pdf = wide + L"\\preview.pdf";
  // Three solid fields: what scaling keeps apart.
  const std::string content =
      "1 0 0 rg 0 0 396 612 re f 0 0 1 rg 396 0 396 306 re f 0 0.6 0 rg 396 306 396 306 re f";
  const std::string bytes =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 792 612] /Contents 4 0 R >>",
               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
  HANDLE f = ::CreateFileW(pdf.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(f);
  ASSERT_NE(App().OpenDocumentFile(pdf.c_str()), nullptr);
  gMakePrintDialog = [](DWORD flags, CWnd* parent) -> CMyPrintDialog* {
    auto* dialog = new CMyPrintDialog(flags, parent);
    dialog->SetOwnDialog(true);
    gPreviewDialog = dialog;
    return dialog;
  };
  PreviewShot shot;
  gPreviewShot = &shot;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 150, ShootPreview);
  App().Frame()->SendMessage(WM_COMMAND, 57607);
  ::KillTimer(nullptr, timer);
  gPreviewShot = nullptr;
  gPreviewDialog = nullptr;
  ASSERT_TRUE(shot.taken);
  ASSERT_TRUE(shot.layout.valid);
  EXPECT_TRUE(shot.hasImage);
  const kv::panels::PreviewRect& paper = shot.layout.paper;
  const kv::panels::PreviewRect& page = shot.layout.page;
  // The sheet lies as the page does, and the page fits inside the printable area.
  EXPECT_EQ(paper.Width() > paper.Height(), page.Width() > page.Height());
  EXPECT_GE(page.left, shot.layout.printable.left);
  EXPECT_LE(page.right, shot.layout.printable.right);
  // Outside the sheet the grey wash, in the margins the blue one, on the page its own colours.
  EXPECT_TRUE(Near(shot.at(1, 1), 194, 194, 194)) << std::hex << shot.at(1, 1);
  const int midY = (paper.top + paper.bottom) / 2;
  EXPECT_TRUE(Near(shot.at(paper.left + 2, midY), 214, 214, 241))
      << std::hex << shot.at(paper.left + 2, midY);
  EXPECT_TRUE(Near(shot.at(page.left + page.Width() / 4, midY), 255, 0, 0))
      << std::hex << shot.at(page.left + page.Width() / 4, midY);
  // The page's pixels and place for the host's comparison with mutool.
  std::string ppm = "P6\n" + std::to_string(shot.width) + " " + std::to_string(shot.height) + "\n255\n";
  for (uint32_t px : shot.pixels) {
    ppm += static_cast<char>(px >> 16 & 255);
    ppm += static_cast<char>(px >> 8 & 255);
    ppm += static_cast<char>(px & 255);
  }
  const std::string geometry = "preview.pdf 1 " + std::to_string(page.left) + " " + std::to_string(page.top) +
                               " " + std::to_string(page.right) + " " + std::to_string(page.bottom) + " " +
                               std::to_string(shot.layout.rotated ? 90 : 0) + "\n";
  for (const auto& [name, text] : {std::pair<std::wstring, std::string>{L"\\preview.ppm", ppm},
                                   std::pair<std::wstring, std::string>{L"\\preview.txt", geometry}}) {
    HANDLE out = ::CreateFileW((wide + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(out);
  }
}
#endif

#ifdef KAVIRO_IEFRAME_STANDIN
// Inside a protected-mode browser the copy goes through the browser's broker: the stand-in's
// dialog answers a fixed target, the book writes the copy to its own temporary file and the
// broker's save brings it to the target; code 2560 follows.
TEST_F(MainWindow, SaveACopyInProtectedModeGoesThroughTheBroker) {
  // Wine prefers its own ieframe.dll to a loaded module of that name unless the run asks for
  // the native one (the ctest kv_main_window_protected_save does).
  wchar_t overrides[256] = {};
  ::GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 256);
  if (!std::wcsstr(overrides, L"ieframe=n")) GTEST_SKIP() << "run with WINEDLLOVERRIDES=ieframe=n";
  HMODULE standIn = ::LoadLibraryW(KAVIRO_IEFRAME_STANDIN);
  ASSERT_NE(standIn, nullptr);
  ResetIEProtectedMode();
  const bool isProtected = IsIEProtectedMode() != 0;
  const std::wstring target = TempFolder(L"protected") + L"\\copy.pdf";
  ::DeleteFileW(target.c_str());
  ::DeleteFileW((target + L".cancelled").c_str());
  ::SetEnvironmentVariableW(L"KAVIRO_IE_TARGET", target.c_str());
  if (isProtected) {
    ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
    CQuorrelView* view = App().View();
    auto* layer = new RecordingLayer;
    view->stack.layers.insert(view->stack.layers.begin(), layer);
    App().Frame()->SendMessage(WM_COMMAND, 57611);
    HANDLE f =
        ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char head[5] = {};
    DWORD got = 0;
    ::ReadFile(f, head, 5, &got, nullptr);
    ::CloseHandle(f);
    EXPECT_EQ(std::string(head, got), "%PDF-");
    EXPECT_NE(std::find(layer->codes.begin(), layer->codes.end(), WPARAM(2560)), layer->codes.end());
    EXPECT_FALSE(Exists(target + L".cancelled"));
  }
  ::SetEnvironmentVariableW(L"KAVIRO_IE_TARGET", nullptr);
  ::FreeLibrary(standIn);
  ResetIEProtectedMode();
  // The loader gives the module already loaded under the name: the process counts as protected.
  EXPECT_TRUE(isProtected);
}
#endif

namespace {

// A textbook of count letter pages sharing one content stream (a band across each page).
std::wstring WriteLongBook(int count) {
  const std::wstring path = TempFolder(L"long") + L"\\long.pdf";
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>",
      "<< /Length 27 >>\nstream\n0 0 1 rg 72 300 468 200 re f\nendstream"};
  for (int i = 0; i < count; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
  const std::string pdf = makePdf(objects);
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(h, pdf.data(), DWORD(pdf.size()), &written, nullptr);
  ::CloseHandle(h);
  return path;
}

// What the view shows once it holds still: every render asked for has finished and no pixel of
// the client area has changed for 600 ms (a page may first be drawn from an image at another zoom
// until its own arrives). Up to 20 s.
std::vector<uint32_t> SettledViewPixels(CQuorrelView* view, int* width, int* height) {
  CRect client;
  view->GetClientRect(&client);
  std::vector<uint32_t> last;
  const DWORD start = ::GetTickCount();
  DWORD since = start;
  for (;;) {
    HostApp::Pump();
    std::vector<uint32_t> now = PixelsShown(view, client, width, height);
    if (now != last || view->book->GetPendingRenderCount() > 0) {
      last.swap(now);
      since = ::GetTickCount();
    } else if (::GetTickCount() - since >= 600) {
      return last;
    }
    if (::GetTickCount() - start > 20000) return last;
    ::Sleep(100);
  }
}

// Keeps what the view shows at its scroll position for the host's comparison with mutool
// (check-scroll-with-mutool.py): the client area as NAME.ppm in folder, and a line in scroll.txt
// for every page in sight: the step's name, the page, the part of the picture it fills (left top
// right bottom), the size the whole page is shown at and where in it that part begins.
void KeepScrollStep(const std::wstring& folder, const std::string& name, CQuorrelView* view) {
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = SettledViewPixels(view, &w, &h);
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  ppm.reserve(ppm.size() + pixels.size() * 3);
  for (uint32_t px : pixels) {
    ppm += static_cast<char>(px >> 16 & 255);
    ppm += static_cast<char>(px >> 8 & 255);
    ppm += static_cast<char>(px & 255);
  }
  CPDFBook* book = view->book;
  const CPoint scroll = view->GetDeviceScrollPosition();
  const CRect client(0, 0, w, h);
  int first = 0, last = -1;
  book->GetVisiblePageRange(&first, &last);
  std::string lines;
  // The range the book keeps is widened by a page each way: a part it leaves out is still listed.
  for (int page = std::max(first - 1, 1); page <= last + 1 && page <= book->GetPageCount(); ++page) {
    CRect laid(book->GetPageLayoutRect(page));
    laid.OffsetRect(-scroll.x, -scroll.y);
    CRect part;
    if (!part.IntersectRect(&laid, &client)) continue;
    lines += name;
    for (int v : {page, int(part.left), int(part.top), int(part.right), int(part.bottom), laid.Width(),
                  laid.Height(), int(part.left - laid.left), int(part.top - laid.top)})
      lines += " " + std::to_string(v);
    lines += "\n";
  }
  const std::wstring wideName(name.begin(), name.end());
  HANDLE f = ::CreateFileW((folder + L"\\" + wideName + L".ppm").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << name;
  DWORD written = 0;
  ::WriteFile(f, ppm.data(), static_cast<DWORD>(ppm.size()), &written, nullptr);
  ::CloseHandle(f);
  f = ::CreateFileW((folder + L"\\scroll.txt").c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0,
                    nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  ::WriteFile(f, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  ::CloseHandle(f);
}

// Presses the left button at from, moves to to and lets go, through the system's input queue as
// a person's mouse would (a scroll bar tracks its thumb only in its own loop over real input).
// The whole gesture is queued before any of it is handled: the tracking loop starts inside the
// press's handling and runs until it reads the release.
void Drag(POINT from, POINT to) {
  std::vector<INPUT> inputs;
  auto add = [&](POINT p, DWORD flags) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((p.x * 65535LL) / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = static_cast<LONG>((p.y * 65535LL) / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    inputs.push_back(in);
  };
  add(from, 0);
  add(from, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 4; ++i) add({from.x, from.y + (to.y - from.y) * i / 4}, 0);
  add(to, MOUSEEVENTF_LEFTUP);
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  for (int i = 0; i < 50; ++i) {
    HostApp::Pump();
    ::Sleep(10);
  }
}

}  // namespace

// In one column at fit width, every scroll step moves by what it says and the window then shows
// mutool's pixels at the new offset: each step's picture is kept for check-scroll-with-mutool.py,
// on the start-up benchmark's 1,000-page textbook that it made beforehand (the test's own long
// book, without the pictures, when it is not there).
TEST_F(MainWindow, ScrollingReachesEveryPartOfADocumentTallerThan65535Pixels) {
  std::wstring shots;
#ifdef KAVIRO_SCROLL_SHOWN
  shots = printedsheets::Wide(KAVIRO_SCROLL_SHOWN);
  std::replace(shots.begin(), shots.end(), L'/', L'\\');
  if (!Exists(shots + L"\\textbook-1000.pdf")) shots.clear();
#endif
  if (!shots.empty()) ::DeleteFileW((shots + L"\\scroll.txt").c_str());
  const std::wstring file = shots.empty() ? WriteLongBook(1000) : shots + L"\\textbook-1000.pdf";
  ASSERT_NE(App().OpenDocumentFile(file.c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  CMainFrame* frame = App().Frame();
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  HostApp::Pump();
  ShowOneColumnAtFitWidth(view);
  HostApp::Pump();
  const CSize total = view->GetTotalSize();
  ASSERT_GT(total.cy, 65535 * 10);
  CRect client;
  view->GetClientRect(&client);
  const LRESULT end = total.cy - client.Height();
  auto y = [&] { return view->SendMessage(kBookNotifyMessage, kBookQueryScrollY, 0); };
  auto x = [&] { return view->SendMessage(kBookNotifyMessage, kBookQueryScrollX, 0); };

  auto keep = [&](const std::string& name) {
    if (!shots.empty()) KeepScrollStep(shots, name, view);
  };
  keep("scroll-00-start");

  // Lines of 20 pixels, pages of the client height, the two ends.
  const struct {
    const char* name;
    UINT code;
    LRESULT expected;
  } steps[] = {{"scroll-01-line-down", SB_LINEDOWN, 20},
               {"scroll-02-page-down", SB_PAGEDOWN, 20 + client.Height()},
               {"scroll-03-line-up", SB_LINEUP, client.Height()},
               {"scroll-04-page-up", SB_PAGEUP, 0},
               {"scroll-05-line-up-at-top", SB_LINEUP, 0},
               {"scroll-06-bottom", SB_BOTTOM, end},
               {"scroll-07-line-down-at-bottom", SB_LINEDOWN, end},
               {"scroll-08-page-up-from-bottom", SB_PAGEUP, end - client.Height()},
               {"scroll-09-top", SB_TOP, 0}};
  for (const auto& s : steps) {
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, 0), 0);
    HostApp::Pump();
    EXPECT_EQ(y(), s.expected) << s.name;
    EXPECT_EQ(x(), 0) << s.name;
    keep(s.name);
  }

  // The thumb dragged to the bottom of its bar: past 65,535 pixels the 16-bit position of the
  // message would land far above the end.
  frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  frame->SetForegroundWindow();
  HostApp::Pump();
  SCROLLBARINFO bar = {sizeof(bar)};
  ASSERT_TRUE(::GetScrollBarInfo(view->m_hWnd, OBJID_VSCROLL, &bar));
  const int barX = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
  Drag({barX, bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2},
       {barX, bar.rcScrollBar.bottom + 40});
  frame->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(y(), end);
  keep("scroll-10-thumb-dragged-to-the-bottom");
  PagePoint bottom = {0, 0, 0};
  ASSERT_TRUE(book->DocToPagePoint(0, static_cast<int>(end + client.Height() - 2), &bottom));
  EXPECT_EQ(bottom.page, 1000);

  // A single page at fit page moves on no axis, whatever is asked.
  view->BeginLayoutChange();
  book->SetViewMode(1);
  view->fitMode = 1;
  view->EndLayoutChange();
  view->RelayoutKeepPage(-1);
  HostApp::Pump();
  for (UINT code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM, SB_THUMBTRACK}) {
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(code, 500), 0);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(code, 500), 0);
    HostApp::Pump();
    EXPECT_EQ(y(), 0) << "code " << code;
    EXPECT_EQ(x(), 0) << "code " << code;
  }
}

// Reading through a long book page by page holds no more GDI objects at the end than once its
// caches were full: every paint frees its memory bitmap, and the cached page images are held
// to their budget (counted in Wine's handle table, where GetGuiResources answers 0).
TEST_F(MainWindow, ReadingThroughKeepsGdiObjectsLevel) {
  ASSERT_NE(App().OpenDocumentFile(WriteLongBook(200).c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  App().Frame()->ShowWindow(SW_SHOWMAXIMIZED);
  HostApp::Pump();
  ShowOneColumnAtFitWidth(view);
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) {
      HostApp::Pump();
      book->WaitRenderIdle();
      view->UpdateWindow();
    }
  };
  settle();
  // The objects besides the cached images: how many images the byte budget holds changes a
  // little with the tiles of each position, the rest may not change at all.
  auto others = [&] {
    return long(GdiObjectCount()) - book->pageImageCache->GetCount() -
           Internals(book).overlayCache->GetCount() - Internals(book).thumbnailCache->GetCount();
  };
  long filled = 0, highest = 0;
  for (int step = 1; step <= 60; ++step) {
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    settle();
    const long now = others();
    if (step == 20) filled = now;
    if (step > 20) highest = std::max(highest, now);
  }
  EXPECT_GT(book->GetCurrentPage(), 30);
  ASSERT_GT(filled, 0);
  EXPECT_LE(highest, filled) << "GDI objects besides the cached images after 20 steps " << filled
                             << ", later up to " << highest;
}

namespace {

struct CopiesRun {
  std::wstring shown;  // the copies box as the dialog opened
  std::wstring typed;  // what the user types before OK (nothing: OK as it stands)
  bool done = false;
};
CopiesRun* gCopiesRun = nullptr;

void CALLBACK DriveCopiesDialog(HWND, UINT, UINT_PTR, DWORD) {
  CopiesRun& run = *gCopiesRun;
  HWND dialog = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        if (::GetDlgItem(w, 1154) && ::GetDlgItem(w, 1128) && ::IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog || run.done) return;
  run.shown = ItemText(dialog, 1154);
  if (!run.typed.empty()) ::SetDlgItemTextW(dialog, 1154, run.typed.c_str());
  run.done = true;
  ::SendMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

std::string ReadPrinterFile(const wchar_t* path) {
  std::string text;
  HANDLE f = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(f);
  return text;
}

}  // namespace

// The print dialog opens with one copy (never 0), and the number of copies chosen is the one the
// printer is asked for (the test printer's PostScript names it in its job ticket).
TEST_F(MainWindowPrinting, TheDialogShowsOneCopyAndPrintsTheNumberChosen) {
  gMakePrintDialog = [](DWORD flags, CWnd* parent) -> CMyPrintDialog* {
    auto* dialog = new CMyPrintDialog(flags, parent);
    dialog->SetOwnDialog(true);
    return dialog;
  };
  ASSERT_NE(App().OpenDocumentFile(WriteBook().c_str()), nullptr);
  const wchar_t printerFile[] = L"C:\\kaviro-test-printer.ps";
  for (const wchar_t* typed : {L"", L"2"}) {
    App().SelectPrinter(nullptr, nullptr, TRUE);
    CopiesRun run;
    run.typed = typed;
    gCopiesRun = &run;
    ::DeleteFileW(printerFile);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 150, DriveCopiesDialog);
    App().Frame()->SendMessage(WM_COMMAND, 57607);
    ::KillTimer(nullptr, timer);
    gCopiesRun = nullptr;
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.shown, L"1");
    for (int i = 0; i < 100 && ReadPrinterFile(printerFile).find("%%EOF") == std::string::npos; ++i)
      ::Sleep(50);
    const std::string printed = ReadPrinterFile(printerFile);
    ASSERT_NE(printed.find("%%Page:"), std::string::npos) << std::string(typed, typed + wcslen(typed));
    const std::string ticket = "copies=";
    const size_t at = printed.find(ticket);
    const int copies = at == std::string::npos ? 1 : std::atoi(printed.c_str() + at + ticket.size());
    EXPECT_EQ(copies, *typed ? 2 : 1);
  }
}

namespace {

// Points the open-file list's value of the file at a window, as a closed viewer's stale handle
// reused by another window would.
void RecordWindowForFile(const std::wstring& path, HWND window) {
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  ::CharUpperW(full);
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, CPDFBook::GetOpenFileListKey(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD value = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
  ::RegSetValueExW(key, full, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  ::RegCloseKey(key);
}

}  // namespace

// Two viewers, this one and a Kaviro.exe, show different books. Each book's value in the
// open-file list finds the window that shows it; a value naming the other viewer's window (a
// stale handle reused), that viewer's frame, or a window of no viewer counts as absent, so that a
// link never brings the wrong book forward.
TEST_F(MainWindow, TheOpenFileListFindsOnlyTheWindowThatShowsTheBook) {
  const std::wstring mine = WriteBook();
  ASSERT_NE(App().OpenDocumentFile(mine.c_str()), nullptr);
  const HWND myView = App().View()->m_hWnd;
  EXPECT_EQ(CPDFBook::FindWindowForFile(mine.c_str()), myView);  // registered when attached

  const std::wstring theirs = TempFolder(L"other-viewer") + L"\\other.pdf";
  ASSERT_TRUE(::CopyFileW(mine.c_str(), theirs.c_str(), FALSE));
  apptest::Started other(L"\"" + apptest::kaviroPath() + L"\" \"" + theirs + L"\"");
  ASSERT_TRUE(other.ok());
  const HWND otherFrame = apptest::waitForWindow(other.info.dwProcessId, L"KaviroMainFrame", 60000);
  ASSERT_NE(otherFrame, nullptr);
  HWND otherView = nullptr;
  for (int i = 0; i < 600 && !(otherView = ::GetDlgItem(otherFrame, 0xE900)); ++i) ::Sleep(50);
  ASSERT_NE(otherView, nullptr);
  // Its book is open once the view answers a zoom.
  for (int i = 0; i < 600 && ::SendMessageW(otherView, kBookNotifyMessage, kBookQueryZoom, 0) <= 0; ++i)
    ::Sleep(50);

  RecordWindowForFile(theirs, otherView);
  EXPECT_EQ(CPDFBook::FindWindowForFile(theirs.c_str()), otherView);
  // Colliding values: each book's value names the window of the other book.
  RecordWindowForFile(mine, otherView);
  RecordWindowForFile(theirs, myView);
  EXPECT_EQ(CPDFBook::FindWindowForFile(mine.c_str()), nullptr);
  EXPECT_EQ(CPDFBook::FindWindowForFile(theirs.c_str()), nullptr);
  // Windows that show no book: the other viewer's frame, this test's frame.
  RecordWindowForFile(theirs, otherFrame);
  EXPECT_EQ(CPDFBook::FindWindowForFile(theirs.c_str()), nullptr);
  RecordWindowForFile(mine, App().Frame()->m_hWnd);
  EXPECT_EQ(CPDFBook::FindWindowForFile(mine.c_str()), nullptr);
  // Set right again, each finds its own.
  RecordWindowForFile(mine, myView);
  RecordWindowForFile(theirs, otherView);
  EXPECT_EQ(CPDFBook::FindWindowForFile(mine.c_str()), myView);
  EXPECT_EQ(CPDFBook::FindWindowForFile(theirs.c_str()), otherView);

  ::PostMessageW(otherFrame, WM_CLOSE, 0, 0);
  other.wait(20000);
  EXPECT_EQ(CPDFBook::FindWindowForFile(theirs.c_str()), nullptr);  // closed: a stale value
}

namespace {

// The mean red, green and blue of a client rectangle of the image.
void MeanColour(const kvgui::Image& image, RECT r, double* red, double* green, double* blue) {
  double sr = 0, sg = 0, sb = 0;
  int n = 0;
  for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(image.height, r.bottom); ++y)
    for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(image.width, r.right); ++x) {
      const uint32_t px = image.At(x, y);
      sr += px >> 16 & 255;
      sg += px >> 8 & 255;
      sb += px & 255;
      ++n;
    }
  *red = n ? sr / n : 0;
  *green = n ? sg / n : 0;
  *blue = n ? sb / n : 0;
}

}  // namespace

// A word the search found on a textbook page shows as a translucent blue box where the text
// service puts it: inside the box the page turns blue, outside it stays as it was; the user's
// own selection (source 0) is not drawn by the book's paint. The pictures stay in the
// screenshots folder.
TEST_F(MainWindow, AFoundWordShowsItsTranslucentBoxWhereTheTextServicePutsIt) {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  std::string textbook =
      std::string(corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev") + "/r--R-intro.pdf";
  std::replace(textbook.begin(), textbook.end(), '/', '\\');
  const std::wstring file = L"Z:" + printedsheets::Wide(textbook);
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no corpus textbook";
  ASSERT_NE(App().OpenDocumentFile(file.c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  App().Frame()->SendMessage(WM_COMMAND, 32804);
  App().Frame()->SendMessage(WM_COMMAND, 32803);  // single page, fit page
  book->GoToPage(3, true);
  HostApp::Pump();
  auto shoot = [&](const wchar_t* name) {
    for (int round = 0; round < 3; ++round) {
      view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
      for (int i = 0; i < 200 && book->GetPaintRequestCount() > 0; ++i) {
        ::Sleep(20);
        HostApp::Pump();
      }
    }
    kvgui::Image image;
    EXPECT_TRUE(kvgui::Capture(view->m_hWnd, true, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
    return image;
  };
  const kvgui::Image before = shoot(L"found-word-before.png");

  CTextFindTool* find = book->GetTextFindTool();
  ASSERT_NE(find, nullptr);
  const std::u16string word = u"the";
  std::vector<uint16_t> text(word.begin(), word.end());
  text.push_back(0);
  ASSERT_GT(find->SearchPage(3, text.data()), 0);
  TextRange first = {};
  {
    std::lock_guard<std::mutex> guard(find->lock);
    ASSERT_FALSE(find->hits.empty());
    ASSERT_GT(find->hits.front()->GetRangeCount(), 0);
    first = *find->hits.front()->GetRange(0);
  }
  // The first occurrence as the search panel shows it: its range's quads from the text service.
  CTextSelection* hit = book->GetTextService()->SelectText(3, false, false, first.startWord, first.startChar,
                                                           first.endWord, first.endChar);
  ASSERT_NE(hit, nullptr);
  ASSERT_TRUE(hit->quads && hit->quads->length > 0);
  const CParallelogram q = *static_cast<const CParallelogram*>(hit->quads->items[0]);
  const double corners[8] = {
      q.x, q.y, q.x + q.vx, q.y + q.vy, q.x + q.ux + q.vx, q.y + q.uy + q.vy, q.x + q.ux, q.y + q.uy};
  POINT points[4];
  book->PageToViewPoints(3, corners, points, 4);
  RECT box = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  ::InflateRect(&box, -1, -1);
  ASSERT_GT(box.right - box.left, 2);
  ASSERT_GT(box.bottom - box.top, 2);
  ASSERT_GT(book->AddTextSelection(hit, 1), 0);  // as the search panel adds it
  const kvgui::Image after = shoot(L"found-word-shown.png");

  double r0, g0, b0, r1, g1, b1;
  MeanColour(before, box, &r0, &g0, &b0);
  MeanColour(after, box, &r1, &g1, &b1);
  // Blue at alpha 50 over the page: red and green fall by about a fifth, blue stays.
  EXPECT_LT(r1, r0 * 0.9) << r0 << " -> " << r1;
  EXPECT_LT(g1, g0 * 0.9) << g0 << " -> " << g1;
  EXPECT_GT(b1, b0 * 0.95) << b0 << " -> " << b1;
  // Beside the box the page is unchanged.
  RECT beside = box;
  ::OffsetRect(&beside, 0, (box.bottom - box.top) * 3);
  double r2, g2, b2, r3, g3, b3;
  MeanColour(before, beside, &r2, &g2, &b2);
  MeanColour(after, beside, &r3, &g3, &b3);
  EXPECT_NEAR(r3, r2, 3.0);
  EXPECT_NEAR(b3, b2, 3.0);

  // The inverted line of the trackers: drawn once it changes the window's pixels along it, drawn
  // again it is gone; without a rectangle nothing is drawn.
  const double line[4] = {q.x, q.y, q.x + q.ux + q.vx, q.y + q.uy + q.vy};
  const POINT from = book->PageToViewPoint(3, static_cast<float>(line[0]), static_cast<float>(line[1]));
  const POINT to = book->PageToViewPoint(3, static_cast<float>(line[2]), static_cast<float>(line[3]));
  HDC dc = ::GetDC(view->m_hWnd);
  auto alongLine = [&] {
    std::vector<COLORREF> pixels;
    for (int k = 1; k < 8; ++k)
      pixels.push_back(::GetPixel(dc, from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8));
    return pixels;
  };
  const std::vector<COLORREF> plainLine = alongLine();
  book->DrawPageLineXor(dc, 3, line);
  const std::vector<COLORREF> drawnLine = alongLine();
  book->DrawPageLineXor(dc, 3, line);
  book->DrawPageLineXor(dc, 3, nullptr);
  const std::vector<COLORREF> undrawnLine = alongLine();
  ::ReleaseDC(view->m_hWnd, dc);
  int changed = 0;
  for (size_t k = 0; k < plainLine.size(); ++k) changed += plainLine[k] != drawnLine[k];
  EXPECT_GE(changed, 5);
  EXPECT_EQ(undrawnLine, plainLine);
  book->ClearTextSelection();
}

// A page that takes long to draw renders whole on the workers: while it renders, the window
// answers a message sent every 50 ms within 100 ms, and the page shows once it is done.
TEST_F(MainWindow, ASlowWholePageRendersOnAWorkerWhileTheWindowAnswers) {
  std::string content;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 150; ++x)
      content += std::to_string(x % 2) + " 0 " + std::to_string(y % 2) + " rg " +
                 std::to_string(20 + 3.7 * x) + " " + std::to_string(20 + 2.5 * y) + " 3 2 re f\n";
  const std::string pdf = makePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>", streamObject(content)});
  const std::wstring path = TempFolder(L"slow") + L"\\slow.pdf";
  Write(path, pdf);
  ASSERT_NE(App().OpenDocumentFile(path.c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  App().Frame()->SendMessage(WM_COMMAND, 32804);
  App().Frame()->SendMessage(WM_COMMAND, 32803);
  // At a quarter the page is smaller than a tile: it is painted whole.
  App().Frame()->SendMessage(WM_COMMAND, 32773);
  HostApp::Pump();
  ASSERT_EQ(Internals(book).renderable, 1);

  std::atomic<bool> stop{false};
  std::atomic<DWORD> longest{0};
  std::atomic<int> probes{0};
  std::atomic<bool> probing{true};
  const HWND target = view->m_hWnd;
  std::thread prober([&] {
    while (!stop) {
      const DWORD start = ::GetTickCount();
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
      const DWORD waited = ::GetTickCount() - start;
      if (waited > longest) longest = waited;
      ++probes;
      ::Sleep(50);
    }
    probing = false;
  });
  // Another zoom: the page has no image yet and the paint must get one.
  const DWORD begin = ::GetTickCount();
  view->SetZoomKeepPosition(24);
  view->Invalidate(FALSE);
  PageImage* shown = nullptr;
  while (::GetTickCount() - begin < 60000) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    HostApp::Pump();
    if ((shown = book->FindPageImage(1)) != nullptr) break;
  }
  const DWORD took = ::GetTickCount() - begin;
  stop = true;
  // A probe sent as the page came is answered here: the window's thread goes on taking its
  // messages until the prober has stopped, as the program's message loop would.
  while (probing) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    HostApp::Pump();
  }
  prober.join();
  ASSERT_NE(shown, nullptr) << "the page never rendered";
  book->ReleasePageImage(shown);
  EXPECT_GT(probes.load(), 0);
  EXPECT_LT(longest.load(), 100u) << "the render took " << took << " ms";
  std::printf("slow page rendered in %lu ms; the window's longest answer took %lu ms\n",
              static_cast<unsigned long>(took), static_cast<unsigned long>(longest.load()));
}

// Closing the book while its page renders whole on a worker stops the render at once: the close
// does not wait for the page, and the render's request ends cancelled.
TEST_F(MainWindow, ClosingTheBookStopsItsWholePageRender) {
  std::string content;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x)
      content += std::to_string(x % 2) + " 0 " + std::to_string(y % 2) + " rg " +
                 std::to_string(20 + 1.85 * x) + " " + std::to_string(20 + 2.5 * y) + " 1.5 2 re f\n";
  const std::string pdf = makePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>", streamObject(content)});
  const std::wstring path = TempFolder(L"slowclose") + L"\\slow.pdf";
  Write(path, pdf);
  ASSERT_NE(App().OpenDocumentFile(path.c_str()), nullptr);
  CQuorrelView* view = App().View();
  CPDFBook* book = view->book;
  ASSERT_TRUE(book && book->IsOpen());
  App().Frame()->SendMessage(WM_COMMAND, 32804);
  App().Frame()->SendMessage(WM_COMMAND, 32803);
  App().Frame()->SendMessage(WM_COMMAND, 32773);
  HostApp::Pump();
  RenderQueue& queue = book->RenderPipeline()->queue;
  const int startedBefore = queue.GetStartedCount();
  const int cancelledBefore = queue.GetCancelledCount();
  view->SetZoomKeepPosition(24);
  view->Invalidate(FALSE);
  const DWORD begin = ::GetTickCount();
  while (queue.GetStartedCount() == startedBefore && ::GetTickCount() - begin < 10000) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    HostApp::Pump();
  }
  ASSERT_GT(queue.GetStartedCount(), startedBefore) << "no render started";
  ::Sleep(150);  // well into the page
  const DWORD closing = ::GetTickCount();
  book->Close(false);
  const DWORD took = ::GetTickCount() - closing;
  HostApp::Pump();
  std::printf("closing during the page's render took %lu ms\n", static_cast<unsigned long>(took));
  EXPECT_LT(took, 500u);
  EXPECT_GT(queue.GetCancelledCount(), cancelledBefore);
}

namespace {

// A DDE client's window: what the server answered.
struct DdeClientLog {
  HWND server = nullptr;
  int acks = 0;
  bool executeAccepted = false;
  bool terminated = false;
};
DdeClientLog* gDdeLog = nullptr;

LRESULT CALLBACK DdeClientProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DDE_ACK && gDdeLog) {
    ++gDdeLog->acks;
    if (!gDdeLog->server) {
      gDdeLog->server = reinterpret_cast<HWND>(w);
      ::GlobalDeleteAtom(LOWORD(l));
      ::GlobalDeleteAtom(HIWORD(l));
    } else {
      UINT_PTR status = 0, handle = 0;
      ::UnpackDDElParam(WM_DDE_ACK, l, &status, &handle);
      gDdeLog->executeAccepted = (status & 0x8000) != 0;
      ::GlobalFree(reinterpret_cast<HGLOBAL>(handle));
      ::FreeDDElParam(WM_DDE_ACK, l);
    }
    return 0;
  }
  if (message == WM_DDE_TERMINATE && gDdeLog) {
    gDdeLog->terminated = true;
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

// The shell's DDE open reaches the running window: the frame answers the program's name on the
// topic "System" (and nothing else), opens the file of an "[open(...)]" command and accepts it,
// refuses a command without a file, and ends the conversation when asked.
TEST_F(MainWindow, TheShellOpensADocumentInTheRunningWindowOverDde) {
  EnableShellOpen(L"KaviroDdeTest");
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DdeClientProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroDdeClient";
  ::RegisterClassW(&wc);
  HWND client = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(client, nullptr);
  DdeClientLog log;
  gDdeLog = &log;
  AtScopeEnd cleanup{[client] {
    gDdeLog = nullptr;
    ::DestroyWindow(client);
  }};
  HWND frame = App().Frame()->m_hWnd;
  auto initiate = [&](const wchar_t* application, const wchar_t* topic) {
    const ATOM a = ::GlobalAddAtomW(application), t = ::GlobalAddAtomW(topic);
    ::SendMessageW(frame, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client), MAKELPARAM(a, t));
    ::GlobalDeleteAtom(a);
    ::GlobalDeleteAtom(t);
  };
  initiate(L"SomeOtherProgram", L"System");
  initiate(L"KaviroDdeTest", L"Topics");
  EXPECT_EQ(log.acks, 0);
  initiate(L"KaviroDdeTest", L"System");
  ASSERT_EQ(log.server, frame);

  auto execute = [&](const std::wstring& command) {
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (command.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(block), command.c_str(), (command.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(block);
    log.executeAccepted = false;
    const int before = log.acks;
    ::PostMessageW(frame, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(client),
                   ::PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(block)));
    for (int i = 0; i < 200 && log.acks == before; ++i) {
      ::Sleep(10);
      HostApp::Pump();
    }
    HostApp::Pump();
  };
  execute(L"[print(\"x.pdf\")]");
  EXPECT_FALSE(log.executeAccepted);
  const std::wstring book = WriteBook();
  execute(L"[open(\"" + book + L"\")]");
  EXPECT_TRUE(log.executeAccepted);
  for (int i = 0; i < 200 && !(App().View()->book && App().View()->book->IsOpen()); ++i) {
    ::Sleep(10);
    HostApp::Pump();
  }
  ASSERT_TRUE(App().View()->book && App().View()->book->IsOpen());
  EXPECT_EQ(App().View()->book->GetFilePath().CompareNoCase(book.c_str()), 0);

  ::PostMessageW(frame, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(client), 0);
  for (int i = 0; i < 100 && !log.terminated; ++i) {
    ::Sleep(10);
    HostApp::Pump();
  }
  EXPECT_TRUE(log.terminated);
}
