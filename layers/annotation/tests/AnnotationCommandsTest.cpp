// The annotation layer's commands over a real book under Wine: the tool commands with their check
// marks, the properties of the selected annotation written into the PDF, deleting every
// annotation, and the display filter. The dialogs are answered by scripted prompts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "annotations/AnnotFolders.h"
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "annotations/tests/AnnotManagerTestSupport.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/tools/CToolAnnotShapes.h"
#include "layers/tools/tests/ToolsTestSupport.h"
#include "platform/mfc/window/CCmdUI.h"
#include "shell/AppGlobals.h"
#include "talk/CTalk.h"
#include "talk/CTalkClient.h"
#include "tests/support/HttpTestServer.h"

namespace {

// Page 1 (300 x 300 points).
std::string CommandsFixture() {
  // The order of the entries gives the object numbers noted beside them. The tests use these
  // numbers both as manager ids and as PDF references, so a new entry belongs at the end.
  AnnotDocSpec spec;
  spec.annots = {
      /*10*/ "/Subtype /Square /Rect [20 200 80 260] /C [0 0 1] /T (Ann)",
      /*11*/ "/Subtype /Circle /Rect [120 200 180 260] /C [1 0 0] /T (Ann)",
      /*12*/ "/Subtype /Line /Rect [20 100 120 160] /L [30 110 110 150] /C [0 0.5 0] /T (Ann)",
      /*13*/ "/Subtype /Ink /Rect [150 100 200 150] /InkList [[155 105 175 140 195 110]] /C [0 0 0] /T (Bea)",
      /*14*/
      "/Subtype /Highlight /Rect [20 20 100 40] /QuadPoints [20 40 100 40 20 20 100 20] /C [1 1 0] "
      "/T (KXhighlight)",
      /*15*/ "/Subtype /Square /Rect [200 20 230 50] /F 131076 /TAVRO_TOGGLELAYER.GROUP (g) /C [0 0 0]",
      /*16*/ "/Subtype /Square /Rect [240 20 270 50] /F 262148 /TAVRO_DRAGNDROP.TYPE /Drag /C [0 0 0]",
  };
  return annotDocument(spec);
}

// Talks whose talker is "Other" were written by someone else; a forgotten talk is handed over.
struct CommandTalks : FakeTalkClient {
  bool IsLocalTalk(BookTalk* talk) override {
    return std::wcscmp(static_cast<LPCWSTR>(static_cast<FakeTalk*>(talk)->talker), L"Other") != 0;
  }
  bool ForgetTalk(BookTalk* talk) override {
    // Gives up the pointer before erasing its slot, since erasing a slot that still owned the talk
    // would destroy it under the caller. A talk not in the list gives false and changes nothing.
    for (size_t i = 0; i < talks.size(); ++i)
      if (talks[i].get() == talk) {
        talks[i].release();
        talks.erase(talks.begin() + static_cast<long>(i));
        return true;
      }
    return false;
  }
};

// Records what a command's update handler sets. A value still at -1 means that the handler never
// made that call, which differs from disabled or unchecked (0).
struct ProbeCmdUI : CCmdUI {
  explicit ProbeCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
  int enabled = -1;
  int checked = -1;
};

// Run before and after each test, so that defaults saved by one test cannot change the next. The
// result is ignored because the file may not exist.
void DeleteDefaultsFile() { ::DeleteFileW(GetAppDataFolder() + L"\\Defaults.xml"); }

// Puts a real annotation layer over the fixture book, with a fake talk client and scripted
// prompts. Commands go through the host's layer stack, and the tests read the outcome from the
// manager, the PDF and the notices the host collected.
class AnnotCommands : public ::testing::Test, public ToolTestBase {
protected:
  void SetUp() override {
    DeleteDefaultsFile();
    ASSERT_TRUE(Open(CommandsFixture()));
    ASSERT_TRUE(A(10) && A(12) && A(14) && A(15) && A(16));
    // The exercise data is attached by hand here; these two annotations are the ones that deleting
    // everything must leave in place.
    A(15)->toggleLayer = std::make_unique<ToggleLayerInfo>();
    A(16)->dragDrop = std::make_unique<DragDropInfo>();
    Internals(book).talkClient = &talks;
    layer = new CLayerAnnotation(book, &host);
    host.stack.Add(layer);
    // Whatever the new layer queued is handled and its notices dropped, so a test sees only the
    // notices it causes itself.
    Pump();
    host.notices.clear();
  }
  void TearDown() override {
    // The tool and the layers go while the book they work on is still open. This also runs when
    // SetUp stopped at a failed assertion, hence the check of book below.
    host.stack.DeleteTool();
    host.stack.DeleteLayers();
    if (book) Internals(book).talkClient = nullptr;
    Close();
    DeleteDefaultsFile();
  }
  CTavroAnnotation* A(int id) { return manager->FindAnnot(id); }
  // Sends the command and then handles the queued messages, so posted notices have arrived by the
  // time it returns.
  void Command(UINT id) {
    host.stack.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    Pump();
  }
  // Asks for the state of a command without running it. Each call uses a fresh probe, so nothing
  // carries over from an earlier query.
  ProbeCmdUI Update(UINT id) {
    ProbeCmdUI ui(id);
    host.stack.OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    return ui;
  }
  // Collects the values of the annotation notices that were posted, leaving out those delivered
  // directly. The top hex digit is the kind and the low digits the annotation: 0x3000000C is kind
  // 3 for annotation 12. 0xFFFFFF stands in the low digits when no single annotation is meant.
  std::vector<LPARAM> Posted11() {
    std::vector<LPARAM> values;
    for (const ToolNotice& n : Codes(kBookAnnotsChanged))
      if (n.posted) values.push_back(n.value);
    return values;
  }
  // Called with the page locked; the callers look the index up again after each new lock instead
  // of keeping it.
  int PdfIndex(int objNum) { return editor->FindAnnotByRef(objNum); }
  // Looks in the PDF page itself, not in the manager's list, so a test can tell whether a deletion
  // reached the document. It takes and releases its own lock, and a page that cannot be locked
  // also gives false.
  bool InPdf(int objNum) {
    if (editor->LockPage(1) == -1) return false;
    const bool found = PdfIndex(objNum) >= 0;
    editor->UnlockPage();
    return found;
  }
  // Selects just this annotation and drops the notices that the selection caused, so later checks
  // count only the command under test.
  void Select(int id) {
    layer->Deselect();
    layer->SelectAnnot(A(id));
    Pump();
    host.notices.clear();
  }
  bool Shown(int id) { return manager->IsAnnotShown(A(id), -1); }

