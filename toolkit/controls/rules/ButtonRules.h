// The toolkit button's decisions without windows: the caption's alignment, the part of a
// (split) button under the cursor, and press tracking with the mouse.
#pragma once

#include <cstdint>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// The caption's alignment code (4 left, 5 centred, 6 right) from the button's window style.
int ButtonTextAlignment(uint32_t windowStyle);
// Check boxes and radio buttons (types 2 to 6 and 9).
bool IsCheckButtonType(int type);
bool IsRadioButtonType(int type);
// Push types: push, default push, user and owner-drawn buttons.
bool IsPushButtonType(int type);

// The part under the cursor: 0 none, 1 main, 2 drop-down. client: the button's client
// rectangle; with splitDropDown the drop-down part is a strip of dropDownWidth at the right.
// cursorOnButton: the window under the cursor is the button itself.
int ButtonPartAt(const IntRect& client, bool splitDropDown, int dropDownWidth, int x, int y,
                 bool cursorOnButton);

// The popup alignment a button's drop-down takes from the id of the dock bar holding its
// control bar: left dock bar 1 (popup right of the button), right 3 (left of it), bottom 6
// (above it), top and floating 4 (below it); any other id keeps the track flags' own (-1).
int DockBarMenuAlignment(unsigned dockBarId);

// Press tracking with the left mouse button.
struct ButtonTrack {
  bool hover = false;
  bool pressed = false;
  bool tracking = false;
  bool capture = false;  // the button wants the mouse capture
  int part = 0;          // the part pressed at button-down
};
// Button down (or double click) on a part; answers whether the state changed.
bool ButtonTrackDown(ButtonTrack& track, int part);
// The pointer moved over a part; related: the button's window is related to the active one.
bool ButtonTrackMove(ButtonTrack& track, int part, bool leftButtonDown, bool related);
// Button up over a part; answers whether that was a click (pressed and released on the same part).
bool ButtonTrackUp(ButtonTrack& track, int part);
// The capture went to another window or the focus left: the press ends without a click.
void ButtonTrackLost(ButtonTrack& track);

}  // namespace kv::toolkit
