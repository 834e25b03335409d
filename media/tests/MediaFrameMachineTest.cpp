/*
 * Drives MediaFrameMachine with numeric codes, timer ticks and menu commands and checks the exact
 * order of what it asks of its host. RecordingFrame answers the machine's questions from plain
 * fields and writes its requests into a step list. A test sets fields, calls Send, OnTimer or
 * OnCommand, then compares Take() with the expected steps. No clock runs, so a test moves position
 * itself before a tick that depends on it. The machine keeps using the same frame, so a field
 * changed between two calls affects the second.
 */
#include "media/MediaFrameMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kv::media;
using Steps = std::vector<std::string>;

const char* TimerName(MediaTimer timer) {
  switch (timer) {
    case MediaTimer::kSegment:
      return "segment";
    case MediaTimer::kRangeEnd:
      return "range";
    case MediaTimer::kFadeIn:
      return "fade-in";
    case MediaTimer::kFadeOut:
      return "fade-out";
  }
  return "?";
}

// A value that is neither the record nor the media id prints as 0, so "host 193 record" pins both
// the code and what travelled with it.
const char* ValueName(HostValue value) {
  return value == HostValue::kRecord ? "record" : value == HostValue::kMediaId ? "id" : "0";
}

// A frame that records what the machine asks of it, one line a step, with a back end whose
// position and state the test sets.
class RecordingFrame : public MediaFrameHost {
public:
  // The machine changes playCount through SetPlayCount, which logs no step, so a test has to read
  // the field to see it.
  double startOffset = 0, playLength = 0, repeatCount = 1, playCount = 0, fadeDuration = 0;
  // windowType 3 brings a "fit" step when the clip opens and 2 does not. state 3 counts as
  // playing; with 2 a fade tick does nothing.
  int windowType = 3, toolbarMode = 0, state = 3;
  bool audioBar = false, rendition = true, backend = true, fullScreen = false;
  std::vector<SegmentRange> segments;
  // A currentSegment of -1 means no segment is current. A nextSegmentPosition of -1 makes playback
  // finish after the current segment instead of waiting for another.
  int currentSegment = -1, nextSegmentPosition = 0;
  double position = 0, rate = 1.0, duration = 10.0;
  long hostAnswer = 0;
  Steps steps;

  double StartOffset() override { return startOffset; }
  double PlayLength() override { return playLength; }
  double RepeatCount() override { return repeatCount; }
  double PlayCount() override { return playCount; }
  void SetPlayCount(double count) override { playCount = count; }
  double FadeDuration() override { return fadeDuration; }
  int WindowType() override { return windowType; }
  bool AudioBar() override { return audioBar; }
  int ToolbarMode() override { return toolbarMode; }
  bool IsRendition() override { return rendition; }
  // The mode is simply the number of segments, so an empty list gives 0 and the segment steps stay
  // out of the other tests.
  int SegmentMode() override { return static_cast<int>(segments.size()); }
  const std::vector<SegmentRange>& Segments() override { return segments; }
  // Hands out pointers to the two fields, so the machine's writes land in the frame and can be
  // checked there without a logged step.
  SegmentPlace Place() override { return SegmentPlace{&currentSegment, &nextSegmentPosition}; }
  int MediaId() override { return 7; }
  bool HasBackend() override { return backend; }
  int BackendState() override { return state; }
  double Position() override { return position; }
  double Rate() override { return rate; }
  // A duration of 0 reports failure, which is how a test plays a clip of unknown length.
  bool Duration(double* seconds) override {
    *seconds = duration;
    return duration > 0;
  }
  void SetVolume(int volume) override { Log("volume " + std::to_string(volume)); }
  // Moves position as a real seek would, so later reads see the target. The step holds whole
  // milliseconds: 3.0 logs "seek 3000".
  void Seek(double seconds) override {
    position = seconds;
    Log("seek " + std::to_string(static_cast<int>(seconds * 1000)));
  }
  void StopAtEnd() override { Log("stop at end"); }
  void PlayBackend() override { Log("play"); }
  void ArmTimer(MediaTimer timer, int ms) override {
    Log(std::string("timer ") + TimerName(timer) + " " + std::to_string(ms));
  }
  void KillTimer(MediaTimer timer) override { Log(std::string("kill ") + TimerName(timer)); }
  long SendToHost(int code, HostValue value) override {
    Log("host " + std::to_string(code) + " " + ValueName(value));
    return hostAnswer;
  }
  void PostToHost(int code, HostValue value) override {
    Log("post host " + std::to_string(code) + " " + ValueName(value));
  }
  void SendToToolbar(int code, long value) override {
    Log("bar " + std::to_string(code) + " " + std::to_string(value));
  }
  bool HasToolbar() override { return false; }
  void ToolbarRelayout() override {}
  void ShowFrameOnce() override { Log("show"); }
  void FitBackendToClient() override { Log("fit"); }
  void PostToSelf(int code) override { Log("self " + std::to_string(code)); }
  bool InFullScreen() override { return fullScreen; }
  void LeaveFullScreen() override {
    fullScreen = false;
    Log("leave full screen");
  }
  void StopExclusivePeers() override { Log("stop peers"); }

