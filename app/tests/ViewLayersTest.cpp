// The main view as the host of its layer stack and tool slot, with recording layers in place of
// its own: who sees presses, paints, notifications, timers and key releases; attaching a book,
// layout changes and the window's end; the tools it installs (zoom in and out, the creation
// tools' cursor over the gap), the text layer's selection and caret, and the new-annotation road.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "app/ReaderBookServices.h"
#include "app/tests/FrameMenus.h"
#include "app/tests/TemplateHost.h"
#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "layers/CLayerText.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/stack/ViewLayers.h"
#include "layers/tests/LayersTestSupport.h"
#include "layers/tools/CToolAnnotCreator.h"
#include "layers/tools/CToolTextSelect.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestPaths.h"
#include "text/CTextSelection.h"

namespace {

class LayersHostApp : public CWinApp {
public:
  LayersHostApp() : CWinApp(L"Kaviro View Layer Tests") {}
  BOOL Start() {
    if (!engineReady) {
      templatehost::SetUpEngine();
      engineReady = true;
    }
    SetRegistryKey(L"KaviroTests");
    m_pszProfileName = L"ViewLayers";
    return templatehost::OpenMainWindow(*this) ? TRUE : FALSE;
  }
  int DoMessageBox(LPCWSTR, UINT, UINT) override { return IDOK; }
  CMainFrame* Frame() const { return static_cast<CMainFrame*>(m_pMainWnd); }
  CQuorrelView* View() const { return static_cast<CQuorrelView*>(Frame()->GetActiveView()); }
  void Close() {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    templatehost::Pump();
  }
  bool engineReady = false;
};

LayersHostApp& App() {
  static LayersHostApp* app = new LayersHostApp;  // one application object for the program's life
  return *app;
}

// Pages of text lines (or of nothing): what Select All selects.
std::wstring WriteTextBook(const wchar_t* name, int pages, bool text) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"kaviro-view-layers-" + name + L".pdf";
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  for (int i = 0; i < pages; ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    std::string content;
    if (text)
      for (int line = 0; line < 12; ++line)
        content += "BT /F1 20 Tf 72 " + std::to_string(700 - 50 * line) + " Td (Page " +
                   std::to_string(i + 1) + " line " + std::to_string(line + 1) + " of the layers) Tj ET\n";
    objects.push_back(streamObject(content));
  }
  const std::string pdf = makePdf(objects);
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(h, pdf.data(), DWORD(pdf.size()), &written, nullptr);
  ::CloseHandle(h);
  return path;
}

// Everything the view does until it settles: renders, repaints, the settle timer.
void Settle(CQuorrelView* view) {
  view->Invalidate(FALSE);
  view->UpdateWindow();
  for (int i = 0; i < 150; ++i) {
    templatehost::Pump();
    view->UpdateWindow();
    if (!view->settleTimer && (!view->book || view->book->GetPendingRenderCount() == 0)) break;
    ::Sleep(20);
  }
}

