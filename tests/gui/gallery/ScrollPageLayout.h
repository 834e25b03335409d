// The toolkit gallery's scroll page, shared with the tests that drive it: window ids and
// places (client coordinates of the frame) and the lines its status windows show.
#pragma once

namespace gallery::scroll {

constexpr unsigned kCanvasId = 0x7201;
constexpr unsigned kItemsId = 0x7202;
constexpr unsigned kVirtualId = 0x7203;
constexpr unsigned kHostId = 0x7204;
constexpr unsigned kStatusId = 0x7205;        // the last redirected message, drop or key
constexpr unsigned kCounterId = 0x7206;       // where the virtual data ends (an edit)
constexpr unsigned kCacheStatusId = 0x7207;   // "cache: pos P page N first F" of the virtual window
constexpr unsigned kCanvasStatusId = 0x7208;  // "canvas: x y" after each canvas scroll
constexpr unsigned kItemsStatusId = 0x7209;   // "items: column row" of the first visible item
constexpr unsigned kDragSourceId = 0x720A;
constexpr unsigned kDropOverrideId = 0x720B;
// Children of the item window: its bars and the bottom bar's companions.
constexpr unsigned kItemsHorzBarId = 1;
constexpr unsigned kItemsVertBarId = 2;
constexpr unsigned kItemsStartButtonId = 3;
constexpr unsigned kItemsEndButtonId = 4;

constexpr int kCanvasLeft = 10, kCanvasTop = 10, kCanvasWidth = 420, kCanvasHeight = 280;
constexpr int kItemsLeft = 450, kItemsTop = 10, kItemsWidth = 420, kItemsHeight = 280;
constexpr int kVirtualLeft = 10, kVirtualTop = 300, kVirtualWidth = 420, kVirtualHeight = 200;
constexpr int kHostLeft = 450, kHostTop = 300, kHostWidth = 420, kHostHeight = 200;
// The host's clipped labels: kLabelCount cells of kLabelWidth × kLabelHeight from (10, 10),
// one under the other; label 3 carries a pop-up that takes drops.
constexpr int kLabelCount = 4, kLabelWidth = 110, kLabelHeight = 22, kLabelGap = 8;
constexpr int kPageWidth = 900, kPageHeight = 640;

}  // namespace gallery::scroll
