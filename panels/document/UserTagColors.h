// The colour conversions between the bookmark list's components (0 to 1) and a tag's colour
// (blue << 16 | green << 8 | red). Documents can hold any number, so a component is clamped
// into 0..1 (NaN as 0) before it becomes a byte: 1.2 gives 255, not the low byte of 306.
#pragma once

#include <cmath>

inline unsigned int tagColorByte(double component) {
  if (!(component > 0)) return 0;  // NaN too
  if (component >= 1) return 255;
  return (unsigned int)(component * 255 + 0.5) & 0xFF;
}

inline unsigned int tagColorOfComponents(double red, double green, double blue) {
  return tagColorByte(red) | tagColorByte(green) << 8 | tagColorByte(blue) << 16;
}
