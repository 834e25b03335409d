#pragma once
// Private to the rasterizer: box resampling of row sources to the device size of an image
// or mask, producing only a window of the scaled result. An image drawn at a high zoom is
// far larger on the device than the target; only the part that can reach the clip is made,
// and its pixels are the same as those of the whole scaled image.

#include "engine/rasterizer/RasterImageTypes.h"
#include "engine/rasterizer/RasterTypes.h"

class RasterBitmap;
class Rasterizer;

// One axis of a box resampling of n source samples to m destination samples. Shrinking
// (m < n), destination k takes p or p + 1 source samples, the remainder q spread by an
// accumulator; growing, source i fills p or p + 1 destination samples likewise.
struct RasterResampleAxis {
  long long n;
  long long m;
  long long p;
  long long q;
  bool down;

  void init(int sourceCount, int destCount) {
    n = sourceCount;
    m = destCount;
    down = m < n;
    p = down ? n / m : m / n;
    q = down ? n % m : m % n;
  }
  // Shrinking: the first source sample of destination k. Growing: the first destination
  // sample of source k. k runs to the count, which gives the end of the last one.
  long long start(long long k) const { return k * p + (k * q) / (down ? m : n); }
  // Growing: the source sample whose destination samples hold d.
  long long sourceOf(long long d) const;
};

// The window [x0, x1) x [y0, y1) of a scaled image, inside the scaled size.
struct RasterResampleWindow {
  int x0;
  int y0;
  int x1;
  int y1;
};

// The window of the mask scaled to sW x sH: a new unpadded mono8 bitmap of the window's size
// (coverage bytes), or null when the sizes are impossible or the abort callback stopped the
// work. Exactly h rows are asked for unless aborted; a row the source cannot give reads as 0.
RasterBitmap* resampleMaskWindow(Rasterizer* r, RasterMaskSource src, void* srcData, int w, int h, int sW,
                                 int sH, const RasterResampleWindow& win);
// The same for an image of comps bytes per pixel (and an alpha plane when alpha); bgr8 stores
// each pixel reversed.
RasterBitmap* resampleImageWindow(Rasterizer* r, RasterImageRowSource src, void* srcData,
                                  RasterPixelMode mode, int comps, bool alpha, int w, int h, int sW, int sH,
                                  const RasterResampleWindow& win);

// The largest row a source may ask the rasterizer to buffer, in bytes; wider images are
// refused (reported) instead of exhausting memory.
const long long rasterMaxSourceRowBytes = 1LL << 28;
