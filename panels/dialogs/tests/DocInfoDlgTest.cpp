// The document properties over corpus books and books qpdf restricted at build time: every
// Info row equals qpdf's text of the entry (dates in their display form), the version is the
// header's, the security method names the handler's cipher and each permission row says
// "Not allowed" exactly when qpdf reports the permission off (all allowed with the owner
// password); every value is read-only. The dialog itself: both pages, the tabs switching the
// grid's store, screenshots of both.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "book/CPDFBook.h"
#include "engine/core/base/RefCountLock.h"
#include "panels/dialogs/CDocInfoDlg.h"
#include "panels/dialogs/PropertyDialogRules.h"
#include "panels/dialogs/PropertyDialogsResource.h"
#include "platform/mfc/window/CWinApp.h"
#include "services/settings/ViewerPreferences.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"

namespace doc_info_test {

// The application object is built during static initialization, before a test runs, and its
// constructor sets the registry key, so the tests' key is in place from the start.
class CDialogsTestApp : public CWinApp {
public:
  CDialogsTestApp() : CWinApp(L"Kaviro Dialogs Tests") { SetRegistryKey(L"KaviroTests"); }
};
CDialogsTestApp theApp;

// GDI+ and the engine's shared objects for the books, and a settings key of the tests' own.
class DialogsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    createRefCountLock();
    g_strViewerSettingsKey = L"SOFTWARE\\KaviroTests\\DialogsTests\\Settings";
  }
  // The shared drawing resources go first, while GDI+ still runs, because GDI+ objects must not
  // outlive GdiplusShutdown.
  void TearDown() override {
    ReleaseSharedDrawingResources();
    Gdiplus::GdiplusShutdown(token);
  }

private:
  // Filled by GdiplusStartup and handed back to GdiplusShutdown, so it must live as long as the
  // environment.
  ULONG_PTR token = 0;
};
// Initializing this variable registers the environment before the tests are run. GoogleTest takes
// ownership of the object and deletes it, so nothing here may.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new DialogsEnvironment);

// Empties the queue five times with 10 ms pauses, about 50 ms in all, so that messages which
// arrive as a result of earlier ones are dispatched too. A single pass could end before a repaint
// has happened.
void PumpMessages() {
  MSG msg;
  for (int round = 0; round < 5; ++round) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
}

// The length of -1 makes the first call count the terminating null as well, so the buffer ends
// with one; returning through c_str() drops it. If the conversion fails, n is 0, the buffer holds
// one null and the result is empty.
std::wstring FromUtf8(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return w.c_str();
}

// The separators become backslashes because this same text both opens the book and is compared
// with the path row that the dialog shows.
std::wstring Fixture(const std::string& name) {
  std::string path = std::string(KAVIRO_DOCINFO_FIXTURE) + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return FromUtf8(path);
}

// One line of expected.tsv, 17 fields in this order: file, password, eight info texts, version,
// method and five permission flags.
struct Expected {
  std::string file, password;
  // In the order of the rows on show: title, author, subject, keywords, application, created,
  // modified, producer.
  std::vector<std::wstring> info;  // eight texts
  std::wstring version, method;
  bool allowed[5];  // print, copy, annotate, assemble, modify
};

// A missing file gives an empty list rather than an error here; the size check at the start of the
// test that uses it reports that.
std::vector<Expected> ReadExpected() {
  std::vector<Expected> rows;
  std::ifstream in(std::string(KAVIRO_DOCINFO_FIXTURE) + "/expected.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    std::string field;
    while (std::getline(s, field, '\t')) f.push_back(field);
    while (f.size() < 17) f.push_back("");
    // getline yields no field after a final tab, so short lines were padded to 17 above to keep
    // the fixed indexes below within range.
    Expected e;
    e.file = f[0];
    e.password = f[1];
    for (int i = 0; i < 8; ++i) e.info.push_back(FromUtf8(f[2 + i]));
    e.version = FromUtf8(f[10]);
    e.method = FromUtf8(f[11]);
    // Only the exact text "1" means allowed; a padded, empty field counts as not allowed.
    for (int i = 0; i < 5; ++i) e.allowed[i] = f[12 + i] == "1";
    rows.push_back(e);
  }
  return rows;
}

