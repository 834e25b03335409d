#pragma once
#include <windows.h>

#include "book/render/RenderKeys.h"

// The window system's rectangles and the portable ones the book's render code uses, both in
// whole pixels with exclusive right and bottom edges.
inline RECT ToRECT(const RenderRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline RenderRect ToRenderRect(const RECT& r) {
  return RenderRect{(int)r.left, (int)r.top, (int)r.right, (int)r.bottom};
}