  CommandTalks talks;
  CLayerAnnotation* layer = nullptr;
};

TEST_F(AnnotCommands, AToolCommandInstallsItsToolAndTheCurrentOneStays) {
  Command(32943);
  ASSERT_EQ(host.stack.toolId, 32943);
  // The pointer is kept because the id alone could not show whether the same tool object stayed or
  // a new one of the same kind replaced it.
  CToolBase* line = host.stack.tool;
  ASSERT_NE(dynamic_cast<CToolAnnotLine*>(line), nullptr);
  EXPECT_EQ(Update(32943).checked, 1);
  EXPECT_EQ(Update(335).checked, 1) << "the alternate follows its main command";
  EXPECT_EQ(Update(33188).checked, 0);
  EXPECT_EQ(Update(33188).enabled, 1);
  // The Line Tool again, by its alternate too: the tool in place stays with its check mark.
  Command(32943);
  Command(335);
  EXPECT_EQ(host.stack.tool, line);
  EXPECT_EQ(Update(32943).checked, 1);
  Command(329);
  // The alternate 329 is stored under its main command's id, 32936, and replaces the line tool.
  EXPECT_EQ(host.stack.toolId, 32936);
  EXPECT_EQ(Update(32943).checked, 0);
}

TEST_F(AnnotCommands, PropertiesOfAnotherTalkersAnnotationAreReadOnly) {
  BookTalk* talk = talks.NewTalk(L"t12");
  static_cast<FakeTalk*>(talk)->talker = L"Other";
  A(12)->SetTalkId(L"t12");
  Select(12);
  // Static so that the lambdas below can set it without a capture.
  static bool readOnly = false;
  prompts.properties = [](AnnotPropertiesRequest* request) -> INT_PTR {
    readOnly = request->readOnly;
    // The scripted dialog claims both a change and a new default and answers OK. The checks below
    // show that none of it takes effect for a read-only request.
    request->changed = true;
    request->useAsDefault = true;
    return IDOK;
  };
  EXPECT_EQ(Update(kAnnotPropertiesCommand).enabled, 1);
  Command(kAnnotPropertiesCommand);
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(Posted11().empty());
  EXPECT_FALSE(manager->GetModified());
  EXPECT_EQ(manager->defaults.count(kAnnotTypeLine), 0u);
  // The same annotation by the local talker opens for editing.
  static_cast<FakeTalk*>(talk)->talker = L"Me";
  // Only the talker differs from the first half, so the flag must come from who wrote the talk.
  // Cancelling keeps this run from changing anything.
  prompts.properties = [](AnnotPropertiesRequest* request) -> INT_PTR {
    readOnly = request->readOnly;
    return IDCANCEL;
  };
  Command(kAnnotPropertiesCommand);
  EXPECT_FALSE(readOnly);
}

TEST_F(AnnotCommands, MakingPropertiesDefaultWithoutAChangePostsOnlyThat) {
  Select(12);
  prompts.properties = [](AnnotPropertiesRequest* request) -> INT_PTR {
    request->useAsDefault = true;
    return IDOK;
  };
  // Pending paints are handled and the window is validated first, so any update region found
  // afterwards comes from the command.
  Pump();
  ::ValidateRect(host.m_hWnd, nullptr);
  // Sent directly instead of through Command, whose message handling could paint the window and
  // clear the update region before it is checked.
  host.stack.OnCmdMsg(kAnnotPropertiesCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_FALSE(::GetUpdateRect(host.m_hWnd, nullptr, FALSE)) << "nothing to repaint";
  Pump();
  // Kind 4 for annotation 12 (0x0C) is the only notice: no kind 3 for a change appears beside it.
  EXPECT_EQ(Posted11(), (std::vector<LPARAM>{0x4000000C}));
  EXPECT_EQ(manager->defaults.count(kAnnotTypeLine), 1u);
}

TEST_F(AnnotCommands, AChangedOpacityIsWrittenWithTheBorderAndLineEnds) {
  Select(12);
  // Confirms that the fixture's line starts without these three entries, so finding them later
  // proves that the command wrote them.
  ASSERT_NE(editor->LockPage(1), -1);
  const int index = PdfIndex(12);
  ASSERT_GE(index, 0);
  EXPECT_FALSE(editor->HasAnnotEntry(index, "BS"));
  EXPECT_FALSE(editor->HasAnnotEntry(index, "LE"));
  EXPECT_FALSE(editor->HasAnnotEntry(index, "CA"));
  editor->UnlockPage();
  prompts.properties = [](AnnotPropertiesRequest* request) -> INT_PTR {
    request->annot->opacity = 50;
    request->changed = true;
    return IDOK;
  };
  Command(kAnnotPropertiesCommand);
  ASSERT_NE(editor->LockPage(1), -1);
  // The index is looked up anew, as the earlier one belonged to a lock already released and the
  // annotation has been rewritten since.
  const int after = PdfIndex(12);
  ASSERT_GE(after, 0);
  // The annotation holds opacity as a percentage and the PDF as a fraction, so 50 becomes 0.5.
  EXPECT_DOUBLE_EQ(editor->GetOpacity(after), 0.5);
  EXPECT_TRUE(editor->HasAnnotEntry(after, "BS"));
  EXPECT_TRUE(editor->HasAnnotEntry(after, "LE"));
  double r = 0, g = 0, b = 0;
  EXPECT_GT(editor->GetColor(after, &r, &g, &b), 0);
  // The exact 0.5 matters: a trip through an 8-bit colour would give 127/255 or 128/255, about
  // 0.498 or 0.502.
  EXPECT_DOUBLE_EQ(g, 0.5) << "the colour was the same and stays as written";
  editor->UnlockPage();
  EXPECT_EQ(Posted11(), (std::vector<LPARAM>{0x3000000C}));
  EXPECT_TRUE(manager->GetModified());
}

TEST_F(AnnotCommands, DeleteAllAsksFirstAndKeepsTheExercisesPieces) {
  EXPECT_EQ(Update(kAnnotDeleteAllCommand).enabled, 1);
  // Annotation 10 gets a talk so that the test can also see what happens to the talk of a deleted
  // annotation.
  talks.NewTalk(L"t10");
  A(10)->SetTalkId(L"t10");
  const int before = manager->GetAnnotCount(1);
  // The first run refuses the question, and the list, the PDF and the notices must all be as
  // before.
  prompts.answer = IDNO;
  Command(kAnnotDeleteAllCommand);
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0], L"ask:Do you want to delete all annotations in the document?");
  EXPECT_EQ(manager->GetAnnotCount(1), before);
  EXPECT_TRUE(InPdf(10));
  EXPECT_TRUE(Posted11().empty());

