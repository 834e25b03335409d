// The filter mask of a frame's bar enumeration without windows: the three groups every mask
// needs (mode, the framework's visibility, the window's visibility), the place bits, and the
// point bits with the hit-test codes they ask for.
#pragma once

#include <cstdint>

namespace kv::toolkit {

enum BarFilterBits : uint32_t {
  kBarFixed = 0x0001,
  kBarMinimized = 0x0002,
  kBarNotMinimized = 0x0004,
  kBarDockedTop = 0x0008,
  kBarDockedBottom = 0x0010,
  kBarDockedLeft = 0x0020,
  kBarDockedRight = 0x0040,
  kBarFloating = 0x0080,
  kBarVisible = 0x0100,
  kBarHidden = 0x0200,
  kBarWindowVisible = 0x0400,
  kBarWindowHidden = 0x0800,
  kBarAll = 0x0FFF,
  kBarFirstUnderPoint = 0x8000,
  kBarPointInClient = 0x10000,
  kBarPointInCaption = 0x20000,
};

// Every mask needs a bit of each group, point bits or not.
bool BarMaskHasAllGroups(uint32_t mask);
// The mask asks about a point (any bit of 0xF7FF8000), and about hit-test codes (0xF7FE0000).
bool BarMaskHasPointBits(uint32_t mask);
bool BarMaskHasHitTestBits(uint32_t mask);

// What the groups test of a bar.
struct BarFilterFacts {
  bool fixed = false;
  bool minimizedOnRow = false;
  bool visible = false;        // the framework's IsVisible
  bool windowVisible = false;  // IsWindowVisible
  bool floating = false;
  unsigned dockBarId = 0;  // of a docked bar
};
bool BarPassesMaskGroups(uint32_t mask, const BarFilterFacts& facts);
// Every hit-test bit set in the mask must name the code the bar's hit test answered.
bool BarHitCodeMatchesMask(uint32_t mask, int hitCode);

}  // namespace kv::toolkit