// The client's pixels (0x00RRGGBB, rows from the top).
std::vector<uint32_t> ClientPixels(CWnd* view) {
  RECT r;
  ::GetClientRect(view->m_hWnd, &r);
  const int w = r.right, h = r.bottom;
  std::vector<uint32_t> pixels(size_t(std::max(w, 0)) * std::max(h, 0));
  if (pixels.empty()) return pixels;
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
  ::BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  if (bits) {
    const auto* px = static_cast<const uint32_t*>(bits);
    pixels.assign(px, px + pixels.size());
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(view->m_hWnd, dc);
  return pixels;
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The book notifications posted to the window and still waiting, taken out of the queue.
std::vector<std::pair<WPARAM, LPARAM>> PostedCodes(CWnd* window) {
  std::vector<std::pair<WPARAM, LPARAM>> codes;
  MSG msg;
  while (::PeekMessageW(&msg, window->m_hWnd, kBookNotifyMessage, kBookNotifyMessage, PM_REMOVE))
    codes.emplace_back(msg.wParam, msg.lParam);
  return codes;
}

bool Has(const std::vector<std::pair<WPARAM, LPARAM>>& codes, WPARAM code, LPARAM value) {
  return std::find(codes.begin(), codes.end(), std::make_pair(code, value)) != codes.end();
}

// The codes sent to the frame while it lives, as a hook sees them arrive.
std::vector<WPARAM>* gFrameCodes = nullptr;
HWND gFrame = nullptr;
LRESULT CALLBACK RecordFrameCodes(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && gFrameCodes && sent->hwnd == gFrame && sent->message == kBookNotifyMessage)
    gFrameCodes->push_back(sent->wParam);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
struct FrameCodes {
  explicit FrameCodes(CWnd* frame) {
    gFrameCodes = &codes;
    gFrame = frame->m_hWnd;
    hook = ::SetWindowsHookExW(WH_CALLWNDPROC, RecordFrameCodes, nullptr, ::GetCurrentThreadId());
  }
  ~FrameCodes() {
    ::UnhookWindowsHookEx(hook);
    gFrameCodes = nullptr;
  }
  bool Saw(WPARAM code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
  HHOOK hook;
  std::vector<WPARAM> codes;
};

// A view with a text book open and recording layers in place of its own, which come back at
// the end (the recording ones are deleted with the log kept by the fixture).
struct ViewLayers : testing::Test {
  void SetUp() override {
    g_strViewerSettingsKey = L"SOFTWARE\\KaviroTests\\ViewLayersViewer\\Settings";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, g_strViewerSettingsKey);
    ASSERT_TRUE(App().Start());
  }
  void TearDown() override {
    if (CQuorrelView* view = App().m_pMainWnd ? App().View() : nullptr) {
      if (!own.empty()) {
        for (CLayerBase* layer : view->stack.layers) delete layer;
        view->stack.layers = own;
      }
    }
    App().Close();
  }
  CQuorrelView* Open(const wchar_t* name = L"text", int pages = 3, bool text = true) {
    if (!App().OpenDocumentFile(WriteTextBook(name, pages, text).c_str())) return nullptr;
    CQuorrelView* view = App().View();
    App().Frame()->SendMessage(WM_COMMAND, 32803);  // single page
    Settle(view);
    return view;
  }
  // Recording "TEXT", "WIDGET" and "LINK" in place of the view's layers.
  void Record(CQuorrelView* view) {
    own = view->stack.layers;
    text = new CRecordingLayer(L"TEXT", &log);
    widget = new CRecordingLayer(L"WIDGET", &log);
    link = new CRecordingLayer(L"LINK", &log);
    view->stack.layers = {text, widget, link};
    for (CRecordingLayer* layer : {text, widget, link}) layer->Attach(view->book, view);
    log.clear();
  }
  EventLog Take() {
    EventLog taken;
    taken.swap(log);
    return taken;
  }
  // The entries of the log that end with the event.
  static EventLog Only(const EventLog& log, const std::string& event) {
    EventLog out;
    for (const std::string& e : log)
      if (e.size() > event.size() && e.compare(e.size() - event.size(), event.size(), event) == 0)
        out.push_back(e);
    return out;
  }
  std::vector<CLayerBase*> own;
  EventLog log;
  CRecordingLayer* text = nullptr;
  CRecordingLayer* widget = nullptr;
  CRecordingLayer* link = nullptr;
};

TEST_F(ViewLayers, APressTheToolTakesNeverReachesALayerAndOneTheFirstLayerTakesNeverTheLast) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  Record(view);
  auto* tool = new CRecordingTool(32826, &log);
  tool->takes = {"down"};
  view->SetTool(0, nullptr, tool);
  Take();
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
  EXPECT_EQ(Take(), (EventLog{"tool:down"}));
  tool->takes.clear();
  text->takes = {"down"};
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
  EXPECT_EQ(Take(), (EventLog{"tool:down", "TEXT:down"}));
}

TEST_F(ViewLayers, PaintingDrawsLinkFirstAndTextLastThenTheTool) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  Record(view);
  view->SetTool(0, nullptr, new CRecordingTool(32826, &log));
  Take();
  Settle(view);
  const EventLog paints = Only(Take(), ":paint");
  ASSERT_GE(paints.size(), 4u);
  EXPECT_EQ(EventLog(paints.begin(), paints.begin() + 4),
            (EventLog{"LINK:paint", "WIDGET:paint", "TEXT:paint", "tool:paint"}));
}

TEST_F(ViewLayers, ANotificationALayerTakesKeepsTheViewsReactionAndTheFramesCopyFromRunning) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  Record(view);
  App().Frame()->SendMessage(WM_COMMAND, 32826);  // the zoom-in tool
  ASSERT_EQ(view->stack.toolId, 32826);
  Take();
  // Back to the hand tool: taken by WIDGET, the view keeps its tool and the frame sees nothing.
  widget->takes = {"notify 2304"};
  {
    FrameCodes frame(App().Frame());
    EXPECT_EQ(view->SendMessage(kBookNotifyMessage, kBookSelectHandTool, 0), 1);
    EXPECT_FALSE(frame.Saw(kBookSelectHandTool));
  }
  EXPECT_EQ(Take(), (EventLog{"TEXT:notify 2304", "WIDGET:notify 2304"}));
  EXPECT_EQ(view->stack.toolId, 32826);
  widget->takes.clear();
  {
    FrameCodes frame(App().Frame());
    view->SendMessage(kBookNotifyMessage, kBookSelectHandTool, 0);
    EXPECT_TRUE(frame.Saw(kBookSelectHandTool));
  }
  EXPECT_EQ(view->stack.toolId, 32842);
  // The queries are the view's own.
  Take();
  for (WPARAM query : {kBookQueryScroll, kBookQueryScrollX, kBookQueryScrollY, kBookQueryZoom})
    view->SendMessage(kBookNotifyMessage, query, 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ViewLayers, TimersStopAtTheFirstTakerAndKeyReleasesReachTheLayersThenTheTool) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  Record(view);
  widget->takes = {"timer"};
  view->SendMessage(WM_TIMER, 4242, 0);
  EXPECT_EQ(Take(), (EventLog{"TEXT:timer", "WIDGET:timer"}));
  view->SetTool(0, nullptr, new CRecordingTool(32826, &log));
  Take();
  view->SendMessage(WM_KEYUP, 'Q', 0);
  EXPECT_EQ(Take(), (EventLog{"TEXT:keyup", "WIDGET:keyup", "LINK:keyup", "tool:keyup"}));
}

