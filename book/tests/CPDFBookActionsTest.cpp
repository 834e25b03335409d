// Action execution with a host window that records every code and value and a launcher that
// records what would have been started: the codes of each kind, Next chains, remote go-to and
// launch targets, web addresses, annotation flags and layers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookLauncher.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MultimediaFile.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "platform/mfc/base/StringConversion.h"
#include "platform/mfc/window/CWinApp.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// The child process inherits this variable from the test that starts it. Its presence alone tells
// the second instance to record its command line instead of running tests, so it must be set only
// while that start is under way.
const wchar_t kRecordCommandLine[] = L"KAVIRO_RECORD_COMMAND_LINE";

// Started again by a remote go-to that asks for a new window, this program writes the command
// line it got into the file the variable names, for the test that started it, and ends.
[[maybe_unused]] const bool g_recordsItsCommandLine = [] {
  wchar_t path[MAX_PATH];
  // The call returns 0 when the variable is not set and the needed size when the buffer is too
  // small. Both cases let the program go on to its tests as usual.
  DWORD n = GetEnvironmentVariableW(kRecordCommandLine, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  // The text goes into a neighbouring .part file first, because the waiting test polls the final
  // name and would otherwise read a half-written line.
  std::wstring part = std::wstring(path) + L".part";
  HANDLE file =
      CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    LPCWSTR line = GetCommandLineW();
    DWORD written = 0;
    // The raw UTF-16 units are written without a terminator or byte order mark, so the reader gets
    // the length by dividing the byte count by sizeof(wchar_t).
    WriteFile(file, line, (DWORD)(wcslen(line) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    // The move makes the whole file appear under its final name in one step.
    MoveFileExW(part.c_str(), path, MOVEFILE_REPLACE_EXISTING);
  }
  // This runs while globals are initialized, before main, so no test runs in the second process.
  // It also ends there when the record file could not be created.
  ExitProcess(0);
}();

// Each entry is the wParam (the code) and the lParam (its value) of one notification, in order of
// arrival.
typedef std::vector<std::pair<WPARAM, LPARAM>> Codes;
// Codes that arrive while pump() is not running were sent directly and land in g_sent. Those
// dispatched inside pump() land in g_posted.
Codes g_sent, g_posted;
bool g_pumping = false;
// What the host window returns for a code. A code without an entry is answered with 0, so a test
// enters only the answers that matter to it.
std::map<WPARAM, LRESULT> g_answers;
// The book whose host the recording windows stand for: they answer the open-file list's
// question for it as the view does.
CPDFBook* g_hostBook = nullptr;

// Stands in for the viewer's main window. It sorts each notification into g_sent or g_posted by
// g_pumping and then answers it from g_answers.
LRESULT CALLBACK RecordingHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // This question is answered before the recording below, so looking for the window that shows a
  // file adds nothing to the code lists the tests compare.
  if (message == CPDFBook::OpenFileQueryMessage())
    return g_hostBook && g_hostBook->ShowsFile(static_cast<DWORD>(wParam)) ? 1 : 0;
  if (message == kBookNotifyMessage) {
    // Scroll position queries are answered with 0 and left out of the record. The tests compare
    // whole code lists, and these queries would otherwise turn up in them.
    if (wParam == kBookQueryScrollX || wParam == kBookQueryScrollY) return 0;
    (g_pumping ? g_posted : g_sent).push_back({wParam, lParam});
    auto answer = g_answers.find(wParam);
    return answer == g_answers.end() ? 0 : answer->second;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Creates a host window that is never shown. Each call gives a new window, which the caller must
// destroy.
HWND MakeRecordingHost() {
  // A window class can be registered only once per process under one name, while this function
  // runs for each opened document and for the extra viewer windows.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordingHostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KaviroActionTestHost";
    RegisterClassW(&wc);
    registered = true;
  }
  return CreateWindowExW(0, L"KaviroActionTestHost", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Posted codes arrive through the queue.
void pump() {
  MSG msg;
  // The flag is true just for the loop, so what the window procedure receives meanwhile counts as
  // posted. A null window in PeekMessageW takes messages for all windows of this thread.
  g_pumping = true;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  g_pumping = false;
}

// Keeps each start request in `opened` instead of carrying it out, so tests can compare the
// program and its arguments without running anything.
class RecordingLauncher : public BookLauncher {
public:
  INT_PTR Open(LPCWSTR file, LPCWSTR parameters) override {
    // Absent parameters are kept as an empty string, since a std::wstring cannot be built from a
    // null pointer.
    opened.push_back({file, parameters ? parameters : L""});
    return 42;
  }
  // A window set in otherViewer wins; without one the real search of the base class runs. The
  // remote go-to test uses both ways, one after the other.
  HWND FindViewerWindow(LPCWSTR path) override {
    return otherViewer ? otherViewer : BookLauncher::FindViewerWindow(path);
  }
  std::vector<std::pair<std::wstring, std::wstring>> opened;
  HWND otherViewer = nullptr;
};

// Answers message boxes without showing them: the prompt is kept and `answer` returned, so a test
// can play the user who says yes or no.
class AnsweringApp : public CWinApp {
public:
  AnsweringApp() : CWinApp(L"Kaviro Action Tests") {}
  int DoMessageBox(LPCWSTR prompt, UINT, UINT) override {
    prompts.push_back(prompt);
    return answer;
  }
  std::vector<std::wstring> prompts;
  int answer = IDYES;
};

// An annotation editor that knows only flags, stored by object number with the generation ignored.
// Its write counter lets a test tell an unchanged annotation from one written again with the same
// value.
class RecordingEditor : public BookAnnotEditor {
public:
  int Bind(PdfDocument*, XPDUpdater*) override { return 1; }
  void Unbind() override {}
  void SetAuthor(const char*, int) override {}
  int CountAllAnnots() override { return 0; }
  int LockPage(int) override { return 0; }
  int UnlockPage() override { return 1; }
  // Reading an unknown object creates an entry of 0, so an annotation that the test has not set up
  // counts as having no flags.
  int GetAnnotFlagsByRef(int num, int) override { return flags[num]; }
  int SetAnnotFlagsByRef(int num, int, int value) override {
    flags[num] = value;
    ++writes;
    return 1;
  }
  void ClearChanges() override {}
  std::map<int, int> flags;
  int writes = 0;
};

// Fields a, b and c, each with a value until it is emptied.
class RecordingFields : public CFormFieldModel {
public:
  void Bind(BookAnnotEditor*, XTavroWriter*) override {}
  void Unbind() override {}
  void Load(PdfDocument*, XPDUpdater*) override {}
  int GetFieldCount() override { return (int)values.size(); }
  void DeleteFieldList() override {}
  CFormField* GetField(int index) override { return field(index); }
  // Names are compared exactly, and null means that no field has the name.
  CFormField* FindFieldByName(LPCWSTR name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return field((int)i);
    return nullptr;
  }
  CString GetFieldName(CFormField* f) override { return f ? CString(names[index(f)].c_str()) : CString(); }
  int SetFieldValue(CFormField* f, LPCWSTR value) override {
    std::wstring& v = values[index(f)];
    // An unchanged value answers 0. The reset test depends on this: resetting a field that is
    // already empty must not be announced.
    if (v == value) return 0;
    v = value;
    return 1;
  }
  // Field b has one widget: the Square, object 7 on page 1.
  int GetWidgetCount(CFormField* f) override { return index(f) == 1 ? 1 : 0; }
  int GetWidgetPage(CFormField*, int) override { return 1; }
  int GetWidgetRef(CFormField*, int, int* gen) override {
    *gen = 0;
    // Object 7 is the Square that open() puts on page 1, so hiding field b shows up in the
    // editor's flags[7].
    return 7;
  }
  // A field handle is just its index plus one, cast to a pointer: index 0 becomes 1, so the first
  // field is not taken for null. The handle points to no object and must never be dereferenced.
  CFormField* field(int i) { return reinterpret_cast<CFormField*>((intptr_t)(i + 1)); }
  // Undoes field(). The handle must not be null, because 0 - 1 would become a huge index;
  // GetFieldName therefore tests for null first.
  size_t index(CFormField* f) { return (size_t)(reinterpret_cast<intptr_t>(f) - 1); }
  // Names and values belong together by position, so both lists must stay the same length.
  std::vector<std::wstring> names = {L"a", L"b", L"c"};
  std::vector<std::wstring> values = {L"1", L"2", L"3"};
};

// Opens a generated four-page PDF in a real book whose host, launcher, message boxes and, where
// needed, editor and form model are recorders. A test calls open() with its actions, executes them
// by index with run() and then compares the recorded codes and state.
class BookActions : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    g_viewerPreferences.DeviceResolution = 72;
    // The records are globals and outlive a test, so what an earlier one left must go.
    g_sent.clear();
    g_posted.clear();
    g_answers.clear();
    SetBookLauncher(&launcher);
    book = CPDFBook::Create();
    g_hostBook = book;
  }
  void TearDown() override {
    // The launcher is a member of the fixture, so it is taken out of its global place before it is
    // destroyed.
    SetBookLauncher(nullptr);
    // Cleared before the delete, so that a host window asked about open files from then on does
    // not reach into a deleted book.
    g_hostBook = nullptr;
    delete book;
    // The window goes after the book that refers to it. It is null when a test never called open()
    // or when opening failed.
    if (host) DestroyWindow(host);
  }
  // Page 1's Annots are links with the given /A entries (objects from 8 on), then the extra
  // objects; 4 pages. The document lies in `folder` of the temporary folder.
  void open(const std::vector<std::string>& actions, const std::vector<std::string>& extra = {},
            const std::string& catalogExtra = "", const std::string& folder = "books") {
    // Object 7, the Square, comes first in Annots and the links follow. Two actions give "7 0 R 8
    // 0 R 9 0 R ".
    std::string annots = "7 0 R ";
    int first = 8;
    for (size_t i = 0; i < actions.size(); ++i) annots += std::to_string(first + (int)i) + " 0 R ";
    // An object's number is its place in this list counted from 1, so the seven fixed entries are
    // objects 1 to 7. Extra objects start at 8 plus the number of actions: with one action, the
    // first extra object is 9.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + annots + "] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] >>"};
    for (const std::string& a : actions)
      objects.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A " + a + " >>");
    for (const std::string& e : extra) objects.push_back(e);
    // The folder must exist before the PDF is written into it. The result is ignored because it
    // may already be there.
    CreateDirectoryW(wideText(dir.path() + "/" + folder).c_str(), nullptr);
    path = dir.write(folder + "/one.pdf", makePdf(objects));
    ASSERT_EQ(book->Open(wideText(path).c_str()), 1);
    // The page count is copied from the document before the first GoToPage.
    book->pageCount = book->pdf->GetPageCount();
    host = MakeRecordingHost();
    // The view gets the host window only now, after the document is open.
    Internals(book).view->host = host;
    Internals(book).viewMode = kViewModeSingle;
    book->GoToPage(1, false);
    // Drops the codes that going to page 1 sent, so a test sees only those of its own actions.
    g_sent.clear();
  }
  // The index counts links only, from 0 in the order given to open(). The Square stands first in
  // Annots but is no link, so it does not shift the numbers.
  LinkAction* action(int index) { return book->GetPageLinks(1)->getLink(index)->getAction(); }
  // Executes one action and then empties the message queue, so sent and posted codes are both in
  // place when it returns. The result is the book's count of handled actions: 0 for several kinds
  // that do send a code, and more than 1 for a chain.
  int run(int index) {
    int handled = book->ExecuteAction(action(index), nullptr, nullptr, nullptr);
    pump();
    return handled;
  }
  std::vector<WPARAM> sentCodes() {
    std::vector<WPARAM> codes;
    for (auto& c : g_sent) codes.push_back(c.first);
    return codes;
  }

  AnsweringApp app;
  RecordingLauncher launcher;
  TestTempDir dir;
  std::string path;
  CPDFBook* book = nullptr;
  HWND host = nullptr;
};

TEST_F(BookActions, EachKindSendsItsCodes) {
  // In a PDF rendition action /OP 1, 2 and 3 mean stop, pause and resume. The script strings carry
  // the same kind of command as text, and their parentheses are escaped because parentheses also
  // delimit a PDF string.
  open({"<< /S /GoTo /D [4 0 R /Fit] >>", "<< /S /Rendition /OP 1 /AN 7 0 R >>",
        "<< /S /Rendition /OP 2 /AN 7 0 R >>", "<< /S /Rendition /OP 3 /AN 7 0 R >>",
        "<< /S /Rendition /AN 7 0 R /JS (Tavro_MediaSetRate\\(150\\)) >>",
        "<< /S /Rendition /AN 7 0 R /JS (Tavro_MediaSetRate\\(100\\)) >>",
        "<< /S /Rendition /AN 7 0 R /JS (Tavro_MediaSetRate\\(50\\)) >>", "<< /S /Named /N /NoSuchName >>"});
  book->annotEditor = new RecordingEditor;
  // The handled count and the codes are independent: the go-to answers 1, while the renditions
  // send a code and still answer 0. The rates 150, 100 and 50 give three different codes, for
  // faster than, equal to and slower than normal.
  struct Case {
    int index;
    int handled;
    std::vector<WPARAM> codes;
  } cases[] = {{0, 1, {10}},  {1, 0, {251}}, {2, 0, {253}}, {3, 0, {252}},
               {4, 0, {196}}, {5, 0, {195}}, {6, 0, {194}}, {7, 0, {23}}};
  for (const Case& c : cases) {
    g_sent.clear();
    EXPECT_EQ(run(c.index), c.handled) << c.index;
    EXPECT_EQ(sentCodes(), c.codes) << c.index;
  }
}

TEST_F(BookActions, NamedActionsMoveTheViewAndUnknownNamesAskTheHostThenTheDestinations) {
  // /Chapter exists only in the catalog's /Dests, so the last action finds its page there and not
  // among the known names.
  open({"<< /S /Named /N /NextPage >>", "<< /S /Named /N /LastPage >>", "<< /S /Named /N /TwoColumns >>",
        "<< /S /Named /N /Chapter >>"},
       {}, "/Dests << /Chapter [5 0 R /Fit] >>");
  // The steps build on each other: from page 1 the first action leads to page 2, the next to the
  // last page, 4.
  EXPECT_EQ(run(0), 1);
  EXPECT_EQ(Internals(book).currentPage, 2);
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(Internals(book).currentPage, 4);
  EXPECT_EQ(run(2), 1);
  EXPECT_EQ(Internals(book).viewMode, kViewModeTwoColumns);
  // Player mode: code 23 first; the host answering 0 leaves it to the destination (code 10).
  g_sent.clear();
  ASSERT_EQ(book->mode, CString(kBookModeText));
  EXPECT_EQ(run(3), 1);
  EXPECT_EQ(sentCodes(), (std::vector<WPARAM>{23, 10}));
  g_sent.clear();
  // With a non-zero answer to 23 the host has taken the name, so the destination is not tried and
  // no 10 follows.
  g_answers[23] = 1;
  EXPECT_EQ(run(3), 1);
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{23});
}

TEST_F(BookActions, NextChainsRunEachActionOnceInOrderAndLongChainsEnd) {
  // 9 names itself as Next; 10 has a Next array of two actions; 11 starts a chain of 100,000.
  std::vector<std::string> extra = {
      "<< /S /GoTo /D [3 0 R /Fit] /Next 9 0 R >>",
      "<< /S /GoTo /D [4 0 R /Fit] /Next [<< /S /GoTo /D [5 0 R /Fit] >> 9 0 R] >>",
      "<< /S /Named /N /NextPage /Next 12 0 R >>"};
  // The only link is object 8, so the extras are numbered from 9 and the loop's first object is
  // 12, whose Next is 13. The last one, i = 99999, is object 100011 and names 100012, which does
  // not exist, so the chain ends there.
  for (int i = 0; i < 100000; ++i)
    extra.push_back("<< /S /Named /N /FirstPage /Next " + std::to_string(13 + i) + " 0 R >>");
  open({"<< /S /GoTo /D [3 0 R /Fit] /Next 10 0 R >>"}, extra);
  // The link's own action, then 10, then 10's array: page 3's go-to and 9; 9's Next (9 again) is
  // skipped.
  EXPECT_EQ(run(0), 4);
  // One code 10 for each of the four go-to actions. A second round through object 9 would add a
  // fifth.
  EXPECT_EQ(sentCodes(), (std::vector<WPARAM>{10, 10, 10, 10}));
  LinkAction* self = nullptr;
  {
    PdfObject dict, ref;
    // The action is parsed together with its own reference, because its /Next names that same
    // object 9.
    ref.makeRef(9, 0);
    book->GetPDFDoc()->getXRef()->fetch(9, 0, &dict);
    self = LinkAction::parse(book->GetPDFDoc(), &dict, &ref, nullptr, 0);
    dict.release();
  }
  ASSERT_NE(self, nullptr);
  g_sent.clear();
  // The action runs once and its Next, which is itself, is skipped, so both the count and the
  // number of codes are 1.
  EXPECT_EQ(book->ExecuteAction(self, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(g_sent.size(), 1u);
  // Actions parsed by the test itself belong to it and not to the page's links, so it deletes
  // them.
  delete self;
  LinkAction* longChain = nullptr;
  {
    PdfObject dict, ref;
    ref.makeRef(11, 0);
    book->GetPDFDoc()->getXRef()->fetch(11, 0, &dict);
    longChain = LinkAction::parse(book->GetPDFDoc(), &dict, &ref, nullptr, 0);
    dict.release();
  }
  ASSERT_NE(longChain, nullptr);
  // Only more than one is asked for, so the book may stop at a limit of its own. What matters is
  // that 100,000 linked actions neither hang nor crash the call.
  EXPECT_GT(book->ExecuteAction(longChain, nullptr, nullptr, nullptr), 1);
  delete longChain;
}

TEST_F(BookActions, ARemoteGoToQueuesThePdfBesideTheDocumentOrStartsTheViewer) {
  open({"<< /S /GoToR /F (chapter2.pdf) /D [2 /Fit] /NewWindow false >>",
        "<< /S /GoToR /F (chapter2.pdf) /D [2 /Fit] /NewWindow true >>",
        "<< /S /GoToR /F (missing.pdf) /D [2 /Fit] >>", "<< /S /GoToR /F (small.pdf) /D [2 /Fit] >>",
        "<< /S /GoToR /F (folder.pdf) /D [2 /Fit] >>",
        "<< /S /GoToR /F (a\"b.pdf) /D [2 /Fit] /NewWindow true >>"});
  // This file need not open as a document: these tests only queue its path or hand it to a
  // launcher. It just has to be larger than small.pdf, which is nothing but a nine-byte header
  // line.
  dir.write("books/chapter2.pdf", makePdf({"<< /Type /Catalog >>"}));
  dir.write("books/small.pdf", "%PDF-1.4\n");
  CreateDirectoryW(wideText(dir.path() + "/books/folder.pdf").c_str(), nullptr);
  wchar_t full[MAX_PATH];
  // dir.path() is joined with forward slashes here, while the book's paths are compared in the
  // full form that Windows gives.
  GetFullPathNameW(wideText(dir.path() + "/books/chapter2.pdf").c_str(), MAX_PATH, full, nullptr);
  EXPECT_EQ(run(0), 1);
  EXPECT_EQ(std::wstring((LPCWSTR)Internals(book).pendingPath), std::wstring(full));
  // Remote destinations count pages from 0: [2 /Fit] is the third page.
  EXPECT_EQ(g_posted, (Codes{{514, 3}}));
  // Missing, too small or a folder: nothing, still handled.
  Internals(book).pendingPath.Empty();
  g_posted.clear();
  // Indices 2, 3 and 4 are the missing file, the too small one and the folder.
  for (int i : {2, 3, 4}) {
    EXPECT_EQ(run(i), 1) << i;
    EXPECT_TRUE(Internals(book).pendingPath.IsEmpty()) << i;
  }
  EXPECT_TRUE(g_posted.empty());
  // A new window: the viewer starts itself with the quoted path and the page.
  EXPECT_EQ(run(1), 1);
  ASSERT_EQ(launcher.opened.size(), 1u);
  wchar_t program[MAX_PATH];
  // The expected program is the running executable, which here is the test program itself.
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  EXPECT_EQ(launcher.opened[0].first, std::wstring(program));
  EXPECT_EQ(launcher.opened[0].second, L"\"" + std::wstring(full) + L"\" /page:3");
  // Through the shell: the program, started again, gets the path and the page.
  {
    const std::wstring record = wideText(dir.path() + "/command-line.txt");
    // Set just before the real start and removed right after it, so only the process started in
    // between goes into recording mode.
    SetEnvironmentVariableW(kRecordCommandLine, record.c_str());
    // Without the recorder the book uses its real launcher, so a second process really starts.
    SetBookLauncher(nullptr);
    EXPECT_EQ(run(1), 1);
    SetBookLauncher(&launcher);
    SetEnvironmentVariableW(kRecordCommandLine, nullptr);
    std::wstring line;
    // Polls up to 300 times with 50 ms between, which is 15 s. Until the child has moved its file
    // into place the stream reads nothing and the line stays empty.
    for (int waited = 0; waited < 300 && line.empty(); ++waited) {
      std::ifstream in(dir.path() + "/command-line.txt", std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      line.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
      if (line.empty()) Sleep(50);
    }
    const std::wstring tail = L" \"" + std::wstring(full) + L"\" /page:3";
    // This has to stop the test on failure: with a shorter line the subtraction below would wrap
    // round, as sizes are unsigned.
    ASSERT_GE(line.size(), tail.size()) << "the program did not start again within 15 s";
    // Only the end is compared, because the form in which the program's own path is written at the
    // start is left open.
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  }
  // Another viewer that shows the file and answers 48 takes it.
  HWND other = MakeRecordingHost();
  launcher.otherViewer = other;
  // The code doubles as the answer that means "taken"; the default answer of 0 would not say so.
  g_answers[48] = 48;
  g_sent.clear();
  EXPECT_EQ(run(1), 1);
  // Still the one entry from the first new-window run. The start through the shell went past the
  // recorder, and this run started nothing.
  EXPECT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{48});
  DestroyWindow(other);
  launcher.otherViewer = nullptr;
  // So does the window the open-file list names for the file.
  book->RegisterWindowForFile(full);
  g_sent.clear();
  // With otherViewer null again the base class searches. The host window answers its question
  // through g_hostBook, so the book's own host receives code 48.
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{48});
  // A quote in the file name would end the quoted argument: nothing starts.
  EXPECT_EQ(run(5), 1);
  EXPECT_EQ(launcher.opened.size(), 1u);
}

TEST_F(BookActions, ALaunchStartsTheTargetOnTheDocumentsDriveOnlyAfterTheWarning) {
  open({"<< /S /Launch /F (/tools/run.exe) >>", "<< /S /URI /URI (http://example.org/) >>",
        "<< /S /URI /URI (file:///C:/tools/run.exe) >>", "<< /S /URI /URI () >>"},
       {}, "", "docs");
  g_answers[23] = 0;
  // The first two characters of the document's path, such as "C:". The launch target names no
  // drive and must end up on this one.
  std::wstring drive = std::wstring(wideText(path)).substr(0, 2);
  app.answer = IDNO;
  // Refusing the warning still counts as handled, but nothing is started.
  EXPECT_EQ(run(0), 1);
  EXPECT_TRUE(launcher.opened.empty());
  ASSERT_EQ(app.prompts.size(), 1u);
  // The prompt shows the target as the document writes it, not the path it is resolved to.
  EXPECT_NE(app.prompts[0].find(L"\"/tools/run.exe\""), std::wstring::npos);
  EXPECT_EQ(app.prompts[0].find(L"This is set to run the application file"), 0u);
  app.answer = IDYES;
  EXPECT_EQ(run(0), 1);
  ASSERT_EQ(launcher.opened.size(), 1u);
  // The drive is put in front and the slashes are turned, so on drive C: the target becomes
  // C:\tools\run.exe.
  EXPECT_EQ(launcher.opened[0].first, drive + L"\\tools\\run.exe");
  // Web addresses open without asking; a file address asks first.
  app.prompts.clear();
  EXPECT_EQ(run(1), 1);
  EXPECT_TRUE(app.prompts.empty());
  EXPECT_EQ(launcher.opened.back().first, L"http://example.org/");
  app.answer = IDNO;
  EXPECT_EQ(run(2), 1);
  EXPECT_EQ(app.prompts.size(), 1u);
  // The two entries are the program and the web page; the refused file address added none.
  EXPECT_EQ(launcher.opened.size(), 2u);
  // An empty address is the one case here that counts as not handled.
  EXPECT_EQ(run(3), 0);
  EXPECT_EQ(launcher.opened.size(), 2u);
}

TEST_F(BookActions, MediaCommandsSendTheirCodesAndHidingChangesOnlyAShownAnnotation) {
  // Wraps a command name in a RichMediaExecute action whose target is always the Square, object 7.
  auto command = [](const char* name) {
    return std::string("<< /S /RichMediaExecute /CMD << /C (") + name + ") >> /TA 7 0 R >>";
  };
  open({command("multimedia_play"), command("multimedia_pause"), command("multimedia_close"),
        command("tavro_play_annot"), command("tavro_stop_annot"), command("tavro_hide_annot")});
  RecordingEditor* editor = new RecordingEditor;
  book->annotEditor = editor;
  // The generic commands and the program's own names lead to the same codes: both ways of playing
  // give 18, and closing and stopping both give 20.
  struct Case {
    int index;
    std::vector<WPARAM> codes;
  } cases[] = {{0, {18}}, {1, {253}}, {2, {20}}, {3, {18}}, {4, {20}}};
  for (const Case& c : cases) {
    g_sent.clear();
    EXPECT_EQ(run(c.index), 1) << c.index;
    EXPECT_EQ(sentCodes(), c.codes) << c.index;
  }
  // Already hidden: nothing written, nothing sent.
  editor->flags[7] = 2;
  g_sent.clear();
  // Value 2 is the PDF flag Hidden. The action counts as handled although there is nothing left to
  // do.
  EXPECT_EQ(run(5), 1);
  EXPECT_EQ(editor->writes, 0);
  EXPECT_TRUE(g_sent.empty());
  // Shown: hidden now, and its media stopped.
  editor->flags[7] = 4;
  EXPECT_EQ(run(5), 1);
  // Hidden is added to the flags that were there: 4 | 2 = 6, so the Print flag, 4, survives.
  EXPECT_EQ(editor->flags[7], 6);
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{20});
}

TEST_F(BookActions, ALayerSwitchSetsTheGroupsPostsAndRepaints) {
  // The single link is object 8, so the eleven empty objects fill 9 to 19 and the two groups get
  // the numbers 20 and 21 that the action and /OCProperties name.
  open({"<< /S /SetOCGState /State [/OFF 20 0 R /Toggle 21 0 R] >>"},
       {"<< >>", "<< >>", "<< >>", "<< >>", "<< >>", "<< >>", "<< >>", "<< >>", "<< >>", "<< >>", "<< >>",
        "<< /Type /OCG /Name (g1) >>", "<< /Type /OCG /Name (g2) >>"},  // 9 .. 21
       "/OCProperties << /OCGs [20 0 R 21 0 R] /D << /OFF [21 0 R] >> >>");
  OptionalContent* content = book->GetPDFDoc()->getOptContent();
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->findGroup(20, 0), nullptr);
  // Before the action group 20 is on, since nothing lists it as off, and group 21 is off through
  // the /OFF array.
  EXPECT_EQ(content->findGroup(20, 0)->state, 1);
  EXPECT_EQ(content->findGroup(21, 0)->state, 0);
  int revision = Internals(book).layerRevision;
  // The action answers 0 although both groups change.
  EXPECT_EQ(run(0), 0);
  // /OFF switches 20 off, and /Toggle turns 21 from off to on.
  EXPECT_EQ(content->findGroup(20, 0)->state, 0);
  EXPECT_EQ(content->findGroup(21, 0)->state, 1);
  EXPECT_EQ(g_posted, (Codes{{51, 0}}));
  // A new revision for the new states, in the page images' keys and the disk cache's alike.
  EXPECT_NE(Internals(book).layerRevision, revision);
  EXPECT_EQ(book->ViewState().layerRevision, Internals(book).layerRevision);
}

