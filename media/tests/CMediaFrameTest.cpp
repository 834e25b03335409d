// The media frame under Wine with a recording host and a recording back end whose position runs
// on the clock while it plays: opening at the start offset, a play length repeated, fades,
// segments of the rendition's subtitle entries, full screen, keys and mouse, an audio bar's
// close, the menu's commands and a code the frame does not know.
#include "media/CMediaFrame.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "MediaTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaPlayRecord.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

using namespace kv::media;
using namespace kv::media::test;

// One id serves as the record's annotation number, the frame's media id and the default value of
// Send.
constexpr int kId = 7;
using Pairs = std::vector<std::pair<int, LPARAM>>;

// A rendition action with two subtitle entries, 200-500 ms and 800-1100 ms; its play record is
// the frame's.
class RenditionAction {
public:
  // Writes a one-page PDF to a temporary file, opens it, fetches object 10 and parses that as an
  // action. The play record belongs to the action, so it can be used only while this object lives.
  RenditionAction() {
    createRefCountLock();
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.object(10,
               "<< /S /Rendition /OP 0 /AN 3 0 R /R << /S /MR /N (clip) /C << /S /MCD /CT (video/mp4) /D << "
               "/F (clip.mp4) >> "
               ">> /TAVRO_SUBTITLES [<< /Range [200 500] >> << /Range [800 1100] >>] >> >>");
    file = std::make_unique<TempFile>(pdf.finishClassic("/Root 1 0 R"));
    doc = std::make_unique<PdfDocument>(new ByteString(file->path.c_str()), nullptr);
    PdfObject object, ref;
    doc->getXRef()->fetch(10, 0, &object);
    ref.makeRef(10, 0);
    action.reset(static_cast<LinkMedia*>(LinkAction::parse(doc.get(), &object, &ref, nullptr, 1)));
    object.release();
  }
  MediaPlayParams* Record() { return action ? action->getPlayParams() : nullptr; }

private:
  // Members are destroyed in reverse order: the action goes before the document it was parsed
  // from, and the document before its file.
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  std::unique_ptr<LinkMedia> action;
};

// Records what the frame asks; its position runs on from the last seek while it plays.
class RecordingBackend : public MediaObject {
public:
  RecordingBackend() : MediaObject(nullptr) {}
  std::vector<std::string> calls;
  std::vector<int> volumes;
  int state = kMediaStateReady;
  double duration = 10;
  bool stretch = true;
  RECT rect = {0, 0, 0, 0};

  // Reads the position before the state turns to playing, so a clip held at 1.0 s goes on from 1.0
  // s. Tests call it directly to let the clip run without a "Play" entry in the calls.
  void StartClock() {
    base = GetPosition();
    since = ::GetTickCount();
    state = kMediaStatePlaying;
  }
  bool Create(HWND, const RECT*, int) override { return true; }
  void Close() override {}
  bool SetFile(CString) override { return true; }
  int Play() override {
    calls.push_back("Play");
    StartClock();
    return 1;
  }
  int Stop() override {
    calls.push_back("Stop");
    Hold(kMediaStateStopped);
    return 0;
  }
  int StopAtEnd() override {
    calls.push_back("StopAtEnd");
    // Hold stores the running position in base, so the rewind to 0 has to come after it.
    Hold(kMediaStateStopped);
    base = 0;
    return 0;
  }
  void Pause() override {
    calls.push_back("Pause");
    Hold(kMediaStatePaused);
  }
  CString GetFile() override { return CString(); }
  int GetState() override { return state; }
  void SetRepeatCount(int) override {}
  void SetPlayDuration(double) override {}
  int GetMaxVolume() override { return 100; }
  // Full volume is reported until something sets another.
  int GetVolume() override { return volumes.empty() ? 100 : volumes.back(); }
  void SetVolume(int volume) override {
    calls.push_back("SetVolume " + std::to_string(volume));
    volumes.push_back(volume);
  }
  double GetRate() override { return 1.0; }
  void SetRate(double) override {}
  void SetStretch(bool flag) override { stretch = flag; }
  void SetRect(const RECT* r, bool) override { rect = *r; }
  void GetRect(RECT* out) override { *out = rect; }
  void Refresh(bool) override {}
  bool IsVisible() override { return false; }
  void Seek(double seconds, bool) override {
    // Adding 0.5 before the cut to an integer rounds to the nearest millisecond: a product of
    // 199.9999 still logs as 200.
    calls.push_back("Seek " + std::to_string(static_cast<int>(seconds * 1000 + 0.5)));
    base = seconds;
    // Restarting the tick base keeps the time played before the seek out of the new position.
    since = ::GetTickCount();
  }
  double GetPosition() override {
    // Ticks are milliseconds: a base of 1.0 and 250 ticks give 1.25 s. The unsigned difference
    // stays right when the tick counter wraps.
    return state == kMediaStatePlaying ? base + (::GetTickCount() - since) / 1000.0 : base;
  }
  bool IsMuted() override { return false; }
  void SetMute(bool) override {}
  void SetControlsMode(int) override {}
  bool GetDuration(double* out) override {
    *out = duration;
    // A duration of 0 or less is reported as unknown, though the value is still written.
    return duration > 0;
  }

private:
  // Freezes the clock. The position must be read while the state is still the old one, or the time
  // since the last start would be lost.
  void Hold(int held) {
    base = GetPosition();
    state = held;
  }
  // Seconds at the moment since was taken; while the clip is not playing, this is the whole
  // position.
  double base = 0;
  DWORD since = 0;
};

