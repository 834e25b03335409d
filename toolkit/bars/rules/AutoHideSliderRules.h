// The auto-hide slider's geometry and timing without windows: the rectangle it may use beside
// the frame's auto-hide areas and dock bars, the size it shows a bar at, where it sits, its
// non-client insets and resize edge, the sizes of its slide frames, how long each frame still
// waits, and when the pointer being away starts the hide delay. Coordinates are the frame's
// client coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/bars/rules/NcAreaRules.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

constexpr int kSliderMinimum = 20;  // the least the slider shows, and its distance to the limit

// What stands at one side of the frame's client area: the auto-hide area and the dock bar.
struct SliderSideEdge {
  bool areaVisible = false;
  IntRect area;
  bool dockBarVisible = false;
  IntRect dockBar;
};

// The rectangle the slider may occupy: the client rectangle with each side moved to the inner
// edge of a visible area, else of a visible dock bar. Right to left exchanges left and right.
// sides are top, bottom, left, right.
IntRect SliderLimit(const IntRect& client, const SliderSideEdge sides[4], bool rightToLeft);

// Whether a bar can be shown at all: the limit is at least 20 × 20.
bool SliderCanShow(const IntRect& limit);

// The slider's full rectangle for a bar whose stored sizes are (width, height): each at least 20
// and at most the limit's, placed along the area's side.
IntRect SliderRect(const IntRect& limit, DockSide side, int width, int height);

// Non-client insets (left, top, right, bottom stored in an IntRect): 2 all round, 3 more on the
// inner side, then the caption at the top (horizontal caption) or left.
IntRect SliderInsets(DockSide side, bool hasCaption, bool horizontalCaption, int captionHeight,
                     int captionWidth);

// The 5-pixel strip along the inner edge answers the resize code; elsewhere HTCLIENT.
int SliderHitTest(DockSide side, const IntRect& window, IntPoint p);

// The slider's rectangle while its inner edge is dragged to the point: the edge kept 20 pixels
// inside the limit.
IntRect SliderResize(const IntRect& window, DockSide side, const IntRect& limit, IntPoint p);

// The thickness written back after a resize: the client size across plus the insets across.
int SliderStoredThickness(DockSide side, IntSize client, const IntRect& insets);

// Whether sliding animates: asked for, frames and frame time both non-zero, not switched off.
bool SliderAnimates(bool animate, int frames, int frameMs, bool noAnimation);

// The extents across the slider's thickness frame by frame: out MulDiv(full, i, n + 1) for
// i = 0 .. n - 1 then full; back MulDiv(full, n - 1 - i, n + 1). Nothing for n <= 0.
std::vector<int> SlideOutExtents(int full, int frames);
std::vector<int> SlideBackExtents(int full, int frames);

// One animation frame: the slider's rectangle growing from the area's side with extent, and
// the content window's top-left inside it (the content moves with the moving edge).
struct SlideFrame {
  IntRect slider;
  IntPoint content;
};
SlideFrame SlideFrameAt(const IntRect& full, DockSide side, int extent, IntSize content);

// How long a frame still waits: what is left of frameMs since it began, never negative, never
// more than frameMs (a clock that went back waits no longer than one frame).
int64_t SlideFrameWaitMs(int64_t frameStartMs, int64_t nowMs, int frameMs);

// The 100 ms poll: whether it starts the 500 ms hide delay.
bool SliderStartsHideDelay(bool focusInside, bool delayRunning, bool pointerInSlider, bool pointerInArea);

}  // namespace kv::toolkit
