// The arithmetic of an annotation's appearance image: the scale it is rendered at, the size of
// a fixed-size (NoZoom) annotation, poster images brought down to a size the cache can hold,
// and where an image lands in its rectangle. Sizes are decided in floating point and refused
// before they become integers, so that no box, however large or broken, makes an undefined
// conversion or an image the book cannot hold.
#pragma once

#include "annotations/AnnotGeometry.h"

namespace kv::annot {

// An appearance image has at most this many pixels on a side and in all.
constexpr int kMaxImageSide = 10240;
constexpr long long kMaxImagePixels = 1048576;

// The zoom percent of a resolution on a screen of deviceResolution dots per inch: the integer
// part of (resolution x 100 / deviceResolution + 0.5); 0 when either is not a positive number.
int ZoomPercent(double resolution, double deviceResolution);

// The integer part of v + 0.5, held to 0 .. INT_MAX (0 for NaN).
int RoundedPixels(double v);

// The pixel size of a fixed-size annotation's box (x1 - x0 by y1 - y0 points) at zoom 100 %:
// rounded, held to 0 .. INT_MAX.
PixelPoint FixedSize(const double* box, double deviceResolution);

// The scale (percent) to render an annotation's appearance image at, or 0 for none: 100 for a
// fixed-size one; otherwise scalePercent x zoomPercent / 100, lowered so that the image holds at
// most kMaxImagePixels, and 0 when the image would be wider or higher than kMaxImageSide, under
// one pixel, or the lowered scale under 1 %.
int AppearanceScale(const double* box, bool fixedSize, int scalePercent, int zoomPercent,
                    double deviceResolution);

// A poster image's size brought down for the cache: both sides divided by (larger / 10240)
// when a side passes 10240, else, above kMaxImagePixels, 95 % of each, then 5 % less at a time
// until it fits. Non-positive sizes give 0 x 0.
PixelPoint PosterImageSize(int width, int height);

// Where an image of imageWidth x imageHeight pixels is drawn in rect (pixels, normalised):
// fitted with its proportions kept (fit), or at its own size (ownSize), centred either way;
// otherwise it fills the rectangle.
PixelRect PlaceImage(const PixelRect& rect, int imageWidth, int imageHeight, bool fit, bool ownSize);

// The translation and turn (degrees) that draw a page upright into target turned by rotation:
// 0 to (left, top); 90 to (right, top); 180 to (right, bottom); 270 to (left, bottom); any
// other rotation leaves the transform alone (false).
bool RotationOrigin(const PixelRect& target, int rotation, int* x, int* y, int* degrees);

}  // namespace kv::annot
