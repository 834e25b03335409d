// The program's progress window and the book services over it: the Cancel button works while
// long work runs on the window's own thread, the window keeps to its anchor, the modal run
// disables its parent, and a book made under the program's factory copies a selection long
// enough to need the window. The deferred window shows nothing for quick work and, for slow
// work, shows and updates itself while the owner's thread is busy.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <commctrl.h>

#include <gdiplus.h>

#include <fstream>
#include <memory>
#include <string>

#include "book/CPDFBook.h"
#include "book/engine/tests/BookFixtures.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/LinkAction.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaPlayerManager.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/DeferredProgressWindow.h"
#include "reader/ProgressWindow.h"
#include "app/ReaderBookServices.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "writer/exchange/XQzFDFWriter.h"

namespace {

class ReaderTestApp : public CWinApp {
public:
  ReaderTestApp() : CWinApp(L"Kaviro Reader Tests") {}
  int DoMessageBox(LPCWSTR, UINT, UINT) override { return IDOK; }
};
ReaderTestApp gApp;

class GdiplusEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    createRefCountLock();
    g_strViewerSettingsKey = L"SOFTWARE\\KaviroTests\\ReaderTests\\Settings";
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token); }

private:
  ULONG_PTR token = 0;
};
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// A plain top-level window at a known place.
struct Parent {
  Parent() {
    hwnd = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE, 100, 80, 800, 600, nullptr,
                           nullptr, nullptr, nullptr);
  }
  ~Parent() { DestroyWindow(hwnd); }
  HWND hwnd;
};

RECT WindowRect(CProgressDlg* window) {
  RECT r;
  GetWindowRect(window->m_hWnd, &r);
  return r;
}

void PostCancelClick(CProgressDlg* window) {
  PostMessageW(window->m_hWnd, WM_COMMAND, MAKEWPARAM(CProgressDlg::kCancelId, BN_CLICKED),
               reinterpret_cast<LPARAM>(window->button.m_hWnd));
}

std::wstring Clipboard() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"<no clipboard>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

TEST(ReaderProgressWindow, OnlyACancellableWindowOffersItsButtonAndAClickReachesLongWork) {
  Parent parent;
  BookUiServices* ui = GetReaderBookManagerFactory()->GetUiServices();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->IsProgressCancelled(nullptr));  // no window, no way to stop: do not start

  // The open's window has no button and is never cancelled.
  CProgressDlg* plain = OpenProgressWindow(CWnd::FromHandle(parent.hwnd), L"Opening");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->button.IsWindowVisible());
  EXPECT_FALSE(IsProgressCancelled(plain));
  CloseProgressWindow(plain);

  // The book's windows can be stopped: a click queued while the work runs is seen at the next
  // progress step, which handles the window's waiting messages.
  CProgressDlg* window = ui->OpenProgressWindow(L"Copying", parent.hwnd);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->button.IsWindowVisible());
  ui->SetProgressPosition(window, 3, 22);
  EXPECT_FALSE(ui->IsProgressCancelled(window));
  PostCancelClick(window);
  ui->SetProgressPosition(window, 4, 22);
  EXPECT_EQ(window->bar.GetPos(), 18);
  EXPECT_TRUE(ui->IsProgressCancelled(window));
  ui->CloseProgressWindow(window);

  // A real click on the button, and the Close caption of a download that goes on behind the
  // window: the click only puts the window away.
  window = ui->OpenProgressWindow(L"Downloading", parent.hwnd);
  ASSERT_NE(window, nullptr);
  ui->ShowCloseButton(window, L"Close");
  wchar_t caption[32] = {};
  GetWindowTextW(window->button.m_hWnd, caption, 32);
  EXPECT_STREQ(caption, L"Close");
  SendMessageW(window->button.m_hWnd, BM_CLICK, 0, 0);
  EXPECT_TRUE(window->cancelled);
  EXPECT_FALSE(window->IsWindowVisible());
  ui->ShowProgressWindow(window);
  EXPECT_TRUE(window->IsWindowVisible());
  ui->CloseProgressWindow(window);
}

// Polls while this thread stays busy (it handles no message, as the interface thread during an
// open): true once done() holds, false after ten seconds.
template <class Done>
bool WithinTenSeconds(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    Sleep(10);
  }
  return done();
}

std::wstring TextOf(HWND window) {
  wchar_t text[128] = {};
  if (window) GetWindowTextW(window, text, 128);
  return text;
}

