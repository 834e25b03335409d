// The talk client against the talk server stand-in on 127.0.0.1 (tests/support/http): the
// requests as the server logs them, the login, pulling and pushing with deletions, the
// activation's requests, and each fault of the server leaving the store as it was.
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "services/http/Request.h"
#include "talk/CTalkClient.h"
#include "talk/tests/TalkTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ProcessMemoryParts.h"

namespace {

const wchar_t kNoteClass[] =
    L"<TalkActivate><TalkClassDeclaration activationNm=\"SCHOOL\"><TalkClass sq=\"1\" nm=\"Note\"><details>"
    L"<detail sq=\"1\" nm=\"Note\" elementNm=\"note\" size=\"1999\" mandatory=\"N\"/></details></TalkClass>"
    L"</TalkClassDeclaration></TalkActivate>";

class TalkServer : public TalkTest {
protected:
  void SetUp() override {
    TalkTest::SetUp();
    if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
    port = httptest::start("talk=1");
    client = std::make_unique<CTalkClient>();
    ASSERT_NE(port, 0);
    client->messageSink = [](void* user, LPCWSTR text) {
      static_cast<TalkServer*>(user)->messages.push_back(text);
    };
    client->messageUser = this;
    ASSERT_GE(client->Activate(L"DOC-1", kNoteClass), 1);
    client->serverUrl = Url("/talk");
  }
  void TearDown() override {
    client.reset();
    if (port) httptest::kill(port);
    TalkTest::TearDown();
  }

  CString Url(const std::string& path) const { return CString(httptest::url(port, path).c_str()); }
  void Place(const std::string& query) { httptest::fetch(httptest::url(port, "/talkput?" + query)); }
  void Fault(const std::string& mode, int count = 1) {
    httptest::fetch(httptest::url(port, "/talkfault?mode=" + mode + "&count=" + std::to_string(count)));
  }
  // The talk requests the server logged, in order.
  std::vector<JsonValue> TalkRequests(size_t atLeast = 0) {
    std::vector<JsonValue> talk;
    for (const JsonValue& entry : httptest::requests(port, atLeast))
      if (entry.find("path")->text.rfind("/talk?", 0) == 0) talk.push_back(entry);
    return talk;
  }
  static std::string Field(const JsonValue& entry, const char* key) {
    const JsonValue* value = entry.find(key);
    return value ? value->text : std::string();
  }
  static std::string Header(const JsonValue& entry, const char* name) {
    const JsonValue* value = entry.find("headers")->find(name);
    return value ? value->text : std::string();
  }
  CTalk* Note(LPCWSTR id, LPCWSTR text) {
    CTalk* talk = client->NewTalk(nullptr, 0, id);
    if (talk) talk->SetFieldValue(L"note", text);
    return talk;
  }

