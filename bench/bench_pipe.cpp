// The compositing pipe's specialised run functions against the general function of the same
// mode, side by side on the same rows (fastest of alternating rounds) (a 2000-pixel row, random coverage and
// destination), under the conditions the specialised function is chosen for. Prints the time per pixel of
// both and their ratio; each specialised function should be at least twice as fast.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

constexpr int kWidth = 2000;
constexpr int kRows = 16;
// One timing covers kRepeats * kRows * kWidth = 60 * 16 * 2000 = 1,920,000 pixels, so the clock
// reads and the calls per row weigh little in the time per pixel.
constexpr int kRepeats = 60;
constexpr int kRounds = 9;  // alternating rounds; the fastest of each counts (the machine is shared)

// One comparison: fn is the function preparePipe must choose for this mode, alpha, shape and soft
// mask, and general is the one it is timed against.
struct Case {
  const char* name;
  RasterPipeRunFn fn;
  RasterPipeRunFn general;
  RasterPixelMode mode;
  int alphaIn;
  bool withShape, softMask;
};

// Calls fn directly rather than through pipe.runFunction, so one prepared pipe serves both
// functions of a case. Answers nanoseconds per pixel: 1.92 ms for the 1,920,000 pixels gives 1.0.
double timeRuns(Rasterizer& r, const RasterCompositePipe& pipe, RasterPipeRunFn fn,
                const unsigned char* shape, long long& sink) {
  auto start = std::chrono::steady_clock::now();
  for (int rep = 0; rep < kRepeats; ++rep) {
    // The x range includes both ends, hence kWidth - 1. Every row takes the same shape values.
    for (int y = 0; y < kRows; ++y) fn(&r, &pipe, 0, kWidth - 1, y, shape, nullptr);
  }
  auto end = std::chrono::steady_clock::now();
  // Reads a byte back after the clock has stopped, so the painted result is used without being
  // timed.
  sink += r.bitmap->row(kRows / 2)[kWidth / 2];
  return std::chrono::duration<double, std::nano>(end - start).count() / ((double)kRepeats * kRows * kWidth);
}

}  // namespace

int main() {
  const Case cases[] = {
      {"SolidMono1", runSolidMono1, runGeneralMono1, mono1, 255, false, false},
      {"SolidMono8", runSolidMono8, runGeneralMono8, mono8, 255, false, false},
      {"SolidRGB8", runSolidRGB8, runGeneralRGB8, rgb8, 255, false, false},
      {"SolidBGR8", runSolidBGR8, runGeneralBGR8, bgr8, 255, false, false},
      {"ShapedMono1", runShapedMono1, runGeneralMono1, mono1, 255, true, false},
      {"ShapedMono8", runShapedMono8, runGeneralMono8, mono8, 255, true, false},
      {"ShapedRGB8", runShapedRGB8, runGeneralRGB8, rgb8, 255, true, false},
      {"ShapedBGR8", runShapedBGR8, runGeneralBGR8, bgr8, 255, true, false},
      {"ShapedAlphaMono1", runShapedAlphaMono1, runGeneralMono1, mono1, 128, true, false},
      {"ShapedAlphaMono8", runShapedAlphaMono8, runGeneralMono8, mono8, 128, true, false},
      {"ShapedAlphaRGB8", runShapedAlphaRGB8, runGeneralRGB8, rgb8, 128, true, false},
      {"ShapedAlphaBGR8", runShapedAlphaBGR8, runGeneralBGR8, bgr8, 128, true, false},
      {"SoftMaskedMono8", runSoftMaskedMono8, runGeneralMono8, mono8, 255, true, true},
      {"SoftMaskedRGB8", runSoftMaskedRGB8, runGeneralRGB8, rgb8, 255, true, true},
      {"SoftMaskedAlphaMono8", runSoftMaskedAlphaMono8, runGeneralMono8, mono8, 128, true, true},
      {"SoftMaskedAlphaRGB8", runSoftMaskedAlphaRGB8, runGeneralRGB8, rgb8, 128, true, true},
  };
  // The fixed seed gives the same coverage and masks in every run of the benchmark.
  std::mt19937 rng(99);
  std::vector<unsigned char> shape(kWidth);
  // At least a quarter of the pixels get full coverage; the others take the low byte of a second
  // draw.
  for (auto& s : shape) s = (unsigned char)(rng() % 4 == 0 ? 255 : rng());
  long long sink = 0;
  printf("%-22s %12s %12s %8s\n", "function", "ns/px", "general", "ratio");
  for (const Case& c : cases) {
    RasterBitmap bitmap(kWidth, kRows, 4, c.mode, c.mode != mono1, true);
    RasterBitmap mask(kWidth, kRows, 1, mono8, false, true);
    for (int y = 0; y < kRows; ++y) {
      // Setting the low bit keeps mask values from being zero: 0 becomes 1, 254 becomes 255.
      for (int i = 0; i < kWidth; ++i) mask.row(y)[i] = (unsigned char)(rng() | 1);
    }
    Rasterizer r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, nullptr);
    RasterPixelColor grey = {128, 128, 128};
    r.clear(grey);
    if (bitmap.alpha) memset(bitmap.alpha, 200, (size_t)kWidth * kRows);
    // Set before preparePipe, whose choice of function is checked against the soft-masked one
    // below.
    if (c.softMask) r.state->softMask = &mask;
    RasterPixelColor color = {200, 100, 50};
    RasterCompositePipe pipe;
    r.preparePipe(&pipe, &color, c.alphaIn, c.withShape, false);
    // A different choice would make the comparison meaningless, so the whole run stops here with
    // status 1 and later cases are not timed.
    if (pipe.runFunction != c.fn) {
      printf("%-22s not selected\n", c.name);
      return 1;
    }
    const unsigned char* sh = c.withShape ? shape.data() : nullptr;
    double special = 1e30, general = 1e30;
    // The bitmap is not cleared between rounds: each timing paints over what the previous one
    // left.
    for (int round = 0; round < kRounds; ++round) {
      special = std::min(special, timeRuns(r, pipe, c.fn, sh, sink));
      general = std::min(general, timeRuns(r, pipe, c.general, sh, sink));
    }
    // The ratio is general over specialised: 3.0 ns against 1.0 ns prints 3.0x.
    printf("%-22s %12.3f %12.3f %7.1fx\n", c.name, special, general, general / special);
  }
  printf("(checksum %lld)\n", sink);
  return 0;
}
