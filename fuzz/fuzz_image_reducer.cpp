// The image reducers over hostile sample streams: any size, window, bit depth, lookup and
// transfer choice, sources shorter than they claim, CMYK and alpha; the results also go into
// an image-cache entry's pixel stream and are read back. Then the cached image road with the
// same samples under a matrix from the input, twice through one entry (fill, read back).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/devices/raster/RasterCachedImages.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/core/stream/MemStream.h"
#include "engine/devices/raster/RasterImageDownsample.h"
#include "fuzz/FuzzByteReader.h"

namespace {
struct Reader : FuzzByteReader {
  int size(int limit) { return below(limit); }
  double number() { return rawFloat(); }
};

// Row source for the cached drawing. A call hands out one whole row or fails without moving, so a
// leftover part of a row is never delivered: with 700 bytes and a width of 100, two rows of 300 go
// out and the third call returns false.
struct Samples {
  const std::string* bytes;
  size_t at;
  int rowBytes;
  static bool next(void* d, unsigned char* color, unsigned char* alpha) {
    Samples* s = (Samples*)d;
    if (s->at + s->rowBytes > s->bytes->size()) return false;
    memcpy(color, s->bytes->data() + s->at, (size_t)s->rowBytes);
    // A row holds three colour bytes per pixel but one alpha byte, hence the division; the
    // constant 0x80 gives partial opacity.
    if (alpha) memset(alpha, 0x80, (size_t)s->rowBytes / 3);
    s->at += s->rowBytes;
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  uint8_t mode = in.byte();
  int srcW = 1 + in.size(300), srcH = 1 + in.size(300);
  int dstW = 1 + in.size(300), dstH = 1 + in.size(300);
  // The window's corners are read independently, so it can start at negative positions, reach past
  // the image or come out inverted.
  int x0 = in.size(320) - 10, y0 = in.size(320) - 10, x1 = in.size(320), y1 = in.size(320);
  double mat[6];
  for (double& v : mat) v = in.number();
  // Whatever the reads above left over becomes the samples, with no tie to srcW and srcH. Both the
  // stream and the row source point into this string, so it must outlive them.
  std::string bytes((const char*)in.p, in.n);
  MemStream stream((char*)bytes.data(), 0, (int)bytes.size(), nullptr);
  stream.reset();
  bool smooth = mode & 1;
  bool alpha = mode & 2;
  unsigned char* out = nullptr;
  CFileBlockCache cache(nullptr, 0, 64, 0, 256);
  CachedBlockStream pixels(&cache, nullptr);
  CachedBlockStream* target = (mode & 4) ? &pixels : nullptr;
  // The choices share bits of mode: 72 gives 9 % 3 = 0 here and 72 >> 5 = 2 below, so four
  // components; 200 gives case 1 with 4-bit samples, the lookup and three output components.
  switch ((mode >> 3) % 3) {
    case 0: {
      static const int comps[3] = {1, 3, 4};
      out = downsampleImageStream(&stream, srcW, srcH, dstW, dstH, comps[(mode >> 5) % 3], nullptr, x0, y0,
                                  x1, y1, alpha, target, nullptr, smooth);
      break;
    }
    case 1: {
      static const int bits[4] = {1, 2, 4, 8};
      int b = bits[(mode >> 5) & 3];
      unsigned char lookup[256 * 3];
      for (int i = 0; i < 256 * 3; ++i) lookup[i] = (unsigned char)(i * 7);
      int outComps = (mode & 128) ? 3 : 1;
      out = downsamplePackedImage(&stream, srcW, srcH, dstW, dstH, outComps, b,
                                  (mode & 64) ? lookup : nullptr, x0, y0, x1, y1, target, nullptr, smooth);
      break;
    }
    default: {
      out = downsampleImageStream(&stream, srcW, srcH, srcW, srcH, 3, nullptr, x0, y0, x1, y1, alpha, target,
                                  nullptr, smooth);
      break;
    }
  }
  free(out);
  if (target) {
    // Rewinding makes the second reduction read what the first one wrote, as one component
    // whatever was stored. The halved sizes add 1 so that a width of 1 does not become 0.
    pixels.setPos(0, 0);
    free(downsampleImageStream(&pixels, dstW, dstH, dstW / 2 + 1, dstH / 2 + 1, 1, nullptr, 0, 0, 0, 0, false,
                               nullptr, nullptr, smooth));
  }

  // Static, so the cache outlives a single input and entries can carry over to later ones.
  static RasterImageCache* images = new RasterImageCache(nullptr, 0);
  RasterImageCacheEntry* entry = images->getEntry(1 + (mode & 63), srcW, srcH, 24);
  RasterBitmap bitmap(48, 48, 1, rgb8, false, true);
  Rasterizer r(&bitmap, mode & 1, (const RasterHalftoneParams*)nullptr, nullptr);
  for (int draw = 0; draw < 2; ++draw) {
    // Built anew for each draw so that the second pass also starts at the first row.
    Samples s{&bytes, 0, srcW * 3};
    drawImageCached(&r, Samples::next, &s, rgb8, alpha, srcW, srcH, mat, entry);
  }
  if (entry) entry->release();
  return 0;
}
