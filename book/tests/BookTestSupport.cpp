/*
 * Carries out the shared support of the book tests: a process-wide environment, windows that
 * record notifications, managers that log their calls, and helpers for fixture files, the registry
 * and the message loop. A notification sent to the host window goes into its dispatch, which calls
 * back into the host for the handlers and for the host's own reaction, and forwards to the frame.
 * The recording managers come from RecordingFactory, which installs itself while it lives and
 * holds the log they append to, so it must outlive them. Factories must end in the reverse order
 * of their creation, because each puts back the one it found.
 */
#include "book/BookInternals.h"
#include "book/tests/BookTestSupport.h"

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "book/engine/tests/BookFixtures.h"
#include "engine/core/base/RefCountLock.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/settings/CIniFile.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/StartProcess.h"
#include "tests/support/TestTempDir.h"

std::unique_ptr<CPDFBook> NewBook() {
  std::unique_ptr<CPDFBook> book(CPDFBook::Create());
  Internals(book).noLastSettings = 1;
  return book;
}

// Also true for a folder, since only the attributes are asked for.
bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

namespace {

// RegQuery reads below this key, while RegDeleteSettings spells out its parent; the two texts must
// be changed together.
const wchar_t kSettingsKey[] = L"SOFTWARE\\KaviroTests\\BookTests\\Settings";

// GDI+ for the brushes and shared images, and a settings key of the tests' own.
class BookEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    createRefCountLock();
    g_strViewerSettingsKey = kSettingsKey;
    // Removes values left by a run that ended before its TearDown.
    RegDeleteSettings();
  }
  void TearDown() override {
    // GDI+ objects have to be gone before GdiplusShutdown, so the shared ones are released first.
    ReleaseSharedDrawingResources();
    RegDeleteSettings();
    Gdiplus::GdiplusShutdown(token);
  }

private:
  ULONG_PTR token = 0;
};

// Registered during static initialization, so SetUp runs before the first test without any call
// from main. The test framework owns the environment and deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new BookEnvironment);

}  // namespace

// Answers IDOK at once, so no modal box can hold up the test run.
int CBookTestApp::DoMessageBox(LPCWSTR prompt, UINT, UINT) {
  prompts.push_back(prompt);
  return IDOK;
}

// --- windows ---

BEGIN_MESSAGE_MAP(CRecordingFrame, CWnd)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
END_MESSAGE_MAP()

bool CRecordingFrame::Make() {
  return CreateEx(0, nullptr, L"book test frame", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr) !=
         FALSE;
}

LRESULT CRecordingFrame::OnBookNotify(WPARAM code, LPARAM value) {
  codes.emplace_back(code, value);
  // The text is copied here because the dispatch frees it once it has been delivered.
  if (code == kBookDownloadProgress && value)
    progressTexts.push_back(CString(reinterpret_cast<LPCWSTR>(value)));
  return 1;
}

// Recording and the action come before the look at handles, so codes this handler does not take
// are logged too. An action may change handles and so decide the answer for the very code it is
// running on.
LRESULT RecordingHandler::OnViewNotify(WPARAM code, LPARAM value) {
  codes.emplace_back(code, value);
  if (action) action(code, value);
  for (WPARAM handled : handles) {
    if (handled == code) return 1;
  }
  return 0;
}

namespace {
// A registered message gets its number at run time, so the message map below takes it from this
// variable.
const UINT gOpenFileQuery = CPDFBook::OpenFileQueryMessage();
}  // namespace

BEGIN_MESSAGE_MAP(CTestBookHost, CScrollView)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_REGISTERED_MESSAGE(gOpenFileQuery, OnOpenFileQuery)
END_MESSAGE_MAP()

LRESULT CTestBookHost::OnOpenFileQuery(WPARAM key, LPARAM) {
  // A host without a book answers 0, as does one whose book shows another file.
  return book && book->ShowsFile(static_cast<DWORD>(key)) ? 1 : 0;
}