TEST_F(ViewLayers, AttachingABookAttachesFirstToLastInOneLayoutChangeAndPosts512) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  Record(view);
  PostedCodes(view);
  view->SetBook(view->book);
  const EventLog seen = Take();
  const EventLog attaches = Only(seen, ":attach");
  EXPECT_EQ(attaches, (EventLog{"TEXT:attach", "WIDGET:attach", "LINK:attach"}));
  EXPECT_EQ(Only(seen, ":disable").size(), 3u);
  EXPECT_EQ(Only(seen, ":enable").size(), 3u);
  // Every attach comes before the layout change.
  EXPECT_LT(std::find(seen.begin(), seen.end(), "LINK:attach"),
            std::find(seen.begin(), seen.end(), "TEXT:disable"));
  EXPECT_TRUE(Has(PostedCodes(view), kBookAttached, 0));
  EXPECT_EQ(text->GetEnableCount(), 1);
}

TEST_F(ViewLayers, NestedLayoutChangesLeaveMinusOneInTheMiddleAndOneAtTheEnd) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  Record(view);
  view->BeginLayoutChange();
  view->BeginLayoutChange();
  for (CRecordingLayer* layer : {text, widget, link}) EXPECT_EQ(layer->GetEnableCount(), -1);
  view->EndLayoutChange();
  view->EndLayoutChange();
  for (CRecordingLayer* layer : {text, widget, link}) EXPECT_EQ(layer->GetEnableCount(), 1);
  // Nothing reaches the layers while the pages move.
  view->BeginLayoutChange();
  Take();
  view->SendMessage(kBookNotifyMessage, kBookPageChanged, 2);
  EXPECT_TRUE(Take().empty());
  view->EndLayoutChange();
}

TEST_F(ViewLayers, TheWindowsEndShutsTheLayersDownAndDeletesThemFirstToLastBeforeTheTool) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  Record(view);
  view->SetTool(0, nullptr, new CRecordingTool(32826, &log));
  for (CLayerBase* layer : own) delete layer;  // the view's own, which the recording ones replace
  own.clear();
  Take();
  App().Close();
  const EventLog seen = Take();
  const EventLog ends = Only(seen, "shutdown(final)");
  EXPECT_EQ(ends, (EventLog{"TEXT:shutdown(final)", "WIDGET:shutdown(final)", "LINK:shutdown(final)"}));
  EXPECT_EQ(Only(seen, ":~"), (EventLog{"TEXT:~", "WIDGET:~", "LINK:~", "tool:~"}));
}

TEST_F(ViewLayers, TheLayersAreMadeInTheirOrderAndTheSwitchedOffOnesAreMissing) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  auto names = [](const std::vector<CLayerBase*>& layers) {
    std::vector<std::wstring> out;
    for (CLayerBase* layer : layers) out.push_back(layer->GetName().GetString());
    return out;
  };
  EXPECT_EQ(names(view->stack.layers),
            (std::vector<std::wstring>{L"TEXT", L"ARTICLE", L"DRAGDROP", L"VUZEDOVOZEDE", L"ANNOTATION",
                                       L"BOOKMARK", L"WIDGET", L"LINK"}));
  CLayerStack without;
  without.layers = CreateViewLayers(view->book, view, nullptr, false, false);
  EXPECT_EQ(names(without.layers), (std::vector<std::wstring>{L"TEXT", L"ARTICLE", L"DRAGDROP",
                                                              L"VUZEDOVOZEDE", L"WIDGET", L"LINK"}));
  EXPECT_EQ(without.Find(L"ANNOTATION"), nullptr);
  EXPECT_EQ(without.Find(L"BOOKMARK"), nullptr);
  EXPECT_NE(dynamic_cast<CLayerText*>(without.Find(L"TEXT")), nullptr);
  EXPECT_NE(dynamic_cast<CLayerAnnotation*>(view->stack.Find(L"ANNOTATION")), nullptr);
}

TEST_F(ViewLayers, TheSameToolIdKeepsTheToolAndANewOneIsAnnouncedWithCode12) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  PostedCodes(view);
  App().Frame()->SendMessage(WM_COMMAND, 32826);
  CToolBase* zoom = view->stack.tool;
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(view->stack.toolId, 32826);
  EXPECT_TRUE(Has(PostedCodes(view), kBookToolChanged, 32826));
  EXPECT_EQ(view->bookView->GetLastToolCommand(), 32826);
  // The command again, and a zoom tool handed over by code 32: the first stays.
  App().Frame()->SendMessage(WM_COMMAND, 32826);
  int deleted = 0;
  struct Counted : CToolBase {
    explicit Counted(int* deleted) : CToolBase(nullptr, nullptr, 32826), deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
  };
  view->SendMessage(kBookNotifyMessage, kBookInstallTool, reinterpret_cast<LPARAM>(new Counted(&deleted)));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(view->stack.tool, zoom);
  EXPECT_FALSE(Has(PostedCodes(view), kBookToolChanged, 32826));
}

