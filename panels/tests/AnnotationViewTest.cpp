// The annotation list and the note window under Wine over a hand-made book whose annotations lie
// on pages 3, 1 and 3: the groups and their order in each sort mode, item heights, the tool
// strip and its highlight, replies written into the PDF and deleted again, the deferred load
// built once, and the note window's size, captions, read-only talks, moves, saves and snapshots.
// Screenshots go to the screenshot folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/CAnnotationViewEx.h"
#include "panels/PanelsResource.h"
#include "panels/dialogs/CPopupNoteDlg.h"
#include "platform/mfc/window/CCmdUI.h"
#include "reader/skin/CVulBitButton.h"
#include "talk/CTalk.h"
#include "talk/CTalkClass.h"
#include "talk/CTalkClient.h"
#include "talk/CTalker.h"
#include "GuiHarness.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace annotation_view_test {

struct Factory : BookManagerFactory {
  bool withTalks = true;
  BookAnnotManager* CreateAnnotManager() override { return new CTavroAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
  BookTalkClient* CreateTalkClient() override {
    if (!withTalks) return nullptr;
    auto* client = new CTalkClient();
    client->messageSink = [](void*, LPCWSTR) {};
    return client;
  }
};

void Pump(DWORD ms = 0) {
  const DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (ms) ::Sleep(5);
  } while (ms && ::GetTickCount() < end);
}

// The window that shows the book: it records the codes and commands it gets and hands codes 11
// and 12 on to the panel, as the panel host does.
class ViewHost : public CWnd {
public:
  std::vector<std::pair<WPARAM, LPARAM>> notes;
  std::vector<UINT> commands;
  CAnnotationViewEx* panel = nullptr;

protected:
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value) {
    notes.emplace_back(code, value);
    if (panel && panel->GetSafeHwnd() && (code == kBookAnnotsChanged || code == kBookToolChanged))
      panel->SendMessage(kBookNotifyMessage, code, value);
    return 0;
  }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    // The page view's commands: the tools, properties and delete.
    const bool mine = id == 32938 || id == 32941 || id == 32942 || id == 32936 || id == 33352;
    if (!mine) return CWnd::OnCmdMsg(id, code, extra, info);
    if (code == CN_COMMAND && !extra) commands.push_back(id);
    if (code == CN_UPDATE_COMMAND_UI && extra) static_cast<CCmdUI*>(extra)->Enable(TRUE);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ViewHost, CWnd)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
END_MESSAGE_MAP()

CString Wide(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

// Three pages: a three-line note (20-character author, yellow) and a highlight on page 3, a
// square (locked: flags byte 0x80) and a circle on page 1, a stamp on page 3 and a toggle-layer
// free text that is never listed is not made here (toggle layers are the viewer's own objects).
std::string BookPdf() {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Annots [20 0 R 21 0 R] >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] >>");
  pdf.object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Annots [10 0 R 12 0 R 13 0 R] >>");
  pdf.object(
      10,
      "<< /Type /Annot /Subtype /Text /Rect [50 400 70 420] /C [0.7843 0.7843 0] /T (Twenty-char-author-X) "
      "/Subj (Sticky Note) /Contents (first line\\nsecond line\\nthird line) /NM (note-10) "
      "/CreationDate (D:20260105100000Z) /M (D:20260105100000Z) >>");
  pdf.object(12,
             "<< /Type /Annot /Subtype /Highlight /Rect [50 300 150 312] /QuadPoints [50 312 150 312 50 300 "
             "150 300] "
             "/C [1 1 0] /T (amy) /Contents (marked) /NM (hl-12) /CreationDate (D:20260102100000Z) >>");
  pdf.object(13,
             "<< /Type /Annot /Subtype /Stamp /Rect [200 100 260 140] /T (bob) /Name /Approved /NM (st-13) "
             "/CreationDate (D:20260301100000Z) >>");
  pdf.object(20,
             "<< /Type /Annot /Subtype /Square /F 132 /Rect [40 40 140 140] /C [0 0 1] /T (bob) /NM (sq-20) "
             "/CreationDate (D:20260201100000Z) >>");
  pdf.object(21,
             "<< /Type /Annot /Subtype /Circle /Rect [200 200 260 260] /C [1 0 0] /T (amy) /NM (ci-21) "
             "/CreationDate (D:20260110100000Z) >>");
  return pdf.finishClassic("/Root 1 0 R");
}

// The talk declaration and the notes' XML are read through COM on this thread.
struct ComThread {
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComThread() {
    if (SUCCEEDED(hr)) ::CoUninitialize();
  }
};

