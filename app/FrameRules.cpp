#include "app/FrameRules.h"

namespace kv::app {

FrameSizeLimits frameSizeLimits(int workWidth, int workHeight, int dialogFrameX, int dialogFrameY) {
  FrameSizeLimits limits;
  limits.maxPositionX = -dialogFrameX;
  limits.maxPositionY = -dialogFrameY;
  limits.maxWidth = workWidth + 2 * dialogFrameX;
  limits.maxHeight = workHeight + 2 * dialogFrameY;
  limits.minTrackWidth = 400;
  limits.minTrackHeight = 600;
  return limits;
}

}  // namespace kv::app