TEST_F(ViewLayers, ACreationToolShowsTheNoEntryCursorBesideThePagesAndLetsTheLayersSeeTheMove) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  App().Frame()->SendMessage(WM_COMMAND, 32779);  // fit page: room beside the page
  Settle(view);
  Record(view);
  view->SetTool(0, nullptr, new CToolAnnotCreator(view->book, view, 33188));
  const RECT page = view->book->PageToViewRect(1, std::vector<double>{0, 0, 612, 792}.data());
  const int left = std::min(page.left, page.right);
  ASSERT_GT(left, 4) << "no room beside the page";
  Take();
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 100));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_NO));
  EXPECT_EQ(Only(Take(), ":move"), (EventLog{"TEXT:move", "WIDGET:move", "LINK:move"}));
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(left + 20, 100));
  EXPECT_TRUE(Only(Take(), ":move").empty());  // over the page the tool takes it
}

// An annotation manager that records the road a new annotation takes.
struct RecordingAnnotManager : BookAnnotManager {
  void SetBook(CPDFBook*) override {}
  void SetTalkClient(BookTalkClient*) override {}
  void SetAuthorName(LPCWSTR) override {}
  bool GetModified() override { return modified; }
  void SetModified(bool m) override { modified = m; }
  int LoadPageAnnots(BookAnnotEditor*, int) override { return 0; }
  void RemoveAll() override {}
  int AddAnnot(BookAnnotation* annot) override {
    calls.push_back("add");
    owned.emplace_back(annot);
    return nextId;
  }
  void ApplyDefaultProperties(BookAnnotation*) override { calls.push_back("defaults"); }
  int CreatePdfAnnot(BookAnnotEditor*, BookAnnotation*, int attachment, int extra) override {
    calls.push_back("create " + std::to_string(attachment) + " " + std::to_string(extra));
    return 17;
  }
  BookAnnotation* FindAnnot(int) override { return nullptr; }
  BookAnnotation* AddFromTalk(BookTalk*) override { return nullptr; }
  BookAnnotation* ParseAnnotXml(const char*) override { return nullptr; }
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<BookAnnotation>> owned;
  bool modified = false;
  int nextId = 5;
};

struct PlainAnnotation : BookAnnotation {
  int GetPage() override { return 1; }
  int GetObjNum() override { return 17; }
  int GetFlags() override { return 0; }
  void SetFlags(int) override {}
  void SetContents(LPCWSTR) override {}
  void SetTalkId(LPCWSTR) override {}
  bool GetBoundingBox(double* rect) override {
    const double box[4] = {100, 100, 200, 150};
    std::copy(box, box + 4, rect);
    return true;
  }
};

TEST_F(ViewLayers, ANewAnnotationTakesTheManagersDefaultsAndIsAnnouncedWithItsId) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  CPDFBook* book = view->book;
  CToolAnnotCreator tool(book, view, 33188);
  BookAnnotManager* saved = book->annotManager;
  book->annotManager = nullptr;
  PlainAnnotation unused;
  EXPECT_EQ(tool.AddNewAnnot(&unused, 0, 0), -1);
  RecordingAnnotManager manager;
  book->annotManager = &manager;
  PostedCodes(view);
  CToolAnnotCreator withManager(book, view, 33188);
  EXPECT_EQ(withManager.AddNewAnnot(new PlainAnnotation, 3, 4), 5);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"defaults", "create 3 4", "add"}));
  EXPECT_TRUE(manager.modified);
  EXPECT_TRUE(Has(PostedCodes(view), kBookAnnotsChanged, 0x10000005));
  manager.nextId = -1;
  withManager.AddNewAnnot(new PlainAnnotation, 0, 0);
  EXPECT_TRUE(Has(PostedCodes(view), kBookAnnotsChanged, 0x10FFFFFF));
  book->annotManager = saved;
}

// The client made 1000 x 800 by sizing the frame around it.
bool SizeClient(CQuorrelView* view, int width, int height) {
  CWnd* frame = App().Frame();
  frame->ShowWindow(SW_RESTORE);
  for (int i = 0; i < 3; ++i) {
    RECT client, outer;
    ::GetClientRect(view->m_hWnd, &client);
    ::GetWindowRect(frame->m_hWnd, &outer);
    const int dx = width - client.right, dy = height - client.bottom;
    if (dx == 0 && dy == 0) return true;
    frame->SetWindowPos(nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                        SWP_NOMOVE | SWP_NOZORDER);
    templatehost::Pump();
  }
  RECT client;
  ::GetClientRect(view->m_hWnd, &client);
  return client.right == width && client.bottom == height;
}