  // Empties the list as it returns it, so an expectation covers just the steps since the previous
  // Take().
  Steps Take() {
    Steps taken;
    taken.swap(steps);
    return taken;
  }

private:
  void Log(const std::string& step) { steps.push_back(step); }
};

// Requires the machine to claim the code. The default value equals MediaId(), but the 7 in a
// toolbar step need not come from it: 251 sent with 0 still logs "bar 251 7".
long Send(MediaFrameMachine& machine, int code, intptr_t value = 7) {
  long result = -1;
  EXPECT_TRUE(machine.Handle(code, value, &result)) << code;
  return result;
}

TEST(MediaFrameMachine, AStartOffsetIsSoughtWhenTheClipOpens) {
  RecordingFrame frame;
  frame.startOffset = 3.0;
  MediaFrameMachine machine(frame);
  Send(machine, 205);
  EXPECT_EQ(frame.Take(), (Steps{"show", "bar 205 7", "fit", "seek 3000", "host 205 id"}));
}

// The range runs from 1.0 s for 2.0 s, hence the 2000 ms timer and the position of 3.0 set before
// each 250.
TEST(MediaFrameMachine, APlayLengthWithRepeatTwoSeeksBackOnceThenEnds) {
  RecordingFrame frame;
  frame.startOffset = 1.0;
  frame.playLength = 2.0;
  frame.repeatCount = 2;
  frame.windowType = 2;
  MediaFrameMachine machine(frame);
  Send(machine, 205);
  EXPECT_EQ(frame.Take(), (Steps{"show", "bar 205 7", "seek 1000", "timer range 2000", "host 205 id"}));
  // The tick only posts 250 to the frame; the decision to replay or end is made when that code is
  // handled.
  machine.OnTimer(MediaTimer::kRangeEnd);
  EXPECT_EQ(frame.Take(), (Steps{"self 250"}));
  frame.position = 3.0;
  Send(machine, 250);  // the first range end: back to the start at volume 50, and on
  EXPECT_EQ(frame.Take(), (Steps{"volume 50", "seek 1000", "timer range 2000", "bar 201 7",
                                 "timer range 2000", "host 201 id"}));
  frame.position = 3.0;
  Send(machine, 250);  // the second: 206 and a posted 251 to the host
  EXPECT_EQ(frame.Take(), (Steps{"host 206 id", "post host 251 id"}));
}