// Each test adjusts the record first and then calls Make, which builds the frame on it. After
// that, Send feeds codes to the frame, the host records what comes out and the back end records
// what the frame asked of it.
class MediaFrameTest : public testing::Test {
protected:
  void SetUp() override {
    rendition = std::make_unique<RenditionAction>();
    record = rendition->Record();
    // A failed parse stops here, before the null record is written to, and the test body is not
    // run.
    ASSERT_NE(record, nullptr);
    record->annotNum = kId;
    record->windowType = 3;
  }
  void TearDown() override {
    // The window handle is tested because a frame whose window is gone has already deleted itself.
    // TearDown runs before the members are destroyed, so the host and the record outlive the
    // frame.
    if (frame && ::IsWindow(window)) frame->DestroyWindow();  // the frame deletes itself
  }
  // The frame as the player makes it: a hidden child of the host at (10, 10)-(170, 130).
  void Make(DWORD style = WS_CHILD) {
    frame = new CMediaFrame(record);
    ASSERT_TRUE(frame->CreateMediaWindow(CWnd::FromHandle(host.hwnd()), style, nullptr));
    window = frame->GetSafeHwnd();
    // The fixture keeps a plain pointer to look into the back end and never deletes it.
    frame->backend = backend = new RecordingBackend();
    frame->mediaId = kId;
    frame->SetNotifyWindow(CWnd::FromHandle(host.hwnd()));
    ::SetWindowPos(window, nullptr, 10, 10, 160, 120, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // Lets the messages of creation and placement arrive, then drops their codes, so a test starts
    // from an empty list.
    Pump(20);
    host.codes.clear();
  }
  // Sent, not posted: the frame has handled the code when this returns, and the result is the
  // frame's answer.
  LRESULT Send(int code, LPARAM value = kId) { return ::SendMessageW(window, WM_MEDIA_NOTIFY, code, value); }
  // What the host got but the frame's moves (183), in order.
  Pairs Codes() const {
    Pairs out;
    for (const auto& code : host.codes)
      if (code.first != kMediaMoved) out.push_back(code);
    return out;
  }
  // The codes the host got among those given, in order.
  std::vector<int> HostCodes(std::vector<int> among) const {
    // The result keeps the host's order and its repeats, whatever the order of the argument, so
    // comparisons check the sequence too.
    std::vector<int> out;
    for (int code : host.CodeList())
      if (std::find(among.begin(), among.end(), code) != among.end()) out.push_back(code);
    return out;
  }
  // The window rectangle comes in screen coordinates; taken as two points, both corners are mapped
  // to the parent's client area at once. Without a parent it stays in screen coordinates.
  RECT ParentRect() const {
    RECT r;
    ::GetWindowRect(window, &r);
    if (HWND parent = ::GetParent(window))
      ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  RecordingHost host;
  std::unique_ptr<RenditionAction> rendition;
  MediaPlayParams* record = nullptr;
  CMediaFrame* frame = nullptr;
  HWND window = nullptr;
  RecordingBackend* backend = nullptr;
};

TEST_F(MediaFrameTest, OpeningShowsTheFrameAtTheStartOffset) {
  record->clipBegin = 2.0;
  Make();
  EXPECT_FALSE(::IsWindowVisible(window));
  frame->ShowMedia(TRUE);  // not before the clip has opened
  EXPECT_FALSE(::IsWindowVisible(window));
  Send(kMediaOpened, 2000);
  EXPECT_TRUE(::IsWindowVisible(window));
  // The offset is in seconds and the log in milliseconds, so 2.0 shows as 2000.
  EXPECT_EQ(backend->calls, (std::vector<std::string>{"Seek 2000"}));
  EXPECT_EQ(backend->rect.right, 160);
  EXPECT_EQ(backend->rect.bottom, 120);
  // The host gets the media id, not the 2000 the frame was sent.
  EXPECT_EQ(Codes(), (Pairs{{kMediaOpened, kId}}));
}

TEST_F(MediaFrameTest, APlayLengthRepeatedTwiceSeeksBackOnceThenEndsAndCloses) {
  record->clipBegin = 1.0;
  record->clipLength = 0.3;
  record->repeatCount = 2;
  Make();
  Send(kMediaOpened, 0);
  backend->StartClock();
  // Two passes of 0.3 s take about 0.6 s; the bound is generous for a loaded machine.
  ASSERT_TRUE(host.WaitFor(kMediaClose, 5000));
  // The first seek goes to the start offset and the second begins the repeat. The second pass ends
  // without a third seek.
  EXPECT_EQ(backend->calls, (std::vector<std::string>{"Seek 1000", "SetVolume 50", "Seek 1000"}));
  EXPECT_EQ(HostCodes({kMediaOpened, kMediaPlaying, kMediaEnded, kMediaClose}),
            (std::vector<int>{kMediaOpened, kMediaPlaying, kMediaEnded, kMediaClose}));
  EXPECT_EQ(PlayCount(*record), 2);
}

TEST_F(MediaFrameTest, FadesRiseFromSilenceToHalfAndFallBackInTicks) {
  record->settings.position = 0.5;  // the fade duration
  Make();
  // The clip must outlast both fades: 0.5 s up and 0.5 s down leave about a second between them.
  backend->duration = 2.0;
  Send(kMediaOpened, 2000);
  backend->StartClock();
  const std::vector<int>& v = backend->volumes;
  // The size test keeps the silence at the start of the rise from being taken for the end of the
  // fall.
  ASSERT_TRUE(PumpUntil([&] { return v.size() > 2 && v.back() == 0; }, 6000));
  EXPECT_EQ(v.front(), 0);
  // The first of equal maxima is returned, so the distance from the beginning counts just the
  // steps below the peak.
  const auto top = std::max_element(v.begin(), v.end());
  EXPECT_EQ(*top, 50);
  EXPECT_TRUE(std::is_sorted(v.begin(), top + 1));
  EXPECT_TRUE(std::is_sorted(top, v.end(), std::greater<int>()));
  // 500 ms of 100 ms ticks each way (a loaded machine may run late and skip values, not add any).
  EXPECT_GE(top - v.begin(), 2);
  EXPECT_LE(top - v.begin(), 7);
  // This distance includes the peak, hence bounds one higher than for the rise: 0, 10, 20, 30, 40
  // before the peak are five values, while 50, 40, 30, 20, 10, 0 are six.
  EXPECT_GE(v.end() - top, 3);
  EXPECT_LE(v.end() - top, 8);
}

TEST_F(MediaFrameTest, SegmentsAreEnteredAndLeftAndASeekIntoAGapWaits) {
  record->subtitleCount = 2;
  // No segment is current and the next position is the clip's start, so playing runs through both
  // ranges in turn.
  CurrentSegment(*record) = -1;
  NextSegmentPosition(*record) = 0;
  Make();
  Send(kMediaOpened, 2000);
  backend->StartClock();
  ASSERT_TRUE(PumpUntil([&] { return HostCodes({kMediaSegmentLeft}).size() == 2; }, 6000));
  EXPECT_EQ(
      HostCodes({kMediaSegmentEntered, kMediaSegmentLeft, kMediaBeforeSegment}),
      (std::vector<int>{kMediaSegmentEntered, kMediaSegmentLeft, kMediaSegmentEntered, kMediaSegmentLeft}));
  // Back into the gap before the second segment: the host hears 185, then 193 at its start.
  host.codes.clear();
  // 0.65 s lies between the first range's end at 500 ms and the second's start at 800 ms. The seek
  // moves just the clock; the code sent next tells the frame.
  backend->Seek(0.65, false);
  Send(kMediaBeforeSegment, 650);
  EXPECT_EQ(CurrentSegment(*record), -1);
  ASSERT_TRUE(host.WaitFor(kMediaSegmentEntered, 3000));
  EXPECT_EQ(HostCodes({kMediaSegmentEntered, kMediaSegmentLeft, kMediaBeforeSegment}),
            (std::vector<int>{kMediaBeforeSegment, kMediaSegmentEntered}));
  // Segments count from 0, so 1 is the range from 800 to 1100 ms.
  EXPECT_EQ(CurrentSegment(*record), 1);
}

TEST_F(MediaFrameTest, ASingleSegmentClosesAfterItsEnd) {
  record->subtitleCount = 2;
  // With segment 0 chosen and no next position, the frame starts at 200 ms and closes after 500 ms
  // instead of going on to the second range.
  CurrentSegment(*record) = 0;
  NextSegmentPosition(*record) = -1;
  Make();
  Send(kMediaOpened, 2000);
  backend->StartClock();
  ASSERT_TRUE(host.WaitFor(kMediaClose, 5000));
  EXPECT_EQ(backend->calls.front(), "Seek 200");
  EXPECT_EQ(HostCodes({kMediaSegmentEntered, kMediaSegmentLeft, kMediaClose}),
            (std::vector<int>{kMediaSegmentEntered, kMediaSegmentLeft, kMediaClose}));
}

TEST_F(MediaFrameTest, FullScreenTakesAChildFrameToItsMonitorAndBack) {
  Make();
  Send(kMediaOpened, 2000);
  Send(kMediaEnterFullScreen);
  HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
  // GetMonitorInfo needs the structure's size filled in beforehand.
  MONITORINFO info = {sizeof info};
  ASSERT_TRUE(::GetMonitorInfoW(monitor, &info));
  RECT now;
  ::GetWindowRect(window, &now);
  EXPECT_TRUE(::EqualRect(&now, &info.rcMonitor));
  // GA_PARENT yields the desktop for a top-level window, which shows that the frame is no longer
  // the host's child.
  EXPECT_EQ(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow());
  EXPECT_TRUE(frame->InFullScreen());
  EXPECT_FALSE(backend->stretch);
  // A person sees the monitor black around the clip (here no picture at all).
  Pump(300);
  kvgui::Image shot;
  ASSERT_TRUE(kvgui::Capture(window, true, shot));
  kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"\\media-frame-full-screen.png");
  EXPECT_LT(kvgui::MismatchShare(shot, RECT{0, 0, shot.width, shot.height}, kvgui::Rgb(0, 0, 0)), 0.01);
  Send(kMediaLeaveFullScreen);
  EXPECT_EQ(::GetParent(window), host.hwnd());
  // Make placed the frame at (10, 10) with 160 by 120, which gives 170 and 130 for the far corner.
  const RECT back = ParentRect(), placed = {10, 10, 170, 130};
  EXPECT_TRUE(::EqualRect(&back, &placed));
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_FALSE(frame->InFullScreen());
  EXPECT_TRUE(backend->stretch);  // a frame in the page keeps the clip's aspect
}

TEST_F(MediaFrameTest, EscapeAndDoubleClickLeaveAndEnterFullScreen) {
  Make();
  Send(kMediaOpened, 2000);
  MSG escape = {window, WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_FALSE(frame->PreTranslateMessage(&escape));  // not in full screen: not taken
  MSG twice = {window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5)};
  EXPECT_TRUE(frame->PreTranslateMessage(&twice));
  // The wait pumps messages, so the switch may come after PreTranslateMessage has returned.
  ASSERT_TRUE(PumpUntil([&] { return frame->InFullScreen(); }, 2000));
  EXPECT_TRUE(frame->PreTranslateMessage(&escape));
  ASSERT_TRUE(PumpUntil([&] { return !frame->InFullScreen(); }, 2000));
  // The same double click enters and then leaves, this time without Escape.
  EXPECT_TRUE(frame->PreTranslateMessage(&twice));
  EXPECT_TRUE(PumpUntil([&] { return frame->InFullScreen(); }, 2000));
  EXPECT_TRUE(frame->PreTranslateMessage(&twice));
  EXPECT_TRUE(PumpUntil([&] { return !frame->InFullScreen(); }, 2000));
}

TEST_F(MediaFrameTest, ClosingAnAudioBarClipStopsItAndKeepsTheBar) {
  record->windowType = 2;
  record->showControls = 1;
  // A count other than 0 makes the reset checked below visible.
  PlayCount(*record) = 1;
  Make();
  Send(kMediaClose, kId);
  EXPECT_EQ(backend->calls, (std::vector<std::string>{"StopAtEnd"}));
  // This code carries the record's address, where the close request further down carries the id.
  EXPECT_EQ(Codes(), (Pairs{{kMediaStopped, reinterpret_cast<LPARAM>(record)}}));
  EXPECT_EQ(PlayCount(*record), 0);
  EXPECT_TRUE(::IsWindow(window));
  // Without the bar the host is asked to close the player.
  record->showControls = 0;
  host.codes.clear();
  Send(kMediaClose, kId);
  EXPECT_EQ(Codes(), (Pairs{{kMediaClose, kId}}));
}

TEST_F(MediaFrameTest, CommandsPostRequestsAndOtherCodesGetTheHostsAnswer) {
  Make();
  // Play is taken while the clip is paused, Pause while it plays, Stop always.
  backend->state = kMediaStatePlaying;
  ::SendMessageW(window, WM_COMMAND, kMediaCommandPlay, 0);
  ::SendMessageW(window, WM_COMMAND, kMediaCommandPause, 0);
  backend->state = kMediaStatePaused;
  ::SendMessageW(window, WM_COMMAND, kMediaCommandPause, 0);
  ::SendMessageW(window, WM_COMMAND, kMediaCommandPlay, 0);
  ::SendMessageW(window, WM_COMMAND, kMediaCommandStop, 0);
  Pump(50);
  // Five commands leave three codes: Play while playing and Pause while paused are dropped.
  EXPECT_EQ(Codes(), (Pairs{{kMediaPauseRequest, kId}, {kMediaPlayRequest, kId}, {kMediaClose, kId}}));
  host.codes.clear();
  host.answer = 77;
  // The host's answer comes back through the frame to the sender, while the host sees the id in
  // place of the 0 sent.
  EXPECT_EQ(Send(4321, 0), 77);
  EXPECT_EQ(Codes(), (Pairs{{4321, kId}}));
  host.answer = 0;
  // Closing the window asks the host to close the player.
  host.codes.clear();
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  Pump(50);
  EXPECT_EQ(Codes(), (Pairs{{kMediaClose, kId}}));
  // The frame outlives WM_CLOSE, since it only asks; TearDown then destroys it.
  EXPECT_TRUE(::IsWindow(window));
}

}  // namespace
