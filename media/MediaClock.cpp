/*
 * Answers the current time in ms from a replaceable source, else the process clock.
 */
#include "media/MediaClock.h"

#include <ctime>

namespace kv::media {

namespace {

long ProcessClock() {
  // Widened first, since ticks times 1000 can overflow a 32-bit clock_t.
  return static_cast<long>(static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC);
}

MediaClockSource gSource = nullptr;

}  // namespace

long MediaClockNow() { return gSource ? gSource() : ProcessClock(); }

void SetMediaClockSource(MediaClockSource source) { gSource = source; }

}  // namespace kv::media
