// The media frame's arithmetic: its timers' ids and elapses, the volume fades, and what a range
// end or a media end does with the repeat count.
#pragma once

#include <cstdint>

namespace kv::media {

// Timer ids carry the clip's media id in their low 24 bits and their purpose in the top byte.
enum class MediaTimer : uint32_t { kSegment = 0x03, kRangeEnd = 0x05, kFadeIn = 0x08, kFadeOut = 0x09 };
uint32_t MediaTimerId(MediaTimer timer, int mediaId);
// Whether a timer id is this clip's timer of that purpose.
bool IsMediaTimer(uintptr_t timerId, MediaTimer timer, int mediaId);

// A timer's elapse for a stretch of media time: seconds / rate in whole ms. A stretch that has
// already passed (the position lies beyond what the timer waits for) fires at once (0); a rate
// that is no number or not above 0 counts as the normal speed; the longest wait is the system's.
constexpr int kMaxTimerElapseMs = 0x7FFFFFFF;
int MediaElapseMs(double seconds, double rate);
// The same for a stretch already in ms of media time.
int MediaElapseMsOfMs(long long ms, double rate);

// Fades run between 0 and 50 on the back end's scale in 100 ms ticks.
constexpr int kFadeTickMs = 100;
constexpr int kFadeTopVolume = 50;

struct FadePlan {
  bool valid = false;  // no fades: no fade duration, or no length to fade over
  double fade = 0;     // F: the fade-in's and the fade-out's length, seconds
  double length = 0;   // L: what plays from the start offset, seconds
};
// L is the play length, or without one the media's duration less the start offset (no duration
// known: no fades); F is the fade duration, cut to L / 2 when the two fades would overlap. A plan
// with L or F not above 0 is no plan: there is nothing to divide the volume over.
FadePlan PlanFades(double fadeDuration, double playLength, bool hasDuration, double mediaDuration,
                   double startOffset);
// trunc((p - start) / F x 50) and trunc((L - (p - start)) / F x 50), within 0..50.
int FadeInVolume(const FadePlan& plan, double position, double startOffset);
int FadeOutVolume(const FadePlan& plan, double position, double startOffset);
// Seconds of media until the fade-out begins: start + L - F - p (an elapse makes a past one 0).
double FadeOutWait(const FadePlan& plan, double position, double startOffset);

// A range end (start offset + play length reached).
enum class RangeEndStep { kNothing, kClose, kReplay };
// Without a play length nothing; otherwise a non-zero repeat count counts the play, and the range
// closes once the count is reached; a repeat count of 0 replays without end.
RangeEndStep OnRangeEnd(double playLength, double repeatCount, double* playCount);

// A media end: the play count becomes 1 for an endless clip, else grows by one; answers whether
// the end goes on to the host (the last repetition) rather than starting the clip again.
bool MediaEndReachesHost(double repeatCount, double* playCount);

}  // namespace kv::media