TEST(ReaderDeferredProgressWindow, QuickWorkShowsNoWindow) {
  Parent parent;
  {
    CDeferredProgressWindow progress(CWnd::FromHandle(parent.hwnd), L"Quick open", 60000);
    progress.SetMessage(L"[book.pdf]");
    progress.SetPosition(40, 100);
    EXPECT_EQ(progress.Window(), nullptr);
  }  // ends long before its delay: no window, and the wait for its thread ends at once
  EXPECT_EQ(FindWindowW(nullptr, L"Quick open"), nullptr);
}

TEST(ReaderDeferredProgressWindow, SlowWorkShowsAndUpdatesTheWindowWhileItsOwnerIsBusy) {
  Parent parent;
  HWND shown = nullptr;
  {
    CDeferredProgressWindow progress(CWnd::FromHandle(parent.hwnd), L"Slow open", 50);
    progress.SetMessage(L"[book.pdf]");
    progress.SetPosition(10, 100);
    ASSERT_TRUE(WithinTenSeconds([&] { return (shown = progress.Window()) != nullptr; }));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(GetWindow(shown, GW_OWNER), parent.hwnd);
    EXPECT_EQ(TextOf(shown), L"Slow open");
    EXPECT_EQ(TextOf(GetDlgItem(shown, 1)), L"[book.pdf]");
    RECT r;
    GetWindowRect(shown, &r);
    EXPECT_NEAR((r.left + r.right) / 2, 500, 2);  // centred over the parent (100..900, 80..680)
    EXPECT_NEAR((r.top + r.bottom) / 2, 380, 2);
    // A step of the work reaches the bar while this thread is still busy.
    progress.SetPosition(40, 100);
    HWND bar = GetDlgItem(shown, 3);
    EXPECT_TRUE(WithinTenSeconds([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) == 40; }));
    progress.SetMessage(L"[other.pdf]");
    EXPECT_TRUE(WithinTenSeconds([&] { return TextOf(GetDlgItem(shown, 1)) == L"[other.pdf]"; }));
  }
  EXPECT_FALSE(IsWindow(shown));
}

// A dialog of the work (a password asked for) disables the owner: the window does not come over
// it, but once it has gone.
TEST(ReaderDeferredProgressWindow, WaitsWhileItsOwnerIsDisabled) {
  Parent parent;
  EnableWindow(parent.hwnd, FALSE);
  CDeferredProgressWindow progress(CWnd::FromHandle(parent.hwnd), L"Open behind a dialog", 10);
  Sleep(500);
  EXPECT_EQ(progress.Window(), nullptr);
  EnableWindow(parent.hwnd, TRUE);
  EXPECT_TRUE(WithinTenSeconds([&] { return progress.Window() != nullptr; }));
}

TEST(ReaderProgressWindow, KeepsToItsAnchor) {
  Parent parent;  // 100, 80 to 900, 680
  BookUiServices* ui = GetReaderBookManagerFactory()->GetUiServices();
  struct Case {
    ProgressAnchor horizontal, vertical;
    int left, top;  // -1: centred
  } cases[] = {{kAnchorStart, kAnchorEnd, 100, -2},
               {kAnchorCentre, kAnchorCentre, -1, -1},
               {kAnchorEnd, kAnchorStart, -3, 80}};
  for (const Case& c : cases) {
    CProgressDlg* window = ui->OpenProgressWindow(L"", nullptr);
    ASSERT_NE(window, nullptr);
    ui->AnchorProgressWindow(window, parent.hwnd, c.horizontal, c.vertical);
    const RECT r = WindowRect(window);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int left = c.left == -1 ? 100 + (800 - width) / 2 : c.left == -3 ? 900 - width : c.left;
    const int top = c.top == -1 ? 80 + (600 - height) / 2 : c.top == -2 ? 680 - height : c.top;
    EXPECT_EQ(r.left, left) << c.horizontal;
    EXPECT_EQ(r.top, top) << c.vertical;
    ui->CloseProgressWindow(window);
  }
}

namespace {

struct RunJob {
  HWND parent;
  bool parentEnabled = true;
  bool click = false;
  CProgressDlg* seen = nullptr;
};

int Worker(void* job, CProgressDlg* window) {
  auto* run = static_cast<RunJob*>(job);
  run->seen = window;
  run->parentEnabled = IsWindowEnabled(run->parent) != FALSE;
  if (run->click) {
    PostCancelClick(window);
    SetProgressPosition(window, 50, 100);
    return IsProgressCancelled(window) ? 7 : 0;
  }
  return 42;
}

}  // namespace

