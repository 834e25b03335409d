// The menu tip balloon's geometry without windows: the box around the text and icon, the
// pointer below its right end (or its left end near the left edge, and above the box near the
// top edge) and where the window goes for a target rectangle.
#pragma once

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

struct TipBalloon {
  int boxWidth = 0, boxHeight = 0;  // w and b
  int height = 0;                   // the window height, b + 25
  IntRect box;                      // the rounded box in window coordinates
  IntPoint pointer[3];              // the triangle in window coordinates
  bool pointerLeft = false;         // flag 0x01
  bool below = false;               // flag 0x02
  IntRect window;                   // screen rectangle
  IntPoint text, icon;              // where text and icon are drawn
};

// textWidth and textHeight: the text's DT_CALCRECT size in the menu font; icon 0 x 0 for
// none. target: the item's screen rectangle; limit: the work area or monitor.
TipBalloon LayoutTipBalloon(int textWidth, int textHeight, int iconWidth, int iconHeight, IntRect target,
                            const IntRect& limit);

}  // namespace kv::toolkit