// With a 10 s length and a 1 s fade, the fade-out timer waits 10 - 1 = 9 s. The opening volume 0
// comes before the first fade-in tick, so the clip does not start loud.
TEST(MediaFrameMachine, FadesOfOneSecondOnTenRunBetweenZeroAndFiftyInTicks) {
  RecordingFrame frame;
  frame.fadeDuration = 1.0;
  frame.playLength = 10.0;
  MediaFrameMachine machine(frame);
  Send(machine, 205);
  EXPECT_EQ(frame.Take(), (Steps{"show", "bar 205 7", "fit", "timer range 10000", "timer fade-out 9000",
                                 "volume 0", "timer fade-in 100", "host 205 id"}));
  Steps volumes;
  for (int tick = 1; tick <= 10; ++tick) {
    // At tick 3 the exact volume is 0.3 * 50 = 15. The small nudge puts it a hair above 15, so
    // dropping the fraction cannot give 14; the fade-out loop nudges the other way for the same
    // reason.
    frame.position = tick / 10.0 + 1e-6;
    Send(machine, 204);
    // Keeps the volume steps and ignores whatever else a tick logs, since this part checks the
    // curve and not the timers.
    for (const std::string& step : frame.Take())
      if (step.compare(0, 6, "volume") == 0) volumes.push_back(step);
  }
  for (int tick = 0; tick <= 10; ++tick) {
    frame.position = 9.0 + tick / 10.0 - 1e-6;
    Send(machine, 203);
    for (const std::string& step : frame.Take())
      if (step.compare(0, 6, "volume") == 0) volumes.push_back(step);
  }
  Steps expected;
  // Ten rising values from 5 to 50, then eleven falling from 50 to 0. The 0 at the start was
  // already taken with the opening steps.
  for (int v = 5; v <= 50; v += 5) expected.push_back("volume " + std::to_string(v));
  for (int v = 50; v >= 0; v -= 5) expected.push_back("volume " + std::to_string(v));
  EXPECT_EQ(volumes, expected);
  frame.position = 10.0;
  Send(machine, 203);
  EXPECT_EQ(frame.Take(), (Steps{"volume 0"}));  // at 0 no further tick
  frame.state = 2;
  Send(machine, 204);  // not playing: nothing
  EXPECT_TRUE(frame.Take().empty());
}

TEST(MediaFrameMachine, FadesWithoutALengthAreSkipped) {
  RecordingFrame frame;
  frame.fadeDuration = 1.0;
  // Clearing the duration matters: playLength is 0 here, and the fade would otherwise use the
  // media's 10 s as its length.
  frame.duration = 0;  // no length known
  MediaFrameMachine machine(frame);
  Send(machine, 205);
  EXPECT_EQ(frame.Take(), (Steps{"show", "bar 205 7", "fit", "host 205 id"}));
  Send(machine, 204);
  Send(machine, 203);
  EXPECT_TRUE(frame.Take().empty());
}

// Segments are in milliseconds while position is in seconds. Code 193 reports entering a segment
// and 192 leaving it, and the timer is set for the next boundary: from 0 to 1000, from 1000 to
// 2000, then across the gap to 3000.
TEST(MediaFrameMachine, SegmentsAreEnteredLeftAndSoughtInto) {
  RecordingFrame frame;
  frame.segments = {{1000, 2000}, {3000, 4000}};
  MediaFrameMachine machine(frame);
  Send(machine, 205);
  EXPECT_EQ(frame.Take(), (Steps{"show", "bar 205 7", "fit", "timer segment 1000", "host 205 id"}));
  frame.position = 1.0;
  machine.OnTimer(MediaTimer::kSegment);
  EXPECT_EQ(frame.Take(), (Steps{"host 193 record", "timer segment 1000"}));
  frame.position = 2.0;
  machine.OnTimer(MediaTimer::kSegment);
  EXPECT_EQ(frame.Take(), (Steps{"host 192 record", "timer segment 1000"}));
  frame.position = 2.5;
  Send(machine, 185, 2500);  // into the gap before the second
  // The old timer must go first, as its wait was measured from the old position. From 2500 the
  // next start is 3000 - 2500 = 500 ms away.
  EXPECT_EQ(frame.Take(), (Steps{"kill segment", "timer segment 500", "host 185 record"}));
  frame.rate = 2.0;  // elapses are media time at the rate
  frame.position = 3.2;
  Send(machine, 185, 3200);
  // Landing inside a segment reports 193 instead of 185. The 800 ms left until 4000 take 400 ms at
  // double rate.
  EXPECT_EQ(frame.Take(), (Steps{"kill segment", "host 193 record", "timer segment 400"}));
}

