// The clock the back ends' position estimates run on: the process clock in ms. Tests put a clock
// of their own in its place to step time without waiting.
#pragma once

namespace kv::media {

using MediaClockSource = long (*)();
long MediaClockNow();
// nullptr puts the process clock back.
void SetMediaClockSource(MediaClockSource source);

}  // namespace kv::media
