// The docking preview's shading, run on every mouse move of a docking drag: one call over a
// 400 x 800 image with a 3-pixel border and a tab, as a ratio to a 60 Hz frame (16.7 ms;
// the target is at most 0.5). Two images: a window-like one (flat areas, a few hundred
// colours, text-like speckles) and the worst case, where every pixel has its own colour.
// The fastest of ROUNDS calls counts (the machine is shared).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "toolkit/foundation/rules/DockingPreview.h"

using namespace kv::toolkit;

namespace {

constexpr int kWidth = 400, kHeight = 800, kRounds = 20;
constexpr double kFrameMs = 1000.0 / 60.0;

std::vector<uint32_t> windowLike() {
  std::vector<uint32_t> px(size_t(kWidth) * kHeight);
  uint32_t seed = 7;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      uint32_t v = (y / 40) % 2 ? makeRgb(236, 233, 216) : makeRgb(255, 255, 255);
      if (y < 24)
        v = makeRgb(0, 84 + y, 227);  // a caption gradient
      else if ((seed >> 24) < 20)
        v = makeRgb(seed & 0x3F, 0, 0);  // anti-aliased text
      px[size_t(y) * kWidth + x] = v;
    }
  return px;
}

std::vector<uint32_t> allDistinct() {
  std::vector<uint32_t> px(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 52) & 0xFFFFFF;
  return px;
}

double bestMs(const std::vector<uint32_t>& image) {
  DockingPreviewParams p;
  p.useRects = true;
  p.outer = {0, 0, kWidth, kHeight - 30};
  p.inner = {20, kHeight - 30, 120, kHeight};
  p.fill = makeRgb(49, 106, 197);
  p.border = makeRgb(236, 233, 216);
  p.borderWidth = 3;
  double best = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    std::vector<uint32_t> px = image;
    auto start = std::chrono::steady_clock::now();
    ShadeDockingPreview(px.data(), kWidth, kHeight, p);
    auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const double typical = bestMs(windowLike()), worst = bestMs(allDistinct());
  printf("dock preview 400x800, window-like image: %.2f ms, ratio to a 60 Hz frame %.3f (target <= 0.5)\n",
         typical, typical / kFrameMs);
  printf("dock preview 400x800, every pixel distinct: %.2f ms, ratio to a 60 Hz frame %.3f\n", worst,
         worst / kFrameMs);
  return 0;
}
