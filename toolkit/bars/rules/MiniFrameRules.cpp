/*
 * Works out what part of a floating mini frame a point hits, how a drag on that part changes the
 * frame, and how the frame is kept within a work area. A hit code from the hit test is what the
 * resize step takes to know which edges follow the cursor. The resize step applies minimum sizes
 * only; limits from the work area are separate functions for the caller to apply. Negative extents
 * of a work area are treated as zero, which keeps the bounds given to std::clamp in order.
 */
#include "toolkit/bars/rules/MiniFrameRules.h"

#include <algorithm>

namespace kv::toolkit {

int MiniFrameHitTest(const IntRect& w, int cx, int cy, int c, IntPoint p) {
  if (!Contains(w, p.x, p.y)) return hit::kNowhere;
  int code = hit::kClient;
  // Top and bottom are tested before the sides, and the caption band only after all four borders.
  // In a 200 × 100 window at the origin with borders of 4 and c = 16, the point (50, 10) is
  // caption.
  if (p.y < w.top + cy)
    code = hit::kTop;
  else if (p.y >= w.bottom - cy)
    code = hit::kBottom;
  else if (p.x < w.left + cx)
    code = hit::kLeft;
  else if (p.x >= w.right - cx)
    code = hit::kRight;
  else if (p.y < w.top + cy + c)
    code = hit::kCaption;
  switch (code) {
    case hit::kLeft:
      // Corners reach c along the side borders, further than the border is thick, which makes them
      // easier to grab. In the same window (2, 10) is top left.
      if (p.y < w.top + c) return hit::kTopLeft;
      if (p.y >= w.bottom - c) return hit::kBottomLeft;
      break;
    case hit::kRight:
      if (p.y < w.top + c) return hit::kTopRight;
      if (p.y >= w.bottom - c) return hit::kBottomRight;
      break;
    case hit::kTop:
      if (p.x < w.left + c) return hit::kTopLeft;
      if (p.x >= w.right - cy) return hit::kTopRight;
      break;
    case hit::kBottom:
      if (p.x < w.left + c) return hit::kBottomLeft;
      if (p.x >= w.right - cy) return hit::kBottomRight;
      break;
  }
  return code;
}

int FixedModeHitCode(int code, bool alwaysHorizontal) {
  // Sizing codes turn into the caption, so pulling at a border acts as a grab of the caption.
  if (alwaysHorizontal) return hit::IsSizing(code) ? hit::kCaption : code;
  if (code == hit::kTopLeft || code == hit::kTopRight) return hit::kTop;
  if (code == hit::kBottomLeft || code == hit::kBottomRight) return hit::kBottom;
  return code;
}

MiniFrameCaption MiniFrameCaptionRects(int windowWidth, int cxFrame, int cyFrame, int cxSmallSize,
                                       int cySmallSize) {
  MiniFrameCaption m;
  // Coordinates are relative to the window's corner. The max keeps the right edge from falling
  // left of the left one in a very narrow window.
  m.caption = {cxFrame, cyFrame, std::max(cxFrame, windowWidth - cxFrame), cyFrame + cySmallSize};
  m.closeButton = {m.caption.right - cxSmallSize, m.caption.top + 2, m.caption.right - 3,
                   m.caption.bottom - 2};
  return m;
}

bool CorrectFrameTop(int top, int captionHeight, const IntRect& workArea, int& newTop) {
  if (top < workArea.top) {
    newTop = workArea.top;
    return true;
  }
  // The lowest top that still shows the whole caption: a work area ending at 1000 and a caption of
  // 20 give 980. A caption higher than the area gives the area's top. newTop is written only when
  // the result is true.
  const int lowest = std::max(workArea.top, workArea.bottom - std::max(0, captionHeight));
  if (top > lowest) {
    newTop = lowest;
    return true;
  }
  return false;
}

bool ClipSizeToWorkArea(IntSize size, const IntRect& workArea, IntSize& clipped) {
  const int w = std::max(0, workArea.width()), h = std::max(0, workArea.height());
  if (size.cx <= w && size.cy <= h) return false;
  clipped = {std::clamp(size.cx, 0, w), std::clamp(size.cy, 0, h)};
  return true;
}

IntRect FitOntoWorkArea(IntRect rect, const IntRect& workArea) {
  // The size is cut first, keeping the top left corner, so that the rectangle then moved is no
  // larger than the area.
  const int w = std::clamp(rect.width(), 0, std::max(0, workArea.width()));
  const int h = std::clamp(rect.height(), 0, std::max(0, workArea.height()));
  rect.right = rect.left + w;
  rect.bottom = rect.top + h;
  return FitRectToArea(rect, workArea, true);
}

ResizeStep ResizeFrameTo(const ResizeInput& in) {
  ResizeStep s;
  const IntRect& R = in.r;
  int code = in.hit;
  IntPoint p = in.point;
  if (in.fixedMode) {
    code = FixedModeHitCode(code, false);
    if (code == hit::kLeft) {
      code = hit::kRight;
      // Reflects the point about the frame's centre, so a left drag is computed as a right one of
      // equal size. For a frame from 100 to 300, a cursor at 80 becomes 320 and the width is 220
      // either way. The caller learns of it through mirrored.
      p.x = R.left + R.right - p.x;
      s.mirrored = true;
    } else if (code == hit::kTop) {
      code = hit::kBottom;
      p.y = R.top + R.bottom - p.y;
      s.mirrored = true;
    }
  }
  s.hit = code;
  const bool left = code == hit::kLeft || code == hit::kTopLeft || code == hit::kBottomLeft;
  const bool right = code == hit::kRight || code == hit::kTopRight || code == hit::kBottomRight;
  const bool top = code == hit::kTop || code == hit::kTopLeft || code == hit::kTopRight;
  const bool bottom = code == hit::kBottom || code == hit::kBottomLeft || code == hit::kBottomRight;
  IntRect r = R;
  // The moving edge stops at the opposite one, so the rectangle never turns inside out.
  if (left) r.left = std::min(p.x, r.right);
  if (right) r.right = std::max(r.left, p.x);
  if (top) r.top = std::min(p.y, r.bottom);
  if (bottom) r.bottom = std::max(r.top, p.y);
  const int minW = std::max(0, in.minWidth), minH = std::max(0, in.minHeight);
  if (r.width() < minW) {
    r.right = r.left + minW;
    // When the left edge is dragged, the right one must stay put. For 100 to 300 with a minimum of
    // 150 and a cursor at 250, the right edge would go to 400, so it is set back to 300 and the
    // left to 150.
    if (left && r.right > R.right) {
      r.right = R.right;
      r.left = R.right - minW;
    }
  }
  if (r.height() < minH) {
    r.bottom = r.top + minH;
    if (top && r.bottom > R.bottom) {
      r.bottom = R.bottom;
      r.top = R.bottom - minH;
    }
  }
  s.r = r;
  return s;
}

IntSize LimitResizableFrame(IntSize size, IntSize hint, const IntRect& workArea) {
  // The hint acts as a minimum, but the work area wins: size 100, hint 150 and an area of 120 give
  // 120.
  const int w = std::max(size.cx, hint.cx), h = std::max(size.cy, hint.cy);
  return {std::clamp(w, 0, std::max(0, workArea.width())), std::clamp(h, 0, std::max(0, workArea.height()))};
}

}  // namespace kv::toolkit
