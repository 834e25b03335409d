// What the media control's play-state events become: the codes its event sink posts to the
// frame, from the state it last saw, the media ends it counted and the repeat limit.
#pragma once

namespace kv::media {

struct WmpSinkState {
  int lastState = 0;
  int endedCount = 0;
  int repeatLimit = 1;  // 0 or less: without end
};

// A code to post, and with which second parameter (the sink's value or 0).
struct WmpPost {
  int code = 0;  // 0: nothing
  bool withValue = true;
};

// PlayStateChange(state): stopped closes (251 with 0) once the repeat limit's ends were counted,
// paused posts 202 once, playing 201 after a pause and 205 otherwise, media ended counts the end
// and posts 206, ready is remembered; other states change nothing.
WmpPost WmpPlayStateChange(WmpSinkState& sink, int state);

}  // namespace kv::media