// A press of the installed tool at `at`, the mouse released at `to` after passing there.
void Press(CQuorrelView* view, POINT at, POINT to) {
  if (to.x != at.x || to.y != at.y) view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  templatehost::Pump();
}

TEST_F(ViewLayers, TheZoomToolsStepByAFifthFitABandAndStopAtTheLargestZoom) {
  CQuorrelView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(SizeClient(view, 1000, 800));
  CMainFrame* frame = App().Frame();
  frame->SendMessage(WM_COMMAND, 32826);
  ASSERT_EQ(view->stack.toolId, 32826);
  view->SetZoomKeepPosition(100);
  std::vector<int> zooms;
  for (int i = 0; i < 3; ++i) {
    Press(view, {300, 300}, {300, 300});
    zooms.push_back(view->GetZoomPercent());
  }
  EXPECT_EQ(zooms, (std::vector<int>{120, 144, 172}));
  EXPECT_EQ(view->stack.toolId, 32826);  // the classic view keeps the tool

  // A band of 200 x 100: five times, its centre at the window's centre (the client measured
  // with the scroll bars the zoom brings).
  view->SetZoomKeepPosition(100);
  ASSERT_TRUE(SizeClient(view, 1000, 800));
  int page = -1;
  const PagePoint centre = view->book->ViewToPagePoint(200, 200, &page);
  Press(view, {100, 150}, {300, 250});
  EXPECT_EQ(view->GetZoomPercent(), 500);
  int pageAfter = -1;
  const PagePoint middle = view->book->ViewToPagePoint(500, 400, &pageAfter);
  EXPECT_EQ(pageAfter, page);
  // Within half a scroll bar (the bar the zoom brings moves the centre it aims at): 10 pixels at
  // 500 % are 1.5 points.
  EXPECT_NEAR(middle.x, centre.x, 1.5);
  EXPECT_NEAR(middle.y, centre.y, 1.5);

  // A drag of a few pixels is a click around the band's centre.
  view->SetZoomKeepPosition(100);
  Press(view, {100, 150}, {103, 152});
  EXPECT_EQ(view->GetZoomPercent(), 120);

  // The host's largest zoom is not passed.
  view->SetZoomKeepPosition(6000);
  Press(view, {300, 300}, {300, 300});
  EXPECT_EQ(view->GetZoomPercent(), 6400);
  Press(view, {300, 300}, {300, 300});
  EXPECT_EQ(view->GetZoomPercent(), 6400);

  // Zoom out: at once, by a fifth each time.
  frame->SendMessage(WM_COMMAND, 32827);
  ASSERT_EQ(view->stack.toolId, 32827);
  view->SetZoomKeepPosition(100);
  zooms.clear();
  for (int i = 0; i < 3; ++i) {
    Press(view, {300, 300}, {300, 300});
    zooms.push_back(view->GetZoomPercent());
  }
  EXPECT_EQ(zooms, (std::vector<int>{80, 64, 51}));
}

TEST_F(ViewLayers, SelectAllDrawsTheSelectionOverTheShownPagesAndEscapeRestoresEveryPixel) {
  CQuorrelView* view = Open(L"select", 2, true);
  ASSERT_NE(view, nullptr);
  CMainFrame* frame = App().Frame();
  frame->SendMessage(WM_COMMAND, 32859);  // one column: both pages in sight
  frame->SendMessage(WM_COMMAND, 32779);
  Settle(view);
  const std::vector<uint32_t> before = ClientPixels(view);
  frame->SendMessage(WM_COMMAND, 57642);
  const std::vector<uint32_t> selected = ClientPixels(view);
  EXPECT_GT(Differences(before, selected), 1000u);
  // A repaint draws it again over the pages: the same picture.
  Settle(view);
  EXPECT_EQ(Differences(selected, ClientPixels(view)), 0u);
  frame->SendMessage(WM_COMMAND, 32912);  // Escape
  EXPECT_EQ(Differences(before, ClientPixels(view)), 0u);
  EXPECT_EQ(view->book->LockTextSelection(), nullptr);
  view->book->UnlockTextSelection();
}

TEST_F(ViewLayers, SelectAllOnPagesWithoutTextDrawsNothing) {
  CQuorrelView* view = Open(L"empty", 2, false);
  ASSERT_NE(view, nullptr);
  const std::vector<uint32_t> before = ClientPixels(view);
  App().Frame()->SendMessage(WM_COMMAND, 57642);
  Settle(view);
  EXPECT_EQ(Differences(before, ClientPixels(view)), 0u);
  App().Frame()->SendMessage(WM_COMMAND, 32912);
}

