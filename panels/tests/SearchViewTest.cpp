// The search panel under Wine over a book of a hand-made document: the rows of a search that
// hits pages 3 and 7 twice each, the status texts, a hit row's snippet with its match in blue,
// a click that selects the hit (a page row: every hit of its page), the outline titles shown in
// place of the hits, blank texts, Enter, Escape and the close box, a modal run that ends,
// a new book during a search, and hostile search texts. The search-copy and web-search popups:
// their choices, and the address a recording handler of the web protocols receives.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/COutlineView.h"
#include "panels/CSearchView.h"
#include "panels/PanelsResource.h"
#include "panels/dialogs/CSearchCopyDlg.h"
#include "panels/dialogs/CSearchWebDlg.h"
#include "panels/dialogs/SearchPopupsResource.h"
#include "reader/skin/SkinFiles.h"
#include "platform/mfc/base/StringConversion.h"
#include "shell/AppSettings.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/WordSearcher.h"

namespace {

CString WideText(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

// Pages of Helvetica lines (objects from 10, their contents after them); the lines of each page
// are given. With an outline, entry "Cells" leads to page 3 and "Tissues" to page 6.
std::string textDocument(const std::vector<std::vector<std::string>>& pages, bool outline) {
  PdfFixture f;
  f.object(1, std::string("<< /Type /Catalog /Pages 2 0 R") + (outline ? " /Outlines 4 0 R" : "") + " >>");
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(10 + i) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                  " /MediaBox [0 0 400 400] >>");
  f.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  if (outline) {
    f.object(4, "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>");
    f.object(5, "<< /Title (Cells) /Parent 4 0 R /Next 6 0 R /Dest [12 0 R /Fit] >>");
    f.object(6, "<< /Title (Tissues) /Parent 4 0 R /Prev 5 0 R /Dest [15 0 R /Fit] >>");
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    const size_t contents = 10 + pages.size() + i;
    f.object(int(10 + i), "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(contents) +
                              " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    std::string content;
    int y = 360;
    for (const std::string& line : pages[i]) {
      content += "BT /F1 14 Tf 30 " + std::to_string(y) + " Td (" + line + ") Tj ET\n";
      y -= 24;
    }
    f.stream(int(contents), "", content);
  }
  return f.finishClassic("/Root 1 0 R");
}

std::vector<std::vector<std::string>> cellPages() {
  std::vector<std::vector<std::string>> pages(8,
                                              {"Plants make food from light.", "Water moves up the stem."});
  pages[2] = {"Every living thing is made of tissue.", "A plant cell has a wall and a cell membrane."};
  pages[6] = {"The animal cell has no wall.", "Its cell membrane holds it together."};
  return pages;
}

struct Search {
  TestTempDir dir;
  CWnd parent;
  std::unique_ptr<CPDFBook> book;
  CSearchView* view = nullptr;

  explicit Search(const std::string& pdf, const char* name = "search.pdf") {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    parent.CreateEx(0, nullptr, L"search host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 700, nullptr, nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    EXPECT_EQ(book->Open(WideText(dir.write(name, pdf))), 1);
    view = new CSearchView(&parent, IDD_SEARCH_VIEW_READER);
    EXPECT_TRUE(view->Create(IDD_SEARCH_VIEW_READER, &parent));
    view->SetWindowPos(&CWnd::wndTop, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    view->SetBook(book.get());
  }
  ~Search() {
    CancelWordSearcherJobs();
    WaitWordSearcherJobs();
    if (view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
    book.reset();
    parent.DestroyWindow();
  }
  CWnd* Edit() { return view->GetDlgItem(IDC_SEARCH_EDIT); }
  void Start(const wchar_t* text) {
    Edit()->SetWindowText(text);
    view->SendMessage(WM_COMMAND, IDC_SEARCH_START, 0);
  }
  // Lets the searcher finish and runs the polls until one sees it done (a poll takes the hits
  // of as many pages as fit its time).
  void Finish() {
    WaitWordSearcherJobs();
    for (int poll = 0; poll < 10000 && (poll == 0 || view->GetPollTimer()); ++poll)
      view->SendMessage(WM_TIMER, 1014, 0);
  }
  CSearchResultListCtrl& List() { return view->GetList(); }
  CString Cell(int row, int column) { return List().GetItemText(row, column); }
  void Click(int row) {
    for (int r = 0; r < List().GetItemCount(); ++r) List().SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
    List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = List().m_hWnd;
    click.hdr.idFrom = IDC_SEARCH_LIST;
    click.hdr.code = NM_CLICK;
    click.iItem = row;
    view->SendMessage(WM_NOTIFY, IDC_SEARCH_LIST, LPARAM(&click));
  }
  void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
};

std::wstring Status(CSearchView* view) {
  const CString text = view->GetStatusText();
  return std::wstring(text.GetString(), size_t(text.GetLength()));
}

bool IsBlue(uint32_t p) { return (p & 0xFF) > 160 && ((p >> 8) & 0xFF) < 90 && ((p >> 16) & 0xFF) < 90; }
// Blue drawn thin and smoothed (the boxes of characters the face lacks).
bool IsBluish(uint32_t p) {
  const int b = int(p & 0xFF), g = int((p >> 8) & 0xFF), r = int((p >> 16) & 0xFF);
  return b > 150 && b > r + 50 && b > g + 50;
}

// A fresh value of the tests' settings key, put back when the test ends.
struct RegistrySetting {
  const wchar_t* name;
  explicit RegistrySetting(const wchar_t* n, DWORD value) : name(n) { WriteRegistryDWord(name, value); }
  ~RegistrySetting() { WriteRegistryDWord(name, 0); }
};

}  // namespace

TEST(SearchView, HitsOnTwoPagesGivePageRowsAndHitRows) {
  Search s(textDocument(cellPages(), false));
  s.Start(L"  cell\t");
  EXPECT_EQ(Status(s.view), L"Searching - 0 pages found");
  EXPECT_EQ(s.view->GetPollTimer(), 1014u);
  s.Finish();
  ASSERT_EQ(s.List().GetItemCount(), 6);
  EXPECT_EQ(Status(s.view), L"Completed - 2 pages found");
  EXPECT_EQ(s.view->GetPollTimer(), 0u);
  EXPECT_EQ(s.Cell(0, 0), L"  p.3");
  EXPECT_EQ(s.Cell(0, 1), L"2 words");
  EXPECT_EQ(s.Cell(3, 0), L"  p.7");
  EXPECT_EQ(s.Cell(3, 1), L"2 words");
  EXPECT_EQ(DWORD(s.List().GetItemData(0)), 0xFFFF0000u);
  EXPECT_EQ(DWORD(s.List().GetItemData(2)), 0x00010000u);
  EXPECT_EQ(DWORD(s.List().GetItemData(5)), 0x00010001u);
  for (int row : {1, 2, 4, 5}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(s.Cell(row, 0), L"");
    const CString snippet = s.Cell(row, 1);
    const uint32_t span = s.List().SpanAt(row);
    ASSERT_NE(span, 0u);
    ASSERT_NE(s.List().PixelsAt(row), 0u);
    EXPECT_EQ(snippet.Mid(int(span & 0xFFFF), int(span >> 16)), L"cell");
  }
  // A Latin snippet starts at the word before the hit.
  EXPECT_EQ(s.Cell(1, 1).Left(13), L"plant cell ha");
  EXPECT_EQ(s.List().SpanAt(0), 0u);

  // The match is drawn in blue inside its row, where its measured widths put it.
  s.List().SetFocus();
  s.List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  s.List().RedrawWindow();
  ::Sleep(200);
  s.Pump();
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(s.List().m_hWnd, true, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\search-panel-rows.png");
  CRect row;
  s.List().GetItemRect(1, &row, LVIR_BOUNDS);
  const uint32_t pixels = s.List().PixelsAt(1);
  const int left = row.left + s.List().GetColumnWidth(0) + 2 + int(pixels & 0xFFFF);
  int blue = 0, blueOutside = 0;
  for (int y = std::max(0, int(row.top)); y < std::min(image.height, int(row.bottom)); ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      const bool isBlue = (p & 0xFF) > 160 && ((p >> 8) & 0xFF) < 90 && ((p >> 16) & 0xFF) < 90;
      if (!isBlue) continue;
      if (x >= left - 1 && x <= left + int(pixels >> 16) + 1)
        ++blue;
      else
        ++blueOutside;
    }
  EXPECT_GT(blue, 5);
  EXPECT_EQ(blueOutside, 0);
}

TEST(SearchView, ClicksSelectTheHitOrEveryHitOfThePage) {
  Search s(textDocument(cellPages(), false));
  s.Start(L"cell");
  s.Finish();
  ASSERT_EQ(s.List().GetItemCount(), 6);
  s.Click(2);
  ASSERT_EQ(s.book->GetTextSelectionCount(), 1);
  {
    CTextSelection* selection = s.book->LockTextSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->pageNumber, 3);
    ASSERT_NE(selection->quads, nullptr);
    EXPECT_EQ(selection->quads->length, 1);
    s.book->UnlockTextSelection();
  }
  s.Click(3);
  {
    CTextSelection* selection = s.book->LockTextSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->pageNumber, 7);
    ASSERT_NE(selection->quads, nullptr);
    EXPECT_EQ(selection->quads->length, 2);  // the two hits, on two lines
    s.book->UnlockTextSelection();
  }
  // The close box hides the panel and clears the book's selection.
  s.view->SendMessage(WM_CLOSE);
  EXPECT_FALSE(s.view->IsWindowVisible());
  EXPECT_EQ(s.book->GetTextSelectionCount(), 0);
}

TEST(SearchView, StatusTextsBlanksAndKeys) {
  Search s(textDocument(cellPages(), false));
  // Blanks alone do not search.
  s.Start(L" \t ");
  EXPECT_EQ(Status(s.view), L" ");
  EXPECT_EQ(CountWordSearcherJobs(), 0);
  EXPECT_EQ(s.view->GetPollTimer(), 0u);
  // Nothing found.
  s.Start(L"xylophone");
  s.Finish();
  EXPECT_EQ(Status(s.view), L"Completed - No matching word");
  s.Start(L"xylophone");
  s.view->SendMessage(WM_COMMAND, IDC_SEARCH_STOP, 0);
  EXPECT_EQ(Status(s.view), L"Stoped - No matching word");
  // Stopped after the hits: the pages found, whatever the rows.
  s.Start(L"cell");
  WaitWordSearcherJobs();
  s.view->SendMessage(WM_COMMAND, IDC_SEARCH_STOP, 0);
  EXPECT_EQ(Status(s.view), L"Stoped - 2 pages found");
  // Clear empties the list.
  s.view->SendMessage(WM_COMMAND, IDC_SEARCH_CLEAR, 0);
  EXPECT_EQ(s.List().GetItemCount(), 0);
  EXPECT_EQ(Status(s.view), L" ");
  // Enter and Escape do not close the panel; Enter in the edit starts the search.
  s.view->SendMessage(WM_COMMAND, IDOK, 0);
  s.view->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(s.view->IsWindowVisible());
  s.Edit()->SetWindowText(L"wall");
  s.Edit()->SetFocus();
  MSG enter = {s.Edit()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
  EXPECT_TRUE(s.view->PreTranslateMessage(&enter));
  s.Pump();
  s.Finish();
  EXPECT_EQ(Status(s.view), L"Completed - 2 pages found");
  EXPECT_TRUE(s.view->IsWindowVisible());
  // The options follow the tool.
  CTextFindTool* tool = s.view->GetFindTool();
  ASSERT_NE(tool, nullptr);
  s.view->SendMessage(WM_COMMAND, ID_SEARCH_MATCH_CASE, 0);
  EXPECT_TRUE(tool->matchCase);
  s.view->SendMessage(WM_COMMAND, ID_SEARCH_WHOLE_WORDS, 0);
  EXPECT_TRUE(tool->wholeWord);
  s.Start(L"Cell");
  s.Finish();
  EXPECT_EQ(Status(s.view), L"Completed - No matching word");
}

TEST(SearchView, DisplayOutlineShowsPageRowsWithTheirTitles) {
  RegistrySetting setting(L"SearchView-DisplayOutline", 1);
  Search s(textDocument(cellPages(), true));
  auto* outline = new COutlineView(&s.parent);
  ASSERT_TRUE(outline->Create(IDD_OUTLINE_VIEW_READER, &s.parent));
  outline->SetBook(s.book.get());
  // The settings are read when the panel starts: a panel made after the registry value.
  auto* view = new CSearchView(&s.parent, IDD_SEARCH_VIEW_READER);
  ASSERT_TRUE(view->Create(IDD_SEARCH_VIEW_READER, &s.parent));
  view->SetBook(s.book.get());
  EXPECT_EQ(view->m_bDisplayOutline, 1);
  view->GetDlgItem(IDC_SEARCH_EDIT)->SetWindowText(L"cell");
  view->SendMessage(WM_COMMAND, IDC_SEARCH_START, 0);
  WaitWordSearcherJobs();
  view->SendMessage(WM_TIMER, 1014, 0);
  ASSERT_EQ(view->GetList().GetItemCount(), 2);
  EXPECT_EQ(view->GetList().GetItemText(0, 0), L"  p.3 - Cells ");
  EXPECT_EQ(view->GetList().GetItemText(1, 0), L"  p.7 - Tissues ");
  EXPECT_EQ(view->GetList().GetItemText(1, 1), L"2 words");
  view->DestroyWindow();
  delete view;
  outline->DestroyWindow();
  delete outline;
}

TEST(SearchView, TheSkinOverridesTheRegistryAndThePanelsFileOverridesTheSkin) {
  TestTempDir skin;
  skin.write("main.skn",
             "[Skin]\r\nSearchView=search.ini\r\n[Preferences]\r\nSearchView-DisplayOutline=1\r\n"
             "SearchView-SyncOutline=1\r\n");
  skin.write("search.ini",
             "[Result]\r\nDisplayOutline=0\r\nMessage1=(%1)\r\nMessage0=%1!\r\nColumnWidth0=120\r\n");
  const CString folder = gSkinFolder, file = gSkinFile;
  gSkinFolder = WideText(skin.path());
  gSkinFile = L"main.skn";
  {
    Search s(textDocument(cellPages(), false));
    EXPECT_EQ(s.view->m_strSkinFile, L"search.ini");
    EXPECT_EQ(s.view->m_bDisplayOutline, 0);  // the panel's file over the skin's 1
    EXPECT_EQ(s.view->m_bSyncOutline, 1);     // the skin's, over the registry's 0
    EXPECT_EQ(s.view->m_nColumn0Width, 120);
    s.Start(L"cell");
    s.Finish();
    ASSERT_EQ(s.List().GetItemCount(), 6);
    EXPECT_EQ(s.Cell(0, 0), L"  p.3!");
    EXPECT_EQ(s.Cell(0, 1), L"(2)");
    // Code 34 widens column 0 back to its width.
    s.List().SetColumnWidth(0, 30);
    s.view->SendMessage(kBookNotifyMessage, 34, 0);
    EXPECT_EQ(s.List().GetColumnWidth(0), 120);
    CRect client;
    s.List().GetClientRect(&client);
    EXPECT_EQ(s.List().GetColumnWidth(1), client.Width() - 120);
  }
  gSkinFolder = folder;
  gSkinFile = file;
}

TEST(SearchView, AHandedOverSearchSelectsItsPagesFirstRow) {
  Search s(textDocument(cellPages(), false));
  s.view->Search(L"cell", 7);
  s.Pump();
  s.Finish();
  ASSERT_EQ(s.List().GetItemCount(), 6);
  EXPECT_EQ(s.List().GetNextItem(-1, LVNI_SELECTED), 3);
  ASSERT_EQ(s.book->GetTextSelectionCount(), 1);
  CTextSelection* selection = s.book->LockTextSelection();
  EXPECT_EQ(selection ? selection->pageNumber : 0, 7);
  s.book->UnlockTextSelection();
  // Without a page the first row is selected.
  s.view->Search(L"wall", 0);
  s.Pump();
  s.Finish();
  EXPECT_EQ(s.List().GetNextItem(-1, LVNI_SELECTED), 0);
}

TEST(SearchView, RightToLeftMatchesAreDrawnFromTheRight) {
  // A hit row as a Hebrew match makes it (the flag is tested over page text natively): the
  // snippet "shalom olam", the match the second word.
  Search s(textDocument(cellPages(), false));
  const std::wstring snippet = L"\x05E9\x05DC\x05D5\x05DD \x05E2\x05D5\x05DC\x05DD";
  const int before = s.List().TextWidth(snippet.c_str(), 5),
            match = s.List().TextWidth(snippet.c_str() + 5, 4);
  ASSERT_GT(match, 0);
  s.List().AddRow(L"  p.1", L"1 words", 0xFFFF0000u, 0, 0, 0);
  s.List().AddRow(L"", snippet.c_str(), 0, 5u | (4u << 16), uint32_t(before) | (uint32_t(match) << 16), 1);
  s.List().RedrawWindow();
  ::Sleep(200);
  s.Pump();
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(s.List().m_hWnd, true, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\search-panel-rtl.png");
  CRect row;
  s.List().GetItemRect(1, &row, LVIR_BOUNDS);
  // The blue match lies where the text runs from the cell's right edge (2 pixels in): the
  // words before it at the right, the match left of them.
  const int cellLeft = row.left + s.List().GetColumnWidth(0),
            cellRight = cellLeft + s.List().GetColumnWidth(1);
  int left = image.width, right = -1;
  for (int y = std::max(0, int(row.top)); y < std::min(image.height, int(row.bottom)); ++y)
    for (int x = 0; x < image.width; ++x)
      if (IsBluish(image.At(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "no blue match";
  EXPECT_GE(left, cellRight - 2 - before - match - 3);
  EXPECT_LE(right, cellRight - 2 - before + 3);
}

namespace {

// A panel that asks, as soon as it runs, for what a user would do.
class AnsweringSearchView : public CSearchView {
public:
  AnsweringSearchView(CWnd* parent, UINT message, WPARAM wParam)
      : CSearchView(parent, IDD_SEARCH_VIEW_READER), m_message(message), m_wParam(wParam) {}

protected:
  BOOL OnInitDialog() override {
    const BOOL result = CSearchView::OnInitDialog();
    PostMessage(m_message, m_wParam, 0);
    return result;
  }

private:
  UINT m_message;
  WPARAM m_wParam;
};

}  // namespace

TEST(SearchView, AModalRunEndsOnCloseEnterAndEscape) {
  CWnd parent;
  parent.CreateEx(0, nullptr, L"reader", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
  const struct {
    UINT message;
    WPARAM wParam;
    INT_PTR result;
  } cases[] = {{WM_CLOSE, 0, IDCANCEL}, {WM_COMMAND, IDOK, IDOK}, {WM_COMMAND, IDCANCEL, IDCANCEL}};
  for (const auto& c : cases) {
    AnsweringSearchView view(&parent, c.message, c.wParam);
    EXPECT_EQ(view.DoModal(), c.result);
  }
  parent.DestroyWindow();
}

TEST(SearchView, ANewBookCancelsTheSearchAndRenewsTheTool) {
  // Many pages, so that the search still runs when the book changes.
  std::vector<std::vector<std::string>> pages(300, {"a cell and a cell", "more cells here and there"});
  Search s(textDocument(pages, false));
  s.Start(L"cell");
  CTextFindTool* first = s.view->GetFindTool();
  // The same book opens another document: its text service changes.
  TestTempDir other;
  ASSERT_EQ(s.book->Open(WideText(other.write("other.pdf", textDocument(cellPages(), false)))), 1);
  s.view->SetBook(s.book.get());
  EXPECT_EQ(CountWordSearcherJobs(), 0);
  EXPECT_EQ(s.List().GetItemCount(), 0);
  EXPECT_EQ(s.view->GetPollTimer(), 0u);
  ASSERT_NE(s.view->GetFindTool(), nullptr);
  (void)first;
  s.Start(L"cell");
  s.Finish();
  EXPECT_EQ(Status(s.view), L"Completed - 2 pages found");
  // A poll after the book closed its document reads nothing of it.
  s.Start(L"cell");
  s.book->Close(false);
  s.view->SendMessage(WM_TIMER, 1014, 0);
  EXPECT_EQ(s.List().GetItemCount(), 0);
  EXPECT_EQ(s.view->GetPollTimer(), 0u);
  EXPECT_EQ(s.view->GetFindTool(), nullptr);
  EXPECT_EQ(Status(s.view), L" ");
}

TEST(SearchView, HostileSearchTextsAndManyHits) {
  std::vector<std::vector<std::string>> pages(40,
                                              {"e e e e e e e e e e e e e e e e e e e e e e e e e e e e e e",
                                               "see the tree, free the bee; eke out every eve."});
  Search s(textDocument(pages, false));
  s.Start(std::wstring(1000, L'x').c_str());
  s.Finish();
  EXPECT_EQ(Status(s.view), L"Completed - No matching word");
  s.Start(L"\xFB01\xFB02\xFB00");  // ligatures only
  s.Finish();
  EXPECT_EQ(Status(s.view), L"Completed - No matching word");
  s.Start(L";,.!?");
  s.Finish();
  s.Start(L"e");
  s.Finish();
  EXPECT_EQ(Status(s.view), L"Completed - 40 pages found");
  EXPECT_GT(s.List().GetItemCount(), 40 * 30);
  // Every hit row's span lies inside its snippet.
  for (int row = 0; row < s.List().GetItemCount(); ++row) {
    const uint32_t span = s.List().SpanAt(row);
    if (span) EXPECT_LE(int(span & 0xFFFF) + int(span >> 16), s.Cell(row, 1).GetLength()) << row;
  }
}

// --- the text tool's popups

namespace {

// A popup that, once shown, presses one of its buttons or its close box.
template <class Dialog>
class Pressing : public Dialog {
public:
  template <class... Args>
  explicit Pressing(UINT message, WPARAM wParam, Args&&... args)
      : Dialog(std::forward<Args>(args)...), m_message(message), m_wParam(wParam) {}

protected:
  BOOL OnInitDialog() override {
    const BOOL result = Dialog::OnInitDialog();
    this->PostMessage(m_message, m_wParam, 0);
    return result;
  }

private:
  UINT m_message;
  WPARAM m_wParam;
};

// The program that opens a protocol's addresses (what the shell reads for it), put back when
// the object goes.
struct ProtocolHandler {
  std::wstring path;
  std::wstring saved;
  bool hadValue = false;
  ProtocolHandler(const wchar_t* scheme, const std::wstring& program)
      : path(std::wstring(L"Software\\Classes\\") + scheme + L"\\shell\\open\\command") {
    wchar_t old[1024] = {};
    DWORD size = sizeof(old);
    hadValue = ::RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, old,
                              &size) == ERROR_SUCCESS;
    saved = old;
    Set(L"\"" + program + L"\" \"%1\"");
  }
  ~ProtocolHandler() {
    if (hadValue) Set(saved);
  }
  void Set(const std::wstring& command) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
      return;
    ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     DWORD((command.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(SearchPopups, SearchCopyReportsTheChoice) {
  const struct {
    UINT message;
    WPARAM wParam;
    INT_PTR result;
    int choice;
  } cases[] = {{WM_COMMAND, IDC_SEARCHCOPY_SEARCH, IDOK, 0},
               {WM_COMMAND, IDC_SEARCHCOPY_COPY, IDOK, 1},
               {WM_COMMAND, IDC_SEARCHCOPY_HIGHLIGHT, IDOK, 2},
               {WM_CLOSE, 0, IDCANCEL, 0},
               {WM_COMMAND, IDCANCEL, IDCANCEL, 0}};
  for (const auto& c : cases) {
    Pressing<CSearchCopyDlg> popup(c.message, c.wParam, nullptr);
    EXPECT_EQ(popup.DoModal(), c.result) << c.wParam;
    EXPECT_EQ(popup.m_nChoice, c.choice) << c.wParam;
  }
}

TEST(SearchPopups, WebServicesOpenTheirEncodedAddress) {
  // Closing opens nothing.
  {
    Pressing<CSearchWebDlg> popup(WM_CLOSE, 0, CString(L"a&b#c"), nullptr);
    EXPECT_EQ(popup.DoModal(), IDCANCEL);
    EXPECT_TRUE(popup.m_strOpened.IsEmpty());
  }
  // A recording program handles the web protocols: it receives the address as one argument.
  TestTempDir dir;
  const std::string record = dir.file("opened.txt");
  ::SetEnvironmentVariableW(L"KAVIRO_URL_RECORD", WideText(record));
  ProtocolHandler http(L"http", kvgui::BesideThisProgram(L"url_recorder.exe"));
  ProtocolHandler https(L"https", kvgui::BesideThisProgram(L"url_recorder.exe"));
  const struct {
    WPARAM button;
    const char* expected;
  } cases[] = {
      {IDC_WEB_NAVER,
       "https://search.naver.com/search.naver?sm=mtb_hty.top&where=m&ie=utf8&query=a%26b%23c%20%ED%95%9C"},
      {IDC_WEB_DAUM, "http://search.daum.net/search?w=tot&t__nil_searchbox=btn&sug=&q=a%26b%23c%20%ED%95%9C"},
  };
  for (const auto& c : cases) {
    ::DeleteFileA(record.c_str());
    Pressing<CSearchWebDlg> popup(WM_COMMAND, c.button, CString(L"a&b#c \xD55C"), nullptr);
    EXPECT_EQ(popup.DoModal(), IDOK);
    EXPECT_EQ(std::string(CW2A(popup.m_strOpened, CP_UTF8)), c.expected);
    ASSERT_TRUE(kvgui::WaitFor([&] { return !ReadAll(record).empty(); }, 20000)) << c.expected;
    ::Sleep(200);
    EXPECT_EQ(ReadAll(record), std::string("1\n") + c.expected + "\n");
  }
}

TEST(SearchPopups, ThePopupsAsTheyShow) {
  CWnd parent;
  parent.CreateEx(0, nullptr, L"tool host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 700, nullptr, nullptr);
  CSearchCopyDlg choice(&parent);
  ASSERT_TRUE(choice.Create(IDD_SEARCH_COPY, &parent));
  CSearchWebDlg web(L"\xD55C\xAE00 a&b", &parent);
  ASSERT_TRUE(web.Create(IDD_SEARCH_WEB, &parent));
  choice.SetWindowPos(&CWnd::wndTop, 10, 10, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  web.SetWindowPos(&CWnd::wndTop, 420, 10, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::Sleep(300);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  for (CWnd* popup : {static_cast<CWnd*>(&choice), static_cast<CWnd*>(&web)}) {
    kvgui::Image image;
    ASSERT_TRUE(kvgui::Capture(popup->m_hWnd, false, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() +
                              (popup == &choice ? L"\\search-copy-popup.png" : L"\\search-web-popup.png"));
    // The buttons lie inside the popup's client area, none over another.
    CRect client;
    popup->GetClientRect(&client);
    std::vector<CRect> buttons;
    for (HWND child = ::GetWindow(popup->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(child) || ::GetDlgCtrlID(child) == IDC_WEB_PANEL) continue;
      wchar_t cls[32] = {};
      ::GetClassNameW(child, cls, 32);
      if (std::wstring(cls) != L"Button") continue;
      CRect r;
      ::GetWindowRect(child, &r);
      popup->ScreenToClient(&r);
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
          << r.left << "," << r.top << "," << r.right << "," << r.bottom;
      for (const CRect& other : buttons) {
        CRect overlap;
        EXPECT_FALSE(overlap.IntersectRect(&r, &other));
      }
      buttons.push_back(r);
    }
    EXPECT_EQ(buttons.size(), popup == &choice ? 3u : 4u);
  }
  choice.DestroyWindow();
  web.DestroyWindow();
  parent.DestroyWindow();
}