TEST(ReaderProgressWindow, TheModalRunDisablesItsParentAndAnswersTheWorkersResultOrCancel) {
  Parent parent;
  BookUiServices* ui = GetReaderBookManagerFactory()->GetUiServices();
  RunJob done{parent.hwnd};
  EXPECT_EQ(ui->RunProgressDialog(L"Downloading", Worker, &done, parent.hwnd), 42);
  EXPECT_NE(done.seen, nullptr);
  EXPECT_FALSE(done.parentEnabled);
  EXPECT_TRUE(IsWindowEnabled(parent.hwnd));

  RunJob cancelled{parent.hwnd};
  cancelled.click = true;
  EXPECT_EQ(ui->RunProgressDialog(L"Downloading", Worker, &cancelled, parent.hwnd), -1);
  EXPECT_TRUE(IsWindowEnabled(parent.hwnd));
}

// Without the program's factory a book has no progress window, and a selection of more than
// 21 pages, which is read only when copied, copied nothing.
TEST(ReaderBookServices, ABookOfTheProgramCopiesALongSelectionThroughTheWindow) {
  FixturePage page;
  page.resources = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  std::vector<FixturePage> pages;
  for (int n = 1; n <= 22; ++n) {
    page.content = "BT /F1 20 Tf 20 100 Td (Page" + std::to_string(n) + " text) Tj ET";
    pages.push_back(page);
  }
  TestTempDir folder;
  const std::string path = folder.path() + "/long.pdf";
  const std::string bytes = bookPdf(pages);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  BookManagerFactory* previous = GetBookManagerFactory();
  SetBookManagerFactory(GetReaderBookManagerFactory());
  {
    std::unique_ptr<CPDFBook> book(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    ASSERT_EQ(book->Open(CString(wideText(path).c_str())), 1);
    EXPECT_EQ(book->SelectText({1, 0, 0}, {22, kPageEnd, kPageEnd}, 1), 1);  // kept as its ends
    EXPECT_GT(book->CopySelectedText(), 0);
    const std::wstring clip = Clipboard();
    for (int n = 1; n <= 22; ++n)
      EXPECT_NE(clip.find(L"Page" + std::to_wstring(n) + L" text"), std::wstring::npos) << n;
    EXPECT_EQ(clip.find(L"Page22 text"), clip.rfind(L"\r\n\r\n") + 4);
    book->Close(false);
  }
  SetBookManagerFactory(previous);
}

// The program's factory gives every book a form-field model: a book of the program exports the
// values its form holds and takes in the values an FDF file gives.
TEST(ReaderBookServices, ABookOfTheProgramExchangesItsFormValues) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>");
  f.object(4,
           "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (name) /V (Kim) /Rect [10 150 150 170] "
           "/DA (/Helv 10 Tf 0 g) >>");
  f.object(5, "<< /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >>");
  TestTempDir folder;
  const std::string path = folder.path() + "/form.pdf";
  const std::string bytes = f.finishClassic("/Root 1 0 R");
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string incoming = folder.path() + "/in.fdf", outgoing = folder.path() + "/out.fdf";
  {
    XQzFDFWriter fdf(nullptr);
    ASSERT_EQ(fdf.setFieldValue(L"name", L"Lee"), 1);
    ASSERT_EQ(fdf.saveAs(incoming.c_str()), 0);
  }
  auto readAll = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };

  BookManagerFactory* previous = GetBookManagerFactory();
  SetBookManagerFactory(GetReaderBookManagerFactory());
  {
    std::unique_ptr<CPDFBook> book(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    ASSERT_EQ(book->Open(CString(wideText(path).c_str())), 1);
    ASSERT_EQ(book->ExportFormFdf(CString(wideText(outgoing).c_str())), 1);
    EXPECT_NE(readAll(outgoing).find("(Kim)"), std::string::npos);
    EXPECT_EQ(book->ImportFormFdf(CString(wideText(incoming).c_str())), 1);
    ASSERT_EQ(book->ExportFormFdf(CString(wideText(outgoing).c_str())), 1);
    EXPECT_NE(readAll(outgoing).find("(Lee)"), std::string::npos);
    book->Close(false);
  }
  SetBookManagerFactory(previous);
}