CTestBookHost::CTestBookHost() : dispatch(this) {}

bool CTestBookHost::Make(CWnd* parent, int x, int y) {
  if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), parent, 1)) return false;
  // The scroll range has to exist before the position is set. An area of 5000 x 5000 behind a
  // window of 300 x 300 leaves room for a point such as (120, 340).
  SetScrollSizes(MM_TEXT, CSize(5000, 5000));
  ScrollToPosition(CPoint(x, y));
  return true;
}

LRESULT CTestBookHost::OnBookNotify(WPARAM code, LPARAM value) { return dispatch.Dispatch(code, value); }

POINT CTestBookHost::GetScrollPosition() {
  // The count lets a test prove that a cached position was used. Calling
  // CScrollView::GetScrollPosition directly reads the position without counting.
  ++queries;
  return CScrollView::GetScrollPosition();
}

LRESULT CTestBookHost::OnImmediateCode(WPARAM code, LPARAM value) {
  immediateCodes.emplace_back(code, value);
  return 1;
}

// The handlers are plain pointers that stay the test's own, so they must live as long as codes are
// sent to this host.
void CTestBookHost::GetNotifyHandlers(std::vector<BookNotifyHandler*>* list) { *list = handlers; }

LRESULT CTestBookHost::OnHostNotify(WPARAM code, LPARAM value) {
  hostCodes.emplace_back(code, value);
  if (onHost) onHost(code, value);
  // The book is forgotten only after onHost has run, so the callback can still look at it, while
  // later GetBook calls no longer return a book that is gone.
  if (code == kBookDestroyed || code == kBookOpenFailed) book = nullptr;
  return 1;
}

HostWindows::HostWindows() {
  // The frame window comes first because it is the host's parent. The host learns of the frame
  // last, so codes that arrive while it is being made are not forwarded.
  frame.Make();
  host = new CTestBookHost();
  host->Make(&frame, 120, 340);
  host->frame = &frame;
}

HostWindows::~HostWindows() {
  // Destroying the frame also destroys its child window, and with it the host object, which must
  // therefore not be deleted here.
  if (frame.GetSafeHwnd()) frame.DestroyWindow();
}

// --- recording managers ---

bool ManagerLog::Has(const std::string& call) const {
  // Whole entries are compared, so "annots.LoadPageAnnots 1" does not match the entry for page 10.
  for (const std::string& c : calls) {
    if (c == call) return true;
  }
  return false;
}

