// The media player dialog's arithmetic without a window: the fade's volume at a position, the
// time under a click on the seek bar, and where the video frame, the seek bar and the volume
// slider go when the dialog is resized.
#pragma once

#include <optional>

namespace kv::qiro {

// The fade at a playing position: q = position / 200 (one step every 200 ms); the volume rises
// with q mod 100 over 20 s and falls back over the next 20 s (100 - (q mod 100) while q / 100 is
// odd); the slider shows 100 - volume (its top is full volume). A position before the start counts
// as the start.
struct FadeStep {
  int q = 0;
  int volume = 0;
  int slider = 100;
};
FadeStep FadeAt(int positionMs);

// The position under a click at x on a seek bar whose client area runs from left to right and
// whose range is lower to upper: lower + (x - left) x (upper - lower) / width, in 64 bits, clamped
// to the range. None when the range is empty or the bar has no width.
std::optional<int> SeekClickPosition(int x, int left, int right, int lower, int upper);

struct LayoutRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const LayoutRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The dialog's first client rectangle and its controls' first places (client coordinates).
struct DialogLayoutInit {
  LayoutRect client;
  LayoutRect frame;
  LayoutRect seekBar;
  LayoutRect volume;
};

struct DialogLayout {
  LayoutRect frame;    // the video frame and the screen over it
  LayoutRect seekBar;  // under the frame, as wide as it
  LayoutRect volume;   // right of the frame, as high as it
};

// The places for the client rectangle now: the frame keeps its first distances from the four
// edges, the seek bar follows the bottom edge and the slider the right edge. None when the frame
// would be 10 pixels wide or high or less: the controls then stay where they are.
std::optional<DialogLayout> ResizeLayout(const LayoutRect& client, const DialogLayoutInit& init);

}  // namespace kv::qiro