  prompts.answer = IDYES;
  Command(kAnnotDeleteAllCommand);
  // Of the fixture's seven annotations, 10 to 14 go and the two exercise pieces remain.
  EXPECT_EQ(manager->GetAnnotCount(1), 2);
  EXPECT_TRUE(A(15) && A(16));
  EXPECT_TRUE(InPdf(15));
  EXPECT_TRUE(InPdf(16));
  for (int gone : {10, 11, 12, 13, 14}) {
    EXPECT_EQ(A(gone), nullptr) << gone;
    EXPECT_FALSE(InPdf(gone)) << gone;
  }
  // The talk is removed together with its annotation.
  EXPECT_EQ(talks.FindTalk(L"t10"), nullptr);
  EXPECT_TRUE(book->IsModified());
  // One kind 2 notice covers the whole deletion, with 0xFFFFFF in place of an id, instead of one
  // notice for each of the five.
  EXPECT_EQ(Posted11(), (std::vector<LPARAM>{0x20FFFFFF}));
}

TEST_F(AnnotCommands, TypeFiltersAndShowAndHideAll) {
  // 33000 while every type shows: only highlights.
  Command(33000);
  // The first use narrows the view to the chosen type instead of switching that type off, because
  // all types were showing.
  for (int id : {10, 11, 12, 13}) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_TRUE(Shown(14));
  EXPECT_EQ(Update(33000).checked, 1);
  EXPECT_EQ(Update(32999).checked, 0);
  // Again: no type at all.
  Command(33000);
  for (int id : {10, 11, 12, 13, 14}) EXPECT_FALSE(Shown(id)) << id;
  // showAllTypes at 0 with an empty list means that no type shows; the empty list is not read as
  // no filter.
  EXPECT_EQ(manager->showAllTypes, 0);
  EXPECT_TRUE(manager->shownTypes.empty());
  // Commands that stand for no type do nothing.
  Command(33009);
  Command(33020);
  EXPECT_TRUE(manager->shownTypes.empty());

  // Nothing shows at this point, so Show All comes first to give Hide All something to hide.
  Command(kAnnotShowAllCommand);
  Command(kAnnotHideAllCommand);
  EXPECT_EQ(manager->CountShownAnnots(), 0);
  EXPECT_EQ(Update(kAnnotHideAllCommand).enabled, 0);
  Command(kAnnotShowAllCommand);
  for (int id : {10, 11, 12, 13, 14}) EXPECT_TRUE(Shown(id)) << id;
  // Show All lifts both filters, so the marks for all reviewers (32949) and all types (32999)
  // return together.
  EXPECT_EQ(Update(32949).checked, 1);
  EXPECT_EQ(Update(32999).checked, 1);
  EXPECT_EQ(Update(kAnnotShowAllCommand).enabled, 0);
}

