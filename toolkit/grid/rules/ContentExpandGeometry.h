// The content-expand pop-up's shape without windows: how far its decorations (corner marks,
// dotted outlines, insertion-marker arrow heads and dots) grow it around the item rectangle,
// where each decoration lies in the pop-up, and which parts make up its window region. The
// window turns the shapes and dots into regions.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// Expand flag bits that the geometry reads.
enum : uint32_t {
  kExpandDots = 0x80,      // dotted outline, or a dotted insertion line
  kExpandMarks = 0x100,    // corner marks, or arrow heads at both ends of the line
  kExpandContent = 0x40,   // content mode; clear: insertion marker
  kExpandHollow = 0x1000,  // only the decorations show
};

// A marker or corner shape of the toolkit's shape table (26 to 33) placed with its top-left
// corner at (x, y) in pop-up coordinates.
struct ExpandShape {
  int shape = 0;
  int x = 0, y = 0;
  bool operator==(const ExpandShape&) const = default;
};

// Which parts form the window region.
enum class ExpandRegion {
  kItemAndDecoration,  // the item rectangle and the decorations
  kHollow,             // the decorations alone, the item rectangle cut out
  kDecoration,         // an insertion marker: its decorations (none: the pop-up shows nothing)
};

struct ContentExpandShapes {
  IntRect window;         // the pop-up in screen coordinates, grown by the decorations
  IntRect item;           // the item rectangle in pop-up coordinates
  bool vertical = false;  // an insertion marker of zero width
  std::vector<ExpandShape> shapes;
  std::vector<IntPoint> dots;  // centres of the dots, each a 4 × 4 ellipse around its point
  ExpandRegion region = ExpandRegion::kItemAndDecoration;
  bool HasDecoration() const { return !shapes.empty() || !dots.empty(); }
};

// Dots are laid along at most this many pixels of an edge: a pop-up is a screen window, and a
// rectangle from a derived window must not make millions of regions.
constexpr int kMaxDottedLength = 1 << 16;

// The shapes for an item rectangle in screen coordinates and the expand flags.
ContentExpandShapes BuildContentExpandShapes(const IntRect& screenRect, uint32_t flags);

}  // namespace kv::toolkit
