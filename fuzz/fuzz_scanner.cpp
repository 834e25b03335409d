// Paths from documents reach the scan converter with any coordinates: huge, infinite, NaN,
// degenerate, self-intersecting. The input is read as a stream of path operations whose
// coordinates are either small fixed-point values or raw floats; the path is then filled
// plain and anti-aliased under both rules, flattened, and used as a clip.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterFlatPath.h"
#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/RasterizerImp.h"
#include "fuzz/FuzzByteReader.h"

namespace {
constexpr int kPage = 48;

struct Reader : FuzzByteReader {
  double coord() { return number(256.0); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // Bit 0 picks the even-odd rule, bit 1 anti-aliasing, bit 2 the skewing matrix and bit 3 the
  // finer flatness; a mode of 6 is anti-aliased and skewed at flatness 1.0.
  uint8_t mode = in.byte();
  RasterVectorPath path;
  int ops = 0;
  // At most 400 operations run, so a long input cannot build a path of unbounded cost.
  while (in.more() && ops++ < 400) {
    switch (in.byte() & 7) {
      case 0:
        path.moveTo(in.coord(), in.coord());
        break;
      case 1:
      case 2:
        path.lineTo(in.coord(), in.coord());
        break;
      case 3: {
        double c[6];
        for (double& v : c) v = in.coord();
        path.curveTo(c[0], c[1], c[2], c[3], c[4], c[5]);
        break;
      }
      case 4:
        path.close(in.byte() & 1);
        break;
      case 5:
        // The third argument runs from -4 to 11 and the fourth from 0 to 15, so negative and
        // reversed ranges occur, on paths of any length.
        path.addStrokeAdjustHint(in.byte() % 8, in.byte() % 8, in.byte() % 16 - 4, in.byte() % 16);
        break;
      // Values 6 and 7 land here, making half of the eight codes lines.
      default:
        path.lineTo(in.coord(), in.coord());
        break;
    }
  }
  double matrix[6] = {1, 0, 0, 1, 0, 0};
  if (mode & 4) {
    matrix[0] = 0.7;
    matrix[1] = 0.3;
    matrix[2] = -0.2;
    matrix[3] = 1.1;
    matrix[4] = 5;
  }
  double flatness = (mode & 8) ? 0.1 : 1.0;
  int evenOdd = mode & 1;
  int antialias = (mode >> 1) & 1;

  RasterSpanScanner scanner(evenOdd, antialias, 0, kPage - 1, 0, kPage - 1);
  scanner.addFilledPath(path, matrix, flatness);
  scanner.finish();
  // Four samples across and four down per pixel: one page row takes 192 by 4 bits.
  RasterBitmap aaBuf(4 * kPage, 4, 1, mono1, false, true);
  unsigned char line[kPage];
  for (int y = 0; y < kPage; ++y) {
    int x0, x1;
    if (antialias) {
      scanner.renderAARow(&aaBuf, x0, x1, y);
      // The row's extent may reach past the page, so both ends are clamped to keep x within 0 to
      // 47.
      for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < kPage; ++x) (void)aaCoverage(&aaBuf, x);
    } else {
      // The empty body drains the row's spans.
      while (scanner.nextSpan(y, x0, x1)) {
      }
    }
    (void)scanner.testPoint(y, y);
  }
  RasterSpanScanner copy(scanner);
  (void)copy.testPoint(3, 3);

  RasterFlatPath flat(path, matrix, flatness);

  RasterClipRegion clip(antialias, 0, 0, kPage, kPage);
  clip.clipToPath(path, matrix, evenOdd, flatness);
  // The second clip goes to a copy and uses the opposite fill rule, so one path meets both rules
  // in a single region.
  std::unique_ptr<RasterClipRegion> level(clip.copy());
  level->clipToPath(path, matrix, !evenOdd, flatness);
  // A pixel's 16 samples give coverage counts from 0 to 16, hence 17 entries.
  unsigned char table[17];
  computeAAAlphaTable(table);
  for (int y = 0; y < kPage; y += 3) {
    // Refilled for each row, so one row's clipping does not carry into the next.
    memset(line, 255, sizeof line);
    level->clipSpan(line, y, 0, kPage - 1);
    (void)level->testPoint(y, kPage - 1 - y);
    (void)level->testRect(0, y, y, kPage - 1);
    if (antialias) {
      memset(line, 200, sizeof line);
      level->clipAlphaRow(&aaBuf, table, line, y, 0, kPage - 1);
    }
  }
  return 0;
}
