// The floating frame's geometry without windows: its non-client hit zones, the caption band
// and close button, where a moved frame is put back onto its monitor's work area, the size
// limit of the work area, and what one step of the sizing loop makes of the window rectangle.
// Rectangles are in screen coordinates unless said otherwise.
#pragma once

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

namespace hit {
constexpr int kNowhere = 0, kClient = 1, kCaption = 2, kSize = 4, kMinButton = 8, kMaxButton = 9;
constexpr int kLeft = 10, kRight = 11, kTop = 12, kTopLeft = 13, kTopRight = 14, kBottom = 15;
constexpr int kBottomLeft = 16, kBottomRight = 17;
inline bool IsSizing(int code) { return code >= kLeft && code <= kBottomRight; }
}  // namespace hit

// The hit code of a point: window w, border (cx, cy), caption height c. HTNOWHERE outside.
int MiniFrameHitTest(const IntRect& w, int cx, int cy, int c, IntPoint p);

// A hosted bar in fixed mode (a tool bar) is sized from edges only: corners act as the top or
// bottom edge; with its always-horizontal flag every sizing code moves the frame instead.
int FixedModeHitCode(int code, bool alwaysHorizontal);

// The caption band and close button, window-relative, for a window width.
struct MiniFrameCaption {
  IntRect caption, closeButton;
};
MiniFrameCaption MiniFrameCaptionRects(int windowWidth, int cxFrame, int cyFrame, int cxSmallSize,
                                       int cySmallSize);

// Where a moved frame's top goes so that it stays reachable: the work area's top when above it,
// one caption height above the work area's bottom (never above its top) when lower. false when
// the top stays.
bool CorrectFrameTop(int top, int captionHeight, const IntRect& workArea, int& newTop);

// A size larger than the work area in either direction is clipped to it. false when it fits.
bool ClipSizeToWorkArea(IntSize size, const IntRect& workArea, IntSize& clipped);

// A rectangle on a monitor that is gone comes back onto the nearest work area, its size kept
// down to the work area's and never negative.
IntRect FitOntoWorkArea(IntRect rect, const IntRect& workArea);

// One step of the sizing loop: the edge of the hit code follows the point. start is the window
// rectangle when the loop began, r the current one; the minimum window size is the larger of
// the non-client size and the bar's minimums.
struct ResizeInput {
  IntRect r;
  int hit = hit::kBottomRight;
  IntPoint point;
  bool fixedMode = false;  // a tool bar: one side only, the far edge kept for left and top
  int minWidth = 0, minHeight = 0;
};
struct ResizeStep {
  IntRect r;
  int hit = 0;            // the code acted on (corners and mirrored edges of fixed-mode bars)
  bool mirrored = false;  // a left or top edge handled as the right or bottom one
};
ResizeStep ResizeFrameTo(const ResizeInput& in);

// A resizable bar's frame: at least the size hint, at most the work area's size.
IntSize LimitResizableFrame(IntSize size, IntSize hint, const IntRect& workArea);

}  // namespace kv::toolkit