TEST_F(BookActions, AResetEmptiesTheListedFieldsOrWithFlagsOneEveryOtherField) {
  open({"<< /S /ResetForm /Fields [(a)] /Flags 1 >>", "<< /S /ResetForm /Fields [(b)] >>",
        "<< /S /ResetForm /Fields [(b)] >>"});
  RecordingFields* fields = new RecordingFields;
  Internals(book).formModel = fields;
  EXPECT_EQ(run(0), 0);
  // With /Flags 1 the list names the fields to spare, so a keeps its value while b and c are
  // emptied.
  EXPECT_EQ(fields->values, (std::vector<std::wstring>{L"1", L"", L""}));
  // One code announces the whole reset, although two fields changed.
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{212});
  EXPECT_EQ(Internals(book).modified, 1);
  // Puts the values back directly, so the next reset starts from full fields.
  fields->values = {L"1", L"2", L"3"};
  g_sent.clear();
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(fields->values, (std::vector<std::wstring>{L"1", L"", L"3"}));
  // Nothing left to empty: no code.
  g_sent.clear();
  // The same reset as index 1, but b is empty by now, so SetFieldValue answers 0.
  EXPECT_EQ(run(2), 0);
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(BookActions, AHideActionHidesAnnotationsAndTheWidgetsOfAField) {
  open({"<< /S /Hide /T 7 0 R >>", "<< /S /Hide /T 7 0 R /H false >>", "<< /S /Hide /T [(b)] >>"});
  RecordingEditor* editor = new RecordingEditor;
  book->annotEditor = editor;
  Internals(book).formModel = new RecordingFields;
  // Without /H a Hide action hides, so the flags go from 0 to 2.
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(editor->flags[7], 2);
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{20});
  EXPECT_EQ(Internals(book).modified, 1);
  g_sent.clear();
  // /H false clears the flag again, and showing an annotation sends nothing.
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(editor->flags[7], 0);
  EXPECT_TRUE(g_sent.empty());
  // A field's widgets: hidden, without stopping any media.
  EXPECT_EQ(run(2), 0);
  // The name b leads to field index 1, whose only widget is object 7, so the same flags entry
  // changes.
  EXPECT_EQ(editor->flags[7], 2);
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(BookActions, TriggersRunEachAnnotationsActionAndAQueuedDocumentOpens) {
  open({}, {}, "", "books");
  book->annotEditor = new RecordingEditor;
  // The Square (object 7) has no trigger: nothing runs.
  book->FireAnnotTriggers("PO", 1);
  // Neither an empty trigger name nor page 9 of a four-page document may run or break anything.
  book->FireAnnotTriggers("", 1);
  book->FireAnnotTriggers("PO", 9);
  EXPECT_TRUE(g_sent.empty());
  std::string second =
      dir.write("books/two.pdf",
                makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                         "/Annots [4 0 R] >>",
                         "<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] "
                         "/AA << /PO << /S /GoTo /D [3 0 R /Fit] >> >> >>"}));
  // Sets the path by hand, as a remote go-to without a new window would leave it.
  Internals(book).pendingPath = wideText(second).c_str();
  // The result is null even though the document opens. Success shows in the emptied path, code 513
  // and the new page count.
  EXPECT_EQ(book->OpenPendingDocument(1), nullptr);
  EXPECT_TRUE(Internals(book).pendingPath.IsEmpty());
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{513});
  book->pageCount = book->pdf->GetPageCount();
  EXPECT_EQ(book->pageCount, 1);
  g_sent.clear();
  book->FireAnnotTriggers("PO", 1);
  // The second document's Square has a /PO entry in its /AA, so the same call that did nothing
  // above now runs that go-to.
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{10});
}

