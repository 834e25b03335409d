// The toolkit's small shape bitmaps that pop-ups cut their window regions from: the arrow
// heads at the ends of an insertion marker (26 to 29) and the corner marks around an expanded
// item (30 to 33). Each is a one-colour glyph: index 1 is part of the shape, 0 is not.
#pragma once

#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"

namespace kv::toolkit {

enum : int {
  kShapeMarkerArrowBottom = 26,  // 12 x 11, at the bottom end of a vertical line, pointing up
  kShapeMarkerArrowTop = 27,     // 12 x 11, at the top end, pointing down
  kShapeMarkerArrowRight = 28,   // 11 x 12, at the right end of a horizontal line, pointing left
  kShapeMarkerArrowLeft = 29,    // 11 x 12, at the left end, pointing right
  kShapeCornerBottomRight = 30,  // 12 x 12 corner marks, each hugging its corner of the item
  kShapeCornerBottomLeft = 31,
  kShapeCornerTopLeft = 32,
  kShapeCornerTopRight = 33,
  kShapeFirst = 26,
  kShapeLast = 33,
};

// The shape of that number; null outside 26 to 33.
const CSolPaintManagerGlyph* GetToolkitShape(int number);

}  // namespace kv::toolkit
