/*
 * Holds the dialog's arithmetic apart from its windows: plain numbers and rectangles go in, and an
 * empty result tells the caller to change nothing.
 */
#include "qiro/DialogRules.h"

#include <cstdint>

namespace kv::qiro {

// The volume climbs from 0 to 100 in 20 seconds and falls back in the next 20. At 25000 ms q is
// 125, v is first 25 and, q / 100 being odd, becomes 75; the slider gets 25.
FadeStep FadeAt(int positionMs) {
  FadeStep step;
  step.q = positionMs > 0 ? positionMs / 200 : 0;
  int v = step.q % 100;
  if ((step.q / 100) % 2 != 0) v = 100 - v;
  step.volume = v;
  step.slider = 100 - v;
  return step;
}

std::optional<int> SeekClickPosition(int x, int left, int right, int lower, int upper) {
  if (lower >= upper) return std::nullopt;
  const int64_t width = static_cast<int64_t>(right) - left;
  if (width <= 0) return std::nullopt;
  const int64_t span = static_cast<int64_t>(upper) - lower;
  // Multiplied before dividing to keep precision, in 64 bits to avoid overflow. On a bar from 0 to
  // 400 with range 0 to 60000, x = 150 gives 22500.
  int64_t position = lower + (static_cast<int64_t>(x) - left) * span / width;
  if (position < lower) position = lower;
  if (position > upper) position = upper;
  return static_cast<int>(position);
}

std::optional<DialogLayout> ResizeLayout(const LayoutRect& client, const DialogLayoutInit& init) {
  // In 64 bits: sizes come from the system, but a margin is a difference of two of them.
  const int64_t leftMargin = int64_t(init.frame.left) - init.client.left;
  const int64_t topMargin = int64_t(init.frame.top) - init.client.top;
  const int64_t rightMargin = int64_t(init.client.right) - init.frame.right;
  const int64_t bottomMargin = int64_t(init.client.bottom) - init.frame.bottom;
  // The frame must stay more than 10 wide, and by the next test more than 10 high.
  if (int64_t(client.right) - client.left - leftMargin - rightMargin <= 10) return std::nullopt;
  if (int64_t(client.bottom) - client.top - topMargin - bottomMargin <= 10) return std::nullopt;
  DialogLayout layout;
  layout.frame = {static_cast<int>(client.left + leftMargin), static_cast<int>(client.top + topMargin),
                  static_cast<int>(client.right - rightMargin),
                  static_cast<int>(client.bottom - bottomMargin)};
  // The seek bar keeps its height and its distance from the bottom edge, but spans the new frame's
  // width.
  const int down = client.bottom - init.client.bottom;
  layout.seekBar = {layout.frame.left, init.seekBar.top + down, layout.frame.right,
                    init.seekBar.bottom + down};
  const int across = client.right - init.client.right;
  layout.volume = {init.volume.left + across, layout.frame.top, init.volume.right + across,
                   layout.frame.bottom};
  return layout;
}

}  // namespace kv::qiro
