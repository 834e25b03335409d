// How the book's engine document calls the engine's page render (private to book/engine): the
// render parameters of a page or slice, and the parts cut from one render.
#pragma once

#include <vector>

#include "book/engine/CMyPDF.h"
#include "engine/content/device/PageRenderParams.h"
#include "engine/rasterizer/RasterBitmap.h"

// A page (or, with a slice, the part of it) at dpi, turned by rotation degrees.
inline ::PageRenderParams bookPageParams(double dpi, int rotation, const SliceRect* slice, bool printing,
                                         int annotMode, int opListMode, bool contents = true) {
  ::PageRenderParams p;
  p.hDPI = p.vDPI = dpi;
  p.rotate = rotation;
  if (slice) {
    p.sliceX = slice->left;
    p.sliceY = slice->top;
    p.sliceW = slice->right - slice->left;
    p.sliceH = slice->bottom - slice->top;
  }
  p.printing = printing;
  p.drawContents = contents;
  p.annotMode = annotMode;
  p.opListMode = opListMode;
  return p;
}

// Parts cut from whole, one 24-bit render without alpha that holds them all: each part's place in
// it is the part less origin (the render's slice; null: the page). cut(whole, x, y, width, height)
// makes one part's bitmap, or null; drop frees one. All parts or none: none when the render is
// missing or of another form, a part is empty or lies outside it, or a cut fails.
template <class Part, class Cut, class Drop>
std::vector<Part*> cutRenderParts(const RasterBitmap* whole, const SliceRect* origin,
                                  const std::vector<SliceRect>& parts, Cut cut, Drop drop) {
  std::vector<Part*> out;
  if (!whole || whole->mode != rgb8 || whole->alpha) return out;
  const int originX = origin ? origin->left : 0, originY = origin ? origin->top : 0;
  for (const SliceRect& part : parts) {
    const int x = part.left - originX, y = part.top - originY;
    const int w = part.right - part.left, h = part.bottom - part.top;
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > whole->width || y + h > whole->height) return out;
  }
  for (const SliceRect& part : parts) {
    Part* made =
        cut(whole, part.left - originX, part.top - originY, part.right - part.left, part.bottom - part.top);
    if (!made) {
      for (Part* p : out) drop(p);
      out.clear();
      break;
    }
    out.push_back(made);
  }
  return out;
}