TEST_F(ViewLayers, TheTextLayerRepaintsASelectionTheBookPaintsAndNeverDrawsAHiddenCaret) {
  CQuorrelView* view = Open(L"caret", 3, true);
  ASSERT_NE(view, nullptr);
  CPDFBook* book = view->book;
  auto* layer = dynamic_cast<CLayerText*>(view->stack.Find(L"TEXT"));
  ASSERT_NE(layer, nullptr);

  // A selection the book paints with its pages goes by repainting the whole window.
  book->SelectText(BookTextPosition{1, 0, 0}, BookTextPosition{1, 3, 0}, 0);
  BookInternals(book).selectionSource = 1;
  view->UpdateWindow();
  ::ValidateRect(view->m_hWnd, nullptr);
  layer->Deselect();
  RECT update = {}, client = {};
  view->GetClientRect(&client);
  ASSERT_TRUE(::GetUpdateRect(view->m_hWnd, &update, FALSE));
  EXPECT_TRUE(::EqualRect(&update, &client));
  EXPECT_EQ(book->LockTextSelection(), nullptr);
  book->UnlockTextSelection();
  Settle(view);

  // The caret: drawn on a shown page with a word, twice is nothing; never for word -1 or a
  // page out of sight.
  const std::vector<uint32_t> clean = ClientPixels(view);
  const double frame[4] = {72, 690, 200, 720};
  std::copy(frame, frame + 4, layer->caretRect);
  layer->current = TextCaretPosition{1, 0, 0};
  layer->ToggleCaret(nullptr);
  EXPECT_GT(Differences(clean, ClientPixels(view)), 50u);
  layer->ToggleCaret(nullptr);
  EXPECT_EQ(Differences(clean, ClientPixels(view)), 0u);
  layer->current = TextCaretPosition{1, -1, 0};
  layer->ToggleCaret(nullptr);
  EXPECT_EQ(Differences(clean, ClientPixels(view)), 0u);
  ASSERT_FALSE(book->IsPageVisible(3));
  layer->current = TextCaretPosition{3, 0, 0};
  layer->ToggleCaret(nullptr);
  EXPECT_EQ(Differences(clean, ClientPixels(view)), 0u);
  // Attaching resets the caret.
  layer->caretShown = true;
  view->SetBook(book);
  EXPECT_FALSE(layer->caretShown);
  EXPECT_EQ(layer->current.page, -1);
}

}  // namespace

namespace {

// Page 1 (612 x 792): a filled rectangle (5), an ellipse (6), a line (7) and a highlight by the
// author the highlight commands edit (8).
std::wstring WriteAnnotBook() {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"kaviro-view-layers-annotations.pdf";
  const std::string content = "0.9 0.9 0.85 rg 20 20 572 752 re f";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>",
      streamObject(content),
      "<< /Type /Annot /Subtype /Square /P 3 0 R /Rect [100 500 200 600] /C [0 0 1] /IC [0.8 0.9 1] /F 4 >>",
      "<< /Type /Annot /Subtype /Circle /P 3 0 R /Rect [300 500 400 600] /C [1 0 0] /F 4 >>",
      "<< /Type /Annot /Subtype /Line /P 3 0 R /Rect [90 290 310 360] /L [100 300 300 350] /C [0 0.5 0] /F 4 "
      ">>",
      "<< /Type /Annot /Subtype /Highlight /P 3 0 R /Rect [100 100 250 120] "
      "/QuadPoints [100 120 250 120 100 100 250 100] /C [1 1 0] /T (KXhighlight) /F 4 >>"};
  const std::string pdf = makePdf(objects);
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(h, pdf.data(), DWORD(pdf.size()), &written, nullptr);
  ::CloseHandle(h);
  return path;
}

// The annotation book open in the view with the program's own managers, single page, the hand.
CQuorrelView* OpenAnnotBook() {
  // The window's book is made with the window: it starts again with the program's factory.
  App().Close();
  BookManagerFactory* previous = GetBookManagerFactory();
  SetBookManagerFactory(GetReaderBookManagerFactory());
  const bool opened = App().Start() && App().OpenDocumentFile(WriteAnnotBook().c_str()) != nullptr;
  SetBookManagerFactory(previous);
  if (!opened) return nullptr;
  CQuorrelView* view = App().View();
  App().Frame()->SendMessage(WM_COMMAND, 32803);
  App().Frame()->SendMessage(WM_COMMAND, 32842);
  Settle(view);
  return view;
}

void Shot(CWnd* view, const wchar_t* name) {
  kvgui::Image image;
  if (kvgui::Capture(view->m_hWnd, true, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
}

void HoldKeys(bool shift) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
}

}  // namespace