namespace {

// Answers fixed numbers and ignores changes, except that SetTalkId is logged together with the
// xml. Setting id "t1" on the annotation made by AddFromTalk logs "annot.SetTalkId t1 existing",
// which tells it apart from a parsed one.
class RecordingAnnotation : public BookAnnotation {
public:
  RecordingAnnotation(ManagerLog* log, const std::string& xml) : log(log), xml(xml) {}
  int GetPage() override { return 1; }
  int GetObjNum() override { return 0; }
  int GetFlags() override { return 0; }
  void SetFlags(int) override {}
  void SetContents(LPCWSTR) override {}
  void SetTalkId(LPCWSTR id) override {
    log->calls.push_back("annot.SetTalkId " + std::string(CW2A(id, CP_UTF8)) + " " + xml);
  }
  ManagerLog* log;
  std::string xml;
};

class RecordingTalk : public BookTalk {
public:
  RecordingTalk(const std::string& id, const std::string& xml) : id(id), xml(xml) {}
  CString GetId() override { return CString(id.c_str()); }
  int GetPage() override { return 1; }
  CStringA GetAppearanceXml() override { return CStringA(xml.c_str()); }
  std::string id, xml;
};

class RecordingAnnotManager : public BookAnnotManager {
public:
  explicit RecordingAnnotManager(ManagerLog* log) : log(log) {}
  void SetBook(CPDFBook*) override { log->calls.push_back("annots.SetBook"); }
  void SetTalkClient(BookTalkClient* talk) override {
    log->calls.push_back(talk ? "annots.SetTalkClient" : "annots.NoTalk");
  }
  void SetAuthorName(LPCWSTR name) override {
    log->calls.push_back("annots.SetAuthorName " + std::string(CW2A(name, CP_UTF8)));
  }
  bool GetModified() override { return modified; }
  void SetModified(bool value) override { modified = value; }
  int LoadPageAnnots(BookAnnotEditor*, int page) override {
    log->calls.push_back("annots.LoadPageAnnots " + std::to_string(page));
    return 0;
  }
  void RemoveAll() override { log->calls.push_back("annots.RemoveAll"); }
  int AddAnnot(BookAnnotation* annot) override {
    log->calls.push_back("annots.AddAnnot");
    // Ownership passes to this list, so the caller must not delete the annotation afterwards. The
    // answer is its index, 0 for the first.
    owned.emplace_back(annot);
    return static_cast<int>(owned.size()) - 1;
  }
  BookAnnotation* FindAnnot(int) override { return nullptr; }
  // Talks whose id starts with "has" already have their annotation.
  BookAnnotation* AddFromTalk(BookTalk* talk) override {
    if (talk->GetId().Left(3) != L"has") return nullptr;
    // Only one such annotation is kept: the next match deletes it, and a pointer from the earlier
    // call is then no longer valid.
    existing.reset(new RecordingAnnotation(log, "existing"));
    return existing.get();
  }
  BookAnnotation* ParseAnnotXml(const char* xml) override {
    log->calls.push_back("annots.ParseAnnotXml " + std::string(xml));
    // Not kept here: it belongs to the caller until it is handed to AddAnnot.
    return new RecordingAnnotation(log, xml);
  }
  ManagerLog* log;
  std::unique_ptr<BookAnnotation> existing;
  int modified = 0;
  std::vector<std::unique_ptr<BookAnnotation>> owned;
};

class RecordingTalker : public BookTalker {
public:
  explicit RecordingTalker(const CString& name) : name(name) {}
  CString GetAttribute(LPCWSTR attribute) override { return CString(attribute) == L"nm" ? name : CString(); }
  CString name;
};

class RecordingTalkClient : public BookTalkClient {
public:
  RecordingTalkClient(ManagerLog* log, const CString& id, const CString& talker)
      : log(log), id(id), talker(talker) {}
  CString GetDocumentId() override { return id; }
  // An empty name stands for having no talker. Otherwise the pointer leads into this client and is
  // valid only as long as the client.
  BookTalker* GetTalker() override { return talker.name.IsEmpty() ? nullptr : &talker; }
  int Activate(LPCWSTR, LPCWSTR) override { return 0; }
  // Talks as lines of "id|annotation xml".
  void LoadTalks(const char* xml, int length) override {
    log->calls.push_back("talk.LoadTalks");
    // The length bounds the text, so the bytes need no terminator.
    std::string text(xml, length);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      // The last line may end without a newline.
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      // The first bar divides the line, so the xml may contain more of them: "t1|<a/>" gives the
      // id "t1" and the xml "<a/>". A line without a bar is skipped, and new talks are added
      // behind those already loaded.
      const size_t bar = line.find('|');
      if (bar != std::string::npos)
        talks.emplace_back(new RecordingTalk(line.substr(0, bar), line.substr(bar + 1)));
      at = end + 1;
    }
  }
  int GetTalkCount() override { return static_cast<int>(talks.size()); }
  BookTalk* GetTalk(int index) override {
    return index >= 0 && index < GetTalkCount() ? talks[index].get() : nullptr;
  }
  std::vector<std::unique_ptr<RecordingTalk>> talks;
  void Reset() override {
    log->calls.push_back("talk.Reset");
    talks.clear();
  }
  ManagerLog* log;
  CString id;
  RecordingTalker talker;
};

class RecordingMedia : public BookMediaPlayers {
public:
  explicit RecordingMedia(ManagerLog* log) : log(log) {}
  void ArmFirstPlay() override { log->calls.push_back("media.ArmFirstPlay"); }
  ManagerLog* log;
};

