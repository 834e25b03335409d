/*
 * Tests a frame's bars against a filter mask. Three predicates look at the mask alone,
 * BarPassesMaskGroups sets it against a bar's state, and BarHitCodeMatchesMask against the code of
 * a hit test. Nothing is kept between calls.
 */
#include "toolkit/bars/rules/BarFilterRules.h"

namespace kv::toolkit {

namespace {

constexpr unsigned kDockTop = 0xE81B, kDockLeft = 0xE81C, kDockRight = 0xE81D, kDockBottom = 0xE81E;
constexpr uint32_t kPlaceBits = kBarDockedTop | kBarDockedBottom | kBarDockedLeft | kBarDockedRight;

struct HitBit {
  uint32_t bit;
  int code;
};
constexpr HitBit kHitBits[] = {
    {0x40000, 10},   {0x80000, 11},   {0x100000, 12},  {0x200000, 15},  {0x400000, 13},  {0x800000, 14},
    {0x1000000, 16}, {0x10000000, 4}, {0x20000000, 8}, {0x40000000, 9}, {0x80000000, 1},
};

}  // namespace

// Place bits are not asked for here, yet a mask without them passes no bar in BarPassesMaskGroups,
// not even a fixed one.
bool BarMaskHasAllGroups(uint32_t mask) { return (mask & 0x0007) && (mask & 0x0300) && (mask & 0x0C00); }

bool BarMaskHasPointBits(uint32_t mask) { return (mask & 0xF7FF8000u) != 0; }

bool BarMaskHasHitTestBits(uint32_t mask) { return (mask & 0xF7FE0000u) != 0; }

bool BarPassesMaskGroups(uint32_t mask, const BarFilterFacts& f) {
  if (f.fixed) {
    if (!(mask & kBarFixed)) return false;
  } else if (!(mask & (f.minimizedOnRow ? kBarMinimized : kBarNotMinimized))) {
    return false;
  }
  if (!(mask & (f.visible ? kBarVisible : kBarHidden))) return false;
  if (!(mask & (f.windowVisible ? kBarWindowVisible : kBarWindowHidden))) return false;
  if (f.floating) return (mask & kBarFloating) != 0;
  if (!(mask & kPlaceBits)) return false;
  if ((mask & kPlaceBits) == kPlaceBits) return true;
  switch (f.dockBarId) {
    case kDockTop:
      return (mask & kBarDockedTop) != 0;
    case kDockBottom:
      return (mask & kBarDockedBottom) != 0;
    case kDockLeft:
      return (mask & kBarDockedLeft) != 0;
    case kDockRight:
      return (mask & kBarDockedRight) != 0;
    default:
      return true;  // inside a container: no side to filter by
  }
}

bool BarHitCodeMatchesMask(uint32_t mask, int hitCode) {
  // The codes in the table all differ, so two of its bits in one mask reject every code: 0x40000
  // with 0x80000 would need 10 and 11 at once. Bits outside the table, such as kBarPointInCaption,
  // are ignored here.
  for (const HitBit& h : kHitBits)
    if ((mask & h.bit) && h.code != hitCode) return false;
  return true;
}

}  // namespace kv::toolkit
