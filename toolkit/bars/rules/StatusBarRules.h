// The toolkit status bar's pane rules without windows: the text format and tip a pane falls back
// to, whether its text and border are drawn, the last pane's corrected rectangle, the grip and
// its hit code, and where a pane's control sits.
#pragma once

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

namespace statusbar {
constexpr unsigned kFirstPaneBorder = 0x01, kToolkitLook = 0x02, kPaneSeparators = 0x04,
                   kHideDisabledText = 0x08, kNoPaneIcons = 0x10;
constexpr unsigned kDefaultFlags = kToolkitLook | kHideDisabledText;
constexpr unsigned kDefaultDrawText = 0x24;  // DT_SINGLELINE | DT_VCENTER
constexpr unsigned kPaneNoBorders = 0x100, kPaneDisabled = 0x04000000, kPaneStretch = 0x08000000;
}  // namespace statusbar

// Whether a pane's text is drawn (in the toolkit look).
bool StatusPaneDrawsText(unsigned barFlags, unsigned paneStyle, bool textEmpty);
// Whether the pane gets a border: never with separators in the toolkit look; the first pane only
// with kFirstPaneBorder; the others unless SBPS_NOBORDERS.
bool StatusPaneHasBorder(unsigned barFlags, int index, unsigned paneStyle);
// The last pane's rectangle: a stretched one reaches the client's right edge (less the grip's
// small icon and edge with a size grip), another one its left edge + 3 edges + its width.
IntRect StatusLastPaneRect(const IntRect& item, const IntRect& client, unsigned paneStyle, bool sizeGrip,
                           int cxSmIcon, int cxEdge, int paneWidth);
// The grip area: the right-most cxVScroll pixels while the parent is not maximised and has a
// border; empty otherwise.
IntRect StatusGripRect(const IntRect& client, bool parentMaximized, bool parentHasBorder, int cxVScroll);
// The hit code in the grip (HTBOTTOMRIGHT 17, HTBOTTOMLEFT 16 right to left), 0 elsewhere.
int StatusGripHitTest(const IntRect& client, bool parentMaximized, bool parentHasBorder, int cxVScroll,
                      bool rightToLeft, IntPoint pt);
// Where a pane's control goes inside its pane.
IntRect StatusPaneControlRect(const IntRect& pane, unsigned barFlags, unsigned paneStyle, int cxEdge);

}  // namespace kv::toolkit
