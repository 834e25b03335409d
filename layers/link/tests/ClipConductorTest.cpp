// The clip conductor's decisions over fake players and a recording page window.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "layers/link/AutoPlayList.h"
#include "layers/link/ClipConductor.h"
#include "media/MediaPlayRecord.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

using namespace kv::link;

namespace {

// Points at the running fixture's log from SetUp to TearDown. Note writes through it unchecked, so
// a fake that logs, destructors included, has to be finished with before it is set to null.
std::vector<std::string>* gLog = nullptr;
void Note(const std::string& s) { gLog->push_back(s); }

// Calls are logged behind the clip's number. The fields playing, rate and position are plain, so a
// test can also write them directly to stage a clip that has paused, moved or changed its rate
// without a logged call.
class FakePlayer : public ClipPlayer {
public:
  explicit FakePlayer(MediaPlayParams* p) : params(p) {}
  ~FakePlayer() override { Note("deleted " + std::to_string(params->annotNum)); }
  MediaPlayParams* Params() override { return params; }
  bool IsPlaying() override { return playing; }
  void Play() override { Say("play"), playing = true; }
  void Pause() override { Say("pause"), playing = false; }
  void Stop() override { Say("stop"), playing = false; }
  double Rate() override { return rate; }
  void SetRate(double r) override {
    char t[32];
    std::snprintf(t, sizeof t, "rate %.2f", r);
    Say(t);
    rate = r;
  }
  double Position() override { return position; }
  void Seek(double s) override {
    Say("seek " + std::to_string((int)s));
    position = s;
  }
  void Load() override { Say("load"); }
  void Show(bool show, bool) override { Say(show ? "show" : "hide"); }
  bool DrawnOnPage() override { return drawn; }
  bool MediaBackend() override { return backend; }
  void SendToWindow(int code, intptr_t) override { Say("window " + std::to_string(code)); }
  void PostToWindow(int code, intptr_t) override { Say("window post " + std::to_string(code)); }
  void Say(const std::string& s) { Note(std::to_string(params->annotNum) + " " + s); }

