// The link layer's clips and page scripts over a real book under Wine, with the layer in the
// page window's stack so that its codes travel as in the program: "Media_SetRate" posts the
// rate codes, the named commands turn pages and play annotations, a clip started by code 18
// plays once and stops, an animation clip drawn on the page gets its sticker player, and a launch
// of a missing chapter is refused with the program's message.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "layers/link/CLayerLink.h"
#include "layers/link/CZipAnimationPlayer.h"
#include "layers/tools/tests/ToolsTestSupport.h"
#include "media/CStickerAnimationManager.h"
#include "media/MediaPlayerManager.h"
#include "media/MediaPlayers.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/StringConversion.h"
#include "GuiHarness.h"
#include "tests/support/PdfFixture.h"

namespace {

// The rendition's /AN points back at the annotation itself, so num must be the object number the
// caller stores this text under. page is the object number of the page, not its place in the book:
// Clip(49, 20, ...) makes a clip on page 2.
std::string Clip(int num, int page, const std::string& name, const std::string& type,
                 const std::string& extra) {
  return "<< /Type /Annot /Subtype /Screen /Rect [50 50 150 150] /P " + std::to_string(page) + " 0 R /NM (" +
         name + ") " + extra + " /A << /S /Rendition /OP 0 /AN " + std::to_string(num) +
         " 0 R /R << /S /MR /C << /S /MCD /CT (" + type + ") /D << /F (a.bin) >> >> >> >> >>";
}

// Page 1: an audio clip A1 (47) and an animation ANI1 (48); page 2: an audio clip (49) first
// and a square; page 3: launches of sub/ch2.exe (51) and there.exe (52); pages 4 to 6 empty.
std::string ClipsDocument() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The order of Kids sets the page numbers: objects 10, 20 and 30 are pages 1 to 3, and 31 to 33
  // are pages 4 to 6. The tests that turn to page 5 or look annotations up by page rely on it.
  f.object(2, "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R 31 0 R 32 0 R 33 0 R] /Count 6 >>");
  f.object(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [47 0 R 48 0 R] >>");
  // The order of Annots matters here: 49 is index 0 and the square 50 is index 1, which is what
  // idx=0 and idx=1 reach in the rate test.
  f.object(20, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [49 0 R 50 0 R] >>");
  f.object(30, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [51 0 R 52 0 R] >>");
  for (int p = 31; p <= 33; ++p) f.object(p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.object(
      51,
      "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 30 0 R /A << /S /Launch /F (sub/ch2.exe) >> >>");
  f.object(
      52,
      "<< /Type /Annot /Subtype /Link /Rect [20 0 30 10] /P 30 0 R /A << /S /Launch /F (there.exe) >> >>");
  f.object(47, Clip(47, 10, "A1", "audio/mp3", ""));
  f.object(48, Clip(48, 10, "ANI1", "image/gif", ""));
  f.object(49, Clip(49, 20, "S2", "audio/mp3", ""));
  f.object(50, "<< /Type /Annot /Subtype /Square /Rect [200 200 220 220] /P 20 0 R >>");
  return f.finishClassic("/Root 1 0 R");
}

// Global because it is set inside a timer callback, and a lambda can only serve as a plain
// function pointer when it captures nothing.
bool gDialogSeen = false;

// A player that records what it is told, for the clip kinds the test gives it.
std::vector<std::string> gClipLog;
// Play and Stop run the base player first and then log, so an entry means the base call has
// returned. OnTimer and RunScript only log and do not reach the base. Since the destructor logs
// too, a test can tell a player that was stopped from one that was deleted.
class ClipRecordingPlayer : public MediaAnimationPlayer {
public:
  using MediaAnimationPlayer::MediaAnimationPlayer;
  void Play() override {
    MediaAnimationPlayer::Play();
    gClipLog.push_back("play " + std::to_string(params->annotNum));
  }
  void Stop() override {
    MediaAnimationPlayer::Stop();
    gClipLog.push_back("stop " + std::to_string(params->annotNum));
  }
  void OnTimer(int id) override { gClipLog.push_back("tick " + std::to_string(id)); }
  bool RunScript(CString text) override {
    gClipLog.push_back("script " + std::string(CW2A(text)));
    return true;
  }
  // The number is read through params during destruction, so the record must outlive its player.
  ~ClipRecordingPlayer() override { gClipLog.push_back("gone " + std::to_string(params->annotNum)); }
};
// Serves as factory for both clip kinds, so sound and animation leave the same log entries. The
// function keeps no pointer to the new player; it belongs to whoever called the factory.
IMediaPlayer* MakeClipPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect) {
  auto* p = new ClipRecordingPlayer(params);
  p->Create(parent, rect->left, rect->top, rect->right, rect->bottom);
  return p;
}

class LinkMediaTest : public testing::Test, public ToolTestBase {
protected:
  // The book has to be open before the layer and the sticker manager are built on it, and the
  // factories are swapped before a test can start a clip. The page turn at the end makes its own
  // notices, so they are pumped out and both logs emptied; a test then sees only what it caused.
  void SetUp() override {
    ASSERT_TRUE(Open(ClipsDocument(), 1));
    book->mode = kBookModeText;
    layer = new CLayerLink(nullptr, book, &host);
    host.stack.Add(layer);
    host.routeToStack = true;
    stickers.reset(new CStickerAnimationManager(&host, book));
    // The layer gets a plain pointer while the fixture keeps ownership, so the manager has to stay
    // alive until the layer is gone.
    layer->stickerManager = stickers.get();
    layer->Attach(book, &host);
    MediaPlayerManager::BuiltInFactories factories;
    factories.audioVideo = MakeClipPlayer;
    factories.animation = MakeClipPlayer;
    MediaPlayerManager::SetBuiltInFactories(factories);
    book->GoToPage(1, false);
    Pump();
    host.notices.clear();
    gClipLog.clear();
  }
  // Undoes SetUp from the outside in. Routing goes off first so that codes raised during the
  // shutdown no longer travel to the layer. The sticker manager is released after the layers that
  // point to it, and the book closes last because both were built on it.
  void TearDown() override {
    host.routeToStack = false;
    layer->Shutdown(true);
    host.stack.DeleteLayers();
    stickers.reset();
    // The factories are set for the manager as a whole, not for one host, so an empty set is put
    // back to keep the recording player out of later tests.
    MediaPlayerManager::SetBuiltInFactories(MediaPlayerManager::BuiltInFactories());
    Close();
  }
  // Hands over the action as the page window would. An answer of 1 means the layer took it; 0
  // means it goes on to the host.
  LRESULT Run(LinkAction* action) {
    return layer->OnViewNotify(kBookHostAction, reinterpret_cast<LPARAM>(action));
  }
  LRESULT Named(const char* name) {
    // The action lives on the stack and dies when this method returns, so it must be used up
    // within the call and not be kept for a posted code.
    LinkNamed action(new ByteString(name));
    return Run(&action);
  }
  // Pumps first so that posted codes have arrived before the search. It does not clear the
  // notices: the count covers everything since the last host.notices.clear().
  std::vector<ToolNotice> Got(WPARAM code) {
    Pump();
    std::vector<ToolNotice> out;
    for (const ToolNotice& n : host.notices)
      if (n.code == code) out.push_back(n);
    return out;
  }
  // NextPlayer takes no argument, so the position of the walk is kept by the manager. That is why
  // the lock is held for the whole loop, and why two walks must not be nested.
  int Players() {
    int count = 0;
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(&host); p; p = MediaPlayerManager::NextPlayer())
      ++count;
    return count;
  }
  // Empties the log as it reads it, so each call covers just the steps since the one before.
  std::string Log() {
    std::string out;
    for (const std::string& l : gClipLog) out += (out.empty() ? "" : ", ") + l;
    gClipLog.clear();
    return out;
  }
  // The cast is not checked: num must name an annotation with a rendition action, that is 47, 48
  // or 49 with its own page, never the square or a launch link.
  MediaPlayParams* RecordOf(int num, int page) {
    LinkAction* a = book->FindAnnotByRef(num, -1, page)->getAction("");
    return static_cast<LinkRendition*>(a)->getPlayParams();
  }
  CLayerLink* layer = nullptr;
  std::unique_ptr<CStickerAnimationManager> stickers;
};

// The code depends on the rate against 100: 150 gives 196, and a missing rate counts as 100 and
// gives 195. Without idx, with an annotation that is no clip, or with a page outside the book, the
// command is still taken (answer 1) but nothing is posted. A different command name answers 0.
TEST_F(LinkMediaTest, MediaSetRatePostsTheRateCodeOfTheFirstAnnotation) {
  MediaPlayParams* record = RecordOf(49, 2);
  struct Case {
    const wchar_t* text;
    LRESULT answer;
    WPARAM code;  // 0: nothing posted
  } cases[] = {
      {L"media_setrate;rate=150;page=2;idx=0", 1, 196},
      {L"MEDIA_SETRATE;idx=0;page=2;rate=150", 1, 196},
      {L"Media_SetRate;page=2;idx=0", 1, 195},
      {L"Media_SetRate;rate=90;page=2", 1, 0},
      {L"Media_SetRate;page=2;idx=1", 1, 0},
      {L"Media_SetRate;page=9;idx=0", 1, 0},
      {L"Media_SetRateX;page=2;idx=0", 0, 0},
  };
  for (const Case& c : cases) {
    host.notices.clear();
    host.routeToStack = false;  // the posted code itself is looked at
    EXPECT_EQ(layer->OnViewNotify(211, reinterpret_cast<LPARAM>(c.text)), c.answer);
    std::vector<ToolNotice> posted;
    // Collects all three rate codes, so a wrong code or a second one fails the size check as well.
    for (WPARAM code : {194, 195, 196})
      for (const ToolNotice& n : Got(code)) posted.push_back(n);
    if (c.code == 0) {
      EXPECT_TRUE(posted.empty()) << CW2A(c.text);
    } else {
      ASSERT_EQ(posted.size(), 1u) << CW2A(c.text);
      EXPECT_EQ(posted[0].code, c.code);
      EXPECT_TRUE(posted[0].posted);
      // The value is the clip's own record, the same object RecordOf found, not a copy of it.
      EXPECT_EQ(posted[0].value, reinterpret_cast<LPARAM>(record));
    }
  }
  // No text at all is answered with 0, like an unknown command.
  EXPECT_EQ(layer->OnViewNotify(211, 0), 0);
}

TEST_F(LinkMediaTest, NamedScriptsTurnPagesAndPlayAnnotationsOnce) {
  EXPECT_EQ(Named("tavro_goto_page(5)"), 1);
  Pump();
  EXPECT_EQ(book->GetCurrentPage(), 5);
  EXPECT_EQ(Named("tavro_goto_page()"), 1);
  // Neither an empty argument nor a number too large for an int moves the book; it stays on page
  // 5.
  EXPECT_EQ(Named("tavro_goto_page(99999999999)"), 1);
  EXPECT_EQ(book->GetCurrentPage(), 5);
  // The page argument 0 searches the shown pages, so the book must be back on page 1 for A1 to be
  // found.
  book->GoToPage(1, false);
  Pump();
  host.notices.clear();
  // A1 on the shown page plays through 26, the book's rendition (255) and the conductor.
  EXPECT_EQ(Named("tavro_play_annot(0,'A1')"), 1);
  EXPECT_EQ(Got(kBookPlayAnnot).size(), 1u);
  EXPECT_EQ(Got(255).size(), 1u);
  EXPECT_EQ(Players(), 1);
  EXPECT_EQ(Log(), "play 47");
  // Playing: a request answers 1 and starts nothing.
  host.notices.clear();
  // The notices were cleared just before, so a second 255 would show that the running clip had
  // been started again.
  EXPECT_EQ(layer->OnViewNotify(kBookStartMedia, 47), 1);
  EXPECT_EQ(Got(255).size(), 0u);
  // tavro_control_audio( leaves a clip with a player alone; a media-execute command goes to it.
  EXPECT_EQ(Named("tavro_control_audio(0,'A1')"), 1);
  EXPECT_TRUE(Got(kBookStartMedia).empty());
  // The command carries the clip's number 47, and that is how it finds the player started above.
  LinkMediaExecute seek(new ByteString("tavro_media_seek(3)"), 47, 0);
  EXPECT_EQ(Run(&seek), 1);
  EXPECT_EQ(Log(), "script tavro_media_seek(3)");
  // Names that find nothing, or that the code page cannot hold, still answer 1.
  EXPECT_EQ(Named("tavro_play_annot(0,'Z9')"), 1);
  EXPECT_EQ(Named("tavro_play_annot(2,'A1')"), 1);
  EXPECT_EQ(Named("tavro_play_annot(77,'A1')"), 1);
  // The missing bracket does not hide the name: A1 is found here, but it is still playing, so the
  // log stays empty.
  EXPECT_EQ(Named("tavro_play_annot(0,'A1'"), 1);
  EXPECT_EQ(Log(), "");
  // The menu's stop removes the player.
  layer->menuTarget = 47;
  // OnMediaStop works on menuTarget, which must be set first. The log then holds "gone 47" without
  // a "stop 47": the player is deleted without a call to its Stop.
  layer->OnMediaStop();
  Pump();
  EXPECT_EQ(Players(), 0);
  EXPECT_EQ(Log(), "gone 47");
  // The answer commands run on page players only and go on to the host.
  EXPECT_EQ(Named("tavro_check_answers"), 0);
  EXPECT_EQ(Named("NextPage"), 0);
}

TEST_F(LinkMediaTest, AnAnimationOnThePageGetsItsStickerPlayerUntilItStops) {
  EXPECT_EQ(Named("tavro_play_annot(0,'ANI1')"), 1);
  Pump();
  ASSERT_EQ(Players(), 1);
  MediaPlayParams* record = RecordOf(48, 1);
  // Read after the clip has started. The sticker player found under the clip's number reports the
  // same kind, 3.
  EXPECT_EQ(record->windowType, 3);
  auto* zip = dynamic_cast<CZipAnimationPlayer*>(stickers->FindPlayer(48));
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->GetAnimationType(), 3);
  RECT r;
  ASSERT_TRUE(zip->GetRect(&r));
  EXPECT_GT(r.right - r.left, 0);
  // A new frame ticks the player and composes its rectangle only while the layer is enabled.
  gClipLog.clear();
  // Empties the update region, so that GetUpdateRect afterwards reports only what code 257 added.
  ValidateRect(host.m_hWnd, nullptr);
  layer->Enable(false);
  EXPECT_EQ(layer->OnViewNotify(257, 48), 0);
  RECT dirty;
  EXPECT_FALSE(GetUpdateRect(host.m_hWnd, &dirty, FALSE));
  layer->Enable(true);
  ValidateRect(host.m_hWnd, nullptr);
  EXPECT_EQ(layer->OnViewNotify(257, 48), 0);
  ASSERT_TRUE(GetUpdateRect(host.m_hWnd, &dirty, FALSE));
  // The whole rectangle of the sticker is invalidated and nothing outside it.
  EXPECT_TRUE(EqualRect(&dirty, &r));
  // Code 257 was sent twice for clip 48, but one tick is logged: the one sent while the layer was
  // disabled did not reach the player.
  EXPECT_EQ(Log(), "tick 48");
  ValidateRect(host.m_hWnd, nullptr);
  EXPECT_EQ(layer->OnViewNotify(257, 99), 0);  // no such clip
  EXPECT_FALSE(GetUpdateRect(host.m_hWnd, &dirty, FALSE));
  layer->menuTarget = 48;
  layer->OnMediaStop();
  Pump();
  EXPECT_EQ(Players(), 0);
  // The clip has two players, one in the manager's list and one with the stickers, and a stop has
  // to remove both.
  EXPECT_EQ(stickers->GetPlayerCount(), 0);
}

// Handle counts are taken before and after, so a leak in starting or stopping shows even when the
// player lists end up empty.
TEST_F(LinkMediaTest, AThousandPlaysAndStopsLeaveNothingBehind) {
  HANDLE process = GetCurrentProcess();
  DWORD handlesBefore = 0;
  GetProcessHandleCount(process, &handlesBefore);
  const DWORD gdiBefore = GetGuiResources(process, GR_GDIOBJECTS);
  for (int i = 0; i < 1000; ++i) {
    layer->OnViewNotify(kBookStartMedia, 48);
    layer->OnViewNotify(kBookStopMedia, 48);
  }
  // Nothing is pumped inside the loop, so whatever the rounds posted is delivered here, before the
  // counting.
  Pump();
  EXPECT_EQ(Players(), 0);
  EXPECT_EQ(stickers->GetPlayerCount(), 0);
  DWORD handlesAfter = 0;
  GetProcessHandleCount(process, &handlesAfter);
  // The margin of 2 leaves room for handles made once; a single handle lost per round would add
  // 1000.
  EXPECT_LE(handlesAfter, handlesBefore + 2);
  EXPECT_LE(GetGuiResources(process, GR_GDIOBJECTS), gdiBefore + 2);
}

TEST_F(LinkMediaTest, ALaunchOfAMissingChapterIsRefusedWithTheMessage) {
  CString shown;
  layer->chapterMissingShown = [&](const CString& text) {
    shown = text;
    // The dialog closes itself once it is up.
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      wchar_t kind[16] = L"";
      HWND dialog = GetActiveWindow();
      // Class #32770 is the standard Windows dialog class; the check keeps another active window
      // from being captured and closed.
      if (dialog && GetClassNameW(dialog, kind, 16) && std::wstring(kind) == L"#32770") {
        // Forces the dialog to paint at once, frame and children included, so that the picture is
        // not taken half drawn.
        RedrawWindow(dialog, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        kvgui::Image image;
        gDialogSeen = kvgui::Capture(dialog, false, image) &&
                      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\link-chapter-missing.png");
        // Run returns only when the dialog ends, so without this OK the test would hang.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      }
    });
  };
  gDialogSeen = false;
  const std::string beside = CStringA(book->GetFilePath()).GetString();
  EXPECT_EQ(Run(book->FindAnnotByRef(51, -1, 3)->getAction("")), 1);
  EXPECT_EQ(shown, L"The chapter is not copied.");
  EXPECT_TRUE(gDialogSeen) << "the message did not show";
  // A file that is there goes on to the host.
  shown.Empty();
  // Keeps the path up to and including its last separator. If there is none, npos + 1 wraps to 0
  // and the folder is empty.
  const std::string folder = beside.substr(0, beside.find_last_of("\\/") + 1);
  // An empty file is enough, since the launch check only asks whether it exists.
  FILE* f = fopen((folder + "there.exe").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(Run(book->FindAnnotByRef(52, -1, 3)->getAction("")), 0);
  EXPECT_TRUE(shown.IsEmpty());
  remove((folder + "there.exe").c_str());
}

}  // namespace

namespace {

std::vector<std::string> gOwnerGot;
// Takes the place of the owner's book window. The name is copied out with its length during the
// call, because the action behind value belongs to the sender.
LRESULT CALLBACK OwnerProc(HWND w, UINT message, WPARAM code, LPARAM value) {
  if (message == kBookNotifyMessage && code == kBookHostAction) {
    ByteString* name = reinterpret_cast<LinkNamed*>(value)->getName();
    gOwnerGot.push_back(std::string(name->data, (size_t)name->length));
    return 1;
  }
  return DefWindowProcW(w, message, code, value);
}

TEST_F(LinkMediaTest, APagePlayersWindowForwardsToTheWindowThatOwnsItsFrame) {
  // Without an owner nothing is sent, and the command is still taken.
  EXPECT_EQ(Named("tavro_play_annot(-1,'A1','Hi')"), 1);
  // Page -1 addresses the owner window, and there is none yet.
  EXPECT_TRUE(gOwnerGot.empty());
  WNDCLASSW kind = {};
  kind.lpfnWndProc = OwnerProc;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = L"kv link owner";
  RegisterClassW(&kind);
  HWND owner = CreateWindowExW(0, L"kv link owner", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               kind.hInstance, nullptr);
  ASSERT_NE(owner, nullptr);
  // For a top-level window this index sets the owner, not a parent, which is the link the
  // forwarding follows.
  SetWindowLongPtrW(host.m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  EXPECT_EQ(Named("tavro_play_annot(-1,'A1','Hi')"), 1);
  EXPECT_EQ(Named("tavro_play_parent('A1', 'Hi')"), 1);
  EXPECT_EQ(Named("tavro_play_parent()"), 1);
  // Three commands give two entries, because tavro_play_parent() has no arguments to pass on. Page
  // -1 is rebuilt as page 0 with double quotes, while tavro_play_parent keeps its argument text as
  // written and puts a 0 in front.
  EXPECT_EQ(gOwnerGot, (std::vector<std::string>{"tavro_play_annot(0, \"A1\", \"Hi\")",
                                                 "tavro_play_annot(0,'A1', 'Hi')"}));
  // Nothing of it played here.
  EXPECT_EQ(Players(), 0);
  // The link must be cut first: destroying an owner also destroys the windows it owns, and that
  // would take the host's window with it.
  SetWindowLongPtrW(host.m_hWnd, GWLP_HWNDPARENT, 0);
  DestroyWindow(owner);
  gOwnerGot.clear();
}

}  // namespace
