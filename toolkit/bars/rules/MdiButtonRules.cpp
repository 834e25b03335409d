/*
 * Turns a maximised child's state into flags, the flags into a group size and sub-button
 * rectangles, and a point in those rectangles into the effect of a click. The flags drive both the
 * size and the layout, so the two functions must count the same buttons with the same gaps. The
 * hit found in the rectangles is then the key to the command, the tip and the click action.
 * Placement along the bar is a separate step on finished rectangles. Nothing is kept between
 * calls.
 */
#include "toolkit/bars/rules/MdiButtonRules.h"

#include <algorithm>

namespace kv::toolkit {

unsigned MdiCaptionFlags(bool closeEnabled, bool maximizeBox, bool minimizeBox, bool contextHelp) {
  unsigned f = mdibtn::kValid;
  if (closeEnabled) f |= mdibtn::kClose;
  if (maximizeBox) f |= mdibtn::kMaximize;
  if (minimizeBox) f |= mdibtn::kMinimizeRestore;
  // A context-help style without a maximise box adds no help button.
  if (maximizeBox && contextHelp) f |= mdibtn::kHelp;
  return f;
}

IntSize MdiCaptionButtonSize(bool newerLook, int cxSmSize, int cySmSize, int cxSize, int cySize) {
  if (newerLook) {
    // The floor of 18 gives a 16 pixel square for small captions: 15 becomes 16, is raised to 18,
    // and less 2 is 16. A size of 22 gives 21.
    const int s = std::max(std::max(cxSmSize, cySmSize) + 1, 18) - 2;
    return {s, s};
  }
  return {cxSize - 2, cySize - 2};
}

IntSize MdiCaptionGroupSize(unsigned flags, IntSize button, bool horizontal) {
  const int b = horizontal ? button.cx : button.cy;
  int along = 2;
  // Minimise and restore come as a pair, so this is the leading 2 plus two steps of b + 2. With b
  // = 16 that is 38, and help and close bring it to 74, which is where the horizontal layout ends
  // after four steps of 18 from offset 2.
  if (flags & mdibtn::kMinimizeRestore) along = 2 * b + 6;
  // Maximise takes room only when the pair is absent, matching the else-if in the layout.
  if ((flags & mdibtn::kMaximize) && !(flags & mdibtn::kMinimizeRestore)) along += b + 2;
  if (flags & mdibtn::kHelp) along += b + 2;
  if (flags & mdibtn::kClose) along += b + 2;
  if (horizontal) return {along, button.cy + 2};
  return {button.cx + 2, along};
}

IntSize MdiCaptionButtonLayoutSize(unsigned flags, IntSize group, IntSize sizeDefault, bool horizontal) {
  if (!(flags & mdibtn::kValid)) return {1, 1};
  IntSize s = group;
  if (horizontal)
    s.cy = std::max(s.cy, sizeDefault.cy);
  else
    s.cx = std::max(s.cx, sizeDefault.cx);
  return s;
}

MdiCaptionRects LayoutMdiCaptionRects(unsigned flags, IntSize button, const IntRect& group, bool horizontal) {
  MdiCaptionRects r;
  if (IsEmpty(group)) return r;
  IntRect cur;
  if (horizontal) {
    // Centres the buttons across the bar, since the group may have been made higher than its
    // buttons by the default button size.
    const int top = group.top + (group.height() - button.cy) / 2;
    cur = {group.left + 2, top, group.left + 2 + button.cx, top + button.cy};
  } else {
    const int left = group.left + (group.width() - button.cx) / 2;
    cur = {left, group.top + 2, left + button.cx, group.top + 2 + button.cx};
  }
  // Hands out the current slot and moves on by one button and a 2 pixel gap. The order of the
  // calls below is therefore the order on screen, and a button that is not placed leaves no hole
  // and keeps its default rectangle.
  auto place = [&](IntRect& out) {
    out = cur;
    if (horizontal) {
      cur.left += button.cx + 2;
      cur.right += button.cx + 2;
    } else {
      cur.top += button.cy + 2;
      cur.bottom += button.cy + 2;
    }
  };
  if (flags & mdibtn::kHelp) place(r.help);
  if (flags & mdibtn::kMinimizeRestore) {
    place(r.minimize);
    place(r.restore);
  } else if (flags & mdibtn::kMaximize) {
    place(r.maximize);
  }
  if (flags & mdibtn::kClose) place(r.close);
  return r;
}

MdiCaptionHit HitMdiCaption(const MdiCaptionRects& r, IntPoint pt) {
  if (Contains(r.help, pt.x, pt.y)) return MdiCaptionHit::kHelp;
  if (Contains(r.restore, pt.x, pt.y)) return MdiCaptionHit::kRestore;
  if (Contains(r.minimize, pt.x, pt.y)) return MdiCaptionHit::kMinimize;
  if (Contains(r.maximize, pt.x, pt.y)) return MdiCaptionHit::kMaximize;
  if (Contains(r.close, pt.x, pt.y)) return MdiCaptionHit::kClose;
  return MdiCaptionHit::kNone;
}

unsigned MdiCaptionCommand(MdiCaptionHit hit) {
  switch (hit) {
    case MdiCaptionHit::kHelp:
      return 0xF180;
    case MdiCaptionHit::kRestore:
      return 0xF120;
    case MdiCaptionHit::kMinimize:
      return 0xF020;
    case MdiCaptionHit::kMaximize:
      return 0xF030;
    case MdiCaptionHit::kClose:
      return 0xF060;
    default:
      return 0;
  }
}

unsigned MdiCaptionTipId(MdiCaptionHit hit) {
  switch (hit) {
    case MdiCaptionHit::kHelp:
      return 0xE145;
    case MdiCaptionHit::kRestore:
      return 0xEF12;
    case MdiCaptionHit::kMinimize:
      return 0xEF02;
    case MdiCaptionHit::kMaximize:
      return 0xEF03;
    case MdiCaptionHit::kClose:
      return 0xEF06;
    default:
      return 0;
  }
}

MdiCaptionClick MdiCaptionClickAction(MdiCaptionHit hit) {
  MdiCaptionClick c;
  if (hit == MdiCaptionHit::kNone) return c;
  // Returns before a system command is set, so a caller must look at mdiRestore before sysCommand,
  // which stays 0 here.
  if (hit == MdiCaptionHit::kMaximize) {
    c.mdiRestore = true;  // the lone maximise glyph of a child without a minimise box restores it
    return c;
  }
  c.sysCommand = MdiCaptionCommand(hit);
  c.hideButtons = hit == MdiCaptionHit::kRestore || hit == MdiCaptionHit::kMinimize;
  return c;
}

IntSize MdiDocButtonSize(bool hasIcon, IntSize icon) {
  // Both icon dimensions must be positive, otherwise the 16 × 16 base is used and the button is 19
  // × 19.
  const IntSize base = hasIcon && icon.cx > 0 && icon.cy > 0 ? icon : IntSize{16, 16};
  return {base.cx + 3, base.cy + 3};
}

MdiGroupPlacement PlaceMdiCaptionGroup(const IntRect& group, const IntRect* expand, const IntRect& client,
                                       bool horizontal) {
  MdiGroupPlacement p{group, expand ? *expand : IntRect{}};
  // The last position the group may reach. With a content-expand button at 480 to 492 it is 479.
  const int far =
      (expand ? (horizontal ? expand->left : expand->top) : (horizontal ? client.right : client.bottom)) - 1;
  if (horizontal) {
    // The group is only ever pushed outwards. One that already reaches far stays where it is, even
    // if it runs past it.
    if (p.group.right < far) {
      const int w = p.group.width();
      p.group.right = far;
      p.group.left = far - w;
    }
    if (expand) {
      const int w = p.group.width(), ew = expand->width();
      // Taken after the push, because the expand button takes over the group's new start. A group
      // 74 wide at 405 to 479 moves to 418 to 492 and a 12 wide expand button to 405 to 417, so
      // the pair covers the same span and keeps its 1 pixel gap.
      const int start = p.group.left;
      p.group.right = expand->right;
      p.group.left = expand->right - w;
      p.expand.left = start;
      p.expand.right = start + ew;
    }
  } else {
    if (p.group.bottom < far) {
      const int h = p.group.height();
      p.group.bottom = far;
      p.group.top = far - h;
    }
    if (expand) {
      const int h = p.group.height(), eh = expand->height();
      const int start = p.group.top;
      p.group.bottom = expand->bottom;
      p.group.top = expand->bottom - h;
      p.expand.top = start;
      p.expand.bottom = start + eh;
    }
  }
  return p;
}

}  // namespace kv::toolkit