struct Panel {
  ComThread com;
  TestTempDir dir;
  Factory factory;
  BookManagerFactory* oldFactory = GetBookManagerFactory();
  ViewHost host;
  std::unique_ptr<CPDFBook> book;
  CAnnotationViewEx* view = nullptr;
  std::wstring path;

  explicit Panel(bool withTalks = true, bool loaded = true) {
    factory.withTalks = withTalks;
    SetBookManagerFactory(&factory);
    host.CreateEx(0, nullptr, L"book host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 700, nullptr,
                  nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    path = (LPCWSTR)Wide(dir.write("book.pdf", BookPdf()));
    EXPECT_EQ(book->Open(path.c_str()), 1);
    book->GetBookView()->host = host.m_hWnd;
    if (loaded)
      for (int page = 1; page <= 3; ++page) Manager()->LoadPageAnnots(book->annotEditor, page);
    Pump();
    view = new CAnnotationViewEx(&host);
    host.panel = view;
    EXPECT_TRUE(view->Create(IDD_ANNOTATION_VIEW_READER, &host));
    view->SetWindowPos(nullptr, 660, 0, 300, 560, SWP_NOZORDER);
    view->SetBook(book.get());
  }
  ~Panel() {
    host.panel = nullptr;
    if (view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
    book->Close(false);
    book.reset();
    host.DestroyWindow();
    SetBookManagerFactory(oldFactory);
  }
  CTavroAnnotManager* Manager() { return dynamic_cast<CTavroAnnotManager*>(book->annotManager); }
  CTalkClient* Talks() { return dynamic_cast<CTalkClient*>(book->GetTalkClient()); }
  CPDFAnnotEditor* Editor() { return dynamic_cast<CPDFAnnotEditor*>(book->annotEditor); }
  CTreeCtrl& Tree() { return view->Tree(); }
  std::vector<std::wstring> Roots() {
    std::vector<std::wstring> out;
    for (HTREEITEM i = Tree().GetRootItem(); i; i = Tree().GetNextSiblingItem(i))
      out.push_back((LPCWSTR)Tree().GetItemText(i));
    return out;
  }
  // The object numbers of a group's annotations in order.
  std::vector<int> Children(HTREEITEM group) {
    std::vector<int> out;
    for (HTREEITEM i = Tree().GetChildItem(group); i; i = Tree().GetNextSiblingItem(i)) {
      CTalk* talk = reinterpret_cast<CTalk*>(Tree().GetItemData(i));
      CTavroAnnotation* annot = talk ? Manager()->AddFromTalk(talk) : nullptr;
      out.push_back(annot ? annot->objNum : -1);
    }
    return out;
  }
  HTREEITEM Root(int index) {
    HTREEITEM i = Tree().GetRootItem();
    while (i && index-- > 0) i = Tree().GetNextSiblingItem(i);
    return i;
  }
  HTREEITEM ItemOf(int objNum) {
    CTavroAnnotation* annot = Manager()->FindAnnot(Manager()->GetAnnotIdOf(objNum));
    CTalk* talk = annot ? Talks()->FindTalk(annot->talkId.c_str()) : nullptr;
    return view->FindItemByData(talk);
  }
  bool Enabled(UINT id) {
    struct Probe : CCmdUI {
      bool enabled = false;
      void Enable(BOOL on) override { enabled = on != FALSE; }
    } probe;
    probe.m_nID = id;
    static_cast<CCmdTarget*>(view)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  }
  void Shot(const wchar_t* name, HWND window) {
    kvgui::Image image;
    if (kvgui::Capture(window, false, image)) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
  }
};

TEST(AnnotationView, GroupsAndOrdersInEachSortMode) {
  Panel p;
  // Page mode: "1 Page" then "3 Page", by creation time within a page.
  EXPECT_EQ(p.Roots(), (std::vector<std::wstring>{L"1 Page", L"3 Page"}));
  EXPECT_EQ(p.Children(p.Root(0)), (std::vector<int>{21, 20}));
  EXPECT_EQ(p.Children(p.Root(1)), (std::vector<int>{12, 10, 13}));
  // A three-line note: an item four lines high.
  TVITEMEXW tv = {};
  tv.mask = TVIF_HANDLE | TVIF_INTEGRAL;
  tv.hItem = p.ItemOf(10);
  ASSERT_TRUE(tv.hItem);
  p.Tree().SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  EXPECT_EQ(tv.iIntegral, 4);
  EXPECT_NE(p.Tree().GetItemText(tv.hItem).Find(L"\r\nfirst line\r\nsecond line\r\nthird line"), -1);
  p.view->ShowWindow(SW_SHOW);
  Pump(200);
  p.Shot(L"annotation-list-page.png", p.view->m_hWnd);

  // Type mode: Highlight, StickyNote, Rectangle, Ellipse, Stamp; a group carries its first
  // annotation's image.
  p.view->SendMessage(WM_COMMAND, 33164, 0);
  EXPECT_EQ(p.Roots(), (std::vector<std::wstring>{L"Text Highlight", L"Sticky Note", L"Rectangle", L"Ellipse",
                                                  L"Image Stamp"}));
  int image = -1, selected = -1;
  p.Tree().GetItemImage(p.Root(0), image, selected);
  EXPECT_EQ(image, 4);
  p.Shot(L"annotation-list-type.png", p.view->m_hWnd);
  // Date mode and author mode.
  p.view->SendMessage(WM_COMMAND, 33162, 0);
  EXPECT_EQ(p.Roots(), (std::vector<std::wstring>{L"2026-01-02", L"2026-01-05", L"2026-01-10", L"2026-02-01",
                                                  L"2026-03-01"}));
  p.view->SendMessage(WM_COMMAND, 33163, 0);
  EXPECT_EQ(p.Roots(), (std::vector<std::wstring>{L"Twenty-char-author-X", L"amy", L"bob"}));
  EXPECT_EQ(p.Children(p.Root(1)), (std::vector<int>{12, 21}));
  // Choosing the active mode builds the tree again.
  const int builds = p.view->BuildCount();
  p.view->SendMessage(WM_COMMAND, 33163, 0);
  EXPECT_EQ(p.view->BuildCount(), builds + 1);
  EXPECT_EQ(p.view->SortMode(), 3);
}

TEST(AnnotationView, ClicksToolsAndEnabling) {
  Panel p;
  p.view->ShowWindow(SW_SHOW);
  Pump(50);
  // Selecting an item shows its annotation in the view: code 11 with 0x60000000 + its id.
  HTREEITEM item = p.ItemOf(21);
  ASSERT_TRUE(item);
  p.Tree().SelectItem(item);
  p.host.notes.clear();
  p.view->SendMessage(kBookNotifyMessage, kBookAnnotsChanged, 0xB0FFFFFF);
  Pump();
  const int id = p.Manager()->GetAnnotIdOf(21);
  bool shown = false;
  for (auto& n : p.host.notes)
    shown |= n.first == kBookAnnotsChanged && uint32_t(n.second) == (0x60000000u | id);
  EXPECT_TRUE(shown);
  // An annotation without a talk is shown all the same, though it offers no note.
  CTavroAnnotation* circle = p.Manager()->FindAnnot(id);
  const std::wstring talkId = circle->talkId;
  circle->talkId.clear();
  p.view->SetBook(p.book.get());
  for (HTREEITEM r = p.Tree().GetRootItem(); r; r = p.Tree().GetNextSiblingItem(r))
    for (HTREEITEM c = p.Tree().GetChildItem(r); c; c = p.Tree().GetNextSiblingItem(c))
      if (!p.Tree().GetItemData(c)) p.Tree().SelectItem(c);
  p.host.notes.clear();
  p.view->SendMessage(kBookNotifyMessage, kBookAnnotsChanged, 0xB0FFFFFF);
  Pump();
  shown = false;
  for (auto& n : p.host.notes)
    shown |= n.first == kBookAnnotsChanged && uint32_t(n.second) == (0x60000000u | id);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(p.Enabled(33172));
  circle->talkId = talkId;
  p.view->SetBook(p.book.get());
  p.Tree().SelectItem(p.ItemOf(21));
  // Delete is disabled for the locked square (flags byte 0x80), enabled for the circle.
  EXPECT_TRUE(p.Enabled(33176));
  p.Tree().SelectItem(p.ItemOf(20));
  EXPECT_FALSE(p.Enabled(33176));
  EXPECT_TRUE(p.Enabled(33175));
  EXPECT_FALSE(p.Enabled(33152));  // not a reply
  // Properties: the annotation becomes the view's selection, then the view gets 32941.
  p.Tree().SelectItem(p.ItemOf(21));
  p.view->SendMessage(WM_COMMAND, 33175, 0);
  Pump();
  ASSERT_FALSE(p.host.commands.empty());
  EXPECT_EQ(p.host.commands.back(), 32941u);

  // The tool strip: a click on "Sticky Note" reaches the view; code 12 presses only that button.
  p.view->SendMessage(WM_COMMAND, 1093, 0);
  Pump(50);
  CVulBitButton* sticky = p.view->ToolButton(7);
  ASSERT_TRUE(sticky && sticky->IsWindowVisible());
  EXPECT_EQ(sticky->GetDlgCtrlID(), 32942);
  p.host.commands.clear();
  p.view->SendMessage(WM_COMMAND, MAKEWPARAM(32942, BN_CLICKED), LPARAM(sticky->m_hWnd));
  Pump();
  ASSERT_EQ(p.host.commands.size(), 1u);
  EXPECT_EQ(p.host.commands[0], 32942u);
  p.view->SendMessage(kBookNotifyMessage, kBookToolChanged, 32942);
  for (int i = 0; i < CAnnotationViewEx::kToolCount; ++i)
    EXPECT_EQ(p.view->ToolButton(i)->IsChecked() != FALSE, i == 7) << i;
  // The strip follows the client width, one column at least.
  for (int width : {40, 130, 300}) {
    p.view->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOMOVE | SWP_NOZORDER);
    Pump(50);
    RECT client, second;
    p.view->GetClientRect(&client);
    const int columns = std::max(1, (int(client.right) - 10) / 38);
    p.view->ToolButton(1)->GetWindowRect(&second);
    p.view->ScreenToClient(&second);
    EXPECT_EQ(second.left, columns > 1 ? 48 : 10) << width;
    EXPECT_EQ(second.top, columns > 1 ? 26 : 64) << width;
  }
  p.view->SetWindowPos(nullptr, 0, 0, 300, 560, SWP_NOMOVE | SWP_NOZORDER);
  Pump(50);
  p.Shot(L"annotation-list-tools.png", p.view->m_hWnd);
}

// The saved object that carries a text, with its object number (0 when none does): new objects
// are numbered by the save.
std::string ObjectWith(const std::string& pdf, const std::string& text, int* number) {
  const size_t at = pdf.rfind(text);
  *number = 0;
  if (at == std::string::npos) return std::string();
  const size_t start = pdf.rfind(" 0 obj", at);
  if (start == std::string::npos) return std::string();
  size_t digits = start;
  while (digits > 0 && isdigit(static_cast<unsigned char>(pdf[digits - 1]))) --digits;
  *number = atoi(pdf.c_str() + digits);
  return pdf.substr(start, pdf.find("endobj", at) - start);
}

TEST(AnnotationView, RepliesAreWrittenNestedAndDeleted) {
  Panel p;
  HTREEITEM note = p.ItemOf(10);
  ASSERT_TRUE(note);
  p.Tree().SelectItem(note);
  p.view->SendMessage(WM_COMMAND, 33139, 0);
  Pump(50);
  // A reply item below the note, selected, with the note window opened for it.
  HTREEITEM reply = p.Tree().GetChildItem(note);
  ASSERT_TRUE(reply);
  EXPECT_EQ(p.Tree().GetSelectedItem(), reply);
  EXPECT_NE(p.view->NoteWindow(), nullptr);
  CTalk* replyTalk = reinterpret_cast<CTalk*>(p.Tree().GetItemData(reply));
  ASSERT_TRUE(replyTalk && replyTalk->parent);
  ASSERT_GT(replyTalk->objNum, 0);
  // A reply to the reply nests below it and refers to the first reply's annotation.
  p.Tree().SelectItem(reply);
  p.view->SendMessage(WM_COMMAND, 33139, 0);
  Pump(50);
  HTREEITEM nested = p.Tree().GetChildItem(reply);
  ASSERT_TRUE(nested);
  CTalk* nestedTalk = reinterpret_cast<CTalk*>(p.Tree().GetItemData(nested));
  ASSERT_TRUE(nestedTalk && nestedTalk->objNum > 0);
  EXPECT_TRUE(p.Talks()->modified);
  EXPECT_TRUE(p.Manager()->GetModified());

  // Saved to a copy, the replies carry /IRT, /NM and both dates.
  const std::wstring copy = p.path + L".reply.pdf";
  ASSERT_TRUE(p.book->SaveCopyAs(copy.c_str()));
  std::string saved;
  {
    HANDLE f = ::CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    saved.resize(::GetFileSize(f, nullptr));
    DWORD read = 0;
    ::ReadFile(f, saved.data(), DWORD(saved.size()), &read, nullptr);
    ::CloseHandle(f);
  }
  int firstNum = 0, secondNum = 0;
  const std::string first =
      ObjectWith(saved, "/NM(" + std::string(CStringA(replyTalk->talkId).GetString()) + ")", &firstNum);
  EXPECT_NE(first.find("/Subtype/Text"), std::string::npos) << first;
  EXPECT_NE(first.find("/IRT 10 0 R"), std::string::npos) << first;
  EXPECT_NE(first.find("/CreationDate(D:"), std::string::npos) << first;
  EXPECT_NE(first.find("/M(D:"), std::string::npos) << first;
  const std::string second =
      ObjectWith(saved, "/NM(" + std::string(CStringA(nestedTalk->talkId).GetString()) + ")", &secondNum);
  EXPECT_NE(second.find("/IRT " + std::to_string(firstNum) + " 0 R"), std::string::npos) << second;
  EXPECT_NE(firstNum, 0);
  p.view->ShowWindow(SW_SHOW);
  Pump(100);
  p.Shot(L"annotation-list-replies.png", p.view->m_hWnd);

  // Delete Reply removes the item with its sub-items, the talks and the PDF annotations.
  const int replyObj = replyTalk->objNum;
  p.Tree().SelectItem(reply);
  EXPECT_TRUE(p.Enabled(33152));
  p.view->SendMessage(WM_COMMAND, 33152, 0);
  Pump();
  EXPECT_EQ(p.Tree().GetChildItem(note), nullptr);
  p.Editor()->LockPage(3);
  EXPECT_LT(p.Editor()->FindAnnotByRef(replyObj), 0);
  p.Editor()->UnlockPage();
}

TEST(AnnotationView, TheDeferredLoadBuildsOnceAndServicelessBooksListNothing) {
  {
    Panel p(true, false);
    const int builds = p.view->BuildCount();
    p.view->ShowWindow(SW_SHOW);
    // Timer 11 posts 0xA0000000, which asks the book to load every page; the book's notices
    // come back through the view.
    ASSERT_TRUE(kvgui::WaitFor(
        [&] {
          Pump();
          return p.view->AllLoaded() != 0 && p.Tree().GetCount() >= 7u;
        },
        10000));
    EXPECT_EQ(p.Roots(), (std::vector<std::wstring>{L"1 Page", L"3 Page"}));
    EXPECT_LE(p.view->BuildCount() - builds, 2);
  }
  {
    Panel p(false, true);
    EXPECT_EQ(p.Tree().GetCount(), 0u);
    EXPECT_EQ(p.view->SendMessage(kBookNotifyMessage, kBookAnnotsChanged, 0x30000001), 0);
  }
}

TEST(PopupNote, SizeCaptionsReadOnlyMovesAndSaves) {
  Panel p;
  CTavroAnnotation* note = p.Manager()->FindAnnot(p.Manager()->GetAnnotIdOf(10));
  ASSERT_TRUE(note);
  // Over the page: a child of the view's window, 20-character author: 230 x 120.
  auto* dlg = new CPopupNoteDlg(&p.host);
  dlg->m_annot = note;
  dlg->m_book = p.book.get();
  dlg->m_talkId = note->talkId.c_str();
  ASSERT_TRUE(dlg->Create(CPopupNoteDlg::kTemplateChild, &p.host));
  dlg->PlaceOnPage(p.book.get());
  dlg->ShowWindow(SW_SHOW);
  Pump(50);
  RECT r;
  dlg->GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 230);
  EXPECT_EQ(r.bottom - r.top, 120);
  EXPECT_EQ(dlg->m_captionColor, 0x000000u);  // RGB(200, 200, 0)
  EXPECT_FALSE(dlg->m_readOnly);
  p.Shot(L"note-window-page.png", dlg->m_hWnd);