  MediaPlayParams* params;
  bool playing = false, drawn = false, backend = true;
  double rate = 1.0, position = 0;
};

// Owns the players and logs most of what the conductor asks of the page window. Its answers are
// fixed or come from fields a test sets, so an expected text pins down the order of the
// conductor's logged calls.
class FakeHost : public ClipHost {
public:
  // Hands out a copy of the pointers. Adding or deleting a player does not change a list already
  // given, so a walk over it must not use a player deleted in the meantime.
  std::vector<ClipPlayer*> Players() override {
    std::vector<ClipPlayer*> out;
    for (auto& p : players) out.push_back(p.get());
    return out;
  }
  void DeletePlayer(ClipPlayer* player) override {
    players.erase(
        std::remove_if(players.begin(), players.end(),
                       [player](const std::unique_ptr<FakePlayer>& p) { return p.get() == player; }),
        players.end());
  }
  ClipPlayer* GetPlayer(MediaPlayParams* record) override {
    // Players are matched by clip number, not by record address; a player found this way keeps the
    // record it was made with.
    for (auto& p : players)
      if (p->params->annotNum == record->annotNum) return p.get();
    players.emplace_back(new FakePlayer(record));
    Note("new " + std::to_string(record->annotNum));
    return players.back().get();
  }
  bool IsPageVisible(int page) override { return page >= 1 && page <= 2; }
  bool TurningPage() override { return turning; }
  int CurrentPage() override { return 1; }
  void GoToPage(int page) override { Note("go " + std::to_string(page)); }
  void TurnToPage(int page) override { Note("turn " + std::to_string(page)); }
  intptr_t Send(int code, intptr_t value) override {
    // Code 16 carries the address of four doubles, so their values are logged; the address itself
    // would differ from run to run.
    if (code == 16) {
      const double* b = reinterpret_cast<const double*>(value);
      char t[64];
      std::snprintf(t, sizeof t, "16 %g %g %g %g", b[0], b[1], b[2], b[3]);
      Note(t);
    } else {
      Note("send " + std::to_string(code) + " " + std::to_string(value));
    }
    return 0;
  }
  void Post(int code, intptr_t value) override {
    Note("post " + std::to_string(code) + " " + std::to_string(value));
  }
  void SendFullScreenTop(int code, intptr_t) override { Note("top " + std::to_string(code)); }
  void LinkedMedia(MediaPlayParams*, std::vector<int>* c, std::vector<int>* n) override {
    *c = concurrent;
    *n = next;
  }
  void SetAppearance(MediaPlayParams* r, const char* name) override {
    Note("appearance " + std::to_string(r->annotNum) + " " + name);
  }
  void MarkPlaying(MediaPlayParams* r, bool playing) override {
    Note(std::string(playing ? "mark " : "unmark ") + std::to_string(r->annotNum));
    // A removal unmarks the clip before it calls DeletePlayer, so this lets a test change the
    // player list in the middle of a walk.
    if (!playing && spawn) spawn();
  }
  void LockWindow(unsigned id, int ms) override {
    char t[64];
    std::snprintf(t, sizeof t, "lock 0x%X %d", id, ms);
    Note(t);
  }
  void InvalidateMediaArea(MediaPlayParams*) override {}
  ClipRect MediaClientRect(MediaPlayParams* r) override {
    return ClipRect{(int)r->mediaX1, (int)r->mediaY1, (int)r->mediaX2, (int)r->mediaY2};
  }
  void FillRecordPlace(MediaPlayParams* r) override { r->page = 2; }
  bool HasZipPlayer(int) override { return false; }
  void AddZipPlayer(ClipPlayer* p) override { Note("zip " + std::to_string(p->Params()->annotNum)); }
  void RemoveZipPlayer(int) override {}
  bool CheckPagePlayerDocument(MediaPlayParams*) override { return true; }
  bool NamedAnnotRect(const std::string& name, int page, ClipRect* out) override {
    Note("named " + name + " " + std::to_string(page));
    if (name != "BAR") return false;
    *out = ClipRect{1, 2, 3, 4};
    return true;
  }
  bool AskControllerWindow(MediaPlayParams* r, ClipRect* out) override {
    Note("ask " + std::to_string(kv::media::ControllerPage(*r)));
    if (!controller) return false;
    *out = ClipRect{5, 6, 7, 8};
    return true;
  }
  void LeaveHover(int) override {}
  void Wait(int) override {}

