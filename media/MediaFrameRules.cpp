/*
 * Holds the frame's arithmetic as functions without state; the two repeat rules write only through
 * playCount. A FadePlan from PlanFades feeds the volume and wait functions, and FadeOutWait does
 * not look at valid, so callers check it first.
 */
#include "media/MediaFrameRules.h"

#include <cmath>

namespace kv::media {

namespace {

double ElapseRate(double rate) { return std::isfinite(rate) && rate > 0 ? rate : 1.0; }

// Bounds are tested before the cast, since converting NaN or an out-of-range double to int is
// undefined.
int ClampVolume50(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= kFadeTopVolume) return kFadeTopVolume;
  return static_cast<int>(value);
}

}  // namespace

uint32_t MediaTimerId(MediaTimer timer, int mediaId) {
  // Media id 7 with kRangeEnd gives 0x05000007; ids differing only above their low 24 bits share a
  // timer id.
  return (static_cast<uint32_t>(mediaId) & 0xFFFFFFu) | (static_cast<uint32_t>(timer) << 24);
}

bool IsMediaTimer(uintptr_t timerId, MediaTimer timer, int mediaId) {
  return timerId == MediaTimerId(timer, mediaId);
}

int MediaElapseMs(double seconds, double rate) {
  double ms = seconds * 1000.0 / ElapseRate(rate);
  if (std::isnan(ms) || ms <= 0) return 0;
  if (ms >= kMaxTimerElapseMs) return kMaxTimerElapseMs;
  return static_cast<int>(ms);
}

int MediaElapseMsOfMs(long long ms, double rate) {
  return MediaElapseMs(static_cast<double>(ms) / 1000.0, rate);
}

FadePlan PlanFades(double fadeDuration, double playLength, bool hasDuration, double mediaDuration,
                   double startOffset) {
  FadePlan plan;
  if (!(fadeDuration > 0)) return plan;
  double length = playLength;
  if (!(length > 0)) {
    if (!hasDuration) return plan;
    length = mediaDuration - startOffset;
  }
  if (!(length > 0) || !std::isfinite(length)) return plan;
  double fade = fadeDuration;
  // Length 8 with fade 5 gives 4, so the fade-in ends where the fade-out begins.
  if (2 * fade >= length) fade = length / 2;
  if (!(fade > 0) || !std::isfinite(fade)) return plan;
  plan.valid = true;
  plan.fade = fade;
  plan.length = length;
  return plan;
}

int FadeInVolume(const FadePlan& plan, double position, double startOffset) {
  if (!plan.valid) return kFadeTopVolume;
  // One second into a 4-second fade gives 12.5, cut to 12.
  return ClampVolume50((position - startOffset) / plan.fade * kFadeTopVolume);
}

int FadeOutVolume(const FadePlan& plan, double position, double startOffset) {
  if (!plan.valid) return kFadeTopVolume;
  return ClampVolume50((plan.length - (position - startOffset)) / plan.fade * kFadeTopVolume);
}

double FadeOutWait(const FadePlan& plan, double position, double startOffset) {
  return startOffset + plan.length - plan.fade - position;
}

RangeEndStep OnRangeEnd(double playLength, double repeatCount, double* playCount) {
  if (!(playLength > 0)) return RangeEndStep::kNothing;
  // With a repeat count of 2 the first end counts 1 and replays, the second counts 2 and closes.
  if (repeatCount != 0) *playCount += 1;
  if (repeatCount != 0 && !(repeatCount > *playCount)) return RangeEndStep::kClose;
  return RangeEndStep::kReplay;
}

bool MediaEndReachesHost(double repeatCount, double* playCount) {
  *playCount = repeatCount == 0 ? 1 : *playCount + 1;
  // A repeat count of 0 never reaches the host.
  return repeatCount != 0 && !(repeatCount > *playCount);
}

}  // namespace kv::media