TEST_F(AnnotCommands, ReviewerFiltersShowTheChosenAuthors) {
  // The authors in the order the manager met them: "Ann" (index 0 or later) and "Bea".
  int bea = -1;
  // The author's index is searched for, not assumed, because the command id is built from it:
  // 32950 plus the index in the manager's list.
  for (int i = 0; i < static_cast<int>(manager->authors.size()); ++i)
    if (std::wcscmp(static_cast<LPCWSTR>(manager->GetAuthor(i)), L"Bea") == 0) bea = i;
  ASSERT_GE(bea, 0);
  Command(32950 + bea);
  // Annotation 13 is the fixture's only one by Bea, while 10 is by Ann. Choosing one author while
  // all show hides the others.
  EXPECT_TRUE(Shown(13));
  EXPECT_FALSE(Shown(10));
  EXPECT_EQ(Update(32950 + bea).checked, 1);
  EXPECT_EQ(Update(33194).checked, 1);
  // The same command again takes Bea out of the filter, which leaves no author showing.
  Command(32950 + bea);
  EXPECT_FALSE(Shown(13));
  // All reviewers, a toggle.
  Command(32949);
  EXPECT_TRUE(Shown(10) && Shown(13));
  EXPECT_EQ(Update(32949).checked, 1);
}