// The program's factory gives every book a classroom-test manager: the test fields are scanned
// when the book opens, and a "tavrotest:" submit action scores the group into its score field.
TEST(ReaderBookServices, ABookOfTheProgramScoresItsTests) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 6 0 R 7 0 R 8 0 R] >>");
  f.object(4,
           "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Btn /T (TAVROTEST_1.Q) /TAVROTEST_TYPE /Text "
           "/AS /Off /AP << /N << /dog 9 0 R /Off 9 0 R >> >> /Rect [10 150 30 170] >>");
  f.object(5, "<< /Fields [4 0 R 6 0 R 7 0 R] /DA (/Helv 10 Tf 0 g) >>");
  f.object(6,
           "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (TAVROTEST_1.A) /V (Dog) "
           "/Rect [40 150 150 170] >>");
  f.object(
      7, "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (TAVROTEST_.SCORE) /Rect [10 100 150 120] >>");
  f.object(8,
           "<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /A << /S /SubmitForm /F << /FS /URL /F "
           "(tavrotest:TAVROTEST_) >> >> >>");
  f.stream(9, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  TestTempDir folder;
  const std::string path = folder.path() + "/quiz.pdf";
  const std::string bytes = f.finishClassic("/Root 1 0 R");
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  BookManagerFactory* previous = GetBookManagerFactory();
  SetBookManagerFactory(GetReaderBookManagerFactory());
  {
    std::unique_ptr<CPDFBook> book(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    ASSERT_EQ(book->Open(CString(wideText(path).c_str())), 1);
    ASSERT_NE(book->GetTestManager(), nullptr);
    // The link's submit action, as a click on it runs it.
    ScopedObject link, submit;
    book->GetPDFDoc()->getXRef()->fetch(8, 0, &link);
    ASSERT_TRUE(link.isDict());
    link.getDict()->lookup("A", &submit);
    std::unique_ptr<LinkAction> action(LinkAction::parse(book->GetPDFDoc(), &submit, nullptr, nullptr, 1));
    ASSERT_TRUE(action && action->isOk());
    book->ExecuteAction(action.get(), nullptr, nullptr, nullptr);
    CFormFieldModel* model = book->GetFormModel();
    std::unique_ptr<ByteString> score(model->GetFieldValue(model->FindFieldByName(L"TAVROTEST_.SCORE")));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(std::string(score->data, (size_t)score->length), "1/1  (1/1)");
    EXPECT_TRUE(book->IsModified());
    book->Close(false);
  }
  SetBookManagerFactory(previous);
}

// The program's factory hands books the media player manager: a book arms its start gate, and a
// rendition's embedded clip is prepared into the folder the book names.
TEST(ReaderBookServices, BooksReachTheMediaPlayers) {
  BookManagerFactory* previous = GetBookManagerFactory();
  SetBookManagerFactory(GetReaderBookManagerFactory());
  BookMediaPlayers* players = GetReaderBookManagerFactory()->GetMediaPlayers();
  ASSERT_NE(players, nullptr);
  { std::unique_ptr<CPDFBook> book(CPDFBook::Create()); }
  EXPECT_EQ(MediaPlayerManager::StartState(), 3);

  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  f.object(
      4,
      "<< /S /Rendition /OP 0 /AN 3 0 R /R << /S /MR /C << /S /MCD /CT (video/mp4) /D << /Type /Filespec "
      "/EF << /F 5 0 R >> >> /P << /TF (TEMPACCESS) >> >> >> >>");
  f.object(5, streamObject("/Type /EmbeddedFile", "clip bytes"));
  TestTempDir folder;
  const std::string path = folder.path() + "/clip.pdf";
  const std::string bytes = f.finishClassic("/Root 1 0 R");
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  PdfObject action, ref;
  doc.getXRef()->fetch(4, 0, &action);
  ref.makeRef(4, 0);
  std::unique_ptr<LinkAction> media(LinkAction::parse(&doc, &action, &ref, nullptr, 1));
  action.release();
  ASSERT_NE(media, nullptr);
  std::wstring clips = wideText(folder.path());
  for (wchar_t& c : clips)
    if (c == L'/') c = L'\\';
  players->PrepareLinkMedia(static_cast<LinkMedia*>(media.get()), clips.c_str());
  const std::string played = static_cast<LinkMedia*>(media.get())->getPlayParams()->filePath;
  EXPECT_EQ(played.size() > 8 ? played.substr(played.size() - 8) : played, ".tmp.mp4");
  std::ifstream in(wideText(played).c_str(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "clip bytes");
  SetBookManagerFactory(previous);
}
