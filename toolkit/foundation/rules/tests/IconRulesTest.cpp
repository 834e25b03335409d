#include "toolkit/foundation/rules/IconRules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kv::toolkit {
namespace {

TEST(IconRules, TransparentColourChoice) {
  std::set<uint32_t> used;
  auto occurs = [&](uint32_t c) { return used.count(c) != 0; };
  EXPECT_EQ(ChooseTransparentColor(occurs), 0xFF00FFu);
  used = {0xFF00FF};
  EXPECT_EQ(ChooseTransparentColor(occurs), 0x00FF00u);
  used = {0xFF00FF, 0x00FF00};
  EXPECT_EQ(ChooseTransparentColor(occurs), 0xF2F2F2u);
  used = {0xFF00FF, 0x00FF00, 0xF2F2F2};
  EXPECT_EQ(ChooseTransparentColor(occurs), 1u);
  used = {0xFF00FF, 0x00FF00, 0xF2F2F2, 1, 2};
  EXPECT_EQ(ChooseTransparentColor(occurs), 3u);
  // Black may be taken: 0 is never chosen.
  used = {0xFF00FF, 0x00FF00, 0xF2F2F2, 0};
  EXPECT_EQ(ChooseTransparentColor(occurs), 1u);
  EXPECT_FALSE(ChooseTransparentColor([](uint32_t) { return true; }));
}

TEST(IconRules, ShadowPixel) {
  struct Case {
    uint32_t pixel, shadow;
    double factor;
    uint32_t want;
  } cases[] = {
      // White with no factor: n = 255, each channel (255 + 3 s) / 4.
      {0xFFFFFF, 0x000000, 0.0, 0x3F3F3F},
      {0xFFFFFF, 0xFFFFFF, 0.0, 0xFFFFFF},
      // Black lightened by 1.4 clamps to white.
      {0x000000, 0x000000, 1.4, 0x3F3F3F},
      // Black stays black without a factor, and darkening keeps it black.
      {0x000000, 0x0080FF, 0.0, 0x000000},
      {0x000000, 0x0080FF, -0.5, 0x000000},
      // Pure red: grey 0.3 -> n = 76; red channel of the shadow 255: (76 + 3 * 76) / 4 = 76,
      // the others 0: 76 / 4 = 19.
      {0x0000FF, 0x0000FF, 0.0, 0x13134C},
      // Grey 0.3 darkened by half: n = 38.
      {0x0000FF, 0xFFFFFF, -0.5, 0x262626},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShadowPixel(c.pixel, c.shadow, c.factor), c.want) << std::hex << c.pixel;
}

TEST(IconRules, AlphaScalingKeepsTransparentColoursOutOfTheEdge) {
  const uint32_t red = 0xFFFF0000, clearMagenta = 0x00FF00FF, halfBlue = 0x800000FF;
  struct Case {
    const char* what;
    std::vector<uint32_t> src;
    int sw, sh, dw, dh;
    std::vector<uint32_t> want;
  } cases[] = {
      // An opaque red pixel among transparent magenta ones: a quarter opaque, and still red.
      {"quarter", {red, clearMagenta, clearMagenta, clearMagenta}, 2, 2, 1, 1, {0x40FF0000}},
      // Colours mix by their weight: opaque red and half-opaque blue.
      {"weighted", {red, halfBlue}, 2, 1, 1, 1, {0xC0AA0055}},
      {"all clear", {clearMagenta, clearMagenta}, 2, 1, 1, 1, {0}},
      // Growing repeats the source pixels.
      {"grown", {red, halfBlue}, 2, 1, 4, 1, {red, red, halfBlue, halfBlue}},
      {"same size", {red, halfBlue}, 2, 1, 2, 1, {red, halfBlue}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleAlphaPixels(c.src.data(), c.src.size(), c.sw, c.sh, c.dw, c.dh), c.want) << c.what;
  const std::vector<uint32_t> two = {red, red};
  EXPECT_TRUE(ScaleAlphaPixels(two.data(), two.size(), 2, 2, 1, 1).empty());  // fewer pixels than the size
  EXPECT_TRUE(ScaleAlphaPixels(two.data(), two.size(), 2, 1, 0, 1).empty());
  EXPECT_TRUE(ScaleAlphaPixels(nullptr, 0, 2, 1, 1, 1).empty());
  EXPECT_TRUE(ScaleAlphaPixels(two.data(), two.size(), 2, 1, 1 << 13, 1 << 13).empty());
}

}  // namespace
}  // namespace kv::toolkit