// --- the talk commands, with a real talk client (and the talk server stand-in where the
// program runs under tests/support/http) ---

const wchar_t kMandatoryNote[] =
    L"<TalkActivate><TalkClassDeclaration activationNm=\"SCHOOL\"><TalkClass sq=\"1\" nm=\"Note\"><details>"
    L"<detail sq=\"1\" nm=\"Note\" elementNm=\"note\" size=\"1999\" mandatory=\"Y\"/></details></TalkClass>"
    L"</TalkClassDeclaration></TalkActivate>";

// Swaps the fake talk client for a real CTalkClient. With the test server running, requests are
// answered and can be counted; without it they fail at once, so the tests still cover the failing
// paths and skip the rest.
class AnnotTalk : public AnnotCommands {
protected:
  void SetUp() override {
    AnnotCommands::SetUp();
    client.messageSink = [](void*, LPCWSTR) {};
    // The class declared here has one field, a note marked mandatory, so a talk without a note
    // cannot pass validation.
    ASSERT_GE(client.Activate(L"DOC-1", kMandatoryNote), 1);
    if (httptest::available()) {
      port = httptest::start("talk=1");
      ASSERT_NE(port, 0);
      client.serverUrl = CString(httptest::url(port, "/talk").c_str());
    } else {
      // Nothing listens on the discard port: every request fails at once.
      client.serverUrl = L"http://127.0.0.1:9/talk";
    }
    // Replaces the fake client that the base SetUp installed, and so has to come after it.
    Internals(book).talkClient = &client;
    prompts.log.clear();
  }
  void TearDown() override {
    // The book lets go of the client and the server stops before the base class takes down the
    // layers and closes the book.
    if (book) Internals(book).talkClient = nullptr;
    if (port) httptest::kill(port);
    AnnotCommands::TearDown();
  }
  // Counts the requests whose path starts with the given text, so "/talk?type=push" matches
  // whatever parameters follow. Without a server the count is 0, and a check for no requests then
  // holds trivially.
  int TalkRequests(const std::string& path) {
    int n = 0;
    if (!port) return 0;
    for (const JsonValue& entry : httptest::requests(port, 0))
      n += entry.find("path")->text.rfind(path, 0) == 0 ? 1 : 0;
    return n;
  }
  // Looks for a message box text in the prompt log. It hides the base class's Shown(int), so in
  // these tests Shown is about messages, not annotations.
  bool Shown(const std::wstring& message) {
    for (const auto& line : prompts.log)
      if (line == L"message:" + message) return true;
    return false;
  }

  CTalkClient client;
  int port = 0;
};

TEST_F(AnnotTalk, SendValidatesFirstAndSendsNothingWhenMandatoryDataIsMissing) {
  client.loginType = 2;
  client.options = 0;
  // The new talk gets no note text, which is the missing mandatory data reported below.
  ASSERT_NE(client.NewTalk(nullptr, 0, L"T-1"), nullptr);
  A(10)->SetTalkId(L"T-1");
  EXPECT_EQ(Update(kTalkSendCommand).enabled, 1);
  Command(kTalkSendCommand);
  EXPECT_TRUE(Shown(L"Talk Validation Error: Missing mandatory data."));
  // Neither a push nor a delete may go out: validation has to stop the whole send, not just the
  // faulty talk.
  EXPECT_EQ(TalkRequests("/talk?type=push"), 0);
  EXPECT_EQ(TalkRequests("/talk?type=del"), 0);
}