// The rows of a category as name and text, each checked read-only.
std::vector<std::pair<std::wstring, std::wstring>> Rows(CSolPropertyCategory* category) {
  // Takes ownership of the category and deletes it before returning, so pass a freshly built one
  // and don't use it afterwards. The names and texts are copied out first.
  std::vector<std::pair<std::wstring, std::wstring>> rows;
  for (int i = 0; i < category->GetChildCount(); ++i) {
    CSolPropertyItem* item = category->GetChildAt(i);
    CSolGridCell* cell = item->GetValueCell();
    CString text;
    if (cell) cell->GetText(text);
    // Both bits of the mask must be set, hence the comparison with the whole mask. A row without a
    // value cell fails here too, but is still added with an empty text so the row indexes stay
    // right.
    EXPECT_TRUE(cell && (cell->GetStyle() & 0x20000001) == 0x20000001) << "read-only: " << i;
    rows.emplace_back(static_cast<LPCWSTR>(item->GetName()), static_cast<LPCWSTR>(text));
  }
  delete category;
  return rows;
}

// A method that is none of the three names is read as a four-character prefix followed by the
// key's bits: "RC4-128" would leave "128". A text shorter than four characters makes substr throw.
std::wstring ShownMethod(const std::wstring& method) {
  if (method == L"none") return L"No Security";
  if (method == L"AESv2") return L"Password Security (AES 128-bit)";
  if (method == L"AESv3") return L"Password Security (AES 256-bit)";
  return L"Password Security (RC4 " + method.substr(4) + L"-bit)";
}

TEST(DocInfoDlg, TheRowsSayWhatQpdfSaysOfEachBook) {
  const std::vector<Expected> expected = ReadExpected();
  ASSERT_GE(expected.size(), 15u) << "the fixture made at build time";
  for (const Expected& e : expected) {
    // Names the book and password in each failure, since the same checks run for the whole table.
    SCOPED_TRACE(e.file + " " + e.password);
    std::unique_ptr<CPDFBook> book(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    if (!e.password.empty()) book->SetOpenPassword(FromUtf8(e.password).c_str());
    // Open must return 1. A failed ASSERT leaves the whole test, so the books after this one are
    // then not checked.
    ASSERT_EQ(book->Open(Fixture(e.file).c_str()), 1);

    const auto info = Rows(book->BuildDocumentInfoCategory());
    ASSERT_EQ(info.size(), 8u);
    // Same order as Expected::info, so one index serves the names, the rows and the expected
    // texts.
    const wchar_t* names[] = {L"Title",       L"Author",  L"Subject",  L"Keywords",
                              L"Application", L"Created", L"Modified", L"PDF Producer"};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(info[i].first, names[i]);
      if (e.info[i] == L"-") continue;  // bytes that qpdf shows as no text
      // Rows 5 and 6 are the dates: the table holds their raw PDF text, which goes through
      // formatPdfDisplayDate before the comparison.
      const std::wstring want = i == 5 || i == 6 ? kv::panels::formatPdfDisplayDate(e.info[i]) : e.info[i];
      EXPECT_EQ(info[i].second, want) << i;
    }
    const auto figures = Rows(book->BuildPdfInfoCategory());
    ASSERT_EQ(figures.size(), 5u);
    EXPECT_EQ(figures[2].second, e.version);
    EXPECT_EQ(figures[3].second, Fixture(e.file));
    const std::wstring size = figures[4].second;
    // Opened in binary mode and positioned at the end, so tellg gives the length on disk in bytes.
    std::ifstream file(std::string(KAVIRO_DOCINFO_FIXTURE) + "/" + e.file, std::ios::binary | std::ios::ate);
    EXPECT_EQ(size, kv::panels::pdfFileSizeText(static_cast<long long>(file.tellg())))
        << "the stream's length";

    const auto method = Rows(book->BuildSecurityMethodCategory());
    ASSERT_EQ(method.size(), 1u);
    EXPECT_EQ(method[0].second, ShownMethod(e.method));
    const auto rows = Rows(book->BuildRestrictionsCategory());
    ASSERT_EQ(rows.size(), 9u);
    // The row of each flag in Expected::allowed. The fifth flag, modify, belongs to row 6, not 4.
    const int permissionRow[5] = {0, 1, 2, 3, 6};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(rows[permissionRow[i]].second, e.allowed[i] ? L"Allowed" : L"Not allowed")
          << rows[permissionRow[i]].first;
    // These four rows have no flag in the table and must read "Not allowed" for every book, even
    // an unrestricted one.
    for (int fixed : {4, 5, 7, 8}) EXPECT_EQ(rows[fixed].second, L"Not allowed") << rows[fixed].first;
  }
}