// The annotation layer in the view: a click selects (the hatched frame and the handles show), a
// drag moves, a handle with Shift scales, a line's end with Shift snaps, and what changed is in
// the document the view's book writes.
TEST_F(ViewLayers, TheAnnotationLayerSelectsMovesResizesAndPullsLineEndsInTheView) {
  CQuorrelView* view = OpenAnnotBook();
  ASSERT_NE(view, nullptr);
  CPDFBook* book = view->book;
  ASSERT_NE(book, nullptr);
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  ASSERT_TRUE(manager && editor);
  manager->LoadPageAnnots(editor, 1);
  auto* layer = dynamic_cast<CLayerAnnotation*>(view->stack.Find(L"ANNOTATION"));
  ASSERT_NE(layer, nullptr);
  CTavroAnnotation* square = manager->FindAnnot(5);
  auto* line = dynamic_cast<CTavroLineAnnot*>(manager->FindAnnot(7));
  ASSERT_TRUE(square && line && manager->FindAnnot(6));
  auto clientOf = [&](const double* box) {
    RECT r = book->PageToViewRect(1, box);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
  };
  auto press = [&](POINT at, const std::vector<POINT>& moves, bool shift) {
    for (const POINT& p : moves) view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    const POINT up = moves.empty() ? at : moves.back();
    view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    HoldKeys(shift);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    HoldKeys(false);
    Settle(view);
  };
  const double pointsPerPixel = 72.0 / book->GetViewDpi();

  // A click on the rectangle's edge selects it: its frame and handles are drawn over the page.
  RECT r = clientOf(square->box);
  const POINT body = {r.left + 1, r.top + (r.bottom - r.top) / 4};
  const std::vector<uint32_t> plain = ClientPixels(view);
  press(body, {}, false);
  EXPECT_EQ(layer->GetFirstSelected(), square);
  EXPECT_GT(Differences(plain, ClientPixels(view)), 300u) << "the hatched frame and eight handles";
  Shot(view, L"annotation-layer-selected.png");

  // 100 pixels to the right (and, as the tracker reports no vertical movement, its minimum of 4
  // pixels down).
  const double x0 = square->box[0], y0 = square->box[1];
  press(body, {{body.x + 50, body.y}, {body.x + 100, body.y}}, false);
  EXPECT_NEAR(square->box[0], x0 + 100 * pointsPerPixel, 0.5);
  EXPECT_NEAR(square->box[1], y0 - 4 * pointsPerPixel, 0.5);

  // Handle 2 (bottom right) with Shift: the width leads and the height follows it.
  double inner[4];
  square->GetInnerRect(inner);
  r = clientOf(inner);
  const int dx = (r.right - r.left) / 2, dy = (r.bottom - r.top) / 8;
  press(POINT{r.right, r.bottom}, {{r.right + dx / 2, r.bottom}, {r.right + dx, r.bottom + dy}}, true);
  double scaled[4];
  square->GetInnerRect(scaled);
  EXPECT_NEAR(scaled[2] - scaled[0], (inner[2] - inner[0]) * 1.5, 2);
  EXPECT_NEAR(scaled[3] - scaled[1], (inner[3] - inner[1]) * 1.5, 2);

  // The line's second end with Shift, about 20 degrees below the horizontal: horizontal.
  const POINT start = book->PageToViewPoint(1, (float)line->x1, (float)line->y1);
  const POINT end = book->PageToViewPoint(1, (float)line->x2, (float)line->y2);
  const POINT middle = {(start.x + end.x) / 2, (start.y + end.y) / 2};
  press(middle, {}, false);
  EXPECT_EQ(layer->GetFirstSelected(), line);
  press(end, {{end.x + 4, end.y + 4}, {start.x + 300, start.y + 100}}, true);
  EXPECT_NEAR(line->y2, line->y1, 0.8);
  EXPECT_NEAR(line->x2, line->x1 + 300 * pointsPerPixel, 1);
  Shot(view, L"annotation-layer-edited.png");

  // The document's own annotations follow.
  ASSERT_GE(editor->LockPage(1), 0);
  double pdf[4];
  const int squareIndex = editor->FindAnnotByRef(5);
  ASSERT_GE(squareIndex, 0);
  ASSERT_TRUE(editor->GetAnnotRect(squareIndex, &pdf[0], &pdf[1], &pdf[2], &pdf[3], false));
  EXPECT_NEAR(pdf[0], x0 + 100 * pointsPerPixel, 1.5);
  const int lineIndex = editor->FindAnnotByRef(7);
  ASSERT_GE(lineIndex, 0);
  ASSERT_TRUE(editor->GetAnnotRect(lineIndex, &pdf[0], &pdf[1], &pdf[2], &pdf[3], false));
  EXPECT_LT(pdf[3] - pdf[1], 20) << "a horizontal line's box is flat";
  ASSERT_GE(editor->FindAnnotByRef(5), 0);
  ASSERT_TRUE(editor->GetAnnotRect(editor->FindAnnotByRef(5), &pdf[0], &pdf[1], &pdf[2], &pdf[3], false));
  editor->UnlockPage();

  // The highlight by "KXhighlight" is selected and deleted with the menu's command.
  RECT h = clientOf(manager->FindAnnot(8)->box);
  press(POINT{(h.left + h.right) / 2, (h.top + h.bottom) / 2}, {}, false);
  App().Frame()->SendMessage(WM_COMMAND, 32938);
  Settle(view);
  EXPECT_EQ(manager->FindAnnot(8), nullptr);

#ifdef KAVIRO_ANNOTATION_COPY
  // A copy as the program writes it, for the host's qpdf and mutool (kv_annotation_layer_copy_check):
  // the rectangle and the line as the book holds them now, the highlight gone.
  const std::string folder = KAVIRO_ANNOTATION_COPY;
  const std::wstring copy = std::wstring(folder.begin(), folder.end()) + L"\\copy.pdf";
  ::DeleteFileW(copy.c_str());
  ASSERT_EQ(book->SaveCopyAs(copy.c_str()), 1);
  std::ofstream expected(folder + "\\expected.txt");
  expected << "rect 5 " << pdf[0] << " " << pdf[1] << " " << pdf[2] << " " << pdf[3] << "\n";
  expected << "line 7 " << line->x1 << " " << line->y1 << " " << line->x2 << " " << line->y2 << "\n";
  expected << "gone 8\n";
#endif
}

