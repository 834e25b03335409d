/*
 * Computes sizes, scales and positions for appearance and poster images without side effects. Each
 * function tests its floating-point or 64-bit result against a limit before narrowing it to int,
 * and answers zero or clamps when it does not fit.
 */
#include "annotations/AppearanceImageRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kv::annot {

namespace {
// The integer part of v held to 0 .. INT_MAX (0 for NaN).
int wholePart(double v) {
  // Written as a negated test because NaN fails every comparison; converting NaN or an
  // out-of-range double to int is undefined.
  if (!(v > 0)) return 0;
  if (v >= (double)INT_MAX) return INT_MAX;
  return (int)v;
}
}  // namespace

int ZoomPercent(double resolution, double deviceResolution) {
  if (!(resolution > 0) || !(deviceResolution > 0)) return 0;
  return wholePart(resolution * 100 / deviceResolution + 0.5);
}

int RoundedPixels(double v) { return wholePart(v + 0.5); }

PixelPoint FixedSize(const double* box, double deviceResolution) {
  const double k = deviceResolution > 0 ? deviceResolution / 72 : 0;
  return {RoundedPixels((box[2] - box[0]) * k), RoundedPixels((box[3] - box[1]) * k)};
}

int AppearanceScale(const double* box, bool fixedSize, int scalePercent, int zoomPercent,
                    double deviceResolution) {
  if (fixedSize) return 100;
  // Multiplied in 64 bits and cut to a whole percent: 150 x 33 / 100 gives 49.
  const long long asked = (long long)scalePercent * zoomPercent / 100;
  if (asked < 1 || asked > INT_MAX || !(deviceResolution > 0)) return 0;
  const double e = asked / 100.0 * deviceResolution / 72;
  const double w = (box[2] - box[0]) * e, h = (box[3] - box[1]) * e;
  // Compared before they become integers: a box of 1e30 points, or one that is no number,
  // is refused here.
  if (!(w >= 1 && h >= 1) || w >= kMaxImageSide + 1.0 || h >= kMaxImageSide + 1.0) return 0;
  const long long pixels = (long long)w * (long long)h;
  if (pixels <= kMaxImagePixels) return (int)asked;
  // The scale drops by the ratio of the areas, so the pixel count drops by its square. A 2000 x
  // 2000 point box at 100 % and 72 dpi has 4000000 pixels, is lowered to 26 % and ends at 520 x
  // 520.
  const long long lowered = asked * kMaxImagePixels / pixels;
  return lowered < 1 ? 0 : (int)lowered;
}

PixelPoint PosterImageSize(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0};
  const int larger = std::max(width, height);
  if (larger > kMaxImageSide) {
    // Divided by larger / 10240, in whole numbers so that the larger side comes out exact.
    return {(int)((long long)width * kMaxImageSide / larger),
            (int)((long long)height * kMaxImageSide / larger)};
  }
  if ((long long)width * height <= kMaxImagePixels) return {width, height};
  // Each percentage applies to the original size, not the previous step: 1200 x 1000 is still too
  // large at 95 % (1140 x 950) and fits at 90 % (1080 x 900).
  for (int percent = 95; percent > 0; percent -= 5) {
    const int w = (int)((long long)width * percent / 100), h = (int)((long long)height * percent / 100);
    if ((long long)w * h <= kMaxImagePixels) return {w, h};
  }
  return {0, 0};
}

PixelRect PlaceImage(const PixelRect& rect, int imageWidth, int imageHeight, bool fit, bool ownSize) {
  const long long rw = (long long)rect.right - rect.left, rh = (long long)rect.bottom - rect.top;
  long long w = imageWidth, h = imageHeight;
  if (fit && imageWidth > 0 && imageHeight > 0) {
    const double sx = (double)rw / imageWidth, sy = (double)rh / imageHeight;
    // Equal proportions fill the rectangle exactly, with no rounding of the sides.
    if (sx == sy) return rect;
    const double s = std::min(sx, sy);
    w = RoundedPixels(imageWidth * s);
    h = RoundedPixels(imageHeight * s);
  } else if (!ownSize) {
    return rect;
  }
  // A 50 x 50 image fitted into (0, 0, 200, 100) becomes 100 x 100 at (50, 0). At its own size a
  // larger image gets a negative offset and overhangs the rectangle.
  const long long left = rect.left + (rw - w) / 2, top = rect.top + (rh - h) / 2;
  auto clampInt = [](long long v) { return (int)std::clamp<long long>(v, INT_MIN, INT_MAX); };
  return {clampInt(left), clampInt(top), clampInt(left + w), clampInt(top + h)};
}

bool RotationOrigin(const PixelRect& t, int rotation, int* x, int* y, int* degrees) {
  // Brings negative and repeated turns into 0 to 359, so -90 is handled as 270.
  switch (((rotation % 360) + 360) % 360) {
    case 0:
      *x = t.left, *y = t.top, *degrees = 0;
      return true;
    case 90:
      *x = t.right, *y = t.top, *degrees = 90;
      return true;
    case 180:
      *x = t.right, *y = t.bottom, *degrees = 180;
      return true;
    case 270:
      *x = t.left, *y = t.bottom, *degrees = 270;
      return true;
  }
  return false;
}

}  // namespace kv::annot