// Progress windows are records; the modal dialog runs its worker at once.
class RecordingUi : public BookUiServices {
public:
  explicit RecordingUi(RecordingFactory* factory) : factory(factory) {}
  CProgressDlg* OpenProgressWindow(LPCWSTR, HWND) override {
    ++factory->openWindows;
    factory->log.calls.push_back("ui.Open");
    // The handle is a heap int in disguise, different for each open window. It must never be used
    // as a dialog; CloseProgressWindow casts it back to delete it.
    return reinterpret_cast<CProgressDlg*>(new int(0));
  }
  void SetProgressMessage(CProgressDlg*, LPCWSTR text) override {
    factory->progressMessages.push_back(std::string(CW2A(text, CP_UTF8)));
  }
  void SetProgressPosition(CProgressDlg*, long long done, long long total) override {
    factory->progressPositions.emplace_back(done, total);
  }
  void AnchorProgressWindow(CProgressDlg*, HWND, ProgressAnchor, ProgressAnchor) override {}
  bool IsProgressCancelled(CProgressDlg*) override { return factory->cancelProgress; }
  void ShowProgressWindow(CProgressDlg*) override { factory->log.calls.push_back("ui.Show"); }
  void HideProgressWindow(CProgressDlg*) override {}
  void ShowCloseButton(CProgressDlg*, LPCWSTR) override {
    factory->log.calls.push_back("ui.ShowCloseButton");
  }
  void CloseProgressWindow(CProgressDlg* window) override {
    // Balances OpenProgressWindow, so a count of 0 at the end of a test shows that each opened
    // window was closed.
    --factory->openWindows;
    factory->log.calls.push_back("ui.Close");
    delete reinterpret_cast<int*>(window);
  }
  int RunProgressDialog(LPCWSTR text, ProgressWorker worker, void* job, HWND parent) override {
    CProgressDlg* window = OpenProgressWindow(text, parent);
    // Runs on the calling thread, so whatever the worker logs lies between "ui.Open" and
    // "ui.Close".
    const int result = worker(job, window);
    CloseProgressWindow(window);
    return result;
  }
  CIniFile* OpenSkinIniFile(LPCWSTR) override {
    // Empty text means that there is no skin. Otherwise the file is written anew on each call, so
    // a test may change skinIni in between.
    if (factory->skinIni.empty()) return nullptr;
    const std::string path = WriteFixture("skin.ini", factory->skinIni);
    return new CIniFile(WidePath(path));
  }
  Gdiplus::Image* LoadSkinBitmap(LPCWSTR fileName) override {
    const std::string path = testTempDir() + "/" + std::string(CW2A(fileName, CP_UTF8));
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromFile(WidePath(path));
    // FromFile can return an object even when the file could not be loaded, so the status decides
    // whether the caller gets a bitmap or null.
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) {
      delete bitmap;
      return nullptr;
    }
    return bitmap;
  }
  RecordingFactory* factory;
};

}  // namespace

RecordingFactory::RecordingFactory()
    : previous(GetBookManagerFactory()), media(new RecordingMedia(&log)), ui(new RecordingUi(this)) {
  // The earlier factory was read in the initializer list, before this call replaces it.
  SetBookManagerFactory(this);
}

RecordingFactory::~RecordingFactory() {
  // Put back before the deletes, so that nobody can fetch the media players or the services from
  // this factory while they go away.
  SetBookManagerFactory(previous);
  delete media;
  delete ui;
}

BookAnnotManager* RecordingFactory::CreateAnnotManager() { return new RecordingAnnotManager(&log); }
BookTalkClient* RecordingFactory::CreateTalkClient() {
  // The id and the name are copied now; a test has to set them before the book asks for its
  // client.
  return new RecordingTalkClient(&log, talkDocumentId, talkerName);
}
BookMediaPlayers* RecordingFactory::GetMediaPlayers() { return media; }
BookUiServices* RecordingFactory::GetUiServices() { return ui; }