  // An unchanged window saves nothing: 0, and the file keeps its bytes.
  const std::wstring copy = p.path + L".same.pdf";
  ASSERT_TRUE(p.book->SaveCopyAs(copy.c_str()));
  EXPECT_EQ(dlg->SaveToAnnotation(p.book.get()), 0);
  const std::wstring again = p.path + L".same2.pdf";
  ASSERT_TRUE(p.book->SaveCopyAs(again.c_str()));
  auto bytes = [](const std::wstring& file) {
    std::string s;
    HANDLE f = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return s;
    s.resize(::GetFileSize(f, nullptr));
    DWORD read = 0;
    ::ReadFile(f, s.data(), DWORD(s.size()), &read, nullptr);
    ::CloseHandle(f);
    return s;
  };
  EXPECT_EQ(bytes(copy), bytes(again));
  note = p.Manager()->FindAnnot(p.Manager()->GetAnnotIdOf(10));
  ASSERT_TRUE(note);

  // Moving sets the flag only through WM_MOVING then WM_MOVE; a bottom-right sizing keeps x, y.
  dlg->m_moved = 0;
  dlg->SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(dlg->m_moved, 0);
  RECT proposed = {30, 30, 260, 150};
  dlg->SendMessage(WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&proposed));
  dlg->SetWindowPos(nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(dlg->m_moved, 1);
  dlg->m_moved = 0;
  RECT sized = {30, 30, 300, 200};
  dlg->SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&sized));
  EXPECT_EQ(dlg->m_moved, 0);
  dlg->SendMessage(WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&sized));
  EXPECT_EQ(dlg->m_moved, 1);
  // It stays inside the parent's client area.
  RECT client;
  p.host.GetClientRect(&client);
  RECT outside = {client.right - 50, client.bottom - 20, client.right + 180, client.bottom + 100};
  dlg->SendMessage(WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&outside));
  EXPECT_EQ(outside.right, client.right);
  EXPECT_EQ(outside.bottom, client.bottom);
  dlg->DestroyWindow();
  delete dlg;

  // Another talker's talk opens read only (no edit), its text painted blue; a dark note gets
  // white captions.
  CTalkClient* talks = p.Talks();
  CTalk* talk = talks->FindTalk(note->talkId.c_str());
  ASSERT_TRUE(talk);
  talks->loginType = 1;
  auto* other = new CTalker();
  other->volumeId = L"someone-else";
  other->SetAttribute(L"nm", L"kim");
  delete talk->talker;
  talk->talker = other;
  note->color = RGB(30, 40, 50);
  auto* ro = new CPopupNoteDlg(&p.host);
  ro->m_annot = note;
  ro->m_book = p.book.get();
  ro->m_talkId = note->talkId.c_str();
  ASSERT_TRUE(ro->Create(CPopupNoteDlg::kTemplateChild, &p.host));
  ro->ShowWindow(SW_SHOW);
  Pump(50);
  EXPECT_EQ(ro->m_readOnly, 1);
  EXPECT_FALSE(ro->m_edit.IsWindowVisible());
  EXPECT_EQ(ro->m_captionColor, 0xFFFFFFu);
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(ro->m_hWnd, true, image));
  RECT text = {8, 40, 200, 60};
  EXPECT_LT(kvgui::MismatchShare(image, text, kvgui::Rgb(0, 0, 255), 60), 0.995);
  p.Shot(L"note-window-read-only.png", ro->m_hWnd);
  ro->DestroyWindow();
  delete ro;
  talks->loginType = 0;

  // A note of an annotation the manager does not hold closes by destroying its window; its maker
  // keeps the object and deletes it.
  CTavroAnnotation loose;
  loose.author = L"loose";
  auto* kept = new CPopupNoteDlg(&p.host);
  kept->m_annot = &loose;
  kept->m_book = p.book.get();
  kept->m_deleteOnClose = 0;
  ASSERT_TRUE(kept->Create(CPopupNoteDlg::kTemplateChild, &p.host));
  kept->SendMessage(WM_CLOSE);
  EXPECT_EQ(kept->GetSafeHwnd(), nullptr);
  delete kept;
}