// Open is never called, so each builder has to cope with a book that holds no document: the info
// rows vanish, while the other categories keep their rows with default texts.
TEST(DocInfoDlg, ABookWithoutADocumentShowsTheDefaults) {
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  EXPECT_TRUE(Rows(book->BuildDocumentInfoCategory()).empty());
  const auto figures = Rows(book->BuildPdfInfoCategory());
  ASSERT_EQ(figures.size(), 5u);
  EXPECT_EQ(figures[0].second, L"0");
  EXPECT_EQ(figures[2].second, L"0.0");
  EXPECT_EQ(figures[3].second, L"");
  EXPECT_EQ(figures[4].second, L"0.00 KB (0 bytes)");
  const auto view = Rows(book->BuildViewCategory());
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(view[0].second, L"Left to Right (Left Edge Binding)");
  book->SetReadsRightToLeft(true);
  // Built anew, because Rows deleted the earlier category and the direction is read when the
  // category is built.
  EXPECT_EQ(Rows(book->BuildViewCategory())[0].second, L"Right to Left (Right Edge Binding)");
  EXPECT_EQ(Rows(book->BuildSecurityMethodCategory())[0].second, L"No Security");
}

TEST(DocInfoDlg, TheDialogShowsBothPagesAndTheTabsSwitchThem) {
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  book->SetRemembersLastSettings(false);
  ASSERT_EQ(book->Open(Fixture("gen-enc-r3-ownerpw-restricted-a.pdf").c_str()), 1);
  CDocInfoDlg dialog(nullptr);
  // Handed over before Create, because the stores are expected to be filled once it returns. The
  // dialog gets a plain pointer; the book is declared first and so outlives it.
  dialog.m_pBook = book.get();
  ASSERT_TRUE(dialog.Create(IDD_DOC_INFO, nullptr));
  dialog.ShowWindow(SW_SHOW);
  PumpMessages();
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_EQ(std::wstring(caption), L"Document Properties");
  ASSERT_EQ(dialog.m_stores.size(), 2u);
  EXPECT_EQ(std::wstring(dialog.m_stores[0]->GetName()), L"Description");
  EXPECT_EQ(std::wstring(dialog.m_stores[1]->GetName()), L"Security");
  EXPECT_EQ(dialog.m_stores[0]->GetChildCount(), 3);
  EXPECT_EQ(dialog.m_stores[1]->GetChildCount(), 2);
  // The grid holds one store at a time, so comparing pointers is enough to tell which page is on
  // show.
  EXPECT_EQ(dialog.m_grid.GetPropertyStore(), dialog.m_stores[0]);
  EXPECT_EQ(dialog.m_nCurrentTab, 0);
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(dialog.m_hWnd, false, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\docinfo-description.png");

  // After the switch the tab index and the grid's store must have moved together; a change to one
  // alone would leave the wrong page under the tab.
  dialog.m_tabs.SetSelection(1, FALSE, TRUE);
  PumpMessages();
  EXPECT_EQ(dialog.m_nCurrentTab, 1);
  EXPECT_EQ(dialog.m_grid.GetPropertyStore(), dialog.m_stores[1]);
  ASSERT_TRUE(kvgui::Capture(dialog.m_hWnd, false, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\docinfo-security.png");
  // The window is destroyed while the dialog object and the book still exist.
  dialog.DestroyWindow();
}

}  // namespace doc_info_test
