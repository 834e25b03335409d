/*
 * Computes a docked bar's non-client geometry with integer arithmetic; nothing is kept between
 * calls. NcInput carries permissions of the kind ComputeSplitterPermissions returns into
 * ComputeNcLayout, whose strips are what NcSplitterHitCode tests a point against. The caption band
 * from the same layout can serve as the base for PlaceCaptionButton, which chains each button to
 * the one before it, and a placed button then bounds the text in ShortenCaptionText.
 */
#include "toolkit/bars/rules/NcAreaRules.h"

#include <algorithm>

namespace kv::toolkit {

namespace {

// These equal the Win32 HT codes, so an answer can serve as a WM_NCHITTEST result without
// translation.
constexpr int kHtClient = 1;
constexpr int kHtLeft = 10;
constexpr int kHtRight = 11;
constexpr int kHtTop = 12;
constexpr int kHtBottom = 15;

IntRect Offset(IntRect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

// Starts from the default of all four edges allowed and overwrites what the case decides. An inner
// ring sets three edges; the fourth, facing away from the frame's edge, stays true. For example,
// the first bar of the first top row in ring 1, with a bar after it, gets top and left false,
// right and bottom true.
SplitterPermissions ComputeSplitterPermissions(DockSide side, bool dynamicDockBar, int ringNo,
                                               const RowPlace& place) {
  SplitterPermissions p;
  if (dynamicDockBar) {
    if (IsHorizontalSide(side)) {
      p.top = place.earlier;
      p.bottom = place.later;
      p.left = !place.first;
      p.right = !place.last;
    } else {
      p.left = place.earlier;
      p.right = place.later;
      p.top = !place.first;
      p.bottom = !place.last;
    }
    return p;
  }
  if (ringNo < 1) return p;
  switch (side) {
    case DockSide::kTop:
      p.top = place.earlier;
      p.left = !place.first;
      p.right = !place.last;
      break;
    case DockSide::kLeft:
      p.left = place.earlier;
      p.top = !place.first;
      p.bottom = !place.last;
      break;
    case DockSide::kRight:
      p.right = place.later;
      p.top = !place.first;
      p.bottom = !place.last;
      break;
    case DockSide::kBottom:
      p.bottom = place.later;
      p.left = !place.first;
      p.right = !place.last;
      break;
  }
  return p;
}

// Shrinks one rectangle step by step: first the strips or the fixed frame, then the caption, so
// the band is cut from what the strips left. Changing that order would put the band under a strip.
NcLayout ComputeNcLayout(const NcInput& in) {
  NcLayout out;
  const int w = std::max(in.width, 0), h = std::max(in.height, 0);
  const int sw = std::max(in.splitterWidth, 0), sh = std::max(in.splitterHeight, 0);
  IntRect c{0, 0, w, h};
  out.ncExtentX = sw;
  out.ncExtentY = sh;
  if (in.fixed) {
    // A fixed bar has no strips, only the paint manager's thin frame.
    const bool vertical = !IsHorizontalSide(in.side);
    const int dx = vertical ? 1 : 3, dy = vertical ? 3 : 1;
    c = {c.left + dx, c.top + dy, c.right - dx, c.bottom - dy};
  } else {
    // Only the edge after the bar and the row's inner edge are read from the permissions; the
    // strip before the bar depends on prevSplitter alone.
    const SplitterPermissions& p = in.permissions;
    switch (in.side) {
      case DockSide::kTop:
      case DockSide::kBottom: {
        const bool top = in.side == DockSide::kTop;
        if (p.right) {
          out.nextSplitter = {w - sw, 0, w, h};
          c.right -= sw;
        }
        if (top ? p.bottom : p.top) {
          out.rowSplitter = top ? IntRect{0, h - sh, w, h} : IntRect{0, 0, w, sh};
          if (top)
            c.bottom -= sh;
          else
            c.top += sh;
        }
        // Uses the already reduced top and bottom, so this strip stops short of the row strip. A
        // top bar of 200 by 50 with all three strips 4 wide gets 0,0,4,46 here and the client
        // 4,0,196,46.
        if (in.prevSplitter) {
          out.prevSplitter = {0, c.top, sw, c.bottom};
          c.left += sw;
        }
        break;
      }
      case DockSide::kLeft:
      case DockSide::kRight: {
        const bool left = in.side == DockSide::kLeft;
        if (p.bottom) {
          out.nextSplitter = {0, h - sh, w, h};
          c.bottom -= sh;
        }
        if (left ? p.right : p.left) {
          out.rowSplitter = left ? IntRect{c.right - sw, 0, c.right, h} : IntRect{0, 0, sw, h};
          if (left)
            c.right -= sh;
          else
            c.left += sh;
        }
        if (in.prevSplitter) {
          out.prevSplitter = {c.left, 0, c.right, sw};
          c.top += sh;
        }
        break;
      }
    }
  }
  if (in.hasCaption) {
    // The band lies in what the strips left (so it starts after a left or top strip), along
    // the top or down the left.
    IntRect band = c;
    if (in.captionAtTop) {
      band.bottom = std::min(band.bottom, band.top + in.captionHeight);
      out.ncExtentY += in.captionHeight;
    } else {
      band.right = std::min(band.right, band.left + in.captionHeight);
      out.ncExtentX += in.captionHeight;
    }
    if (in.fixed) {
      if (in.captionAtTop) {
        band.left += 1;
        band.right -= 1;
      } else {
        band.top += 1;
        band.bottom -= 1;
      }
      // Away from the dock side by a pixel.
      switch (in.side) {
        case DockSide::kTop:
          band = Offset(band, 0, 1);
          break;
        case DockSide::kBottom:
          band = Offset(band, 0, -1);
          break;
        case DockSide::kLeft:
          band = Offset(band, 1, 0);
          break;
        case DockSide::kRight:
          band = Offset(band, -1, 0);
          break;
      }
    }
    out.caption = band;
    // The extra pixel keeps the client off the band. In a fixed bar docked at the top the band has
    // moved down by that pixel, so with a caption height of 12 it spans 2 to 14 and the client
    // starts at 14.
    if (in.captionAtTop)
      c.top += in.captionHeight + 1;
    else
      c.left += in.captionWidth + 1;
  }
  // Strips and caption can exceed a tiny window; the client then becomes empty instead of
  // inverted.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  out.client = c;
  return out;
}

int NcSplitterHitCode(const NcLayout& layout, int x, int y, bool horizontal, bool lastInRow,
                      bool canResizeNext, bool firstInRow, bool canResizePrev) {
  // The row strip must be tested first: it overlaps the next strip in a corner, and there the row
  // drag wins. The other strips fall through to the client code when their drag is not allowed.
  if (Contains(layout.rowSplitter, x, y)) return horizontal ? kHtBottom : kHtRight;
  if (Contains(layout.nextSplitter, x, y) && !lastInRow && canResizeNext)
    return horizontal ? kHtRight : kHtBottom;
  if (Contains(layout.prevSplitter, x, y) && !firstInRow && canResizePrev)
    return horizontal ? kHtLeft : kHtTop;
  return kHtClient;
}

// The button is a square as high as the inset band. In a top caption 0,0,100,18 the first lands at
// 85,3,97,15; passing that as previous puts the second at 70,3,82,15.
IntRect PlaceCaptionButton(const IntRect& caption, bool captionAtTop, const IntRect* previous) {
  IntRect r = caption;
  if (captionAtTop) {
    r = {r.left + 2, r.top + 3, r.right - 2, r.bottom - 3};
    r.left = r.right - r.height();
    r = Offset(r, -1, 0);
    if (previous) r = Offset(r, previous->left - 3 - r.right, 0);
  } else {
    r = {r.left + 3, r.top + 2, r.right - 3, r.bottom - 2};
    r.bottom = r.top + r.width();
    r = Offset(r, 0, 1);
    if (previous) r = Offset(r, 0, previous->bottom + 3 - r.top);
  }
  return r;
}

// Leaves one pixel between text and button. When the button lies beyond the text, the far edge is
// dragged along, giving an empty rectangle rather than an inverted one. A vertical caption ignores
// rightToLeft.
IntRect ShortenCaptionText(IntRect text, const IntRect& button, bool horizontalCaption, bool rightToLeft) {
  if (horizontalCaption) {
    if (rightToLeft) {
      text.left = button.right + 1;
      if (text.right < text.left) text.right = text.left;
    } else {
      text.right = button.left - 1;
      if (text.left > text.right) text.left = text.right;
    }
  } else {
    text.top = button.bottom + 1;
    if (text.bottom < text.top) text.bottom = text.top;
  }
  return text;
}

}  // namespace kv::toolkit
