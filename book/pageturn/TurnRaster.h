#pragma once

// The page turn drawn straight into 32-bit pixels: the fills, the outline of the turning page,
// the fold shadows and the turned page images of one step. A step repaints a large part of a
// spread many times a second, and the general graphics library (under Wine above all) blends
// turned images and gradients over whole bounding boxes; these walk only the pixels inside
// their clip, row by row, without anti-aliasing (a pixel is inside when its centre is).

#include <cstddef>
#include <cstdint>

#include "book/pageturn/CPageTurnTool.h"

// Pixels 0xAARRGGBB, `stride` pixels from one row to the next (negative for bottom-up rows).
// Points are in the turn area's coordinates; the area's (0, 0) is pixel (originX, originY).
// Nothing outside clip (pixels, right and bottom excluded) is written.
struct TurnSurface {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;
  int originX = 0, originY = 0;
  TurnRect clip = {0, 0, 0, 0};
  uint32_t* Row(int y) const { return pixels + (std::ptrdiff_t)y * stride; }
};

// An affine map of the plane, built like a graphics transform: each call acts on points before
// the maps already in it (so the last call names the innermost coordinates).
struct TurnAffine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
  void Translate(double dx, double dy);
  void Rotate(double degrees);  // clockwise on screen
  TPoint Apply(double x, double y) const;
};

// A page image's pixels: 3 bytes a pixel (B, G, R) or 4 (B, G, R, A: straight alpha, or
// premultiplied).
struct TurnImage {
  const uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;  // stride in bytes
  int bytesPerPixel = 4;
  bool hasAlpha = false;
  bool premultiplied = false;
};

// Where a shadow is cast: a band across the line through `origin` whose profile (alphas of
// black, darkest first) runs over `width` pixels from `start`, measured along the direction
// `degrees` clockwise from the x axis; reversed profiles run the other way (darkest at
// start + width). Along the line it covers `from` to `from + length`.
struct TurnShadow {
  TPoint origin = {0, 0};
  double degrees = 0;
  double start = 0, width = 0;
  double from = 0, length = 0;
  bool reversed = false;
  const uint8_t* alphas = nullptr;
  int alphaCount = 0;
};

// The polygon (even-odd, at most 16 points) a drawing is kept to besides the surface's clip;
// none when count is 0.
struct TurnClip {
  TurnPointF points[16] = {};
  int count = 0;
  static TurnClip Polygon(const TurnPointF* points, int count);
  static TurnClip Rect(const TurnRect& rect);
};

// Blends argb (straight alpha) over the polygon's inside.
void FillTurnPolygon(const TurnSurface& surface, const TurnPointF* points, int count, uint32_t argb);
// Blends argb over the closed outline drawn with a pen `width` pixels wide; pixels where two
// edges meet are blended once.
void StrokeTurnPolygon(const TurnSurface& surface, const TurnPointF* points, int count, float width,
                       uint32_t argb);
// Copies image (nearest pixel) so that its upper-left, upper-right and lower-left corners land
// on corners[0..2]. False when the corners make no image (collapsed or not finite).
bool CopyTurnImage(const TurnSurface& surface, const TurnImage& image, const TPoint corners[3],
                   const TurnClip& clip);
void DrawTurnShadow(const TurnSurface& surface, const TurnShadow& shadow, const TurnClip& clip);