TEST(MediaFrameMachine, ASingleSegmentClosesAfterItAndAnAudioBarStays) {
  RecordingFrame frame;
  frame.segments = {{1000, 2000}, {3000, 4000}};
  // Index 1 selects the second segment, so opening seeks to its start at 3000 and enters it at
  // once.
  frame.currentSegment = 1;
  frame.nextSegmentPosition = -1;
  MediaFrameMachine machine(frame);
  Send(machine, 205);
  EXPECT_EQ(frame.Take(), (Steps{"show", "bar 205 7", "fit", "seek 3000", "host 193 record",
                                 "timer segment 1000", "host 205 id"}));
  frame.position = 4.0;
  machine.OnTimer(MediaTimer::kSegment);
  EXPECT_EQ(frame.Take(), (Steps{"host 192 record", "host 251 id"}));
  EXPECT_EQ(frame.currentSegment, -1);

  RecordingFrame bar;
  bar.windowType = 2;
  // With an audio bar the end of the segment stops playback and sends no 251. The play count and
  // segment place are reset as well, so the next play starts afresh.
  bar.audioBar = true;
  bar.segments = frame.segments;
  bar.currentSegment = 0;
  bar.nextSegmentPosition = -1;
  bar.playCount = 1;
  MediaFrameMachine barMachine(bar);
  bar.position = 2.0;
  barMachine.OnTimer(MediaTimer::kSegment);
  EXPECT_EQ(bar.Take(), (Steps{"host 192 record", "stop at end", "kill segment", "bar 184 0",
                               "host 184 record", "bar 184 7"}));
  EXPECT_EQ(bar.playCount, 0);
  EXPECT_EQ(bar.currentSegment, -1);
  EXPECT_EQ(bar.nextSegmentPosition, 0);
}

TEST(MediaFrameMachine, RepeatsAndEndsFollowTheRepeatCount) {
  RecordingFrame endless;
  // A repeat count of 0 means without end: the host gets 202 on every round and never 206, and the
  // back end is stopped before it is played again.
  endless.repeatCount = 0;
  MediaFrameMachine machine(endless);
  for (int i = 0; i < 3; ++i) {
    Send(machine, 206);
    EXPECT_EQ(endless.Take(), (Steps{"bar 206 7", "bar 202 7", "host 202 id", "stop at end", "play"}));
  }
  RecordingFrame once;
  MediaFrameMachine onceMachine(once);
  Send(onceMachine, 206);
  EXPECT_EQ(once.Take(), (Steps{"bar 206 7", "host 206 id"}));
  // A replay that reopened the media (205 with a play count) seeks without forwarding 205.
  once.playCount = 1;
  once.startOffset = 0.5;
  Send(onceMachine, 205);
  EXPECT_EQ(once.Take(),
            (Steps{"show", "bar 205 7", "fit", "volume 50", "seek 500", "bar 201 7", "host 201 id"}));
}

TEST(MediaFrameMachine, ClosingLeavesFullScreenAndGoesToTheHost) {
  RecordingFrame frame;
  frame.fullScreen = true;
  MediaFrameMachine machine(frame);
  // Full screen is left before the host hears 251.
  Send(machine, 251, 0);
  EXPECT_EQ(frame.Take(), (Steps{"leave full screen", "bar 251 7", "host 251 id"}));
}

TEST(MediaFrameMachine, CommandsAndUnknownCodes) {
  RecordingFrame frame;
  MediaFrameMachine machine(frame);
  // Menu commands are posted rather than sent, so the host handles them after the command returns.
  machine.OnCommand(33358);
  machine.OnCommand(33359);
  machine.OnCommand(33360);
  EXPECT_EQ(frame.Take(), (Steps{"post host 252 id", "post host 253 id", "post host 251 id"}));
  long result = 0;
  EXPECT_FALSE(machine.Handle(182, 0, &result));  // the frame forwards it
  EXPECT_FALSE(machine.Handle(4242, 0, &result));
  // The other players are stopped before this one starts.
  Send(machine, 254);
  EXPECT_EQ(frame.Take(), (Steps{"stop peers", "play"}));
  frame.state = 2;
  EXPECT_TRUE(machine.PlayEnabled());
  EXPECT_FALSE(machine.PauseEnabled());
}

}  // namespace
