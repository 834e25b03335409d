// The anchoring and placement arithmetic of the resizable dialog's window layers, on plain
// integers so that it is tested natively: an anchored child's record and where it goes for a
// client size, and the placement text kept in the application profile.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// One anchored child: the edges' anchor points in percent of the client width and height and
// the offsets from them, in the order the window layer keeps them.
struct AnchorRecord {
  int tlx = 0, tly = 0, tlOffsetX = 0, tlOffsetY = 0;
  int brx = 0, bry = 0, brOffsetX = 0, brOffsetY = 0;
  bool operator==(const AnchorRecord&) const = default;
};

// The record of a child whose rectangle (in the dialog's client coordinates) is anchored at
// the given percentages of a client area clientWidth x clientHeight. brx and bry both -1 take
// tlx and tly. The offsets divide with truncation toward zero, while MakeAnchoredRect rounds,
// so a child can move by one pixel at the first arrangement. nullopt when tlx and tly are both
// -1 (no anchor).
std::optional<AnchorRecord> MakeAnchorRecord(const IntRect& child, int clientWidth, int clientHeight, int tlx,
                                             int tly, int brx = -1, int bry = -1);

// Where the anchored child goes for a client area cx x cy: its left, top, right and bottom.
IntRect MakeAnchoredRect(const AnchorRecord& record, int cx, int cy);

// The saved placement: the normal-position rectangle, the show command and the placement flags.
struct WindowPlacementText {
  IntRect normal;
  int showCommand = 0;
  int flags = 0;
  bool operator==(const WindowPlacementText&) const = default;
};

// "left,top,right,bottom,show,flags" in decimal.
std::wstring FormatPlacementText(const WindowPlacementText& placement);
// The six numbers of a profile text. The text is untrusted: it gives a placement only when
// six decimal numbers within 32 bits, separated by commas (blanks allowed before each
// number), start it; anything longer than kMaxPlacementText characters is refused without
// being read.
constexpr size_t kMaxPlacementText = 256;
std::optional<WindowPlacementText> ParsePlacementText(std::wstring_view text);

}  // namespace kv::toolkit
