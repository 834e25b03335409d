// Where a playing clip stands between the back ends' answers: the last known position (the sync
// position) plus the time since it was known (the sync clock), in the process clock's ms.
#pragma once

namespace kv::media {

// The media server is asked at most this often while it plays; in between the position runs on
// from the last answer at the normal speed, whatever the rate (the server's estimate is only for
// the tool bar's slider and the frame's timers, which a drift of a few ms does not disturb).
constexpr long kServerResyncMs = 10000;

struct ServerPositionEstimate {
  bool askServer = false;  // the estimate is too old: ask, then sync and answer the sync position
  double seconds = 0;
};
ServerPositionEstimate EstimateServerPosition(bool playing, int syncPositionMs, long syncClockMs, long nowMs);

// DirectShow's: the sync position (seconds) plus the elapsed time at the rate while playing.
double AdvancedPosition(bool playing, double syncPositionSeconds, long syncClockMs, long nowMs, double rate);

// libvlc's estimate while it plays: elapsed x rate / 1000 + sync position (ms) / 1000.
double VlcEstimatedPosition(int syncPositionMs, long syncClockMs, long nowMs, double rate);

}  // namespace kv::media
