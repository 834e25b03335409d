#include "media/MediaPositionClock.h"

#include <cmath>

namespace kv::media {

namespace {

// A rate that is no number or not above 0 runs at the normal speed.
double ClockRate(double rate) { return std::isfinite(rate) && rate > 0 ? rate : 1.0; }

}  // namespace

ServerPositionEstimate EstimateServerPosition(bool playing, int syncPositionMs, long syncClockMs,
                                              long nowMs) {
  ServerPositionEstimate estimate;
  if (playing) {
    long elapsed = nowMs - syncClockMs;
    if (elapsed <= kServerResyncMs) {
      // A clock that went back (a new sync a moment ago on another reading) counts as no time.
      if (elapsed < 0) elapsed = 0;
      estimate.seconds = (static_cast<double>(syncPositionMs) + elapsed) / 1000.0;
      return estimate;
    }
    estimate.askServer = true;
  }
  estimate.seconds = syncPositionMs / 1000.0;
  return estimate;
}

double AdvancedPosition(bool playing, double syncPositionSeconds, long syncClockMs, long nowMs, double rate) {
  if (!playing) return syncPositionSeconds;
  long elapsed = nowMs - syncClockMs;
  if (elapsed < 0) elapsed = 0;
  return syncPositionSeconds + elapsed * ClockRate(rate) / 1000.0;
}

double VlcEstimatedPosition(int syncPositionMs, long syncClockMs, long nowMs, double rate) {
  long elapsed = nowMs - syncClockMs;
  if (elapsed < 0) elapsed = 0;
  return elapsed * ClockRate(rate) / 1000.0 + syncPositionMs / 1000.0;
}

}  // namespace kv::media
