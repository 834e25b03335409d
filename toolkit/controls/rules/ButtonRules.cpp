/*
 * Works out a button's caption alignment, the part under the cursor and the course of a mouse
 * press from plain values. A press lives in one ButtonTrack: down records the part, moves switch
 * the pressed look off and on, and up or a lost capture clears it. Only up can report a click.
 */
#include "toolkit/controls/rules/ButtonRules.h"

namespace kv::toolkit {
namespace {

constexpr uint32_t kLeft = 0x100, kRight = 0x200, kCenter = 0x300, kPushLike = 0x1000;

}  // namespace

bool IsCheckButtonType(int type) { return (type >= 2 && type <= 6) || type == 9; }
bool IsRadioButtonType(int type) { return type == 4 || type == 9; }
bool IsPushButtonType(int type) { return type == 0 || type == 1 || type == 8 || type == 11; }

int ButtonTextAlignment(uint32_t style) {
  const int type = int(style & 0xF);
  const uint32_t h = style & kCenter;
  if (h == kCenter) return 5;
  // Without alignment bits, a push type or the 0x1000 style centres the caption: style 0x2 gives
  // 4, 0x1002 gives 5.
  if (h == 0 && (IsPushButtonType(type) || (style & kPushLike))) return 5;
  if (h == kLeft) return 4;
  if (h == kRight) return 6;
  return 4;
}

int ButtonPartAt(const IntRect& client, bool split, int dropDownWidth, int x, int y, bool cursorOnButton) {
  if (!cursorOnButton) return 0;
  if (!split) return 1;
  IntRect main = client;
  IntRect drop = client;
  main.right = client.right - dropDownWidth;
  // A strip wider than the button leaves the main part empty and the drop-down part covers
  // everything.
  if (main.right < client.left) main.right = client.left;
  drop.left = main.right;
  if (Contains(main, x, y)) return 1;
  if (Contains(drop, x, y)) return 2;
  return 0;
}

int DockBarMenuAlignment(unsigned dockBarId) {
  switch (dockBarId) {
    case 59419:  // top
    case 59423:  // floating
      return 4;
    case 59420:  // left
      return 1;
    case 59421:  // right
      return 3;
    case 59422:  // bottom
      return 6;
    default:
      return -1;
  }
}

bool ButtonTrackDown(ButtonTrack& t, int part) {
  t.part = part;
  if (part == 0) return false;
  t.hover = t.pressed = t.tracking = true;
  t.capture = true;
  return true;
}

bool ButtonTrackMove(ButtonTrack& t, int part, bool leftDown, bool related) {
  // During a press only the part pressed first counts, so dragging from part 1 to part 2 shows the
  // button released.
  const bool under = related && (t.tracking ? part == t.part && part != 0 : part != 0);
  if (under) {
    t.capture = true;
    if (t.hover) return false;
    t.hover = true;
    t.pressed = leftDown && t.tracking;
    return true;
  }
  if (!t.tracking) t.capture = false;
  if (!t.hover) return false;
  t.hover = t.pressed = false;
  return true;
}

bool ButtonTrackUp(ButtonTrack& t, int part) {
  const bool click = t.pressed && t.tracking && part == t.part && part != 0;
  t.part = 0;
  t.hover = t.pressed = t.tracking = false;
  t.capture = false;
  return click;
}

void ButtonTrackLost(ButtonTrack& t) {
  // Without the capture the release may never come: the press ends here, so that a later
  // button-up elsewhere is no click.
  t.hover = t.pressed = t.tracking = false;
  t.capture = false;
  t.part = 0;
}

}  // namespace kv::toolkit