TEST(PopupNote, TheListOpensItBesideTheItemAndDeactivationClosesIt) {
  Panel p;
  p.view->ShowWindow(SW_SHOW);
  Pump(50);
  p.Tree().SelectItem(p.ItemOf(10));
  p.view->SendMessage(WM_COMMAND, 33172, 0);
  Pump(50);
  CPopupNoteDlg* note = p.view->NoteWindow();
  ASSERT_TRUE(note && note->IsWindowVisible());
  CString text;
  note->m_edit.GetWindowText(text);
  EXPECT_EQ(text, L"first line\r\nsecond line\r\nthird line");
  RECT tree, window;
  p.Tree().GetWindowRect(&tree);
  note->GetWindowRect(&window);
  // The tree is taller than wide: its width, half its height.
  EXPECT_EQ(window.left, tree.left);
  EXPECT_EQ(window.right - window.left, tree.right - tree.left);
  EXPECT_EQ(window.bottom - window.top, (tree.bottom - tree.top) / 2);
  p.Shot(L"note-window-list.png", note->m_hWnd);
  // Deactivation closes it through the panel.
  note->SendMessage(WM_NCACTIVATE, FALSE, 0);
  Pump(50);
  EXPECT_EQ(p.view->NoteWindow(), nullptr);
}