// Delete (32938) is enabled while a layer can edit its selection: for the annotation layer a
// selection of unlocked highlights by "KXhighlight". Then the menu's command deletes them; over
// the ellipse it stays greyed and the ellipse stays.
TEST_F(ViewLayers, TheDeleteCommandTakesTheSelectedHighlightsOffThePage) {
  CQuorrelView* view = OpenAnnotBook();
  ASSERT_NE(view, nullptr);
  CPDFBook* book = view->book;
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  ASSERT_TRUE(manager);
  manager->LoadPageAnnots(book->annotEditor, 1);
  auto centreOf = [&](int id) {
    RECT r = book->PageToViewRect(1, manager->FindAnnot(id)->box);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  auto click = [&](LPARAM at) {
    view->PostMessage(WM_LBUTTONUP, 0, at);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Settle(view);
  };
  // The ellipse: pressed on its outline at the top.
  RECT e = book->PageToViewRect(1, manager->FindAnnot(6)->box);
  if (e.top > e.bottom) std::swap(e.top, e.bottom);
  click(MAKELPARAM((e.left + e.right) / 2 + 1, e.top + 1));
  App().Frame()->SendMessage(WM_COMMAND, 32938);
  Settle(view);
  EXPECT_NE(manager->FindAnnot(6), nullptr) << "Delete is greyed for an ellipse";
  click(centreOf(8));
  App().Frame()->SendMessage(WM_COMMAND, 32938);
  Settle(view);
  EXPECT_EQ(manager->FindAnnot(8), nullptr);
  ASSERT_GE(book->annotEditor->LockPage(1), 0);
  EXPECT_EQ(dynamic_cast<CPDFAnnotEditor*>(book->annotEditor)->FindAnnotByRef(8), -1);
  book->annotEditor->UnlockPage();
}

// The Tools menu's annotation tools reach the annotation layer, which hands the tool to the view;
// the rectangle tool then makes a square from a drag with Shift, and the text tool is the real one.
TEST_F(ViewLayers, TheToolsMenuChoosesTheAnnotationToolsAndTheRectangleToolMakesASquare) {
  CQuorrelView* view = OpenAnnotBook();
  ASSERT_NE(view, nullptr);
  CPDFBook* book = view->book;
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  ASSERT_TRUE(manager);
  manager->LoadPageAnnots(book->annotEditor, 1);
  CWnd* frame = App().Frame();
  const UINT state = FrameMenuState(frame, 33188);
  ASSERT_NE(state, UINT(-1)) << "the Rectangle Tool is in the menu";
  EXPECT_EQ(state & MF_CHECKED, 0u);
  frame->SendMessage(WM_COMMAND, 33188);
  Settle(view);
  EXPECT_EQ(view->stack.toolId, 33188);
  CToolBase* tool = view->stack.tool;
  ASSERT_NE(tool, nullptr);
  EXPECT_NE(FrameMenuState(frame, 33188) & MF_CHECKED, 0u);
  frame->SendMessage(WM_COMMAND, 33188);
  EXPECT_EQ(view->stack.tool, tool) << "the current tool stays";

  const int before = manager->GetAnnotCount(1);
  const POINT at = book->PageToViewPoint(1, 300, 300);
  view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 10, at.y + 5));
  view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 60, at.y + 20));
  view->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 60, at.y + 20));
  HoldKeys(true);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  HoldKeys(false);
  Settle(view);
  ASSERT_EQ(manager->GetAnnotCount(1), before + 1);
  CTavroAnnotation* square = manager->GetAnnot(before, 1);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->type, kAnnotTypeRectangle);
  double inner[4];
  square->GetInnerRect(inner);
  const double side = 40 * 72.0 / book->GetViewDpi();  // (60 + 20) / 2 pixels
  EXPECT_NEAR(std::fabs(inner[2] - inner[0]), side, 0.8);
  EXPECT_NEAR(std::fabs(inner[3] - inner[1]), side, 0.8);

  frame->SendMessage(WM_COMMAND, 32840);
  EXPECT_NE(dynamic_cast<CToolTextSelect*>(view->stack.tool), nullptr);
  frame->SendMessage(WM_COMMAND, 32944);
  EXPECT_EQ(view->stack.toolId, 32944);
  EXPECT_EQ(FrameMenuState(frame, 33188) & MF_CHECKED, 0u);
}