  int port = 0;
  std::unique_ptr<CTalkClient> client;
  std::vector<CString> messages;
};

TEST_F(TalkServer, LoginsSendTheirQueriesAndReadTheServersTalker) {
  client->localTalker->SetAttribute(L"nm", L"Local Name");
  EXPECT_EQ(client->Login(L"a=b"), 1);
  EXPECT_EQ(client->ready, 1);
  EXPECT_EQ(client->localTalker->GetAttribute(L"nm"), CString(L"Teacher"));
  EXPECT_EQ(client->localTalker->GetAttribute(L"company"), CString(L"School"));
  EXPECT_EQ(client->localTalker->volumeId, CString(L"SERVERVOLUME"));

  EXPECT_EQ(client->LoginWithPassword(L"kim&type=del", L"secret"), 1);
  EXPECT_EQ(client->cookie, CString(L"a=b"));  // kept
  EXPECT_EQ(client->localTalker->GetAttribute(L"nm"), CString(L"kim&type=del"));
  EXPECT_EQ(client->LoginWithPassword(L"kim", L"wrong"), -1);  // the server's "error" answer
  EXPECT_EQ(client->ready, 0);
  EXPECT_EQ(client->localTalker->GetAttribute(L"nm"), CString(L"kim&type=del"));  // as it was

  const std::vector<JsonValue> log = TalkRequests(3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(Field(log[0], "path"), "/talk?type=login");
  EXPECT_EQ(Field(log[0], "method"), "GET");
  EXPECT_EQ(Header(log[0], "cookie"), "a=b");
  // "&" and "=" in a value cannot add a parameter.
  EXPECT_EQ(Field(log[1], "path"), "/talk?type=login&id=kim%26type%3Ddel&pw=secret");
  EXPECT_EQ(Header(log[1], "cookie"), "a=b");
  EXPECT_TRUE(messages.empty());
}

TEST_F(TalkServer, PullMergesTheDocumentsTalksInUtf8OrEucKr) {
  Place("doc=DOC-1&id=T1&text=hello&nm=Teacher");
  EXPECT_EQ(client->Pull(), 1);
  EXPECT_EQ(client->ready, 1);
  ASSERT_NE(client->FindTalk(L"T1"), nullptr);
  EXPECT_EQ(client->FindTalk(L"T1")->GetText(), CString(L"hello"));
  EXPECT_EQ(client->uci, CString(L"UCI-1"));
  const std::vector<JsonValue> log = TalkRequests(1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(Field(log[0], "path"), "/talk?type=pull&pdfDocId=DOC-1");

  if (!KoreanSystem()) return;  // EUC-KR needs the Korean code page
  // A Hangul note answered in EUC-KR reads as its UTF-8 twin.
  const std::string hangul = "%ED%95%9C%EA%B8%80";  // the note's UTF-8 bytes, escaped
  Place("doc=DOC-1&id=T2&text=" + hangul + "&nm=Teacher");
  Fault("euckr");
  EXPECT_EQ(client->Pull(), 1);
  ASSERT_NE(client->FindTalk(L"T2"), nullptr);
  EXPECT_EQ(client->FindTalk(L"T2")->GetText(), CString(L"\xD55C\xAE00"));
}

TEST_F(TalkServer, PushSendsTheDeletionsFirstThenTheWholeStore) {
  Note(L"A", L"first");
  Note(L"B", L"second");
  client->DeleteTalk(client->FindTalk(L"A"));
  Note(L"C", L"third");
  client->DeleteTalk(client->FindTalk(L"C"));
  EXPECT_EQ(client->Push(), 1);
  EXPECT_EQ(client->ready, 1);
  EXPECT_EQ(client->deletions.GetSize(), 0);
  std::vector<JsonValue> log = TalkRequests(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(Field(log[0], "path"), "/talk?type=del");
  EXPECT_EQ(Field(log[0], "method"), "POST");
  EXPECT_EQ(Field(log[0], "body_text"), "delTalkId=A%5EC");  // "A^C", form-encoded
  EXPECT_EQ(Field(log[1], "path"), "/talk?type=push");
  EXPECT_EQ(Header(log[1], "content-type"), "text/xml;charset=UTF-8");
  EXPECT_EQ(Field(log[1], "body_text"), std::string(client->GetTalksXml()));
  EXPECT_NE(Field(log[1], "body_text").find("second"), std::string::npos);

  // An empty store with queued deletions sends only the del request.
  client->DeleteTalk(client->FindTalk(L"B"));
  EXPECT_EQ(client->Push(), 1);
  log = TalkRequests(3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(Field(log[2], "path"), "/talk?type=del");
  EXPECT_EQ(Field(log[2], "body_text"), "delTalkId=B");
}

TEST_F(TalkServer, AFailedDeletionIsKeptForTheNextPush) {
  Note(L"A", L"gone");
  Note(L"B", L"kept");
  client->DeleteTalk(client->FindTalk(L"A"));
  Fault("failure");              // the del request is answered 500
  EXPECT_EQ(client->Push(), 1);  // the talks went
  ASSERT_EQ(client->deletions.GetSize(), 1);
  EXPECT_EQ(client->Push(), 1);
  EXPECT_EQ(client->deletions.GetSize(), 0);
  const std::vector<JsonValue> log = TalkRequests(4);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(Field(log[2], "path"), "/talk?type=del");
  EXPECT_EQ(Field(log[2], "body_text"), "delTalkId=A");
}

// Each fault of the server gives the operation's failure with a message of this request, and
// leaves the store, the deletion queue and the modified flag as they were; the next request
// succeeds with all of it.
TEST_F(TalkServer, EveryFaultLeavesTheStoreAndALaterRequestSucceeds) {
  const DWORD timeout = Request::GetDefaultTimeout();
  Request::SetDefaultTimeout(1500);
  struct Case {
    const char* fault;
    int pull;        // Pull's result: the merge's, 0 when no answer came
    int push;        // Push's result
    bool queueKept;  // the del request failed too (an answer it need not read is no failure)
  };
  // A connection closed without an answer is sent again by the system's library: that fault
  // holds until it is lifted.
  auto faultFor = [&](const char* fault, int requests) {
    Fault(fault, std::string(fault) == "refuse" ? 100 : requests);
  };
  const Case cases[] = {
      {"refuse", 0, 0, true},     {"stall", 0, 0, true},     {"cut", 0, 0, true},
      {"500", 0, 0, true},        {"empty", 0, 0, false},    {"nonxml", -1, 0, false},
      {"wrongroot", 1, 0, false}, {"otherdoc", 0, 1, false}, {"huge", 0, 0, true},
  };
  Place("doc=DOC-1&id=S1&text=on%20the%20server");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    client->Reset();
    ASSERT_GE(client->Activate(L"DOC-1", kNoteClass), 1);
    client->serverUrl = Url("/talk");
    Note(L"MINE", L"written here");
    Note(L"OLD", L"deleted here");
    client->DeleteTalk(client->FindTalk(L"OLD"));
    client->modified = TRUE;
    const CStringA before = client->GetTalksXml();
    messages.clear();

    faultFor(c.fault, 1);
    EXPECT_EQ(client->Pull(), c.pull);
    EXPECT_EQ(client->GetTalksXml(), before);
    if (c.pull == 0 && std::string(c.fault) != "otherdoc") {
      EXPECT_EQ(messages.size(), 1u);
      EXPECT_FALSE(messages.empty() || messages[0].IsEmpty());
    }
    faultFor(c.fault, 2);  // the del request and the push
    EXPECT_EQ(client->Push(), c.push);
    EXPECT_EQ(client->GetTalksXml(), before);
    EXPECT_EQ(client->deletions.GetSize(), c.queueKept ? 1 : 0);
    EXPECT_EQ(client->modified, TRUE);
    Fault("", 0);

    EXPECT_EQ(client->Push(), 1);
    EXPECT_EQ(client->deletions.GetSize(), 0);
    EXPECT_EQ(client->Pull(), 1);
    ASSERT_NE(client->FindTalk(L"MINE"), nullptr);
    EXPECT_EQ(client->FindTalk(L"MINE")->GetText(), CString(L"written here"));
    EXPECT_NE(client->FindTalk(L"S1"), nullptr);
  }
  Request::SetDefaultTimeout(timeout);
}

TEST_F(TalkServer, AnEmptyAnswerNeverShowsAnEarlierFailure) {
  Fault("500");
  EXPECT_EQ(client->Pull(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], CString(L"Internal Server Error"));
  Fault("empty");
  EXPECT_EQ(client->Pull(), 0);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], CString(L"The talk server's answer was empty."));
  EXPECT_EQ(client->lastErrorCode, 0);
}

TEST_F(TalkServer, ADeadServerFailsEveryRequest) {
  client->serverUrl = CString(httptest::url(httptest::freePort(), "/talk").c_str());
  Note(L"A", L"kept");
  EXPECT_EQ(client->Login(L"a=b"), -1);
  EXPECT_EQ(client->Pull(), 0);
  EXPECT_EQ(client->Push(), 0);
  EXPECT_EQ(client->lastErrorCode, -1);
  EXPECT_FALSE(client->lastErrorText.IsEmpty());
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_NE(client->FindTalk(L"A"), nullptr);
}

TEST_F(TalkServer, HostileLoginAnswersAreBounded) {
  Fault("bigattr");
  EXPECT_EQ(client->Login(L"a=b"), 1);
  EXPECT_EQ(client->localTalker->volumeId.GetLength(), 1 << 20);
  Fault("manyattrs");
  EXPECT_EQ(client->Login(L"a=b"), 1);
  EXPECT_EQ(client->localTalker->GetAttribute(L"a9999"), CString(L"9999"));
  EXPECT_EQ(client->localTalker->GetAttribute(L"nm"), CString(L"many"));
}

// The activation's requests: the classes of an activation name, and the schemes of classes
// without details.
TEST_F(TalkServer, ActivationAsksForClassesAndSchemes) {
  const std::wstring server(Url("/talk").GetString());
  const std::wstring bare = L"<TalkActivate><TalkServer URL=\"" + server +
                            L"\"/><TalkClassDeclaration activationNm=\"SCHOOL-1\"/></TalkActivate>";
  CTalkClient fresh;
  EXPECT_EQ(fresh.Activate(L"DOC-2", bare.c_str()), 1);
  EXPECT_EQ(fresh.ready, 1);
  ASSERT_EQ(fresh.classes.GetSize(), 1);
  EXPECT_EQ(fresh.classes[0]->inputs.GetSize(), 1);
  EXPECT_EQ(fresh.activationName, CString(L"SCHOOL-1"));
  std::vector<JsonValue> log = TalkRequests(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(Field(log[0], "path"), "/talk?type=activate&activateNm=SCHOOL-1");
  EXPECT_EQ(Field(log[1], "path"), "/talk?type=talkScheme&classSq=1");

  // Forced, every class is asked again and its inputs replaced by the answer's.
  EXPECT_EQ(fresh.FetchTalkScheme(TRUE), 1);
  EXPECT_EQ(fresh.classes[0]->inputs[0]->nm, CString(L"Note 2"));
  log = TalkRequests(3);
  EXPECT_EQ(log.size(), 3u);

  // Scheme answers that stop the fetch: empty gives 0, another root 0, not XML -1.
  const struct {
    const char* fault;
    int result;
  } stops[] = {{"empty", 0}, {"wrongroot", 0}, {"nonxml", -1}};
  for (const auto& stop : stops) {
    Fault(stop.fault);
    EXPECT_EQ(fresh.FetchTalkScheme(TRUE), stop.result) << stop.fault;
    EXPECT_EQ(fresh.ready, 0);
  }

  // A class that needs a login: the activation asks its scheme but leaves the client not ready.
  const std::wstring login = L"<TalkActivate><TalkServer URL=\"" + server +
                             L"\"/><TalkClassDeclaration activationNm=\"S\"><TalkClass sq=\"3\" "
                             L"needLogin=\"Y\"/></TalkClassDeclaration></TalkActivate>";
  CTalkClient needs;
  EXPECT_EQ(needs.Activate(L"DOC-3", login.c_str()), 1);
  EXPECT_EQ(needs.loginType, 1);
  EXPECT_EQ(needs.ready, 0);
}

// Progress windows as the book's services would open them, recorded; Cancel is pressed on the
// given poll.
class ProgressRecorder : public BookUiServices {
public:
  CProgressDlg* OpenProgressWindow(LPCWSTR text, HWND) override {
    opened.push_back(text ? text : L"");
    openedAt = ::GetTickCount64();
    return reinterpret_cast<CProgressDlg*>(&marker);
  }
  void SetProgressMessage(CProgressDlg*, LPCWSTR) override {}
  void SetProgressPosition(CProgressDlg*, long long, long long) override {}
  void AnchorProgressWindow(CProgressDlg*, HWND, ProgressAnchor, ProgressAnchor) override {}
  bool IsProgressCancelled(CProgressDlg*) override { return cancelOnPoll > 0 && ++polls >= cancelOnPoll; }
  void ShowProgressWindow(CProgressDlg*) override { ++shown; }
  void HideProgressWindow(CProgressDlg*) override {}
  void ShowCloseButton(CProgressDlg*, LPCWSTR) override {}
  void CloseProgressWindow(CProgressDlg*) override { ++closed; }
  int RunProgressDialog(LPCWSTR, ProgressWorker, void*, HWND) override { return -2; }
  CIniFile* OpenSkinIniFile(LPCWSTR) override { return nullptr; }
  Gdiplus::Image* LoadSkinBitmap(LPCWSTR) override { return nullptr; }

  int marker = 0;
  std::vector<CString> opened;
  ULONGLONG openedAt = 0;
  int cancelOnPoll = 0;
  int polls = 0;
  int shown = 0;
  int closed = 0;
};

// The window a request belongs to: it counts its paintings and whether it took input then.
struct PaintCounter {
  static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      ::BeginPaint(hWnd, &ps);
      ::EndPaint(hWnd, &ps);
      ++paints;
      if (!::IsWindowEnabled(hWnd)) ++paintsWhileDisabled;
      return 0;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
  }
  static int paints;
  static int paintsWhileDisabled;
};
int PaintCounter::paints = 0;
int PaintCounter::paintsWhileDisabled = 0;

TEST_F(TalkServer, ASlowServerLeavesTheWindowPaintedAndCanBeCancelled) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PaintCounter::Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroTalkPaintCounter";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"talk owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 150, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ::UpdateWindow(window);
  ProgressRecorder ui;
  client->uiServices = &ui;
  client->requestOwner = window;
  PaintCounter::paints = PaintCounter::paintsWhileDisabled = 0;

  // The server stalls; the window is invalidated from elsewhere meanwhile, and Cancel is
  // pressed a little after the progress window came up.
  std::atomic<bool> waiting{true};
  std::thread painter([&] {
    for (int i = 0; i < 40 && waiting; ++i) {
      ::Sleep(50);
      ::InvalidateRect(window, nullptr, TRUE);
    }
  });
  ui.cancelOnPoll = 10;
  Fault("stall");
  const ULONGLONG start = ::GetTickCount64();
  EXPECT_EQ(client->Pull(), 0);
  const ULONGLONG took = ::GetTickCount64() - start;
  waiting = false;
  painter.join();
  EXPECT_LT(took, 5000u);  // long before the server's minute or the time-out
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(ui.opened[0], CString(L"Talk server: pull..."));
  EXPECT_GE(ui.openedAt - start, 450u);  // not before half a second
  EXPECT_EQ(ui.shown, 1);
  EXPECT_EQ(ui.closed, 1);
  EXPECT_GT(PaintCounter::paintsWhileDisabled, 0);  // painted while it took no input
  EXPECT_TRUE(::IsWindowEnabled(window));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], CString(L"ERROR: HTTP Request Canceled"));

  // A quick answer opens no progress window, and the next request finds the server again.
  ui.cancelOnPoll = 0;
  Fault("", 0);
  Place("doc=DOC-1&id=Q&text=quick");
  EXPECT_EQ(client->Pull(), 1);
  EXPECT_EQ(ui.opened.size(), 1u);
  EXPECT_NE(client->FindTalk(L"Q"), nullptr);
  client->requestOwner = nullptr;
  ::DestroyWindow(window);
}

