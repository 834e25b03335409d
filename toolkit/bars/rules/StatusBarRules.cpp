/*
 * Decides how status bar panes and the size grip are drawn and placed, from flag bits and metrics
 * passed in, with no state kept.
 */
#include "toolkit/bars/rules/StatusBarRules.h"

namespace kv::toolkit {

bool StatusPaneDrawsText(unsigned barFlags, unsigned paneStyle, bool textEmpty) {
  if (textEmpty) return false;
  // Both bits are needed: a disabled pane keeps its text unless the bar hides it, which
  // kDefaultFlags does.
  if ((paneStyle & statusbar::kPaneDisabled) && (barFlags & statusbar::kHideDisabledText)) return false;
  return true;
}

bool StatusPaneHasBorder(unsigned barFlags, int index, unsigned paneStyle) {
  if ((barFlags & statusbar::kToolkitLook) && (barFlags & statusbar::kPaneSeparators)) return false;
  // The first pane follows the bar's flag alone; its own kPaneNoBorders is not consulted.
  if (index == 0) return (barFlags & statusbar::kFirstPaneBorder) != 0;
  return !(paneStyle & statusbar::kPaneNoBorders);
}

// With edge 2 and icon 16, a stretched pane in a client ending at 400 ends at 382 beside a grip.
// An unstretched one at left 300 and width 50 ends at 356.
IntRect StatusLastPaneRect(const IntRect& item, const IntRect& client, unsigned paneStyle, bool sizeGrip,
                           int cxSmIcon, int cxEdge, int paneWidth) {
  IntRect r = item;
  if (paneStyle & statusbar::kPaneStretch) {
    r.right = client.right;
    if (sizeGrip) r.right -= cxSmIcon + cxEdge;
  } else {
    r.right = r.left + 3 * cxEdge + paneWidth;
  }
  return r;
}

IntRect StatusGripRect(const IntRect& client, bool parentMaximized, bool parentHasBorder, int cxVScroll) {
  if (parentMaximized || !parentHasBorder) return {};
  return {client.right - cxVScroll, client.top, client.right, client.bottom};
}

int StatusGripHitTest(const IntRect& client, bool parentMaximized, bool parentHasBorder, int cxVScroll,
                      bool rightToLeft, IntPoint pt) {
  const IntRect g = StatusGripRect(client, parentMaximized, parentHasBorder, cxVScroll);
  if (IsEmpty(g) || !Contains(g, pt.x, pt.y)) return 0;
  // Reading direction changes only the code, not the rectangle tested.
  return rightToLeft ? 16 : 17;
}

// A pane 100,0,160,20 with edge 2 gives 102,1,158,19 without borders and 102,2,158,18 with them.
IntRect StatusPaneControlRect(const IntRect& pane, unsigned barFlags, unsigned paneStyle, int cxEdge) {
  if ((paneStyle & statusbar::kPaneNoBorders) || (barFlags & statusbar::kPaneSeparators))
    return {pane.left + cxEdge, pane.top + 1, pane.right - cxEdge, pane.bottom - 1};
  return {pane.left + cxEdge, pane.top + cxEdge, pane.right - cxEdge, pane.bottom - cxEdge};
}

}  // namespace kv::toolkit
