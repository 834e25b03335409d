/*
 * Maps an editor's layout box to window pixels and back. Layout picks the scale, has the content
 * lay itself out and then builds the transform, so a changed page rectangle or rotation needs
 * Layout again before the mappings hold. ContentToWindow and WindowToContent reverse each other up
 * to truncation, and both count scrollY in layout units, on the content side of the transform.
 */
#include "layers/textbox/TB_EditGeometry.h"

#include <algorithm>
#include <cmath>

void TB_EditGeometry::SetRotation(int degrees) {
  // Adding 360 keeps small negative angles positive, so -90 gives 270 / 90 = 3. Below -360 the
  // remainder can be negative (-450 gives -1), and the next line folds it into 0 to 3.
  long long turns = ((long long)degrees + 360) / 90 % 4;
  quarterTurns = (int)((turns + 4) % 4);
}

int TB_EditGeometry::Layout(const TB_Rect& contentRect, TB_Text& content) {
  double cw = (double)contentRect.right - contentRect.left, ch = (double)contentRect.bottom - contentRect.top;
  double pw = (double)pageRect.right - pageRect.left, ph = (double)pageRect.bottom - pageRect.top;
  if (quarterTurns & 1) std::swap(pw, ph);
  // A box without width or height cannot be scaled into the page: it keeps the scale of 1.
  double s = std::min(cw > 0 ? pw / cw : INFINITY, ch > 0 ? ph / ch : INFINITY);
  // A page of 200 by 300 and a box of 100 by 100 give min(2, 3) = 2. A page without width gives 0,
  // which is kept, so WindowToContent must not divide by it.
  scale = std::isfinite(s) && s >= 0 ? s : 1.0;
  content.layoutRect = {0, 0, TB_ClampInt((int64_t)cw), TB_ClampInt((int64_t)ch)};
  int code = content.Layout();
  UpdateTransform(content);
  return code;
}

void TB_EditGeometry::UpdateTransform(const TB_Text& content) {
  transform.Reset();
  if (scale != 1.0 || quarterTurns != 0) {
    transform.eM11 = transform.eM22 = (float)scale;
    transform.eM12 = transform.eM21 = 0;
    if (quarterTurns != 0) {
      float theta = (float)(quarterTurns * TB_QuarterTurn);
      float c = std::cos(theta), s = std::sin(theta);
      transform.eM11 = (float)(c * scale);
      transform.eM12 = (float)(s * scale);
      transform.eM21 = (float)(-s * scale);
      transform.eM22 = (float)(c * scale);
    }
    // The offsets stay zero while the turned box is measured about the origin; the alignment below
    // then sets them.
    transform.eDx = transform.eDy = 0;
  }
  const TB_Rect& lr = content.layoutRect;
  int x1, y1, x2, y2;
  transform.Apply(lr.left, lr.top, &x1, &y1);
  transform.Apply(lr.right, lr.bottom, &x2, &y2);
  // After a turn either corner can hold the smaller coordinate, so the bounds are sorted first.
  int64_t minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
  int64_t pw = (int64_t)pageRect.right - pageRect.left, ph = (int64_t)pageRect.bottom - pageRect.top;
  uint32_t f = content.flags;
  int64_t toRight, toCentreX = pw / 2 - (minX + maxX) / 2, toLeft;
  int64_t toBottom, toCentreY = ph / 2 - (minY + maxY) / 2, toTop;
  toRight = pw - maxX, toLeft = -minX, toBottom = ph - maxY, toTop = -minY;
  // Horizontal alignment of the text, then vertical, each along the direction the turn gives it.
  switch (quarterTurns) {
    case 0:
      transform.eDx = (float)(f & TBF_RIGHT ? toRight : f & TBF_CENTER ? toCentreX : toLeft);
      transform.eDy = (float)(f & TBF_BOTTOM ? toBottom : f & TBF_VCENTER ? toCentreY : toTop);
      break;
    // Here lines run down the page and stack leftwards, so right alignment moves the box to the
    // bottom and bottom alignment moves it to the left.
    case 1:
      transform.eDy = (float)(f & TBF_RIGHT ? toBottom : f & TBF_CENTER ? toCentreY : toTop);
      transform.eDx = (float)(f & TBF_BOTTOM ? toLeft : f & TBF_VCENTER ? toCentreX : toRight);
      break;
    case 2:
      transform.eDx = (float)(f & TBF_RIGHT ? toLeft : f & TBF_CENTER ? toCentreX : toRight);
      transform.eDy = (float)(f & TBF_BOTTOM ? toTop : f & TBF_VCENTER ? toCentreY : toBottom);
      break;
    default:
      transform.eDy = (float)(f & TBF_RIGHT ? toTop : f & TBF_CENTER ? toCentreY : toBottom);
      transform.eDx = (float)(f & TBF_BOTTOM ? toRight : f & TBF_VCENTER ? toCentreX : toLeft);
      break;
  }
}

TB_Rect TB_EditGeometry::ContentToWindow(TB_Rect r) const {
  // Scroll comes off before scaling, while the rectangle is still in layout units.
  r.top = TB_ClampInt((int64_t)r.top - scrollY);
  r.bottom = TB_ClampInt((int64_t)r.bottom - scrollY);
  if (quarterTurns != 0) {
    int x1, y1, x2, y2;
    transform.Apply(r.left, r.top, &x1, &y1);
    transform.Apply(r.right, r.bottom, &x2, &y2);
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
  if (scale != 1.0) {
    r.left = TB_Truncate(r.left * scale);
    r.top = TB_Truncate(r.top * scale);
    r.right = TB_Truncate(r.right * scale);
    r.bottom = TB_Truncate(r.bottom * scale);
  }
  int dx = TB_Truncate(transform.eDx), dy = TB_Truncate(transform.eDy);
  return {TB_ClampInt((int64_t)r.left + dx), TB_ClampInt((int64_t)r.top + dy),
          TB_ClampInt((int64_t)r.right + dx), TB_ClampInt((int64_t)r.bottom + dy)};
}

// Takes the steps of ContentToWindow in reverse: offset, scale, then scroll. Adding scrollY any
// earlier would scale it too.
void TB_EditGeometry::WindowToContent(int* x, int* y) const {
  if (quarterTurns != 0) {
    transform.InvertPoint(x, y);
  } else if (scale == 1.0 || scale == 0.0) {
    *x = TB_Truncate(*x - (double)transform.eDx);
    *y = TB_Truncate(*y - (double)transform.eDy);
  } else {
    *x = TB_Truncate((*x - (double)transform.eDx) / scale);
    *y = TB_Truncate((*y - (double)transform.eDy) / scale);
  }
  *y = TB_ClampInt((int64_t)*y + scrollY);
}

TB_Rect TB_EditGeometry::CaretRect(const TB_Text& content) const {
  TB_Rect r = content.CharRect(content.caret);
  // The caret is a line at the character's left edge. Upright it has no width and turned sideways
  // no height, hence the two cases below: x = 40 becomes 39 to 41.
  r.right = r.left;
  r = ContentToWindow(r);
  if (r.right - r.left < 2) {
    r.left -= 1;
    r.right = r.left + 2;
  } else if (r.bottom - r.top < 2) {
    r.top -= 1;
    r.bottom = r.top + 2;
  }
  return r;
}
