#include "toolkit/controls/rules/PopupAnimationRules.h"

#include <gtest/gtest.h>

#include <set>

namespace kv::toolkit {
namespace {

TEST(PopupAnimation, KindResolution) {
  struct Case {
    int kind, bpp;
    uint32_t random;
    int want;
  } cases[] = {
      {4, 32, 0, 4},  {-1, 32, 0, -1}, {-2, 32, 0, -2}, {11, 32, 0, 0},  {-3, 32, 0, 0},
      {1, 32, 11, 4}, {1, 32, 12, 4},  {1, 32, 7, 7},   {1, 32, 10, 10},  // random: 0 and 1 become fade
      {4, 8, 0, 0},   {7, 8, 0, 0},    {-1, 8, 0, -1},  {-2, 8, 0, -2},  {1, 8, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveAnimationKind(c.kind, c.bpp, c.random), c.want)
        << c.kind << "/" << c.bpp << "/" << c.random;
  for (uint32_t r = 0; r < 1000; ++r) {
    const int k = ResolveAnimationKind(kAnimRandom, 32, r * 2654435761u);
    EXPECT_TRUE(k >= 2 && k <= 10) << r;
  }
}

TEST(PopupAnimation, FiveTicksOfThirtyMillisecondsAndDoneOnTheSixth) {
  for (int kind : {-2, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    int step = 0, prev = 0;
    std::vector<int> steps;
    bool done = false;
    int ticks = 0;
    while (!done && ticks < 20) {
      done = AdvanceAnimation(kind, step, prev, TicksSince(30));
      ++ticks;
      if (!done) steps.push_back(step);
    }
    EXPECT_EQ(ticks, 6) << kind;
    EXPECT_EQ(steps, (std::vector<int>{20, 40, 60, 80, 100})) << kind;
  }
  int step = 0, prev = 0;
  EXPECT_TRUE(AdvanceAnimation(kAnimAtOnce, step, prev, 1));
  EXPECT_EQ(TicksSince(44), 1);
  EXPECT_EQ(TicksSince(45), 2);
  EXPECT_EQ(TicksSince(-5), 0);
}

struct Frames {
  int w = 64, h = 40;
  std::vector<uint32_t> screen, final, out;
  Frames() : screen(size_t(w * h), 0x000000), final(size_t(w * h), 0xC8C8C8), out(size_t(w * h), 0x000000) {}
  ConstPixelView S() const { return {screen.data(), w, h}; }
  ConstPixelView F() const { return {final.data(), w, h}; }
  PixelView O() { return {out.data(), w, h}; }
  uint32_t at(int x, int y) const { return out[size_t(y * w + x)]; }
  int finalCount() const {
    int n = 0;
    for (uint32_t p : out) n += p == 0xC8C8C8;
    return n;
  }
};

TEST(PopupAnimation, FadeBlendsEveryChannel) {
  Frames f;
  f.screen.assign(f.screen.size(), 0x0A1428);
  ComposeFrame(kAnimFade, 40, f.S(), f.F(), f.O());
  // (screen x 60 + final x 40) / 100 per channel.
  EXPECT_EQ(f.at(5, 5), ((0x0A * 60 + 200 * 40) / 100u) << 16 | ((0x14 * 60 + 200 * 40) / 100u) << 8 |
                            ((0x28 * 60 + 200 * 40) / 100u));
  ComposeFrame(kAnimFade, 100, f.S(), f.F(), f.O());
  EXPECT_EQ(f.finalCount(), f.w * f.h);
}

TEST(PopupAnimation, CellKindsShowTheFinalImageByTheirShapes) {
  struct Case {
    int kind, step, x, y;
    bool final;
  } cases[] = {
      // Boxes: whole rows from the bottom of each cell, columns from its left.
      {kAnimBoxes, 20, 0, 5, true},
      {kAnimBoxes, 20, 10, 5, false},
      {kAnimBoxes, 20, 10, 31, true},
      {kAnimBoxes, 20, 42, 37, false},
      // Circles grow from each cell's centre.
      {kAnimCircles, 20, 16, 16, true},
      {kAnimCircles, 20, 20, 16, false},
      {kAnimCircles, 100, 20, 16, true},
      {kAnimCircles, 100, 0, 0, false},
      // Holes show the final image outside a shrinking circle.
      {kAnimHoles, 20, 0, 0, true},
      {kAnimHoles, 20, 16, 16, false},
      {kAnimHoles, 100, 16, 16, true},
  };
  for (const auto& c : cases) {
    Frames f;
    ComposeFrame(c.kind, c.step, f.S(), f.F(), f.O());
    EXPECT_EQ(f.at(c.x, c.y) == 0xC8C8C8, c.final) << c.kind << " " << c.step << " " << c.x << "," << c.y;
  }
}

uint32_t Lcg(void* ctx) {
  uint32_t& s = *static_cast<uint32_t*>(ctx);
  s = s * 1103515245u + 12345u;
  return s >> 8;
}

TEST(PopupAnimation, NoiseRevealsMoreOnEachStepAndKeepsWhatItShowed) {
  Frames f;
  uint32_t seed = 7;
  int before = 0;
  for (int step = 20; step <= 100; step += 20) {
    ComposeNoise(step, step - 20, f.F(), f.O(), Lcg, &seed);
    const int now = f.finalCount();
    EXPECT_GT(now, before) << step;
    before = now;
  }
  // An unchanged step changes nothing.
  Frames g;
  ComposeNoise(40, 40, g.F(), g.O(), Lcg, &seed);
  EXPECT_EQ(g.finalCount(), 0);
}

TEST(PopupAnimation, MovingKindsPlaceTheFinalImage) {
  struct Case {
    int kind, side;
    IntRect want;
    bool stretch;
  } cases[] = {
      {kAnimRoll, 0, {-60, -60, 140, 140}, false},    {kAnimRoll, 3, {60, -60, 260, 140}, false},
      {kAnimRoll, 2, {-60, 60, 140, 260}, false},     {kAnimSlide, 0, {0, -60, 200, 140}, false},
      {kAnimSlide, 2, {0, 60, 200, 260}, false},      {kAnimRollStretch, 0, {0, 0, 140, 140}, true},
      {kAnimRollStretch, 3, {60, 0, 200, 140}, true}, {kAnimRollStretch, 2, {0, 60, 140, 200}, true},
      {kAnimSlideStretch, 0, {0, 0, 200, 140}, true}, {kAnimSlideStretch, 2, {0, 60, 200, 200}, true},
  };
  for (const auto& c : cases) {
    const FramePlacement p = MovingFramePlacement(c.kind, 70, 200, 200, c.side);
    EXPECT_EQ(p.dest, c.want) << c.kind << "/" << c.side;
    EXPECT_EQ(p.stretch, c.stretch) << c.kind;
  }
}

TEST(PopupAnimation, ExpandEffectStacksItems) {
  const std::vector<IntRect> items = {{1, 2, 99, 24}, {1, 24, 99, 46}, {1, 46, 99, 68}};
  const std::vector<bool> hidden = {false, true, false};
  auto slices = ExpandEffectSlices(items, hidden, 50, 100, 80, false);
  ASSERT_EQ(slices.size(), 3u);
  EXPECT_EQ(slices[0].dest, (IntRect{1, 2, 99, 24}));
  EXPECT_EQ(slices[1].dest, (IntRect{1, 24, 99, 35}));  // half its height
  EXPECT_EQ(slices[2].dest, (IntRect{1, 35, 99, 57}));
  EXPECT_EQ(slices[2].source, items[2]);
  // Joined above its exclude area the stack hangs from the bottom.
  slices = ExpandEffectSlices(items, hidden, 50, 100, 80, true);
  EXPECT_EQ(slices[2].dest, (IntRect{1, 46, 99, 68}));
  EXPECT_EQ(slices[0].dest, (IntRect{1, 13, 99, 35}));
  // Without items the whole image grows.
  slices = ExpandEffectSlices({}, {}, 25, 100, 80, false);
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_EQ(slices[0].dest, (IntRect{0, 0, 100, 20}));
}

TEST(PopupAnimation, ShadowRampsFromSeventyFivePercentToUnchanged) {
  const int w = 40, h = 30, size = 4;
  std::vector<uint32_t> buf(size_t(w * h), 0xC8C8C8);
  const IntRect rect{2, 2, 30, 20};
  PaintShadowPixels({buf.data(), w, h}, rect, size, 75, 100, false, 0, nullptr);
  auto at = [&](int x, int y) { return buf[size_t(y * w + x)] & 0xFF; };
  // Along the middle of the right strip: 75 % next to the rectangle, rising outwards.
  EXPECT_EQ(at(30, 12), 200u * 75 / 100);
  EXPECT_LT(at(30, 12), at(31, 12));
  EXPECT_LT(at(32, 12), at(33, 12));
  EXPECT_EQ(at(34, 12), 200u);  // beyond the shadow
  EXPECT_EQ(at(15, 20), 200u * 75 / 100);
  EXPECT_EQ(at(15, 24), 200u);
  // The rectangle itself and the area above the shadow are untouched.
  EXPECT_EQ(at(10, 10), 200u);
  EXPECT_EQ(at(31, 1), 200u);
  // The outer corner is rounded: its far pixel stays as it was.
  EXPECT_EQ(at(33, 23), 200u);
  EXPECT_LT(at(30, 20), 200u);
  // The strips' inner ends are rounded too.
  EXPECT_GT(at(30, 2), at(30, 12));
  EXPECT_GT(at(2, 20), at(15, 20));
}

TEST(PopupAnimation, ShadowTintAndSkippedRectangle) {
  const int w = 40, h = 30;
  std::vector<uint32_t> buf(size_t(w * h), 0xC8C8C8);
  const IntRect rect{2, 2, 30, 20}, skip{30, 10, 40, 15};
  PaintShadowPixels({buf.data(), w, h}, rect, 4, 75, 100, true, 0xFF0000, &skip);
  const uint32_t p = buf[size_t(8 * w + 30)];
  EXPECT_EQ((p >> 16) & 0xFF, 200u);               // a full channel of the tint is not darkened
  EXPECT_EQ(p & 0xFF, 200u * 75 / 100);            // the others are
  EXPECT_EQ(buf[size_t(12 * w + 30)], 0xC8C8C8u);  // inside the other rectangle of the shape
  // Size 0 paints nothing.
  std::vector<uint32_t> untouched(size_t(w * h), 0xC8C8C8);
  PaintShadowPixels({untouched.data(), w, h}, rect, 0, 75, 100, false, 0, nullptr);
  EXPECT_EQ(std::set<uint32_t>(untouched.begin(), untouched.end()).size(), 1u);
  // A rectangle reaching past the buffer never writes outside it.
  PaintShadowPixels({untouched.data(), w, h}, {30, 20, 60, 60}, 4, 75, 100, false, 0, nullptr);
}

TEST(PopupAnimation, LowColorShadowTakesTheEightByEightPattern) {
  const uint8_t rows[8] = {0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(ShadowPatternKeeps(x, y), bool((rows[y % 8] >> (7 - x % 8)) & 1));
  const int w = 40, h = 30;
  std::vector<uint32_t> buf(size_t(w * h), 0xFFFFFF);
  PaintLowColorShadowPixels({buf.data(), w, h}, {2, 2, 30, 20}, 6);
  auto black = [&](int x, int y) { return buf[size_t(y * w + x)] == 0; };
  EXPECT_TRUE(black(30, 8));  // row 0 of the pattern at x 30: bit 1 of 0x55 is 0
  EXPECT_FALSE(black(31, 8));
  EXPECT_FALSE(black(30, 9));  // 0xFF rows keep everything
  EXPECT_FALSE(black(34, 8));  // strips are at most 4 wide
  EXPECT_FALSE(black(30, 4));  // the right strip starts 4 below the top
  EXPECT_FALSE(black(4, 20));  // the bottom strip starts 4 right of the left edge
}

}  // namespace
}  // namespace kv::toolkit
