#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

namespace {

void moveBy(IntRect& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

}  // namespace

IntRect FitRectToArea(IntRect r, const IntRect& area, bool fitCompletely) {
  if (r.left >= area.right) moveBy(r, area.right - r.right, 0);
  if (r.top >= area.bottom) moveBy(r, 0, area.bottom - r.bottom);
  if (r.right <= area.left) moveBy(r, area.left - r.left, 0);
  if (r.bottom <= area.top) moveBy(r, 0, area.top - r.top);
  if (fitCompletely) {
    if (r.right > area.right) moveBy(r, area.right - r.right, 0);
    if (r.bottom > area.bottom) moveBy(r, 0, area.bottom - r.bottom);
    if (r.left < area.left) moveBy(r, area.left - r.left, 0);
    if (r.top < area.top) moveBy(r, 0, area.top - r.top);
  }
  return r;
}

IntRect PlaceMarkerInRect(int placement, const IntRect& rect, int markerWidth, int markerHeight) {
  IntRect r = rect;
  auto centreX = [&] {
    r.left = rect.left + (rect.width() - markerWidth) / 2;
    r.right = r.left + markerWidth;
  };
  auto centreY = [&] {
    r.top = rect.top + (rect.height() - markerHeight) / 2;
    r.bottom = r.top + markerHeight;
  };
  switch (placement) {
    case 0:
      r.bottom = r.top + markerHeight;
      centreX();
      break;
    case 1:
      r.top = r.bottom - markerHeight;
      centreX();
      break;
    case 2:
      r.right = r.left + markerWidth;
      centreY();
      break;
    case 3:
      r.left = r.right - markerWidth;
      centreY();
      break;
    case 4:
    case 8:
      centreX();
      centreY();
      break;
    default:
      break;
  }
  return r;
}

}  // namespace kv::toolkit