TEST_F(AnnotTalk, AFailedReceiveSaysSoAndAWorkingOneOnlyRepaints) {
  client.loginType = 2;
  EXPECT_EQ(Update(kTalkReceiveCommand).enabled, 1);
  // A refused request, and (with the server) an answer that is not XML.
  for (const char* fault : {"500", "nonxml"}) {
    // Tells the server how to fail the next receive. Without a server both rounds meet the refused
    // connection instead.
    if (port) httptest::fetch(httptest::url(port, std::string("/talkfault?mode=") + fault));
    // Set in each round because a failed request leaves the client not ready, which would block
    // the second receive.
    client.ready = 1;
    prompts.log.clear();
    host.notices.clear();
    Command(kTalkReceiveCommand);
    EXPECT_TRUE(Shown(L"Talks was not pulled successfully.")) << fault;
    EXPECT_TRUE(Posted11().empty()) << fault;
    EXPECT_EQ(client.GetTalkCount(), 0) << fault;
  }
  if (!port) GTEST_SKIP() << "the working receive needs tests/support/http/test_server.py";
  // Stores a talk on the server under DOC-1, the document id the client was activated with in
  // SetUp.
  httptest::fetch(httptest::url(port, "/talkput?doc=DOC-1&id=T9&text=hello&nm=Teacher"));
  // The failed request left the client not ready, as after a failed login; it is ready again.
  EXPECT_EQ(Update(kTalkReceiveCommand).enabled, 0);
  client.ready = 1;
  prompts.log.clear();
  Command(kTalkReceiveCommand);
  EXPECT_TRUE(prompts.log.empty());
  // A kind 1 notice without a single annotation is all that follows a good receive, and the prompt
  // log stays empty.
  EXPECT_EQ(Posted11(), (std::vector<LPARAM>{0x10FFFFFF}));
  EXPECT_NE(client.FindTalk(L"T9"), nullptr);
}

// 2304 stores every annotation with a talk into it: the talk's appearance is the annotation's
// XML, both modified flags are set and 0x00FFFFFF is posted; nothing changes the second time.
TEST_F(AnnotTalk, StoringTheAppearancesMarksOnlyAChange) {
  CTalk* talk = client.NewTalk(nullptr, 0, L"T-7");
  ASSERT_NE(talk, nullptr);
  A(11)->SetTalkId(L"T-7");
  // Attaching the talk may already have set flags or posted notices, so all are cleared to leave
  // only what the storing does.
  client.modified = FALSE;
  manager->SetModified(false);
  host.notices.clear();
  layer->OnViewNotify(kBookSelectHandTool, 0);
  Pump();
  EXPECT_NE(std::string(talk->GetAppearanceXml()).find("Annotation"), std::string::npos);
  EXPECT_TRUE(client.modified);
  EXPECT_TRUE(manager->GetModified());
  EXPECT_EQ(Posted11(), (std::vector<LPARAM>{0x00FFFFFF}));
  host.notices.clear();
  layer->OnViewNotify(kBookSelectHandTool, 0);
  Pump();
  EXPECT_TRUE(Posted11().empty()) << "an unchanged appearance posts nothing";
}

TEST_F(AnnotTalk, NewTalkGivesAnIdAndOpensTheLiveNoteOnlyWithoutATalk) {
  Select(10);
  EXPECT_EQ(Update(kTalkFirstNewCommand).enabled, 1);
  Command(kTalkFirstNewCommand);
  // The command gives the annotation a talk id, and the client must know a talk under that same
  // id.
  ASSERT_FALSE(A(10)->talkId.empty());
  EXPECT_NE(client.FindTalk(A(10)->talkId.c_str()), nullptr);
  EXPECT_NE(layer->GetLiveNote(), nullptr);
  EXPECT_EQ(A(10)->popupShown, -1);
  EXPECT_EQ(Update(kTalkFirstNewCommand).enabled, 0) << "it has a talk now";
  // The talker's setup is inert while a login mode is set (a dialog would wait here).
  client.loginType = 1;
  Command(kTalkerSetupMenuCommand);
}

TEST_F(AnnotTalk, ACookieLoginAtTheFirstDocumentReadyReceivesWithoutAsking) {
  if (!port) GTEST_SKIP() << "needs tests/support/http/test_server.py";
  // Puts the global cookie back when the test's scope ends, so the login cookie does not leak into
  // later tests.
  struct Cookie {
    CString kept = gCookie;
    ~Cookie() { gCookie = kept; }
  } cookie;
  gCookie = L"a=b";
  client.loginType = 1;
  client.options = 0;
  // The client starts out not ready, so the login has to be made by the layer's handling of the
  // notice below.
  client.ready = 0;
  layer->OnViewNotify(kBookAttached, 0);
  Pump();
  EXPECT_EQ(TalkRequests("/talk?type=login"), 1);
  EXPECT_TRUE(client.IsLoggedIn());
  EXPECT_NE(client.options & CTalkClient::kPullWithoutAsking, 0);
  for (const auto& line : prompts.log) EXPECT_NE(line.rfind(L"ask:", 0), 0u) << "no question asked";
  // The receive reaches the host as a command, so it is looked for among the recorded commands and
  // not as a request.
  EXPECT_NE(std::find(host.commands.begin(), host.commands.end(), (UINT)kTalkReceiveCommand),
            host.commands.end());
  EXPECT_EQ(manager->showAllAuthors, 1) << "talk login shows every talker";
}

