// A docked bar's non-client area without windows: on which edges it may be resized (the
// splitter permissions its place among the dock bar's rows gives it), where its splitter strips
// and caption band lie, what the hit test answers over them, and where the caption buttons sit.
// All rectangles are in the bar's window coordinates.
#pragma once

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

enum class DockSide { kTop, kBottom, kLeft, kRight };
inline bool IsHorizontalSide(DockSide side) { return side == DockSide::kTop || side == DockSide::kBottom; }

// Which edges may carry a splitter strip.
struct SplitterPermissions {
  bool left = true, top = true, right = true, bottom = true;
  bool operator==(const SplitterPermissions&) const = default;
};

// The bar's place among the dock bar's visible bars.
struct RowPlace {
  bool first = false;    // no visible bar before it in its row
  bool earlier = false;  // a visible bar in a row before its row
  bool last = false;     // no visible bar after it in its row
  bool later = false;    // a visible bar in a row after its row
};

// The permissions of a bar in a dock bar of several entries. A dynamic dock bar (inside a
// container) goes by its orientation; a frame's dock bar of ring 0 keeps all four; an inner
// ring's dock bar turns off the strips that would face the frame's edge or the row's ends.
SplitterPermissions ComputeSplitterPermissions(DockSide side, bool dynamicDockBar, int ringNo,
                                               const RowPlace& place);

struct NcInput {
  DockSide side = DockSide::kTop;
  SplitterPermissions permissions;
  bool prevSplitter = false;  // the bar follows a fixed or foreign bar after a resizable one
  bool fixed = false;
  bool hasCaption = false;
  bool captionAtTop = true;
  int width = 0, height = 0;  // the window's size
  int splitterWidth = 4, splitterHeight = 4;
  int captionHeight = 0, captionWidth = 0;
};

struct NcLayout {
  IntRect client;  // what is left for the client area
  IntRect rowSplitter, nextSplitter, prevSplitter, caption;
  int ncExtentX = 0, ncExtentY = 0;
};

// The strips, the caption band and the client rectangle of a docked bar.
NcLayout ComputeNcLayout(const NcInput& in);

// What the bar's non-client hit test answers at a point outside its caption buttons.
// HTCLIENT everywhere but over a splitter that may be dragged: the row splitter (HTBOTTOM for
// a horizontally docked bar, HTRIGHT otherwise), the next splitter unless the bar is last in
// its row (HTRIGHT, HTBOTTOM) and the previous one unless it is first (HTLEFT, HTTOP).
int NcSplitterHitCode(const NcLayout& layout, int x, int y, bool horizontal, bool lastInRow,
                      bool canResizeNext, bool firstInRow, bool canResizePrev);

// A caption button's place: at the caption's right end (caption at the top) or top end
// (caption at the left), 3 pixels before the previous visible button when there is one.
IntRect PlaceCaptionButton(const IntRect& caption, bool captionAtTop, const IntRect* previous);
// The caption's text rectangle shortened before the leftmost (or lowest) visible button.
IntRect ShortenCaptionText(IntRect text, const IntRect& leftmostButton, bool horizontalCaption,
                           bool rightToLeft);

}  // namespace kv::toolkit
