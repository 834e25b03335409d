// The GDI+ device's arithmetic over hostile numbers and bytes: image placement and the grids
// of large images, software mask placement under any matrix (mask reduced or enlarged), mask
// reduction, the mask downscaler and mask rows of every depth from a stream that ends early,
// and the content split of a group bitmap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/stream/MemStream.h"
#include "engine/devices/gdiplus/arith/GdiplsContentSplit.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskPlacement.h"
#include "engine/devices/gdiplus/arith/MaskDownscaler.h"
#include "engine/devices/gdiplus/arith/MaskRowReader.h"
#include "fuzz/FuzzByteReader.h"

namespace {

struct Reader : FuzzByteReader {
  int size(int limit) { return 1 + below(limit); }
  double number() { return rawFloat(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  double m[6];
  for (double& v : m) v = in.number();

  GdiplsPoint corners[4];
  bool rotated;
  if (imagePlacementCorners(m, corners, &rotated)) {
    GdiplsRect box = boundsOfPoints(corners);
    (void)box;
    GdiplsTileSplit split = imageDrawSplit(in.byte() % 33, in.size(1 << 20), in.size(1 << 20));
    for (int r = 0; r < split.rows && r < 4; ++r)
      for (int k = 0; k < split.columns && k < 4; ++k) gridCorner(corners, k, r, split.columns, split.rows);
  }
  int rows, columns;
  unsigned long long bytes =
      ((unsigned long long)in.size(1 << 16) << 16) * (unsigned long long)in.size(1 << 16);
  cacheTileGrid(bytes, 8388608, (in.byte() & 1) ? 1 : 24, in.size(1 << 16), 4096, &rows, &columns);

  // A mask of up to 64 x 64 (1 or 8 bits) placed into a 48 x 48 target through the matrix.
  int mw = in.size(64), mh = in.size(64);
  bool oneBit = in.byte() & 1;
  int stride = oneBit ? (mw + 7) / 8 : mw;
  std::vector<unsigned char> mask((size_t)stride * mh);
  for (unsigned char& b : mask) b = in.byte();
  std::vector<unsigned char> target(48 * 48 * 4, 255);
  GdiplsPixels px{target.data(), 48 * 4, 48, 48, 32};
  GdiplsMaskView view(GdiplsPixels{mask.data(), stride, mw, mh, oneBit ? 1 : 8});
  unsigned int fill = (unsigned int)in.byte() << 24 | 0x336699;
  GdiplsRect box{in.size(64) - 8, in.size(64) - 8, in.size(64), in.size(64)};
  placeMaskPixels(px, GdiplsPoint{0, 0}, view, m, fill, box, [](int x, int y) { return ((x ^ y) & 3) != 0; });

  // Reduction (and enlargement of one side) of the same mask.
  int dw = in.size(64), dh = in.size(64);
  std::vector<unsigned char> reduced((size_t)dw * dh);
  scaleMaskPixels(GdiplsPixels{mask.data(), stride, mw, mh, oneBit ? 1 : 8},
                  GdiplsPixels{reduced.data(), dw, dw, dh, 8});

  // Mask rows of any depth from the rest of the input, shorter than they claim, downscaled.
  int width = in.size(300), height = in.size(300);
  int bits = (int[]){1, 2, 4, 8, 16, 3}[in.byte() % 6];
  std::vector<char> rest(in.p, in.p + in.n);
  MemStream str(rest.data(), 0, (int)rest.size(), nullptr);
  MaskDownscaler ds;
  if (ds.init(8 * (1 + in.byte() % 3) + (in.byte() & 1), width, height)) {
    std::vector<unsigned char> out((size_t)ds.outWidth * ds.outHeight);
    downscaleMaskStream(&str, bits, in.byte() & 1, ds,
                        GdiplsPixels{out.data(), ds.outWidth, ds.outWidth, ds.outHeight, 8});
  }

  // The content split of a group bitmap made of the same bytes.
  int gw = 601 + in.size(200), gh = 601 + in.size(200);
  std::vector<unsigned char> group((size_t)gw * gh * 4, 0);
  for (size_t i = 0; i < rest.size() && i < group.size() / 4096; ++i)
    group[(i * 4099) % group.size() | 3] = rest[i];
  std::vector<GdiplsRect> parts;
  GdiplsPixels gp{group.data(), gw * 4, gw, gh, 32};
  splitIntoContentRects(parts, trimToContent(gp, GdiplsRect{0, 0, gw, gh}), 1, gp);
  return 0;
}
