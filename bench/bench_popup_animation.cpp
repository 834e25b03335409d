// The popup menu's opening animation and shadow, composed on every 30 ms tick: one fade frame
// of a 300 x 600 popup and one shadow of its size (4 pixels, 75 to 100 %, tinted), as ratios
// to the tick (targets at most 0.1 and 0.05). The fastest of ROUNDS calls counts (the machine
// is shared).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "toolkit/controls/rules/PopupAnimationRules.h"

using namespace kv::toolkit;

namespace {

constexpr int kWidth = 300, kHeight = 600, kShadow = 4, kRounds = 30;
constexpr double kTickMs = kAnimationTickMs;

template <class F>
double bestMs(F&& f) {
  double best = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    f();
    auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

}  // namespace

int main() {
  std::vector<uint32_t> screen(size_t(kWidth) * kHeight), final(screen.size()), out(screen.size());
  uint32_t seed = 11;
  for (size_t i = 0; i < screen.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    screen[i] = seed >> 8;
    final[i] = (i / kWidth) % 22 ? 0xFCFCF9u : 0xEFEFEFu;
  }
  int step = 20;
  const double fade = bestMs([&] {
    ComposeFrame(kAnimFade, step, {screen.data(), kWidth, kHeight}, {final.data(), kWidth, kHeight},
                 {out.data(), kWidth, kHeight});
    step = step % 100 + 20;
  });
  const int sw = kWidth + kShadow, sh = kHeight + kShadow;
  std::vector<uint32_t> area(size_t(sw) * sh, 0x808080u), work(area.size());
  const double shadow = bestMs([&] {
    std::copy(area.begin(), area.end(), work.begin());
    PaintShadowPixels({work.data(), sw, sh}, {0, 0, kWidth, kHeight}, kShadow, 75, 100, true, 0x404040u,
                      nullptr);
  });
  printf("popup fade frame 300x600: %.3f ms, ratio to the 30 ms tick %.4f (target <= 0.1)\n", fade,
         fade / kTickMs);
  printf("popup shadow 300x600 (4 px): %.3f ms, ratio to the 30 ms tick %.4f (target <= 0.05)\n", shadow,
         shadow / kTickMs);
  return 0;
}