// A hundred pull and push rounds leave the heap and the handles where the first left them.
TEST_F(TalkServer, RoundsLeaveNoMemoryOrHandles) {
  Note(L"A", L"a note");
  Place("doc=DOC-1&id=S&text=from%20the%20server");
  auto round = [&] {
    EXPECT_EQ(client->Pull(), 1);
    client->FindTalk(L"A")->SetFieldValue(L"note", L"changed");
    EXPECT_EQ(client->Push(), 1);
  };
  for (int i = 0; i < 3; ++i) round();  // the library's and the parser's first allocations
  const ProcessMemoryParts before = MeasureProcessMemory();
  DWORD handlesBefore = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &handlesBefore);
  for (int i = 0; i < 100; ++i) round();
  // The exchange threads end on their own a moment after their answers.
  DWORD handlesAfter = 0;
  for (int i = 0; i < 100; ++i) {
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter);
    if (handlesAfter <= handlesBefore) break;
    ::Sleep(20);
  }
  const ProcessMemoryParts after = MeasureProcessMemory();
  EXPECT_LE(handlesAfter, handlesBefore);
  EXPECT_LE(after.crtHeapBusy, before.crtHeapBusy + 16384)
      << before.crtHeapBusy << " before, " << after.crtHeapBusy << " after";
}

}  // namespace
