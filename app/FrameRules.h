// The main frame's window-free arithmetic: how large it may grow and shrink.
#pragma once

namespace kv::app {

struct FrameSizeLimits {
  int maxPositionX = 0;
  int maxPositionY = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  int minTrackWidth = 0;
  int minTrackHeight = 0;
};

// Maximised, the frame covers the work area with its dialog frame pushed just outside it on
// every side; it is never dragged smaller than 400 x 600.
FrameSizeLimits frameSizeLimits(int workWidth, int workHeight, int dialogFrameX, int dialogFrameY);

}  // namespace kv::app