  std::vector<std::unique_ptr<FakePlayer>> players;
  std::vector<int> concurrent, next;
  bool turning = false, controller = false;
  std::function<void()> spawn;  // run while a player is being removed
};

// Members are destroyed in reverse order, so the host with its players goes before the records
// those players point to. The conductor gets enableCount by address; it starts at 1, and several
// tests end by checking that it is 1 again.
class ClipConductorTest : public testing::Test {
protected:
  void SetUp() override {
    gLog = &log;
    createRefCountLock();
    conductor.enableCount = &enableCount;
  }
  void TearDown() override {
    // The players log their deletion, so they go while gLog still points at the log.
    host.players.clear();
    gLog = nullptr;
  }
  MediaPlayParams* Record(int media, int windowType = 3) {
    records.emplace_back(new MediaPlayParams(nullptr));
    MediaPlayParams* r = records.back().get();
    r->annotNum = media;
    r->page = 1;
    r->windowType = windowType;
    r->mediaX1 = 10, r->mediaY1 = 20, r->mediaX2 = 110, r->mediaY2 = 70;
    return r;
  }
  // Joins the entries and empties the log, so an expected text covers only what came after the
  // previous call. A bare Log() drops the steps of the set-up.
  std::string Log() {
    std::string out;
    for (const std::string& l : log) out += (out.empty() ? "" : ", ") + l;
    log.clear();
    return out;
  }
  std::vector<std::string> log;
  std::vector<std::unique_ptr<MediaPlayParams>> records;
  FakeHost host;
  LinkLayerSettings settings;
  ClipConductor conductor{&host, &settings};
  int enableCount = 1;
};

// PlayRequest has three answers here: -1 leaves the start to the caller, 1 means the clip is
// already playing, and 0 means a paused bar clip was resumed on its existing player.
TEST_F(ClipConductorTest, APlayingClipIsNotRestartedAndAPausedBarClipResumes) {
  MediaPlayParams* r = Record(30);
  EXPECT_EQ(conductor.PlayRequest(30), -1);  // no player: the request goes on
  conductor.Start(255, r);
  EXPECT_EQ(Log(), "new 30, mark 30, 30 load, 30 show, 30 play");
  EXPECT_EQ(conductor.PlayRequest(30), 1);
  EXPECT_EQ(Log(), "");
  host.players[0]->playing = false;
  EXPECT_EQ(conductor.PlayRequest(30), -1);  // paused, not a bar clip: started again
  kv::media::ControllerType(*r) = 2;
  EXPECT_EQ(conductor.PlayRequest(30), 0);
  EXPECT_EQ(Log(), "30 play");
  EXPECT_EQ(conductor.PlayRequest(30), 1);
  EXPECT_EQ(enableCount, 1);
}

TEST_F(ClipConductorTest, ASecondExclusiveClipRemovesTheFirst) {
  MediaPlayParams* a = Record(30);
  MediaPlayParams* b = Record(31);
  MediaPlayParams* music = Record(32);
  // The music clip is exclusive like the others, so it is bgmAnnot, set to its number 32, that
  // keeps its player through the later starts.
  kv::media::PlayExclusively(*a) = kv::media::PlayExclusively(*b) = kv::media::PlayExclusively(*music) = 1;
  conductor.bgmAnnot = 32;
  conductor.Start(255, music);
  conductor.Start(255, a);
  Log();
  conductor.Start(255, b);
  EXPECT_EQ(Log(), "unmark 30, deleted 30, new 31, mark 31, 31 load, 31 show, 31 play");
  ASSERT_EQ(host.players.size(), 2u);
  EXPECT_EQ(host.players[0]->params, music);
  // Starting it anew (255) removes its own player first; 254 keeps it playing.
  conductor.Start(254, b);
  EXPECT_EQ(Log(), "31 play");
  EXPECT_EQ(enableCount, 1);
}

TEST_F(ClipConductorTest, PlayOnceClipsPlayAgainOnlyAfterAResetOrInAutoPlay) {
  MediaPlayParams* r = Record(30);
  r->settings.options[2] = 1;  // play only once
  conductor.Start(255, r);
  host.players[0]->playing = false;
  conductor.Ended(30);
  Log();
  conductor.Stopped(30);
  Log();
  EXPECT_EQ(conductor.Start(255, r), 0);
  EXPECT_EQ(Log(), "");  // played once: nothing
  // The span from 1 to 1 holds the record's page 1, so the clip's mark is dropped and the next
  // start is a full one.
  ForgetPlayedOnce(&conductor.playedOnce, PageSpan{1, 1});
  conductor.Start(255, r);
  EXPECT_EQ(Log(), "new 30, mark 30, 30 load, 30 show, 30 play");
  conductor.Ended(30);
  conductor.Stopped(30);
  Log();
  // During auto play it plays again.
  struct NoHost : AutoPlayHost {
    bool HasView() override { return true; }
    int PageCount() override { return 1; }
    void ScreenAnnots(int, std::vector<AutoPlayScreen>*) override {}
    bool IsPageVisible(int) override { return true; }
    void TurnToPage(int) override {}
    void GetSpreadPages(int* f, int* l) override { *f = *l = 1; }
    intptr_t Send(int, intptr_t) override { return 0; }
    void Post(int, intptr_t) override {}
    void SetWaitTimer(unsigned) override {}
    void StopHostPlayers() override {}
  } autoHost;
  CAutoPlayList list(&autoHost);
  // The state is set directly and no entry of the list is started: the playing state alone is
  // enough to lift the play-once rule.
  list.state = CAutoPlayList::kPlaying;
  conductor.autoPlay = &list;
  conductor.Start(255, r);
  EXPECT_EQ(Log(), "new 30, mark 30, 30 load, 30 show, 30 play");
  // The list is a local and ends with this test, before the fixture's conductor does.
  conductor.autoPlay = nullptr;
}

TEST_F(ClipConductorTest, ALockDisablesTheWindowForTheLockOverTheRate) {
  MediaPlayParams* r = Record(77);
  kv::media::LockDuration(*r) = 3;
  conductor.Start(255, r);
  host.players[0]->rate = 1.5;
  Log();
  conductor.Opened(77);
  // 3 seconds over the rate 1.5 are 2 seconds, so 2000 ms. The timer id is 77, or 0x4D, with bit
  // 26 (0x4000000) set. The clip's rectangle is sent before the window is locked.
  EXPECT_EQ(Log(), "16 10 20 110 70, lock 0x400004D 2000");
  host.players[0]->rate = 0;  // a rate of 0 counts as 1
  conductor.Opened(77);
  EXPECT_EQ(Log(), "16 10 20 110 70, lock 0x400004D 3000");
}

TEST_F(ClipConductorTest, TheSlowRateOnAPlayingClipKeepsItsPosition) {
  MediaPlayParams* r = Record(30);
  conductor.Start(255, r);
  host.players[0]->position = 42;
  Log();
  EXPECT_EQ(conductor.SetRate(194, r), 1);
  // The seek follows the rate change and comes before the play, so a backend that loses its place
  // when the rate changes still goes on from 42.
  EXPECT_EQ(Log(), "30 pause, 30 rate 0.80, 30 seek 42, 30 play");
  EXPECT_EQ(conductor.mediaRates[30], 1080);
  // The same rate again changes nothing; a paused clip keeps its position without playing.
  EXPECT_EQ(conductor.SetRate(194, r), 1);
  EXPECT_EQ(Log(), "");
  host.players[0]->playing = false;
  conductor.SetRate(196, r);
  EXPECT_EQ(Log(), "30 rate 1.20, 30 seek 42");
  // The stored rate comes back when the clip starts again, scaled by its play speed.
  kv::media::PlaySpeed(*r) = 50;
  conductor.Start(255, r);
  // The fast rate was stored as 1120, page 1 and 120 percent. At a play speed of 50 percent that
  // gives 60, set after the load and before the clip is shown. Code 255 deleted the old player, so
  // the new one begins at 1.00 and has to be given the rate.
  EXPECT_EQ(Log(), "unmark 30, deleted 30, new 30, mark 30, 30 load, 30 rate 0.60, 30 show, 30 play");
  EXPECT_EQ(conductor.SetRate(194, nullptr), 0);
}

// Place answers 1 even where it leaves an empty rectangle, so the record's win fields, not the
// answer, tell whether the clip is shown.
TEST_F(ClipConductorTest, PlacementStopAndResetReports) {
  MediaPlayParams* r = Record(30);
  conductor.Start(255, r);
  EXPECT_EQ(conductor.Place(r, false), 1);
  EXPECT_EQ(r->winX1, 10);
  EXPECT_EQ(r->winY2, 70);
  host.turning = true;
  EXPECT_EQ(conductor.Place(r, false), 1);
  EXPECT_EQ(r->winX2 - r->winX1, 0);  // empty: the player's window hides
  host.turning = false;
  conductor.Place(r, true);
  EXPECT_EQ(r->winX2, 0);
  r->page = 5;  // not shown
  conductor.Place(r, false);
  EXPECT_EQ(r->winX2, 0);
  // An audio bar: at its controller annotation, or where the controller window says.
  Log();
  MediaPlayParams* bar = Record(33, 2);
  kv::media::ControllerName(*bar) = "BAR";
  conductor.Place(bar, false);
  EXPECT_EQ(Log(), "named BAR 1");
  EXPECT_EQ(bar->winX1, 1);
  kv::media::ControllerPage(*bar) = -1;
  conductor.Place(bar, false);  // no controller window: the clip's own place
  // The number is INT_MIN: the conductor puts it in the controller page while it asks the window
  // and restores -1 afterwards, as the last check of this step shows.
  EXPECT_EQ(Log(), "ask -2147483648");
  EXPECT_EQ(bar->winX1, 10);
  EXPECT_EQ(kv::media::ControllerPage(*bar), -1);
  host.controller = true;
  conductor.Place(bar, false);
  EXPECT_EQ(bar->winX1, 5);
  kv::media::ControllerPage(*bar) = INT_MIN;  // asked by a page player's window
  kv::media::ControllerName(*bar) = "OTHER";
  conductor.Place(bar, false);
  // The first entry is left from the Place call before. With INT_MIN the name is tried first, on
  // page 0; the host knows only BAR, so the window is asked next and gives the left edge 5.
  EXPECT_EQ(Log(), "ask -2147483648, named OTHER 0, ask -2147483648");
  EXPECT_EQ(bar->winX1, 5);
  kv::media::NextSegmentPosition(*r) = 6;
  EXPECT_EQ(conductor.ResetSubtitles(r), 1);
  EXPECT_EQ(kv::media::NextSegmentPosition(*r), 0);
  EXPECT_EQ(kv::media::CurrentSegment(*r), -1);
  // Reports of clips without a player are ignored.
  Log();
  EXPECT_EQ(conductor.Opened(99), 0);
  EXPECT_EQ(conductor.Ended(99), 0);
  EXPECT_EQ(conductor.Started(99), 0);
  EXPECT_EQ(conductor.Pause(99), 0);
  EXPECT_EQ(conductor.Opened(0), 1);
  EXPECT_EQ(conductor.StopRequest(0), 1);
  EXPECT_EQ(Log(), "");
  // A stop request removes the player and stops the concurrent clips.
  host.concurrent = {31};
  EXPECT_EQ(conductor.StopRequest(30), 0);
  EXPECT_EQ(Log(), "unmark 30, deleted 30, send 20 31");
  EXPECT_TRUE(host.players.empty());
  EXPECT_EQ(enableCount, 1);
}

TEST_F(ClipConductorTest, AFullScreenExclusiveClipStopsTheOthers) {
  MediaPlayParams* full = Record(30, 1);
  MediaPlayParams* bar = Record(31, 2);
  MediaPlayParams* other = Record(32);
  kv::media::PlayExclusively(*full) = kv::media::PlayExclusively(*other) = 1;
  kv::media::ControllerType(*bar) = 2;
  host.GetPlayer(bar)->Play();
  host.GetPlayer(other)->Play();
  Log();
  conductor.Start(255, full);
  // The other exclusive clip goes with the exclusive walk; the full-screen window is told.
  EXPECT_EQ(Log(), "unmark 32, deleted 32, top 181, new 30, mark 30, 30 load, 30 show, 30 play, send 200 30");
  // Told again (181 on the outermost full-screen window): the bar clip is stopped and told.
  EXPECT_EQ(conductor.FullScreenStarts(full), 1);
  EXPECT_EQ(Log(), "31 stop, 31 window 181");
  // Its stop tells the outermost window too.
  conductor.Stopped(30);
  EXPECT_EQ(Log(), "top 180, unmark 30, deleted 30, send 199 30");
  EXPECT_EQ(conductor.FullScreenStopped(full), 1);
  EXPECT_EQ(Log(), "31 window 180");
}

TEST_F(ClipConductorTest, AWalkThatAddsPlayersEnds) {
  // Every removal of the exclusive walk adds another exclusive player: the walk still ends,
  // having removed the players it found at its start.
  MediaPlayParams* a = Record(30);
  kv::media::PlayExclusively(*a) = 1;
  int made = 0;
  auto add = [&] {
    MediaPlayParams* o = Record(100 + made++);
    kv::media::PlayExclusively(*o) = 1;
    host.GetPlayer(o);
  };
  for (int i = 0; i < 5; ++i) add();
  host.spawn = add;
  conductor.Start(255, a);
  host.spawn = nullptr;
  // Five players are there at first, and each of their five removals adds one: 5 + 5 = 10 made.
  // The five added ones stay, and with the clip being started that gives 6 players.
  EXPECT_EQ(made, 10);
  EXPECT_EQ(host.players.size(), 6u);
  EXPECT_EQ(enableCount, 1);
}

// Rendition actions with subtitle entries, for the poster and subtitle reports.
class RenditionDoc {
public:
  RenditionDoc() {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    // Action 10 points to rendition 11, which has two subtitle entries. The second entry's corners
    // are askew, so no single pair of them gives its bounding box.
    pdf.object(10, "<< /S /Rendition /OP 0 /AN 3 0 R /R 11 0 R >>");
    pdf.object(11,
               "<< /S /MR /C << /S /MCD /CT (video/mp4) /D << /F (a) >> >> /TAVRO_SUBTITLES ["
               "<< /Range [0 999] /QuadPoints [10 60 90 60 10 40 90 40] >> "
               "<< /Range [1000 1999] /QuadPoints [20 30 120 35 25 5 110 10] >> ] >>");
    file.reset(new TempFile(pdf.finishClassic("/Root 1 0 R")));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
    PdfObject ref, value;
    ref.makeRef(10, 0);
    doc->getXRef()->fetch(10, 0, &value);
    action = LinkAction::parse(doc.get(), &value, &ref, nullptr, 1);
    value.release();
    for (int i = 0; action && i < GetMediaSubtitleCount(action); ++i)
      LinkAction::GetSubtitle(action, i)->page = 1;
  }
  ~RenditionDoc() {
    if (action) ReleaseSharedObject(action);
  }
  LinkAction* action = nullptr;

private:
  // The document is opened from the temporary file, so file is declared before doc and outlives
  // it.
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
};

TEST_F(ClipConductorTest, ARepeatingTogglePosterClipShowsN1WhenItOpens) {
  RenditionDoc doc;
  ASSERT_NE(doc.action, nullptr);
  MediaPlayParams* r = static_cast<LinkRendition*>(doc.action)->getPlayParams();
  ASSERT_NE(r, nullptr);
  r->annotNum = 60;
  r->page = 1;
  // With a repeat count of 0 the clip starts over instead of ending, so opening is the moment left
  // to switch the poster.
  r->repeatCount = 0;
  r->settings.options[3] = 1;  // toggle poster
  conductor.Start(255, r);
  Log();
  conductor.Opened(60);
  EXPECT_EQ(Log(), "appearance 60 N1");
  r->repeatCount = 1;  // a clip that ends switches at its end
  conductor.Opened(60);
  EXPECT_EQ(Log(), "");
  host.next = {61};
  conductor.Ended(60);
  // Ended unmarks the clip and starts the next one but leaves the player in place: there is no
  // "deleted 60", as there would be after Stopped.
  EXPECT_EQ(Log(), "appearance 60 N1, unmark 60, send 18 61");
  // A subtitle entry with points that begins brings their bounding box into view.
  kv::media::CurrentSegment(*r) = 1;
  EXPECT_EQ(conductor.SubtitleBegins(r), 1);
  // Segments count from 0, so 1 is the second entry. Its points are (20,30), (120,35), (25,5) and
  // (110,10): the smallest x and y are 20 and 5, the largest 120 and 35.
  EXPECT_EQ(Log(), "16 20 5 120 35");
  kv::media::CurrentSegment(*r) = 7;  // no such entry
  conductor.SubtitleBegins(r);
  EXPECT_EQ(Log(), "");
  // The player's destructor reads the record, which comes from doc's action. doc goes at the end
  // of this body, before TearDown clears the players, so they are cleared here.
  host.players.clear();
}

}  // namespace
