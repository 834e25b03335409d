/*
 * Turns the frame's message codes and timer expiries into seeks, volume changes, timers and
 * messages through one host object. Codes enter by Handle; range-end and fade timers are posted
 * back as codes, so they take the same way in. The machine keeps nothing but the host reference:
 * play count, segment place and position are read afresh each time. Opened arms the timers from
 * the clip's start, Stopped and Paused kill the range and segment timers, and Playing works the
 * waits out again from the current position.
 */
#include "media/MediaFrameMachine.h"

namespace kv::media {

namespace {

constexpr int kStateStopped = 1, kStatePaused = 2, kStatePlaying = 3;

// The codes (first parameter of WM_USER+100).
enum : int {
  kStopped = 184,
  kBeforeSegment = 185,
  kSegmentLeft = 192,
  kSegmentEntered = 193,
  kPlaying = 201,
  kPaused = 202,
  kFadeOutTick = 203,
  kFadeInTick = 204,
  kOpened = 205,
  kEnded = 206,
  kSegmentBoundary = 249,
  kRangeEnd = 250,
  kClose = 251,
  kPlayRequest = 252,
  kPauseRequest = 253,
  kStart = 254,
};

}  // namespace

// The segment walk's requests, answered by the frame's host.
class MediaFrameMachine::Segments : public SegmentHost {
public:
  explicit Segments(MediaFrameMachine& machine) : m_(machine) {}
  // Rate 1.0 because this is a place in the media, not a wait.
  int PositionMs() override { return MediaElapseMs(m_.host_.Position(), 1.0); }
  bool Playing() override { return m_.host_.BackendState() == kStatePlaying; }
  void SegmentLeft() override { m_.host_.SendToHost(kSegmentLeft, HostValue::kRecord); }
  void SegmentEntered() override { m_.host_.SendToHost(kSegmentEntered, HostValue::kRecord); }
  void BeforeSegment() override { m_.host_.SendToHost(kBeforeSegment, HostValue::kRecord); }
  // The walk counts in media ms and the timer in real ms: 4000 ms of media at rate 2 is armed as
  // 2000.
  void ArmSegmentTimer(long long mediaMs) override {
    m_.host_.ArmTimer(MediaTimer::kSegment, MediaElapseMsOfMs(mediaMs, m_.host_.Rate()));
  }
  void CloseAfterSegment() override {
    // With the audio bar, Close stops the clip and resets the segment place itself. Otherwise the
    // place is cleared here and the host alone is told, so the tool bar gets no kClose from this
    // path.
    if (m_.host_.WindowType() == 2 && m_.host_.AudioBar()) {
      m_.Close(m_.host_.MediaId());
    } else {
      *m_.host_.Place().currentSegment = -1;
      m_.host_.SendToHost(kClose, HostValue::kMediaId);
    }
  }
  void CloseOutsideSegment() override { m_.Close(m_.host_.MediaId()); }

private:
  MediaFrameMachine& m_;
};

// Waits are given in media seconds and divided by the rate; a negative wait becomes 0 and is due
// at once.
void MediaFrameMachine::Arm(MediaTimer timer, double mediaSeconds) {
  host_.ArmTimer(timer, MediaElapseMs(mediaSeconds, host_.Rate()));
}

// The media's duration matters only without a play length, so a clip with a play length can still
// fade when no back end or duration is there.
FadePlan MediaFrameMachine::Fades() {
  double duration = 0;
  bool known = host_.HasBackend() && host_.Duration(&duration);
  return PlanFades(host_.FadeDuration(), host_.PlayLength(), known, duration, host_.StartOffset());
}

// In segment mode fades apply only while no segment is current and none is awaited, that is, while
// both places are negative. The negated comparison also turns away a NaN duration.
bool MediaFrameMachine::FadesApply() {
  if (!(host_.FadeDuration() > 0)) return false;
  if (host_.SegmentMode() <= 0) return true;
  SegmentPlace place = host_.Place();
  return *place.currentSegment < 0 && *place.nextSegmentPosition < 0;
}

// Only kBeforeSegment (a position in ms) and kClose (zero or not) use the value. The result is 0
// for every code, known or not.
bool MediaFrameMachine::Handle(int code, intptr_t value, long* result) {
  *result = 0;
  switch (code) {
    case kStopped:
      Stopped();
      return true;
    case kBeforeSegment:
      SegmentSeek(static_cast<int>(value));
      if (host_.HasToolbar()) host_.ToolbarRelayout();
      return true;
    case kPlaying:
      Playing();
      return true;
    case kPaused:
      Paused();
      return true;
    case kFadeOutTick:
      FadeOut();
      return true;
    case kFadeInTick:
      FadeIn();
      return true;
    case kOpened:
      Opened();
      return true;
    case kEnded:
      Ended();
      return true;
    case kSegmentBoundary:
      SegmentBoundary();
      return true;
    case kRangeEnd:
      RangeEnd();
      return true;
    case kClose:
      Close(value);
      return true;
    case kStart:
      // The peers are stopped before this clip's own back end starts.
      StopExclusivePeers();
      if (host_.HasBackend()) host_.PlayBackend();
      return true;
    default:
      return false;
  }
}

void MediaFrameMachine::StopExclusivePeers() { host_.StopExclusivePeers(); }

void MediaFrameMachine::OnTimer(MediaTimer timer) {
  switch (timer) {
    // The segment step runs directly; the other timers post their code and are handled when that
    // message arrives.
    case MediaTimer::kSegment:
      SegmentBoundary();
      break;
    case MediaTimer::kRangeEnd:
      host_.PostToSelf(kRangeEnd);
      break;
    case MediaTimer::kFadeIn:
      host_.PostToSelf(kFadeInTick);
      break;
    case MediaTimer::kFadeOut:
      host_.PostToSelf(kFadeOutTick);
      break;
  }
}

void MediaFrameMachine::OnCommand(int command) {
  if (host_.MediaId() <= 0) return;
  if (command == 33358) host_.PostToHost(kPlayRequest, HostValue::kMediaId);
  if (command == 33359) host_.PostToHost(kPauseRequest, HostValue::kMediaId);
  if (command == 33360) host_.PostToHost(kClose, HostValue::kMediaId);
}

void MediaFrameMachine::Stopped() {
  // The fade timers are not killed here: their ticks do nothing unless the back end is playing,
  // and then they are not armed again.
  if (host_.PlayLength() > 0) host_.KillTimer(MediaTimer::kRangeEnd);
  if (host_.SegmentMode() > 0) host_.KillTimer(MediaTimer::kSegment);
  host_.SendToToolbar(kStopped, 0);
  host_.SendToHost(kStopped, HostValue::kRecord);
}

void MediaFrameMachine::Paused() {
  host_.SendToToolbar(kPaused, host_.MediaId());
  if (host_.PlayLength() > 0) host_.KillTimer(MediaTimer::kRangeEnd);
  if (host_.SegmentMode() > 0) host_.KillTimer(MediaTimer::kSegment);
  host_.SendToHost(kPaused, HostValue::kMediaId);
}

void MediaFrameMachine::Playing() {
  host_.SendToToolbar(kPlaying, host_.MediaId());
  // Other clips, and a back end not yet playing, skip the timers and only have the message passed
  // on.
  if (host_.HasBackend() && host_.BackendState() == kStatePlaying && host_.IsRendition()) {
    double p = host_.Position();
    double start = host_.StartOffset();
    // What is left of the range: start 10, length 20 and position 15 leave 15 seconds of media.
    if (host_.PlayLength() > 0) Arm(MediaTimer::kRangeEnd, start + host_.PlayLength() - p);
    if (host_.SegmentMode() > 0 && *host_.Place().currentSegment >= 0)
      host_.SendToHost(kSegmentEntered, HostValue::kRecord);
    SegmentBoundary();
    if (FadesApply()) {
      FadePlan plan = Fades();
      if (plan.valid) {
        // Past the fade-in the volume is left alone; within it the volume is set at once to what
        // the position calls for, so a resumed clip does not jump.
        if (p - start < plan.fade) {
          int volume = FadeInVolume(plan, p, start);
          host_.SetVolume(volume);
          if (volume < kFadeTopVolume) host_.ArmTimer(MediaTimer::kFadeIn, kFadeTickMs);
        }
        // When the fade-out should already have begun the wait is negative, so the tick comes at
        // once and takes the volume from the position.
        Arm(MediaTimer::kFadeOut, FadeOutWait(plan, p, start));
      }
    }
  }
  host_.SendToHost(kPlaying, HostValue::kMediaId);
}

void MediaFrameMachine::Opened() {
  host_.ShowFrameOnce();
  host_.SendToToolbar(kOpened, host_.MediaId());
  if (host_.WindowType() == 3 && host_.HasBackend()) host_.FitBackendToClient();
  if (host_.PlayCount() > 0 && host_.ToolbarMode() != 2) {
    // A replay that reopened the media: back to the start, and on as if resumed.
    host_.SetVolume(kFadeTopVolume);
    // The return below keeps kOpened from the host, which gets kPlaying from Playing instead.
    host_.Seek(host_.StartOffset());
    Playing();
    return;
  }
  if (host_.IsRendition() && host_.HasBackend()) {
    double start = host_.StartOffset();
    // A seek is spared when the back end already stands at the start offset.
    if (start != 0 && start != host_.Position()) host_.Seek(start);
    if (host_.PlayLength() > 0) Arm(MediaTimer::kRangeEnd, host_.PlayLength());
    const std::vector<SegmentRange>& segments = host_.Segments();
    if (host_.SegmentMode() > 0 && !segments.empty()) {
      int current = *host_.Place().currentSegment;
      // An index beyond the list seeks nowhere and arms no segment timer.
      if (current >= 0 && static_cast<size_t>(current) < segments.size()) {
        host_.Seek(segments[current].startMs / 1000.0);
        host_.SendToHost(kSegmentEntered, HostValue::kRecord);
        // Read again after the seek, so the wait runs from where the back end really stands:
        // segment end 9000, position 5000 and rate 2 give 2000 ms.
        int position = MediaElapseMs(host_.Position(), 1.0);
        host_.ArmTimer(
            MediaTimer::kSegment,
            MediaElapseMsOfMs(static_cast<long long>(segments[current].endMs) - position, host_.Rate()));
      } else if (current < 0) {
        // No segment is current yet, so the timer waits for the first one to begin.
        int position = MediaElapseMs(host_.Position(), 1.0);
        host_.ArmTimer(
            MediaTimer::kSegment,
            MediaElapseMsOfMs(static_cast<long long>(segments[0].startMs) - position, host_.Rate()));
      }
    }
    if (FadesApply()) {
      FadePlan plan = Fades();
      if (plan.valid) {
        // Measured from the start offset: length 20 and fade 3 begin the fade-out after 17 seconds
        // of media.
        Arm(MediaTimer::kFadeOut, plan.length - plan.fade);
        // Silent until the first tick, which takes the volume from the position reached.
        host_.SetVolume(0);
        host_.ArmTimer(MediaTimer::kFadeIn, kFadeTickMs);
      }
    }
  }
  host_.SendToHost(kOpened, HostValue::kMediaId);
}

void MediaFrameMachine::Ended() {
  host_.SendToToolbar(kEnded, host_.MediaId());
  double plays = host_.PlayCount();
  bool last = MediaEndReachesHost(host_.RepeatCount(), &plays);
  // Stored before the replay, because Opened takes a count above 0 as the sign of a reopened clip.
  host_.SetPlayCount(plays);
  if (last) {
    host_.SendToHost(kEnded, HostValue::kMediaId);
    return;
  }
  // Between repetitions the end passes as a pause, which kills the range and segment timers before
  // the back end is stopped and played again.
  Paused();
  if (host_.HasBackend()) {
    host_.StopAtEnd();
    host_.PlayBackend();
  }
}

void MediaFrameMachine::RangeEnd() {
  double plays = host_.PlayCount();
  RangeEndStep step = OnRangeEnd(host_.PlayLength(), host_.RepeatCount(), &plays);
  host_.SetPlayCount(plays);
  if (step == RangeEndStep::kNothing) return;
  if (step == RangeEndStep::kClose) {
    // kEnded is sent and kClose only posted, so the host has handled the end before the close
    // arrives.
    host_.SendToHost(kEnded, HostValue::kMediaId);
    host_.PostToHost(kClose, HostValue::kMediaId);
    return;
  }
  if (!host_.HasBackend()) return;
  host_.SetVolume(kFadeTopVolume);
  host_.Seek(host_.StartOffset());
  // Playing arms this timer only for a rendition whose back end is playing; this call covers the
  // other cases.
  Arm(MediaTimer::kRangeEnd, host_.PlayLength());
  Playing();
}

// Each tick works the volume out from the position instead of adding a step, so late ticks do not
// lengthen the fade. The chain ends at full volume or when the clip is not playing; Playing can
// start it again.
void MediaFrameMachine::FadeIn() {
  if (!host_.HasBackend() || !(host_.FadeDuration() > 0) || host_.BackendState() != kStatePlaying) return;
  FadePlan plan = Fades();
  if (!plan.valid) return;
  int volume = FadeInVolume(plan, host_.Position(), host_.StartOffset());
  host_.SetVolume(volume);
  if (volume < kFadeTopVolume) host_.ArmTimer(MediaTimer::kFadeIn, kFadeTickMs);
}

// Mirrors FadeIn: ticks go on until the volume is 0.
void MediaFrameMachine::FadeOut() {
  if (!host_.HasBackend() || !(host_.FadeDuration() > 0) || host_.BackendState() != kStatePlaying) return;
  FadePlan plan = Fades();
  if (!plan.valid) return;
  int volume = FadeOutVolume(plan, host_.Position(), host_.StartOffset());
  host_.SetVolume(volume);
  if (volume > 0) host_.ArmTimer(MediaTimer::kFadeOut, kFadeTickMs);
}

// A non-zero value, or tool bar mode 2, lets a type 2 window with its audio bar stay open and only
// stop; every other case passes kClose to the tool bar and the host.
void MediaFrameMachine::Close(intptr_t value) {
  if (host_.InFullScreen()) host_.LeaveFullScreen();
  if ((value != 0 || host_.ToolbarMode() == 2) && host_.WindowType() == 2 && host_.AudioBar()) {
    // The audio bar stays: the clip stops so that the next play starts from the beginning.
    if (host_.HasBackend()) host_.StopAtEnd();
    Stopped();
    // Back to 0, or the next opening would be taken for a replay.
    host_.SetPlayCount(0);
    SegmentPlace place = host_.Place();
    *place.currentSegment = -1;
    *place.nextSegmentPosition = host_.SegmentMode() > 0 ? 0 : -1;
    // Stopped has already sent this code with 0; this one carries the media id when Close was
    // given a value.
    host_.SendToToolbar(kStopped, value != 0 ? host_.MediaId() : 0);
    return;
  }
  host_.SendToToolbar(kClose, host_.MediaId());
  host_.SendToHost(kClose, HostValue::kMediaId);
}

void MediaFrameMachine::SegmentBoundary() {
  if (host_.SegmentMode() <= 0) return;
  // The walk object lives for this call only; the place's pointers let the step change the host's
  // own values.
  Segments walk(*this);
  OnSegmentBoundary(host_.Place(), host_.Segments(), walk);
}

void MediaFrameMachine::SegmentSeek(int positionMs) {
  if (host_.SegmentMode() <= 0) return;
  // The pending wait was measured from the position before the seek.
  host_.KillTimer(MediaTimer::kSegment);
  Segments walk(*this);
  OnSegmentSeek(host_.Place(), host_.Segments(), positionMs, walk);
}

}  // namespace kv::media