// Four pages of text; 0x10 gives a new highlight without marked text the words of its range from the text
// service.
class MarkedText : public ::testing::Test, public ToolTestBase {
protected:
  void SetUp() override { ASSERT_TRUE(Open(TextDocument(4))); }
  void TearDown() override { Close(); }
};

TEST_F(MarkedText, ANewHighlightTakesItsWordsFromTheTextService) {
  // This layer is called directly and never joins the host's stack. As a local it is gone before
  // TearDown closes the book.
  CLayerAnnotation layer(book, &host);
  auto* highlight = new CTavroHighlightAnnot(2);
  highlight->page = 1;
  highlight->textRange = {0, 0, 1, 4};
  const int id = manager->AddAnnot(highlight);
  ASSERT_GE(id, 0);
  // Kind 1 with the id added in the low digits is the notice for a new annotation.
  layer.OnViewNotify(kBookAnnotsChanged, 0x10000000 + id);
  EXPECT_EQ(highlight->markedText, L"Alpha beta");
  // A text it already has stays.
  highlight->markedText = L"kept";
  layer.OnViewNotify(kBookAnnotsChanged, 0x10000000 + id);
  EXPECT_EQ(highlight->markedText, L"kept");
}

// 0x60 for an annotation on a page not shown turns there first, handles what the turn queued
// (a quit request met on the way is put back), then selects it and brings its box into view;
// one the author filter hides turns the page and is not selected.
TEST_F(MarkedText, KindSixtyTurnsToAPageNotShownBeforeSelecting) {
  CLayerAnnotation layer(book, &host);
  // Adds a highlight to the given page and returns it with its manager id. The object numbers, 903
  // and 901 here, differ by page so that the two cannot be confused.
  auto place = [&](int page) {
    auto* highlight = new CTavroHighlightAnnot(2);
    highlight->page = page;
    highlight->SetBBox(30, 240, 200, 265);
    highlight->SetAuthor(L"Pupil");
    highlight->objNum = 900 + page;
    return std::make_pair(highlight, manager->AddAnnot(highlight));
  };
  const auto third = place(3);
  const auto first = place(1);
  ASSERT_GE(third.second, 0);
  // The page must be out of view, or the notice would select at once and the turn would not be
  // tested.
  ASSERT_FALSE(book->IsPageVisible(3));
  host.notices.clear();
  ::PostQuitMessage(7);
  // The quit request was posted just before, so it is already waiting when the layer handles the
  // messages that the page turn queued.
  layer.OnViewNotify(kBookAnnotsChanged, 0x60000000 + third.second);
  EXPECT_EQ(book->GetCurrentPage(), 3);
  EXPECT_TRUE(book->IsPageVisible(3));
  EXPECT_EQ(layer.GetFirstSelected(), third.first);
  EXPECT_EQ(Codes(kBookScrollToRect).size(), 1u);
  MSG quit;
  // Finding the request with its exit code 7 shows that it was put back unchanged. Removing it
  // here keeps it from ending a later message loop.
  ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request was lost";
  EXPECT_EQ(quit.wParam, 7u);

  manager->SetShowAllAuthors(0);
  // Both highlights are by "Pupil", so a filter for any other name hides them.
  manager->ShowAuthor(L"Nobody");
  host.notices.clear();
  ASSERT_FALSE(book->IsPageVisible(1));
  layer.OnViewNotify(kBookAnnotsChanged, 0x60000000 + first.second);
  EXPECT_EQ(book->GetCurrentPage(), 1);
  // The turn still happens, but the hidden highlight is not selected, the earlier selection is
  // gone and no scroll is requested.
  EXPECT_EQ(layer.GetFirstSelected(), nullptr);
  EXPECT_TRUE(Codes(kBookScrollToRect).empty());
}

}  // namespace