// --- files and the registry ---

CString WidePath(const std::string& path) {
  CString wide(CA2W(path.c_str(), CP_UTF8));
  wide.Replace(L'/', L'\\');
  return wide;
}

std::string WriteFixture(const std::string& name, const std::string& bytes) {
  const std::string path = testTempDir() + "/" + name;
  // Binary mode keeps each newline a single byte, which the byte offsets inside a PDF depend on.
  // The stream is a temporary, so the file is closed before the path is returned.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string PagesPdf(int pages) {
  std::vector<FixturePage> list(pages, quadrantPage());
  return bookPdf(list);
}

std::string BookmarkListPdf(int pages, const std::vector<std::pair<int, std::string>>& items) {
  PdfFixture pdf;
  std::string kids, list;
  // Object numbers follow from the page count: with 2 pages, the pages are objects 3 and 4 and the
  // items start at 5. Pages count from 1, so an item for page 1 points to object 3.
  for (int k = 1; k <= pages; ++k) kids += std::to_string(2 + k) + " 0 R ";
  for (size_t i = 0; i < items.size(); ++i) list += std::to_string(3 + pages + (int)i) + " 0 R ";
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /TAVROBookmarks [" + list + "] >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int k = 1; k <= pages; ++k)
    pdf.object(2 + k, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  for (size_t i = 0; i < items.size(); ++i)
    pdf.object(3 + pages + (int)i, "<< /Type /TAVROBookmark /P " + std::to_string(2 + items[i].first) +
                                       " 0 R " + items[i].second + " >>");
  return pdf.finishClassic("/Root 1 0 R");
}

DWORD RunReg(const std::wstring& arguments, std::string* output) {
  std::wstring line = L"reg.exe " + arguments;
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  // This way out leaves output untouched.
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return 1;
  // Only the write end is meant for the child.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi = {};
  const bool started = testsupport::StartProcess(nullptr, line, true, 0, nullptr, &si, &pi);
  // Closed before reading, because ReadFile reports the end only when the last write handle is
  // gone; with this one open the loop below would never finish.
  CloseHandle(writeEnd);
  std::string text;
  DWORD code = 1;
  if (started) {
    char buffer[1024];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    // The output is drained before this wait, since a child facing a full pipe would block and not
    // exit.
    WaitForSingleObject(pi.hProcess, 20000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(readEnd);
  if (output) *output = text;
  return code;
}

std::string RegQuery(const wchar_t* name) {
  std::string text;
  RunReg(L"query \"HKCU\\" + std::wstring(kSettingsKey) + L"\" /v " + name, &text);
  // "    LastViewMode    REG_DWORD    0x2": the value's type and data.
  const std::string key(CW2A(name, CP_ACP));
  // The space keeps a shorter name from matching a longer one: "LastView" is not found in
  // "LastViewMode".
  const size_t at = text.find(key + " ");
  if (at == std::string::npos) return "";
  std::string rest = text.substr(at + key.size());
  const size_t end = rest.find_first_of("\r\n");
  rest = rest.substr(0, end);
  // Leading and trailing blanks go and inner runs become one space, so "    REG_DWORD    0x2"
  // turns into "REG_DWORD 0x2".
  std::string squeezed;
  for (char c : rest) {
    if (c == ' ' || c == '\t') {
      if (!squeezed.empty() && squeezed.back() != ' ') squeezed += ' ';
    } else {
      squeezed += c;
    }
  }
  while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

// Removes the parent of the settings key with everything below it. The result is ignored, so a key
// that does not exist is no error.
void RegDeleteSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KaviroTests\\BookTests"); }

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction gives the right span even when the tick count wraps round to 0. The
    // condition is tested first, so one that already holds succeeds even with a timeout of 0.
    if (GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Sleeps until input arrives but at most 10 ms, so a condition changed by another thread
    // without a message is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}