TEST(PopupNote, SnapshotsOnlyForOpenNotesOnVisiblePages) {
  Panel p;
  CTavroAnnotation* note = p.Manager()->FindAnnot(p.Manager()->GetAnnotIdOf(10));
  CTavroAnnotation* circle = p.Manager()->FindAnnot(p.Manager()->GetAnnotIdOf(21));
  ASSERT_TRUE(note && circle);
  for (CTavroAnnotation* a : {note, circle}) {
    a->popupShown = 1;
    a->popupWidth = 200;
    a->popupHeight = 100;
    a->popupLeft = 10;
    a->popupTop = 400;
  }
  // The book shows page 1 and not page 3: the circle's note is rendered, the note's old snapshot
  // dropped.
  ASSERT_TRUE(p.book->IsPageVisible(1));
  ASSERT_FALSE(p.book->IsPageVisible(3));
  note->SetPopupSnapshot(::CreateBitmap(4, 4, 1, 32, nullptr));
  OpenAllAnnotationPopups(p.book.get(), &p.host);
  EXPECT_EQ(note->GetPopupSnapshot(), nullptr);
  ASSERT_NE(circle->GetPopupSnapshot(), nullptr);
  BITMAP info = {};
  ::GetObjectW(circle->GetPopupSnapshot(), sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 200);
  EXPECT_EQ(info.bmHeight, 100);
  // A snapshot there already is kept; an author the filter hides loses it.
  HBITMAP kept = circle->GetPopupSnapshot();
  OpenAllAnnotationPopups(p.book.get(), &p.host);
  EXPECT_EQ(circle->GetPopupSnapshot(), kept);
  p.Manager()->SetShowAllAuthors(0);
  p.Manager()->ShowAuthor(L"bob");
  OpenAllAnnotationPopups(p.book.get(), &p.host);
  EXPECT_EQ(circle->GetPopupSnapshot(), nullptr);
  p.Manager()->SetShowAllAuthors(1);
  // A closed note renders nothing; an open one with a size renders once.
  circle->popupShown = 0;
  EXPECT_EQ(OpenAnnotationPopup(circle, p.book.get(), &p.host), 0);
  circle->popupShown = 1;
  EXPECT_EQ(OpenAnnotationPopup(circle, p.book.get(), &p.host), 1);
  EXPECT_EQ(OpenAnnotationPopup(circle, p.book.get(), &p.host), 0);
}

}  // namespace annotation_view_test