namespace {

// The players' media preparation as it treats an embedded clip: its bytes go into a file named
// after the clip's order, whose path the play record keeps.
// Installed as the books' factory while it lives.
class ExtractingMedia : public BookMediaPlayers, public BookManagerFactory {
public:
  // Installs itself for its lifetime and remembers the factory it replaces, which the destructor
  // puts back.
  ExtractingMedia() : previous(GetBookManagerFactory()) { SetBookManagerFactory(this); }
  ~ExtractingMedia() override { SetBookManagerFactory(previous); }
  void ArmFirstPlay() override {}
  BookMediaPlayers* GetMediaPlayers() override { return this; }
  // Copies the embedded sound into a numbered file and stores that path in the play record, where
  // the test looks for it. Media without an embedded stream is counted but otherwise left alone.
  void PrepareLinkMedia(LinkMedia* media, LPCWSTR folder) override {
    // Counted before the early return, so it gives the number of calls rather than of files
    // written.
    ++prepared;
    MultimediaFile* file = media->getMediaFile();
    if (!file || !file->hasEmbeddedStream()) return;
    ByteString* type = file->getContentType();
    types.push_back(type ? std::string(type->data, (size_t)type->length) : "");
    Stream* stream = file->getStream()->getStream();
    // The stream must be reset before its first block can be read.
    stream->reset();
    std::string bytes;
    char block[4096];
    // Ends when a read gives no more bytes, or once 1 MiB has been collected, so a stream that
    // never ends cannot fill the memory.
    for (int n; (n = stream->readBlock(block, sizeof block)) > 0 && bytes.size() < (1u << 20);)
      bytes.append(block, (size_t)n);
    const std::wstring path = std::wstring(folder) + L"\\sound-" + std::to_wstring(prepared) + L".wav";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed on.
    std::ofstream(path.c_str(), std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    media->getPlayParams()->filePath = std::string(CW2A(path.c_str(), CP_UTF8));
    extracted.push_back(bytes);
  }
  BookManagerFactory* previous;
  int prepared = 0;
  std::vector<std::string> types, extracted;
};

}  // namespace

// A PDF sound's raw samples become a WAVE file before the players get it, once; the files go to
// the host, where Python's wave module and sox read their format.
TEST_F(BookActions, ARawSoundIsPlayedAsAWaveFileWrittenOnce) {
  // Made before open(), so the factory is already in place when the document is opened.
  ExtractingMedia media;
  std::string mono16;  // 22050 Hz, 16-bit signed: four samples
  for (unsigned char c : {0x01, 0x00, 0xFF, 0x7F, 0x80, 0x00, 0x12, 0x34}) mono16 += (char)c;
  std::string stereo8;  // 8000 Hz, two channels of 8 bits: eight frames
  // Sixteen bytes from 0 to 240 in steps of 16, which makes eight frames of two one-byte channels.
  for (int i = 0; i < 16; ++i) stereo8 += (char)(i * 16);
  // The two links are objects 8 and 9, so the sounds that they name are 10 and 11.
  open({"<< /S /Sound /Sound 10 0 R >>", "<< /S /Sound /Sound 11 0 R >>"},
       {streamObject("/Type /Sound /R 22050 /B 16 /C 1 /E /Signed", mono16),
        streamObject("/Type /Sound /R 8000 /C 2 /B 8", stereo8)});
  ASSERT_NE(Internals(book).updater, nullptr);
  for (int index : {0, 1}) {
    g_sent.clear();
    EXPECT_EQ(run(index), 0);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].first, (WPARAM)255);
    // The code's value is a pointer to the play record. It is read here after the action has
    // returned, so the record must live longer than the call.
    auto* params = reinterpret_cast<MediaPlayParams*>(g_sent[0].second);
    EXPECT_EQ(params->prepared, 1);
    EXPECT_EQ(params->windowType, 2);  // no annotation: played hidden, for the current page
    EXPECT_EQ(params->page, 1);
    EXPECT_NE(params->documentPath.find("one.pdf"), std::string::npos) << params->documentPath;
    EXPECT_NE(GetFileAttributesW(wideText(params->filePath).c_str()), INVALID_FILE_ATTRIBUTES);
  }
  ASSERT_EQ(media.extracted.size(), 2u);
  EXPECT_EQ(media.types, (std::vector<std::string>{"audio/wav", "audio/wav"}));
  for (const std::string& wave : media.extracted) {
    // A WAVE file starts with "RIFF", then four bytes of size, then "WAVE" at offset 8.
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(8, 4), "WAVE");
  }
  EXPECT_EQ(media.extracted[0].size(), 66u);  // 58 bytes of chunks before the 8 of samples
  // A second play takes the prepared record: nothing is written or extracted again.
  g_sent.clear();
  run(0);
  EXPECT_EQ(sentCodes(), std::vector<WPARAM>{255});
  // Still one preparation for each of the two sounds, although the first has now been played
  // twice.
  EXPECT_EQ(media.prepared, 2);

  const std::string saved = BOOK_ACTIONS_SAVED_FOLDER;
  CreateDirectoryW(wideText(saved).c_str(), nullptr);
  const char* names[] = {"/mono16.wav", "/stereo8.wav"};
  for (int i = 0; i < 2; ++i)
    std::ofstream(wideText(saved + names[i]).c_str(), std::ios::binary)
        .write(media.extracted[i].data(), (std::streamsize)media.extracted[i].size());
}

TEST_F(BookActions, WithoutAHostNothingRunsAndNothingPendingOpensNothing) {
  open({"<< /S /GoTo /D [4 0 R /Fit] >>"});
  EXPECT_EQ(book->OpenPendingDocument(3), nullptr);
  EXPECT_TRUE(g_sent.empty());
  // The view is only taken out for these checks and put back afterwards, so that the book is torn
  // down with it.
  CPDFBookView* view = Internals(book).view;
  Internals(book).view = nullptr;
  EXPECT_EQ(run(0), 0);
  // A null action is accepted as well and counts as nothing handled.
  EXPECT_EQ(book->ExecuteAction(nullptr, nullptr, nullptr, nullptr), 0);
  Internals(book).view = view;
  EXPECT_TRUE(g_sent.empty());
  CString text;
  EXPECT_EQ(PdfStringToCString(text, nullptr), 0);
}

}  // namespace
