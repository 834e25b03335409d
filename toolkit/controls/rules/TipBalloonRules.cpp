/*
 * Sizes the balloon from its text and icon, then places it so that the pointer's tip touches the
 * target. The pointer goes to the left end or above the box when the default place would cross the
 * limit's left or top edge.
 */
#include "toolkit/controls/rules/TipBalloonRules.h"

#include <algorithm>
#include <utility>

namespace kv::toolkit {

TipBalloon LayoutTipBalloon(int textWidth, int textHeight, int iconWidth, int iconHeight, IntRect target,
                            const IntRect& limit) {
  if (target.right < target.left) std::swap(target.left, target.right);
  if (target.bottom < target.top) std::swap(target.top, target.bottom);
  TipBalloon t;
  const bool icon = iconWidth > 0 && iconHeight > 0;
  int w = std::max(0, textWidth) + 24, b = std::max(0, textHeight) + 20;
  if (icon) {
    w += iconWidth + 5;
    // The icon's height counts without the text's 20 pixels of padding: text 16 high gives 36, so
    // a 32 pixel icon changes nothing.
    b = std::max(b, iconHeight);
  }
  t.boxWidth = w;
  t.boxHeight = b;
  t.height = b + 25;
  int tx = target.left + 6, ty = target.top + 6;

  t.pointer[0] = {w - 12, b - 10};
  t.pointer[1] = {w - 12, b + 15};
  t.pointer[2] = {w - 37, b - 10};
  if (tx - w < limit.left) {
    t.pointerLeft = true;
    t.pointer[0] = {12, b - 10};
    t.pointer[1] = {12, b + 15};
    t.pointer[2] = {37, b - 10};
  }
  t.box = {0, 0, w, b};
  if (ty - b - 20 < limit.top) {
    t.below = true;
    for (IntPoint& p : t.pointer) p.y = b - p.y + 25;
    t.box = {0, 25, w, b + 25};
  }
  if (t.pointerLeft) tx += target.width() + w - 36;
  if (t.below) ty += target.height() + t.height - 36;
  // Unflipped, the tip at (w - 12, b + 15) lands exactly on (tx, ty).
  const int left = tx - w + 12, top = ty - t.height + 10;
  t.window = {left, top, left + w, top + t.height};
  t.text = {icon ? iconWidth + 17 : 12, t.below ? 35 : 10};
  t.icon = {12, t.below ? 35 : 10};
  return t;
}

}  // namespace kv::toolkit