namespace annotation_view_test {

// Author mode with a login: groups by the talkers' volume ids, labelled with their names, so
// that two talkers of one name that do not sort together give two groups of that label.
// Drag-and-drop and toggle-layer objects are never listed. A talk whose PDF annotation is gone
// still gets its reply, without a PDF reply.
TEST(AnnotationView, LoginAuthorsHiddenObjectsAndRepliesWithoutAnnotations) {
  Panel p;
  CTalkClient* talks = p.Talks();
  talks->serverUrl = L"http://127.0.0.1:1/talk";
  talks->documentId = L"doc";
  talks->loginType = 1;
  const struct {
    int objNum;
    const wchar_t *volume, *name;
  } talkers[] = {{21, L"v1", L"same"},
                 {20, L"v2", L"other"},
                 {12, L"v3", L"same"},
                 {10, L"v4", L"last"},
                 {13, L"v4", L"last"}};
  for (const auto& t : talkers) {
    CTavroAnnotation* a = p.Manager()->FindAnnot(p.Manager()->GetAnnotIdOf(t.objNum));
    ASSERT_TRUE(a);
    CTalk* talk = talks->FindTalk(a->talkId.c_str());
    ASSERT_TRUE(talk);
    delete talk->talker;
    talk->talker = new CTalker();
    talk->talker->volumeId = t.volume;
    talk->talker->SetAttribute(L"nm", t.name);
  }
  p.view->SendMessage(WM_COMMAND, 33163, 0);
  EXPECT_EQ(p.Roots(), (std::vector<std::wstring>{L"same", L"other", L"same", L"last"}));
  talks->loginType = 0;
  talks->serverUrl.Empty();

  // A drag-and-drop object and a toggle-layer object are left out.
  CTavroAnnotation* circle = p.Manager()->FindAnnot(p.Manager()->GetAnnotIdOf(21));
  CTavroAnnotation* stamp = p.Manager()->FindAnnot(p.Manager()->GetAnnotIdOf(13));
  circle->dragDrop = std::make_unique<DragDropInfo>();
  stamp->toggleLayer = std::make_unique<ToggleLayerInfo>();
  p.view->SendMessage(WM_COMMAND, 33161, 0);
  EXPECT_EQ(p.Roots(), (std::vector<std::wstring>{L"1 Page", L"3 Page"}));
  EXPECT_EQ(p.Children(p.Root(0)), (std::vector<int>{20}));
  EXPECT_EQ(p.Children(p.Root(1)), (std::vector<int>{12, 10}));
  circle->dragDrop.reset();
  stamp->toggleLayer.reset();

  // The highlight's talk names an annotation no longer on its page: the reply talk and its item
  // are made, no PDF reply.
  HTREEITEM highlight = p.ItemOf(12);
  ASSERT_TRUE(highlight);
  CTalk* talk = reinterpret_cast<CTalk*>(p.Tree().GetItemData(highlight));
  talk->objNum = 987654;
  p.Tree().SelectItem(highlight);
  p.view->SendMessage(WM_COMMAND, 33139, 0);
  Pump(50);
  HTREEITEM reply = p.Tree().GetChildItem(highlight);
  ASSERT_TRUE(reply);
  CTalk* replyTalk = reinterpret_cast<CTalk*>(p.Tree().GetItemData(reply));
  ASSERT_TRUE(replyTalk);
  EXPECT_EQ(replyTalk->objNum, 0);
  EXPECT_EQ(replyTalk->parent, talk);
  // And Delete Reply still takes the talk and its item away.
  p.Tree().SelectItem(reply);
  p.view->SendMessage(WM_COMMAND, 33152, 0);
  EXPECT_EQ(p.Tree().GetChildItem(highlight), nullptr);
  EXPECT_EQ(talk->GetReplyCount(), 0);

  // A talk the client lets go of behind the panel's back is no longer read through its item:
  // nothing opens, nothing is enabled.
  p.Tree().SelectItem(highlight);
  talks->DeleteTalk(talk);
  EXPECT_FALSE(p.Enabled(33172));
  EXPECT_FALSE(p.Enabled(33139));
  p.view->SendMessage(WM_COMMAND, 33172, 0);
  p.view->SendMessage(WM_COMMAND, 33139, 0);
  EXPECT_EQ(p.view->NoteWindow(), nullptr);
  EXPECT_EQ(p.Tree().GetChildItem(highlight), nullptr);
}

// Odd annotations are listed as they are: an unknown subtype under its own name in type mode, a
// huge author, creation times of 0 and far in the future, a reply whose /IRT names itself and one
// whose /IRT names nothing.
TEST(AnnotationView, OddAnnotationsAreListedAsTheyAre) {
  PdfFixture pdf;
  const std::string huge(20000, 'w');
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >>");
  pdf.object(10, "<< /Type /Annot /Subtype /Caret /Rect [10 10 30 30] /T (" + huge + ") /Contents () >>");
  pdf.object(
      11, "<< /Type /Annot /Subtype /Square /Rect [40 40 90 90] /T () /CreationDate (D:00000000000000Z) >>");
  pdf.object(12, "<< /Type /Annot /Subtype /Circle /Rect [40 40 90 90] /CreationDate (D:99991231235959Z) >>");
  pdf.object(13, "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /IRT 13 0 R /Contents (self) >>");
  pdf.object(14, "<< /Type /Annot /Subtype /Text /Rect [130 100 150 120] /IRT 99 0 R /Contents (nowhere) >>");
  Panel p;
  const std::wstring odd = (LPCWSTR)Wide(p.dir.write("odd.pdf", pdf.finishClassic("/Root 1 0 R")));
  p.view->SetBook(nullptr);
  p.book->Close(false);
  ASSERT_EQ(p.book->Open(odd.c_str()), 1);
  p.book->GetBookView()->host = p.host.m_hWnd;
  p.Manager()->LoadPageAnnots(p.book->annotEditor, 1);
  for (int mode = 33161; mode <= 33164; ++mode) {
    p.view->SetBook(p.book.get());
    p.view->SendMessage(WM_COMMAND, mode, 0);
    EXPECT_GE(p.Tree().GetCount(), 2u) << mode;
  }
  std::wstring labels;
  for (const std::wstring& label : p.Roots()) labels += label + L"|";
  // Type mode: the unknown subtype (code 0) ranks first under its own name.
  EXPECT_EQ(labels, L"Caret|Sticky Note|Rectangle|Ellipse|");
}

}  // namespace annotation_view_test
