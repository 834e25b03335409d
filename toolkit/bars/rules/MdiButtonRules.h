// The buttons a menu bar shows for a maximised MDI child, without windows: the document
// button's size, the caption-button group's flags, size and sub-button rectangles, which
// sub-button a point hits and what a click on it does, and where the group stands in the bar.
#pragma once

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

namespace mdibtn {
constexpr unsigned kValid = 0x01, kClose = 0x02, kMaximize = 0x04, kMinimizeRestore = 0x08, kHelp = 0x10;
}

// The group's flags from the child: an enabled Close item in its system menu, its maximise and
// minimise boxes, WS_EX_CONTEXTHELP (help only together with a maximise box).
unsigned MdiCaptionFlags(bool closeEnabled, bool maximizeBox, bool minimizeBox, bool contextHelp);

// One caption button: max(max(small caption width, height) + 1, 18) - 2 square under the newer
// looks, else the caption size less 2.
IntSize MdiCaptionButtonSize(bool newerLook, int cxSmSize, int cySmSize, int cxSize, int cySize);

// The group's size for the flags: along the bar 2, 2·b + 6 with minimise and restore, b + 2 more
// for a lone maximise, for help and for close; across the bar b + 2.
IntSize MdiCaptionGroupSize(unsigned flags, IntSize button, bool horizontal);

// The group button's size in the bar: 1 × 1 without a valid record, else the group's size with
// its height (horizontal bar) or width (vertical bar) raised to the bar's default button size.
IntSize MdiCaptionButtonLayoutSize(unsigned flags, IntSize group, IntSize sizeDefault, bool horizontal);

struct MdiCaptionRects {
  IntRect close, maximize, restore, minimize, help;
};
// The sub-buttons inside the group's rectangle, in the order help, minimise then restore,
// a lone maximise, close; all empty for an empty rectangle.
MdiCaptionRects LayoutMdiCaptionRects(unsigned flags, IntSize button, const IntRect& group, bool horizontal);

enum class MdiCaptionHit { kNone, kHelp, kRestore, kMinimize, kMaximize, kClose };
// The sub-button under the point, looked up in the order help, restore, minimise, maximise, close.
MdiCaptionHit HitMdiCaption(const MdiCaptionRects& rects, IntPoint pt);

// The system command a sub-button stands for (and paints as its glyph); 0 for none.
unsigned MdiCaptionCommand(MdiCaptionHit hit);
// The tip's string id of a sub-button; 0 for none.
unsigned MdiCaptionTipId(MdiCaptionHit hit);
// What a release on a sub-button does: the lone maximise button restores the child through
// the MDI client; after restore and minimise the group and the document button hide.
struct MdiCaptionClick {
  bool mdiRestore = false;  // WM_MDIRESTORE to the MDI client
  unsigned sysCommand = 0;  // else WM_SYSCOMMAND to the child
  bool hideButtons = false;
};
MdiCaptionClick MdiCaptionClickAction(MdiCaptionHit hit);

// The document button: 16 × 16 or its icon's size, plus 3 each way.
IntSize MdiDocButtonSize(bool hasIcon, IntSize icon);

// The group moved to the far end of the bar: to end at far (the client's right or bottom edge
// less 1, or the content-expand button's near edge less 1 when one follows); with a following
// content-expand button the two then change places. Only along the bar's direction.
struct MdiGroupPlacement {
  IntRect group;
  IntRect expand;
};
MdiGroupPlacement PlaceMdiCaptionGroup(const IntRect& group, const IntRect* expand, const IntRect& client,
                                       bool horizontal);

}  // namespace kv::toolkit
